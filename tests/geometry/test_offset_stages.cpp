// The stages of the offset engine on small fixtures: raw offset, intersection
// search, slicing and stitching.

#include "offset/kbulgegeometry.h"
#include "offset/koffsetslice.h"
#include "offset/koffsetstitch.h"
#include "offset/kpolylineintersect.h"
#include "offset/krawoffset.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = KBulgeMath::Pi;
// Bulge is the tangent of a quarter of the sweep, so 90 degrees gives tan(22.5 degrees), about
// 0.4142. It is const and not constexpr because std::tan is not a constexpr function in the
// standard.
const double kQuarter = std::tan(kPi / 8); // bulge of a quarter turn

using Vertices = QVector<QVector<double>>; // rows of (x, y, bulge)

// A row of two numbers is a vertex with bulge 0, so straight sides can be written short. A row
// needs at least x and y.
KBulgePolyline makePolyline(const Vertices &rows, bool closed)
{
    KBulgePolyline p(closed);
    for (const QVector<double> &r : rows)
        p.addVertex(r[0], r[1], r.size() > 2 ? r[2] : 0.0);
    return p;
}

QString describe(const KBulgePolyline &p)
{
    QStringList parts;
    for (const KBulgeVertex &v : p.vertices)
        parts << QString("(%1, %2, %3)").arg(v.x, 0, 'g', 10).arg(v.y, 0, 'g', 10).arg(v.bulge, 0, 'g', 6);
    return QString("%1[%2]").arg(p.closed ? "closed " : "").arg(parts.join(' '));
}

// Compares vertex by vertex from the first one, so the same loop started elsewhere does not match.
// The bulge of the last vertex is compared too, and the closed flag is not, which is why callers
// check that flag on their own.
bool samePolyline(const KBulgePolyline &p, const Vertices &rows, double e = 1e-9)
{
    if (int(p.size()) != rows.size())
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        const KBulgeVertex &v = p[std::size_t(i)];
        const double b = rows[i].size() > 2 ? rows[i][2] : 0.0;
        if (std::abs(v.x - rows[i][0]) > e || std::abs(v.y - rows[i][1]) > e || std::abs(v.bulge - b) > e)
            return false;
    }
    return true;
}

// Both squares have four sides. This one repeats (0, 0) and is used as an open run with two free
// ends; the other leaves the fourth side to the closed flag.
const Vertices kOpenSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const Vertices kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

} // namespace

// The slots follow the order in which the stages work: build the raw offset, find where it meets
// itself or another polyline, cut it into slices there, and join the slices that survive. Most
// stages get handmade input, so a failure points at one stage; the slicing tests also build their
// raw offsets with the first stage.
class TestOffsetStages : public QObject
{
    Q_OBJECT

private slots:
    void rawOffset_data();
    void rawOffset();
    void offsetSegmentRecords();
    void collapsedArcJoinsWithBridgingArc();
    void closingJoinTrimsFirstArc();
    void joinArcBulge_data();
    void joinArcBulge();

    void adjacentSelfIntersections_data();
    void adjacentSelfIntersections();
    void distantSelfIntersections_data();
    void distantSelfIntersections();
    void crossIntersections_data();
    void crossIntersections();
    void endCircleHits_data();
    void endCircleHits();

    void pointClearance_data();
    void pointClearance();
    void slicingFixtures_data();
    void slicingFixtures();
    void slicingHostileInput_data();
    void slicingHostileInput();
    void closedSliceLength_data();
    void closedSliceLength();

    void stitchJoinThreshold_data();
    void stitchJoinThreshold();
    void stitchClosing_data();
    void stitchClosing();
    void stitchPrefersNearestForwardSlice_data();
    void stitchPrefersNearestForwardSlice();
    void stitchStartsChainsWhereNothingLeadsIn_data();
    void stitchStartsChainsWhereNothingLeadsIn();
    void stitchDropsBridgedSlivers_data();
    void stitchDropsBridgedSlivers();
};

// --- raw offset -----------------------------------------------------------

void TestOffsetStages::rawOffset_data()
{
    // The distance is signed: positive moves to the left of the direction of travel. Whether that
    // is inwards depends on which way the contour turns.
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("distance");
    QTest::addColumn<Vertices>("raw");
    QTest::addColumn<bool>("rawClosed");

    const double q = kQuarter;
    // Turning left, +1 is inwards: the moved sides meet in true intersections.
    QTest::newRow("open square inwards") << kOpenSquare << false << 1.0
                                         << Vertices{{0, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 0}} << false;
    // Outwards the moved sides miss each other; quarter arcs of radius 1 turn
    // counter-clockwise around the corners.
    QTest::newRow("open square outwards")
        << kOpenSquare << false << -1.0
        << Vertices{{0, -1}, {10, -1, q}, {11, 0}, {11, 10, q}, {10, 11}, {0, 11, q}, {-1, 10}, {-1, 0}} << false;
    // The first side alone would start at (0, 1) and the last would end at (1, 0). The closing
    // join replaces both by their intersection (1, 1), so the result has four vertices and no
    // repeated end.
    QTest::newRow("closed square inwards: closing join moves the first vertex")
        << kSquare << true << 1.0 << Vertices{{1, 1}, {9, 1}, {9, 9}, {1, 9}} << true;
    // Compared with the open square there is one more arc: the bulge on (-1, 0) carries the path
    // round the corner (0, 0) to the first vertex (0, -1).
    QTest::newRow("closed square outwards")
        << kSquare << true << -1.0
        << Vertices{{0, -1}, {10, -1, q}, {11, 0}, {11, 10, q}, {10, 11}, {0, 11, q}, {-1, 10}, {-1, 0, q}} << true;
    // Travelled clockwise, the inside lies to the right, so it takes a negative distance to shrink
    // the square.
    QTest::newRow("clockwise square, right side") << Vertices{{0, 0}, {0, 10}, {10, 10}, {10, 0}} << true << -1.0
                                                  << Vertices{{1, 1}, {1, 9}, {9, 9}, {9, 1}} << true;
    QTest::newRow("collinear joint keeps one vertex") << Vertices{{0, 0}, {5, 0}, {10, 0}} << false << 1.0
                                                      << Vertices{{0, 1}, {5, 1}, {10, 1}} << false;
    // The direction is (0.6, 0.8) and its left normal (-0.8, 0.6). Times -5 that is (4, -3), which
    // is added to both ends.
    QTest::newRow("line offset to the right") << Vertices{{0, 0}, {3, 4}} << false << -5.0
                                              << Vertices{{4, -3}, {7, 1}} << false;
    // A left-turning arc of radius 2 moved by 3 towards its centre collapses.
    QTest::newRow("collapsed single arc is empty") << Vertices{{2, 0, 1}, {-2, 0}} << false << 3.0 << Vertices{}
                                                   << false;
    // The arc is the upper half of a circle round the origin with radius 2. Left is towards the
    // centre, so the radius becomes 1.5; the sweep stays the same and with it the bulge.
    QTest::newRow("arc moves towards its centre") << Vertices{{2, 0, 1}, {-2, 0}} << false << 0.5
                                                  << Vertices{{1.5, 0, 1}, {-1.5, 0}} << false;
    // The same end points joined clockwise have the centre on the right, so the same distance now
    // adds to the radius: 2 + 0.5 = 2.5.
    QTest::newRow("clockwise arc moves away") << Vertices{{2, 0, -1}, {-2, 0}} << false << 0.5
                                              << Vertices{{2.5, 0, -1}, {-2.5, 0}} << false;
    QTest::newRow("full circle of two half arcs") << Vertices{{2, 0, 1}, {-2, 0, 1}} << true << 1.0
                                                  << Vertices{{1, 0, 1}, {-1, 0, 1}} << true;
    QTest::newRow("one vertex") << Vertices{{2, 0}} << false << 1.0 << Vertices{} << false;
    // A zero-length segment has no direction to be moved across. When it is the whole input,
    // nothing is left to offset and the result is empty.
    QTest::newRow("single zero-length segment is empty") << Vertices{{0, 0}, {0, 0}} << false << 1.0 << Vertices{}
                                                         << false;
}

