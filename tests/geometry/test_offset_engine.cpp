// The offset engine's entry points: bulge polylines and runs of edges,
// including arcs of more than half a turn and full circles.

#include "offset/koffsetengine.h"
#include "offset/kparalleloffset.h"
#include "test_offset_support.h"

#include <QtTest>

#include <cmath>

using namespace OffsetTest;

namespace {

constexpr double kPi = KBulgeMath::Pi;

QString describe(const std::vector<KEdge> &edges)
{
    QStringList parts;
    for (const KEdge &e : edges) {
        if (e.isArc())
            parts << QString("arc(c=%1,%2 r=%3 a=%4 s=%5)")
                         .arg(e.centre().x())
                         .arg(e.centre().y())
                         .arg(e.radius())
                         .arg(e.startAngle())
                         .arg(e.sweep());
        else
            parts << QString("line(%1,%2 -> %3,%4)").arg(e.x1()).arg(e.y1()).arg(e.x2()).arg(e.y2());
    }
    return parts.join(' ');
}

bool near(double a, double b, double e = 1e-9) { return std::abs(a - b) <= e; }
bool nearPoint(const QPointF &a, const QPointF &b, double e = 1e-9)
{
    return near(a.x(), b.x(), e) && near(a.y(), b.y(), e);
}

} // namespace

class TestOffsetEngine : public QObject
{
    Q_OBJECT

private slots:
    void lineEdge_data();
    void lineEdge();
    void arcEdge_data();
    void arcEdge();
    void largeArcEdges_data();
    void largeArcEdges();
    void runThatSplitsIsRefused();
    void runEndingAtItsStartStaysOpen();
    void emptyRun();
    void tinyBulgeBecomesArc();
    void edgeConversions();

    void squareOffsets_data();
    void squareOffsets();
    void closedShapesWithLargeArcs_data();
    void closedShapesWithLargeArcs();
    void splitArcsOverHalfTurn_data();
    void splitArcsOverHalfTurn();
    void selfCrossingClosedInput();
    void unflaggedSelfCrossingGivesClosedLoops_data();
    void unflaggedSelfCrossingGivesClosedLoops();
    void chainWithOverlappingEndsCloses_data();
    void chainWithOverlappingEndsCloses();
    void hairpinTurns_data();
    void hairpinTurns();
    void tooFewVertices();
};

// --- runs of edges --------------------------------------------------------

void TestOffsetEngine::lineEdge_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("side");
    QTest::addColumn<QPointF>("shift");

    // The line (1,1) -> (4,5): length 5, left normal (-0.8, 0.6).
    QTest::newRow("left by 1") << 1.0 << true << QPointF(-0.8, 0.6);
    QTest::newRow("right by 1") << 1.0 << false << QPointF(0.8, -0.6);
    QTest::newRow("left by 2.5") << 2.5 << true << QPointF(-2.0, 1.5);
    QTest::newRow("negative distance, left flag goes right") << -1.0 << true << QPointF(0.8, -0.6);
}

void TestOffsetEngine::lineEdge()
{
    QFETCH(double, distance);
    QFETCH(bool, side);
    QFETCH(QPointF, shift);
    std::vector<KEdge> edges{KEdge::makeLine(QPointF(1, 1), QPointF(4, 5))};
    QVERIFY(parallelOffsetEdges(edges, distance, side));
    QCOMPARE(int(edges.size()), 1);
    const KEdge &e = edges[0];
    QVERIFY(!e.isArc());
    QVERIFY(e.hasFlag(KEdge::Offset));
    QVERIFY2(nearPoint(e.startPoint(), QPointF(1, 1) + shift), qPrintable(describe(edges)));
    QVERIFY(nearPoint(e.endPoint(), QPointF(4, 5) + shift));
    QVERIFY(near(e.length(), 5.0));
}

