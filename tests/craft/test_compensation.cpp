// Kerf compensation and the carrying over of craft onto the compensated
// edges: rectangles and circles by hand, the narrow shape that cannot be
// shrunk, open lines, split offsets, and a randomised comparison with
// Clipper's offsets of the same contours.

#include "crafttestsupport.h"

#include "craft/kcompensation.h"
#include "craft/ksimpleoutline_p.h"
#include "geometry/offset/koffsetengine.h"
#include "geometry/offset/kparalleloffset.h"
#include "geometry/offset/kselfcrossing.h"

#include <polyclipping/clipper.hpp>

#include <QtMath>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

using namespace crafttest;

namespace {

const double qnan = std::numeric_limits<double>::quiet_NaN();

// Rows of the random comparison of grown convex polygons with the engine.
constexpr int kRows = 60000;

KEdgeChain rectChain(double w, double h, bool clockwise)
{
    if (clockwise)
        return polygon({{0, 0}, {0, h}, {w, h}, {w, 0}}, true, false);
    return polygon({{0, 0}, {w, 0}, {w, h}, {0, h}}, false, false);
}

CompensateCraftInfo cs(double l, bool round)
{
    CompensateCraftInfo c;
    c.l = l;
    c.r = round;
    return c;
}

double signedArea(const KCutPath &path)
{
    const std::vector<QPointF> pts = pathSamplePoints(path, 0.01);
    double sum = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        sum += pts[i].x() * pts[i + 1].y() - pts[i + 1].x() * pts[i].y();
    return sum / 2;
}

bool allFlagged(const std::vector<KEdge> &edges, KEdge::Flag f)
{
    for (const KEdge &e : edges)
        if (!e.hasFlag(f))
            return false;
    return !edges.empty();
}

// Largest distance from a sample of a to the polyline b (both closed).
double directedHausdorff(const std::vector<QPointF> &a, const std::vector<QPointF> &b)
{
    double worst = 0;
    for (const QPointF &p : a) {
        double best = std::numeric_limits<double>::max();
        for (size_t i = 0; i < b.size(); ++i) {
            const QPointF s = b[i], t = b[(i + 1) % b.size()];
            const QPointF d = t - s;
            const double len2 = d.x() * d.x() + d.y() * d.y();
            double u = len2 > 0 ? ((p.x() - s.x()) * d.x() + (p.y() - s.y()) * d.y()) / len2 : 0;
            u = std::clamp(u, 0.0, 1.0);
            const QPointF q = s + u * d;
            best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

std::vector<QPointF> densified(const std::vector<QPointF> &ring, double step)
{
    std::vector<QPointF> out;
    for (size_t i = 0; i < ring.size(); ++i) {
        const QPointF s = ring[i], t = ring[(i + 1) % ring.size()];
        const int n = std::max(1, int(std::hypot(t.x() - s.x(), t.y() - s.y()) / step));
        for (int k = 0; k < n; ++k)
            out.push_back(s + (t - s) * (double(k) / n));
    }
    return out;
}

// Clipper's offset of the closed polygon, the result ring of the largest area,
// at the given grid steps to the millimetre.
std::vector<QPointF> clipperOffset(const std::vector<QPointF> &points, double d, bool round, double scale = 1e4)
{
    ClipperLib::Path path;
    for (const QPointF &p : points)
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p.x() * scale)),
                                            ClipperLib::cInt(std::llround(p.y() * scale))));
    ClipperLib::ClipperOffset offset(500.0, 0.001 * scale);
    offset.AddPath(path, round ? ClipperLib::jtRound : ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, d * scale);
    std::vector<QPointF> best;
    double bestArea = 0;
    for (const ClipperLib::Path &p : out) {
        const double a = std::abs(ClipperLib::Area(p));
        if (a > bestArea) {
            bestArea = a;
            best.clear();
            for (const ClipperLib::IntPoint &q : p)
                best.emplace_back(double(q.X) / scale, double(q.Y) / scale);
        }
    }
    return best;
}

// Smallest distance from a point of a to the closed polyline b.
double closestApproach(const std::vector<QPointF> &a, const std::vector<QPointF> &b)
{
    double best = std::numeric_limits<double>::max();
    for (const QPointF &p : a) {
        for (size_t i = 0; i < b.size(); ++i) {
            const QPointF s = b[i], t = b[(i + 1) % b.size()];
            const QPointF d = t - s;
            const double len2 = d.x() * d.x() + d.y() * d.y();
            const double u = len2 > 0 ? std::clamp(((p.x() - s.x()) * d.x() + (p.y() - s.y()) * d.y()) / len2, 0.0, 1.0) : 0;
            const QPointF q = s + u * d;
            best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
    }
    return best;
}

// A closed chain of lines and arcs from rows of (x, y, bulge).
KEdgeChain bulgeChain(const QVector<QVector<double>> &rows)
{
    KBulgePolyline p(true);
    for (const QVector<double> &r : rows)
        p.addVertex(r[0], r[1], r[2]);
    return chainOf(bulgePolylineToEdges(p), KEdgeChain::Closed);
}

double ringArea(const std::vector<QPointF> &pts)
{
    double sum = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPointF a = pts[i], b = pts[(i + 1) % pts.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum / 2);
}

using Outline = std::vector<std::pair<qint64, qint64>>;

ClipperLib::Path clipperPath(const Outline &points)
{
    ClipperLib::Path path;
    for (const auto &p : points)
        path.emplace_back(p.first, p.second);
    return path;
}

// Clipper's union of the outline with the positive fill rule, as the
// square-corner offset takes it; false when Clipper refuses the points.
bool clipperUnion(const ClipperLib::Path &path, ClipperLib::Paths &out)
{
    out.clear();
    try {
        ClipperLib::Clipper c;
        c.AddPath(path, ClipperLib::ptSubject, true);
        return c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
    } catch (const std::exception &) {
        return false;
    }
}

QString pathText(const ClipperLib::Paths &paths)
{
    QStringList rings;
    for (const ClipperLib::Path &r : paths) {
        QStringList pts;
        for (const ClipperLib::IntPoint &q : r)
            pts << QStringLiteral("(%1,%2)").arg(q.X).arg(q.Y);
        rings << pts.join(QLatin1Char(' '));
    }
    return rings.join(QStringLiteral(" | "));
}

// Empty when the loops are the same bit for bit (closed flags, every
// coordinate and bulge), else where they first differ.
QString loopsDiffer(const std::vector<KBulgePolyline> &a, const std::vector<KBulgePolyline> &b)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 loops against %2").arg(a.size()).arg(b.size());
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].closed != b[i].closed || a[i].size() != b[i].size())
            return QStringLiteral("loop %1: %2 vertices (closed %3) against %4 (closed %5)")
                .arg(i).arg(a[i].size()).arg(a[i].closed).arg(b[i].size()).arg(b[i].closed);
        for (std::size_t k = 0; k < a[i].size(); ++k) {
            const KBulgeVertex &u = a[i][k], &v = b[i][k];
            if (!same(u.x, v.x) || !same(u.y, v.y) || !same(u.bulge, v.bulge))
                return QStringLiteral("loop %1 vertex %2: (%3, %4, %5) against (%6, %7, %8)")
                    .arg(i).arg(k).arg(u.x, 0, 'g', 17).arg(u.y, 0, 'g', 17).arg(u.bulge, 0, 'g', 17)
                    .arg(v.x, 0, 'g', 17).arg(v.y, 0, 'g', 17).arg(v.bulge, 0, 'g', 17);
        }
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Outline)
Q_DECLARE_METATYPE(KBulgePolyline)

class TestCompensation : public QObject
{
    Q_OBJECT

private slots:
    void rectangle_data();
    void rectangle();
    void tinyOffsetKeepsEdges();
    void circle_data();
    void circle();
    void narrowShapeCannotShrink_data();
    void narrowShapeCannotShrink();
    void openLine();
    void splitOffsetGivesEveryLoop_data();
    void splitOffsetGivesEveryLoop();
    void badOffsetRefused();
    void cutPathReportsFailure();
    void selfCrossingContourKeepsTheKerf_data();
    void selfCrossingContourKeepsTheKerf();
    void randomSelfCrossingNeverCutsIn();
    void fineContourStaysJoined_data();
    void fineContourStaysJoined();
    void longArcsReachTheEngineHalved();
    void edgeAndPathRoadsAgree_data();
    void edgeAndPathRoadsAgree();
    void agreesWithClipper_data();
    void agreesWithClipper();

    void jointKeepsItsFraction();
    void cornerStartPoint_data();
    void cornerStartPoint();
    void verticesStayVertices();
    void collidingJointsKeepShorterLead();
    void coolPointsMergeOrGo();
    void mitreCorner();
    void hopelessShrinkRefusedQuickly_data();
    void hopelessShrinkRefusedQuickly();
    void shrinkNearTheBoundStillTakes_data();
    void shrinkNearTheBoundStillTakes();
    void hugeDenseContoursSquareCorners_data();
    void hugeDenseContoursSquareCorners();
    void longDetoursAgreeWithClipper_data();
    void longDetoursAgreeWithClipper();
    void simpleOutlineIsItsOwnUnion_data();
    void simpleOutlineIsItsOwnUnion();
    void simpleOutlineAgreesWithUnion();
    void smallSquareCornerContours_data();
    void smallSquareCornerContours();
    void plainlyConvexMeetsItselfNowhere_data();
    void plainlyConvexMeetsItselfNowhere();
    void randomPlainlyConvexMeetItselfNowhere();
    void grownConvexIsTheEngineOffset_data();
    void grownConvexIsTheEngineOffset();
    void randomGrownConvexIsTheEngineOffset();
    void roundCornersJoinedAtEveryScale_data();
    void roundCornersJoinedAtEveryScale();
};