void TestOffsetStages::rawOffset()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(double, distance);
    QFETCH(Vertices, raw);
    QFETCH(bool, rawClosed);
    const KBulgePolyline r = buildRawOffsetPolyline(makePolyline(input, closed), distance);
    QVERIFY2(samePolyline(r, raw), qPrintable(describe(r)));
    // samePolyline leaves the closed flag out, so it is compared here.
    QCOMPARE(r.closed, rawClosed);
}

void TestOffsetStages::offsetSegmentRecords()
{
    // Line, zero-length line, arc and a collapsing arc.
    const KBulgePolyline p = makePolyline({{0, 0}, {4, 0}, {4, 0, 1}, {6, 0, -1}, {4, 0}}, false);
    const std::vector<KOffsetSegment> segs = buildOffsetSegments(p, 1.5);
    QCOMPARE(int(segs.size()), 4);
    QVERIFY(std::abs(segs[0].start.y - 1.5) < 1e-12 && std::abs(segs[0].end.y - 1.5) < 1e-12);
    // The moved end carries the bulge of the input's end vertex, which belongs to the segment
    // after it. Here that vertex has none.
    QCOMPARE(segs[0].end.bulge, 0.0);  // bulge of the input's end vertex
    // Zero-length: the normal is the zero vector, nothing moves.
    QCOMPARE(segs[1].start.x, 4.0);
    QCOMPARE(segs[1].start.y, 0.0);
    QCOMPARE(segs[1].end.x, 4.0);
    // The end vertex is the start of the half circle, so its bulge of 1 appears here although this
    // segment itself is straight.
    QCOMPARE(segs[1].end.bulge, 1.0);
    QVERIFY(!segs[1].collapsedArc);
    // Half circle of radius 1 turning left, moved by 1.5 towards the centre (5, 0): collapsed.
    QVERIFY(segs[2].collapsedArc);
    // A collapsed arc is recorded as straight. The radius would be 1 - 1.5 = -0.5, so the ends
    // pass through the centre to the far side: the start goes from x = 4 to 5.5 and the end from 6
    // to 4.5.
    QCOMPARE(segs[2].start.bulge, 0.0);
    QVERIFY(std::abs(segs[2].start.x - 5.5) < 1e-12);
    QVERIFY(std::abs(segs[2].end.x - 4.5) < 1e-12);
    // originalEnd keeps the end as it was before the move. It is the input vertex between this
    // segment and the next, the point that joining arcs turn around.
    QCOMPARE(segs[2].originalEnd.x, 6.0);
    // Clockwise half circle: moved away from its centre.
    QVERIFY(!segs[3].collapsedArc);
    // This arc turns right, so left is away from its centre (5, 0). The radius grows to 1 + 1.5 =
    // 2.5, which puts the ends at 7.5 and 2.5.
    QCOMPARE(segs[3].start.bulge, -1.0);
    QVERIFY(std::abs(segs[3].start.x - 7.5) < 1e-12);
    QVERIFY(std::abs(segs[3].end.x - 2.5) < 1e-12);
    // A closed polyline gets its closing segment last.
    const KBulgePolyline sq = makePolyline(kSquare, true);
    const std::vector<KOffsetSegment> closedSegs = buildOffsetSegments(sq, 1.0);
    QCOMPARE(int(closedSegs.size()), 4);
    QCOMPARE(closedSegs[3].originalEnd.x, 0.0);
    QCOMPARE(closedSegs[3].originalEnd.y, 0.0);
    // The closing segment runs down from (0, 10) to (0, 0). Its left side is towards positive x,
    // so it moves from x = 0 to x = 1.
    QCOMPARE(closedSegs[3].start.x, 1.0);
}

