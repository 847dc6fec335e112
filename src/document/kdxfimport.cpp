#include "kdxfimport.h"

#include "kdocument.h"
#include "kdrawingunits.h"
#include "kjobfile.h"
#include "kdxfgroupscreen.h"
#include "kimportcancel.h"
#include "ksplineconversion.h"

#include "entity/kentities.h"
#include "entity/kentityprefetch_p.h"
#include "geometry/kcurvehelpers.h"
#include "settings/kusersetting.h"

#include <dxflib/dl_dxf.h>

#include <QCoreApplication>
#include <QDebug>
#include <QTextCodec>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool sane(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v) || std::abs(v) > KDxfImport::maxCoordinate)
            return false;
    }
    return true;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("KDxfImport", text);
}

// Closed-form singular value decomposition of a 2x2 matrix:
// [a b; c d] = R(phi) * diag(s1, s2) * R(theta); s2 is negative for a mirror.
void decompose(double a, double b, double c, double d, double *phi, double *s1, double *s2, double *theta)
{
    const double e = (a + d) / 2.0, f = (a - d) / 2.0;
    const double g = (c + b) / 2.0, h = (c - b) / 2.0;
    const double q = std::hypot(e, h), r = std::hypot(f, g);
    const double a1 = std::atan2(g, f), a2 = std::atan2(h, e);
    *s1 = q + r;
    *s2 = q - r;
    *theta = (a2 - a1) / 2.0;
    *phi = (a2 + a1) / 2.0;
}

} // namespace

// ---- object coordinate systems -------------------------------------------------

KDxfOcs KDxfOcs::fromExtrusion(double nx, double ny, double nz, double elevation)
{
    KDxfOcs ocs;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!std::isfinite(length) || length == 0.0)
        return ocs;
    nx /= length;
    ny /= length;
    nz /= length;
    if (nx == 0.0 && ny == 0.0 && nz > 0.0)
        return ocs;
    // Arbitrary-axis algorithm: Ax = Wy x N (or Wz x N), Ay = N x Ax.
    double ax, ay, az;
    if (std::abs(nx) < 1.0 / 64.0 && std::abs(ny) < 1.0 / 64.0) {
        ax = nz;
        ay = 0.0;
        az = -nx; // (0, 1, 0) x N
    } else {
        ax = -ny;
        ay = nx;
        az = 0.0; // (0, 0, 1) x N
    }
    double l = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= l;
    ay /= l;
    az /= l;
    double bx = ny * az - nz * ay, by = nz * ax - nx * az, bz = nx * ay - ny * ax;
    l = std::sqrt(bx * bx + by * by + bz * bz);
    bx /= l;
    by /= l;
    ocs.a = ax;
    ocs.b = bx;
    ocs.c = ay;
    ocs.d = by;
    ocs.ex = elevation * nx;
    ocs.ey = elevation * ny;
    ocs.identity = false;
    return ocs;
}

KEntityHandle KDxfOcs::apply(const KEntityHandle &entity) const
{
    if (identity || entity.isNull())
        return entity;
    KEntityHandle e = entity;
    const QPointF origin(0.0, 0.0);
    const bool diagonal = b == 0.0 && c == 0.0;
    if (diagonal) {
        if (a != 1.0 || d != 1.0)
            e = e->scaled(origin, a, d);
    } else {
        double phi, s1, s2, theta;
        decompose(a, b, c, d, &phi, &s1, &s2, &theta);
        if (theta != 0.0)
            e = e->rotated(origin, theta * 180.0 / kPi);
        if (s1 != 1.0 || s2 != 1.0)
            e = e->scaled(origin, s1, s2);
        if (phi != 0.0)
            e = e->rotated(origin, phi * 180.0 / kPi);
    }
    if (ex != 0.0 || ey != 0.0)
        e = e->translated(ex, ey);
    return e;
}

