#include "kjobentityrecord.h"

#include "entity/kentities.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitycomponment.h"
#include "entity/kentityimage.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QUrl>
#include <QPainterPath>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

const QString keyType = QStringLiteral("t");
const QString keyData = QStringLiteral("d");

QJsonArray numbers(const QList<double> &values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

// Geometric records dropped because their numbers are missing, short or not
// finite, since the last takeInvalidEntityRecords().
int invalidRecords = 0;

// The numbers of "d" for the geometric kinds. A value that is not a finite
// number makes the whole record unusable: a null is what a NaN or infinite
// number of the file becomes on its way to JSON, and a text or a flag in
// place of a number is no coordinate.
struct Numbers
{
    QVector<double> values;
    bool finite = true;

    explicit Numbers(const QJsonArray &array)
    {
        values.reserve(array.size());
        for (const QJsonValue &v : array) {
            const double d = v.toDouble();
            if (!v.isDouble() || !std::isfinite(d))
                finite = false;
            values.append(std::isfinite(d) ? d : 0.0);
        }
    }
    double at(int i) const { return i < values.size() ? values[i] : 0.0; }
    int size() const { return values.size(); }
};

// Whether d holds every number its kind reads: a record cut short would give
// a part made up of zeros (a line to the origin, a circle of radius 0).
bool complete(int kind, const Numbers &d)
{
    switch (kind) {
    case POINT: return d.size() >= 2;
    case LINE: return d.size() >= 4;
    case ARC:
    case CIRCLE: return d.size() >= 5;
    case ELLIPSE: return d.size() >= 7;
    case POLYLINE: return d.size() >= 3 && d.size() % 3 == 0;
    case SPLINE:
        for (int p = 0; p < d.size(); p += 3) {
            const int type = int(d.at(p));
            const int last = type == QPainterPath::CurveToElement ? p + 8 : p + 2;
            if (last >= d.size())
                return false;
            if (type == QPainterPath::CurveToElement)
                p += 6;
        }
        return true;
    default: return true;
    }
}

KEntityHandle polylineFrom(const Numbers &d)
{
    QList<KBulgeVertex> vertices;
    vertices.reserve((d.size() + 2) / 3);
    for (int p = 0; p < d.size(); p += 3)
        vertices.append(KBulgeVertex(d.at(p), d.at(p + 1), d.at(p + 2)));
    return makeEntity<KEntityPolyline>(vertices);
}

KEntityHandle splineFrom(const Numbers &d)
{
    QPainterPath path;
    for (int p = 0; p < d.size(); p += 3) {
        switch (int(d.at(p))) {
        case QPainterPath::MoveToElement:
            path.moveTo(d.at(p + 1), d.at(p + 2));
            break;
        case QPainterPath::LineToElement:
            path.lineTo(d.at(p + 1), d.at(p + 2));
            break;
        case QPainterPath::CurveToElement:
            path.cubicTo(d.at(p + 1), d.at(p + 2), d.at(p + 4), d.at(p + 5), d.at(p + 7), d.at(p + 8));
            p += 6;
            break;
        default:
            break;
        }
    }
    if (path.elementCount() == 0)
        return KEntityHandle();
    return makeEntity<KEntitySpline>(path);
}

QJsonArray imageData(const KEntityImage &image)
{
    const KImageInfo &info = image.info();
    return QJsonArray{info.path,     info.x,       info.y,       info.width,   info.height,
                      info.invert,   info.grayscale, info.mirrorH, info.mirrorV, info.rotation,
                      QJsonObject::fromVariantMap(image.extras())};
}

// The picture is only loaded from a path that resolves to a local picture
// file; otherwise the image keeps its stored path and record without it.
KEntityHandle imageFrom(const QJsonArray &d, const QString &jobFolder)
{
    KImageInfo info;
    info.path = d.at(0).toString();
    info.x = d.at(1).toDouble();
    info.y = d.at(2).toDouble();
    info.width = d.at(3).toDouble();
    info.height = d.at(4).toDouble();
    info.invert = d.at(5).toBool();
    info.grayscale = d.at(6).toBool();
    info.mirrorH = d.at(7).toBool();
    info.mirrorV = d.at(8).toBool();
    info.rotation = d.at(9).toDouble();
    const QString resolved = jobImagePath(info.path, jobFolder);
    KEntityHandle entity;
    if (resolved.isEmpty()) {
        qWarning("job file: picture %s of an image not found; the image is kept without it",
                 qUtf8Printable(info.path));
        entity = makeEntity<KEntityImage>(info, QImage());
    } else {
        info.path = resolved;
        entity = makeEntity<KEntityImage>(info);
    }
    entity.staticCast<KEntityImage>()->setExtras(d.at(10).toObject());
    return entity;
}


// ---- texts, hatches and barcodes ------------------------------------------------------------

const QString keyEnableContour = QStringLiteral("enableContour");
const QString keyContourFirst = QStringLiteral("contourFirst");
const QString keySetParams = QStringLiteral("setParams");
const QString keyTextEnableContour = QStringLiteral("hatchEnableContour");
const QString keyTextContourFirst = QStringLiteral("hatchContourFirst");
const QString keyTextSetParams = QStringLiteral("hatchSetParams");

QJsonArray paramArray(const QList<KHatchParam> &params)
{
    QJsonArray out;
    for (const KHatchParam &p : params)
        out.append(p.toJson());
    return out;
}

// The stored fill sets applied in order; sets past the entity's eight are
// ignored (and not even read), an element that is no object gives the
// default set.
template <typename Entity>
void applyParams(Entity &entity, const QJsonArray &stored)
{
    const int n = std::min(int(stored.size()), kHatchParamCount);
    for (int i = 0; i < n; ++i)
        entity.setHatchParam(i, KHatchParam::fromJson(stored.at(i).toObject()));
}

// A number of a text object: missing reads as 0; a value that is not a
// finite number (a null is what a NaN becomes in JSON) makes the record
// unusable.
bool readFinite(const QJsonObject &object, const QString &key, double *value)
{
    const QJsonValue v = object.value(key);
    if (v.isNull())
        return false;
    *value = v.isDouble() ? v.toDouble() : 0.0;
    return std::isfinite(*value);
}

// A whole number in the int range, else the fallback.
int wholeNumber(const QJsonValue &v, int fallback)
{
    const double d = v.toDouble();
    return v.isDouble() && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 2147483648.0 ? int(d) : fallback;
}

QJsonArray textData(KEntityText &text)
{
    QJsonObject fill;
    fill.insert(keyTextEnableContour, text.hatchEnableContour);
    fill.insert(keyTextContourFirst, text.hatchContourFirst);
    fill.insert(keyTextSetParams, paramArray(text.hatchParams()));
    return QJsonArray{text.extraJson(), fill};
}

KEntityHandle textFrom(const QJsonArray &d)
{
    if (d.isEmpty() || !d.at(0).isObject()) {
        qWarning("job file: a text record without its text object skipped");
        return KEntityHandle();
    }
    const QJsonObject t = d.at(0).toObject();
    double x, y, height, widthScale, space;
    if (!readFinite(t, QStringLiteral("x"), &x) || !readFinite(t, QStringLiteral("y"), &y)
        || !readFinite(t, QStringLiteral("charHeight"), &height)
        || !readFinite(t, QStringLiteral("charWidthScale"), &widthScale)
        || !readFinite(t, QStringLiteral("charSpace"), &space)) {
        qWarning("job file: a text record with a value that is not a finite number skipped");
        return KEntityHandle();
    }
    const QSharedPointer<KEntityText> text = QSharedPointer<KEntityText>::create(
        t.value(QStringLiteral("text")).toString(), t.value(QStringLiteral("fontName")).toString(),
        wholeNumber(t.value(QStringLiteral("alignment")), 0), x, y, height, widthScale, space);
    // A missing flag keeps the text's default (on): a stored text without
    // its fill object still cuts its outlines.
    const QJsonObject fill = d.at(1).toObject();
    text->hatchEnableContour = fill.value(keyTextEnableContour).toBool(true);
    text->hatchContourFirst = fill.value(keyTextContourFirst).toBool(true);
    applyParams(*text, fill.value(keyTextSetParams).toArray());
    return text;
}


thread_local int nestingDepth = 0;

// The parts of a group or hatch. An element that is no object is no record
// (read as one, it would make up a point at the origin); a part that yields
// no entity is left out.
KEntityList partsFrom(const QJsonArray &records, const QString &jobFolder)
{
    KEntityList out;
    for (const QJsonValue &v : records)
        if (v.isObject())
            if (const KEntityHandle part = entityFromJson(v.toObject(), jobFolder))
                out.append(part);
    return out;
}

KEntityHandle groupFrom(const QJsonArray &data, const QString &jobFolder)
{
    KEntityList children;
    KEntityList originals;
    if (data.size() == 1 && data.at(0).isObject() && data.at(0).toObject().contains(QStringLiteral("shadows"))) {
        const QJsonObject both = data.at(0).toObject();
        children = partsFrom(both.value(QStringLiteral("ents")).toArray(), jobFolder);
        originals = partsFrom(both.value(QStringLiteral("shadows")).toArray(), jobFolder);
    } else {
        children = partsFrom(data, jobFolder);
    }
    return makeEntity<KEntityGroup>(children, originals);
}

// A component: one object with its entity and the components inside it.
// The empty data that older files hold gives nothing.
KEntityHandle componentFrom(const QJsonArray &data, const QString &jobFolder)
{
    if (data.size() != 1 || !data.at(0).isObject() || !data.at(0).toObject().contains(QStringLiteral("children"))) {
        qInfo("no entity type %d", int(COMPONMENT));
        return KEntityHandle();
    }
    const QJsonObject c = data.at(0).toObject();
    KEntityHandle referred;
    if (c.contains(QStringLiteral("entity")))
        referred = entityFromJson(c.value(QStringLiteral("entity")).toObject(), jobFolder);
    const KEntityList children = partsFrom(c.value(QStringLiteral("children")).toArray(), jobFolder);
    if (!referred && children.isEmpty())
        return KEntityHandle();
    return makeEntity<KEntityComponment>(referred, children);
}

// Only a "d" of exactly one object is a hatch.
KEntityHandle hatchFrom(const QJsonArray &data, const QString &jobFolder)
{
    if (data.size() != 1 || !data.at(0).isObject()) {
        qWarning("job file: a hatch record whose data is not one object skipped");
        return KEntityHandle();
    }
    const QJsonObject h = data.at(0).toObject();
    const QSharedPointer<KEntityHatch> hatch =
        QSharedPointer<KEntityHatch>::create(partsFrom(h.value(QStringLiteral("bounds")).toArray(), jobFolder));
    // A missing flag keeps the default (on): a hatch without fill lines cuts
    // its boundaries only while its contour is enabled.
    hatch->enableContour = h.value(keyEnableContour).toBool(true);
    hatch->contourFirst = h.value(keyContourFirst).toBool(true);
    applyParams(*hatch, h.value(keySetParams).toArray());
    return hatch;
}

} // namespace

