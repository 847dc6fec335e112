/*
 * Reads a DXF file into plain records and turns these into drawing entities. readDrawing loads the
 * file, and readContent screens it and lets dxflib call the recorder, which files each record
 * under the model or the open block. toEntities then goes over the model twice: once to measure
 * the bounds for centring, once to convert, expanding block references recursively. Counters for
 * work, copies, spline steps and outline edges bound the effort. The store must outlive the
 * conversion, since only a pointer to it is kept.
 */
#include "kdwginterface.h"

#include "kdocument.h"
#include "kdxfgroupscreen.h"
#include "kdrawingunits.h"
#include "kdxfimport.h"
#include "kimportcancel.h"

#include "entity/kentities.h"
#include "geometry/kcurvehelpers.h"
#include "geometry/klinehelpers.h"
#include "log/kstatictables.h"

#include <dxflib/dl_codes.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTextCodec>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The finite test is needed besides the range test, because a NaN compares false with any limit
// and would pass. A value exactly at maxCoordinate is accepted.
bool sane(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v) || std::abs(v) > KDwgInteface::maxCoordinate)
            return false;
    return true;
}

bool saneRect(const QRectF &r)
{
    return sane({r.left(), r.top(), r.right(), r.bottom()});
}

// The recording callback object: every record goes, in world coordinates,
// into the current block of the store.
class KDwgRecorder : public DL_CreationAdapter
{
public:
    KDwgRecorder(dx_ifaceData *store, QTextCodec *codec)
        : m_store(store)
        , m_codec(codec)
        , m_current(&store->model)
    {
    }

    void setVariableString(const std::string &key, const std::string &value, int) override
    {
        if (key == "$ACADVER")
            m_store->version = QString::fromLatin1(value.c_str()).trimmed().left(32);
    }
    void setVariableInt(const std::string &key, int value, int code) override
    {
        // Only an integer value under group code 70 is taken as the unit; otherwise the store
        // keeps its default.
        if (key == KDrawingUnits::headerVariable && code == 70)
            m_store->units = value;
    }
    void addLayer(const DL_LayerData &data) override { m_store->layers.append(decode(data.name)); }

    // Records go into the new block until endBlock switches back to the model. The block lives on
    // the heap, so m_current stays valid when the vector of blocks grows. An unusable base point
    // leaves the block's default one in place instead of dropping the block.
    void addBlock(const DL_BlockData &data) override
    {
        auto block = std::make_unique<dx_ifaceBlock>();
        block->name = decode(data.name);
        if (sane({data.bpx, data.bpy}))
            block->basePoint = QPointF(data.bpx, data.bpy);
        block->flags = data.flags;
        m_current = block.get();
        m_store->blocks.push_back(std::move(block));
    }
    void endBlock() override { m_current = &m_store->model; }