void TestCompensation::edgeAndPathRoadsAgree_data()
{
    QTest::addColumn<QVector<QVector<double>>>("rows");
    QTest::addColumn<double>("l");
    QVector<QVector<double>> decagon, star;
    for (int i = 0; i < 10; ++i) {
        const double phi = 2 * M_PI * i / 10;
        decagon.append({5 * std::cos(phi), 5 * std::sin(phi), 0});
        const double r = i % 2 ? 2.0 : 5.0;
        star.append({r * std::cos(phi), r * std::sin(phi), 0});
    }
    const QList<QPair<const char *, QVector<QVector<double>>>> shapes{
        {"square", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
        {"square, a corner twice", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
        {"decagon", decagon},
        {"star", star},
        {"slot of half circles", {{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 1}}},
        {"arc over half a turn", {{0, 0, 2}, {10, 0, 0}}},
        {"figure-eight", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}},
        {"spike", {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {16, 4, 0}, {10, 4, 0}, {10, 10, 0}, {0, 10, 0}}},
        // A shrink by more than half its neck parts it into a small and a
        // large loop.
        {"dumbbell", {{12, 2, 0}, {18, 2, 0}, {18, 8, 0}, {12, 8, 0}, {12, 5.5, 0}, {10, 5.5, 0}, {10, 10, 0},
                      {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 4.5, 0}, {12, 4.5, 0}}},
        {"dumbbell from the large end", {{0, 0, 0}, {10, 0, 0}, {10, 4.5, 0}, {12, 4.5, 0}, {12, 2, 0}, {18, 2, 0},
                                         {18, 8, 0}, {12, 8, 0}, {12, 5.5, 0}, {10, 5.5, 0}, {10, 10, 0}, {0, 10, 0}}},
        {"NaN vertex", {{0, 0, 0}, {10, qnan, 0}, {10, 10, 0}, {0, 10, 0}}},
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto &shape : shapes) {
        for (double l : {0.1, -0.1, -0.6, 1.5, -3.0, 1000.0, -1000.0, 1e-9, qnan, inf, -inf, 2000.0})
            QTest::addRow("%s, %g", shape.first, l) << shape.second << l;
    }
}

// Round corners through the chain's edges give the loop that the path road
// (every loop as a cut path, the largest kept) gives, edge for edge, or
// nothing where it fails; offsets that are no number or beyond a metre are
// refused, and one below the geometric zero keeps the edges.
void TestCompensation::edgeAndPathRoadsAgree()
{
    QFETCH(QVector<QVector<double>>, rows);
    QFETCH(double, l);
    const KEdgeChain chain = bulgeChain(rows);
    const std::vector<KEdge> edges = chain.compensated(cs(l, true), 0.001);
    if (!std::isfinite(l) || std::abs(l) > 1000.0) {
        QVERIFY(edges.empty());
        return;
    }
    if (std::abs(l) < 1e-8) {
        // The same numbers, a coordinate that is no number included.
        auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        QCOMPARE(edges.size(), chain.edges.size());
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const KEdge &a = edges[i], &b = chain.edges[i];
            QCOMPARE(a.flags(), b.flags());
            QVERIFY(same(a.x1(), b.x1()) && same(a.y1(), b.y1()) && same(a.x2(), b.x2()) && same(a.y2(), b.y2())
                    && same(a.sweep(), b.sweep()));
        }
        return;
    }
    bool failed = false;
    const KCutPath path = compensateClosedPath(chain.toCutPath(), l, &failed);
    QCOMPARE(edges.empty(), failed);
    if (!failed) {
        QVERIFY(path.toEdgeVector() == edges);
        QVERIFY(allFlagged(edges, KEdge::Offset));
    }
}

void TestCompensation::rectangle_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<bool>("round");
    QTest::addColumn<double>("l");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<double>("area");
    for (int cw = 0; cw < 2; ++cw) {
        const char *dir = cw ? "cw" : "ccw";
        QTest::newRow(qPrintable(QStringLiteral("%1 square +1").arg(dir)))
            << bool(cw) << false << 1.0 << QRectF(-1, -1, 22, 12) << 264.0;
        QTest::newRow(qPrintable(QStringLiteral("%1 square -1").arg(dir)))
            << bool(cw) << false << -1.0 << QRectF(1, 1, 18, 8) << 144.0;
        QTest::newRow(qPrintable(QStringLiteral("%1 round +1").arg(dir)))
            << bool(cw) << true << 1.0 << QRectF(-1, -1, 22, 12) << 200.0 + 60.0 + M_PI;
        QTest::newRow(qPrintable(QStringLiteral("%1 round -1").arg(dir)))
            << bool(cw) << true << -1.0 << QRectF(1, 1, 18, 8) << 144.0;
    }
}

void TestCompensation::rectangle()
{
    QFETCH(bool, clockwise);
    QFETCH(bool, round);
    QFETCH(double, l);
    QFETCH(QRectF, bounds);
    QFETCH(double, area);
    const KEdgeChain chain = rectChain(20, 10, clockwise);
    const std::vector<KEdge> e = chain.compensated(cs(l, round), 0.001);
    QVERIFY(!e.empty());
    QVERIFY(allFlagged(e, KEdge::Offset));
    const KCutPath path(e);
    QCOMPARE(firstBreak(path, 1e-9), -1);
    QVERIFY(path.isClosed(1e-9));
    const QRectF got = path.boundingRect();
    QVERIFY2(std::abs(got.left() - bounds.left()) < 1e-6 && std::abs(got.right() - bounds.right()) < 1e-6
                 && std::abs(got.top() - bounds.top()) < 1e-6 && std::abs(got.bottom() - bounds.bottom()) < 1e-6,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.left()).arg(got.top()).arg(got.right()).arg(got.bottom())));
    // Arcs sampled at 0.01 give inscribed polygons: a little less area.
    QVERIFY2(std::abs(std::abs(signedArea(path)) - area) < 0.01, qPrintable(QString::number(signedArea(path))));
    // In the chain's own direction.
    QCOMPARE(signedArea(path) < 0, clockwise);
    if (!round)
        QCOMPARE(int(e.size()), 4);
}

void TestCompensation::tinyOffsetKeepsEdges()
{
    const KEdgeChain chain = rectChain(20, 10, false);
    for (bool round : {false, true}) {
        const std::vector<KEdge> e = chain.compensated(cs(5e-9, round), 0.001);
        QVERIFY(e == chain.edges);
    }
    KCraftMap none;
    QCOMPARE(chain.compensatedPath(none, 0.001), chain.toCutPath());
}

void TestCompensation::circle_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("l");
    QTest::addColumn<double>("radius"); // 0: no edges
    for (int cw = 0; cw < 2; ++cw) {
        const char *dir = cw ? "cw" : "ccw";
        QTest::newRow(qPrintable(QStringLiteral("%1 +0.5").arg(dir))) << bool(cw) << 0.5 << 10.5;
        QTest::newRow(qPrintable(QStringLiteral("%1 -10").arg(dir))) << bool(cw) << -10.0 << 0.0;
        QTest::newRow(qPrintable(QStringLiteral("%1 -10.5").arg(dir))) << bool(cw) << -10.5 << 0.0;
        QTest::newRow(qPrintable(QStringLiteral("%1 -9.5").arg(dir))) << bool(cw) << -9.5 << 0.5;
    }
}

void TestCompensation::circle()
{
    QFETCH(bool, clockwise);
    QFETCH(double, l);
    QFETCH(double, radius);
    const KEdgeChain chain = chainOf({arc(3, 4, 10, 0.25, clockwise ? -2 * M_PI : 2 * M_PI)},
                                     quint8(KEdgeChain::Closed | (clockwise ? KEdgeChain::Clockwise : 0)));
    const std::vector<KEdge> e = chain.compensated(cs(l, false), 0.001);
    if (radius == 0.0) {
        QVERIFY(e.empty());
        KCraftMap craft;
        setCraftCompensate(craft, cs(l, false));
        QCOMPARE(chain.compensatedPath(craft, 0.001), chain.toCutPath());
        return;
    }
    QCOMPARE(int(e.size()), 1);
    QVERIFY(e[0].isArc() && e[0].hasFlag(KEdge::Offset));
    QCOMPARE(e[0].radius(), radius);
    QCOMPARE(e[0].sweep(), clockwise ? -2 * M_PI : 2 * M_PI);
    QCOMPARE(e[0].startAngle(), 0.25);
}

void TestCompensation::narrowShapeCannotShrink_data()
{
    QTest::addColumn<bool>("round");
    QTest::newRow("round corners") << true;
    QTest::newRow("square corners") << false;
}

void TestCompensation::narrowShapeCannotShrink()
{
    QFETCH(bool, round);
    const KEdgeChain chain = rectChain(20, 1, false);
    if (round)
        QTest::ignoreMessage(QtInfoMsg, "补偿失败");
    QVERIFY(chain.compensated(cs(-1, round), 0.001).empty());
    // Half the width is still too much; a little less works.
    QVERIFY(!chain.compensated(cs(-0.4, round), 0.001).empty());
}

void TestCompensation::openLine()
{
    // An open line's chain carries the clockwise bit: l > 0 goes left.
    const KEdgeChain chain = chainOf({line(0, 0, 10, 0)}, KEdgeChain::Clockwise);
    const std::vector<KEdge> e = chain.compensated(cs(1, false), 0.001);
    QCOMPARE(int(e.size()), 1);
    QVERIFY(near(e[0].startPoint(), QPointF(0, 1)));
    QVERIFY(near(e[0].endPoint(), QPointF(10, 1)));
    const std::vector<KEdge> right = chain.compensated(cs(-1, true), 0.001);
    QVERIFY(near(right[0].startPoint(), QPointF(0, -1)));
}

void TestCompensation::splitOffsetGivesEveryLoop_data()
{
    QTest::addColumn<bool>("round");
    QTest::newRow("round corners") << true;
    QTest::newRow("square corners") << false;
}

void TestCompensation::splitOffsetGivesEveryLoop()
{
    QFETCH(bool, round);
    // Two boxes, 20 and 10 wide, joined by a neck 1 high: shrinking by 1
    // leaves two loops; the bigger box's remains.
    const KEdgeChain chain = polygon({{0, 0}, {20, 0}, {20, 9}, {30, 9}, {30, 0}, {40, 0}, {40, 10}, {30, 10},
                                      {30, 10}, {20, 10}, {20, 20}, {0, 20}},
                                     false, false);
    const KEdgeChain dumbbell = polygon({{0, 0}, {20, 0}, {20, 9}, {25, 9}, {25, 4}, {35, 4}, {35, 16}, {25, 16},
                                         {25, 11}, {20, 11}, {20, 20}, {0, 20}},
                                        false, false);
    Q_UNUSED(chain)
    const std::vector<KEdge> e = dumbbell.compensated(cs(-1.5, round), 0.001);
    QVERIFY(!e.empty());
    const QRectF box = KCutPath(e).boundingRect();
    // The single contour is the wider box, shrunk; with round corners the
    // concave corners at the neck become arcs that reach a little further
    // right.
    QVERIFY2(std::abs(box.left() - 1.5) < 1e-3 && box.right() > 18.5 - 1e-3 && box.right() < 19.0,
             qPrintable(QStringLiteral("%1 %2").arg(box.left()).arg(box.right())));
    // Every loop: the smaller box is a contour to cut as well, in the
    // direction of the chain.
    const std::vector<std::vector<KEdge>> loops = dumbbell.compensatedLoops(cs(-1.5, round), 0.001);
    QCOMPARE(int(loops.size()), 2);
    QList<QRectF> boxes;
    for (const std::vector<KEdge> &loop : loops) {
        QVERIFY(KCutPath(loop).area() > 10.0);
        QVERIFY(signedArea(KCutPath(loop)) > 0.0); // counter-clockwise, as the chain
        boxes.append(KCutPath(loop).boundingRect());
    }
    std::sort(boxes.begin(), boxes.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    QVERIFY(std::abs(boxes[0].left() - 1.5) < 1e-3);
    QVERIFY2(std::abs(boxes[1].right() - 33.5) < 1e-3 && std::abs(boxes[1].top() - 5.5) < 1e-3
                 && std::abs(boxes[1].bottom() - 14.5) < 1e-3 && boxes[1].left() > 26.0 && boxes[1].left() < 26.5 + 1e-3,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(boxes[1].left()).arg(boxes[1].top()).arg(boxes[1].right()).arg(boxes[1].bottom())));
}

