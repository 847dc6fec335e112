// DXF import: every supported entity kind in R12 and 2000 forms, the
// extrusion handling, blocks and references, layer numbering, splines
// against an independent evaluation, and untrusted files (screened counts,
// caps, files that are not DXF).

#include "document/kdocument.h"
#include "document/kdxfgroupscreen.h"
#include "document/kdxfimport.h"
#include "document/ksplineconversion.h"
#include "dxftestsupport.h"

#include "entity/kentities.h"
#include "settings/kusersetting.h"

#include <dxflib/dl_dxf.h>

#include <QtTest>

#include <istream>

#include <cmath>
#include <sstream>

using DxfTest::entitiesSection;
using DxfTest::Imported;
using Pairs = QList<QPair<int, QString>>;

// Names the type to Qt's metatype system, through which the test data columns "params" and "first"
// store and fetch their values.
Q_DECLARE_METATYPE(QList<double>)

namespace {

constexpr double kPi = 3.14159265358979323846;
// Degrees to radians: the angles in a DXF file's arc groups are degrees, those in an entity's
// parameter list radians.
constexpr double kDeg = kPi / 180.0;

// Compares element by element with an absolute tolerance. The comparison is written negated so
// that a NaN on either side fails: NaN <= tolerance is false, which a plain "greater than" test
// would let pass. Lists of different length are unequal.
bool near(const QList<double> &a, const QList<double> &b, double tolerance)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!(std::abs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}

// Text for failure messages, with ten significant digits so that small deviations show.
QString show(const QList<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'g', 10);
    return parts.join(QStringLiteral(", "));
}

// The spline records of a file as dxflib delivers them, for the reference evaluation.
struct SplineCollector : DL_CreationAdapter
{
    // One record per spline, in file order. The spline itself is announced before its knots and
    // points, so the other callbacks can fill the last record; they rely on the list not being
    // empty.
    QList<KSplineRecord> records;
    void addSpline(const DL_SplineData &d) override
    {
        records.append(KSplineRecord());
        records.last().degree = d.degree;
    }
    void addKnot(const DL_KnotData &d) override { records.last().knots.append(d.k); }
    // Only x and y are kept, since the comparison takes place in the drawing plane. The weight is
    // not recorded either, so the reference evaluation treats the splines as non-rational.
    void addControlPoint(const DL_ControlPointData &d) override { records.last().controlPoints.append({d.x, d.y}); }
    void addFitPoint(const DL_FitPointData &d) override { records.last().fitPoints.append({d.x, d.y}); }
};

// The Bezier segments of a spline entity's path, from its parameter list
// (element type, x, y per element).
QList<QVector<QPointF>> segmentsOf(const KEntityHandle &spline)
{
    // The types are those of a painter path: 0 moves, 1 draws a line, and a curve takes three
    // triples, its two control points and its end. A move yields no segment but sets where the
    // next one starts; a line yields two points, a curve four.
    const QList<double> p = spline->params();
    QList<QVector<QPointF>> segments;
    QPointF current;
    for (int i = 0; i + 2 < p.size();) {
        const int type = int(p[i]);
        if (type == 0 || type == 1) {
            const QPointF to(p[i + 1], p[i + 2]);
            if (type == 1)
                segments.append({current, to});
            current = to;
            i += 3;
        } else { // curveTo + two curveToData
            // The curve's nine values are three triples, so the coordinates sit at offsets 1 and
            // 2, 4 and 5, 7 and 8; offsets 0, 3 and 6 hold the element types. The curve is assumed
            // to be complete in the list.
            QVector<QPointF> s{current, {p[i + 1], p[i + 2]}, {p[i + 4], p[i + 5]}, {p[i + 7], p[i + 8]}};
            segments.append(s);
            current = s.last();
            i += 9;
        }
    }
    return segments;
}

// De Casteljau's scheme: each round replaces neighbouring points by their blend at t and leaves
// one point fewer, until c[0] is the point on the curve. Four points take three rounds, and two
// points reduce to plain interpolation. The points come by value because the rounds overwrite
// them; there must be at least one.
QPointF bezierAt(QVector<QPointF> c, double t)
{
    for (int r = 1; r < c.size(); ++r)
        for (int j = 0; j + r < c.size(); ++j)
            c[j] = (1.0 - t) * c[j] + t * c[j + 1];
    return c[0];
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// Each private slot is a test, and a slot whose name ends in _data supplies the rows for the test
// of the same name. Apart from the start angle set in initTestCase, the tests share no state: each
// builds or loads its own content and imports it afresh.
class TestDxfImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fixtureEntities_data();
    void fixtureEntities();
    void documentGetsTheWalksEntities();
    void splinesFollowTheirDefinition();
    void layerNumbering();
    void blockReferences_data();
    void blockReferences();
    void objectCoordinates_data();
    void objectCoordinates();
    void entityRules_data();
    void entityRules();
    void blockCaps();
    void entityCap();
    void splineFailuresSkipOnlyTheSpline();
    void splinesInARowStayApart_data();
    void splinesInARowStayApart();
    void layersInTurn_data();
    void layersInTurn();
    void notDxf_data();
    void notDxf();
    void screenBoundsCounts_data();
    void screenBoundsCounts();
    void screenWhileReading_data();
    void screenWhileReading();
    void hostileFilesEnd_data();
    void hostileFilesEnd();
};

// Circles start at the user's start point angle, and the expected circle parameters below are
// written for 45 degrees. Without this the rows would depend on the settings of the machine.
void TestDxfImport::initTestCase()
{
    KUserSetting::instance()->setStartPointAngle(45.0);
}