void TestOffsetEngine::arcEdge_data()
{
    QTest::addColumn<double>("sweep");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("side");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("radius");

    // Arc of radius 3 around (2, -1) from angle 0.3.
    QTest::newRow("ccw, left moves towards the centre") << 1.5 << 1.0 << true << true << 2.0;
    QTest::newRow("ccw, right moves away") << 1.5 << 1.0 << false << true << 4.0;
    QTest::newRow("cw, left moves away") << -1.5 << 1.0 << true << true << 4.0;
    QTest::newRow("cw, right moves towards the centre") << -1.5 << 2.5 << false << true << 0.5;
    QTest::newRow("half turn") << kPi << 0.5 << true << true << 2.5;
    QTest::newRow("ccw, more than the radius collapses") << 1.5 << 3.5 << true << false << 0.0;
}

void TestOffsetEngine::arcEdge()
{
    QFETCH(double, sweep);
    QFETCH(double, distance);
    QFETCH(bool, side);
    QFETCH(bool, ok);
    QFETCH(double, radius);
    std::vector<KEdge> edges{KEdge::makeArc(QPointF(2, -1), 3.0, 0.3, sweep)};
    QCOMPARE(parallelOffsetEdges(edges, distance, side), ok);
    if (!ok) {
        QVERIFY(edges.empty());
        return;
    }
    QCOMPARE(int(edges.size()), 1);
    const KEdge &e = edges[0];
    QVERIFY(e.isArc());
    QVERIFY(e.hasFlag(KEdge::Offset));
    QVERIFY2(nearPoint(e.centre(), QPointF(2, -1)), qPrintable(describe(edges)));
    QVERIFY(near(e.radius(), radius));
    QVERIFY(near(e.sweep(), sweep));
    QVERIFY(near(std::remainder(e.startAngle() - 0.3, 2 * kPi), 0.0));
}

void TestOffsetEngine::largeArcEdges_data()
{
    QTest::addColumn<double>("sweep");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("side");
    QTest::addColumn<double>("radius");

    // Arcs of radius 5 around (1, 2) from angle 0.4; full circles end where they start.
    QTest::newRow("full circle ccw, inwards") << 2 * kPi << 1.0 << true << 4.0;
    QTest::newRow("full circle ccw, outwards") << 2 * kPi << 1.0 << false << 6.0;
    QTest::newRow("full circle cw, outwards") << -2 * kPi << 1.0 << true << 6.0;
    QTest::newRow("full circle cw, inwards") << -2 * kPi << 2.0 << false << 3.0;
    QTest::newRow("300 degrees ccw, inwards") << 5 * kPi / 3 << 1.0 << true << 4.0;
    QTest::newRow("300 degrees ccw, outwards") << 5 * kPi / 3 << 1.5 << false << 6.5;
    QTest::newRow("300 degrees cw, outwards") << -5 * kPi / 3 << 1.0 << true << 6.0;
    QTest::newRow("300 degrees cw, inwards") << -5 * kPi / 3 << 0.5 << false << 4.5;
    QTest::newRow("181 degrees") << kPi * 181 / 180 << 1.0 << true << 4.0;
    QTest::newRow("a turn and a half") << 3 * kPi << 1.0 << false << 6.0;
}

void TestOffsetEngine::largeArcEdges()
{
    QFETCH(double, sweep);
    QFETCH(double, distance);
    QFETCH(bool, side);
    QFETCH(double, radius);
    const QPointF centre(1, 2);
    const double start = 0.4;
    std::vector<KEdge> edges{KEdge::makeArc(centre, 5.0, start, sweep)};
    QVERIFY2(parallelOffsetEdges(edges, distance, side), qPrintable(describe(edges)));
    QVERIFY(!edges.empty());
    // The result runs the whole sweep on one circle, piece after piece.
    double total = 0.0;
    QPointF expectedStart = centre + radius * QPointF(std::cos(start), std::sin(start));
    for (const KEdge &e : edges) {
        QVERIFY2(e.isArc() && e.hasFlag(KEdge::Offset), qPrintable(describe(edges)));
        QVERIFY(nearPoint(e.centre(), centre));
        QVERIFY2(near(e.radius(), radius), qPrintable(describe(edges)));
        QVERIFY(std::abs(e.sweep()) <= kPi + 1e-12);
        QVERIFY2(nearPoint(e.startPoint(), expectedStart, 1e-9), qPrintable(describe(edges)));
        expectedStart = e.endPoint();
        total += e.sweep();
    }
    QVERIFY2(near(total, sweep, 1e-9), qPrintable(QString::number(total)));
    const QPointF end = centre + radius * QPointF(std::cos(start + sweep), std::sin(start + sweep));
    QVERIFY(nearPoint(edges.back().endPoint(), end, 1e-9));
    // A full circle stays an open run: no closing piece is added.
    QCOMPARE(int(edges.size()), int(std::ceil(std::abs(sweep) / kPi - 1e-12)));
}