void TestCompensation::badOffsetRefused()
{
    const KEdgeChain chain = rectChain(20, 10, false);
    for (double bad : {qnan, std::numeric_limits<double>::infinity()}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("补偿失败.*")));
        QVERIFY(chain.compensated(cs(bad, true), 0.001).empty());
    }
    // A tolerance that is no number still samples the arcs.
    const KEdgeChain round = chainOf({arc(0, 0, 5, 0, 2 * M_PI)}, KEdgeChain::Closed);
    QVERIFY(!chainSamplePoints(round.edges, qnan).empty());
    QVERIFY(chainSamplePoints(round.edges, 0.0).size() < 100000);
    QVERIFY(chainSamplePoints({}, 0.01).empty());
}

void TestCompensation::cutPathReportsFailure()
{
    const KEdgeChain chain = chainOf({arc(0, 0, 10, 0, 2 * M_PI)}, KEdgeChain::Closed);
    KCraftMap craft;
    setCraftCompensate(craft, cs(-12, false));
    bool failed = false;
    QCOMPARE(chain.craftCutPath(craft, &failed), chain.toCutPath());
    QVERIFY(failed);
    setCraftCompensate(craft, cs(1, false));
    const KCutPath grown = chain.craftCutPath(craft, &failed);
    QVERIFY(!failed);
    QCOMPARE(grown.first().radius(), 11.0);
}

void TestCompensation::selfCrossingContourKeepsTheKerf_data()
{
    QTest::addColumn<QVector<QVector<double>>>("contour");
    QTest::addColumn<double>("l");
    QTest::addColumn<bool>("loop"); // false: no sound loop, compensation fails
    QTest::addColumn<bool>("squareLoop"); // the same with square corners

    // Stars whose arcs bulge back across the side next to them. Sliced as a
    // simple contour, the growth of the first by 0.2 came back as a loop that
    // passes 0.14 um from the contour, the second's by 10.34 one that passes
    // 1.7 um from it: the beam would have cut across the lobe of the
    // crossing. Round the outside of such a contour no loop keeps the kerf
    // from every part of it (the offset would have to change sides at the
    // crossing); inside, the loops do. The mitred offset of square corners
    // runs over the contour round the outside too; inside, its rings keep
    // the kerf (the earlier polygon buffer's ring for the large shrink came
    // 20 um inside it and was refused).
    const QVector<QVector<double>> star{{31.739, -15.2604, 0.3331}, {33.9095, -88.1595, 0},
                                        {-2.9957, -38.5088, -0.4897}, {-23.8599, -19.7847, 0},
                                        {-74.9404, 7.4224, 0.1642},   {-20.843, 13.7476, 0.2987},
                                        {-23.1564, 49.1217, 0},       {42.4892, 76.2973, 0},
                                        {89.9035, 20.5014, 0}};
    const QVector<QVector<double>> star2{
        {98.7316, 3.7288, 0},      {25.1854, 14.7118, 0},     {26.4332, 28.5312, 0},      {29.9533, 60.9211, 0},
        {35.1052, 84.5273, 0},     {-3.6406, 94.6109, -0.4244}, {-15, 40.8268, 0},        {-24.6596, 41.6609, 0},
        {-22.0368, 15.1372, 0},    {-72.2225, 28.2839, -0.0082}, {-24.03, 6.2977, -0.2997}, {-55.5571, -5.0445, -0.0338},
        {-20.4864, -9.6738, 0},    {-19.4202, -19.6146, 0},   {-17.7896, -29.5047, 0},    {-32.1559, -88.2982, 0.224},
        {2.3814, -85.1389, 0},     {34.6925, -83.935, 0.1934}, {35.6614, -71.342, 0},     {39.4711, -37.3037, 0},
        {46.6837, -21.9642, -0.0375}, {55.0598, -13.3713, 0}};
    const QVector<QVector<double>> eight{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}};
    // The figure-eight drawn through many corners: a contour of straight
    // sides only is tested for meeting itself through its corners.
    QVector<QVector<double>> manyEight;
    for (int i = 0; i < 120; ++i) {
        const double t = 2.0 * M_PI * i / 120.0;
        manyEight.append({20.0 * std::sin(t), 10.0 * std::sin(2.0 * t), 0.0});
    }
    QTest::newRow("many-corner figure-eight, kerf") << manyEight << 0.2 << true << false;
    QTest::newRow("many-corner figure-eight, other side") << manyEight << -0.2 << true << true;
    QTest::newRow("star, large shrink") << star << -21.1104 << true << true;
    QTest::newRow("star, kerf shrink") << star << -0.2 << true << true;
    QTest::newRow("star, kerf growth") << star << 0.2 << false << false;
    QTest::newRow("second star, large growth") << star2 << 10.3351 << false << false;
    QTest::newRow("second star, kerf shrink") << star2 << -0.2 << true << true;
    QTest::newRow("figure-eight, kerf") << eight << 0.2 << true << false;
    QTest::newRow("figure-eight, other side") << eight << -0.2 << true << true;
}

void TestCompensation::selfCrossingContourKeepsTheKerf()
{
    QFETCH(QVector<QVector<double>>, contour);
    QFETCH(double, l);
    QFETCH(bool, loop);
    QFETCH(bool, squareLoop);
    const KEdgeChain chain = bulgeChain(contour);
    std::vector<QPointF> drawn = pathSamplePoints(chain.toCutPath(), 1e-4);
    drawn.pop_back();
    // Square corners: the mitred buffer's ring, when one keeps the kerf (the
    // buffer works on the contour's points at the chord tolerance).
    const std::vector<KEdge> square = chain.compensated(cs(l, false), 0.001);
    QCOMPARE(!square.empty(), squareLoop);
    if (squareLoop) {
        QCOMPARE(firstBreak(KCutPath(square), 1e-6), -1);
        const double closest = closestApproach(densified(pathSamplePoints(KCutPath(square), 1e-4), 0.1), drawn);
        QVERIFY2(closest > std::abs(l) - 2e-3, qPrintable(QString::number(closest)));
    }

    if (!loop)
        QTest::ignoreMessage(QtInfoMsg, "补偿失败");
    const std::vector<KEdge> e = chain.compensated(cs(l, true), 0.001);
    QCOMPARE(!e.empty(), loop);
    if (!loop) {
        // The cut path falls back to the contour and says so.
        KCraftMap craft;
        setCraftCompensate(craft, cs(l, true));
        bool failed = false;
        QTest::ignoreMessage(QtInfoMsg, "补偿失败");
        QCOMPARE(chain.craftCutPath(craft, &failed), chain.toCutPath());
        QVERIFY(failed);
        return;
    }
    QCOMPARE(firstBreak(KCutPath(e), 1e-6), -1);
    QVERIFY(allFlagged(e, KEdge::Offset));
    const double closest = closestApproach(densified(pathSamplePoints(KCutPath(e), 1e-4), 0.05), drawn);
    QVERIFY2(closest > std::abs(l) - 1e-3, qPrintable(QString::number(closest)));
}

// Random polygons of 3 to 8 vertices scattered in a box (most of them cross
// themselves), some sides arcs, now and then a repeated vertex, a zero-length
// arc or a kerf that is no number; kerfs of 0.1 to 3 either way, with both
// corner types. A compensated contour keeps the kerf from every point of
// the drawn one; otherwise there is none.
void TestCompensation::randomSelfCrossingNeverCutsIn()
{
    std::mt19937 gen(21);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    const double bad[] = {qnan, std::numeric_limits<double>::infinity(), 1e300};
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    int kept = 0, failed = 0;
    for (int c = 0; c < 60; ++c) {
        QVector<QVector<double>> rows;
        const int n = std::uniform_int_distribution<int>(3, 8)(gen);
        for (int i = 0; i < n; ++i) {
            const double x = uniform(-30, 30), y = uniform(-30, 30);
            const double b = uniform(0, 1) < 0.3 ? uniform(-0.6, 0.6) : 0.0;
            rows.push_back({x, y, b});
            const double u = uniform(0, 1);
            if (u < 0.05)
                rows.push_back({x, y, 0.0}); // repeated
            else if (u < 0.1)
                rows.push_back({x, y, uniform(-0.9, 0.9)}); // zero-length arc
        }
        const KEdgeChain chain = bulgeChain(rows);
        double l = (uniform(0, 1) < 0.5 ? -1 : 1) * uniform(0.1, 3.0);
        const bool badKerf = uniform(0, 1) < 0.05;
        if (badKerf)
            l = bad[std::uniform_int_distribution<int>(0, 2)(gen)];
        std::vector<QPointF> drawn = pathSamplePoints(chain.toCutPath(), 1e-3);
        drawn.pop_back();
        for (const bool round : {true, false}) {
            const std::vector<KEdge> e = chain.compensated(cs(l, round), 0.001);
            if (badKerf) {
                QVERIFY(e.empty());
                continue;
            }
            if (e.empty()) {
                ++failed;
                continue;
            }
            ++kept;
            const double closest = closestApproach(densified(pathSamplePoints(KCutPath(e), 1e-3), 0.2), drawn);
            if (!(closest > std::abs(l) - 2e-3)) {
                qInstallMessageHandler(nullptr);
                QFAIL(qPrintable(QStringLiteral("case %1 (%2 corners), l %3: comes within %4 of the contour")
                                     .arg(c)
                                     .arg(round ? "round" : "square")
                                     .arg(l)
                                     .arg(closest)));
            }
        }
    }
    qInstallMessageHandler(nullptr);
    qInfo("%d compensated, %d refused", kept, failed);
}

void TestCompensation::fineContourStaysJoined_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("l");
    // Grown, a regular polygon of n sides gets a round join of l * 2pi/n at
    // every vertex: 63 nm for 1000 sides and 0.01, below the shortest edge
    // the contour keeps. Dropped with a gap, the loop was refused.
    QTest::newRow("1000 sides, grown by 0.01") << 1000 << 0.01;
    QTest::newRow("10000 sides, grown by 0.1") << 10000 << 0.1;
    QTest::newRow("1000 sides, shrunk by 0.01") << 1000 << -0.01;
}