void TestOffsetStages::collapsedArcJoinsWithBridgingArc()
{
    // A slanted line up to (2, 0), then a clockwise half circle of radius 1
    // around (3, 0) that collapses at distance -2, then a line away from (4, 0).
    const KBulgePolyline p = makePolyline({{0, -5}, {2, 0, -1}, {4, 0}, {6, -5}}, false);
    const std::vector<KOffsetSegment> segs = buildOffsetSegments(p, -2.0);
    QVERIFY(segs[1].collapsedArc);
    // Makes sure there is a gap to bridge. The line's end moves to x = 2 + 10 / sqrt(29), about
    // 3.857, while the collapsed arc starts at x = 4; if the two coincided, the join would have
    // nothing to show.
    QVERIFY(std::abs(segs[0].end.x - segs[1].start.x) > 0.1);
    // The neighbouring lines never trim against the collapsed piece: both joins bridge.
    KBulgePolyline r;
    // The join adds to a polyline that already holds the start of the first segment, so that
    // vertex is put in by hand. The three vertices checked below are this one, the end of the
    // first segment and the start of the second.
    r.appendVertex(segs[0].start);
    joinLineLine(segs[0], segs[1], true, r);
    QCOMPARE(int(r.size()), 3);
    QVERIFY2(std::abs(r[1].bulge) > 1e-5, qPrintable(describe(r)));
    QCOMPARE(r[1].x, segs[0].end.x);
    QCOMPARE(r[2].x, segs[1].start.x);
    // The vertex after the bridge starts the collapsed piece, which is straight, so the bulge of
    // the bridge must not carry over to it.
    QCOMPARE(r[2].bulge, 0.0);
    KBulgePolyline r2;
    r2.appendVertex(segs[1].start);
    joinLineLine(segs[1], segs[2], true, r2);
    QCOMPARE(int(r2.size()), 3);
    QVERIFY(std::abs(r2[1].bulge) > 1e-5);
    // The whole raw offset: the collapsed piece is a straight segment between its moved ends.
    const KBulgePolyline raw = buildRawOffsetPolyline(p, -2.0);
    // Where the chord lands in the list depends on how many vertices the joins before it add, so
    // it is searched for by position and not by index.
    bool found = false;
    for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
        if (std::abs(raw[i].x - segs[1].start.x) < 1e-9 && std::abs(raw[i].y - segs[1].start.y) < 1e-9
            && raw[i].bulge == 0.0 && std::abs(raw[i + 1].x - segs[1].end.x) < 1e-9)
            found = true;
    }
    QVERIFY2(found, qPrintable(describe(raw)));
    // The collapsed piece, and only it, is flagged as no sideways move.
    std::vector<char> flags;
    const KBulgePolyline traced = buildRawOffsetPolyline(p, -2.0, &flags);
    // Asking for the flags must not change the geometry. The earlier result is turned into rows so
    // that the same comparison can be used, bulges included.
    QVERIFY(samePolyline(traced, [&] {
        Vertices rows;
        for (const KBulgeVertex &v : raw.vertices)
            rows.push_back({v.x, v.y, v.bulge});
        return rows;
    }()));
    // The flags run parallel to the vertices, and each one speaks for the segment that leaves its
    // vertex. This must hold before the loop below may index both with i.
    QCOMPARE(flags.size(), raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const bool chord = std::abs(raw[i].x - segs[1].start.x) < 1e-9 && std::abs(raw[i].y - segs[1].start.y) < 1e-9;
        QVERIFY2(bool(flags[i]) == chord, qPrintable(QString("vertex %1 of %2").arg(i).arg(describe(raw))));
    }
    // A square has none, inwards or outwards.
    for (double d : {1.0, -1.0}) {
        // The vector still holds the flags of the previous contour, including a set one. The check
        // below would fail if a call added to them or left them standing.
        buildRawOffsetPolyline(makePolyline(kSquare, true), d, &flags);
        QVERIFY(std::none_of(flags.begin(), flags.end(), [](char f) { return f != 0; }));
    }
}

void TestOffsetStages::closingJoinTrimsFirstArc()
{
    // Closed, counter-clockwise: an arc bulging downwards from (0,0) to (10,0),
    // then three sides of a square. Inwards by 1 the closing join (left side
    // to the arc) trims the first vertex: it moves onto the line x = 1 and its
    // bulge follows the new start angle.
    const double b = 0.2;
    const KBulgePolyline p = makePolyline({{0, 0, b}, {10, 0}, {10, 10}, {0, 10}}, true);
    // With a chord of 10 and a bulge of 0.2 the radius is 10 * 1.04 / 0.8 = 13 and the centre is
    // (5, 12). Moved inwards by 1 the arc has radius 12.
    const KBulgeCircle circle = bulgeArcCircle(p[0], p[1]);
    const KBulgePolyline raw = buildRawOffsetPolyline(p, 1.0);
    QVERIFY2(raw.closed && raw.size() == 4, qPrintable(describe(raw)));
    // On the line x = 1 the smaller circle has y = 12 - sqrt(144 - 16), about 0.686, so the first
    // vertex moves there from the plain moved end of the arc.
    const KBulgeVertex &first = raw[0];
    QVERIFY2(std::abs(first.x - 1.0) < 1e-9, qPrintable(describe(raw)));
    const double r = std::sqrt(KBulgeMath::distSq(first, circle.centre));
    QVERIFY(std::abs(r - (circle.radius - 1.0)) < 1e-9);
    // The trimmed arc spans x = 1 to 9, half an angle of asin(4 / 12), about 19.5 degrees. A
    // quarter of the sweep is then 9.7 degrees and the bulge about 0.172, less than the 0.2 it
    // had.
    QVERIFY(first.bulge > 0.0 && first.bulge < b);
    // The trimmed arc still ends where the arc meets the right side, on the same circle.
    const KBulgeCircle trimmed = bulgeArcCircle(raw[0], raw[1]);
    // The bulge must have been worked out again from the new end points. With the old bulge over
    // the shorter chord, the arc would lie on another circle.
    QVERIFY(std::abs(trimmed.radius - (circle.radius - 1.0)) < 1e-9);
    QVERIFY(std::abs(trimmed.centre.x - circle.centre.x) < 1e-9);
    QVERIFY(std::abs(trimmed.centre.y - circle.centre.y) < 1e-9);
    QVERIFY(std::abs(raw[1].x - 9.0) < 1e-9);
}

void TestOffsetStages::joinArcBulge_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("ccw");
    QTest::addColumn<double>("bulge");

    // Around (10, 0), radius 1.
    QTest::newRow("quarter, counter-clockwise") << QPointF(10, -1) << QPointF(11, 0) << true << kQuarter;
    // From 0 to -90 degrees is a right turn, so the bulge has the same size as before and a
    // negative sign.
    QTest::newRow("quarter, clockwise") << QPointF(11, 0) << QPointF(10, -1) << false << -kQuarter;
    // Asked the long way round: the short arc in the other sense, still
    // centred on the vertex.
    QTest::newRow("long way asked, short arc kept") << QPointF(10, -1) << QPointF(11, 0) << false << kQuarter;
    // At exactly half a turn neither way round is shorter, so the requested sense decides the
    // sign. The size is tan(180 / 4 degrees) = 1.
    QTest::newRow("half turn follows the asked sense, ccw") << QPointF(10, -1) << QPointF(10, 1) << true << 1.0;
    QTest::newRow("half turn follows the asked sense, cw") << QPointF(10, -1) << QPointF(10, 1) << false << -1.0;
    // Both points coincide. The bulge must be exactly 0 here, as the test uses that value to skip
    // the circle.
    QTest::newRow("no turn") << QPointF(10, -1) << QPointF(10, -1) << true << 0.0;
}

void TestOffsetStages::joinArcBulge()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, ccw);
    QFETCH(double, bulge);
    const KBulgePoint c(10, 0);
    // The leading :: is needed: inside the class the plain name finds the test slot joinArcBulge,
    // which hides the function being tested.
    const double b = ::joinArcBulge(c, KBulgePoint(from.x(), from.y()), KBulgePoint(to.x(), to.y()), ccw);
    QVERIFY2(std::abs(b - bulge) < 1e-12, qPrintable(QString::number(b)));
    // A bulge of 0 describes a straight segment, which has no circle. The sense and size are
    // already checked above; the centre shows that the bridge keeps its distance from the vertex
    // all along.
    if (b != 0.0) {
        // The bridge lies on the circle around the vertex.
        const KBulgeCircle circle = bulgeArcCircle(KBulgeVertex(from.x(), from.y(), b), KBulgeVertex(to.x(), to.y()));
        QVERIFY(std::abs(circle.centre.x - 10.0) < 1e-12 && std::abs(circle.centre.y) < 1e-12);
    }
}

// --- intersection search --------------------------------------------------