bool KDxfOcs::keepsCircles() const
{
    if (identity)
        return true;
    const double sign = a * d - b * c < 0.0 ? -1.0 : 1.0;
    return std::abs(a - sign * d) < 1e-12 && std::abs(b + sign * c) < 1e-12;
}

KEntityHandle KDxfOcs::mapPolyline(const QList<KBulgeVertex> &vertices) const
{
    if (vertices.size() < 2)
        return KEntityHandle();
    bool arcs = false;
    for (const KBulgeVertex &v : vertices)
        arcs = arcs || v.bulge != 0.0;
    if (!arcs || keepsCircles()) {
        QList<KBulgeVertex> mapped;
        mapped.reserve(vertices.size());
        const double sign = mirrors() ? -1.0 : 1.0;
        for (const KBulgeVertex &v : vertices) {
            const QPointF p = map(v.x, v.y);
            mapped.append(KBulgeVertex(p.x(), p.y(), sign * v.bulge));
        }
        return makeEntity<KEntityPolyline>(mapped);
    }
    return makeEntity<KEntitySpline>(mappedBulgePath(vertices, transform()));
}

// ---- importer ---------------------------------------------------------------------

KDxfImport::KDxfImport() = default;
KDxfImport::~KDxfImport() = default;

void KDxfImport::setCodec(const std::string &name)
{
    codecName = name.empty() ? std::string("UTF-8") : name;
    QTextCodec *codec = QTextCodec::codecForName(QByteArray::fromStdString(codecName));
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    m_decoder.reset(codec->makeDecoder());
    m_codec = codec;
}

QString KDxfImport::layerName(const std::string &bytes) const
{
    // Layer names are text of the file's code page, like every other text.
    const QByteArray raw = QByteArray::fromStdString(bytes);
    return m_codec ? m_codec->toUnicode(raw) : QString::fromUtf8(raw);
}

QTextDecoder *KDxfImport::decoder()
{
    if (!m_decoder)
        m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    return m_decoder.get();
}

void KDxfImport::warnOnce(const QString &key, const QString &text)
{
    if (m_warnedKeys.contains(key))
        return;
    m_warnedKeys.append(key);
    m_warnings.append(text);
    qWarning().noquote() << text;
}

bool KDxfImport::readContent(const QByteArray &content, QString *error)
{
    // The group stream is screened while dxflib reads it.
    KDxfScreenedStream screened(content);
    bool ok = false;
    try {
        std::istream stream(&screened);
        DL_Dxf dxf;
        ok = dxf.in(stream, this);
        if (!ok && error)
            *error = QStringLiteral("the DXF reader failed");
    } catch (const KImportCancelled &) {
        throw;
    } catch (const std::exception &e) {
        ok = false;
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        ok = false;
        if (error)
            *error = QStringLiteral("unknown failure of the DXF reader");
    }
    const KDxfGroupScreen &screen = screened.finish();
    // Open accumulators of a truncated file are dropped.
    vertices.clear();
    controlPoints.clear();
    weights.clear();
    fitPoints.clear();
    knots.clear();
    mtextBuffer.clear();
    m_inPolyline = m_inSpline = false;
    if (!screen.hasSection && !screen.hasEntity) {
        if (error)
            *error = QStringLiteral("no DXF section or entity");
        return false;
    }
    if (ok && m_recognised == 0 && !screen.hasSection) {
        ok = false;
        if (error)
            *error = QStringLiteral("no DXF section or entity");
    }
    if (ok && !screen.complete()) {
        // A file cut short would open as a drawing with its end missing.
        ok = false;
        warnOnce(QStringLiteral("truncated"), tr("文件不完整（在文件结束标记之前中断），未打开"));
        if (error)
            *error = screen.hasEof ? QStringLiteral("the file ends inside a section")
                                   : QStringLiteral("the file ends before its end-of-file mark");
    }
    if (ok && screen.unclosedBlock) {
        // Everything after the open block would have gone into it.
        ok = false;
        warnOnce(QStringLiteral("unclosed block"), tr("块定义没有结束标记（ENDBLK），文件已损坏，未打开"));
        if (error)
            *error = QStringLiteral("a block is not closed by ENDBLK");
    }
    if (m_droppedBroken > 0)
        warnOnce(QStringLiteral("broken"), tr("%1 个图元的数值无效，未导入").arg(m_droppedBroken));
    if (screen.cutTexts > 0)
        warnOnce(QStringLiteral("cut texts"), tr("%1 个文字超过 %2 个字符，只导入了前 %2 个字符")
                                                  .arg(screen.cutTexts)
                                                  .arg(KDxfGroupScreen::maxLineLength));
    if (ok) {
        expandAll();
        if (m_workExceeded) {
            ok = false;
            if (error)
                *error = QStringLiteral("the block references need more than %1 steps").arg(workCap);
        }
    }
    return ok;
}