    void addPoint(const DL_PointData &d) override
    {
        if (!sane({d.x, d.y}))
            return invalid();
        KDwgRecord r = base(KDwgRecord::Point);
        r.p1 = QPointF(d.x, d.y);
        store(r);
    }
    void addLine(const DL_LineData &d) override
    {
        if (!sane({d.x1, d.y1, d.x2, d.y2}))
            return invalid();
        KDwgRecord r = base(KDwgRecord::Line);
        r.p1 = QPointF(d.x1, d.y1);
        r.p2 = QPointF(d.x2, d.y2);
        store(r);
    }
    void addArc(const DL_ArcData &d) override
    {
        if (!sane({d.cx, d.cy, d.cz, d.radius, d.angle1, d.angle2}) || d.radius <= 0.0)
            return invalid();
        // dxflib hands over arc angles in degrees, while the records hold radians: 90 becomes
        // about 1.571. The ellipse parameters below arrive in radians and are not converted.
        addCircular(d.cx, d.cy, d.cz, d.radius, d.angle1 * kPi / 180.0, d.angle2 * kPi / 180.0, false);
    }
    void addCircle(const DL_CircleData &d) override
    {
        if (!sane({d.cx, d.cy, d.cz, d.radius}) || d.radius <= 0.0)
            return invalid();
        addCircular(d.cx, d.cy, d.cz, d.radius, 0.0, 2.0 * kPi, true);
    }
    void addEllipse(const DL_EllipseData &d) override
    {
        if (!sane({d.cx, d.cy, d.mx, d.my, d.ratio, d.angle1, d.angle2}) || (d.mx == 0.0 && d.my == 0.0)
            || d.ratio <= 0.0)
            return invalid();
        KDwgRecord r = base(KDwgRecord::Ellipse);
        r.p1 = QPointF(d.cx, d.cy);
        r.p2 = QPointF(d.mx, d.my);
        r.ratio = d.ratio;
        r.start = d.angle1;
        r.end = d.angle2;
        // Centre and axis are world coordinates; with the extrusion pointing
        // down the parameter runs clockwise seen from above: the same curve
        // runs counter-clockwise over the negated, swapped range.
        if (r.extrusion[2] < 0.0) {
            r.start = -d.angle2;
            // A quarter from 0 to pi/2 thus becomes -pi/2 to 0, which keeps the start below the
            // end.
            r.end = -d.angle1;
        }
        store(r);
    }
    void addPolyline(const DL_PolylineData &d) override
    {
        // An entity still open has to be finished before its buffers are reused. Layer, colour and
        // extrusion are read now, while dxflib's attributes still belong to this polyline.
        finishOpen();
        m_poly = base((d.flags & 8) || (d.flags & 16) || m_lastWasLw ? KDwgRecord::Polyline : KDwgRecord::Polyline);
        m_poly.flags = d.flags;
        m_polyOcs = ocs(std::isfinite(d.elevation) ? d.elevation : 0.0);
        // One unusable vertex marks the entire polyline as broken, and finishOpen then drops it;
        // leaving out the single vertex would silently change the shape.
        m_polyBroken = false;
        m_inPoly = true;
    }
    void addVertex(const DL_VertexData &d) override
    {
        KImportCancel::check();
        if (!m_inPoly)
            return;
        if (!sane({d.x, d.y, d.bulge})) {
            m_polyBroken = true;
            return;
        }
        if (!m_polyOcs.keepsCircles()) {
            m_poly.vertices.append(KBulgeVertex(d.x, d.y, d.bulge)); // mapped once complete
            return;
        }
        const QPointF p = m_polyOcs.map(d.x, d.y);
        // A mirrored plane reverses the turning direction of each arc, so the bulge changes sign:
        // a half circle of bulge 1 becomes one of bulge -1 between the mirrored points.
        m_poly.vertices.append(KBulgeVertex(p.x(), p.y(), m_polyOcs.mirrors() ? -d.bulge : d.bulge));
    }
    void addSpline(const DL_SplineData &d) override
    {
        finishOpen();
        m_spline = base(KDwgRecord::Spline);
        m_spline.spline.degree = int(d.degree);
        m_spline.flags = d.flags;
        m_inSpline = true;
        // The broken flag is shared with polylines. That works because finishOpen has closed any
        // polyline before the spline begins.
        m_polyBroken = false;
    }
    void addControlPoint(const DL_ControlPointData &d) override
    {
        if (!m_inSpline)
            return;
        if (!sane({d.x, d.y}))
            m_polyBroken = true;
        else {
            m_spline.spline.controlPoints.append(QPointF(d.x, d.y));
            // Points and weights are appended together, so the two lists stay parallel and of
            // equal length.
            m_spline.spline.weights.append(d.w);
        }
    }
    void addFitPoint(const DL_FitPointData &d) override
    {
        if (!m_inSpline)
            return;
        if (!sane({d.x, d.y}))
            m_polyBroken = true;
        else
            m_spline.spline.fitPoints.append(QPointF(d.x, d.y));
    }
    void addKnot(const DL_KnotData &d) override
    {
        if (!m_inSpline)
            return;
        if (!std::isfinite(d.k))
            m_polyBroken = true;
        else
            m_spline.spline.knots.append(d.k);
    }
    void addInsert(const DL_InsertData &d) override
    {
        if (!sane({d.ipx, d.ipy, d.ipz, d.sx, d.sy, d.angle, d.colSp, d.rowSp}))
            return invalid();
        KDwgRecord r = base(KDwgRecord::Insert);
        const KDxfOcs o = ocs(d.ipz);
        r.p1 = o.map(d.ipx, d.ipy);
        r.blockName = decode(d.name);
        r.scaleX = d.sx;
        r.scaleY = d.sy;
        r.angle = d.angle * kPi / 180.0;
        // The plane's own turn (and mirror) joins the reference's.
        if (!o.identity) {
            if (o.mirrors()) {
                // A mirrored plane is x -> -x followed by a turn t. Moving the mirror past the
                // reference's own rotation reverses that rotation, which gives the angle t - angle
                // and a negated x scale. With the extrusion pointing straight down t is 0, so a
                // reference turned by 30 degrees becomes one turned by -30 degrees with scaleX -1.
                r.angle = std::atan2(-o.c, -o.a) - r.angle;
                r.scaleX = -r.scaleX;
            } else {
                r.angle += std::atan2(o.c, o.a);
            }
        }
        r.columns = d.cols;
        r.rows = d.rows;
        r.columnSpacing = d.colSp;
        r.rowSpacing = d.rowSp;
        store(r);
    }
    // Kinds without a record of their own are only counted. other() also finishes a polyline or
    // spline that is still open, so that later vertices cannot be added to it.
    void addText(const DL_TextData &) override { other(); }
    void addMText(const DL_MTextData &) override { other(); }
    void addHatch(const DL_HatchData &) override { other(); }
    void addSolid(const DL_SolidData &) override { other(); }
    void addTrace(const DL_TraceData &) override { other(); }
    void add3dFace(const DL_3dFaceData &) override { other(); }
    void addImage(const DL_ImageData &) override { other(); }
    void addLeader(const DL_LeaderData &) override { other(); }
    void addRay(const DL_RayData &) override { other(); }
    void addXLine(const DL_XLineData &) override { other(); }
    void endEntity() override { finishOpen(); }
    void endSequence() override { finishOpen(); }