Q_DECLARE_METATYPE(std::vector<KPolylineCrossing>)

namespace {

using Crossings = QVector<QVector<double>>; // rows of (segment1, segment2, x, y)

// Compares in list order, with exact segment numbers and positions to 1e-9. Callers whose search
// gives no fixed order must sort first.
bool sameCrossings(const std::vector<KPolylineCrossing> &got, const Crossings &want)
{
    if (int(got.size()) != want.size())
        return false;
    for (int i = 0; i < want.size(); ++i) {
        const KPolylineCrossing &c = got[std::size_t(i)];
        if (double(c.segment1) != want[i][0] || double(c.segment2) != want[i][1]
            || std::abs(c.position.x - want[i][2]) > 1e-9 || std::abs(c.position.y - want[i][3]) > 1e-9)
            return false;
    }
    return true;
}

QString describe(const std::vector<KPolylineCrossing> &cs)
{
    QStringList parts;
    for (const KPolylineCrossing &c : cs)
        parts << QString("(%1,%2 @ %3,%4)").arg(c.segment1).arg(c.segment2).arg(c.position.x).arg(c.position.y);
    return parts.join(' ');
}

} // namespace

void TestOffsetStages::adjacentSelfIntersections_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<Crossings>("crossings");

    // The way back covers x = 2 down to x = 1 of the first segment. The overlap is reported as one
    // crossing, at the joint (2, 0) where it begins, not as its two ends.
    QTest::newRow("doubling back gives the overlap start") << Vertices{{0, 0}, {2, 0}, {1, 0}} << false
                                                           << Crossings{{0, 1, 2, 0}};
    // Two segments in a closed polyline are neighbours at both joints, so the shared arc is found
    // twice: at (2, 0) going from 0 to 1, and at (0, 0) going from 1 back to 0.
    QTest::newRow("two arcs retracing each other") << Vertices{{0, 0, 0.5}, {2, 0, -0.5}} << true
                                                   << Crossings{{0, 1, 2, 0}, {1, 0, 0, 0}};
    // Both arcs turn left, so they are the lower and the upper half of one circle. They share the
    // circle and both joints but no stretch of curve.
    QTest::newRow("two arcs of a circle do not retrace") << Vertices{{0, 0, 1}, {2, 0, 1}} << true << Crossings{};
    QTest::newRow("plain corner meets only at the joint") << Vertices{{0, 0}, {2, 0}, {2, 2}} << false
                                                          << Crossings{};
    // A zero-length segment lies wholly on its neighbour, so it is reported at the repeated point,
    // although two ordinary neighbours meeting there would give nothing.
    QTest::newRow("repeated vertex") << Vertices{{0, 0}, {0, 0}, {2, 0}} << false << Crossings{{0, 1, 0, 0}};
    // An arc leaving (2,0) that swings back across the previous line.
    QTest::newRow("arc crossing its neighbour") << Vertices{{0, 0}, {2, 0, -1}, {1, 0}} << false
                                                << Crossings{{0, 1, 1, 0}};
    // The closing segment (2,0)-(0,0) lies along the first one: an overlap
    // found by the closing triple, reported at its start.
    QTest::newRow("closing triples are tested") << Vertices{{0, 0}, {4, 0}, {4, 4}, {2, 0}} << true
                                                << Crossings{{3, 0, 0, 0}};
}

void TestOffsetStages::adjacentSelfIntersections()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(Crossings, crossings);
    // The result is compared as it comes, without sorting, so the order of the joints is part of
    // what is tested.
    std::vector<KPolylineCrossing> got;
    findAdjacentSelfIntersections(makePolyline(input, closed), got);
    QVERIFY2(sameCrossings(got, crossings), qPrintable(describe(got)));
}

void TestOffsetStages::distantSelfIntersections_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<Crossings>("crossings");

    // The crossing could be met from segment 0 and again from segment 2. The single row demands
    // that the second find is dropped.
    QTest::newRow("figure-eight counted once") << Vertices{{0, 0}, {2, 2}, {2, 0}, {0, 2}} << true
                                               << Crossings{{0, 2, 1, 1}};
    QTest::newRow("square has none") << kSquare << true << Crossings{};
    // In a closed triangle each side is a neighbour of the other two. Such pairs belong to the
    // adjacent search, so this one must leave them alone.
    QTest::newRow("three vertices have no distant pair") << Vertices{{0, 0}, {2, 2}, {2, 0}} << true << Crossings{};
    // The third and fourth segments fold back across the first one.
    QTest::newRow("open polyline crossing twice")
        << Vertices{{0, 0}, {10, 0}, {10, 2}, {5, -2}, {2, 2}} << false << Crossings{{0, 2, 7.5, 0}, {0, 3, 3.5, 0}};
    // A segment that passes exactly through a vertex of another: reported once,
    // on the segment that ends there.
    QTest::newRow("crossing at a vertex") << Vertices{{0, 0}, {2, 2}, {4, 0}, {4, 4}, {2, 2}, {0, 4}} << false
                                          << Crossings{{0, 3, 2, 2}};
}

void TestOffsetStages::distantSelfIntersections()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(Crossings, crossings);
    const KBulgePolyline p = makePolyline(input, closed);
    // The index is built from the same polyline that is searched; its entries stand for segment
    // numbers of p.
    const KBoxIndex index = buildSegmentBoxIndex(p);
    std::vector<KPolylineCrossing> got;
    findDistantSelfIntersections(p, index, got);
    // Order within the list follows the index walk; compare as a sorted set.
    std::sort(got.begin(), got.end(), [](const KPolylineCrossing &a, const KPolylineCrossing &b) {
        return std::make_pair(a.segment1, a.segment2) < std::make_pair(b.segment1, b.segment2);
    });
    // The expected rows name the smaller segment first, so each pair found is put that way round
    // before the comparison.
    for (KPolylineCrossing &c : got) {
        if (c.segment1 > c.segment2)
            std::swap(c.segment1, c.segment2);
    }
    QVERIFY2(sameCrossings(got, crossings), qPrintable(describe(got)));
}

