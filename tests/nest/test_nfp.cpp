// No-fit polygons of both engines: fixed cases, and properties on random
// part pairs checked against an independent overlap computation.

#include "nesttesthelpers.h"

#include "nest/knestgeometry.h"
#include "nest/knestnfp.h"
#include "nest/knestnfpcache.h"
#include "nest/knestpart.h"

#include "entity/kentityline.h"

#include "pinnedfont.h"

#include <QPainterPath>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace KNest;
using namespace NestTest;

Q_DECLARE_METATYPE(KNestOutline)
Q_DECLARE_METATYPE(QVector<QPointF>)

class TestNfp : public QObject
{
    Q_OBJECT

private:
    static QList<QPair<QString, KNestOutline>> shapes(std::mt19937& rng);

private slots:
    void squaresOuterNfp();
    void groupHolesKeepTheNotches_data();
    void groupHolesKeepTheNotches();
    void outerNfpProperties();
    void touchingPlacements_data();
    void touchingPlacements();
    void tightFits_data();
    void tightFits();
    void tightFitsOfHostileOutlines_data();
    void tightFitsOfHostileOutlines();
    void boundaryPlacements();
    void enginesAgree();
    void innerNfpCases_data();
    void innerNfpCases();
    void innerNfpProperties();
    void hostileOutlines_data();
    void hostileOutlines();
    void sheetFrame();
    void samplingEngineHoles();
    void joinEntities();
};

QList<QPair<QString, KNestOutline>> TestNfp::shapes(std::mt19937& rng)
{
    QList<QPair<QString, KNestOutline>> out;
    out.append({"convex", outline(convexShape(rng, 7, 8))});
    out.append({"convex-many", outline(convexShape(rng, 40, 12))});
    out.append({"star", outline(starShape(rng, 5, 10))});
    out.append({"letter-E", outline(letterShape(0, 15))});
    out.append({"letter-L", outline(letterShape(1, 12))});
    out.append({"ring", outline({QPointF(0, 0), QPointF(30, 0), QPointF(30, 30), QPointF(0, 30)},
                                {{QPointF(5, 5), QPointF(5, 25), QPointF(25, 25), QPointF(25, 5)}})});
    out.append({"small-square", outline({QPointF(0, 0), QPointF(4, 0), QPointF(4, 4), QPointF(0, 4)})});
    // Glyph outlines of a pinned font: the largest loop is the outer
    // contour, the loops inside it are holes ("B" has two, "e" one).
    const QString family = pinnedSans();
    if (!family.isEmpty()) {
        for (const QString& glyph : {QStringLiteral("B"), QStringLiteral("e"), QStringLiteral("k")}) {
            QPainterPath path;
            QFont font(family);
            font.setPixelSize(20);
            path.addText(0, 0, font, glyph);
            QList<QPolygonF> loops = path.toSubpathPolygons(QTransform::fromScale(1, -1));
            std::sort(loops.begin(), loops.end(),
                      [](const QPolygonF& a, const QPolygonF& b) { return polygonArea(a) > polygonArea(b); });
            if (loops.isEmpty())
                continue;
            auto points = [](QPolygonF p) {
                if (p.size() > 1 && p.first() == p.last())
                    p.removeLast();
                QVector<QPointF> v;
                for (const QPointF& q : p)
                    if (v.isEmpty() || !(v.last() == q))
                        v.append(q);
                return v;
            };
            QList<QVector<QPointF>> holes;
            for (int i = 1; i < loops.size(); ++i)
                if (loops[0].containsPoint(loops[i].first(), Qt::OddEvenFill))
                    holes.append(points(loops[i]));
            out.append({"text-" + glyph, outline(points(loops[0]), holes)});
        }
    }
    return out;
}

namespace {

// A comb: a base strip with teeth standing on it, notches between them.
QVector<QPointF> combPoints(int teeth, double tooth, double gap, double base, double height)
{
    const double w = teeth * tooth + (teeth - 1) * gap;
    QVector<QPointF> p{QPointF(0, 0), QPointF(w, 0)};
    double x = w;
    for (int i = 0; i < teeth; ++i) {
        p << QPointF(x, height) << QPointF(x - tooth, height);
        x -= tooth;
        if (i + 1 < teeth) {
            p << QPointF(x, base) << QPointF(x - gap, base);
            x -= gap;
        }
    }
    return p;
}

QVector<QPointF> rectPoints(double x, double y, double w, double h)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

double ringArea(const QPolygonF& p)
{
    double a = 0.0;
    for (int i = 0; i < p.size(); ++i) {
        const QPointF& u = p[i];
        const QPointF& v = p[(i + 1) % p.size()];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return std::fabs(a) / 2;
}

} // namespace

void TestNfp::groupHolesKeepTheNotches_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("spacing");
    // Blocks of four combs whose outline, bridged round the members, has
    // holes the exact sum fails on.
    QTest::newRow("comb 4 teeth, notches as wide as a tooth") << combPoints(4, 10, 12, 10, 45) << 0.5;
    QTest::newRow("comb 3 teeth") << combPoints(3, 10, 9, 10, 40) << 0.5;
    QTest::newRow("comb 5 teeth") << combPoints(5, 10, 9, 10, 50) << 0.5;
}