    // A polyline or spline still open when the stream ends is dropped.
    void abandonOpen()
    {
        m_inPoly = m_inSpline = false;
    }

private:
    QString decode(const std::string &bytes) const
    {
        const QByteArray raw = QByteArray::fromStdString(bytes);
        return m_codec ? m_codec->toUnicode(raw) : QString::fromUtf8(raw);
    }
    KDxfOcs ocs(double elevation)
    {
        const double *n = getExtrusion()->getDirection();
        return KDxfOcs::fromExtrusion(n[0], n[1], n[2], std::isfinite(elevation) ? elevation : 0.0);
    }
    // Fills what the kinds have in common from dxflib's current attributes, so it must run while
    // the entity is being reported. An empty layer name becomes "0", the colour is limited to
    // 0..256, and an extrusion component that is not finite falls back to that of (0, 0, 1).
    KDwgRecord base(KDwgRecord::Kind kind)
    {
        KDwgRecord r;
        r.kind = kind;
        const std::string layer = attributes.getLayer();
        r.layer = decode(layer.empty() ? std::string("0") : layer);
        r.colour = qBound(0, attributes.getColor(), 256);
        r.paperSpace = attributes.isInPaperSpace();
        const double *n = getExtrusion()->getDirection();
        for (int i = 0; i < 3; ++i)
            r.extrusion[i] = std::isfinite(n[i]) ? n[i] : (i == 2 ? 1.0 : 0.0);
        return r;
    }
    void store(const KDwgRecord &r)
    {
        // Checked for each record, so a cancel takes effect in the middle of a large file and not
        // only after it.
        KImportCancel::check();
        m_current->records.push_back(r);
    }
    // A record dropped for numbers that give no drawing (not finite, out of
    // range, a radius or ratio of 0 or less): counted for the warning.
    void invalid() { ++m_store->invalidRecords; }
    void other()
    {
        finishOpen();
        ++m_store->otherRecords;
    }

    // Arcs and circles lie in their object plane: the centre is mapped, a
    // mirrored plane turns the run direction round, and a tilted plane (whose
    // view from above is no circle) gives the ellipse it projects to.
    void addCircular(double cx, double cy, double cz, double radius, double a0, double a1, bool full)
    {
        const KDxfOcs o = ocs(cz);
        const QPointF c = o.map(cx, cy);
        // The determinant tells how the plane's area appears from above: negative when the plane
        // is mirrored, near zero when it is seen edge-on.
        const double det = o.a * o.d - o.b * o.c;
        if (std::abs(det) < 1e-12)
            return; // seen edge-on: no area to cut
        if (o.keepsCircles()) {
            // The map is a turn, possibly with a mirror and an even scale, so the square root of
            // the area factor is the length factor. turn is the rotation left after the mirror has
            // been taken out.
            const double scale = std::sqrt(std::abs(det));
            const double turn = det < 0.0 ? std::atan2(-o.c, -o.a) : std::atan2(o.c, o.a);
            KDwgRecord r = base(full ? KDwgRecord::Circle : KDwgRecord::Arc);
            r.p1 = c;
            r.radius = radius * scale;
            if (det < 0.0) {
                // (x, y) -> (-x, y) then a turn: angle a goes to turn + pi - a.
                r.start = full ? 0.0 : turn + kPi - a1;
                // The ends swap places so that the arc still runs counter-clockwise. With turn 0,
                // an arc from 0 to 90 degrees becomes one from 90 to 180 degrees.
                r.end = full ? 2.0 * kPi : turn + kPi - a0;
            } else {
                r.start = full ? 0.0 : a0 + turn;
                r.end = full ? 2.0 * kPi : a1 + turn;
            }
            store(r);
            return;
        }
        // p(t) = c + u cos t + v sin t with u, v the images of the radius
        // vectors; its principal axes make the ellipse record.
        const double ux = o.a * radius, uy = o.c * radius, vx = o.b * radius, vy = o.d * radius;
        // t0 is the parameter at which the curve is furthest from its centre, which makes major
        // the longer axis and keeps the ratio at 1 or less. For a plane tilted by 60 degrees about
        // x, u = (r, 0) and v = (0, r/2): t0 is 0, major equals u and the ratio is 0.5.
        const double t0 = 0.5 * std::atan2(2.0 * (ux * vx + uy * vy), (ux * ux + uy * uy) - (vx * vx + vy * vy));
        const QPointF major(ux * std::cos(t0) + vx * std::sin(t0), uy * std::cos(t0) + vy * std::sin(t0));
        const QPointF minor(-ux * std::sin(t0) + vx * std::cos(t0), -uy * std::sin(t0) + vy * std::cos(t0));
        const double la = std::hypot(major.x(), major.y()), lb = std::hypot(minor.x(), minor.y());
        if (la <= 0.0)
            return;
        KDwgRecord r = base(KDwgRecord::Ellipse);
        r.p1 = c;
        r.p2 = major;
        r.ratio = lb / la;
        double e0 = full ? 0.0 : a0, e1 = full ? 2.0 * kPi : a1;
        if (!full) {
            // The ellipse parameter is counted from the major axis, which lies at t0 in the arc's
            // own parameter, so both ends are shifted by it. A full circle needs no shift.
            e0 -= t0;
            e1 -= t0;
            if (det < 0.0) { // the parameter runs clockwise: swap and negate
                const double s = -e1;
                e1 = -e0;
                e0 = s;
            }
        }
        r.start = e0;
        r.end = e1;
        store(r);
    }

    // A polyline of a tilted plane: without arcs its vertices are mapped at
    // once; with arcs they stay in the plane and the record keeps the map.
    static void placeOnPlane(KDwgRecord &poly, const KDxfOcs &plane)
    {
        // Vertices can be mapped singly only when straight edges join them: a bulge describes a
        // circular arc, and under a tilt that arc is no longer circular.
        bool arcs = false;
        for (const KBulgeVertex &v : qAsConst(poly.vertices))
            arcs = arcs || v.bulge != 0.0;
        if (arcs) {
            poly.planeMapped = true;
            poly.plane = plane.transform();
            return;
        }
        for (KBulgeVertex &v : poly.vertices) {
            const QPointF p = plane.map(v.x, v.y);
            v.x = p.x();
            v.y = p.y();
        }
    }