// Expected parameters, entity by entity. The rows in the loop hold for both file versions, so the
// R12 and the 2000 form of a shape must give the same numbers; the rows after it cover what one of
// the two files has alone.
void TestDxfImport::fixtureEntities_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<int>("index"); // among the entities of that layer
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<double>>("params");
    for (const char *file : {"entities_r12.dxf", "entities_r2000.dxf"}) {
        const QString f = QString::fromLatin1(file);
        const QByteArray tag = f.toLatin1() + ": ";
        QTest::newRow(tag + "point") << f << "P" << 0 << int(POINT) << QList<double>{1, 2};
        QTest::newRow(tag + "line") << f << "L" << 0 << int(LINE) << QList<double>{0, 0, 10, 0};
        // The arc crosses zero degrees. Its start is brought down by a turn, 350 - 360 = -10, so
        // that it runs 20 degrees forward to 10 instead of 340 degrees back.
        QTest::newRow(tag + "arc 350 to 10") << f << "A" << 0 << int(ARC) << QList<double>{0, 0, 5, -10 * kDeg, 10 * kDeg};
        // Seen from below, x changes sign and an angle a becomes 180 - a. The arc from -10 to 10
        // degrees therefore runs from 190 to 170: the same 20 degrees, but backwards.
        QTest::newRow(tag + "arc 350 to 10 seen from below")
            << f << "A" << 1 << int(ARC) << QList<double>{-5, 0, 2, 190 * kDeg, 170 * kDeg};
        QTest::newRow(tag + "circle") << f << "C" << 0 << int(CIRCLE)
                                      << QList<double>{20, 20, 3, 45 * kDeg, 45 * kDeg + 2 * kPi};
        // Mirroring reverses the direction, so the turn is subtracted. The start stays at the 45
        // degrees of the setting and is not mirrored with the shape.
        QTest::newRow(tag + "circle seen from below")
            << f << "C" << 1 << int(CIRCLE) << QList<double>{-5, 5, 1, 45 * kDeg, 45 * kDeg - 2 * kPi};
        // A polyline's parameters are triples of x, y and bulge. Closing is expressed by repeating
        // the first vertex at the end, so a triangle has four triples.
        QTest::newRow(tag + "closed polyline") << f << "W" << 0 << int(POLYLINE)
                                               << QList<double>{0, 0, 0, 4, 0, 0, 4, 3, 0, 0, 0, 0};
    }
    const QString r12 = QStringLiteral("entities_r12.dxf"), r2000 = QStringLiteral("entities_r2000.dxf");
    QTest::newRow("r12: polyline seen from below")
        << r12 << "W" << 1 << int(POLYLINE) << QList<double>{-1, 0, 0, -2, 0, 0, -2, 1, 0};
    // A mirror turns a bulge to the other side of its chord, so its sign flips along with x.
    QTest::newRow("2000: lwpolyline seen from below, bulge mirrored")
        << r2000 << "W" << 1 << int(POLYLINE) << QList<double>{-1, 0, -0.5, -2, 0, 0, -2, 1, 0};
    QTest::newRow("2000: polyline among lwpolylines")
        << r2000 << "W" << 2 << int(POLYLINE) << QList<double>{0, 10, 0, 4, 10, 0, 4, 13, 0, 0, 10, 0};
    // Centre, end of the major axis relative to the centre, ratio of the axes, then start and end
    // parameter in radians.
    QTest::newRow("2000: ellipse quarter") << r2000 << "E" << 0 << int(ELLIPSE)
                                           << QList<double>{30, 0, 4, 0, 0.5, 0, kPi / 2};
    // From below the quarter runs the other way, so its end parameter is negative while the major
    // axis stays as it is.
    QTest::newRow("2000: ellipse quarter seen from below")
        << r2000 << "E" << 1 << int(ELLIPSE) << QList<double>{30, 10, 4, 0, 0.5, 0, -kPi / 2};
}

void TestDxfImport::fixtureEntities()
{
    QFETCH(QString, file);
    QFETCH(QString, layer);
    QFETCH(int, index);
    QFETCH(int, type);
    QFETCH(QList<double>, params);
    const Imported imported = DxfTest::importContent(DxfTest::fixtureBytes(file));
    QVERIFY2(imported.ok, qPrintable(imported.error));
    // Entities are looked up by layer and index within it, so a row does not depend on what the
    // fixture holds on other layers.
    KEntityList onLayer;
    for (int i = 0; i < imported.entities.size(); ++i)
        if (imported.layerNames[i] == layer)
            onLayer.append(imported.entities[i]);
    // Checked first because indexing past the end of the list is not allowed.
    QVERIFY(index < onLayer.size());
    const KEntityHandle &e = onLayer[index];
    QCOMPARE(int(e->type()), type);
    QVERIFY2(near(e->params(), params, 1e-9), qPrintable(show(e->params())));
}

// Reads the fixture twice: once by dxflib alone, which gives the raw knots and points, and once by
// the importer. The imported curves are then compared with the reference evaluation of the raw
// data at matching parameters, so the expected values do not come from the conversion under test.
void TestDxfImport::splinesFollowTheirDefinition()
{
    const QByteArray content = DxfTest::fixtureBytes(QStringLiteral("entities_r2000.dxf"));
    SplineCollector collector;
    std::istringstream stream(content.toStdString());
    DL_Dxf().in(stream, &collector);
    // Records 0 to 2 are matched with the entities on layer S and record 3 with the one on layer
    // F. This relies on the file listing them in that order and on the importer keeping the order
    // within a layer.
    QCOMPARE(collector.records.size(), 4);

    const Imported imported = DxfTest::importContent(content);
    KEntityList splines, fitted;
    for (int i = 0; i < imported.entities.size(); ++i) {
        if (imported.layerNames[i] == QLatin1String("S"))
            splines.append(imported.entities[i]);
        if (imported.layerNames[i] == QLatin1String("F"))
            fitted.append(imported.entities[i]);
    }
    QCOMPARE(splines.size(), 3);
    QCOMPARE(fitted.size(), 1);
    int checkedDegree5 = 0, checkedBezier = 0;
    for (int s = 0; s < 3; ++s) {
        const KSplineRecord &r = collector.records[s];
        const int n = r.controlPoints.size();
        // A spline of degree d with n control points is defined between knots[d] and knots[n]; the
        // knots outside that range only shape its ends. With degree 3 and 6 points the curve runs
        // from knots[3] to knots[6].
        const double a = r.knots[r.degree], b = r.knots[n];
        if (r.degree >= 4) {
            QCOMPARE(int(splines[s]->type()), int(POLYLINE));
            const QList<double> p = splines[s]->params();
            const int count = p.size() / 3;
            // From degree 4 on the spline becomes a polyline of 30 points per span: degree 5 with
            // 10 control points would give (10 - 5) * 30 = 150 triples.
            QCOMPARE(count, (n - r.degree) * 30);
            for (int i = 0; i < count; ++i) {
                // The samples are spread evenly over the range with both ends included. The last
                // one takes b itself, because the formula could round to slightly past the end of
                // the range.
                const double u = i == count - 1 ? b : a + (b - a) * i / (count - 1.0);
                const QPointF expected = DxfTest::referencePoint(r.degree, r.knots, r.controlPoints, u);
                QVERIFY(distance(QPointF(p[3 * i], p[3 * i + 1]), expected) < 1e-9);
                ++checkedDegree5;
            }
            continue;
        }
        QCOMPARE(int(splines[s]->type()), int(SPLINE));
        // The parameters where one Bezier segment ends and the next begins. Repeated knots enclose
        // an empty span and add no break: degree 3 with knots 0 0 0 0 1 1 2 2 2 2 has n = 6 and
        // gives the breaks 0, 1, 2, so two segments.
        QVector<double> breaks;
        for (int k = r.degree; k < n; ++k)
            if (r.knots[k] < r.knots[k + 1])
                breaks.append(r.knots[k]);
        breaks.append(b);
        const QList<QVector<QPointF>> segments = segmentsOf(splines[s]);
        QCOMPARE(segments.size(), breaks.size() - 1);
        for (int j = 0; j < segments.size(); ++j) {
            // Nine positions per segment, both ends included. The segment's own parameter t from 0
            // to 1 maps linearly onto the knot span, so both evaluations refer to the same point
            // of the curve, not merely to the same shape.
            for (int i = 0; i <= 8; ++i) {
                const double t = i / 8.0;
                const double u = i == 8 ? breaks[j + 1] : breaks[j] + (breaks[j + 1] - breaks[j]) * t;
                const QPointF expected = DxfTest::referencePoint(r.degree, r.knots, r.controlPoints, u);
                QVERIFY2(distance(bezierAt(segments[j], t), expected) < 1e-9,
                         qPrintable(QStringLiteral("degree %1 segment %2 t %3").arg(r.degree).arg(j).arg(t)));
                ++checkedBezier;
            }
        }
    }
    // Shows that both branches of the loop ran. If the fixture lost its high-degree or its
    // low-degree splines, the checks inside would be skipped without notice.
    QVERIFY(checkedDegree5 > 0);
    QVERIFY(checkedBezier > 0);
    // The fit-point spline runs through its fit points, one cubic per gap.
    const KSplineRecord &fit = collector.records[3];
    QVERIFY(fit.knots.isEmpty() || !fit.fitPoints.isEmpty());
    const QList<QVector<QPointF>> segments = segmentsOf(fitted[0]);
    // The curve between the fit points is left open; only the number of segments, their being
    // cubic and their ends are pinned down.
    QCOMPARE(segments.size(), fit.fitPoints.size() - 1);
    for (int j = 0; j < segments.size(); ++j) {
        QCOMPARE(segments[j].size(), 4);
        QVERIFY(distance(segments[j].first(), fit.fitPoints[j]) < 1e-9);
        QVERIFY(distance(segments[j].last(), fit.fitPoints[j + 1]) < 1e-9);
    }
}

