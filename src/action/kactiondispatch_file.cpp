// The file commands: new, open, save, import and close of the drawing, the
// recent-file list, and the small commands around them (paste state, layer
// parameter copy, logging of the selection).
//
// Only a file that was read becomes the current file and the newest recent
// file, and only a file that was written becomes the current file; a failure
// is told to the operator and changes neither. Answering "save" to a question
// about unsaved changes goes on only once the drawing was saved.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "document/kdrawingunits.h"
#include "document/kjobentityrecord.h"
#include "entity/kentitygroup.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/klongcommand.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QDebug>
#include "kdxffiledialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

namespace {
// A job file just opened sets the work origin of the current coordinate
// system to the drawing's docking point; the drawing stays where it is.
void takeJobOrigin(KActionDispatch *dispatch)
{
    KUserSetting *s = KUserSetting::instance();
    const QPointF r = KActionDispatch::dockingReferencePoint(dispatch->document(), {}, s->dockedType());
    const int cs = s->csType();
    QList<double> xs = s->relativeZerosX();
    QList<double> ys = s->relativeZerosY();
    if (cs < 0 || cs >= xs.size() || cs >= ys.size() || !std::isfinite(r.x()) || !std::isfinite(r.y())) {
        qWarning().noquote() << QStringLiteral("openFile: coordinate system %1 has no stored origin").arg(cs);
        return;
    }
    if (xs.at(cs) != r.x()) {
        xs[cs] = r.x();
        s->setRelativeZerosX(xs);
    }
    if (ys.at(cs) != r.y()) {
        ys[cs] = r.y();
        s->setRelativeZerosY(ys);
    }
    dispatch->setRelativeZero(r);
}
} // namespace

