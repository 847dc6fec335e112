// The quick DXF import of a document: a preview that keeps what it read, and
// an open that takes it when it comes from the same file.

#include "kdocument.h"

#include "kdwginterface.h"
#include "kimportcancel.h"

#include "craft/kentitytype.h"
#include "entity/kentities.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include <cmath>

// Both are static: one preview is held for the whole process, and any document may take it.
KEntityList KDocument::quickPreloadList;
KDocument::QuickPreloadIdentity KDocument::quickPreloadIdentity;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("KDocument", text);
}

bool isDxfPath(const QString &path)
{
    return path.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive);
}

KEntityList readQuick(const QString &path, bool *ok, int *units)
{
    return KDocument::readDxfQuick(path, KDocument::quickCentringTarget(), ok, units);
}

// Lines and arcs this short have no cut and are dropped on every quick open.
bool tooShort(const KEntityHandle &entity)
{
    // The arc length is radius times sweep: a radius of 0.001 over 0.005 rad gives 5e-6 and is
    // dropped. Other kinds are kept whatever their size.
    constexpr double minLength = 1e-5;
    if (entity->type() == LINE) {
        const auto *line = static_cast<const KEntityLine *>(entity.data());
        return std::hypot(line->x2() - line->x1(), line->y2() - line->y1()) < minLength;
    }
    if (entity->type() == ARC) {
        const auto *arc = static_cast<const KEntityArc *>(entity.data());
        return std::abs(arc->r() * (arc->endAngle() - arc->startAngle())) < minLength;
    }
    return false;
}

} // namespace

// Reads and converts without touching any document. ok becomes true only when the file was read
// completely and the conversion was not refused; units is optional.
KEntityList KDocument::readDxfQuick(const QString &path, const QPointF &target, bool *ok, int *units)
{
    *ok = false;
    if (units)
        *units = 0;
    if (!isDxfPath(path))
        return KEntityList();
    try {
        // The reader keeps a pointer to the store, so the store is declared first and outlives it.
        dx_ifaceData store;
        KDwgInteface reader;
        if (!reader.readDrawing(path.toLocal8Bit(), &store, 0))
            return KEntityList(); // a file that was not read whole is refused
        // The conversion has to come before refused(), because its limits are only reached while
        // blocks are being expanded.
        KEntityList entities = reader.toEntities(target);
        *ok = !reader.refused();
        if (units)
            *units = store.units;
        return entities;
    } catch (const KImportCancelled &) {
        // A cancelled import looks like a failed one to the caller: an empty list with ok still
        // false. Whoever reports it asks KImportCancel for the difference.
        return KEntityList();
    }
}

// Keeps the result both in this document and in the static preload, so that a following
// openDxfQuick need not read the file again. The read status and the unit travel with the
// identity, since the list alone tells neither.
void KDocument::takeQuickPreview(const QString &path, const KEntityList &entities, bool ok, int units)
{
    loadedEntities = entities;
    quickPreloadList = entities;
    quickPreloadIdentity = QuickPreloadIdentity::of(path);
    quickPreloadIdentity.readOk = ok;
    quickPreloadIdentity.units = units;
    drawingUnits = units;
    if (ok) {
        if (isLongLived())
            KUserSetting::instance()->setIsChangeEntitys(false);
    } else if (!KImportCancel::requested()) {
        qWarning().noquote() << tr("打开文件失败");
    }
}

// Path, size and modification time together identify the file's state, so a file saved again after
// the preview is normally read afresh. A missing file gives an empty canonical path, which
// openDxfQuick treats as no match.
KDocument::QuickPreloadIdentity KDocument::QuickPreloadIdentity::of(const QString &path)
{
    QuickPreloadIdentity identity;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return identity;
    identity.canonicalPath = info.canonicalFilePath();
    identity.size = info.size();
    identity.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    return identity;
}