// Where the exact sum of a part and a group with holes fails, the no-fit
// polygon keeps the outer rings' exact shape: the convex hulls would fill
// every notch.
void TestNfp::groupHolesKeepTheNotches()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, spacing);
    const KNestItem part = KNestPartBasic::create(QStringLiteral("c"), closedPolyline(points), {}, spacing, false);
    QVERIFY(part);
    const KNestItem group(new KNestPartGroup(part->clone(), 100));
    QVERIFY(!group->outline().outer.isEmpty());
    const NfpEntry exact = outerNfp(part->outline(), group->outline());
    const NfpEntry hull = outerNfp(hullOutline(part->outline()), hullOutline(group->outline()));
    QVERIFY(!exact.polygon.isEmpty());
    QVERIFY(!hull.polygon.isEmpty());
    QVERIFY2(ringArea(exact.polygon) < ringArea(hull.polygon) - 1.0,
             qPrintable(QStringLiteral("%1 against the hulls' %2").arg(ringArea(exact.polygon)).arg(ringArea(hull.polygon))));
}

void TestNfp::squaresOuterNfp()
{
    const KNestOutline a = outline({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)});
    const NfpEntry n = outerNfp(a, a);
    QCOMPARE(n.polygon.boundingRect(), QRectF(-10, -10, 20, 20));
    QVERIFY(n.rings.isEmpty());
    QCOMPARE(n.tolerance, 0.1);

    // A square moved elsewhere: the NFP follows the fixed part and is
    // expressed for the moving part's own reference point.
    const KNestOutline b = outline({QPointF(50, 50), QPointF(60, 50), QPointF(60, 60), QPointF(50, 60)});
    const NfpEntry m = outerNfp(a, b);
    QCOMPARE(m.polygon.boundingRect(), QRectF(-10, -10, 20, 20));

    // A part with a hole much larger than the moving part has a ring.
    const KNestOutline ring = outline({QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)},
                                      {{QPointF(10, 10), QPointF(10, 90), QPointF(90, 90), QPointF(90, 10)}});
    const NfpEntry r = outerNfp(ring, a);
    QCOMPARE(r.rings.size(), 1);
    QCOMPARE(r.rings.first().boundingRect(), QRectF(10, 10, 70, 70));
}

// Points sampled around every NFP: strictly inside (farther than 0.05 from
// its boundary) the parts overlap, strictly outside they do not.
void TestNfp::outerNfpProperties()
{
    std::mt19937 rng(44);
    const auto list = shapes(rng);
    QVERIFY(pinnedSans().isEmpty() || list.size() == 10);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int inside = 0, outside = 0;
    for (const auto& fa : list) {
        for (const auto& fb : list) {
            const NfpEntry n = outerNfp(fa.second, fb.second);
            QVERIFY2(!n.polygon.isEmpty(), qPrintable(fa.first + " / " + fb.first));
            const QRectF box = n.polygon.boundingRect().adjusted(-3, -3, 3, 3);
            const QPointF rb = referencePoint(fb.second.outer);
            for (int k = 0; k < 150; ++k) {
                const QPointF p(box.left() + unit(rng) * box.width(), box.top() + unit(rng) * box.height());
                if (boundaryDistance(n.polygons(), p) < 0.05)
                    continue;
                const double ov = overlapArea(fa.second, fb.second, p - rb);
                if (insideEntry(n, p)) {
                    ++inside;
                    QVERIFY2(ov > 1e-6, qPrintable(QString("%1 / %2 at (%3, %4): no overlap inside the NFP")
                                                       .arg(fa.first, fb.first).arg(p.x()).arg(p.y())));
                } else {
                    ++outside;
                    QVERIFY2(ov < 1e-6, qPrintable(QString("%1 / %2 at (%3, %4): overlap %5 outside the NFP")
                                                       .arg(fa.first, fb.first).arg(p.x()).arg(p.y()).arg(ov)));
                }
            }
        }
    }
    QVERIFY(inside > 500);
    QVERIFY(outside > 500);
}