void TestOffsetStages::crossIntersections_data()
{
    QTest::addColumn<Vertices>("first");
    QTest::addColumn<Vertices>("second");
    QTest::addColumn<Crossings>("crossings");
    QTest::addColumn<int>("overlaps");

    QTest::newRow("plain crossing") << Vertices{{0, 0}, {4, 0}} << Vertices{{2, -1}, {2, 1}} << Crossings{{0, 0, 2, 0}}
                                    << 0;
    // At (1, 1) both segments of the first polyline meet both of the second, which makes four
    // pairs. One crossing is expected, on the two segments that end there.
    QTest::newRow("crossing at a vertex of both") << Vertices{{0, 0}, {1, 1}, {2, 0}}
                                                  << Vertices{{1, 2}, {1, 1}, {1, 0}} << Crossings{{0, 0, 1, 1}} << 0;
    // The common stretch runs from x = 2 to x = 5. The first segment of the first polyline also
    // touches the second polyline at (2, 0), the end of that stretch, and this must not be listed
    // as a crossing besides the overlap.
    QTest::newRow("overlap without a duplicate crossing") << Vertices{{0, -1}, {2, 0}, {6, 0}}
                                                          << Vertices{{1, 0}, {5, 0}} << Crossings{} << 1;
    // The arc is the upper half of the unit circle. At y = 0.5 it has x = +-sqrt(1 - 0.25), about
    // 0.866, so one pair of segments yields two crossings.
    QTest::newRow("arc crossing a line twice") << Vertices{{1, 0, 1}, {-1, 0}} << Vertices{{-2, 0.5}, {2, 0.5}}
                                               << Crossings{{0, 0, -std::sqrt(0.75), 0.5}, {0, 0, std::sqrt(0.75), 0.5}}
                                               << 0;
    // The quarter from (0, 1) to (-1, 0) lies on the same circle as the half turn. Such arcs have
    // no isolated crossing points, so the result is an overlap.
    QTest::newRow("arcs of one circle overlapping") << Vertices{{1, 0, 1}, {-1, 0}}
                                                    << Vertices{{0, 1, kQuarter}, {-1, 0}} << Crossings{} << 1;
    QTest::newRow("apart") << Vertices{{0, 0}, {1, 0}} << Vertices{{0, 1}, {1, 1}} << Crossings{} << 0;
}

void TestOffsetStages::crossIntersections()
{
    QFETCH(Vertices, first);
    QFETCH(Vertices, second);
    QFETCH(Crossings, crossings);
    QFETCH(int, overlaps);
    const KBulgePolyline a = makePolyline(first, false);
    const KBulgePolyline b = makePolyline(second, false);
    // The index covers the first polyline, in step with the order of the arguments below. Building
    // it from the second would make its segment numbers refer to the wrong polyline.
    const KBoxIndex index = buildSegmentBoxIndex(a);
    std::vector<KPolylineCrossing> got;
    std::vector<KPolylineOverlap> gotOverlaps;
    findCrossIntersections(a, b, index, got, gotOverlaps);
    // Sorting by segment numbers would not do: a line can cross an arc twice, and both crossings
    // then have the same pair. The rows are therefore written in order of x.
    std::sort(got.begin(), got.end(),
              [](const KPolylineCrossing &x, const KPolylineCrossing &y) { return x.position.x < y.position.x; });
    QVERIFY2(sameCrossings(got, crossings), qPrintable(describe(got)));
    QCOMPARE(int(gotOverlaps.size()), overlaps);
}

void TestOffsetStages::endCircleHits_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<Crossings>("hits"); // rows of (segment, 0, x, y)

    QTest::newRow("touching a line at its start: no hit") << Vertices{{1, 0}, {5, 0}} << QPointF(0, 0) << Crossings{};
    // The circle round (6, 0) touches the line at its end (5, 0), and that counts, while the start
    // in the row above does not. With one end counted and the other not, a vertex shared by two
    // segments gives one hit.
    QTest::newRow("touching a line at its end: hit at 1") << Vertices{{1, 0}, {5, 0}} << QPointF(6, 0)
                                                          << Crossings{{0, 0, 5, 0}};
    QTest::newRow("line through the circle") << Vertices{{-3, 0}, {3, 0}} << QPointF(0, 0)
                                             << Crossings{{0, 0, -1, 0}, {0, 0, 1, 0}};
    QTest::newRow("arc starting on the circle: no hit") << Vertices{{1, 0, 1}, {3, 0}} << QPointF(0, 0) << Crossings{};
    // The half circle from (3, 0) to (1, 0) meets the circle round the origin at (1, 0). It is the
    // previous row travelled backwards, and now the contact is at the end, so it is reported.
    QTest::newRow("arc ending on the circle") << Vertices{{3, 0, 1}, {1, 0}} << QPointF(0, 0)
                                              << Crossings{{0, 0, 1, 0}};
    QTest::newRow("second segment") << Vertices{{5, 5}, {5, 0}, {-5, 0}} << QPointF(0, 0)
                                    << Crossings{{1, 0, -1, 0}, {1, 0, 1, 0}};
}

void TestOffsetStages::endCircleHits()
{
    QFETCH(Vertices, input);
    QFETCH(QPointF, centre);
    QFETCH(Crossings, hits);
    const KBulgePolyline p = makePolyline(input, false);
    const KBoxIndex index = buildSegmentBoxIndex(p);
    std::vector<KEndCircleHit> got;
    // The radius is the size of the distance: -1 gives a circle of radius 1, as the rows assume.
    findEndCircleHits(p, -1.0, KBulgePoint(centre.x(), centre.y()), index, got);
    std::sort(got.begin(), got.end(), [](const KEndCircleHit &a, const KEndCircleHit &b) {
        return a.point.x < b.point.x;
    });
    QCOMPARE(int(got.size()), hits.size());
    for (int i = 0; i < hits.size(); ++i) {
        // Of each row the segment and the point are compared. The second number is a filler that
        // lets the rows share the type used for crossings.
        QCOMPARE(double(got[std::size_t(i)].segment), hits[i][0]);
        QVERIFY(std::abs(got[std::size_t(i)].point.x - hits[i][2]) < 1e-9);
        QVERIFY(std::abs(got[std::size_t(i)].point.y - hits[i][3]) < 1e-9);
    }
}

// --- slicing --------------------------------------------------------------

void TestOffsetStages::pointClearance_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("clear");

    // Input: the line (0,0)-(10,0); clear means farther than |d| - 1e-4.
    QTest::newRow("exactly |d| - 1e-4 is not clear") << QPointF(5, 1.0 - 1e-4) << 1.0 << false;
    // The limit is 1 - 0.0001 = 0.9999 and the point lies at 0.99995, so it is clear although it
    // is nearer than the full distance.
    QTest::newRow("just beyond |d| - 1e-4") << QPointF(5, 1.0 - 0.5e-4) << 1.0 << true;
    QTest::newRow("at the distance") << QPointF(5, -1.0) << -1.0 << true;
    QTest::newRow("too close") << QPointF(5, 0.5) << 1.0 << false;
    // The distance to the end (10, 0) is sqrt(0.64 + 0.49), about 1.063. Measured to the line
    // prolonged beyond its end it would be 0.7, which is too close, so the row tells the two
    // measures apart.
    QTest::newRow("beyond the end, measured to the end point") << QPointF(10.8, 0.7) << 1.0 << true;
    // Here the end point is sqrt(0.64 + 0.25), about 0.943, away, which is below 0.9999.
    QTest::newRow("beyond the end, too close to the end point") << QPointF(10.8, 0.5) << 1.0 << false;
    // No segment's box comes near this point. With nothing to measure against, the answer must be
    // clear.
    QTest::newRow("far away, no box met") << QPointF(50, 50) << 1.0 << true;
}