bool KDxfImport::spendWork(qint64 steps)
{
    KImportCancel::check();
    if (m_workExceeded)
        return false;
    m_work += steps;
    if (m_work <= workCap)
        return true;
    m_workExceeded = true;
    warnOnce(QStringLiteral("work"), tr("块引用展开的工作量超过上限 %1 步，图纸未打开").arg(workCap));
    return false;
}

KDxfOcs KDxfImport::currentOcs(double elevation)
{
    const double *n = getExtrusion()->getDirection();
    return KDxfOcs::fromExtrusion(n[0], n[1], n[2], elevation);
}

bool KDxfImport::countEdges(qint64 edges)
{
    if (m_edgeCount + edges > maxImportEdges) {
        if (!m_entityCapHit) {
            m_entityCapHit = true;
            warnOnce(QStringLiteral("edges"), tr("图元轮廓的总段数超过上限 %1，其余图元未导入").arg(maxImportEdges));
        }
        return false;
    }
    m_edgeCount += edges;
    return true;
}

bool KDxfImport::countEntity()
{
    KImportCancel::check();
    if (m_entityCount >= entityCap) {
        if (!m_entityCapHit) {
            m_entityCapHit = true;
            warnOnce(QStringLiteral("entities"), tr("图元数量超过上限 %1，其余图元未导入").arg(entityCap));
        }
        return false;
    }
    ++m_entityCount;
    return true;
}

void KDxfImport::addItem(KEntityHandle entity)
{
    if (entity.isNull() || attributes.isInPaperSpace())
        return;
    if (entity->hasRefusedGeometry() || !sane({entity->minX, entity->minY, entity->maxX, entity->maxY})) {
        ++m_droppedBroken; // numbers that give no outline (a bulge of 1e-320 at 1e12)
        return;
    }
    const qint64 cost = outlineCost(entity);
    if (!countEntity() || !countEdges(cost))
        return;
    if (!currentBlock.empty()) {
        KDxfBlock &block = blocks[currentBlock];
        KDxfItem item;
        item.entity = (block.basePoint.isNull()) ? entity
                                                 : entity->translated(-block.basePoint.x(), -block.basePoint.y());
        item.cost = outlineCost(item.entity);
        block.items.append(item);
        return;
    }
    KDxfItem item;
    item.entity = std::move(entity);
    item.cost = cost;
    currentLayerItems().append(std::move(item));
}

void KDxfImport::addReferenceItem(const Reference &reference)
{
    m_references.push_back(reference);
    KDxfItem item;
    item.reference = int(m_references.size()) - 1;
    if (!currentBlock.empty()) {
        blocks[currentBlock].items.append(item);
        return;
    }
    currentLayerItems().append(item);
}