namespace {

// A star copy placed on the exact outer NFP of the star with itself: one
// tip touches an edge of the copy. Boost.Geometry's intersection returned
// the whole star (1004.58 mm²) as the common part of the two.
QVector<QPointF> touchingStar()
{
    return {{215.51348449186582, 26.2725121},          {198.04237239186583, 32.873349900000001},
            {197.16695009186583, 51.455335300000002},  {184.48138199186582, 39.580313099999998},
            {167.54633859186583, 41.692630999999999},  {173.86108389186583, 26.183315700000001},
            {167.43177479186582, 10.392626300000002},  {185.63305789186583, 16.330812300000002},
            {196.97752489186581, 0.67690420000000273}, {199.69756889186581, 18.290710900000001}};
}

// Random non-convex outlines: stars, letters, a comb, a zig-zag strip and
// a frame with a hole, around the origin and at random sizes.
QList<QPair<QString, KNestOutline>> nonConvexShapes(std::mt19937& rng)
{
    std::uniform_real_distribution<double> size(8.0, 30.0);
    std::uniform_int_distribution<int> points(3, 9);
    QList<QPair<QString, KNestOutline>> out;
    for (int i = 0; i < 3; ++i)
        out.append({QStringLiteral("star%1").arg(i), outline(starShape(rng, points(rng), size(rng)))});
    out.append({"E", outline(letterShape(0, size(rng)))});
    out.append({"L", outline(letterShape(1, size(rng)))});
    const double c = size(rng);
    out.append({"comb", outline({QPointF(0, 0), QPointF(c, 0), QPointF(c, 0.2 * c), QPointF(0.3 * c, 0.2 * c),
                                 QPointF(0.3 * c, 0.4 * c), QPointF(c, 0.4 * c), QPointF(c, 0.6 * c),
                                 QPointF(0.3 * c, 0.6 * c), QPointF(0.3 * c, 0.8 * c), QPointF(c, 0.8 * c),
                                 QPointF(c, c), QPointF(0, c)})});
    QVector<QPointF> zig;
    const double w = size(rng) / 4;
    for (int k = 0; k <= 4; ++k)
        zig.append(QPointF(k * w, (k % 2) * w));
    for (int k = 4; k >= 0; --k)
        zig.append(QPointF(k * w, (k % 2) * w + 0.8 * w));
    out.append({"zigzag", outline(zig)});
    const double f = size(rng);
    out.append({"frame", outline({QPointF(0, 0), QPointF(f, 0), QPointF(f, f), QPointF(0, f)},
                                 {{QPointF(0.2 * f, 0.2 * f), QPointF(0.2 * f, 0.8 * f), QPointF(0.8 * f, 0.8 * f),
                                   QPointF(0.8 * f, 0.2 * f)}})});
    out.append({"touching star", outline(touchingStar())});
    return out;
}

QPointF rotatedPoint(const QPointF& p, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return QPointF(p.x() * std::cos(a) - p.y() * std::sin(a), p.x() * std::sin(a) + p.y() * std::cos(a));
}

KNestOutline rotatedOutline(const KNestOutline& o, double degrees)
{
    auto ring = [degrees](const KCutPath& c) {
        QVector<QPointF> v;
        for (const KEdge& e : c)
            v.append(rotatedPoint(e.startPoint(), degrees));
        return v;
    };
    QList<QVector<QPointF>> holes;
    for (const KCutPath& h : o.holes)
        holes.append(ring(h));
    return outline(ring(o.outer), holes);
}

struct BoundaryStats
{
    int onBoundary = 0;
    int justOutside = 0;
    int justInside = 0;
};

// Positions on every edge of the NFP and a hair (1e-3) to either side of
// it. On the boundary and outside the two parts may share no more than
// rounding; inside they overlap. `place` turns a reference point position
// into the moving part's shift.
QString checkBoundary(const NfpEntry& n, const KNestOutline& fixed, const KNestOutline& moving, const QPointF& ref,
                      BoundaryStats& stats)
{
    const double hair = 1e-3;
    const auto perimeter = [](const QPolygonF& poly) {
        double len = 0.0;
        for (int i = 0; i < poly.size(); ++i)
            len += QLineF(poly[i], poly[(i + 1) % poly.size()]).length();
        return len;
    };
    const double movingPerimeter = perimeter(moving.outer.toPolygon(0.05));
    for (const QPolygonF& poly : n.polygons()) {
        // A hole a few grid steps wide is a line of tight fits (a tooth
        // exactly as wide as a notch): along it the parts may share what
        // touching placements do, a sliver up to two grid steps deep.
        const bool tightFit = ringArea(poly) < 1e-6 * perimeter(poly);
        const double allowed = tightFit ? 2e-7 * movingPerimeter : 1e-8;
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            const QPointF d = b - a;
            const double len = std::hypot(d.x(), d.y());
            if (!(len > 0.0))
                continue;
            const QPointF normal(d.y() / len, -d.x() / len);
            for (double t : {0.0, 0.23, 0.5, 0.81}) {
                const QPointF p = a + t * d;
                const double ov = overlapArea(fixed, moving, p - ref);
                ++stats.onBoundary;
                if (ov > allowed)
                    return QStringLiteral("overlap %1 on the boundary at (%2, %3)").arg(ov).arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
                if (t == 0.0 || len < 20 * hair)
                    continue;
                for (double side : {1.0, -1.0}) {
                    const QPointF q = p + side * hair * normal;
                    // Near a corner the hair can reach another edge.
                    if (boundaryDistance(n.polygons(), q) < 0.5 * hair)
                        continue;
                    const double oq = overlapArea(fixed, moving, q - ref);
                    if (insideEntry(n, q)) {
                        ++stats.justInside;
                        if (!(oq > 0.0))
                            return QStringLiteral("no overlap just inside at (%1, %2)").arg(q.x(), 0, 'g', 12).arg(q.y(), 0, 'g', 12);
                    } else {
                        ++stats.justOutside;
                        if (oq > 1e-8)
                            return QStringLiteral("overlap %1 just outside at (%2, %3)").arg(oq).arg(q.x(), 0, 'g', 12).arg(q.y(), 0, 'g', 12);
                    }
                }
            }
        }
    }
    return QString();
}

} // namespace