    // Stores or drops the open entity and resets its buffer. It may be called when nothing is
    // open, which matters because endEntity, endSequence, a new polyline or spline and the
    // unsupported kinds all call it. The flag is cleared first. A broken entity counts as invalid,
    // while a polyline without vertices disappears uncounted.
    void finishOpen()
    {
        if (m_inPoly) {
            m_inPoly = false;
            if (!m_polyOcs.keepsCircles())
                placeOnPlane(m_poly, m_polyOcs);
            if (m_polyBroken)
                invalid();
            else if (!m_poly.vertices.isEmpty())
                store(m_poly);
            m_poly = KDwgRecord();
        }
        if (m_inSpline) {
            m_inSpline = false;
            const int knots = m_spline.spline.knots.size();
            if (m_polyBroken) {
                invalid();
            } else if (knots > KDwgInteface::maxSplineKnots) {
                const QString text = QStringLiteral("knots over size ") + QString::number(knots);
                qWarning().noquote() << text;
            } else {
                store(m_spline);
            }
            m_spline = KDwgRecord();
        }
    }

    dx_ifaceData *m_store;
    QTextCodec *m_codec;
    // Not owned: points to the model or to a block held by m_store.
    dx_ifaceBlock *m_current;
    KDwgRecord m_poly, m_spline;
    KDxfOcs m_polyOcs;
    bool m_inPoly = false, m_inSpline = false, m_polyBroken = false, m_lastWasLw = false;
};

// Returns the text after the last dot in upper case, so "a.dxf" and "a.DXF" are treated alike. A
// path without a dot is returned whole and then matches no known extension, unless that is its
// entire name.
QString extensionOf(const QByteArray &path)
{
    const int dot = path.lastIndexOf('.');
    return QString::fromLocal8Bit(dot < 0 ? path : path.mid(dot + 1)).toUpper();
}

void failureLine(const char *kind, const QString &version, int error)
{
    std::printf("%s file error: format %s error %d\n", kind, version.toLocal8Bit().constData(), error);
    std::fflush(stdout);
}

// Arc sweep as the conversion adjusts it: counter-clockwise, end above start.
double adjustedEnd(double start, double end)
{
    // At most one turn is added: from 350 to 10 degrees gives 370, a sweep of 20. Equal ends are
    // left alone and give no sweep.
    if (end < start)
        end += 2.0 * kPi;
    return end;
}

} // namespace

void aciColour(int index, double rgb[3])
{
    index = qBound(0, index, 255);
    for (int i = 0; i < 3; ++i)
        rgb[i] = dxfColors[index][i];
}

// Returns the index of the layer colour with the smallest sum of channel differences. 765 is three
// times 255, the largest sum possible. The first of equally near colours wins, an exact match ends
// the search, and an empty table gives 0.
int KDwgInteface::nearestLayerColor(int r, int g, int b)
{
    int best = 765, bestIndex = 0;
    for (int i = 0; i < VxStatic::layerColors.size(); ++i) {
        const QColor &c = VxStatic::layerColors.at(i);
        const int distance = std::abs(c.red() - r) + std::abs(c.green() - g) + std::abs(c.blue() - b);
        if (distance == 0)
            return i;
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    return bestIndex;
}

// Numbers layer names from 1 in the order they first appear. After sixteen names a new one gets 0
// and is not stored, while the names already known keep their numbers; colourLayer turns that 0
// into layer 1.
int KDwgInteface::layerIndexOf(const QString &name)
{
    const auto it = layerNumbers.constFind(name);
    if (it != layerNumbers.constEnd())
        return it.value();
    const int n = layerNumbers.size() + 1;
    if (n > 16)
        return 0;
    layerNumbers.insert(name, n);
    return n;
}

// Colour 256 means the entity takes its colour from its layer, so the layer's name decides the
// number; any other colour is matched to the nearest layer colour. The result is cut to six bits
// and 0 is raised to 1, so it lies between 1 and 63.
int KDwgInteface::colourLayer(const KDwgRecord &record)
{
    int layer;
    if (record.colour >= 256 || record.colour < 0) {
        layer = layerIndexOf(record.layer);
    } else {
        double rgb[3];
        aciColour(record.colour, rgb);
        layer = nearestLayerColor(int(rgb[0] * 255), int(rgb[1] * 255), int(rgb[2] * 255));
    }
    layer &= 63;
    return layer == 0 ? 1 : layer;
}

// Chooses the reader by file extension and keeps target for the later toEntities. Only a DXF file
// can succeed; for a DWG file the first six bytes are kept as the version tag and the call fails.
bool KDwgInteface::readDrawing(const QByteArray &path, dx_ifaceData *target, int debugLevel)
{
    Q_UNUSED(debugLevel)
    store = target;
    m_error = NoError;
    const QString extension = extensionOf(path);
    const QString name = QString::fromLocal8Bit(path);
    if (extension == QLatin1String("DXF")) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = FileError;
        } else if (file.size() > (qint64(1) << 30)) {
            m_error = TooLarge;
        } else {
            const QByteArray content = file.readAll();
            // Fewer bytes than the file's size mean the read broke off, and a partial file must
            // not reach the parser.
            if (content.size() != file.size())
                m_error = FileError;
            else
                readContent(content, target);
        }
        if (m_error != NoError)
            failureLine("DXF", target->version, m_error);
        return m_error == NoError;
    }
    if (extension == QLatin1String("DWG")) {
        // No DWG reader is built in; the file's version tag is reported.
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            target->version = QString::fromLatin1(file.read(6)).trimmed();
        m_error = file.isOpen() ? Unsupported : FileError;
        failureLine("DWG", target->version, m_error);
        return false;
    }
    std::printf("file extension can be dxf or dwg\n");
    std::fflush(stdout);
    return false;
}