QVector<KDxfItem> &KDxfImport::currentLayerItems()
{
    // Entities come in runs on one layer: the list of the last name is kept
    // at hand (a map node stays where it is while others are added), and
    // the lists of other names in a small table by a hash of the name, so
    // that layers taken in turn are not looked up in the map each time. A
    // copy or a clear of the map lets them all go.
    std::string name = attributes.getLayer();
    if (name.empty())
        name = "0";
    if (m_layerItems && layerEntities.isDetached()) {
        if (name == m_layerItemsName)
            return *m_layerItems;
    } else {
        for (LayerSlot &slot : m_layerSlots)
            slot.items = nullptr;
    }
    quint32 hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ quint8(c)) * 16777619u;
    LayerSlot &slot = m_layerSlots[hash % m_layerSlots.size()];
    if (!slot.items || slot.name != name) {
        slot.items = &layerEntities[name];
        slot.name = name;
    }
    m_layerItems = slot.items;
    m_layerItemsName = std::move(name);
    return *m_layerItems;
}

void KDxfImport::addBlock(const DL_BlockData &data)
{
    ++m_recognised;
    KDxfBlock block;
    if (sane({data.bpx, data.bpy}))
        block.basePoint = QPointF(data.bpx, data.bpy);
    blocks[data.name] = block;
    currentBlock = data.name;
}

void KDxfImport::endBlock()
{
    currentBlock.clear();
}

void KDxfImport::addPoint(const DL_PointData &data)
{
    ++m_recognised;
    if (!sane({data.x, data.y})) {
        ++m_droppedBroken;
        return;
    }
    addItem(makeEntity<KEntityPoint>(data.x, data.y));
}

void KDxfImport::addLine(const DL_LineData &data)
{
    ++m_recognised;
    if (!sane({data.x1, data.y1, data.x2, data.y2})) {
        ++m_droppedBroken;
        return;
    }
    if (std::abs(data.x1 - data.x2) < 1e-6 && std::abs(data.y1 - data.y2) < 1e-6)
        return;
    // LINE coordinates are world coordinates whatever the extrusion says.
    addItem(makeEntity<KEntityLine>(data.x1, data.y1, data.x2, data.y2));
}

void KDxfImport::addArc(const DL_ArcData &data)
{
    ++m_recognised;
    if (!sane({data.cx, data.cy, data.cz, data.radius, data.angle1, data.angle2}) || data.radius <= 0.0) {
        ++m_droppedBroken;
        return;
    }
    // Angles are taken modulo a turn; the arc runs counter-clockwise in its plane.
    double start = std::fmod(data.angle1, 360.0);
    double end = std::fmod(data.angle2, 360.0);
    if (start < 0.0)
        start += 360.0;
    if (end < 0.0)
        end += 360.0;
    if (start > end)
        start -= 360.0;
    if (start == end) {
        if (data.angle1 == data.angle2)
            return; // no sweep: nothing to cut
        end = start + 360.0;
    }
    const KDxfOcs ocs = currentOcs(data.cz);
    KEntityHandle arc = makeEntity<KEntityArc>(data.cx, data.cy, data.radius, start * kPi / 180.0, end * kPi / 180.0);
    addItem(ocs.apply(arc));
}

void KDxfImport::addCircle(const DL_CircleData &data)
{
    ++m_recognised;
    if (!sane({data.cx, data.cy, data.cz, data.radius}) || data.radius <= 0.0) {
        ++m_droppedBroken;
        return;
    }
    const double startAngle = KUserSetting::instance()->startPointAngle() * kPi / 180.0;
    const KDxfOcs ocs = currentOcs(data.cz);
    // A mirror or rotation of the plane keeps a circle; its start stays where
    // the setting puts it, and the run direction follows the mirror.
    const bool similar = std::abs(ocs.a - ocs.d * (ocs.mirrors() ? -1.0 : 1.0)) < 1e-12
                         && std::abs(ocs.b + ocs.c * (ocs.mirrors() ? -1.0 : 1.0)) < 1e-12;
    if (ocs.identity || similar) {
        const QPointF c = ocs.map(data.cx, data.cy);
        const double scale = std::sqrt(std::abs(ocs.a * ocs.d - ocs.b * ocs.c));
        addItem(makeEntity<KEntityCircle>(c.x(), c.y(), data.radius * scale, startAngle, ocs.mirrors()));
        return;
    }
    addItem(ocs.apply(makeEntity<KEntityCircle>(data.cx, data.cy, data.radius, startAngle, false)));
}