void TestNfp::touchingPlacements_data()
{
    QTest::addColumn<KNestOutline>("a");
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<bool>("overlaps");
    const KNestOutline star = outline(touchingStar());
    QTest::newRow("star tip on the copy's edge") << star << QPointF(41.68871764796643, 0) << false;
    QTest::newRow("star a hair closer") << star << QPointF(41.68, 0) << true;
    const KNestOutline l = outline(letterShape(1, 12));
    QTest::newRow("L on L, edge to edge") << l << QPointF(12, 0) << false;
    QTest::newRow("L in L's corner") << l << QPointF(3.6, 3) << false;
    QTest::newRow("L a hair into L's corner") << l << QPointF(3.599, 3) << true;
}

// Positions where a copy only touches the part: the exact NFP has them on
// its boundary and the exact overlap is nil.
void TestNfp::touchingPlacements()
{
    QFETCH(KNestOutline, a);
    QFETCH(QPointF, shift);
    QFETCH(bool, overlaps);
    const NfpEntry n = outerNfp(a, a);
    const QPointF p = referencePoint(a.outer) + shift;
    const double ov = overlapArea(a, a, shift);
    if (overlaps) {
        QVERIFY(insideEntry(n, p));
        QVERIFY2(ov > 1e-6, qPrintable(QString::number(ov)));
    } else {
        QVERIFY(boundaryDistance(n.polygons(), p) < 1e-9);
        QVERIFY2(ov < 1e-9, qPrintable(QString::number(ov)));
    }
}

namespace {

QVector<QPointF> turnedPoints(const QVector<QPointF>& points, double degrees)
{
    QVector<QPointF> out;
    const double a = degrees * M_PI / 180.0;
    for (const QPointF& p : points)
        out.append(QPointF(p.x() * std::cos(a) - p.y() * std::sin(a), p.x() * std::sin(a) + p.y() * std::cos(a)));
    return out;
}

} // namespace