void TestDxfImport::layerNumbering()
{
    // 25 layers: the 19 smallest names in byte order get 1..19, the others 0,
    // with one warning; order numbers run layer by layer.
    const Imported imported = DxfTest::importContent(DxfTest::fixtureBytes(QStringLiteral("layers25.dxf")));
    QVERIFY(imported.ok);
    QCOMPARE(imported.entities.size(), 25);
    for (int i = 0; i < 25; ++i) {
        const KEntityHandle &e = imported.entities[i];
        // The numbers are padded to two digits, so that byte order and numeric order agree: L02
        // sorts before L10.
        QCOMPARE(imported.layerNames[i], QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')));
        // L00 gets 1 and L18 gets 19; L19 to L24 share 0.
        QCOMPARE(e->layer(), i < 19 ? i + 1 : 0);
        // Order numbers start at 1 and run on without a gap through the entities that fell to
        // layer 0.
        QCOMPARE(e->order, i + 1);
        // In the fixture the second parameter equals the number in the layer's name, which shows
        // that entity and layer still belong together after sorting.
        QCOMPARE(e->params().at(1), double(i));
    }
    // Six layers are over the limit, yet there is a single warning, not one per layer.
    QCOMPARE(imported.warnings.size(), 1);
    QVERIFY(imported.warnings.first().startsWith(QStringLiteral("图层数量超过上限")));
}

void TestDxfImport::blockReferences_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("2000") << "blocks.dxf";
    QTest::newRow("R12") << "blocks_r12.dxf";
}

// Imports a file of block references and checks where the copies land, layer by layer. Both file
// versions are held to the same numbers.
void TestDxfImport::blockReferences()
{
    QFETCH(QString, file);
    const Imported imported = DxfTest::importContent(DxfTest::fixtureBytes(file));
    QVERIFY(imported.ok);
    // Parameter lists per layer, in the order of import. Asking for a missing layer yields an
    // empty list, so the size checks below fail properly before any element is accessed.
    QMap<QString, QList<QList<double>>> byLayer;
    for (int i = 0; i < imported.entities.size(); ++i)
        byLayer[imported.layerNames[i]].append(imported.entities[i]->params());
    // Base point (10, 10), line (10, 10)-(20, 10), inserted at (100, 0), scale 2, 90 degrees.
    QCOMPARE(byLayer["REF"].size(), 1);
    // Step by step for the line's end: (20, 10) minus the base point is (10, 0), doubled (20, 0),
    // turned by 90 degrees (0, 20), moved by the insertion point (100, 20). Another order of these
    // steps would land elsewhere.
    QVERIFY2(near(byLayer["REF"][0], {100, 0, 100, 20}, 1e-9), qPrintable(show(byLayer["REF"][0])));
    // 2 rows x 3 columns, column spacing 50, row spacing 30.
    const QList<QList<double>> grid{{0, 200, 10, 200},  {50, 200, 60, 200},  {100, 200, 110, 200},
                                    {0, 230, 10, 230}, {50, 230, 60, 230}, {100, 230, 110, 230}};
    QCOMPARE(byLayer["GRID"].size(), 6);
    for (int i = 0; i < 6; ++i)
        QVERIFY2(near(byLayer["GRID"][i], grid[i], 1e-9), qPrintable(show(byLayer["GRID"][i])));
    // Nested and forward-referenced: OUTER holds a line and a reference to INNER (defined later).
    QCOMPARE(byLayer["NEST"].size(), 2);
    QVERIFY(near(byLayer["NEST"][0], {0, 300, 0, 305}, 1e-9));
    // The first three values are compared; what follows them in the list is left open.
    QVERIFY(near(byLayer["NEST"][1].mid(0, 3), {5, 300, 1}, 1e-9));
    // A block that references itself: its own line once, the reference refused.
    QCOMPARE(byLayer["SELF"].size(), 1);
    QVERIFY(near(byLayer["SELF"][0], {0, 400, 3, 400}, 1e-9));
    QVERIFY(imported.warnings.join(QLatin1Char('\n')).contains(QStringLiteral("SELF")));
    // A reference seen from below lands mirrored.
    QCOMPARE(byLayer["MIRROR"].size(), 1);
    // The end at x = 10 lands at -10, while y stays as it is.
    QVERIFY2(near(byLayer["MIRROR"][0], {0, 0, -10, 0}, 1e-9), qPrintable(show(byLayer["MIRROR"][0])));
}