// Screens the raw bytes first, parses them, then judges the result. The later checks run only
// while m_error is still NoError, so the earliest cause is the one reported. Content with neither
// a section nor an entity is refused before dxflib sees it.
bool KDwgInteface::readContent(const QByteArray &content, dx_ifaceData *target)
{
    store = target;
    m_error = NoError;
    const KDxfGroupScreen screen = KDxfGroupScreen::screen(content);
    if (!screen.hasSection && !screen.hasEntity) {
        m_error = BadFormat;
        return false;
    }
    // The codec is detected from the original bytes, not from the screened text. If none fits, the
    // recorder decodes names as UTF-8.
    KDwgRecorder recorder(target, KDocument::detectCodec(content));
    try {
        std::istringstream stream(screen.changed ? screen.content : content.toStdString());
        DL_Dxf dxf;
        if (!dxf.in(stream, &recorder))
            m_error = ReaderFailed;
    } catch (const KImportCancelled &) {
        // A cancel has to reach the caller as an exception of its own; the catch-all below would
        // turn it into a reader error.
        throw;
    } catch (...) {
        m_error = ReaderFailed;
    }
    recorder.abandonOpen();
    // A file cut short is refused: its end is missing from the drawing.
    if (m_error == NoError && !screen.complete())
        m_error = Truncated;
    // So is a block left open: everything after it would have gone into it.
    if (m_error == NoError && screen.unclosedBlock) {
        m_error = BadFormat;
        qWarning().noquote() << QCoreApplication::translate("KDwgInteface", "块定义没有结束标记（ENDBLK），文件已损坏，未打开");
    }
    return m_error == NoError;
}

// Charges steps against the limit shared by measuring and converting. Reaching workCap exactly is
// still allowed. Once it is passed each further call returns false, so loops that test it run out
// without doing more, and the warning appears once.
bool KDwgInteface::spendWork(qint64 steps)
{
    KImportCancel::check();
    if (m_workExceeded)
        return false;
    m_work += steps;
    if (m_work <= workCap)
        return true;
    m_workExceeded = true;
    qWarning().noquote() << QCoreApplication::translate("KDwgInteface", "块引用展开的工作量超过上限 %1 步，图纸未打开")
                                .arg(workCap);
    return false;
}

// Splines have a budget of their own, charged both when they are measured and when they are
// converted. The sum never goes down, so after the first spline over the limit the later ones are
// skipped as well, while other kinds continue to be imported.
bool KDwgInteface::spendSplineWork(const KSplineRecord &spline)
{
    m_splineWork += splineWork(spline);
    if (m_splineWork <= maxImportSplineWork)
        return true;
    if (!m_splineWorkWarned) {
        m_splineWorkWarned = true;
        qWarning().noquote() << QCoreApplication::translate("KDwgInteface", "样条曲线的计算量超过上限 %1 步，其余样条曲线未导入")
                                    .arg(maxImportSplineWork);
    }
    return false;
}

void KDwgInteface::warnSpline(const QString &error)
{
    // Each message is logged once, and at most eight different ones, so a file full of bad splines
    // does not flood the log.
    if (m_splineWarnings.contains(error) || m_splineWarnings.size() >= 8)
        return;
    m_splineWarnings.append(error);
    qWarning().noquote() << QCoreApplication::translate("KDwgInteface", "样条曲线无法转换，已跳过：%1").arg(error);
}

bool KDwgInteface::takeCopies(qint64 count, qint64 *placed, bool topLevel)
{
    if (m_copiesCapped)
        return false;
    // A nested reference's members reach the drawing inside the copies of
    // the references around it: what one reference places is at most what
    // the drawing gets, and the top level places exactly that.
    *placed += count;
    // Say block A holds 10 lines and block B places A five times: the nested reference counts 50
    // in its own placed. If the model places B twice, each copy brings 50, so m_copies ends at
    // 100; the nested 50 are not added to it again.
    if (topLevel)
        m_copies += count;
    if (*placed <= maxCopies && m_copies <= maxCopies)
        return true;
    m_copiesCapped = true;
    qWarning().noquote()
        << QCoreApplication::translate("KDwgInteface", "块引用的副本数量超过上限 %1，图纸未打开").arg(maxCopies);
    return false;
}

// Compares names exactly, upper and lower case included, and returns the first block when a name
// was defined more than once.
const dx_ifaceBlock *KDwgInteface::findBlock(const QString &name) const
{
    if (!store)
        return nullptr;
    for (const auto &block : store->blocks)
        if (block->name == name)
            return block.get();
    return nullptr;
}