void TestNfp::tightFits_data()
{
    QTest::addColumn<KNestOutline>("a");
    QTest::addColumn<KNestOutline>("b");
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<bool>("fits");
    // A block 30 x 20 with a notch 10 wide and 10 deep in its top, and
    // square teeth that go into it.
    const QVector<QPointF> notched{QPointF(0, 0),   QPointF(30, 0),  QPointF(30, 20), QPointF(20, 20),
                                   QPointF(20, 10), QPointF(10, 10), QPointF(10, 20), QPointF(0, 20)};
    const auto tooth = [](double w) { return rectPoints(0, 0, w, 10); };
    const KNestOutline block = outline(notched);
    QTest::newRow("tooth as wide as the notch, at its bottom") << block << outline(tooth(10)) << QPointF(10, 10) << true;
    QTest::newRow("tooth as wide as the notch, half in") << block << outline(tooth(10)) << QPointF(10, 15) << true;
    QTest::newRow("tooth a hair wider") << block << outline(tooth(10.001)) << QPointF(9.9995, 15) << false;
    QTest::newRow("tooth a hair narrower") << block << outline(tooth(9.999)) << QPointF(10.0005, 15) << true;
    QTest::newRow("tooth as wide, a hair aside") << block << outline(tooth(10)) << QPointF(10.001, 15) << false;
    // A comb with notches as wide as its teeth and its half turn: every
    // tooth of one goes into a notch of the other, the outer teeth touch
    // the other comb's ends.
    const QVector<QPointF> comb = combPoints(4, 10, 10, 10, 45);
    const QVector<QPointF> half = turnedPoints(comb, 180.0);
    QTest::newRow("comb pair fully interlocked") << outline(comb) << outline(half) << QPointF(80, 55) << true;
    QTest::newRow("comb pair half interlocked") << outline(comb) << outline(half) << QPointF(80, 70) << true;
    QTest::newRow("comb pair a hair too deep") << outline(comb) << outline(half) << QPointF(80, 54.999) << false;
    QTest::newRow("comb pair one notch along") << outline(comb) << outline(half) << QPointF(100, 70) << true;
    // The same turned by 30 degrees: the fit lies along no axis.
    const QPointF turned = turnedPoints({QPointF(80, 70)}, 30.0).first();
    QTest::newRow("comb pair turned") << outline(turnedPoints(comb, 30.0)) << outline(turnedPoints(half, 30.0)) << turned
                                      << true;
    // Repeated vertices change nothing.
    QVector<QPointF> doubled;
    for (const QPointF& q : comb)
        doubled << q << q;
    QTest::newRow("comb pair, repeated vertices") << outline(doubled) << outline(half) << QPointF(80, 55) << true;
    // Notches narrower than the teeth never take them.
    const QVector<QPointF> narrow = combPoints(4, 10, 9, 10, 45);
    QTest::newRow("narrow notches") << outline(narrow) << outline(turnedPoints(narrow, 180.0)) << QPointF(76.5, 70)
                                    << false;
}

// A part that fits another with no clearance at all (a tooth exactly as
// wide as a notch) has those positions outside the no-fit polygon: the
// copies interlock.
void TestNfp::tightFits()
{
    QFETCH(KNestOutline, a);
    QFETCH(KNestOutline, b);
    QFETCH(QPointF, shift);
    QFETCH(bool, fits);
    // The fixture itself: a fit overlaps nowhere, the others do.
    const double ov = overlapArea(a, b, shift);
    QCOMPARE(ov < 1e-6, fits);
    const NfpEntry n = outerNfp(a, b);
    QVERIFY(!n.polygon.isEmpty());
    const QPointF p = referencePoint(b.outer) + shift;
    QVERIFY2(insideEntry(n, p) != fits, qPrintable(QStringLiteral("overlap %1").arg(ov)));
}

void TestNfp::tightFitsOfHostileOutlines_data()
{
    QTest::addColumn<KNestOutline>("a");
    QTest::addColumn<KNestOutline>("b");
    const QVector<QPointF> comb = combPoints(4, 10, 10, 10, 45);
    const QVector<QPointF> half = turnedPoints(comb, 180.0);
    QVector<QPointF> far;
    for (const QPointF& q : comb)
        far << q + QPointF(1e10, -1e11);
    QTest::newRow("far out") << outline(far) << outline(half);
    QTest::newRow("both far out") << outline(far) << outline(turnedPoints(far, 180.0));
    QVector<QPointF> round;
    for (int i = 0; i < 500; ++i)
        round << QPointF(20 * std::cos(i * 2 * M_PI / 500), 20 * std::sin(i * 2 * M_PI / 500));
    QTest::newRow("very many edges") << outline(comb) << outline(round);
    const QVector<QPointF> fine = combPoints(6, 1e-6, 1e-6, 1e-6, 5e-6);
    QTest::newRow("teeth a micrometre wide") << outline(fine) << outline(turnedPoints(fine, 180.0));
    QTest::newRow("teeth into a flat part") << outline(comb) << outline({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)});
}

// Outlines where a fit cannot be looked for, or means nothing, still give a
// defined polygon.
void TestNfp::tightFitsOfHostileOutlines()
{
    QFETCH(KNestOutline, a);
    QFETCH(KNestOutline, b);
    const NfpEntry n = outerNfp(a, b);
    for (const QPointF& p : n.vertices())
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
}