void TestCompensation::fineContourStaysJoined()
{
    QFETCH(int, n);
    QFETCH(double, l);
    std::vector<QPointF> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(50 * std::cos(2 * M_PI * i / n), 50 * std::sin(2 * M_PI * i / n));
    const KEdgeChain chain = polygon(pts, false, false);
    const std::vector<KEdge> e = chain.compensated(cs(l, true), 0.001);
    QVERIFY(!e.empty());
    QCOMPARE(firstBreak(KCutPath(e), 1e-9), -1);
    QVERIFY(near(e.back().endPoint(), e.front().startPoint(), 1e-9));
    // The area of the polygon grown or shrunk by |l|: A + l P + pi l^2 for
    // round joins (the joins add up to one circle).
    const double side = 2 * 50 * std::sin(M_PI / n);
    const double area = n * 50 * 50 * std::sin(2 * M_PI / n) / 2;
    const double expected = area + l * n * side + (l > 0 ? M_PI * l * l : 0.0);
    QVERIFY2(std::abs(KCutPath(e).area() - expected) < 1e-3,
             qPrintable(QStringLiteral("%1 against %2").arg(KCutPath(e).area(), 0, 'g', 12).arg(expected, 0, 'g', 12)));
}

void TestCompensation::longArcsReachTheEngineHalved()
{
    // A D shape whose round side is three quarters of a turn.
    const double r = 10;
    const QPointF a(r * std::cos(-M_PI / 4), r * std::sin(-M_PI / 4));
    const QPointF b(r * std::cos(M_PI / 4 + M_PI), r * std::sin(M_PI / 4 + M_PI));
    KEdge big = KEdge::makeArc(QPointF(0, 0), r, -M_PI / 4 + 2 * M_PI, -1.5 * M_PI);
    Q_UNUSED(a)
    Q_UNUSED(b)
    const KEdgeChain d = chainOf({big, KEdge::makeLine(big.endPoint(), big.startPoint())},
                                 KEdgeChain::Closed | KEdgeChain::Clockwise);
    const std::vector<KEdge> e = d.compensated(cs(1, true), 0.001);
    QVERIFY(!e.empty());
    QVERIFY(KCutPath(e).area() > KCutPath(d.edges).area());
    QCOMPARE(firstBreak(KCutPath(e), 1e-6), -1);
}

void TestCompensation::agreesWithClipper_data()
{
    QTest::addColumn<bool>("round");
    QTest::newRow("round corners against round joins") << true;
    QTest::newRow("square corners against mitred joins") << false;
}

void TestCompensation::agreesWithClipper()
{
    QFETCH(bool, round);
    std::mt19937 gen(round ? 11 : 12);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    int compared = 0;
    for (int round_ = 0; round_ < 60; ++round_) {
        const int n = std::uniform_int_distribution<int>(3, 14)(gen);
        const bool clockwise = uniform(0, 1) < 0.5;
        std::vector<QPointF> pts;
        for (int i = 0; i < n; ++i) {
            const double phi = (clockwise ? -1 : 1) * 2 * M_PI * (i + uniform(0.2, 0.8)) / n;
            const double rr = uniform(30, 100);
            pts.emplace_back(rr * std::cos(phi), rr * std::sin(phi));
        }
        const KEdgeChain chain = polygon(pts, clockwise, false);
        const double d = (uniform(0, 1) < 0.5 ? -1 : 1) * uniform(0.1, 4);
        const std::vector<KEdge> e = chain.compensated(cs(d, round), 0.001);
        const std::vector<QPointF> reference = clipperOffset(pts, d, round);
        if (reference.empty()) {
            QVERIFY2(e.empty(), qPrintable(QString::number(round_)));
            continue;
        }
        QVERIFY2(!e.empty(), qPrintable(QStringLiteral("%1: d %2 cw %3").arg(round_).arg(d).arg(clockwise)));
        std::vector<QPointF> ours = pathSamplePoints(KCutPath(e), 0.001);
        ours.pop_back();
        const double areaOurs = ringArea(ours), areaRef = ringArea(reference);
        QVERIFY2(std::abs(areaOurs - areaRef) <= 1e-3 * areaRef + 0.05,
                 qPrintable(QStringLiteral("%1: area %2 against %3").arg(round_).arg(areaOurs).arg(areaRef)));
        const double h = std::max(directedHausdorff(densified(ours, 0.5), reference),
                                  directedHausdorff(densified(reference, 0.5), ours));
        QVERIFY2(h < 0.01, qPrintable(QStringLiteral("%1: Hausdorff %2").arg(round_).arg(h)));
        ++compared;
    }
    QVERIFY(compared > 30);
}

// ---- remapping ---------------------------------------------------------------------

void TestCompensation::jointKeepsItsFraction()
{
    const KEdgeChain chain = square(100);
    const std::vector<KEdge> grown = chain.compensated(cs(1, false), 0.001);
    EdgePosition at;
    at.idx = 1;
    at.p = 0.3;
    const EdgePosition to = chain.remapPosition(grown, at, cs(1, false));
    const QPointF p = grown[size_t(to.idx)].headToRatio(to.p).endPoint();
    QVERIFY2(near(p, QPointF(101, 30), 1e-3), qPrintable(str(p)));
    QVERIFY(std::abs(to.p - (31.0 / 102.0)) < 1e-3 || std::abs(to.p - (1 - 31.0 / 102.0)) < 1e-3);
}

void TestCompensation::cornerStartPoint_data()
{
    QTest::addColumn<bool>("round");
    QTest::newRow("square corners: the mitre corner") << false;
    QTest::newRow("round corners: the last equidistant edge") << true;
}

void TestCompensation::cornerStartPoint()
{
    QFETCH(bool, round);
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftCompensate(craft, cs(1, round));
    StartPointCraftInfo sp;
    sp.idx = 1;
    sp.p = 0.0; // the corner (100, 0)
    setCraftStartPoint(craft, sp);
    const std::vector<KEdge> grown = chain.compensated(cs(1, round), 0.001);
    const KCraftMap moved = chain.remapCraft(grown, craft, true, true, true);
    const StartPointCraftInfo to = craftStartPoint(moved);
    QVERIFY(to.p == 0.0 || to.p == 1.0);
    QVERIFY(std::abs(to.va - M_PI_2) < 1e-9);
    const KEdge &edge = grown[size_t(to.idx)];
    const QPointF p = to.p == 0.0 ? edge.startPoint() : edge.endPoint();
    if (!round) {
        QVERIFY2(near(p, QPointF(101, -1), 1e-6), qPrintable(str(p)));
    } else {
        int last = -1;
        for (size_t j = 0; j < grown.size(); ++j) {
            const QPointF q = grown[j].nearestPoint(QPointF(100, 0));
            if (std::abs(std::hypot(q.x() - 100, q.y()) - 1.0) < 1.2e-6)
                last = int(j);
        }
        QCOMPARE(to.idx, last);
    }
    // The whole map goes through the cut path too.
    KCraftMap copy = craft;
    const KCutPath path = chain.craftCutPath(copy);
    if (!round)
        QVERIFY(near(path.first().startPoint(), QPointF(101, -1), 1e-6));
}

void TestCompensation::verticesStayVertices()
{
    const KEdgeChain chain = rectChain(30, 20, true);
    for (bool round : {false, true}) {
        for (double l : {1.5, -1.5}) {
            const std::vector<KEdge> next = chain.compensated(cs(l, round), 0.001);
            for (int i = 0; i < 4; ++i) {
                for (double p : {0.0, 1.0}) {
                    EdgePosition at;
                    at.idx = i;
                    at.p = p;
                    const EdgePosition to = chain.remapPosition(next, at, cs(l, round));
                    QVERIFY(to.p == 0.0 || to.p == 1.0);
                    QVERIFY(to.idx >= 0 && size_t(to.idx) < next.size());
                }
            }
        }
    }
}

void TestCompensation::collidingJointsKeepShorterLead()
{
    // Two old edges whose joints land on one place of the new contour.
    const KEdgeChain chain = polygon({{0, 0}, {50, 0}, {100, 0.0000001}, {100, 100}, {0, 100}}, false, false);
    const std::vector<KEdge> next = square(100).edges;
    KCraftMap craft;
    addCraftMicroJoint(craft, 0, 1.0, joint(1.0, lead(1, 1.0, 8, 0)));
    addCraftMicroJoint(craft, 1, 0.0, joint(2.0, lead(1, 1.0, 3, 0)));
    const CraftEdges moved = craftEdges(chain.remapCraft(next, craft, true, true, true));
    int joints = 0;
    for (const EdgeCraftInfo &info : moved.edges)
        for (const EdgeMicroJoint &j : info.mjs) {
            ++joints;
            QCOMPARE(j.ld.ll, 3.0);
        }
    QCOMPARE(joints, 1);
}

void TestCompensation::coolPointsMergeOrGo()
{
    const KEdgeChain chain = polygon({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}}, false, false);
    const std::vector<KEdge> next = square(100).edges;
    KCraftMap craft;
    addCraftCoolPoint(craft, 0, 1.0);
    addCraftCoolPoint(craft, 1, 0.0);
    addCraftMicroJoint(craft, 3, 0.5, joint(1.0));
    CraftEdges moved = craftEdges(chain.remapCraft(next, craft, true, true, true));
    int points = 0;
    for (const EdgeCraftInfo &info : moved.edges)
        points += int(info.cpts.size());
    QCOMPARE(points, 1);
    moved = craftEdges(chain.remapCraft(next, craft, true, true, false));
    for (const EdgeCraftInfo &info : moved.edges)
        QVERIFY(info.cpts.empty());
}

void TestCompensation::mitreCorner()
{
    const std::vector<KEdge> edges = square(10).edges;
    QVERIFY(near(mitreCornerPoint(edges, 1, 0), QPointF(-1, -1)));
    QVERIFY(near(mitreCornerPoint(edges, 1, 2), QPointF(11, 11)));
    QVERIFY(near(mitreCornerPoint(edges, -1, 4), QPointF(-1, -1)));
    QVERIFY(near(mitreCornerPoint({}, 1, 0), QPointF()));
}

QTEST_GUILESS_MAIN(TestCompensation)
#include "test_compensation.moc"