void KDxfImport::addEllipse(const DL_EllipseData &data)
{
    ++m_recognised;
    if (!sane({data.cx, data.cy, data.mx, data.my, data.ratio, data.angle1, data.angle2})
        || (data.mx == 0.0 && data.my == 0.0) || data.ratio <= 0.0) {
        ++m_droppedBroken;
        return;
    }
    // Centre and major axis are world coordinates; the extrusion only tells
    // on which side the minor axis lies. Seen from +Z with the extrusion
    // pointing down, the parameter runs clockwise.
    const double *n = getExtrusion()->getDirection();
    // Sweep in (0, 2 pi]; equal parameters are a whole ellipse.
    double sweep = std::fmod(data.angle2 - data.angle1, 2.0 * kPi);
    if (sweep <= 0.0)
        sweep += 2.0 * kPi;
    double start = std::fmod(data.angle1, 2.0 * kPi);
    if (start < 0.0)
        start += 2.0 * kPi;
    double end = start + sweep;
    if (n[2] < 0.0) {
        start = start == 0.0 ? 0.0 : 2.0 * kPi - start;
        end = start - sweep;
    }
    addItem(makeEntity<KEntityEllipse>(data.cx, data.cy, data.mx, data.my, data.ratio, start, end));
}

void KDxfImport::addPolyline(const DL_PolylineData &data)
{
    ++m_recognised;
    closed = (data.flags & 1) != 0;
    vertices.clear();
    m_inPolyline = true;
    // The vertices of a POLYLINE come as entities of their own: the plane is
    // the one of the header.
    m_polylineOcs = currentOcs(std::isfinite(data.elevation) ? data.elevation : 0.0);
}

void KDxfImport::addVertex(const DL_VertexData &data)
{
    KImportCancel::check();
    if (!m_inPolyline)
        return;
    if (!sane({data.x, data.y, data.bulge})) {
        m_inPolyline = false; // the whole polyline is broken
        vertices.clear();
        ++m_droppedBroken;
        return;
    }
    vertices.append(KBulgeVertex(data.x, data.y, data.bulge));
}

void KDxfImport::finishPolyline()
{
    m_inPolyline = false;
    if (vertices.size() > 1) {
        if (closed)
            vertices.append(KBulgeVertex(vertices.first().x, vertices.first().y, 0.0));
        const bool degenerate = vertices.size() == 2 && std::abs(vertices[0].x - vertices[1].x) < 1e-6
                                && std::abs(vertices[0].y - vertices[1].y) < 1e-6;
        if (!degenerate) {
            // On a tilted plane the arcs are elliptic in the drawing.
            addItem(m_polylineOcs.keepsCircles() ? m_polylineOcs.apply(makeEntity<KEntityPolyline>(vertices))
                                                 : m_polylineOcs.mapPolyline(vertices));
        }
    }
    vertices.clear();
}

void KDxfImport::addSpline(const DL_SplineData &data)
{
    ++m_recognised;
    degree = data.degree;
    closed = (data.flags & 1) != 0;
    controlPoints.clear();
    weights.clear();
    fitPoints.clear();
    knots.clear();
    m_inSpline = true;
}

void KDxfImport::addControlPoint(const DL_ControlPointData &data)
{
    KImportCancel::check();
    if (m_inSpline) {
        controlPoints.append(QPointF(data.x, data.y));
        weights.append(data.w);
    }
}

void KDxfImport::addFitPoint(const DL_FitPointData &data)
{
    if (m_inSpline)
        fitPoints.append(QPointF(data.x, data.y));
}

void KDxfImport::addKnot(const DL_KnotData &data)
{
    if (m_inSpline)
        knots.append(data.k);
}