// Converts the model records and moves them so that the centre of their bounds lies on target. All
// counters are reset first, so it can be called again on the same store. Paper space records are
// left out of both passes. Without a store the list is empty.
KEntityList KDwgInteface::toEntities(const QPointF &target)
{
    layerNumbers.clear();
    m_copies = 0;
    m_copiesCapped = false;
    m_work = 0;
    m_workExceeded = false;
    m_splineWork = 0;
    m_splineWorkWarned = false;
    m_splineWarnings.clear();
    m_expanding.clear();
    m_invalidConverted.clear();
    KEntityList out;
    if (!store)
        return out;
    QRectF box;
    for (const KDwgRecord &record : store->model.records)
        if (!record.paperSpace && spendWork())
            box |= entityBounds(record);
    // The bounds are in file units. If their centre is not usable, the drawing stays where the
    // file has it.
    QPointF offset = target - box.center();
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        offset = QPointF();
    qint64 edges = 0;
    const double factor = KDrawingUnits::millimetresPerUnit(store->units);
    // The centre is scaled along with the drawing. For inches with the centre at x = 10 and target
    // x = 1500, the offset is 1500 - 254 = 1246, so a point at x = 10 goes to 254 and then to
    // 1500.
    QPointF scaledOffset = target - box.center() * factor;
    if (!std::isfinite(scaledOffset.x()) || !std::isfinite(scaledOffset.y()))
        scaledOffset = QPointF();
    int outside = 0;
    for (const KDwgRecord &record : store->model.records) {
        if (record.paperSpace || !spendWork())
            continue;
        KEntityHandle entity;
        if (factor == 1.0) {
            entity = convertEntity(record, offset.x(), offset.y());
        } else {
            // Scaled where the file has it, then centred: small units keep
            // their precision.
            entity = convertEntity(record, 0.0, 0.0);
            if (!entity)
                continue;
            entity = KDrawingUnits::scaledToMillimetres(entity, QPointF(), factor, maxCoordinate);
            if (entity)
                entity = entity->translated(scaledOffset.x(), scaledOffset.y());
            // Checked again after the move, since centring can push an entity out of range that
            // was still within it after scaling.
            if (!entity || !sane({entity->minX, entity->minY, entity->maxX, entity->maxY})) {
                ++outside;
                continue;
            }
        }
        if (!entity)
            continue;
        // The sum covers all entities so far. The one that crosses the limit is not added and the
        // loop ends, but those already in out remain.
        edges += outlineCost(entity);
        if (edges > maxImportEdges) {
            qWarning().noquote() << QCoreApplication::translate("KDwgInteface", "图元轮廓的总段数超过上限 %1，其余图元未导入")
                                        .arg(maxImportEdges);
            break;
        }
        out.append(entity);
    }
    if (outside > 0)
        qWarning().noquote() << QCoreApplication::translate("KDwgInteface", "%1 个图元换算为毫米后超出坐标范围，未导入")
                                    .arg(outside);
    if (refused())
        out.clear(); // the drawing is refused as a whole
    if (const int invalid = invalidRecords())
        qWarning().noquote() << QCoreApplication::translate("KDwgInteface", "%1 个图元的数值无效，未导入").arg(invalid);
    return out;
}

KEntityHandle KDwgInteface::convertEntity(const KDwgRecord &record, double dx, double dy)
{
    if (record.kind == KDwgRecord::Insert)
        return expandInsert(record, dx, dy, true);
    return convertOne(record, dx, dy, false);
}

// Records inside a block are converted without an offset, in the block's own coordinates;
// expandInsert moves the result into place. topLevel is false here, so nested copies are not
// counted towards the drawing's total.
KEntityHandle KDwgInteface::convertBlockEntity(const KDwgRecord &record)
{
    if (record.kind == KDwgRecord::Insert)
        return expandInsert(record, 0.0, 0.0, false);
    return convertOne(record, 0.0, 0.0, true);
}

KEntityHandle KDwgInteface::convertOne(const KDwgRecord &record, double dx, double dy, bool inBlock)
{
    KEntityHandle entity;
    // In the model, only points and lines get their layer from the colour and the other kinds stay
    // on 1. Inside a block the colour decides for every kind.
    int layer = 1;
    switch (record.kind) {
    case KDwgRecord::Point:
        entity = KEntityPoint(record.p1.x() + dx, record.p1.y() + dy).clone();
        layer = colourLayer(record);
        break;
    case KDwgRecord::Line:
        entity = KEntityLine(record.p1.x() + dx, record.p1.y() + dy, record.p2.x() + dx, record.p2.y() + dy).clone();
        layer = colourLayer(record);
        break;
    case KDwgRecord::Arc:
        entity = KEntityArc(record.p1.x() + dx, record.p1.y() + dy, record.radius, record.start,
                            adjustedEnd(record.start, record.end))
                     .clone();
        break;
    case KDwgRecord::Circle:
        entity = KEntityCircle(record.p1.x() + dx, record.p1.y() + dy, record.radius, 0.0, false).clone();
        break;
    case KDwgRecord::Ellipse:
        entity = KEntityEllipse(record.p1.x() + dx, record.p1.y() + dy, record.p2.x(), record.p2.y(), record.ratio,
                                record.start, adjustedEnd(record.start, record.end))
                     .clone();
        break;
    case KDwgRecord::LWPolyline:
    case KDwgRecord::Polyline: {
        if (record.vertices.isEmpty())
            return KEntityHandle();
        QList<KBulgeVertex> vertices;
        vertices.reserve(record.vertices.size() + 1);
        // Plane coordinates are moved by the map, after the plane.
        const double vx = record.planeMapped ? 0.0 : dx, vy = record.planeMapped ? 0.0 : dy;
        for (const KBulgeVertex &v : record.vertices)
            vertices.append(KBulgeVertex(v.x + vx, v.y + vy, v.bulge));
        // Flag 1 means closed. The first vertex is repeated with bulge 0, because the bulge of the
        // last stored vertex already shapes the closing edge and the repeated one starts no edge.
        if (record.flags & 1)
            vertices.append(KBulgeVertex(vertices.first().x, vertices.first().y, 0.0));
        if (vertices.size() < 2)
            return KEntityHandle();
        // A QTransform product applies its left factor first, so the vertices go through the plane
        // and are then moved by the drawing offset. The result is a spline entity, since the
        // tilted arcs no longer fit a bulge polyline.
        if (record.planeMapped)
            entity = KEntitySpline(mappedBulgePath(vertices, record.plane * QTransform::fromTranslate(dx, dy))).clone();
        else
            entity = KEntityPolyline(vertices).clone();
        break;
    }
    case KDwgRecord::Spline: {
        if (record.spline.knots.size() > maxSplineKnots)
            return KEntityHandle();
        KSplineRecord spline = record.spline;
        for (QPointF &p : spline.controlPoints)
            p += QPointF(dx, dy);
        for (QPointF &p : spline.fitPoints)
            p += QPointF(dx, dy);
        // Charged before the conversion, so a costly spline is turned away before any of its work
        // is done.
        if (!spendSplineWork(spline))
            return KEntityHandle();
        // A spline without knots is built through its fit points, any other from its control
        // points.
        const KSplineResult result = spline.knots.isEmpty() ? splineFromFitPoints(spline) : splineFromControlPoints(spline);
        if (!result.error.isEmpty())
            warnSpline(result.error);
        entity = result.entity;
        break;
    }
    default:
        return KEntityHandle();
    }
    if (!entity)
        return KEntityHandle();
    if (entity->hasRefusedGeometry() || !sane({entity->minX, entity->minY, entity->maxX, entity->maxY})) {
        // Numbers that give no outline (a bulge of 1e11 on a short chord): a
        // block's record counts once, however often the block is placed.
        m_invalidConverted.insert(&record);
        return KEntityHandle();
    }
    if (inBlock)
        layer = colourLayer(record);
    entity->setLayer(layer, true);
    return entity;
}