void TestOffsetStages::pointClearance()
{
    QFETCH(QPointF, point);
    QFETCH(double, distance);
    QFETCH(bool, clear);
    const KBulgePolyline input = makePolyline({{0, 0}, {10, 0}}, false);
    const KBoxIndex index = buildSegmentBoxIndex(input);
    std::vector<std::uint64_t> stack;
    QCOMPARE(pointClearOfInput(input, distance, index, KBulgePoint(point.x(), point.y()), stack, 1e-4), clear);
}

Q_DECLARE_METATYPE(std::vector<KOffsetSlice>)

void TestOffsetStages::slicingFixtures_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QVector<quint64>>("startIndices");
    QTest::addColumn<QVector<Vertices>>("slices");

    // A raw offset that is kept uncut has no crossing to start from, so its slice carries this
    // marker in place of a vertex number.
    const quint64 whole = KOffsetSlice::WholeRawOffset;
    // The end circle around (10,0) touches the raw offset at its end: the
    // leading slice is the whole line, the run after that point is dropped.
    QTest::newRow("open line") << Vertices{{0, 0}, {10, 0}} << false << 1.0 << QVector<quint64>{0}
                               << QVector<Vertices>{{{0, 1}, {10, 1}}};
    // The slice is open even though it covers a whole closed contour, so the first vertex is
    // repeated at the end and there are five instead of four.
    QTest::newRow("closed square inwards") << kSquare << true << 1.0 << QVector<quint64>{whole}
                                           << QVector<Vertices>{{{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}};
    // At distance 6 in a square of side 10 the moved sides have passed each other. Each point of
    // the result is nearer than 6 to some side, so no slice is left.
    QTest::newRow("closed square inwards past half its side") << kSquare << true << 6.0 << QVector<quint64>{}
                                                              << QVector<Vertices>{};
    // The open square's inner offset crosses itself near the start; the piece
    // before the crossing comes too close to the last side.
    QTest::newRow("open square inwards") << kOpenSquare << false << 1.0 << QVector<quint64>{0}
                                         << QVector<Vertices>{{{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}};
}

void TestOffsetStages::slicingFixtures()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(double, distance);
    QFETCH(QVector<quint64>, startIndices);
    QFETCH(QVector<Vertices>, slices);
    const KBulgePolyline p = makePolyline(input, closed);
    const KBulgePolyline raw = buildRawOffsetPolyline(p, distance);
    // The two functions need different input: a closed contour is cut where its raw offset crosses
    // itself, while an open one also needs the raw offset of the other side, built with the
    // negated distance.
    std::vector<KOffsetSlice> got;
    if (closed)
        got = sliceAtSelfIntersections(p, raw, distance);
    else
        got = sliceAgainstDualOffset(p, raw, buildRawOffsetPolyline(p, -distance), distance);
    QCOMPARE(int(got.size()), slices.size());
    for (int i = 0; i < slices.size(); ++i) {
        QCOMPARE(quint64(got[std::size_t(i)].startIndex), startIndices[i]);
        QVERIFY(!got[std::size_t(i)].polyline.closed);
        // The start numbers and shapes are compared by position, so the order in which the slices
        // are produced is fixed by these rows too.
        QVERIFY2(samePolyline(got[std::size_t(i)].polyline, slices[i]), qPrintable(describe(got[std::size_t(i)].polyline)));
    }
    // A closed input sliced through the dual path gives the same pieces here.
    if (closed && !slices.isEmpty()) {
        const std::vector<KOffsetSlice> dual =
            sliceAgainstDualOffset(p, raw, buildRawOffsetPolyline(p, -distance), distance);
        QCOMPARE(int(dual.size()), slices.size());
    }
}

void TestOffsetStages::slicingHostileInput_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<double>("distance");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Vertices zigzag{{0, 0}, {1, 0.5, 0.2}, {2, 0}, {3, 0.5}, {4, 0, -0.4}, {5, 0.5}};
    QTest::newRow("ordinary") << zigzag << 0.1;
    QTest::newRow("distance not a number") << zigzag << nan;
    QTest::newRow("infinite distance") << zigzag << inf;
    // The number is finite, but its square is infinite, so the row reaches overflow in places that
    // a test of the distance alone would not catch.
    QTest::newRow("huge distance") << zigzag << 1e300;
    QTest::newRow("zero distance") << zigzag << 0.0;
    QTest::newRow("distance within the tolerance") << zigzag << 5e-5;
    QTest::newRow("vertex not a number") << Vertices{{0, 0}, {1, nan}, {2, 0}, {3, 1}} << 0.1;
    QTest::newRow("infinite vertex") << Vertices{{0, 0}, {inf, 1}, {2, 0}, {3, 1}} << 0.1;
    QTest::newRow("bulge not a number") << Vertices{{0, 0, nan}, {1, 1}, {2, 0}} << 0.1;
    // Differences between these coordinates still fit into a double, their squares do not. Lengths
    // and distances computed through squares become infinite or NaN.
    QTest::newRow("huge coordinates") << Vertices{{-1e300, 0}, {1e300, 1}, {0, 1e300}, {1, -1e300}} << 0.1;
    QTest::newRow("repeated vertices") << Vertices{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}} << 0.1;
    QTest::newRow("one vertex") << Vertices{{1, 1}} << 0.1;
    QTest::newRow("empty") << Vertices{} << 0.1;
}

// The slicing itself, given raw and dual offsets of hostile input directly
// (the engine cleans and refuses such input before), returns open pieces
// without crashing or hanging.
void TestOffsetStages::slicingHostileInput()
{
    QFETCH(Vertices, input);
    QFETCH(double, distance);
    // Each input is run both ways. Closing it adds a side from the last vertex to the first, and
    // with fewer than three vertices that side is degenerate as well.
    for (bool closed : {false, true}) {
        const KBulgePolyline p = makePolyline(input, closed);
        const KBulgePolyline raw = buildRawOffsetPolyline(p, distance);
        const KBulgePolyline dual = buildRawOffsetPolyline(p, -distance);
        std::vector<KOffsetSlice> got = sliceAgainstDualOffset(p, raw, dual, distance);
        const std::vector<KOffsetSlice> self = sliceAtSelfIntersections(p, raw, distance);
        // All slices are gathered in one list for the check at the end. Getting that far without a
        // crash or an endless loop is the larger part of the test.
        got.insert(got.end(), self.begin(), self.end());
        // The input itself as its raw offset: its clearance and crossing
        // tests meet the input's own segments everywhere.
        const std::vector<KOffsetSlice> onInput = sliceAgainstDualOffset(p, p, p, distance);
        got.insert(got.end(), onInput.begin(), onInput.end());
        for (const KOffsetSlice &slice : got)
            QVERIFY(!slice.polyline.closed);
    }
}