void KDxfImport::finishSpline()
{
    m_inSpline = false;
    const int n = knots.size();
    // The record borrows the collected values and gives them back emptied,
    // so that the next spline is collected into the same blocks.
    struct Borrowed
    {
        KDxfImport &importer;
        KSplineRecord record;
        explicit Borrowed(KDxfImport &from)
            : importer(from)
        {
            record.degree = from.degree;
            record.knots.swap(from.knots);
            record.controlPoints.swap(from.controlPoints);
            record.fitPoints.swap(from.fitPoints);
            record.weights.swap(from.weights);
        }
        ~Borrowed()
        {
            importer.knots.swap(record.knots);
            importer.controlPoints.swap(record.controlPoints);
            importer.fitPoints.swap(record.fitPoints);
            importer.weights.swap(record.weights);
            importer.knots.clear();
            importer.controlPoints.clear();
            importer.fitPoints.clear();
            importer.weights.clear();
        }
    } borrowed(*this);
    const KSplineRecord &record = borrowed.record;
    if (n > maxSplineKnots) {
        const QString text = QStringLiteral("knots over size ") + QString::number(n);
        m_warnings.append(text);
        qWarning().noquote() << text;
        return;
    }
    m_splineWork += splineWork(record);
    if (m_splineWork > maxImportSplineWork) {
        warnOnce(QStringLiteral("spline work"),
                 tr("样条曲线的计算量超过上限 %1 步，其余样条曲线未导入").arg(maxImportSplineWork));
        return;
    }
    KSplineResult result;
    if (n > 0)
        result = splineFromControlPoints(record);
    else if (!record.fitPoints.isEmpty())
        result = splineFromFitPoints(record);
    else
        return;
    if (!result.error.isEmpty()) {
        const QString text = tr("样条曲线无法转换，已跳过：%1").arg(result.error);
        m_warnings.append(text);
        qWarning().noquote() << text;
        return;
    }
    if (result.entity && !sane({result.entity->minX, result.entity->minY, result.entity->maxX, result.entity->maxY})) {
        ++m_droppedBroken;
        return;
    }
    addItem(std::move(result.entity));
}

void KDxfImport::addInsert(const DL_InsertData &data)
{
    ++m_recognised;
    if (attributes.isInPaperSpace())
        return;
    if (!sane({data.ipx, data.ipy, data.sx, data.sy, data.angle, data.colSp, data.rowSp})) {
        ++m_droppedBroken;
        return;
    }
    Reference reference{data, currentOcs(data.ipz)};
    if (!blocks.contains(data.name))
        blocks.insert(data.name, KDxfBlock()); // filled if the definition follows
    addReferenceItem(reference);
}

void KDxfImport::endEntity()
{
    if (m_inPolyline)
        finishPolyline();
    else if (m_inSpline)
        finishSpline();
}

void KDxfImport::endSequence()
{
    if (m_inPolyline)
        finishPolyline();
}

void KDxfImport::endSection()
{
    ++m_recognised;
}

// ---- expansion of block references -------------------------------------------------
//
// References are expanded after reading, straight down to the entities of
// the innermost blocks: every entity is carried through the chain of its
// references (innermost first) and only the entities that reach the drawing
// are built, so the caps count exactly what the operator gets.

KEntityHandle KDxfImport::ExpansionStep::apply(const KEntityHandle &entity) const
{
    KEntityHandle e = entity;
    if (reference) {
        const DL_InsertData &data = reference->data;
        const QPointF origin(0.0, 0.0);
        if (!(std::abs(data.sx - 1.0) < 1e-6 && std::abs(data.sy - 1.0) < 1e-6))
            e = e->scaled(origin, data.sx, data.sy);
        if (!(std::abs(data.angle) < 1e-6))
            e = e->rotated(origin, data.angle);
        e = (std::abs(dx) < 1e-6 && std::abs(dy) < 1e-6) ? (e == entity ? e->clone() : e) : e->translated(dx, dy);
        e = reference->ocs.apply(e);
    }
    if (!shift.isNull())
        e = e->translated(shift.x(), shift.y());
    return e;
}