QJsonObject entityToJson(const KEntityHandle &entity)
{
    if (!entity)
        return QJsonObject();
    QJsonObject record;
    const KEntityType kind = entity->type();
    record.insert(keyType, int(kind));
    switch (kind) {
    case POINT:
    case LINE:
    case POLYLINE:
    case SPLINE:
    case ARC:
    case CIRCLE:
    case ELLIPSE:
        record.insert(keyData, numbers(entity->params()));
        break;
    case IMAGE:
        record.insert(keyData, imageData(static_cast<const KEntityImage &>(*entity)));
        break;
    case TEXT:
        record.insert(keyData, textData(static_cast<KEntityText &>(*entity)));
        break;
    case HATCH: {
        const auto &hatch = static_cast<const KEntityHatch &>(*entity);
        QJsonArray bounds;
        for (const KEntityHandle &b : hatch.bounds())
            bounds.append(entityToJson(b));
        QJsonObject data;
        data.insert(QStringLiteral("bounds"), bounds);
        data.insert(keyEnableContour, hatch.enableContour);
        data.insert(keyContourFirst, hatch.contourFirst);
        data.insert(keySetParams, paramArray(hatch.hatchParams()));
        record.insert(keyData, QJsonArray{data});
        break;
    }
    case BARCODE: {
        // A barcode record holds no data and reads back as nothing, so the
        // barcode is kept as what it cuts: a plain group of its outlines,
        // with the barcode's layer, cut flag and craft.
        auto &barcode = static_cast<KEntityBarcode &>(*entity);
        QJsonArray outlines;
        for (const KEntityHandle &o : barcode.outlines())
            outlines.append(entityToJson(o));
        qWarning("job file: a barcode is stored as a group of its %d outlines", int(outlines.size()));
        record.insert(keyType, int(GROUP));
        record.insert(keyData, outlines);
        break;
    }
    case COMPONMENT: {
        // One object: the record of the entity the component refers to (none
        // for a tree root) and the records of the components inside it.
        const auto &component = static_cast<const KEntityComponment &>(*entity);
        QJsonObject data;
        if (component.entity())
            data.insert(QStringLiteral("entity"), entityToJson(component.entity()));
        QJsonArray children;
        for (const KEntityHandle &child : component.children())
            children.append(entityToJson(child));
        data.insert(QStringLiteral("children"), children);
        record.insert(keyData, QJsonArray{data});
        break;
    }
    case GROUP: {
        const auto *group = static_cast<const KEntityGroup *>(entity.data());
        QJsonArray children;
        for (const KEntityHandle &child : group->children())
            children.append(entityToJson(child));
        if (entity->testState(KEntity::FlyCutPatternState)) {
            QJsonArray shadows;
            for (const KEntityHandle &original : group->originals())
                shadows.append(entityToJson(original));
            QJsonObject both;
            both.insert(QStringLiteral("shadows"), shadows);
            both.insert(QStringLiteral("ents"), children);
            record.insert(keyData, QJsonArray{both});
        } else {
            record.insert(keyData, children);
        }
        break;
    }
    default:
        // A kind whose record form is not written here would not read back.
        qWarning("job file: entities of kind %d cannot be stored yet; written without their data", int(kind));
        record.insert(keyData, QJsonArray());
        break;
    }
    entity->toJson(record);
    return record;
}