// Extrusion vectors with the expected image of one point. DXF derives the object axes from the
// extrusion alone, and its length does not count. Vectors that give no usable direction must act
// as if the drawing were seen from above.
void TestDxfImport::objectCoordinates_data()
{
    QTest::addColumn<double>("nx");
    QTest::addColumn<double>("ny");
    QTest::addColumn<double>("nz");
    QTest::addColumn<bool>("identity");
    QTest::addColumn<QPointF>("image"); // of the object point (1, 2)
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("up") << 0.0 << 0.0 << 1.0 << true << QPointF(1, 2);
    QTest::newRow("up, not unit") << 0.0 << 0.0 << 7.0 << true << QPointF(1, 2);
    // The object's x axis points along -x and its y axis along +y, so (1, 2) goes to (-1, 2): a
    // mirror, not a half turn.
    QTest::newRow("down") << 0.0 << 0.0 << -1.0 << false << QPointF(-1, 2);
    QTest::newRow("down, not unit") << 0.0 << 0.0 << -0.25 << false << QPointF(-1, 2);
    // The object's x axis is the world's y and its y axis the world's z. The point (1, 2) becomes
    // (0, 1, 2) in space, and dropping z leaves (0, 1).
    QTest::newRow("along x") << 1.0 << 0.0 << 0.0 << false << QPointF(0, 1);
    // No direction can be made from a zero length or from a component that is not finite.
    QTest::newRow("zero vector") << 0.0 << 0.0 << 0.0 << true << QPointF(1, 2);
    QTest::newRow("NaN") << nan << 0.0 << 1.0 << true << QPointF(1, 2);
    QTest::newRow("infinite") << 0.0 << inf << -1.0 << true << QPointF(1, 2);
    // Every component is finite here, but squaring 1e308 to get the length overflows a double;
    // this too must fall back to the identity.
    QTest::newRow("huge") << 1e308 << 1e308 << -1e308 << true << QPointF(1, 2);
}

void TestDxfImport::objectCoordinates()
{
    QFETCH(double, nx);
    QFETCH(double, ny);
    QFETCH(double, nz);
    QFETCH(bool, identity);
    QFETCH(QPointF, image);
    const KDxfOcs ocs = KDxfOcs::fromExtrusion(nx, ny, nz);
    QCOMPARE(ocs.identity, identity);
    const QPointF p = ocs.map(1, 2);
    QVERIFY2(distance(p, image) < 1e-12, qPrintable(QStringLiteral("%1 %2").arg(p.x()).arg(p.y())));
    // The entity form of the map lands where the point form does.
    const KEntityHandle line = ocs.apply(makeEntity<KEntityLine>(0, 0, 1, 2));
    const QList<double> params = line->params();
    QVERIFY(distance(QPointF(params[2], params[3]), image) < 1e-9);
}

// One small file per rule, with the number of entities that must survive and the parameters of the
// first. In rows that expect nothing the list stays empty and is not looked at.
void TestDxfImport::entityRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<double>>("first"); // params of the first entity
    // The ends lie 0.0000005 apart, not exactly on each other: the rule works with a tolerance.
    QTest::newRow("zero-length line dropped")
        << entitiesSection({{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "1"}, {11, "1.0000005"}, {21, "1"}}) << 0
        << QList<double>{};
    // A LINE stores its points in world coordinates, unlike circles, arcs and polylines. Applying
    // the extrusion here would turn x = 1 and 3 into -1 and -3.
    QTest::newRow("line keeps world coordinates under a flipped extrusion")
        << entitiesSection({{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {230, "-1"}}) << 1
        << QList<double>{1, 2, 3, 4};
    // Group 67 with value 1 marks an entity of paper space.
    QTest::newRow("paper space dropped")
        << entitiesSection({{0, "LINE"}, {67, "1"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) << 0
        << QList<double>{};
    // 1e999 does not fit into a double. The circle goes, while the line after it must still
    // arrive, so one bad entity does not end the import.
    QTest::newRow("non-finite coordinate dropped")
        << entitiesSection({{0, "CIRCLE"}, {8, "0"}, {10, "1e999"}, {20, "0"}, {40, "1"}, {0, "LINE"}, {8, "0"},
                            {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}})
        << 1 << QList<double>{0, 0, 1, 0};
    QTest::newRow("zero radius dropped")
        << entitiesSection({{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "0"}, {40, "0"}}) << 0 << QList<double>{};
    // Angles are reduced to one turn: 720 degrees is 0, and 1e11 degrees leaves 280, because
    // 277777777 whole turns make 99999999720.
    QTest::newRow("arc angles beyond a turn")
        << entitiesSection({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "720"}, {51, "1e11"}}) << 1
        << QList<double>{0, 0, 1, 0, std::fmod(1e11, 360.0) * kDeg};
    // Reducing 360 to 0 would make the arc vanish, so equal directions with a full turn between
    // them must stay a full turn.
    QTest::newRow("whole arc 0 to 360")
        << entitiesSection({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "360"}}) << 1
        << QList<double>{0, 0, 1, 0, 2 * kPi};
    // The dropped polyline must not pass its vertices on to the next one, which has to come out
    // with its own two.
    QTest::newRow("two coincident vertices, then a good polyline")
        << entitiesSection({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "1"}, {20, "1"}, {10, "1"},
                            {20, "1"}, {0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"},
                            {10, "2"}, {20, "0"}})
        << 1 << QList<double>{0, 0, 0, 2, 0, 0};
    // Bit 1 of group 70 closes the polyline. The file has three vertices, the entity four.
    QTest::newRow("closed lwpolyline A B C becomes A B C A")
        << entitiesSection({{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "2"},
                            {20, "0"}, {10, "2"}, {20, "2"}})
        << 1 << QList<double>{0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 0, 0};
    // The extrusion leans 45 degrees towards x. The object's y axis is then (-0.7071, 0, 0.7071),
    // so the point (0, 2) lies at (-1.4142, 0, 1.4142) in space, and dropping z leaves x =
    // -sqrt(2).
    QTest::newRow("tilted extrusion projects onto the drawing")
        << entitiesSection({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"}, {10, "0"},
                            {20, "2"}, {210, "1"}, {220, "0"}, {230, "1"}})
        << 1 << QList<double>{0, 0, 0, -std::sqrt(2.0), 0, 0};
    // An entity is accepted although no section was opened before it.
    QTest::newRow("entities outside any section")
        << DxfTest::groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "EOF"}}) << 1
        << QList<double>{0, 0, 1, 1};
}