// Random non-convex pairs, each shape also with itself turned by several
// angles, straight from the exact engine and through the cache's items
// (with its rotation twins): positions on the NFP boundary and just
// outside it never overlap, positions just inside do.
void TestNfp::boundaryPlacements()
{
    std::mt19937 rng(1444);
    const auto list = nonConvexShapes(rng);
    const double angles[] = {0.0, 37.5, 90.0, 180.0, 253.0};
    BoundaryStats stats;
    for (const auto& fa : list) {
        for (const auto& fb : list) {
            const bool self = fa.first == fb.first;
            for (double angle : angles) {
                if (!self && angle != 0.0 && angle != 90.0)
                    continue;
                const KNestOutline b = rotatedOutline(fb.second, angle);
                const NfpEntry n = outerNfp(fa.second, b);
                QVERIFY2(!n.polygon.isEmpty(), qPrintable(fa.first + " / " + fb.first));
                const QString fault = checkBoundary(n, fa.second, b, referencePoint(b.outer), stats);
                QVERIFY2(fault.isEmpty(), qPrintable(QString("%1 / %2 at %3°: %4").arg(fa.first, fb.first).arg(angle).arg(fault)));
            }
        }
    }
    // The same through nest items: the cache stores the NFP once per pair of
    // keys and turns a twin for a pair of angles it has seen turned.
    KNestNfpCache::instance().clear();
    for (const auto& f : list) {
        if (!f.second.holes.isEmpty())
            continue;
        QVector<QPointF> pts;
        for (const KEdge& e : f.second.outer)
            pts.append(e.startPoint());
        const KNestItem base = KNestPartBasic::create(f.first, closedPolyline(pts), {}, 0.0, false);
        QVERIFY(base);
        for (double first : {0.0, 90.0}) {
            const KNestItem fixed = base->rotated(QPointF(0, 0), first)->translated(QPointF(200, 100));
            for (double angle : angles) {
                const KNestItem moving = base->rotated(QPointF(3, -2), first + angle);
                const NfpEntry n = KNestNfpCache::instance().outerNfp(fixed, moving);
                QVERIFY(!n.polygon.isEmpty());
                const QString fault = checkBoundary(n, fixed->outline(), moving->outline(), moving->referencePoint(), stats);
                QVERIFY2(fault.isEmpty(), qPrintable(QString("item %1 at %2° and %3°: %4").arg(f.first).arg(first).arg(first + angle).arg(fault)));
            }
        }
    }
    QVERIFY(KNestNfpCache::instance().statistics().twins > 0);
    QVERIFY(stats.onBoundary > 2000);
    QVERIFY(stats.justInside > 500);
    QVERIFY(stats.justOutside > 500);
}

// The sampling engine's outer loop covers the same region as the exact
// engine's boundary: line-edge outlines sample to their own vertices.
void TestNfp::enginesAgree()
{
    std::mt19937 rng(7);
    const auto list = shapes(rng);
    for (const auto& fa : list) {
        for (const auto& fb : list) {
            const NfpEntry exact = outerNfp(fa.second, fb.second);
            KNestShapeBlock block{fa.second.outer, {}};
            const NfpPolygons sampled = nfpOuterLoop(block, fb.second.outer);
            QVERIFY(!sampled.outline.isEmpty());
            const double ea = polygonArea(exact.polygon);
            const double sa = polygonArea(sampled.outline);
            QVERIFY2(std::fabs(ea - sa) <= 1e-3 * ea + 1e-3,
                     qPrintable(QString("%1 / %2: %3 against %4").arg(fa.first, fb.first).arg(ea).arg(sa)));
            // Every vertex of one lies on the boundary of the other.
            for (const QPointF& p : sampled.outline)
                QVERIFY(boundaryDistance({exact.polygon}, p) < 1e-4);
        }
    }
}

void TestNfp::innerNfpCases_data()
{
    QTest::addColumn<KNestOutline>("sheet");
    QTest::addColumn<KNestOutline>("part");
    QTest::addColumn<int>("rings");
    QTest::addColumn<QRectF>("firstRing");

    const KNestOutline sheet = outline({QPointF(0, 0), QPointF(100, 0), QPointF(100, 50), QPointF(0, 50)});
    const KNestOutline part = outline({QPointF(0, 0), QPointF(10, 0), QPointF(10, 5), QPointF(0, 5)});
    QTest::newRow("fits") << sheet << part << 1 << QRectF(0, 0, 90, 45);
    QTest::newRow("too large") << sheet
                               << outline({QPointF(0, 0), QPointF(200, 0), QPointF(200, 80), QPointF(0, 80)}) << 0
                               << QRectF();
    const KNestOutline holed = outline({QPointF(0, 0), QPointF(100, 0), QPointF(100, 50), QPointF(0, 50)},
                                       {{QPointF(40, 20), QPointF(40, 30), QPointF(60, 30), QPointF(60, 20)}});
    QTest::newRow("hole inside the region") << holed << part << 2 << QRectF();
}