void KDxfImport::emitEntity(const KEntityHandle &entity, const std::vector<ExpansionStep> &steps, Entities *out)
{
    // The visit of the member is paid already; the entity cap bounds what
    // is built.
    if (!countEntity())
        return;
    // Each step builds the entity anew, at the cost of what it builds (a
    // scaled arc may come out as an ellipse of many edges).
    KEntityHandle e = entity;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        e = step->apply(e);
        if (!e || !spendWork(placementWork * outlineCost(e)))
            return;
    }
    if (!sane({e->minX, e->minY, e->maxX, e->maxY}) || !countEdges(outlineCost(e)))
        return; // placed out of range, or past the edge bound
    out->append(e);
}

void KDxfImport::expandReference(const Reference &reference, std::vector<ExpansionStep> &steps, Entities *out,
                                 const QPointF &shift)
{
    const DL_InsertData &data = reference.data;
    if (int(m_expanding.size()) >= maxBlockDepth) {
        warnOnce(QStringLiteral("depth"), tr("块嵌套超过上限 %1 层，深层块未导入").arg(maxBlockDepth));
        return;
    }
    if (m_expanding.contains(data.name)) {
        warnOnce(QStringLiteral("cycle:") + QString::fromStdString(data.name),
                 tr("块引用了自身，未导入：%1").arg(QString::fromStdString(data.name)));
        return;
    }
    const qint64 rows = std::max(1, data.rows);
    const qint64 cols = std::max(1, data.cols);
    if (rows * cols > maxArrayCopies) {
        warnOnce(QStringLiteral("array:") + QString::fromStdString(data.name),
                 tr("阵列插入的副本数量超过上限 %1，未导入：%2").arg(maxArrayCopies).arg(QString::fromStdString(data.name)));
        return;
    }
    const auto block = blocks.constFind(data.name);
    if (block == blocks.constEnd())
        return;
    m_expanding.append(data.name);
    const double turn = data.angle * kPi / 180.0;
    for (qint64 i = 0; i < rows && !m_entityCapHit && !m_workExceeded; ++i) {
        for (qint64 j = 0; j < cols && !m_entityCapHit && spendWork(); ++j) {
            // The array runs along the rotated axes of the reference.
            const double gx = double(j) * data.colSp, gy = double(i) * data.rowSp;
            ExpansionStep step;
            step.reference = &reference;
            step.dx = data.ipx + gx * std::cos(turn) - gy * std::sin(turn);
            step.dy = data.ipy + gx * std::sin(turn) + gy * std::cos(turn);
            step.shift = shift;
            steps.push_back(step);
            expandItems(block->items, steps, out, block->basePoint);
            steps.pop_back();
        }
    }
    m_expanding.removeLast();
}

void KDxfImport::expandItems(const QVector<KDxfItem> &items, std::vector<ExpansionStep> &steps, Entities *out,
                             const QPointF &basePoint)
{
    for (const KDxfItem &item : items) {
        if (m_entityCapHit || !spendWork())
            return;
        if (item.entity) {
            emitEntity(item.entity, steps, out);
        } else if (item.reference >= 0 && item.reference < int(m_references.size())) {
            // What a reference inside a block brings is moved by the block's base point.
            expandReference(m_references[size_t(item.reference)], steps, out, -basePoint);
        }
    }
}