void TestOffsetStages::closedSliceLength_data()
{
    QTest::addColumn<double>("loopLength");
    QTest::addColumn<bool>("kept");

    QTest::newRow("0.0099 dropped") << 0.0099 << false;
    // The rows stand close on both sides of 0.01, so a small shift of the limit, or a length
    // measured in another way, shows up here.
    QTest::newRow("just under 0.01 dropped") << 0.01 - 1e-9 << false;
    QTest::newRow("0.0101 kept") << 0.0101 << true;
    QTest::newRow("0.02 kept") << 0.02 << true;
}

void TestOffsetStages::closedSliceLength()
{
    QFETCH(double, loopLength);
    QFETCH(bool, kept);
    // A hand-made raw offset inside a large closed input: a small square loop
    // of side h that closes through the crossing X = (50, 50) of its first
    // and fourth segments.
    const double h = loopLength / 4.0;
    // The loop lies near the middle of a square of side 100, far more than the distance of 1 from
    // each side. Clearance can then not be the reason for dropping it, and its length alone
    // decides.
    const KBulgePolyline input = makePolyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    const KBulgePolyline raw =
        makePolyline({{40, 50}, {50 + h, 50}, {50 + h, 50 + h}, {50, 50 + h}, {50, 40}, {30, 45}}, true);
    const std::vector<KOffsetSlice> slices = sliceAtSelfIntersections(input, raw, 1.0);
    int loops = 0;
    for (const KOffsetSlice &s : slices) {
        // The two slices are told apart by length: the loop is at most 0.02 long, while the rest
        // runs through (50, 40) and (30, 45) and is far longer than 1.
        if (s.polyline.length() < 1.0) {
            ++loops;
            // The crossing lies on the first segment, so the loop starts with number 0, and its
            // first vertex is the crossing itself and not a vertex of the raw offset.
            QCOMPARE(int(s.startIndex), 0);
            QVERIFY(std::abs(s.polyline[0].x - 50.0) < 1e-9 && std::abs(s.polyline[0].y - 50.0) < 1e-9);
        }
    }
    QCOMPARE(loops, kept ? 1 : 0);
    QCOMPARE(int(slices.size()), kept ? 2 : 1); // the long way round always stays
}

// --- stitching ------------------------------------------------------------

namespace {

// Slices are always open, so the polyline is made that way. The start number is the place along
// the raw offset that stitching uses to choose between candidates.
KOffsetSlice makeSlice(std::uint64_t start, const Vertices &rows)
{
    KOffsetSlice s;
    s.startIndex = start;
    s.polyline = makePolyline(rows, false);
    return s;
}

} // namespace

void TestOffsetStages::stitchJoinThreshold_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("results");

    QTest::newRow("1e-4 joins") << 1e-4 << 1;
    // The gap is applied in x and in y, and the threshold passed is 1e-4. These rows place the
    // limit in effect between 1.5e-4 and 2.5e-4 per coordinate, so it is wider than the number
    // handed over.
    QTest::newRow("1.5e-4 still joins") << 1.5e-4 << 1;
    QTest::newRow("2.5e-4 does not") << 2.5e-4 << 2;
    QTest::newRow("far apart") << 1.0 << 2;
}

void TestOffsetStages::stitchJoinThreshold()
{
    QFETCH(double, gap);
    QFETCH(int, results);
    const std::vector<KOffsetSlice> slices{makeSlice(0, {{0, 0}, {1, 0}}),
                                           makeSlice(1, {{1 + gap, gap}, {2, 0}, {3, 1}})};
    // The second slice starts beside the end of the first by the gap in both directions. Its other
    // vertices lie far from any end, so this is the one place where a join can happen.
    const std::vector<KBulgePolyline> out = stitchOffsetSlices(slices, false, 5, 1e-4);
    QCOMPARE(int(out.size()), results);
    if (results == 1) {
        // The first slice's last vertex gives way to the second slice's first.
        QVERIFY2(samePolyline(out[0], {{0, 0}, {1 + gap, gap}, {2, 0}, {3, 1}}), qPrintable(describe(out[0])));
        QVERIFY(!out[0].closed);
    } else {
        // Slices that do not join come out unchanged and in the order they went in.
        QVERIFY(samePolyline(out[0], {{0, 0}, {1, 0}}));
        QVERIFY(samePolyline(out[1], {{1 + gap, gap}, {2, 0}, {3, 1}}));
    }
}

void TestOffsetStages::stitchClosing_data()
{
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("severalSlices");
    QTest::addColumn<double>("endGap");
    QTest::addColumn<bool>("closedResult");

    // A single slice may close over a gap of up to about the join threshold: 5e-5 is within 1e-4,
    // while 2e-4 in the next row is not.
    QTest::newRow("one slice, ends 5e-5 apart, closes") << true << false << 5e-5 << true;
    QTest::newRow("one slice, ends 2e-4 apart, stays open") << true << false << 2e-4 << false;
    // For a chain of several slices the closing is stricter: 5e-5 is not enough here, and the next
    // row closes at 5e-6.
    QTest::newRow("several slices, ends 5e-5 apart, stay open") << true << true << 5e-5 << false;
    QTest::newRow("several slices, ends 5e-6 apart, close") << true << true << 5e-6 << true;
    // Even with both ends on the same point the result stays open, because the input was open.
    QTest::newRow("open input never closes, one slice") << false << false << 0.0 << false;
    QTest::newRow("open input never closes, several") << false << true << 0.0 << false;
}

void TestOffsetStages::stitchClosing()
{
    QFETCH(bool, closed);
    QFETCH(bool, severalSlices);
    QFETCH(double, endGap);
    QFETCH(bool, closedResult);
    std::vector<KOffsetSlice> slices;
    if (severalSlices) {
        slices.push_back(makeSlice(0, {{0, 0}, {10, 0}, {10, 10}}));
        slices.push_back(makeSlice(2, {{10, 10}, {0, 10}, {endGap, endGap}}));
    } else {
        slices.push_back(makeSlice(0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {endGap, endGap}}));
    }
    const std::vector<KBulgePolyline> out = stitchOffsetSlices(slices, closed, 3, 1e-4);
    QCOMPARE(int(out.size()), 1);
    QCOMPARE(out[0].closed, closedResult);
    // Both variants have five vertices before closing: the single slice has five, and the pair has
    // three each with (10, 10) shared. Closing removes the last one, which repeats the first, and
    // leaves four.
    QCOMPARE(int(out[0].size()), closedResult ? 4 : 5);
}