void TestNfp::innerNfpCases()
{
    QFETCH(KNestOutline, sheet);
    QFETCH(KNestOutline, part);
    QFETCH(int, rings);
    QFETCH(QRectF, firstRing);
    const NfpEntry n = sheet.innerNfp(part.outer);
    QVERIFY(n.polygon.isEmpty());
    QCOMPARE(n.rings.size(), rings);
    if (!firstRing.isNull())
        QCOMPARE(n.rings.first().boundingRect(), firstRing);
}

// The inner NFP keeps a part inside the sheet and out of its holes.
void TestNfp::innerNfpProperties()
{
    std::mt19937 rng(16);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const KNestOutline sheets[] = {
        outline({QPointF(0, 0), QPointF(120, 0), QPointF(120, 60), QPointF(0, 60)},
                {{QPointF(30, 20), QPointF(30, 40), QPointF(50, 40), QPointF(50, 20)},
                 {QPointF(80, 10), QPointF(80, 30), QPointF(95, 30)}}),
        outline(letterShape(1, 80)),
    };
    const auto parts = shapes(rng);
    int inside = 0, outside = 0;
    for (const KNestOutline& sheet : sheets) {
        for (const auto& part : parts) {
            const NfpEntry n = sheet.innerNfp(part.second.outer);
            const QRectF box = sheet.outer.boundingRect().adjusted(-10, -10, 10, 10);
            const QPointF rb = referencePoint(part.second.outer);
            KNestOutline body = part.second;
            body.holes.clear();
            for (int k = 0; k < 200; ++k) {
                const QPointF p(box.left() + unit(rng) * box.width(), box.top() + unit(rng) * box.height());
                if (!n.rings.isEmpty() && boundaryDistance(n.rings, p) < 0.05)
                    continue;
                const double out = areaOutside(sheet, body, p - rb);
                if (insideEntry(n, p)) {
                    ++inside;
                    QVERIFY2(out < 1e-6, qPrintable(QString("%1 at (%2, %3) leaves the sheet by %4")
                                                        .arg(part.first).arg(p.x()).arg(p.y()).arg(out)));
                } else {
                    ++outside;
                    QVERIFY2(out > 1e-6, qPrintable(QString("%1 at (%2, %3) fits but lies outside the region")
                                                        .arg(part.first).arg(p.x()).arg(p.y())));
                }
            }
        }
    }
    QVERIFY(inside > 200);
    QVERIFY(outside > 200);
}

void TestNfp::hostileOutlines_data()
{
    QTest::addColumn<KNestOutline>("a");
    QTest::addColumn<bool>("hasPolygon");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << KNestOutline() << false;
    QTest::newRow("one point") << outline({QPointF(1, 1)}) << false;
    QTest::newRow("two points") << outline({QPointF(0, 0), QPointF(5, 0)}) << false;
    QTest::newRow("collinear") << outline({QPointF(0, 0), QPointF(5, 0), QPointF(10, 0)}) << false;
    QTest::newRow("repeated vertices") << outline({QPointF(0, 0), QPointF(0, 0), QPointF(10, 0), QPointF(10, 0),
                                                   QPointF(10, 10), QPointF(0, 10)})
                                       << true;
    // A bow tie crosses itself: the hull stands in for it.
    QTest::newRow("self-crossing") << outline({QPointF(0, 0), QPointF(10, 10), QPointF(10, 0), QPointF(0, 10)}) << true;
    QTest::newRow("nan") << outline({QPointF(0, 0), QPointF(nan, 0), QPointF(10, 10)}) << false;
    QTest::newRow("inf") << outline({QPointF(0, 0), QPointF(inf, 0), QPointF(10, 10)}) << false;
    QTest::newRow("huge") << outline({QPointF(0, 0), QPointF(1e300, 0), QPointF(1e300, 1e300)}) << false;
}