void TestOffsetEngine::runThatSplitsIsRefused()
{
    // The last side comes down to 1 above the first one: offset inwards by 2,
    // the run breaks into pieces and nothing is returned.
    std::vector<KEdge> edges{KEdge::makeLine(QPointF(0, 0), QPointF(20, 0)),
                             KEdge::makeLine(QPointF(20, 0), QPointF(20, 5)),
                             KEdge::makeLine(QPointF(20, 5), QPointF(10, 5)),
                             KEdge::makeLine(QPointF(10, 5), QPointF(10, 1))};
    const KBulgePolyline poly = edgesToBulgePolyline(edges);
    QVERIFY(offsetBulgePolyline(poly, 2.0).size() > 1);
    QVERIFY(!parallelOffsetEdges(edges, 2.0, true));
    QVERIFY(edges.empty());
    // The other side is one piece.
    std::vector<KEdge> again{KEdge::makeLine(QPointF(0, 0), QPointF(20, 0)),
                             KEdge::makeLine(QPointF(20, 0), QPointF(20, 5)),
                             KEdge::makeLine(QPointF(20, 5), QPointF(10, 5)),
                             KEdge::makeLine(QPointF(10, 5), QPointF(10, 1))};
    QVERIFY(parallelOffsetEdges(again, 2.0, false));
}

void TestOffsetEngine::runEndingAtItsStartStaysOpen()
{
    std::vector<KEdge> edges{KEdge::makeLine(QPointF(0, 0), QPointF(10, 0)),
                             KEdge::makeLine(QPointF(10, 0), QPointF(10, 10)),
                             KEdge::makeLine(QPointF(10, 10), QPointF(0, 10)),
                             KEdge::makeLine(QPointF(0, 10), QPointF(0, 0))};
    QVERIFY(parallelOffsetEdges(edges, 1.0, true));
    QVERIFY2(edges.size() == 4, qPrintable(describe(edges)));
    const QList<QPointF> corners{QPointF(1, 1), QPointF(9, 1), QPointF(9, 9), QPointF(1, 9)};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!edges[std::size_t(i)].isArc());
        QVERIFY(edges[std::size_t(i)].hasFlag(KEdge::Offset));
        QVERIFY2(nearPoint(edges[std::size_t(i)].startPoint(), corners[i]), qPrintable(describe(edges)));
        QVERIFY(nearPoint(edges[std::size_t(i)].endPoint(), corners[(i + 1) % 4]));
    }
}

void TestOffsetEngine::emptyRun()
{
    std::vector<KEdge> edges;
    QVERIFY(!parallelOffsetEdges(edges, 1.0, true));
    QVERIFY(edges.empty());
    QVERIFY(edgesToBulgePolyline(edges).isEmpty());
}