namespace {

// A small closed star of bulged sides: n vertices around radius 5, every
// side an arc of alternating bulge.
KEdgeChain bulgedStar(int n)
{
    QVector<QVector<double>> rows;
    for (int i = 0; i < n; ++i) {
        const double phi = 2 * M_PI * i / n;
        const double r = i % 2 ? 4.0 : 5.0;
        rows.append({r * std::cos(phi), r * std::sin(phi), i % 2 ? 0.4 : -0.3});
    }
    return bulgeChain(rows);
}

// A closed polygon on an ellipse of the given axes, n points, its major axis
// turned by the angle (degrees).
KEdgeChain flatEllipse(double a, double b, int n, double turn = 0.0)
{
    std::vector<QPointF> points;
    const double c = std::cos(qDegreesToRadians(turn)), s = std::sin(qDegreesToRadians(turn));
    for (int i = 0; i < n; ++i) {
        const double phi = 2 * M_PI * i / n;
        const double x = a * std::cos(phi), y = b * std::sin(phi);
        points.emplace_back(x * c - y * s, x * s + y * c);
    }
    return polygon(points, false, false);
}

// The same ellipse with arcs: a closed bulge polyline through n points.
KEdgeChain flatEllipseArcs(double a, double b, int n)
{
    QVector<QVector<double>> rows;
    for (int i = 0; i < n; ++i) {
        const double phi = 2 * M_PI * i / n;
        rows.append({a * std::cos(phi), b * std::sin(phi), 0.01});
    }
    return bulgeChain(rows);
}

} // namespace

// A shrink that no contour of that size can take (more than half its
// narrower side) gives no edges, with either corner setting, and the cut path
// falls back to the plain contour; it is found before any offset is made.
// The time bound only guards against a hang.
void TestCompensation::hopelessShrinkRefusedQuickly_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("round");
    QTest::addColumn<double>("l");
    const char *names[] = {"bulged star", "flat ellipse of lines", "flat ellipse of arcs", "turned flat ellipse"};
    for (int shape = 0; shape < 4; ++shape) {
        for (bool round : {false, true}) {
            for (double l : {-1000.0, -100.0, -5.01, -1e300}) {
                if (shape == 3 && l == -5.01)
                    l = -1.01;
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(names[shape]).arg(round ? "round" : "square").arg(l)))
                    << shape << round << l;
            }
        }
    }
}

void TestCompensation::hopelessShrinkRefusedQuickly()
{
    QFETCH(int, shape);
    QFETCH(bool, round);
    QFETCH(double, l);
    const KEdgeChain chain = shape == 0   ? bulgedStar(400)
                             : shape == 1 ? flatEllipse(10, 10.0 / 307, 4000)
                             : shape == 2 ? flatEllipseArcs(10, 10.0 / 307, 400)
                                          : flatEllipse(300, 300.0 / 307, 4000, 37);
    QElapsedTimer clock;
    clock.start();
    const std::vector<KEdge> e = chain.compensated(cs(l, round), 0.001);
    if (std::abs(l) <= 1000.0) {
        QVERIFY(e.empty());
        KCraftMap craft;
        setCraftCompensate(craft, cs(l, round));
        QCOMPARE(chain.compensatedPath(craft, 0.001), chain.toCutPath());
        QVERIFY(chain.compensatedLoops(cs(l, round), 0.001).empty());
    }
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
}

// Shrinks just short of what a contour can take still give their contour:
// the quick refusal above stops at the bound and not before it.
void TestCompensation::shrinkNearTheBoundStillTakes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("round");
    QTest::addColumn<double>("l");
    QTest::addColumn<double>("width"); // of the result's bounding box, about
    for (bool round : {false, true}) {
        const char *corners = round ? "round" : "square";
        QTest::newRow(qPrintable(QStringLiteral("rectangle 20 x 10, %1, -4.99").arg(corners))) << 0 << round << -4.99 << 10.02;
        QTest::newRow(qPrintable(QStringLiteral("rectangle 20 x 10, %1, -4.9").arg(corners))) << 0 << round << -4.9 << 10.2;
        QTest::newRow(qPrintable(QStringLiteral("turned flat ellipse, %1, -0.9").arg(corners))) << 1 << round << -0.9 << 0.0;
    }
}

void TestCompensation::shrinkNearTheBoundStillTakes()
{
    QFETCH(int, shape);
    QFETCH(bool, round);
    QFETCH(double, l);
    QFETCH(double, width);
    const KEdgeChain chain = shape == 0 ? rectChain(20, 10, false) : flatEllipse(300, 300.0 / 307, 4000, 37);
    const std::vector<KEdge> e = chain.compensated(cs(l, round), 0.001);
    QVERIFY(!e.empty());
    QVERIFY(allFlagged(e, KEdge::Offset));
    if (width > 0.0)
        QVERIFY2(std::abs(KCutPath(e).boundingRect().width() - width) < 1e-6,
                 qPrintable(QString::number(KCutPath(e).boundingRect().width())));
}

namespace {

// A closed chain of lines and arcs from rows of (x, y, bulge), its direction
// bit set from its area as a polyline entity sets it.
KEdgeChain orientedBulgeChain(const QVector<QVector<double>> &rows)
{
    KEdgeChain chain = bulgeChain(rows);
    const std::vector<QPointF> pts = chainSamplePoints(chain.edges, 0.01);
    double twiceArea = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPointF a = pts[i], b = pts[(i + 1) % pts.size()];
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    chain.setFlag(KEdgeChain::Clockwise, twiceArea < 0);
    return chain;
}

// A nearly full arc of 115 m whose gap a half circle of 534 mm closes, as a
// drawing read by the fuzz has it.
KEdgeChain arcClosedByHalfCircle()
{
    const std::vector<KEdge> edges = {KEdge::makeArc(QPointF(-8.83726, -1.8980949), 534.041844, -2.69014002419, M_PI),
                                      KEdge::makeArc(QPointF(50047.9539, -103244.151), 114738.531, 2.01759451475,
                                                     -6.27387642429)};
    KEdgeChain chain = chainOf(edges, KEdgeChain::Closed | KEdgeChain::Clockwise);
    return chain;
}

// Distance from p to the nearest point of the edges.
double distanceToEdges(const std::vector<KEdge> &edges, const QPointF &p)
{
    double best = std::numeric_limits<double>::max();
    for (const KEdge &e : edges) {
        const QPointF q = e.nearestPoint(p);
        best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
    }
    return best;
}

} // namespace

// Square corners of huge and dense contours: nearly full arcs of tens of
// metres crossing each other, a circle of 90 m in two halves, a small star of
// 400 bulged sides, each sampled to hundreds of thousands of points. Each
// result is a closed run of lines that keeps the kerf from every point of the
// contour and lies no farther from it than the kerf, but for the mitred tip at
// a sharp corner of the contour (within the corner's mitre length of it); a
// plain circle is followed all round. Where the mitred outline would cut into
// the contour (growing the crossing arcs, whose corners where they cross are
// mitred across the arc beyond) or nothing of the part is left (the star,
// whose bulges cross each other, shrunk by 1), there is no result and the cut
// path keeps the plain contour.
void TestCompensation::hugeDenseContoursSquareCorners_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("l");
    QTest::addColumn<bool>("takes");
    QTest::addColumn<double>("length"); // of the result when the contour is a circle, else NaN
    const char *names[] = {"arcs of 67 and 95 m crossing", "circle of 90 m in halves", "star of 400 bulged sides",
                           "arc of 115 m closed by a half circle"};
    const struct
    {
        int shape;
        double l;
        bool takes;
    } rows[] = {{0, 0.1, false}, {0, -0.1, true},  {0, 1000, false}, {0, -1000, true}, {1, 0.1, true},
                {1, -0.1, true}, {1, 1000, true},  {1, -1000, true}, {2, -1, false},   {2, 0.1, true},
                {2, 1000, true}, {3, 0.1, true},   {3, -0.1, true},  {3, 1000, true},  {3, -1000, true}};
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(names[r.shape]).arg(r.l)))
            << r.shape << r.l << r.takes << (r.shape == 1 ? 2 * M_PI * (90000 + r.l) : qnan);
}

void TestCompensation::hugeDenseContoursSquareCorners()
{
    QFETCH(int, shape);
    QFETCH(double, l);
    QFETCH(bool, takes);
    QFETCH(double, length);
    constexpr double tolerance = 0.001;
    const KEdgeChain chain = shape == 0   ? orientedBulgeChain({{1, -453.5331037, 318.9665289},
                                                                {256.6441314, 342.8706065, 0},
                                                                {367.9802199, 324.1419529, -442.9642328}})
                             : shape == 1 ? orientedBulgeChain({{90000, 0, 1}, {-90000, 0, 1}})
                             : shape == 2 ? bulgedStar(400)
                                          : arcClosedByHalfCircle();
    const std::vector<KEdge> e = chain.compensated(cs(l, false), tolerance);
    if (!takes) {
        QVERIFY(e.empty());
        KCraftMap craft;
        setCraftCompensate(craft, cs(l, false));
        QCOMPARE(chain.compensatedPath(craft, tolerance), chain.toCutPath());
        return;
    }
    QVERIFY(!e.empty());
    QVERIFY(allFlagged(e, KEdge::Offset));
    QCOMPARE(firstBreak(KCutPath(e), 1e-9), -1);
    QVERIFY(near(e.back().endPoint(), e.front().startPoint(), 1e-9));

    // The sharp corners of the contour and how far a mitre reaches from each.
    std::vector<std::pair<QPointF, double>> corners;
    const size_t n = chain.edges.size();
    for (size_t i = 0; i < n; ++i) {
        const KEdge &in = chain.edges[i], &out = chain.edges[(i + 1) % n];
        const double turn = std::remainder(out.startTangentAngle() - in.endTangentAngle(), 2 * M_PI);
        if (std::abs(turn) < 1e-6)
            continue;
        // The sampled sides meet at up to a quarter of a radian more than the
        // tangents of the arcs: a gap where the edges meet (0.1 um on the arc
        // closed by a half circle) is a side of its own that splits the
        // corner in two, one turning further.
        const double half = std::min(M_PI, std::abs(turn) + 0.25) / 2;
        const double reach = std::min(500.0, 1.0 / std::max(1e-9, std::cos(half))) * std::abs(l);
        // Both ends, for a contour whose edges meet within the closing gap
        // only (the polygon has a corner at each).
        corners.emplace_back(in.endPoint(), reach);
        corners.emplace_back(out.startPoint(), reach);
    }
    // Allowance: the chord error of the sampled arcs and the rounding of the result.
    const double slack = tolerance + 1e-5;
    int checked = 0;
    for (const KEdge &r : e) {
        for (double t : {0.0, 0.25, 0.5, 0.75}) {
            const QPointF p = t == 0.0 ? r.startPoint() : r.headToRatio(t).endPoint();
            const double d = distanceToEdges(chain.edges, p);
            QVERIFY2(d >= std::abs(l) - slack, qPrintable(QStringLiteral("%1 at %2: %3").arg(checked).arg(str(p)).arg(d)));
            if (d > std::abs(l) + slack) {
                const bool atCorner = std::any_of(corners.begin(), corners.end(), [&](const auto &c) {
                    return std::hypot(p.x() - c.first.x(), p.y() - c.first.y()) <= c.second + slack;
                });
                QVERIFY2(atCorner, qPrintable(QStringLiteral("%1 at %2: %3").arg(checked).arg(str(p)).arg(d)));
            }
            ++checked;
        }
    }
    // A circle is followed all round: the result strays from the circle at
    // the kerf by no more than the slack, nor its length by more than 2 pi
    // times it.
    if (!std::isnan(length))
        QVERIFY2(std::abs(KCutPath(e).length() - length) < 2 * M_PI * slack, qPrintable(QString::number(KCutPath(e).length() - length)));
}