KEntityHandle entityFromJson(const QJsonObject &record, const QString &jobFolder)
{
    const QJsonValue typeValue = record.value(keyType);
    const double typeNumber = typeValue.toDouble();
    // A kind code that is not a whole number in the int range is no kind.
    const int kind = (typeValue.isUndefined() || typeValue.isNull())
                         ? 0
                         : (std::isfinite(typeNumber) && typeNumber == std::trunc(typeNumber)
                                    && std::fabs(typeNumber) < 2147483648.0
                                ? int(typeNumber)
                                : -1);
    const QJsonArray data = record.value(keyData).toArray();

    KEntityHandle entity;
    switch (kind) {
    case POINT:
    case LINE:
    case POLYLINE:
    case SPLINE:
    case ARC:
    case CIRCLE:
    case ELLIPSE: {
        const Numbers d(data);
        if (!d.finite || !complete(kind, d)) {
            ++invalidRecords; // the reader says how many were dropped
            return KEntityHandle();
        }
        switch (kind) {
        case POINT: entity = makeEntity<KEntityPoint>(d.at(0), d.at(1)); break;
        case LINE: entity = makeEntity<KEntityLine>(d.at(0), d.at(1), d.at(2), d.at(3)); break;
        case POLYLINE: entity = polylineFrom(d); break;
        case SPLINE: entity = splineFrom(d); break;
        case ARC: entity = makeEntity<KEntityArc>(d.at(0), d.at(1), d.at(2), d.at(3), d.at(4)); break;
        case CIRCLE:
            entity = makeEntity<KEntityCircle>(d.at(0), d.at(1), d.at(2), d.at(3), d.at(3) > d.at(4));
            break;
        default:
            entity = makeEntity<KEntityEllipse>(d.at(0), d.at(1), d.at(2), d.at(3), d.at(4), d.at(5), d.at(6));
            break;
        }
        break;
    }
    case GROUP:
    case HATCH:
    case COMPONMENT: {
        // Nesting of groups, hatches and components is followed only so
        // deep: a hostile file cannot recurse without end.
        if (nestingDepth >= KEntityGroup::maxDepth) {
            qWarning("group or hatch record nested deeper than %d levels skipped", KEntityGroup::maxDepth);
            return KEntityHandle();
        }
        ++nestingDepth;
        entity = kind == GROUP ? groupFrom(data, jobFolder)
                               : (kind == HATCH ? hatchFrom(data, jobFolder) : componentFrom(data, jobFolder));
        --nestingDepth;
        if (!entity)
            return KEntityHandle();
        break;
    }
    case IMAGE:
        entity = imageFrom(data, jobFolder);
        break;
    case TEXT:
        entity = textFrom(data);
        if (!entity)
            return KEntityHandle();
        break;
    case BARCODE:
        return KEntityHandle();
    default:
        qInfo("no entity type %d", kind);
        return KEntityHandle();
    }
    if (entity)
        entity->fromJson(record);
    return entity;
}

int takeInvalidEntityRecords()
{
    const int n = invalidRecords;
    invalidRecords = 0;
    return n;
}

QString jobImagePath(const QString &stored, const QString &jobFolder)
{
    if (stored.isEmpty() || stored.contains(QChar(0)))
        return QString();
    // Only plain local paths: no URL scheme ("http:", "file:"; a drive letter
    // "C:" is a path) and no UNC or network share.
    const QUrl url(stored);
    if (url.scheme().size() > 1 || stored.startsWith(QLatin1String("//")) || stored.startsWith(QLatin1String("\\\\")))
        return QString();
    QString local = stored;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(QDir(jobFolder).absoluteFilePath(local));
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return QString();
    const QString path = info.canonicalFilePath();
    QImageReader reader(path);
    if (path.isEmpty() || !reader.canRead())
        return QString();
    return path;
}