namespace {

// The basic entities an entity stands for (a group counts its members).
qint64 basicCount(const KEntityHandle &entity)
{
    if (!entity)
        return 0;
    if (entity->type() != GROUP)
        return 1;
    qint64 count = 0;
    for (const KEntityHandle &member : static_cast<const KEntityGroup *>(entity.data())->children())
        count += basicCount(member);
    // A group without members still counts as one, so placing it many times cannot get past the
    // copy limit.
    return std::max<qint64>(count, 1);
}

} // namespace

// Builds a group from a block's records, placed as the reference says. It gives null for an
// unknown block, for one that is already being expanded, which stops blocks that refer to
// themselves directly or through others, and beyond maxBlockDepth. convertBlockEntity leads back
// here for nested references.
KEntityHandle KDwgInteface::expandInsert(const KDwgRecord &record, double dx, double dy, bool topLevel)
{
    const dx_ifaceBlock *block = findBlock(record.blockName);
    if (!block || m_expanding.contains(record.blockName) || m_expanding.size() >= maxBlockDepth)
        return KEntityHandle();
    // With both counts at 1 or less there is no grid and the block is placed once, also for 0 by
    // 0. A real grid needs both counts to be at least 1: 3 columns with 0 rows place nothing.
    const bool grid = record.columns > 1 || record.rows > 1;
    if (grid && (record.rows < 1 || record.columns < 1))
        return KEntityHandle();
    // Marks the block as open until removeLast below. The loop in between is left only by break,
    // never by return, because a name left here would block later references to it. After a
    // cancel, toEntities clears the list when it starts again.
    m_expanding.append(record.blockName);
    // The grid runs along the reference's own axes, turned with it.
    const double c = std::cos(record.angle), s = std::sin(record.angle);
    KEntityList members;
    qint64 placed = 0; // basic entities this reference places
    for (const KDwgRecord &childRecord : block->records) {
        if (m_copiesCapped || !spendWork())
            break;
        KEntityHandle child = convertBlockEntity(childRecord);
        if (!child)
            continue;
        // Replaces the layer that convertBlockEntity took from the colour: direct members of a
        // block placed in the model go to layer 1.
        if (topLevel)
            child->setLayer(1, true);
        // Each transform builds the child anew: what it builds counts as
        // work; only the copies placed count as copies.
        const qint64 basics = basicCount(child);
        // The order is fixed: base point to the origin, scale, turn, then move to the insertion
        // point. With base (10, 0), scale 2, a turn of 90 degrees and insertion at (100, 50), the
        // point (12, 0) goes to (2, 0), (4, 0), (0, 4) and (100, 54). Scaling or turning before
        // the first move would also shift the base point.
        child = child->translated(-block->basePoint.x(), -block->basePoint.y());
        if (record.scaleX != 1.0 || record.scaleY != 1.0) {
            child = child->scaled(QPointF(0, 0), record.scaleX, record.scaleY);
            if (!child || !spendWork(outlineCost(child)))
                break;
        }
        if (record.angle != 0.0)
            child = child->rotated(QPointF(0, 0), record.angle * 180.0 / kPi);
        child = child->translated(record.p1.x() + dx, record.p1.y() + dy);
        // Charged twice the outline for the moves before and after; the scaling step was charged
        // separately.
        if (!child || !spendWork(2 * outlineCost(child)))
            break;
        const qint64 cost = outlineCost(child);
        if (!grid) {
            // The child built by the moves above is the copy: no further work.
            if (takeCopies(basics, &placed, topLevel))
                members.append(child);
            continue;
        }
        // Rows outside, columns inside; each copy costs the edges it holds.
        for (int i = 0; i < record.rows && !m_copiesCapped && !m_workExceeded; ++i)
            for (int j = 0; j < record.columns && spendWork(cost) && takeCopies(basics, &placed, topLevel); ++j) {
                const double gx = j * record.columnSpacing, gy = i * record.rowSpacing;
                // The grid step is turned with the reference: at 90 degrees, one column of spacing
                // 10 moves the copy by (0, 10).
                members.append(child->translated(gx * c - gy * s, gx * s + gy * c));
            }
    }
    m_expanding.removeLast();
    // When a limit was passed the members gathered so far are given up, so no reference is left
    // half filled.
    if (members.isEmpty() || m_workExceeded || m_copiesCapped)
        return KEntityHandle();
    const KEntityHandle group = makeEntity<KEntityGroup>(members, KEntityList());
    return sane({group->minX, group->minY, group->maxX, group->maxY}) ? group : KEntityHandle();
}