void TestOffsetStages::stitchPrefersNearestForwardSlice_data()
{
    QTest::addColumn<quint64>("loopStart");
    QTest::addColumn<quint64>("candidateA");
    QTest::addColumn<quint64>("candidateB");
    QTest::addColumn<quint64>("maxIndex");
    QTest::addColumn<bool>("aWins");

    // From start 1, slice A at 5 is four steps ahead and slice B at 2 is one step ahead, so B is
    // taken although it comes later in the list.
    QTest::newRow("smaller forward distance") << quint64(1) << quint64(5) << quint64(2) << quint64(10) << false;
    // From start 8, slice A at 9 is one step ahead. Slice B at 1 has the smaller number but can be
    // reached only by going past the highest index 10 and beginning again.
    QTest::newRow("forward beats wrapping") << quint64(8) << quint64(9) << quint64(1) << quint64(10) << true;
    // Both candidates lie behind start 8, so both need the wrap. Counted onward from there, 1
    // comes before 2.
    QTest::newRow("wrapping when nothing is ahead") << quint64(8) << quint64(2) << quint64(1) << quint64(10) << false;
}

void TestOffsetStages::stitchPrefersNearestForwardSlice()
{
    QFETCH(quint64, loopStart);
    QFETCH(quint64, candidateA);
    QFETCH(quint64, candidateB);
    QFETCH(quint64, maxIndex);
    QFETCH(bool, aWins);
    // Both candidates start exactly where the first slice ends, so position cannot decide between
    // them and the start numbers must.
    const std::vector<KOffsetSlice> slices{makeSlice(loopStart, {{0, 0}, {1, 0}}),
                                           makeSlice(candidateA, {{1, 0}, {1, 5}}),
                                           makeSlice(candidateB, {{1, 0}, {1, -5}})};
    const std::vector<KBulgePolyline> out = stitchOffsetSlices(slices, false, maxIndex, 1e-4);
    // The candidate that is not chosen is not lost: it comes out as a piece of its own, which
    // makes two results.
    QCOMPARE(int(out.size()), 2);
    QCOMPARE(int(out[0].size()), 3);
    // The candidates run to y = 5 and y = -5, so the sign of the third vertex tells which one was
    // attached.
    QCOMPARE(out[0][2].y, aWins ? 5.0 : -5.0);
}

void TestOffsetStages::stitchStartsChainsWhereNothingLeadsIn_data()
{
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("vertices");

    // Slice order B, C, A with A -> B -> C end to start: one chain, opened at
    // A, which nothing leads into, although it comes last.
    QTest::newRow("open input: one piece") << false << 1 << 7;
    // Closed, the same slices closing into a loop: a loop has no first slice,
    // it opens at the first slice in order.
    QTest::newRow("closed input: one loop") << true << 1 << 6;
}

void TestOffsetStages::stitchStartsChainsWhereNothingLeadsIn()
{
    QFETCH(bool, closed);
    QFETCH(int, results);
    QFETCH(int, vertices);
    // For the closed case the third slice in the chain returns to (0, 0), the start of the slice
    // listed last, and the loop closes. For the open case it ends at (5, -3), away from all other
    // ends.
    const double endX = closed ? 0.0 : 5.0;
    const std::vector<KOffsetSlice> slices{makeSlice(4, {{2, 0}, {3, 1}, {4, 0}}),
                                           makeSlice(6, {{4, 0}, {4, -3}, {endX, closed ? 0.0 : -3.0}}),
                                           makeSlice(2, {{0, 0}, {1, 1}, {2, 0}})};
    const std::vector<KBulgePolyline> out = stitchOffsetSlices(slices, closed, 8, 1e-4);
    QCOMPARE(int(out.size()), results);
    QCOMPARE(out[0].closed, closed);
    // Three slices of three vertices share two joints, 9 - 2 = 7. When the loop closes, a third
    // joint is shared and 6 remain.
    QCOMPARE(int(out[0].size()), vertices);
    if (closed) {
        QCOMPARE(out[0][0].x, 2.0); // opened at the first slice in order
    } else {
        // Opened in list order, the chain would begin at x = 2 and leave the slice from (0, 0) to
        // (2, 0) as a second piece.
        QCOMPARE(out[0][0].x, 0.0);
        QCOMPARE(out[0].last().x, endX);
    }
}

void TestOffsetStages::stitchDropsBridgedSlivers_data()
{
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("sliver"); // length of the first slice
    QTest::addColumn<bool>("lastEndsAtSliverEnd");
    QTest::addColumn<bool>("closedResult");
    QTest::addColumn<int>("vertices");

    // First slice S from (-sliver, 0) to (0, 0), then B from (0, 0) round two
    // sides of a square, then A along the other two back to (0, 0): A's end
    // joins both S's start and B's start.
    QTest::newRow("sliver of 5e-5 bridged by its neighbours: dropped, the loop closes")
        << true << 5e-5 << true << true << 4;
    // Without the sliver the two long slices make 3 + 3 - 1 = 5 vertices. Both ends are at (0, 0),
    // but an open input does not close, so the repeated vertex stays.
    QTest::newRow("open input: dropped the same way") << false << 5e-5 << true << false << 5;
    // A sliver that nothing bridges is a piece of the result like any other.
    QTest::newRow("nothing ends at the sliver's start: kept") << true << 5e-5 << false << false << 6;
    // A slice longer than 1e-4 counts as real geometry. It is kept and joined to the others, 2 + 3
    // + 3 - 2 = 6 vertices, and the ends are then 1.5e-4 apart, too far for several slices to
    // close.
    QTest::newRow("longer than the join threshold: kept") << true << 1.5e-4 << true << false << 6;
}

void TestOffsetStages::stitchDropsBridgedSlivers()
{
    QFETCH(bool, closed);
    QFETCH(double, sliver);
    QFETCH(bool, lastEndsAtSliverEnd);
    QFETCH(bool, closedResult);
    QFETCH(int, vertices);
    // At -1 the last slice stops well short of the sliver, so nothing leads from it into the
    // sliver's start or past it.
    const double endX = lastEndsAtSliverEnd ? 0.0 : -1.0;
    const std::vector<KOffsetSlice> slices{makeSlice(0, {{-sliver, 0}, {0, 0}}),
                                           makeSlice(1, {{0, 0}, {10, 0}, {10, 10}}),
                                           makeSlice(3, {{10, 10}, {0, 10}, {endX, 0}})};
    const std::vector<KBulgePolyline> out = stitchOffsetSlices(slices, closed, 4, 1e-4);
    // The checks below read the first result, so an empty list must fail here and not be indexed.
    QVERIFY(!out.empty());
    QVERIFY2(out[0].closed == closedResult, qPrintable(describe(out[0])));
    QVERIFY2(int(out[0].size()) == vertices, qPrintable(describe(out[0])));
    // The closed result must hold the four corners exactly once, with no trace of the vertex at
    // (-sliver, 0).
    if (closedResult)
        QVERIFY2(samePolyline(out[0], {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), qPrintable(describe(out[0])));
}

// As no application object is created, the tests may not rely on an event loop. The moc output
// that follows supplies the meta-object code QTest uses to find the private slots.
QTEST_APPLESS_MAIN(TestOffsetStages)
#include "test_offset_stages.moc"