void TestOffsetEngine::tinyBulgeBecomesArc()
{
    // A sweep of 1e-7: its bulge is far below the engine's zero, so it is
    // offset like a line, but the bulge survives and the rebuilt edge is an arc.
    std::vector<KEdge> edges{KEdge::makeArc(QPointF(0, -1000), 1000.0, kPi / 2, 1e-7)};
    QVERIFY(parallelOffsetEdges(edges, 1.0, true));
    QCOMPARE(int(edges.size()), 1);
    QVERIFY(edges[0].isArc());
    QVERIFY(edges[0].hasFlag(KEdge::Offset));
    // Exactly zero bulges give lines.
    KBulgePolyline p;
    p.addVertex(0, 0, 0.0);
    p.addVertex(1, 0, 1e-9);
    p.addVertex(2, 0, 0.0);
    const std::vector<KEdge> rebuilt = bulgePolylineToEdges(p);
    QCOMPARE(int(rebuilt.size()), 2);
    QVERIFY(!rebuilt[0].isArc());
    QVERIFY(rebuilt[1].isArc());
}

void TestOffsetEngine::edgeConversions()
{
    const std::vector<KEdge> edges{KEdge::makeLine(QPointF(0, 0), QPointF(2, 0)),
                                   KEdge::makeArc(QPointF(2, 1.5), 1.5, -kPi / 2, kPi),
                                   KEdge::makeArc(QPointF(2, 4), 1.0, -kPi / 2, -2 * kPi)};
    const KBulgePolyline p = edgesToBulgePolyline(edges);
    QVERIFY(!p.closed);
    // Line, half circle (bulge 1), full circle as two halves, last end point.
    QCOMPARE(int(p.size()), 5);
    QCOMPARE(p[0].bulge, 0.0);
    QVERIFY(near(p[1].bulge, 1.0, 1e-12));
    QVERIFY(nearPoint(QPointF(p[1].x, p[1].y), QPointF(2, 0)));
    QVERIFY(near(p[2].bulge, -1.0, 1e-12));
    QVERIFY(nearPoint(QPointF(p[2].x, p[2].y), QPointF(2, 3)));
    QVERIFY(near(p[3].bulge, -1.0, 1e-12));
    QVERIFY(nearPoint(QPointF(p[3].x, p[3].y), QPointF(2, 5)));
    QVERIFY(nearPoint(QPointF(p[4].x, p[4].y), QPointF(2, 3)));
    const std::vector<KEdge> back = bulgePolylineToEdges(p);
    QCOMPARE(int(back.size()), 4);
    QVERIFY(back[1].isArc() && near(back[1].radius(), 1.5) && near(back[1].sweep(), kPi));
    QVERIFY(back[2].isArc() && near(back[2].sweep(), -kPi) && near(back[3].sweep(), -kPi));
    QVERIFY(nearPoint(back[3].endPoint(), QPointF(2, 3)));
}

// --- bulge polylines ------------------------------------------------------

void TestOffsetEngine::squareOffsets_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("results");
    QTest::addColumn<Vertices>("expected");

    const double q = std::tan(kPi / 8);
    QTest::newRow("inwards: true intersections") << false << 1.0 << 1
                                                 << Vertices{{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    QTest::newRow("outwards: quarter arcs")
        << false << -1.0 << 1
        << Vertices{{0, -1}, {10, -1, q}, {11, 0}, {11, 10, q}, {10, 11}, {0, 11, q}, {-1, 10}, {-1, 0, q}};
    QTest::newRow("clockwise, inwards is right") << true << -1.0 << 1 << Vertices{{1, 1}, {1, 9}, {9, 9}, {9, 1}};
    QTest::newRow("clockwise, outwards turns clockwise")
        << true << 1.0 << 1
        << Vertices{{-1, 0}, {-1, 10, -q}, {0, 11}, {10, 11, -q}, {11, 10}, {11, 0, -q}, {10, -1}, {0, -1, -q}};
    QTest::newRow("inwards past half the side: nothing") << false << 5.5 << 0 << Vertices{};
}

void TestOffsetEngine::squareOffsets()
{
    QFETCH(bool, clockwise);
    QFETCH(double, distance);
    QFETCH(int, results);
    QFETCH(Vertices, expected);
    const KBulgePolyline square = clockwise ? makePolyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true)
                                            : makePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    const std::vector<KBulgePolyline> out = offsetBulgePolyline(square, distance);
    QCOMPARE(int(out.size()), results);
    if (!results)
        return;
    const KBulgePolyline &r = out[0];
    QVERIFY(r.closed);
    QVERIFY2(int(r.size()) == expected.size(), qPrintable(describe(r)));
    for (int i = 0; i < expected.size(); ++i) {
        const KBulgeVertex &v = r[std::size_t(i)];
        QVERIFY2(near(v.x, expected[i][0]) && near(v.y, expected[i][1]), qPrintable(describe(r)));
        QVERIFY2(near(v.bulge, expected[i].size() > 2 ? expected[i][2] : 0.0), qPrintable(describe(r)));
    }
    QVERIFY(worstDistanceError(square, out, distance) < 1e-9);
}