// Estimates the extent of a record for centring without converting it. Points and unknown kinds
// give an empty rectangle, which adds nothing to a union, so they do not influence the centre.
// Extents out of range are dropped in the same way for mapped polylines, splines and references.
QRectF KDwgInteface::entityBounds(const KDwgRecord &record)
{
    switch (record.kind) {
    case KDwgRecord::Line:
        return lineBoundingRect(record.p1.x(), record.p1.y(), record.p2.x(), record.p2.y());
    case KDwgRecord::Arc:
        return arcBoundingRect(record.p1.x(), record.p1.y(), record.radius, record.start,
                               adjustedEnd(record.start, record.end));
    case KDwgRecord::Circle:
        return QRectF(record.p1.x() - record.radius, record.p1.y() - record.radius, 2 * record.radius,
                      2 * record.radius);
    case KDwgRecord::Ellipse: {
        const KEntityEllipse e(record.p1.x(), record.p1.y(), record.p2.x(), record.p2.y(), record.ratio,
                               record.start, adjustedEnd(record.start, record.end));
        return e.extentsRect();
    }
    case KDwgRecord::LWPolyline:
    case KDwgRecord::Polyline: {
        if (record.planeMapped) {
            const QRectF box = mappedBulgePath(record.vertices, record.plane).boundingRect();
            return saneRect(box) ? box : QRectF();
        }
        QRectF box;
        for (int i = 1; i < record.vertices.size(); ++i) {
            const KBulgeVertex &a = record.vertices.at(i - 1), &b = record.vertices.at(i);
            if (a.bulge != 0.0) {
                // An arc can reach beyond the line between its ends, so its own box is used: a
                // half circle over a chord of 10 rises 5 above it.
                const KBulgeArc arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
                box |= arcBoundingRect(arc.cx, arc.cy, arc.r, arc.a0, arc.a1);
            } else {
                box |= lineBoundingRect(a.x, a.y, b.x, b.y);
            }
        }
        return box;
    }
    case KDwgRecord::Spline: {
        if (record.spline.knots.size() > maxSplineKnots || !spendSplineWork(record.spline))
            return QRectF();
        const QRectF box = record.spline.knots.isEmpty() ? fitSplineBounds(record.spline)
                                                         : controlSplineBounds(record.spline);
        return saneRect(box) ? box : QRectF();
    }
    case KDwgRecord::Insert:
        return insertBounds(record);
    default:
        return QRectF();
    }
}

// The measuring counterpart of expandInsert, with the same guards and the same order of base
// point, scale, turn and insertion; a change to one needs the same change in the other. It maps
// only the four corners of each child's box, so under a turn the result can be larger than the
// real outline, which is acceptable for centring.
QRectF KDwgInteface::insertBounds(const KDwgRecord &record)
{
    const dx_ifaceBlock *block = findBlock(record.blockName);
    if (!block || m_expanding.contains(record.blockName) || m_expanding.size() >= maxBlockDepth)
        return QRectF();
    m_expanding.append(record.blockName);
    QRectF result;
    const double c = std::cos(record.angle), s = std::sin(record.angle);
    for (const KDwgRecord &child : block->records) {
        if (!spendWork())
            break;
        const QRectF b = entityBounds(child);
        if (b.isNull())
            continue;
        QPolygonF corners({b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()});
        for (QPointF &p : corners) {
            p -= block->basePoint;
            p = QPointF(p.x() * record.scaleX, p.y() * record.scaleY);
            if (record.angle != 0.0)
                p = QPointF(c * p.x() - s * p.y(), s * p.x() + c * p.y());
            p += record.p1;
        }
        QRectF mapped = corners.boundingRect();
        if (record.columns > 1 || record.rows > 1) {
            if (record.columns < 1 || record.rows < 1)
                continue;
            // The corners of the grid, along the reference's turned axes.
            const double gx = (record.columns - 1) * record.columnSpacing;
            // Only the outermost cells matter, since all others lie between them: 3 columns of
            // spacing 10 reach 20 from the first. The cell itself and its three moved copies cover
            // the whole grid, also when it is turned.
            const double gy = (record.rows - 1) * record.rowSpacing;
            const QRectF cell = mapped;
            mapped |= cell.translated(gx * c, gx * s);
            mapped |= cell.translated(-gy * s, gy * c);
            mapped |= cell.translated(gx * c - gy * s, gx * s + gy * c);
        }
        result |= mapped;
    }
    // Taken off on every path through the loop, as in expandInsert; otherwise the conversion that
    // follows would find the block still marked as open.
    m_expanding.removeLast();
    return saneRect(result) ? result : QRectF();
}