// Contours of many short sides offset far: at most of their corners the
// mitred outline has to go back to the corner, and those long detours are
// resolved piece by piece. The result is Clipper's mitred offset of the same
// points.
void TestCompensation::longDetoursAgreeWithClipper_data()
{
    QTest::addColumn<int>("teeth");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("l");
    QTest::newRow("wavy circle, grown 300") << 40 << 3000 << 300.0;
    QTest::newRow("wavy circle, shrunk 60") << 40 << 3000 << -60.0;
    QTest::newRow("gear of 300 teeth, grown 300") << 300 << 2400 << 300.0;
    QTest::newRow("gear of 600 teeth, shrunk 1") << 600 << 4800 << -1.0;
}

void TestCompensation::longDetoursAgreeWithClipper()
{
    QFETCH(int, teeth);
    QFETCH(int, points);
    QFETCH(double, l);
    std::vector<QPointF> pts;
    for (int i = 0; i < points; ++i) {
        const double phi = 2 * M_PI * i / points;
        const double r = 100.0 * (1.0 + 0.05 * std::sin(teeth * phi));
        pts.emplace_back(r * std::cos(phi), r * std::sin(phi));
    }
    const KEdgeChain chain = polygon(pts, false, false);
    const std::vector<KEdge> e = chain.compensated(cs(l, false), 0.001);
    const std::vector<QPointF> reference = clipperOffset(pts, l, false, 1e6);
    QVERIFY(!reference.empty());
    QVERIFY(!e.empty());
    std::vector<QPointF> ours = pathSamplePoints(KCutPath(e), 0.001);
    ours.pop_back();
    const double areaOurs = ringArea(ours), areaRef = ringArea(reference);
    const double h = std::max(directedHausdorff(ours, reference), directedHausdorff(reference, ours));
    QVERIFY2(std::abs(areaOurs - areaRef) <= 1e-5 * areaRef, qPrintable(QStringLiteral("area %1 against %2").arg(areaOurs).arg(areaRef)));
    QVERIFY2(h < 1e-3, qPrintable(QStringLiteral("Hausdorff %1").arg(h)));
}

// An outline the union would hand back as it is (counter-clockwise, meeting
// itself nowhere, no repeated point or straight corner, its lowest y on one
// point or one side) is taken without the union, and what comes out is the
// union's ring point for point. Any other outline is left to the union.
void TestCompensation::simpleOutlineIsItsOwnUnion_data()
{
    QTest::addColumn<Outline>("outline");
    QTest::addColumn<bool>("taken");
    QTest::newRow("triangle") << Outline{{0, 0}, {1000, 10}, {300, 900}} << true;
    QTest::newRow("square on its lowest side") << Outline{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}} << true;
    QTest::newRow("square from its top") << Outline{{1000, 1000}, {0, 1000}, {0, 0}, {1000, 0}} << true;
    QTest::newRow("diamond") << Outline{{0, -500}, {500, 0}, {0, 500}, {-500, 0}} << true;
    Outline decagon;
    for (int i = 0; i < 10; ++i)
        decagon.emplace_back(std::llround(5e8 * std::cos(2 * M_PI * i / 10)), std::llround(5e8 * std::sin(2 * M_PI * i / 10)));
    QTest::newRow("decagon of 0.5 m in nanometres") << decagon << true;
    QTest::newRow("comb hanging from its back")
        << Outline{{0, 0}, {100, 0}, {100, 500}, {200, 500}, {200, 0}, {300, 0}, {300, 500}, {400, 500}, {400, 0},
                   {500, 0}, {500, 800}, {0, 800}}
        << false; // lowest on two sides apart
    QTest::newRow("comb standing on one tooth")
        << Outline{{0, 0}, {100, 0}, {100, 600}, {200, 600}, {200, 100}, {300, 100}, {300, 600}, {400, 600},
                   {400, 200}, {500, 200}, {500, 800}, {0, 800}}
        << true;
    Outline spiral;
    for (int i = 0; i < 40; ++i) {
        const double phi = 0.35 * i, r = 1000 + 400 * i;
        spiral.emplace_back(std::llround(r * std::cos(phi)), std::llround(r * std::sin(phi)));
    }
    for (int i = 39; i >= 0; --i) {
        const double phi = 0.35 * i, r = 1200 + 400 * i;
        spiral.emplace_back(std::llround(r * std::cos(phi)), std::llround(r * std::sin(phi)));
    }
    if (ClipperLib::Area(clipperPath(spiral)) < 0)
        std::reverse(spiral.begin(), spiral.end());
    QTest::newRow("spiral strip of 80 points") << spiral << true;
    QTest::newRow("lowest on two points apart") << Outline{{0, 0}, {500, 300}, {1000, 0}, {1000, 900}, {0, 900}} << false;
    QTest::newRow("clockwise square") << Outline{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}} << false;
    QTest::newRow("repeated point") << Outline{{0, 0}, {1000, 0}, {1000, 0}, {1000, 1000}, {0, 1000}} << false;
    QTest::newRow("closing repeat") << Outline{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}} << false;
    QTest::newRow("straight corner") << Outline{{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}} << false;
    QTest::newRow("spike") << Outline{{0, 0}, {1000, 0}, {1000, 500}, {1500, 500}, {1000, 500}, {1000, 1000}, {0, 1000}}
                           << false;
    QTest::newRow("bow tie") << Outline{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}} << false;
    QTest::newRow("corner on a side") << Outline{{0, 0}, {1000, 0}, {1000, 1000}, {500, 0}, {0, 1000}} << false;
    QTest::newRow("two loops touching at a corner")
        << Outline{{0, 0}, {1000, 0}, {500, 500}, {1000, 1000}, {0, 1000}, {500, 500}} << false;
    QTest::newRow("sides overlapping") << Outline{{0, 0}, {1000, 0}, {1000, 500}, {200, 500}, {800, 500}, {0, 1000}}
                                       << false;
    QTest::newRow("no points") << Outline{} << false;
    QTest::newRow("two points") << Outline{{0, 0}, {1000, 0}} << false;
    QTest::newRow("one point thrice") << Outline{{5, 5}, {5, 5}, {5, 5}} << false;
    QTest::newRow("flat") << Outline{{0, 0}, {1000, 0}, {2000, 0}} << false;
    const qint64 big = qint64(1) << 52;
    QTest::newRow("at the edge of the double range")
        << Outline{{-big, -big}, {big, -big + 7}, {big - 3, big}, {-big + 1, big - 5}} << true;
    QTest::newRow("beyond the double range")
        << Outline{{-big - 1, -big}, {big, -big + 7}, {big - 3, big}, {-big + 1, big - 5}} << false;
    const qint64 huge = qint64(0x3FFFFFFFFFFFFFFF);
    QTest::newRow("Clipper's largest coordinates") << Outline{{-huge, -huge}, {huge, -huge}, {huge, huge}, {-huge, huge}}
                                                   << false;
    for (const int count : {1000, 1100}) {
        Outline many;
        for (int i = 0; i < count; ++i)
            many.emplace_back(std::llround(1e8 * std::cos(2 * M_PI * i / count)),
                              std::llround(1e8 * std::sin(2 * M_PI * i / count)));
        QTest::newRow(qPrintable(QStringLiteral("%1 points").arg(count)))
            << many << (std::size_t(count) <= kSimpleOutlineMaxPoints);
    }
}

void TestCompensation::simpleOutlineIsItsOwnUnion()
{
    QFETCH(Outline, outline);
    QFETCH(bool, taken);
    const ClipperLib::Path path = clipperPath(outline);
    ClipperLib::Paths direct{{ClipperLib::IntPoint(7, 7)}};
    const ClipperLib::Paths untouched = direct;
    QCOMPARE(simpleOutlineUnion(path, direct), taken);
    if (!taken) {
        QCOMPARE(direct, untouched);
        return;
    }
    ClipperLib::Paths reference;
    QVERIFY(clipperUnion(path, reference));
    QVERIFY2(direct == reference, qPrintable(pathText(direct) + QStringLiteral(" against ") + pathText(reference)));
}

// Random outlines, most of them simple, many with points sharing a y or on
// one line (drawn on a coarse grid), some crossing themselves, some of the
// full coordinate range: whatever is taken without the union is the union's
// ring.
void TestCompensation::simpleOutlineAgreesWithUnion()
{
    std::mt19937_64 gen(58);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    int taken = 0, tried = 0;
    for (int round_ = 0; round_ < 20000; ++round_) {
        // Now and then an outline near the largest taken without the union.
        const int n = round_ % 50 == 3 ? std::uniform_int_distribution<int>(200, 1100)(gen)
                                       : std::uniform_int_distribution<int>(3, 40)(gen);
        const int kind = round_ % 5;
        const double grid = kind == 1 ? std::floor(uniform(1, 3e5)) : 1.0;
        const double scale = kind == 4 ? 4e18 : 1e6;
        const double start = kind == 2 ? 0.0 : uniform(0, 2 * M_PI);
        Outline outline;
        for (int i = 0; i < n; ++i) {
            double x, y;
            if (kind == 3) {
                // Points anywhere: mostly crossing outlines.
                x = uniform(-1, 1) * scale;
                y = uniform(-1, 1) * scale;
            } else {
                const double phi = start + 2 * M_PI * i / n;
                const double r = (round_ % 2 ? 1.0 : uniform(0.3, 1.0)) * scale;
                x = r * std::cos(phi);
                y = r * std::sin(phi);
            }
            outline.emplace_back(qint64(std::round(x / grid) * grid), qint64(std::round(y / grid) * grid));
        }
        if (round_ % 7 == 0)
            outline.push_back(outline[std::size_t(n / 2)]); // a point again
        const ClipperLib::Path path = clipperPath(outline);
        ClipperLib::Paths direct;
        if (!simpleOutlineUnion(path, direct))
            continue;
        ++tried;
        ClipperLib::Paths reference;
        QVERIFY2(clipperUnion(path, reference), qPrintable(QString::number(round_)));
        QVERIFY2(direct == reference,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(round_).arg(pathText(direct), pathText(reference))));
        ++taken;
    }
    // The comparison ran on a good share of the outlines.
    QVERIFY2(tried > 4000, qPrintable(QString::number(tried)));
    QCOMPARE(taken, tried);
}