void TestDxfImport::entityRules()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QFETCH(QList<double>, first);
    const Imported imported = DxfTest::importContent(content);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    QCOMPARE(imported.entities.size(), count);
    if (count > 0)
        QVERIFY2(near(imported.entities[0]->params(), first, 1e-9), qPrintable(show(imported.entities[0]->params())));
}

void TestDxfImport::blockCaps()
{
    // 40 blocks each holding a reference to the next: expansion stops at the
    // depth cap with a warning; the shallow lines are kept.
    QByteArray blocks = DxfTest::groups({{0, "SECTION"}, {2, "BLOCKS"}});
    // Each block holds one line, at the height of its own number, and a reference to the next
    // block. The last reference names N40, which is not defined.
    for (int i = 0; i < 40; ++i) {
        blocks += DxfTest::groups({{0, "BLOCK"}, {8, "0"}, {2, QStringLiteral("N%1").arg(i)}, {70, "0"}, {10, "0"},
                                   {20, "0"}, {0, "LINE"}, {8, "0"}, {10, "0"}, {20, QString::number(i)},
                                   {11, "1"}, {21, QString::number(i)}, {0, "INSERT"}, {8, "0"},
                                   {2, QStringLiteral("N%1").arg(i + 1)}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}});
    }
    blocks += DxfTest::groups({{0, "ENDSEC"}});
    // The second reference asks for 100000 x 100000 copies, ten thousand million, of the chain's
    // last block.
    QByteArray content = blocks + DxfTest::groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {8, "0"},
                                                  {2, "N0"}, {10, "0"}, {20, "0"},
                                                  // an array far beyond the copy cap
                                                  {0, "INSERT"}, {8, "0"}, {2, "N39"}, {10, "0"}, {20, "0"},
                                                  {70, "100000"}, {71, "100000"}, {44, "1"}, {45, "1"},
                                                  {0, "ENDSEC"}, {0, "EOF"}});
    const Imported imported = DxfTest::importContent(content);
    QVERIFY(imported.ok);
    // One line for each level that was expanded accounts for the whole total, so the oversized
    // array adds nothing: it is left out, not cut down to the cap. The 40 blocks must stay more
    // than the depth cap for the chain to reach it.
    QCOMPARE(imported.entities.size(), KDxfImport::maxBlockDepth);
    const QString warnings = imported.warnings.join(QLatin1Char('\n'));
    // Both warnings name the limit that was hit.
    QVERIFY2(warnings.contains(QString::number(KDxfImport::maxBlockDepth)), qPrintable(warnings));
    QVERIFY2(warnings.contains(QString::number(KDxfImport::maxArrayCopies)), qPrintable(warnings));
}

void TestDxfImport::entityCap()
{
    // Blocks doubling their content 12 times: 4096 lines, capped at 1000.
    QByteArray content = DxfTest::groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "D0"}, {10, "0"},
                                          {20, "0"}, {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"},
                                          {21, "0"}, {0, "ENDBLK"}});
    // D1 holds D0 twice, D2 holds D1 twice, and so on, so D12 stands for 2^12 = 4096 lines from a
    // few hundred lines of text. The second copy is shifted up by 1, so many lines coincide; they
    // still count separately.
    for (int i = 1; i <= 12; ++i) {
        const QString inner = QStringLiteral("D%1").arg(i - 1);
        content += DxfTest::groups({{0, "BLOCK"}, {2, QStringLiteral("D%1").arg(i)}, {10, "0"}, {20, "0"},
                                    {0, "INSERT"}, {8, "0"}, {2, inner}, {10, "0"}, {20, "0"}, {0, "INSERT"},
                                    {8, "0"}, {2, inner}, {10, "0"}, {20, "1"}, {0, "ENDBLK"}});
    }
    content += DxfTest::groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {8, "0"},
                                {2, "D12"}, {10, "0"}, {20, "0"}, {0, "ENDSEC"}, {0, "EOF"}});
    const Imported all = DxfTest::importContent(content);
    QCOMPARE(all.entities.size(), 4096);
    // The second argument is the entity limit. Reaching it keeps the entities collected so far and
    // still counts as a usable import, with a warning naming the limit.
    const Imported capped = DxfTest::importContent(content, 1000);
    QCOMPARE(capped.entities.size(), 1000);
    QVERIFY(capped.warnings.join(QLatin1Char('\n')).contains(QStringLiteral("1000")));
}

// Two splines that cannot be converted, for different reasons, followed by a line. Each spline
// must cost a warning and nothing else, and the line must still arrive.
void TestDxfImport::splineFailuresSkipOnlyTheSpline()
{
    Pairs pairs;
    // degree 3 with three control points: cannot be built
    pairs << qMakePair(0, QString("SPLINE")) << qMakePair(8, QString("0")) << qMakePair(71, QString("3"))
          << qMakePair(72, QString("7")) << qMakePair(73, QString("3"));
    // The knots are 0 0 0 0 1 1 1: seven, as three points of degree 3 require (3 + 3 + 1). The
    // counts agree, so what fails is the number of points, since degree 3 needs at least four.
    for (int i = 0; i < 7; ++i)
        pairs << qMakePair(40, QString::number(i < 4 ? 0 : 1));
    for (int i = 0; i < 3; ++i)
        pairs << qMakePair(10, QString::number(i)) << qMakePair(20, QString("0"));
    // over the knot limit
    pairs << qMakePair(0, QString("SPLINE")) << qMakePair(8, QString("0")) << qMakePair(71, QString("1"))
          << qMakePair(72, QString("100001")) << qMakePair(73, QString("99999"));
    for (int i = 0; i < 100001; ++i)
        pairs << qMakePair(40, QString::number(i));
    for (int i = 0; i < 99999; ++i)
        pairs << qMakePair(10, QString::number(i)) << qMakePair(20, QString("0"));
    pairs << qMakePair(0, QString("LINE")) << qMakePair(8, QString("0")) << qMakePair(10, QString("0"))
          << qMakePair(20, QString("0")) << qMakePair(11, QString("5")) << qMakePair(21, QString("0"));
    const Imported imported = DxfTest::importContent(entitiesSection(pairs));
    QVERIFY(imported.ok);
    QCOMPARE(imported.entities.size(), 1);
    QCOMPARE(int(imported.entities[0]->type()), int(LINE));
    // One warning per failed spline, in file order.
    QCOMPARE(imported.warnings.size(), 2);
    QVERIFY2(imported.warnings[0].contains(QStringLiteral("num(control_points)")), qPrintable(imported.warnings[0]));
    QCOMPARE(imported.warnings[1], QStringLiteral("knots over size 100001"));
}