void TestOffsetEngine::closedShapesWithLargeArcs_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("results");
    QTest::addColumn<double>("area");

    const double b300 = std::tan(5 * kPi / 12);
    const double c300 = std::cos(5 * kPi / 3), s300 = std::sin(5 * kPi / 3);
    // A 300 degree arc of radius 5 closed by its chord (length 5).
    const Vertices d300{{5, 0, b300}, {5 * c300, 5 * s300}};
    // A circle of radius 5 as two half turns.
    const Vertices circle{{5, 0, 1}, {-5, 0, 1}};
    // Rows with area -1 check only that the area shrinks or grows.
    QTest::newRow("circle inwards") << circle << 1.0 << 1 << kPi * 16;
    QTest::newRow("circle outwards") << circle << -2.0 << 1 << kPi * 49;
    QTest::newRow("circle collapses") << circle << 5.5 << 0 << 0.0;
    QTest::newRow("300 degrees and chord, inwards") << d300 << 1.0 << 1 << -1.0;
    QTest::newRow("300 degrees and chord, outwards") << d300 << -1.0 << 1 << -1.0;
    // Clockwise: a closing arc of 300 degrees from the chord's end back to its start.
    QTest::newRow("chord and 300 degrees clockwise, inwards")
        << Vertices{{5, 0}, {5 * c300, 5 * s300, -b300}} << -1.0 << 1 << -1.0;
}

void TestOffsetEngine::closedShapesWithLargeArcs()
{
    QFETCH(Vertices, input);
    QFETCH(double, distance);
    QFETCH(int, results);
    QFETCH(double, area);
    const KBulgePolyline p = makePolyline(input, true);
    const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, distance);
    QCOMPARE(int(out.size()), results);
    if (!results)
        return;
    QVERIFY(out[0].closed);
    for (const KBulgeVertex &v : out[0].vertices)
        QVERIFY(std::abs(v.bulge) <= 1.0 + 1e-12);
    // Distances are measured against the input with its large arcs halved.
    const double err = worstDistanceError(::splitArcsOverHalfTurn(p), out, distance, 16);
    QVERIFY2(err < 1e-9, qPrintable(QString("%1 %2").arg(err).arg(describe(out[0]))));
    QVERIFY(!selfCrosses(out[0]));
    if (area > 0)
        QVERIFY2(near(std::abs(signedArea(out[0])), area, 1e-9), qPrintable(QString::number(signedArea(out[0]))));
    // Inwards the result lies inside the input, outwards around it.
    const double inputArea = std::abs(signedArea(p));
    const bool inwards = (signedArea(p) > 0) == (distance > 0);
    QCOMPARE(std::abs(signedArea(out[0])) < inputArea, inwards);
    QCOMPARE(signedArea(out[0]) > 0, signedArea(p) > 0);
}

void TestOffsetEngine::splitArcsOverHalfTurn_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("vertices");

    const double b300 = std::tan(5 * kPi / 12);
    QTest::newRow("nothing to split") << Vertices{{0, 0, 1}, {2, 0, -0.5}, {3, 3}} << false << 3;
    QTest::newRow("300 degrees") << Vertices{{5, 0, b300}, {2.5, -5 * std::sqrt(0.75)}} << false << 3;
    QTest::newRow("open: the last bulge is not a segment") << Vertices{{0, 0}, {2, 0, 3.0}} << false << 2;
    QTest::newRow("closed: the closing segment is split") << Vertices{{0, 0}, {2, 0, 3.0}} << true << 3;
    QTest::newRow("two large arcs") << Vertices{{0, 0, -2.0}, {2, 0, 1.5}, {2, 2}} << false << 5;
}