void KDxfImport::expandAll()
{
    if (m_expandedDone)
        return;
    m_expandedDone = true;
    // Entities counted while reading were definitions, not drawing entities:
    // the cap counts what the drawing receives.
    m_entityCount = 0;
    m_entityCapHit = false;
    m_work = 0;
    m_workExceeded = false;
    m_edgeCount = 0;
    for (auto it = layerEntities.begin(); it != layerEntities.end() && !m_workExceeded; ++it) {
        Entities list;
        list.reserve(it.value().size());
        std::vector<ExpansionStep> steps;
        // The drawing's own entities go as they were filed (checked and
        // counted then): moved over without being looked at again.
        for (KDxfItem &item : it.value()) {
            if (m_entityCapHit || !spendWork())
                break;
            if (item.entity) {
                if (countEntity() && countEdges(item.cost))
                    list.append(std::move(item.entity));
            } else if (item.reference >= 0 && item.reference < int(m_references.size())) {
                expandReference(m_references[size_t(item.reference)], steps, &list, QPointF());
            }
        }
        m_layerResult.insert(it.key(), list);
    }
    layerEntities.clear();
    m_layerItems = nullptr;
    if (m_workExceeded) {
        m_layerResult.clear(); // the drawing is refused as a whole
        return;
    }
    // A drawing in inches, metres ... comes in millimetres.
    const double factor = KDrawingUnits::millimetresPerUnit(drawingUnits);
    if (factor == 1.0)
        return;
    int outside = 0;
    for (auto it = m_layerResult.begin(); it != m_layerResult.end(); ++it) {
        Entities scaled;
        scaled.reserve(it.value().size());
        for (const KEntityHandle &entity : qAsConst(it.value())) {
            const KEntityHandle e = KDrawingUnits::scaledToMillimetres(entity, QPointF(), factor, maxCoordinate);
            if (e)
                scaled.append(e);
            else
                ++outside;
        }
        it.value() = scaled;
    }
    if (outside > 0)
        warnOnce(QStringLiteral("units"),
                 tr("%1 个图元换算为毫米后超出坐标范围，未导入").arg(outside));
}

void KDxfImport::setVariableInt(const std::string &key, int value, int code)
{
    if (key == KDrawingUnits::headerVariable && code == 70)
        drawingUnits = value;
}

int KDxfImport::collectedCount()
{
    expandAll();
    int count = 0;
    for (const Entities &list : qAsConst(m_layerResult))
        count += list.size();
    return count;
}

template <typename Add>
void KDxfImport::handOver(const std::function<int(const QString &)> &layerIndex, const Add &add, bool silent,
                          bool take)
{
    expandAll();
    if (!silent)
        reportProgressStart(m_layerResult.size());
    int order = 1;
    int position = 0;
    int onLayerZero = 0;
    for (auto it = m_layerResult.begin(); it != m_layerResult.end(); ++it, ++position) {
        const int index = layerIndex(layerName(it.key()));
        Entities &list = it.value();
        const int count = list.size();
        KEntityHandle *handles = list.data();
        if (index == 0)
            onLayerZero += count;
        for (int k = 0; k < count; ++k) {
            // A large drawing does not stay in the cache: the entity some
            // places ahead is asked for while this one is numbered.
            if (k + KEntityPrefetch::distance < count)
                KEntityPrefetch::fetchLine(handles[k + KEntityPrefetch::distance].data());
            KEntityHandle &entity = handles[k];
            entity->setLayer(index, true);
            entity->order = order++;
            add(entity);
            if (!silent)
                reportProgressUpdate(position + double(k) / double(count));
        }
    }
    if (take)
        m_layerResult.clear();
    if (onLayerZero > 0)
        warnOnce(QStringLiteral("layers"), tr("图层数量超过上限，%1 个图元放在不切割的图层 0").arg(onLayerZero));
    if (!silent)
        reportProgressEnd();
}

void KDxfImport::addEntities(const std::function<int(const QString &)> &layerIndex,
                             const std::function<void(const KEntityHandle &)> &add, bool silent)
{
    handOver(layerIndex, add, silent, false);
}

void KDxfImport::addToDocument(KDocument *document, bool silent)
{
    if (!document)
        return;
    // Each entity is filed for the index while it is numbered (one walk
    // over the drawing, not two).
    KDocument::EntryBatch batch;
    batch.reserve(collectedCount());
    handOver([document](const QString &name) { return document->layerIndexForName(name); },
             [&batch](KEntityHandle &entity) { batch.add(std::move(entity)); }, silent, true);
    document->takeEntities(std::move(batch), true);
}