// Contents that must be refused as a whole, from no bytes at all to text whose lines could pass
// for group codes and values but contain no entity.
void TestDxfImport::notDxf_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Dear operator,\nthis is a letter.\n");
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first of them.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("only numbers") << QByteArray("1\n2\n3\n4\n");
    QTest::newRow("a job file") << QByteArray("\xd9\xd9\xf7\xa1\x64\x65\x6e\x74\x73\x80", 10);
}

// A refused file must give a reason and leave no entities behind.
void TestDxfImport::notDxf()
{
    QFETCH(QByteArray, content);
    const Imported imported = DxfTest::importContent(content);
    QVERIFY(!imported.ok);
    QVERIFY(!imported.error.isEmpty());
    QVERIFY(imported.entities.isEmpty());
}

// Each spline of a file is converted from its own values only: the one
// before it (weights, fit points, more knots) leaves nothing behind.
void TestDxfImport::splinesInARowStayApart_data()
{
    QTest::addColumn<Pairs>("before");
    QTest::addColumn<Pairs>("spline");
    // The three splines differ in degree, number of points and weights, so values left over from
    // one would change the next.
    const Pairs rational = DxfTest::splinePairs(3, 8, {1, 2, 0.5, 1, 2, 0.5, 1, 1});
    const Pairs cubic = DxfTest::splinePairs(3, 6);
    const Pairs quintic = DxfTest::splinePairs(5, 10);
    // Has no knots and no control points, just three fit points. After a spline with control
    // points, leftovers would make it look like one of the other kind.
    const Pairs fitted{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "0"}, {73, "0"}, {74, "3"},
                       {11, "0"}, {21, "0"}, {11, "5"}, {21, "3"}, {11, "9"}, {21, "-1"}};
    QTest::newRow("cubic after a rational one") << rational << cubic;
    QTest::newRow("degree 5 after a rational one") << rational << quintic;
    QTest::newRow("rational after degree 5") << quintic << rational;
    QTest::newRow("fit points after control points") << quintic << fitted;
    QTest::newRow("control points after fit points") << fitted << cubic;
    // Equal neighbours reveal values that are added up instead of replaced.
    QTest::newRow("the same spline twice") << rational << rational;
}

void TestDxfImport::splinesInARowStayApart()
{
    QFETCH(Pairs, before);
    QFETCH(Pairs, spline);
    // The spline imported on its own is the reference; the same spline after another one must give
    // the same type and parameters. No tolerance is applied, because equal input takes the same
    // computation.
    const Imported alone = DxfTest::importContent(entitiesSection(spline));
    const Imported both = DxfTest::importContent(entitiesSection(before + spline));
    QVERIFY(alone.ok && both.ok);
    QCOMPARE(alone.entities.size(), 1);
    QCOMPARE(both.entities.size(), 2);
    QCOMPARE(both.entities.last()->type(), alone.entities.first()->type());
    QCOMPARE(both.entities.last()->params(), alone.entities.first()->params());
}

// Entities that change layer from one to the next land on their own
// layer, however the names come back.
void TestDxfImport::layersInTurn_data()
{
    QTest::addColumn<QStringList>("layers"); // the layer of line i (x = i)
    QTest::newRow("two in turn") << QStringList{"A", "B", "A", "B", "A"};
    QTest::newRow("three, back and forth") << QStringList{"A", "B", "C", "A", "C", "B", "B", "A"};
    // An entity without a layer name is expected on layer "0", together with those that name it
    // outright.
    QTest::newRow("no name is layer 0") << QStringList{"", "A", "", "0", "A"};
    // Each name is the beginning of another or extends one, so comparing only part of a name would
    // confuse them.
    QTest::newRow("names alike but for their end") << QStringList{"L1", "L10", "L1", "L100", "L10"};
    QStringList many;
    // 7 and 30 have no common factor, so each round visits the 30 names once, in a scattered
    // order; the next round starts one name further on.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 30; ++i)
            many << QStringLiteral("N%1").arg((i * 7 + round) % 30);
    QTest::newRow("thirty names, three rounds") << many;
    QStringList more;
    // The same scheme with 300 names: 13 and 300 have no common factor, and the second round
    // starts at "layer 7". More names than the layer limit must still come back under their own
    // name.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i)
            more << QStringLiteral("layer %1").arg((i * 13 + round * 7) % 300);
    QTest::newRow("three hundred names, two rounds") << more;
}

void TestDxfImport::layersInTurn()
{
    QFETCH(QStringList, layers);
    Pairs pairs;
    // The x coordinate carries the line's index. The importer may return the lines in another
    // order, and this tells which input line an entity came from.
    for (int i = 0; i < layers.size(); ++i)
        pairs += Pairs{{0, "LINE"}, {8, layers[i]}, {10, QString::number(i)}, {20, "0"},
                       {11, QString::number(i)}, {21, "5"}};
    const Imported imported = DxfTest::importContent(entitiesSection(pairs));
    QVERIFY(imported.ok);
    QCOMPARE(imported.entities.size(), layers.size());
    // Equal sizes together with no index seen twice prove that every line arrived exactly once.
    QSet<int> seen;
    for (int k = 0; k < imported.entities.size(); ++k) {
        const int i = int(imported.entities[k]->params().at(0));
        QVERIFY(i >= 0 && i < layers.size() && !seen.contains(i));
        seen.insert(i);
        const QString expected = layers[i].isEmpty() ? QStringLiteral("0") : layers[i];
        QVERIFY2(imported.layerNames[k] == expected,
                 qPrintable(QStringLiteral("line %1 on %2").arg(i).arg(imported.layerNames[k])));
    }
}