void TestOffsetEngine::splitArcsOverHalfTurn()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(int, vertices);
    const KBulgePolyline p = makePolyline(input, closed);
    const KBulgePolyline s = ::splitArcsOverHalfTurn(p);
    QCOMPARE(int(s.size()), vertices);
    QCOMPARE(s.closed, closed);
    QVERIFY(!hasArcsOverHalfTurn(s));
    QCOMPARE(hasArcsOverHalfTurn(p), vertices != int(p.size()));
    // Same path: same length, and every new vertex lies on the old path.
    QVERIFY(near(polylineLength(s), polylineLength(p), 1e-9));
    for (const KBulgeVertex &v : s.vertices)
        QVERIFY(distanceToPolyline(s, v) < 1e-12);
    if (closed)
        QVERIFY(near(signedArea(s), signedArea(p), 1e-9));
}

void TestOffsetEngine::selfCrossingClosedInput()
{
    // A figure-eight: closed, crossing itself at (5, 5). Offset through the
    // dual path every result keeps the distance.
    const KBulgePolyline p = makePolyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
    for (double d : {0.5, -0.5}) {
        const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, d, true);
        QVERIFY(!out.empty());
        QVERIFY(worstDistanceError(p, out, d) < 1e-9);
        for (const KBulgePolyline &r : out)
            QVERIFY(!selfCrosses(r));
    }
}

void TestOffsetEngine::unflaggedSelfCrossingGivesClosedLoops_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<double>("distance");

    // A star whose arc (the segment from (74, -36)) bulges back across the
    // side before it, offset outwards by a large kerf: sliced as a simple
    // contour this came back as one open piece whose ends lie 55 mm apart,
    // which a caller took for a loop with a break in it.
    const Vertices star{{-33, -32},        {-15, -32}, {-6, -66}, {15, -47, 0.43}, {53, -71},
                        {36, -21},         {74, -36, -0.21},      {22, -1}};
    QTest::newRow("star, arc across a side, outwards") << star << -28.0;
    QTest::newRow("star, arc across a side, inwards") << star << 28.0;
    QTest::newRow("figure-eight, outwards") << Vertices{{0, 0}, {10, 10}, {10, 0}, {0, 10}} << -0.5;
    QTest::newRow("figure-eight, inwards") << Vertices{{0, 0}, {10, 10}, {10, 0}, {0, 10}} << 0.5;
}

void TestOffsetEngine::unflaggedSelfCrossingGivesClosedLoops()
{
    QFETCH(Vertices, input);
    QFETCH(double, distance);
    // Not told that the contour crosses itself, the engine gives closed loops
    // only (possibly none): nothing that jumps across the part.
    // The same contour the other way round has its sides swapped.
    for (const bool reversed : {false, true}) {
        const KBulgePolyline p = reversed ? reversedPolyline(makePolyline(input, true)) : makePolyline(input, true);
        const double d = reversed ? -distance : distance;
        const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, d);
        for (const KBulgePolyline &r : out)
            QVERIFY2(r.closed && r.size() >= 2, qPrintable(describe(out)));
        // Told so, it still gives every piece at the distance.
        const std::vector<KBulgePolyline> flagged = offsetBulgePolyline(p, d, true);
        QVERIFY2(worstDistanceError(p, flagged, d, 16) <= 1e-4, qPrintable(describe(flagged)));
    }
}

void TestOffsetEngine::chainWithOverlappingEndsCloses_data()
{
    QTest::addColumn<double>("scale");
    // A long thin wedge with a tiny arc near its tip, offset outwards by 4:
    // the slices round the tip meet in joints a few micrometres long and the
    // stitched chain runs past its own start instead of closing, which left
    // the part without a kerf-compensated path.
    QTest::newRow("as drawn, outwards by 4") << 1.0;
    QTest::newRow("scaled by 0.05, outwards by 0.2") << 0.05;
}