// Square corners of small line contours, where the grown outline is taken
// without the union: kerfs that are no number, zero, tiny or huge, and
// contours with no area, give a refusal or a closed loop of flagged lines.
void TestCompensation::smallSquareCornerContours_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("l");
    QTest::addColumn<int>("edges"); // -1: the chain's own edges, 0: none
    QTest::addColumn<double>("area"); // of the result, when edges > 0
    const QVector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const QVector<QPointF> triangle{{0, 0}, {10, 0}, {0, 10}};
    QTest::newRow("square, no number") << square << qnan << 0 << 0.0;
    QTest::newRow("square, infinite") << square << std::numeric_limits<double>::infinity() << 0 << 0.0;
    QTest::newRow("square, minus infinite") << square << -std::numeric_limits<double>::infinity() << 0 << 0.0;
    QTest::newRow("square, huge") << square << 1e300 << 0 << 0.0;
    QTest::newRow("square, zero") << square << 0.0 << -1 << 0.0;
    QTest::newRow("square, below a nanometre") << square << 5e-9 << -1 << 0.0;
    QTest::newRow("square, a micrometre") << square << 1e-3 << 4 << 10.002 * 10.002;
    QTest::newRow("square, one") << square << 1.0 << 4 << 144.0;
    QTest::newRow("square, a metre") << square << 1000.0 << 4 << 2010.0 * 2010.0;
    QTest::newRow("square, beyond a metre") << square << 1000.5 << 0 << 0.0;
    // Mitred, the triangle grows into the similar one whose inner circle is
    // larger by the kerf.
    const double inner = (20.0 - std::sqrt(200.0)) / 2.0;
    QTest::newRow("triangle, one") << triangle << 1.0 << 3 << 50.0 * std::pow((inner + 1.0) / inner, 2);
    QTest::newRow("one point thrice") << QVector<QPointF>{{3, 3}, {3, 3}, {3, 3}} << 1.0 << 0 << 0.0;
    QTest::newRow("there and back") << QVector<QPointF>{{0, 0}, {10, 0}} << 1.0 << 0 << 0.0;
    QTest::newRow("three points on a line") << QVector<QPointF>{{0, 0}, {5, 0}, {10, 0}} << 1.0 << 0 << 0.0;
    QTest::newRow("square with a straight corner")
        << QVector<QPointF>{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}} << 1.0 << 4 << 144.0;
    QTest::newRow("square with a point twice")
        << QVector<QPointF>{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}} << 1.0 << 4 << 144.0;
    // Points closer than the simplification's 1e-5 are one point.
    QTest::newRow("square of a micrometre") << QVector<QPointF>{{0, 0}, {1e-6, 0}, {1e-6, 1e-6}, {0, 1e-6}} << 0.1 << 0
                                            << 0.0;
    QTest::newRow("square of 0.1 mm") << QVector<QPointF>{{0, 0}, {1e-4, 0}, {1e-4, 1e-4}, {0, 1e-4}} << 0.1 << 4
                                      << 0.2001 * 0.2001;
    QTest::newRow("far out") << QVector<QPointF>{{1e8, 1e8}, {1e8 + 10, 1e8}, {1e8 + 10, 1e8 + 10}, {1e8, 1e8 + 10}}
                             << 1.0 << 4 << 144.0;
    QTest::newRow("beyond the coordinate range")
        << QVector<QPointF>{{2e9, 0}, {2e9 + 10, 0}, {2e9 + 10, 10}, {2e9, 10}} << 1.0 << 0 << 0.0;
}

void TestCompensation::smallSquareCornerContours()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, l);
    QFETCH(int, edges);
    QFETCH(double, area);
    for (const bool clockwise : {false, true}) {
        std::vector<QPointF> pts(points.begin(), points.end());
        if (clockwise)
            std::reverse(pts.begin(), pts.end());
        const KEdgeChain chain = polygon(pts, clockwise, false);
        const std::vector<KEdge> e = chain.compensated(cs(l, false), 0.001);
        if (edges < 0) {
            QVERIFY(e == chain.edges);
            continue;
        }
        QCOMPARE(int(e.size()), edges);
        if (edges == 0)
            continue;
        QVERIFY(allFlagged(e, KEdge::Offset));
        const KCutPath path(e);
        QCOMPARE(firstBreak(path, 1e-9), -1);
        QVERIFY(path.isClosed(1e-9));
        const double a = signedArea(path);
        QCOMPARE(a < 0, clockwise);
        QVERIFY2(std::abs(std::abs(a) - area) <= 1e-6 * area + 1e-9, qPrintable(QStringLiteral("%1 against %2").arg(std::abs(a)).arg(area)));
    }
}

// A closed polygon the round-corner road takes for convex without the
// self-crossing check, and shapes it leaves to the check: whatever it takes,
// the check finds no meeting in.
void TestCompensation::plainlyConvexMeetsItselfNowhere_data()
{
    QTest::addColumn<KBulgePolyline>("polyline");
    QTest::addColumn<bool>("convex");
    auto make = [](const QVector<QVector<double>> &rows, bool closed = true) {
        KBulgePolyline p(closed);
        for (const QVector<double> &r : rows)
            p.addVertex(r[0], r[1], r.size() > 2 ? r[2] : 0.0);
        return p;
    };
    auto regular = [](int n, double r, double cx = 0.0, double cy = 0.0, bool clockwise = false) {
        KBulgePolyline p(true);
        for (int i = 0; i < n; ++i) {
            const double phi = (clockwise ? -2 : 2) * M_PI * i / n;
            p.addVertex(cx + r * std::cos(phi), cy + r * std::sin(phi), 0.0);
        }
        return p;
    };
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("triangle") << make({{0, 0}, {10, 0}, {0, 10}}) << true;
    QTest::newRow("rectangle") << make({{0, 0}, {20, 0}, {20, 10}, {0, 10}}) << true;
    QTest::newRow("clockwise rectangle") << make({{0, 0}, {0, 10}, {20, 10}, {20, 0}}) << true;
    QTest::newRow("decagon") << regular(10, 500) << true;
    QTest::newRow("clockwise 64-gon") << regular(64, 50, 3, 4, true) << true;
    QTest::newRow("65-gon") << regular(65, 50) << false;
    QTest::newRow("64-gon of sides under 0.1") << regular(64, 0.9) << false;
    QTest::newRow("far out, within a kilometre") << regular(8, 5, 999990, -999990) << true;
    QTest::newRow("beyond a kilometre") << regular(8, 5, 1000010, 0) << false;
    QTest::newRow("sliver of a degree") << make({{0, 0}, {100, 0}, {0, 1.75}}) << true;
    QTest::newRow("sliver under the sine") << make({{0, 0}, {100, 0}, {0, 0.9}}) << false;
    QTest::newRow("straight corner") << make({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}}) << false;
    QTest::newRow("repeated vertex") << make({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}) << false;
    QTest::newRow("pentagram") << make({{0, 10}, {5.9, -8.1}, {-9.5, 3.1}, {9.5, 3.1}, {-5.9, -8.1}}) << false;
    QTest::newRow("notch") << make({{0, 0}, {10, 0}, {5, 2}, {10, 10}, {0, 10}}) << false;
    QTest::newRow("bow tie") << make({{0, 0}, {10, 10}, {10, 0}, {0, 10}}) << false;
    QTest::newRow("arc side") << make({{0, 0}, {10, 0, 0.2}, {10, 10}, {0, 10}}) << false;
    QTest::newRow("open") << make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false) << false;
    QTest::newRow("two vertices") << make({{0, 0}, {10, 0}}) << false;
    QTest::newRow("no vertices") << KBulgePolyline(true) << false;
    QTest::newRow("no number") << make({{0, 0}, {qnan, 0}, {10, 10}}) << false;
    QTest::newRow("infinite") << make({{0, 0}, {inf, 0}, {10, 10}}) << false;
    QTest::newRow("huge") << make({{0, 0}, {1e300, 0}, {1e300, 1e300}}) << false;
}

void TestCompensation::plainlyConvexMeetsItselfNowhere()
{
    QFETCH(KBulgePolyline, polyline);
    QFETCH(bool, convex);
    QCOMPARE(plainlyConvex(polyline), convex);
    if (convex)
        QCOMPARE(int(checkSelfCrossing(polyline)), int(KSelfCrossing::None));
}

// Random convex polygons near the bounds of the test (thin, sides of about
// 0.1, corners of about the least sine, far from the origin), and wild ones:
// whatever is taken for convex meets itself nowhere by the engine's check.
void TestCompensation::randomPlainlyConvexMeetItselfNowhere()
{
    std::mt19937_64 gen(5801);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    int taken = 0;
    for (int round_ = 0; round_ < 20000; ++round_) {
        const int n = std::uniform_int_distribution<int>(3, 70)(gen);
        const double cx = round_ % 3 == 0 ? uniform(-1e6, 1e6) : 0.0, cy = round_ % 3 == 0 ? uniform(-1e6, 1e6) : 0.0;
        const double rx = std::pow(10.0, uniform(-1.5, 3)), ry = rx * std::pow(10.0, uniform(-3, 0));
        const bool clockwise = round_ % 2;
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(uniform(0, 2 * M_PI));
        std::sort(angles.begin(), angles.end());
        KBulgePolyline p(true);
        for (int i = 0; i < n; ++i) {
            const double phi = clockwise ? -angles[std::size_t(i)] : angles[std::size_t(i)];
            if (round_ % 5 == 4)
                p.addVertex(cx + uniform(-rx, rx), cy + uniform(-ry, ry), 0.0); // anywhere
            else
                p.addVertex(cx + rx * std::cos(phi), cy + ry * std::sin(phi), 0.0);
        }
        if (!plainlyConvex(p))
            continue;
        ++taken;
        QVERIFY2(checkSelfCrossing(p) == KSelfCrossing::None, qPrintable(QString::number(round_)));
    }
    QVERIFY2(taken > 1000, qPrintable(QString::number(taken)));
}