// Contents whose declared counts do not match what follows, with the text expected after
// screening. A count is brought down to what the entity really holds, so that a reader allocating
// by it stays within the size of the file.
void TestDxfImport::screenBoundsCounts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected"); // a substring of the screened stream
    QTest::newRow("lwpolyline count above its vertices")
        << entitiesSection({{0, "LWPOLYLINE"}, {90, "1500000000"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}})
        << "90\n2\n";
    // A negative count is replaced by the real number of vertices too, here one.
    QTest::newRow("negative count") << entitiesSection({{0, "LWPOLYLINE"}, {90, "-7"}, {10, "0"}, {20, "0"}})
                                    << "90\n1\n";
    // Each count is held against its own kind of group: two knots (40), one control point (10) and
    // no fit point (11) give 2, 1 and 0.
    QTest::newRow("spline counts")
        << entitiesSection({{0, "SPLINE"}, {72, "999999999"}, {73, "715827883"}, {74, "2147483647"}, {40, "0"},
                            {40, "1"}, {10, "0"}, {20, "0"}})
        << "72\n2\n73\n1\n74\n0\n";
    // Both counts come down to 3, the number of groups the entity has with its start group: 0, 91
    // and 93.
    QTest::newRow("hatch counts bounded by the entity")
        << entitiesSection({{0, "HATCH"}, {91, "2000000000"}, {93, "99999999"}}) << "91\n3\n93\n3\n";
    // Group codes are numbers as the reader reads them: blanks before, a
    // sign, leading zeros (also more digits than any code has).
    for (const char *code : {" 90", "\t90", "+90", "0090", "00000000090", "90 "}) {
        // Written as raw bytes, because the helpers take the code as a number and would lose the
        // spelling. The code line must come out as it went in, and the count below it as 1.
        const QByteArray line(code);
        QTest::newRow(("count group written as '" + line + "'").constData())
            << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n" + line
                          + "\n1500000000\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n")
            << QString::fromLatin1(line + "\n1\n");
    }
    // Groups fall anywhere against the blocks the screen looks at: a layer
    // name of every length up to past two blocks moves the count group.
    for (int length = 1; length <= 70; ++length) {
        QTest::newRow(qPrintable(QStringLiteral("count after a layer name of %1").arg(length)))
            << entitiesSection({{0, "LWPOLYLINE"}, {8, QString(length, QLatin1Char('n'))}, {90, "1500000000"},
                                {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"}})
            << "90\n3\n";
    }
    // Count values written wide (blanks around the number) and a value
    // line ending right where the count's code begins.
    for (int blanks : {0, 5, 14, 15, 16, 17, 30, 31, 32, 33, 40}) {
        const QString wide = QString(blanks, QLatin1Char(' ')) + QStringLiteral("1500000000") + QString(blanks, QLatin1Char(' '));
        QTest::newRow(qPrintable(QStringLiteral("count value with %1 blanks around").arg(blanks)))
            << entitiesSection({{0, "SPLINE"}, {8, "0"}, {72, wide}, {40, "0"}, {40, "1"}, {73, wide},
                                {10, "0"}, {20, "0"}})
            << "72\n2\n40\n0\n40\n1\n73\n1\n";
    }
}

// Screens the content in one go and looks for the expected text in the result. The flag for a
// change must be set here and must stay off for a valid file.
void TestDxfImport::screenBoundsCounts()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const KDxfGroupScreen screen = KDxfGroupScreen::screen(content);
    QVERIFY(screen.changed);
    QVERIFY2(QString::fromStdString(screen.content).contains(expected), screen.content.c_str());
    // A valid file passes unchanged.
    QVERIFY(!KDxfGroupScreen::screen(DxfTest::fixtureBytes(QStringLiteral("entities_r2000.dxf"))).changed);
}

// The screen run while dxflib reads hands it the same bytes and finds the
// same flags as the screen of the whole stream before, also where the
// entities to screen lie far into a large file (past many runs).
void TestDxfImport::screenWhileReading_data()
{
    QTest::addColumn<QByteArray>("content");
    QList<QPair<int, QString>> many;
    for (int i = 0; i < 6000; ++i)
        many << qMakePair(0, QStringLiteral("LINE")) << qMakePair(8, QStringLiteral("0"))
             << qMakePair(10, QString::number(i)) << qMakePair(20, QStringLiteral("0"))
             << qMakePair(11, QString::number(i + 1)) << qMakePair(21, QStringLiteral("1"));
    // The large file again, with one polyline of a single vertex claiming 1500000000, followed by
    // the first 600 groups, which are 100 more lines. The stream must change the count deep inside
    // and go on correctly after it.
    QList<QPair<int, QString>> manyThenHostile = many;
    manyThenHostile << qMakePair(0, QStringLiteral("LWPOLYLINE")) << qMakePair(90, QStringLiteral("1500000000"))
                    << qMakePair(10, QStringLiteral("0")) << qMakePair(20, QStringLiteral("0"));
    manyThenHostile << many.mid(0, 600);
    QTest::newRow("valid file") << DxfTest::fixtureBytes(QStringLiteral("entities_r2000.dxf"));
    QTest::newRow("large valid file") << entitiesSection(many);
    QTest::newRow("hostile count after many runs") << entitiesSection(manyThenHostile);
    QTest::newRow("spline counts")
        << entitiesSection({{0, "SPLINE"}, {72, "999999999"}, {73, "715827883"}, {74, "2147483647"}, {40, "0"},
                            {40, "1"}, {10, "0"}, {20, "0"}});
    QTest::newRow("hatch counts")
        << entitiesSection({{0, "HATCH"}, {91, "2000000000"}, {93, "99999999"}});
    QTest::newRow("over-long line")
        << entitiesSection({{0, "TEXT"}, {8, "0"}, {1, QString(5000, QLatin1Char('x'))}, {40, "2"}});
    // The count 9 for a single vertex makes the screen change this file, with no line feed in it.
    QTest::newRow("carriage returns only")
        << QByteArray("0\rSECTION\r2\rENTITIES\r0\rLWPOLYLINE\r90\r9\r10\r0\r20\r0\r0\rENDSEC\r0\rEOF\r");
    // Ends on a group code that has no value, with the section still open and no EOF.
    QTest::newRow("cut short") << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20");
    QTest::newRow("no line break at the end") << QByteArray("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF");
    // The flags must agree on a file that goes on after its first EOF and opens a section there.
    QTest::newRow("eof twice, section open") << QByteArray("0\nEOF\n0\nSECTION\n0\nEOF\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no section, no entity") << QByteArray("999\ncomment\n");
}

void TestDxfImport::screenWhileReading()
{
    QFETCH(QByteArray, content);
    // The reference result, from screening the content as a whole.
    const KDxfGroupScreen whole = KDxfGroupScreen::screen(content);
    QByteArray expected = content;
    // The screen's own text is taken only when something was changed; otherwise the input itself
    // is what the reader must get.
    if (whole.changed)
        expected = QByteArray::fromStdString(whole.content);
    // Read in small pieces, as a reader would.
    KDxfScreenedStream screened(content);
    std::istream stream(&screened);
    QByteArray read;
    // An odd size, so that the borders between the pieces fall at varying places within the
    // groups.
    char piece[777];
    // The last piece is usually shorter than the buffer: the read then reports failure although
    // bytes did arrive. Checking the number of bytes as well keeps that tail, and the next read,
    // with none, ends the loop.
    while (stream.read(piece, sizeof(piece)) || stream.gcount() > 0)
        read.append(piece, int(stream.gcount()));
    const KDxfGroupScreen &flags = screened.finish();
    QCOMPARE(read.size(), expected.size());
    QVERIFY(read == expected);
    QCOMPARE(flags.hasSection, whole.hasSection);
    QCOMPARE(flags.hasEntity, whole.hasEntity);
    QCOMPARE(flags.hasEof, whole.hasEof);
    QCOMPARE(flags.sectionOpenAtEof, whole.sectionOpenAtEof);
    QCOMPARE(flags.changed, whole.changed);
    // Stopping early and finishing gives the flags of the whole input.
    KDxfScreenedStream early(content);
    std::istream partial(&early);
    partial.read(piece, 10);
    const KDxfGroupScreen &later = early.finish();
    QCOMPARE(later.hasEof, whole.hasEof);
    QCOMPARE(later.sectionOpenAtEof, whole.sectionOpenAtEof);
    QCOMPARE(later.hasEntity, whole.hasEntity);
}

// Damaged or extreme files with the number of entities they must still yield.
void TestDxfImport::hostileFilesEnd_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::newRow("huge vertex count")
        << entitiesSection({{0, "LWPOLYLINE"}, {8, "0"}, {90, "1500000000"}, {10, "0"}, {20, "0"}, {10, "1"},
                            {20, "0"}})
        << 1;
    // A layer name of 5000 characters must not throw the reader out of step: the coordinates after
    // it still make a line.
    QTest::newRow("line longer than the reader's buffer")
        << entitiesSection({{0, "LINE"}, {8, QString(5000, QLatin1Char('x'))}, {10, "0"}, {20, "0"}, {11, "1"},
                            {21, "0"}})
        << 1;
    QTest::newRow("spline with absurd counts")
        << entitiesSection({{0, "SPLINE"}, {8, "0"}, {71, "3"}, {72, "715827883"}, {73, "-1"}, {40, "0"}}) << 0;
    // The second vertex has no y and the sequence is not closed, so no polyline results.
    QTest::newRow("truncated inside a polyline")
        << DxfTest::groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"},
                            {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "1"}})
        << 0;
    // A lone carriage return has to count as a line end, or the file would be one single line.
    QTest::newRow("carriage returns only")
        << QByteArray("0\rSECTION\r2\rENTITIES\r0\rLINE\r8\r0\r10\r0\r20\r0\r11\r1\r21\r1\r0\rENDSEC\r0\rEOF\r") << 1;
}