void TestOffsetEngine::chainWithOverlappingEndsCloses()
{
    QFETCH(double, scale);
    const Vertices wedge{{-3.8809, 49.4292}, {-4.0641, 49.4001, 0.13}, {-4.2498, 49.4011},
                         {-4.4369, 49.4156}, {-34.9271, 35.3202}};
    Vertices scaled;
    for (QVector<double> row : wedge) {
        row[0] *= scale;
        row[1] *= scale;
        scaled << row;
    }
    for (const bool reversed : {false, true}) {
        const KBulgePolyline p = reversed ? reversedPolyline(makePolyline(scaled, true)) : makePolyline(scaled, true);
        const double d = (reversed ? 4.0 : -4.0) * scale;
        const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, d);
        QVERIFY2(out.size() == 1, qPrintable(describe(out)));
        const KBulgePolyline &r = out[0];
        QVERIFY2(r.closed && r.size() >= 5 && r.size() <= 8, qPrintable(describe(out)));
        QVERIFY2(std::abs(polylineLength(r) - 93.38 * scale) <= 0.01 * scale, qPrintable(describe(out)));
        QVERIFY2(worstDistanceError(p, out, d, 16) <= 1e-4, qPrintable(describe(out)));
    }
}

void TestOffsetEngine::hairpinTurns_data()
{
    QTest::addColumn<double>("turnDegrees");
    QTest::addColumn<double>("bulge");
    QTest::addColumn<double>("distance");

    // An arc (or line) into (10, 0), then a line that turns back by almost a
    // half turn. On the inner side the moved pieces miss each other and the
    // join bridges around the vertex.
    QTest::newRow("line, 179 degrees, inner side") << 179.0 << 0.0 << 2.0;
    QTest::newRow("arc, 179.8 degrees, inner side") << 179.8 << 0.3 << 2.0;
    QTest::newRow("arc, 179.8 degrees, inner side, close") << 179.8 << 0.3 << 0.5;
    QTest::newRow("arc, 179.95 degrees, inner side") << 179.95 << 0.3 << 2.0;
    QTest::newRow("arc, 179.8 degrees, outer side") << 179.8 << 0.3 << -2.0;
    QTest::newRow("clockwise arc, 179.9 degrees, inner side") << 179.9 << -0.3 << 2.0;
    QTest::newRow("right hairpin, inner side") << -179.9 << 0.3 << -2.0;
}

void TestOffsetEngine::hairpinTurns()
{
    QFETCH(double, turnDegrees);
    QFETCH(double, bulge);
    QFETCH(double, distance);
    const double endTangent = 2.0 * std::atan(bulge);
    const double dir = endTangent + turnDegrees * kPi / 180.0;
    KBulgePolyline p(false);
    p.addVertex(0, 0, bulge);
    p.addVertex(10, 0, 0);
    p.addVertex(10 + 10 * std::cos(dir), 10 * std::sin(dir), 0);
    const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, distance);
    // The outer side keeps the way round the vertex; on the inner side the
    // arms come closer than the distance to each other.
    const bool outer = (turnDegrees > 0) == (distance < 0);
    if (outer)
        QVERIFY(!out.empty());
    const double err = worstDistanceError(p, out, distance, 16);
    QVERIFY2(err < 1e-9, qPrintable(QString::number(err)));
    for (const KBulgePolyline &r : out)
        QVERIFY(!selfCrosses(r));
}

void TestOffsetEngine::tooFewVertices()
{
    KBulgePolyline p(true);
    QVERIFY(offsetBulgePolyline(p, 1.0).empty());
    p.addVertex(1, 1, 0.5);
    QVERIFY(offsetBulgePolyline(p, 1.0).empty());
    QVERIFY(offsetBulgePolyline(p, 1.0, true).empty());
}

QTEST_APPLESS_MAIN(TestOffsetEngine)
#include "test_offset_engine.moc"