namespace {

using S = KMessageService;

const QString kOpenFilter = QStringLiteral("All files (*.vxc *.dxf);;Varnex files (*.vxc);;DXF files (*.dxf)");
const QString kSaveAfterQuestionFilter =
    QStringLiteral("Varnex files (*.vxc);;DXF files (*.dxf);;All files (*.vxc *.dxf)");
const QString kSaveAsFilter = QStringLiteral("Varnex files (*.vxc);;DXF files (*.dxf);;All files (*.*)");

KActionDispatch::FileDialogs &dialogs()
{
    static KActionDispatch::FileDialogs d;
    return d;
}

QString askOpenName(const QString &caption, const QString &start)
{
    const KActionDispatch::FileDialogs d = KActionDispatch::fileDialogs();
    return d.open ? d.open(caption, start, kOpenFilter) : QString();
}

QString askSaveName(const QString &caption, const QString &start, const QString &filter, QString *selectedFilter)
{
    const KActionDispatch::FileDialogs d = KActionDispatch::fileDialogs();
    return d.save ? d.save(caption, start, filter, selectedFilter) : QString();
}

bool hasSuffix(const QString &path, const char *suffix)
{
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// Reads a drawing file into the document (by its suffix); false when it
// could not be read (the document then holds what it held).
bool readDrawing(KDocument *doc, const QString &path, bool silent, bool importParam)
{
    // The document chooses the reader by the file type and logs the open;
    // with quick reading on, every file but a job file takes the quick reader.
    if (KUserSetting::instance()->isQuickReadFile() && !hasSuffix(path, "vxc"))
        return doc->openDxfQuick(path, silent);
    return doc->open(path, silent, importParam);
}

// The scale a drawing was read with, in the run log and the status bar.
void reportDrawingUnits(KActionDispatch *dispatch, const KDocument &doc, const QString &path)
{
    const QString note = hasSuffix(path, "dxf") ? KDrawingUnits::scaleNote(doc.drawingUnits) : QString();
    if (!note.isEmpty())
        qInfo().noquote() << note;
    dispatch->setDrawingUnitsInfo(note);
}

// The tube radius that a drawing's width stands for.
double tubeRadius()
{
    KUserSetting *s = KUserSetting::instance();
    return s->cubeRadius() / (s->cubeHalfType() ? 1.0 : 2.0);
}

} // namespace

QString KActionDispatch::withFilterSuffix(const QString &name, const QString &filter)
{
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    // The first pattern of the filter ("Varnex files (*.vxc)" gives "vxc");
    // "*.*" names no suffix.
    const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? name + QLatin1Char('.') + m.captured(1) : name;
}

void KActionDispatch::setFileDialogs(const FileDialogs &d) { dialogs() = d; }

KActionDispatch::FileDialogs KActionDispatch::fileDialogs()
{
    FileDialogs d = dialogs();
    if (!d.open) {
        d.open = [](const QString &caption, const QString &start, const QString &filter) {
            return KDxfFileDialog::getOpenFileName(nullptr, caption, start, filter);
        };
    }
    if (!d.save) {
        d.save = [](const QString &caption, const QString &start, const QString &filter, QString *selected) {
            QString chosen;
            QString name = QFileDialog::getSaveFileName(nullptr, caption, start, filter, &chosen);
            if (selected)
                *selected = chosen;
            return withFilterSuffix(name, chosen);
        };
    }
    return d;
}

QStringList KActionDispatch::recentAfterOpen(const QStringList &recent, const QString &path, OpenOutcome outcome)
{
    QStringList list = recent;
    switch (outcome) {
    case OpenOutcome::Opened: {
        const int at = list.indexOf(path);
        if (at >= 0)
            list.removeAt(at);
        list.prepend(path);
        while (list.size() > recentFileLimit)
            list.removeLast();
        break;
    }
    case OpenOutcome::Missing: list.removeAll(path); break;
    case OpenOutcome::Failed: break;
    }
    return list;
}

QString KActionDispatch::unsavedQuestion() const
{
    if (m_currentfileName.isEmpty())
        return tr("是否对保存对\"未命名\"的修改");
    return tr("是否对保存对") + QFileInfo(m_currentfileName).completeBaseName() + tr("的修改");
}

// ---- open ------------------------------------------------------------------------

bool KActionDispatch::openFile(const QString &filename) { return openFile(filename, true, true); }

bool KActionDispatch::openFile(const QString &filename, bool autoFitCenter)
{
    return openFile(filename, autoFitCenter, true);
}

bool KActionDispatch::openFile(const QString &filename, bool autoFitCenter, bool importParam)
{
    if (KLongCommand::refused("openFile"))
        return false;
    Q_UNUSED(autoFitCenter) // the opened drawing is always fitted into the view
    setBeInOpenFile(true);
    KUserSetting *setting = KUserSetting::instance();
    bool opened = false;
    if (!filename.isEmpty() && QFileInfo(filename).isFile()) {
        KDocument *doc = document();
        opened = readDrawing(doc, filename, false, importParam);
        setting->setRecentFile(
            recentAfterOpen(setting->recentFile(), filename, opened ? OpenOutcome::Opened : OpenOutcome::Failed));
        if (opened) {
            clear();
            reportDrawingUnits(this, *doc, filename);
            setting->setIsChangeEntitys(false);
            setCurrentfileName(filename);
            if (hasSuffix(filename, "dxf"))
                runDxfSteps();
            if (hasSuffix(filename, "vxc") && setting->openFileAutoFitChangeZeroPosition())
                takeJobOrigin(this);
            selectOpened();
            KDrawingView::instance()->fitAll();
        } else {
            S::warning(QString(), tr("打开文件失败") + QStringLiteral("\n") + filename, S::Ok, S::Ok);
        }
    } else {
        setting->setRecentFile(recentAfterOpen(setting->recentFile(), filename, OpenOutcome::Missing));
        S::information(QString(), tr("文件不存在 "), S::Ok, S::Ok);
    }
    KViewDispatch::instance()->setCurrentOperation(QStringLiteral("select"));
    // The drawing counts as unmodified only when another one was read.
    if (opened)
        setting->setIsModifyEntitys(false);
    setBeInOpenFile(false);
    return opened;
}

// The automatic steps after a DXF drawing, each on the whole drawing.
void KActionDispatch::runDxfSteps()
{
    runCleanupSteps();
    if (KUserSetting::instance()->autoBreakupDXF_File_Group())
        breakupOpenedGroups();
}

// Breaks up the groups of the drawing just opened, one level, as one undo
// step on the main dispatcher (also when there is none to break up).
void KActionDispatch::breakupOpenedGroups()
{
    KDocument *doc = KDocument::currentDocument();
    if (!doc || doc->entityCount() == 0)
        return;
    KEntityList groups, parts;
    for (const KEntityHandle &entity : doc->entities()) {
        if (!entity || entity->type() != KEntityType::GROUP)
            continue;
        groups.append(entity);
        const auto *g = static_cast<const KEntityGroup *>(entity.data());
        if (g->children().isEmpty())
            continue;
        parts.append(g->children().first()->testState(KEntity::FlyCutGroupState) ? g->originals() : g->children());
    }
    KActionDispatch *main = instance();
    auto *step = new KModifyEntityCommand(groups, parts, QStringLiteral("breakupSelected"));
    step->document = doc;
    main->push(step);
    for (const KEntityHandle &e : parts)
        e->setState(KEntity::SelectedState, true);
    main->setSelectTypeA(true);
}

void KActionDispatch::openFile() { openFile(true); }

void KActionDispatch::openFile(bool autoFitCenter)
{
    if (KLongCommand::refused("openFile"))
        return;
    Q_UNUSED(autoFitCenter)
    KUserSetting *s = KUserSetting::instance();
    const QString start = m_currentfileName.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                              : m_currentfileName;
    if (s->isChangeEntitys() && s->isModifyEntitys()) {
        const int answer = S::question(QString(), unsavedQuestion(), S::Yes | S::No | S::Cancel, S::No);
        if (answer == S::Cancel)
            return;
        if (answer == S::Yes) {
            const QString name = askSaveName(tr("保存文件"), m_currentfileName, kSaveAfterQuestionFilter, nullptr);
            // Unsaved work is never dropped for the next drawing.
            if (name.isEmpty() || !saveFile(name))
                return;
        }
    }
    const QString file = askOpenName(tr("打开文件"), start);
    if (file.isEmpty())
        return;
    const double r0 = tubeRadius();
    openFile(file, true, true);
    if (!s->isCutCube())
        return;
    const double r1 = tubeRadius();
    if (!(std::abs(r0 - r1) >= 1e-8))
        return;
    const QString text = QString::asprintf(
        "当前半径为 %.2lf ，该图形半径为 %.2lf ，图形宽度与指定半径不一致，需要修复 ", r1, r0);
    if (S::question(QString(), text, S::Yes | S::No, S::No) == S::Yes) {
        KDeviceConfig *device = KDeviceConfig::instance();
        const int motor = s->xAxisMainMoterNum();
        const QList<int> numerator = device->countNumerator();
        const bool forward = motor >= 0 && motor < numerator.size() && numerator.at(motor) > 0;
        if (forward) {
            device->setCutRangeLeft(0);
            device->setCutRangeRight(r1 * 2 * M_PI);
        } else {
            device->setCutRangeLeft(-r1 * 2 * M_PI);
            device->setCutRangeRight(0);
        }
        KDrawingView::instance()->fitCutRange();
    } else {
        s->setCubeRadius(r0);
    }
}

// ---- save ------------------------------------------------------------------------

bool KActionDispatch::saveFile(const QString &filename)
{
    if (KLongCommand::refused("saveFile"))
        return false;
    if (filename.isEmpty())
        return false;
    if (!KDocument::save(document(), filename)) {
        S::warning(QString(),
                   hasSuffix(filename, "vxc") ? tr("保存文件失败")
                                              : tr("文件保存失败，请检查文件属性，或使用另存为"),
                   S::Ok, S::Ok);
        return false;
    }
    S::information(QString(), tr("保存成功"), S::Ok, S::Ok);
    setCurrentfileName(filename);
    KUserSetting::instance()->setIsChangeEntitys(false);
    KUserSetting::instance()->setIsModifyEntitys(false);
    return true;
}

void KActionDispatch::saveFile()
{
    if (KLongCommand::refused("saveFile"))
        return;
    saveAs();
}

bool KActionDispatch::saveAs()
{
    const QString start = m_currentfileName.left(qMax(0, m_currentfileName.size() - 4));
    QString filter;
    QString name = askSaveName(tr("保存文件"), start, kSaveAsFilter, &filter);
    if (filter.endsWith(QLatin1String("All files (*.*)")))
        name.chop(4);
    return saveFile(name);
}

void KActionDispatch::newFile()
{
    if (KLongCommand::refused("newFile"))
        return;
    if (m_currentfileName.isEmpty())
        return;
    const int answer = S::question(QString(), tr("要保存当前文档吗 "), S::Yes | S::No | S::Cancel, S::Cancel);
    if (answer == S::Cancel)
        return;
    // "Yes" empties the drawing only once it was saved.
    if (answer == S::Yes && !saveAs())
        return;
    document()->clear(true);
    KDrawingView::instance()->fitCutRange();
    emit KDrawingView::instance()->notifyUpdate();
    clear();
    setCurrentfileName(QString());
}

bool KActionDispatch::ensureToClose()
{
    // The window stays open while a long command runs.
    if (KLongCommand::refused("ensureToClose"))
        return false;
    if (!KUserSetting::instance()->isChangeEntitys())
        return S::information(QStringLiteral("Varnex"), tr("Do you want to close it "), S::Yes | S::No, S::Yes)
               == S::Yes;
    const int answer =
        S::question(tr("Varnex"), unsavedQuestion(), S::Yes | S::No | S::Cancel, S::Cancel);
    if (answer == S::Cancel)
        return false;
    if (answer != S::Yes)
        return true;
    const QString name = askSaveName(tr("保存文件"), m_currentfileName, kSaveAfterQuestionFilter, nullptr);
    // The window stays open while the changes are not saved.
    return !name.isEmpty() && saveFile(name);
}

// ---- import ----------------------------------------------------------------------

void KActionDispatch::importFile()
{
    if (KLongCommand::refused("importFile"))
        return;
    const QString start = m_currentfileName.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                              : m_currentfileName;
    const QString file = askOpenName(tr("导入文件"), start);
    if (!file.isEmpty())
        importFile(file);
}

void KActionDispatch::importFile(const QString &filename)
{
    if (KLongCommand::refused("importFile"))
        return;
    if (filename.isEmpty() || !QFileInfo(filename).isFile())
        return;
    KDocument scratch;
    if (!readDrawing(&scratch, filename, true, false)) {
        S::warning(QString(), tr("打开文件失败") + QStringLiteral("\n") + filename, S::Ok, S::Ok);
        return;
    }
    reportDrawingUnits(this, scratch, filename);
    setImportOperate(true);
    document()->setCopyEntities(scratch.entities());
    toPasteEntitysState();
    setCurrentfileName(filename);
}

void KActionDispatch::toPasteEntitysState()
{
    KViewDispatch *canvas = KViewDispatch::instance();
    if (canvas->currentOperation() == QLatin1String("drag"))
        return;
    canvas->setCachePoints({QPointF(0, 0), QPointF(0, 0), QPointF(0, 0)});
    canvas->setCurrentOperation(QStringLiteral("pasteEntitys"));
}

// Pictures come with the image entities.
void KActionDispatch::importImage() { notAvailable("importImage"); }

void KActionDispatch::printData()
{
    for (const KEntityHandle &entity : document()->selectedEntities())
        qInfo().noquote() << QString::fromUtf8(QJsonDocument(entityToJson(entity)).toJson(QJsonDocument::Compact));
}

void KActionDispatch::copyProcessParamTo(int a, int tob)
{
    const int layers = KActionDispatch::defaultLayerColors().size();
    if (a < 0 || a >= layers || tob < 0 || tob >= layers) {
        qWarning("copyProcessParamTo: layer %d or %d does not exist", a, tob);
        return;
    }
    KProcessParameter::instance()->copyParamTo(a, tob);
    KCurseManager::instance()->copyTo(a, tob);
}