// Getting here at all is the main point. Whether the import calls itself successful is left open;
// the number of entities is what counts.
void TestDxfImport::hostileFilesEnd()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    const Imported imported = DxfTest::importContent(content);
    QCOMPARE(imported.entities.size(), count);
}

// Runs the tests without a GUI application. The macro needs just the class declared above, so the
// definition after it still belongs to the test.
QTEST_GUILESS_MAIN(TestDxfImport)
// The import into a document takes over the entities of the walk of
// addEntities: the same ones, numbered and layered the same, block copies
// and the drawing's own entities alike; the importer holds none afterwards.
void TestDxfImport::documentGetsTheWalksEntities()
{
    // Block B has its base point at (1, 1) and holds one line from there to (2, 3).
    QList<QPair<int, QString>> p{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"},
                                 {10, "1"}, {20, "1"}, {0, "LINE"}, {8, "0"}, {10, "1"}, {20, "1"}, {11, "2"},
                                 {21, "3"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}};
    // The layers change from one line to the next, L0, L1, L2 and again, so numbering layer by
    // layer differs from the order in the file.
    for (int i = 0; i < 40; ++i)
        p += {{0, "LINE"}, {8, QStringLiteral("L%1").arg(i % 3)}, {10, QString::number(i)}, {20, "0"},
              {11, QString::number(i)}, {21, "5"}};
    // Two references and an arc follow the lines, the arc between the references, so that block
    // copies and plain entities alternate in the file.
    p += {{0, "INSERT"}, {8, "L1"}, {2, "B"}, {10, "50"}, {20, "50"}};
    p += {{0, "ARC"}, {8, "L2"}, {10, "0"}, {20, "0"}, {40, "3"}, {50, "0"}, {51, "90"}};
    p += {{0, "INSERT"}, {8, "L0"}, {2, "B"}, {10, "-20"}, {20, "0"}};
    p += {{0, "ENDSEC"}, {0, "EOF"}};
    QByteArray content;
    // The names are written as UTF-8 to match the codec set on the importer below.
    for (const auto &pair : p)
        content += QByteArray::number(pair.first) + "\n" + pair.second.toUtf8() + "\n";

    KDocument document;
    KDxfImport importer;
    importer.setCodec("UTF-8");
    QVERIFY(importer.readContent(content));
    importer.addToDocument(&document, true);
    QCOMPARE(importer.collectedCount(), 0);

    const DxfTest::Imported walked = DxfTest::importContent(content);
    QVERIFY(walked.ok);
    // 40 lines, one arc and one line from each of the two references.
    QCOMPARE(walked.entities.size(), 43);
    KEntityList held = document.entities();
    // The document may hold its entities in another order than the walk returns them, so they are
    // sorted by order number before being compared pair by pair.
    std::sort(held.begin(), held.end(), [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    QCOMPARE(held.size(), walked.entities.size());
    for (int i = 0; i < held.size(); ++i) {
        const KEntityHandle &a = held[i];
        const KEntityHandle &b = walked.entities[i];
        QCOMPARE(a->order, b->order);
        QCOMPARE(a->type(), b->type());
        QCOMPARE(a->params(), b->params());
        // The walk reports layers by name, the document by index, so the name is looked up in the
        // document first.
        QCOMPARE(a->layer(), document.layerIndexForName(walked.layerNames[i]));
    }
}

#include "test_dxfimport.moc"