void TestNfp::hostileOutlines()
{
    QFETCH(KNestOutline, a);
    QFETCH(bool, hasPolygon);
    const KNestOutline b = outline({QPointF(0, 0), QPointF(3, 0), QPointF(3, 3), QPointF(0, 3)});
    const NfpEntry n1 = outerNfp(a, b);
    const NfpEntry n2 = outerNfp(b, a);
    QCOMPARE(!n1.polygon.isEmpty(), hasPolygon);
    QCOMPARE(!n2.polygon.isEmpty(), hasPolygon);
    for (const QPointF& p : n1.vertices())
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    // The sheet side and the sampling engine give defined results too.
    const NfpEntry inner = a.innerNfp(b.outer);
    for (const QPointF& p : inner.vertices())
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    KNestShapeBlock block{a.outer, a.holes};
    const NfpPolygons s = deepNestOuterNfp(block, b.outer, true);
    for (const QPointF& p : s.outline)
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    deepNestInnerNfp(block, KNestShapeBlock{b.outer, {}});
}

void TestNfp::sheetFrame()
{
    const KCutPath s = rect(0, 0, 100, 50);
    const KNestShapeBlock f = makeSheetFrame(s);
    auto near = [](const QRectF& a, const QRectF& b) {
        return std::fabs(a.left() - b.left()) < 1e-9 && std::fabs(a.top() - b.top()) < 1e-9
               && std::fabs(a.right() - b.right()) < 1e-9 && std::fabs(a.bottom() - b.bottom()) < 1e-9;
    };
    QVERIFY(near(f.outline.boundingRect(), QRectF(-10, -5, 120, 60)));
    QCOMPARE(f.holes.size(), 1);
    QCOMPARE(f.holes.first(), s);
    QVERIFY(near(nfpFrameContour(s).boundingRect(), QRectF(-10, -5, 120, 60)));
    // The sampling engine's inner NFP of a 10 x 5 part: one region of
    // positions 90 x 45 from the sheet's corner.
    const QList<QPolygonF> inner = deepNestInnerNfp(KNestShapeBlock{s, {}}, KNestShapeBlock{rect(0, 0, 10, 5), {}});
    QCOMPARE(inner.size(), 1);
    QVERIFY(std::fabs(polygonArea(inner.first()) - 90 * 45) < 1e-3);
    QVERIFY(deepNestInnerNfp(KNestShapeBlock{s, {}}, KNestShapeBlock{rect(0, 0, 200, 80), {}}).isEmpty());
}

void TestNfp::samplingEngineHoles()
{
    KNestShapeBlock a{rect(0, 0, 100, 100), {rect(10, 10, 80, 80).reversed()}};
    const NfpPolygons n = deepNestOuterNfp(a, rect(0, 0, 10, 10), false);
    QCOMPARE(n.holes.size(), 1);
    QVERIFY(std::fabs(polygonArea(n.holes.first()) - 70 * 70) < 1e-3);
    // The material is pulled back by the edge tolerance on each side.
    const QRectF box = n.outline.boundingRect();
    for (const auto& [got, want] : {std::pair<double, double>{box.left(), -10}, {box.top(), -10}, {box.right(), 100},
                                    {box.bottom(), 100}})
        QVERIFY2(std::fabs(got - want) <= 2 * regionEdgeTolerance + 1e-9,
                 qPrintable(QStringLiteral("%1 for %2").arg(got, 0, 'g', 12).arg(want)));
}

void TestNfp::joinEntities()
{
    QList<KEntityHandle> lines;
    const QPointF sq[4] = {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    // Shuffled order and mixed directions.
    const int order[4] = {2, 0, 3, 1};
    for (int k : order) {
        const QPointF a = sq[k], b = sq[(k + 1) % 4];
        const QPointF f = k % 2 ? b : a, t = k % 2 ? a : b;
        lines.append(KEntityHandle(new KEntityLine(f.x(), f.y(), t.x(), t.y())));
    }
    const QList<KEntityHandle> joined = joinEntitiesIntoPolylines(lines, 0.001);
    QCOMPARE(joined.size(), 1);
    QVERIFY(joined.first()->testState(KEntity::ClosedState));
    QCOMPARE(joined.first()->cutPath().size(), 4);
    QVERIFY(joinEntitiesIntoPolylines({}, 0.001).isEmpty());
    // A gap wider than the tolerance is not closed.
    const QList<KEntityHandle> apart = joinEntitiesIntoPolylines(
        QList<KEntityHandle>{KEntityHandle(new KEntityLine(0, 0, 1, 0)), KEntityHandle(new KEntityLine(1.002, 0, 2, 0))},
        0.001);
    QCOMPARE(apart.size(), 2);
}

QTEST_MAIN(TestNfp)
#include "test_nfp.moc"