// Forgets the preview unless keepPath still names the very file it came from, in the same state.
void KDocument::dropQuickPreload(const QString &keepPath)
{
    if (!keepPath.isEmpty() && quickPreloadIdentity.canonicalPath.size() > 0
        && QuickPreloadIdentity::of(keepPath) == quickPreloadIdentity)
        return;
    quickPreloadList.clear();
    quickPreloadIdentity = QuickPreloadIdentity();
}

// The middle of the cutting range: the axis index selects left and right, the platform index top
// and bottom. A range from 0 to 3000 gives x = 1500. A range that is not finite falls back to the
// origin.
QPointF KDocument::quickCentringTarget()
{
    const KDeviceConfig *device = KDeviceConfig::instance();
    const KUserSetting *setting = KUserSetting::instance();
    const bool second = setting->currentXAxisIndex() != 0;
    const bool platform = setting->currentPlatformIndex() != 0;
    const double left = second ? device->cutRangeLeft2() : device->cutRangeLeft();
    const double right = second ? device->cutRangeRight2() : device->cutRangeRight();
    const double top = platform ? device->cutRangeTop2() : device->cutRangeTop();
    const double bottom = platform ? device->cutRangeBottom2() : device->cutRangeBottom();
    const QPointF target((left + right) / 2.0, (top + bottom) / 2.0);
    return std::isfinite(target.x()) && std::isfinite(target.y()) ? target : QPointF();
}

bool KDocument::openDxfQuick(const QString &path, bool silent)
{
    if (!silent)
        qInfo().noquote() << tr("打开文件%1").arg(path);
    if (!isDxfPath(path)) {
        qWarning().noquote() << tr("打开文件失败");
        return false;
    }

    // The file is read aside; the drawing is replaced only by one that was read.
    KEntityList list;
    bool ok = false;
    int units = 0;
    const QuickPreloadIdentity identity = QuickPreloadIdentity::of(path);
    const bool preloaded =
        !quickPreloadList.isEmpty() && !identity.canonicalPath.isEmpty() && identity == quickPreloadIdentity;
    if (preloaded) {
        list = quickPreloadList;
        ok = quickPreloadIdentity.readOk;
        units = quickPreloadIdentity.units;
    } else {
        list = readQuick(path, &ok, &units);
    }
    // The list has its own references to the entities by now. The preview is dropped even when the
    // open fails below, so it serves at most one open.
    dropQuickPreload();
    if (!ok) {
        qWarning().noquote() << tr("打开文件失败");
        return false;
    }

    if (!silent)
        layerNames.clear();
    // Nothing in the drawing has been changed before this point, so each failure above leaves it
    // as it was.
    clear(false);
    drawingUnits = units;
    if (!preloaded)
        loadedEntities = list;
    // Numbered 1..n in list order, then added in one step (the index is
    // empty, so it is packed in bulk).
    KEntityList kept;
    kept.reserve(list.size());
    for (const KEntityHandle &entity : qAsConst(list)) {
        if (!entity || tooShort(entity)
            || !std::isfinite(entity->minX + entity->minY + entity->maxX + entity->maxY))
            continue;
        // The number comes from the entities kept, not from the list position: if the third of
        // five is dropped, the rest are still numbered 1 to 4 without a gap.
        entity->order = kept.size() + 1;
        kept.append(entity);
    }
    addEntities(kept, true);
    if (isLongLived())
        KUserSetting::instance()->setIsChangeEntitys(false);
    return ok;
}

// Unlike openDxfQuick it empties the document before reading, and for a path that is no DXF file
// it leaves it empty.
void KDocument::previewDxfQuick(const QString &path, bool silent)
{
    if (!silent)
        layerNames.clear();
    clear(false);
    if (!isDxfPath(path))
        return;
    bool ok = false;
    int units = 0;
    const KEntityList list = readQuick(path, &ok, &units);
    takeQuickPreview(path, list, ok, units);
}