// Round corners of contours with arcs, up to the kilometre within which the
// loops' arcs are taken as joined without measuring: every loop is joined to
// a micrometre, as the measured check would have it.
void TestCompensation::roundCornersJoinedAtEveryScale_data()
{
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("l");
    QTest::newRow("small part, kerf") << 0.0 << 20.0 << 0.1;
    QTest::newRow("small part, shrunk") << 0.0 << 20.0 << -0.5;
    QTest::newRow("small part far out") << 9.9e5 << 20.0 << 0.1;
    QTest::newRow("large part far out") << -9e5 << 5e4 << 0.2;
    QTest::newRow("large part far out, shrunk") << 9e5 << 5e4 << -3.0;
    QTest::newRow("part across the kilometre") << 9.99e5 << 1e4 << 1.0;
    QTest::newRow("huge part beyond") << 3e6 << 1e6 << 1.0;
}

void TestCompensation::roundCornersJoinedAtEveryScale()
{
    QFETCH(double, centre);
    QFETCH(double, size);
    QFETCH(double, l);
    std::mt19937_64 gen(581);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    int joined = 0;
    for (int round_ = 0; round_ < 40; ++round_) {
        const int n = std::uniform_int_distribution<int>(3, 24)(gen);
        KBulgePolyline p(true);
        for (int i = 0; i < n; ++i) {
            const double phi = 2 * M_PI * (i + uniform(0, 0.4)) / n;
            const double r = size * uniform(0.6, 1.0);
            p.addVertex(centre + r * std::cos(phi), centre + r * std::sin(phi), round_ % 3 ? uniform(-0.3, 0.3) : 0.0);
        }
        const KEdgeChain chain = chainOf(bulgePolylineToEdges(p), KEdgeChain::Closed);
        const std::vector<KEdge> e = chain.compensated(cs(l, true), 0.001);
        if (e.empty())
            continue;
        QVERIFY2(firstBreak(KCutPath(e), 1e-6) == -1, qPrintable(QString::number(round_)));
        QVERIFY(KCutPath(e).isClosed(1e-6));
        ++joined;
    }
    QVERIFY2(joined > 20, qPrintable(QString::number(joined)));
}

// A plainly convex polygon grown with round corners is taken as its raw
// offset without the engine's slicing: the loop must be the engine's own, bit
// for bit. Distances that shrink, that are no number, zero, below the
// engine's zero or beyond its range, and polygons that are not plainly
// convex, are left to the engine (nothing written).
void TestCompensation::grownConvexIsTheEngineOffset_data()
{
    QTest::addColumn<KBulgePolyline>("polyline");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("taken");
    auto make = [](const QVector<QVector<double>> &rows, bool closed = true) {
        KBulgePolyline p(closed);
        for (const QVector<double> &r : rows)
            p.addVertex(r[0], r[1], r.size() > 2 ? r[2] : 0.0);
        return p;
    };
    auto regular = [](int n, double r, double cx = 0.0, double cy = 0.0, bool clockwise = false) {
        KBulgePolyline p(true);
        for (int i = 0; i < n; ++i) {
            const double phi = (clockwise ? -2 : 2) * M_PI * i / n;
            p.addVertex(cx + r * std::cos(phi), cy + r * std::sin(phi), 0.0);
        }
        return p;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const KBulgePolyline square = make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const KBulgePolyline clockwiseSquare = make({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    QTest::newRow("decagon, kerf") << regular(10, 500) << -0.1 << true;
    QTest::newRow("clockwise decagon, kerf") << regular(10, 500, 0, 0, true) << 0.1 << true;
    QTest::newRow("triangle") << make({{0, 0}, {10, 0}, {0, 10}}) << -1.0 << true;
    QTest::newRow("sliver of a degree") << make({{0, 0}, {100, 0}, {0, 1.75}}) << -0.2 << true;
    QTest::newRow("64-gon far out, a micrometre") << regular(64, 50, 999900, -999900) << -1e-3 << true;
    QTest::newRow("64-gon far out, kerf") << regular(64, 50, 999900, -999900) << -0.1 << false;
    QTest::newRow("part at 29 m, kerf") << regular(12, 400, 28000, 0) << -0.1 << true;
    QTest::newRow("part at 31 m, kerf") << regular(12, 400, 30000, 0) << -0.1 << false;
    QTest::newRow("square, engine's zero") << square << -1e-8 << true;
    QTest::newRow("square, below the engine's zero") << square << -5e-9 << false;
    QTest::newRow("square, a micrometre") << square << -1e-3 << true;
    QTest::newRow("square, at the bound") << square << -50.0 << true;
    QTest::newRow("square, a metre") << square << -1000.0 << false;
    QTest::newRow("square, far beyond itself") << square << -1e5 << false;
    QTest::newRow("square, beyond the engine's range") << square << -1e300 << false;
    QTest::newRow("square shrunk") << square << 1.0 << false;
    QTest::newRow("clockwise square shrunk") << clockwiseSquare << -1.0 << false;
    QTest::newRow("clockwise square grown") << clockwiseSquare << 1.0 << true;
    QTest::newRow("zero") << square << 0.0 << false;
    QTest::newRow("negative zero") << square << -0.0 << false;
    QTest::newRow("no number") << square << qnan << false;
    QTest::newRow("infinite outwards") << square << -inf << false;
    QTest::newRow("infinite inwards") << square << inf << false;
    QTest::newRow("65-gon") << regular(65, 50) << -0.1 << false;
    QTest::newRow("notch") << make({{0, 0}, {10, 0}, {5, 2}, {10, 10}, {0, 10}}) << -0.1 << false;
    QTest::newRow("straight corner") << make({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}}) << -0.1 << false;
    QTest::newRow("repeated vertex") << make({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}) << -0.1 << false;
    QTest::newRow("arc side") << make({{0, 0}, {10, 0, 0.2}, {10, 10}, {0, 10}}) << -0.1 << false;
    QTest::newRow("open") << make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false) << -0.1 << false;
    QTest::newRow("pentagram") << make({{0, 10}, {5.9, -8.1}, {-9.5, 3.1}, {9.5, 3.1}, {-5.9, -8.1}}) << -0.1 << false;
    QTest::newRow("no vertices") << KBulgePolyline(true) << -0.1 << false;
    QTest::newRow("point no number") << make({{0, 0}, {qnan, 0}, {10, 10}}) << -0.1 << false;
    QTest::newRow("huge points") << make({{0, 0}, {1e300, 0}, {1e300, 1e300}}) << -0.1 << false;
}

void TestCompensation::grownConvexIsTheEngineOffset()
{
    QFETCH(KBulgePolyline, polyline);
    QFETCH(double, distance);
    QFETCH(bool, taken);
    std::vector<KBulgePolyline> loops;
    QCOMPARE(grownConvexOffset(polyline, distance, loops), taken);
    if (!taken) {
        QVERIFY(loops.empty());
        return;
    }
    QCOMPARE(int(loops.size()), 1);
    QVERIFY(loops.front().closed);
    const QString differs = loopsDiffer(loops, offsetBulgePolyline(polyline, distance, false));
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

// Random convex polygons near the bounds of the convexity test (thin, sides
// of about 0.1, corners of about the least sine, from the origin to a
// kilometre out) and wild ones, moved by distances from below the engine's
// zero to far beyond the polygon, half of them close under the bound of
// distance times coordinates, both ways, with no-number, infinite and zero
// ones among them: whatever is taken without the slicing is the engine's
// loop bit for bit, and the compensation of the contour keeps the kerf.
void TestCompensation::randomGrownConvexIsTheEngineOffset()
{
    std::mt19937_64 gen(5802);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    const double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {qnan, inf, -inf, 0.0, -0.0, -5e-9, -1e-8, -1e300, -1e5};
    int taken = 0;
    for (int round_ = 0; round_ < kRows; ++round_) {
        const int n = std::uniform_int_distribution<int>(3, 70)(gen);
        double cx = 0.0, cy = 0.0;
        if (round_ % 3 == 1) {
            const double r = std::pow(10.0, uniform(0, 6)), phi = uniform(0, 2 * M_PI);
            cx = r * std::cos(phi);
            cy = r * std::sin(phi);
        } else if (round_ % 3 == 2) {
            cx = uniform(-1e6, 1e6);
            cy = uniform(-1e6, 1e6);
        }
        const double rx = std::pow(10.0, uniform(-1.5, 3)), ry = rx * std::pow(10.0, uniform(-3, 0));
        const bool clockwise = round_ % 2;
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(uniform(0, 2 * M_PI));
        std::sort(angles.begin(), angles.end());
        KBulgePolyline p(true);
        double reach = 0.0;
        for (int i = 0; i < n; ++i) {
            const double phi = clockwise ? -angles[std::size_t(i)] : angles[std::size_t(i)];
            if (round_ % 5 == 4)
                p.addVertex(cx + uniform(-rx, rx), cy + uniform(-ry, ry), 0.0); // anywhere
            else
                p.addVertex(cx + rx * std::cos(phi), cy + ry * std::sin(phi), 0.0);
            reach = std::max(reach, std::max(std::abs(p.last().x), std::abs(p.last().y)));
        }
        // Outwards mostly, inwards now and then; a tenth of the rows odd.
        double distance = round_ % 4 < 2 ? std::pow(10.0, uniform(-9, 3))
                                         : kGrownConvexMaxReachTimesDistance / reach * uniform(0.25, 1.0);
        distance = std::min(distance, 1000.0) * (clockwise ? 1.0 : -1.0);
        if (round_ % 7 == 3)
            distance = -distance;
        if (round_ % 10 == 9)
            distance = odd[std::size_t(round_ / 10) % (sizeof odd / sizeof *odd)] * (clockwise ? -1.0 : 1.0);
        std::vector<KBulgePolyline> loops;
        if (!grownConvexOffset(p, distance, loops))
            continue;
        ++taken;
        const QString differs = loopsDiffer(loops, offsetBulgePolyline(p, distance, false));
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("row %1: %2").arg(round_).arg(differs)));
        if (round_ % 20 == 0 && std::abs(distance) > 1e-3 && std::abs(distance) <= 10.0 && rx <= 100.0) {
            // The contour's compensation through the shortcut keeps the kerf.
            const KEdgeChain chain = chainOf(bulgePolylineToEdges(p), KEdgeChain::Closed);
            const std::vector<KEdge> e = chain.compensated(cs(std::abs(distance), true), 0.001);
            QVERIFY2(!e.empty() && KCutPath(e).isClosed(1e-6), qPrintable(QString::number(round_)));
            const std::vector<QPointF> outline = pathSamplePoints(KCutPath(e), 0.01);
            const std::vector<QPointF> contour = pathSamplePoints(KCutPath(chain.edges), 0.01);
            QVERIFY2(std::abs(closestApproach(outline, contour) - std::abs(distance)) <= 1e-6 + 1e-9 * reach,
                     qPrintable(QString::number(round_)));
        }
    }
    // The generator must reach the shortcut often enough to say anything.
    QVERIFY2(taken > kRows / 40, qPrintable(QString::number(taken)));
}
