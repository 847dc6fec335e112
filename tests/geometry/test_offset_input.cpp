// What the offset engine makes of awkward input: repeated vertices and
// zero-length segments, spikes that turn back on themselves, offset 0 and
// offsets below the engine's tolerance, non-finite and huge values.

#include "offset/koffsetengine.h"
#include "offset/kparalleloffset.h"
#include "test_offset_support.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace OffsetTest;

namespace {

// Used for the arcs' start angle of -kPi / 2 in refusedEdges, so angles there are in radians.
constexpr double kPi = KBulgeMath::Pi;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// True for an empty list as well, so a test has to establish that there is a result before this
// says anything. It is needed beside the distance checks because comparisons with NaN are false: a
// std::min over distances, as in spikes(), would simply pass over a NaN.
bool allFinite(const std::vector<KBulgePolyline> &out)
{
    for (const KBulgePolyline &p : out) {
        for (const KBulgeVertex &v : p.vertices) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge))
                return false;
        }
    }
    return true;
}

// A sum over the pieces does not depend on their order or on which vertex a closed loop starts at,
// so two results can be compared without matching them vertex by vertex.
double totalLength(const std::vector<KBulgePolyline> &out)
{
    double total = 0.0;
    for (const KBulgePolyline &p : out)
        total += polylineLength(p);
    return total;
}

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name. A row streams its
// values in the order of the addColumn calls and with exactly those types, and QFETCH finds them
// by column name, so a column renamed or retyped in one place has to change in both.
class TestOffsetInput : public QObject
{
    Q_OBJECT

private slots:
    void repeatedVertices_data();
    void repeatedVertices();
    void cleaning_data();
    void cleaning();
    void spikes_data();
    void spikes();
    void zeroOffsetIsACopy_data();
    void zeroOffsetIsACopy();
    void tinyOffsetsIgnoreDirection_data();
    void tinyOffsetsIgnoreDirection();
    void refusedInput_data();
    void refusedInput();
    void refusedEdges_data();
    void refusedEdges();
};

// Each row pairs a clean path with the same path carrying extra vertices; the two must offset
// alike. Vertices are {x, y} or {x, y, bulge}, and a bulge shapes the segment that starts at its
// vertex.
void TestOffsetInput::repeatedVertices_data()
{
    QTest::addColumn<Vertices>("clean");
    QTest::addColumn<Vertices>("repeated");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("distance");

    // Counter-clockwise, so its inside is on the left of travel and a positive distance shrinks
    // it: d = 1 leaves an 8 by 8 square of length 32.
    const Vertices square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Turns left at both inner vertices, so "inwards" in the row names below also means the left
    // side for this open run.
    const Vertices run{{0, 0}, {10, 0, 0.4}, {14, 6}, {8, 10}};
    for (double d : {1.0, -1.0}) {
        const QByteArray side = d > 0 ? "inwards" : "outwards";
        QTest::newRow("closed, corner twice, " + side)
            << square << Vertices{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}} << true << d;
        // Here the zero-length segment is the implicit closing one, from the last vertex back to
        // the first, which a pass over neighbouring vertices alone would not meet.
        QTest::newRow("closed, first vertex repeated at the end, " + side)
            << square << Vertices{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}} << true << d;
        // Eight segments, of which every second one has no length; the closing one from (0, 10) to
        // (0, 0) is real.
        QTest::newRow("closed, every vertex twice, " + side)
            << square << Vertices{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 10}} << true
            << d;
        // The three corners differ by 1e-6 to about 1.4e-6, so comparing coordinates for equality
        // would not merge them. Whichever survives, the length moves by far less than the 1e-5
        // that repeatedVertices() allows.
        QTest::newRow("closed, corner three times within 1e-6, " + side)
            << square << Vertices{{0, 0}, {10, 0}, {10 + 1e-6, 0}, {10, 1e-6}, {10, 10}, {0, 10}} << true << d;
        // A repeated vertex after an arc's start: the arc's bulge goes with
        // the segment it shapes, so the zero-length piece takes none.
        QTest::newRow("open, start twice, " + side)
            << run << Vertices{{0, 0}, {0, 0}, {10, 0, 0.4}, {14, 6}, {8, 10}} << false << d;
        // The two bulges differ on purpose. 0.7 belongs to the zero-length piece and 0.4 to the
        // real arc; as the sweep is 4 * atan(bulge), keeping the wrong one would turn an arc of
        // about 87 degrees into one of about 140 and change the length visibly.
        QTest::newRow("open, arc start twice, " + side)
            << run << Vertices{{0, 0}, {10, 0, 0.7}, {10, 0, 0.4}, {14, 6}, {8, 10}} << false << d;
        QTest::newRow("open, end twice, " + side)
            << run << Vertices{{0, 0}, {10, 0, 0.4}, {14, 6}, {8, 10}, {8, 10}} << false << d;
    }
}

void TestOffsetInput::repeatedVertices()
{
    QFETCH(Vertices, clean);
    QFETCH(Vertices, repeated);
    QFETCH(bool, closed);
    QFETCH(double, distance);
    const KBulgePolyline a = makePolyline(clean, closed);
    const KBulgePolyline b = makePolyline(repeated, closed);
    // The reference comes from the engine itself, run on the clean path. The checks further down
    // measure against the geometry, so the two results cannot merely agree on something wrong.
    const std::vector<KBulgePolyline> expected = offsetBulgePolyline(a, distance);
    const std::vector<KBulgePolyline> out = offsetBulgePolyline(b, distance);
    // Has to come first: if both results were empty, the comparisons of size and length below
    // would hold trivially.
    QVERIFY2(!expected.empty(), qPrintable(describe(expected)));
    QVERIFY2(out.size() == expected.size(), qPrintable(describe(out) + " / " + describe(expected)));
    QVERIFY2(std::abs(totalLength(out) - totalLength(expected)) < 1e-5,
             qPrintable(describe(out) + " / " + describe(expected)));
    for (std::size_t i = 0; i < out.size(); ++i)
        QCOMPARE(out[i].closed, closed);
    QVERIFY(allFinite(out));
    // Measured from the clean path a, not from b, so the repeated vertices cannot influence the
    // yardstick.
    QVERIFY2(worstDistanceError(a, out, distance, 16) < 1e-4, qPrintable(describe(out)));
    // The distance is signed, so without std::abs an outward row would ask for more than -1.0001
    // and accept anything.
    QVERIFY2(closestApproach(a, out, 32) > std::abs(distance) - 1e-4, qPrintable(describe(out)));
}

// Shows the cleaning step by itself, with the vertices it must leave. The rows fix which of
// several coinciding vertices gives the position and which gives the bulge.
void TestOffsetInput::cleaning_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<Vertices>("expected");

    QTest::newRow("nothing to clean") << Vertices{{0, 0, 0.5}, {1, 0}, {1, 1}} << true
                                      << Vertices{{0, 0, 0.5}, {1, 0}, {1, 1}};
    // 0.9 shapes the segment from (0, 0) to itself and vanishes with it; 0.5 shapes the one to (1,
    // 0) and has to stay.
    QTest::newRow("a repeat takes over the bulge")
        << Vertices{{0, 0, 0.9}, {0, 0, 0.5}, {1, 0}} << false << Vertices{{0, 0, 0.5}, {1, 0}};
    // The reverse of the row above: the bulge of 0.7 sits on the zero-length piece, so the segment
    // from (1, 0) to (1, 1) stays straight.
    QTest::newRow("zero-length arc") << Vertices{{0, 0}, {1, 0, 0.7}, {1, 0}, {1, 1}} << false
                                     << Vertices{{0, 0}, {1, 0}, {1, 1}};
    // The last vertex goes, together with its 0.2. The segment from (1, 1) now closes the contour
    // and keeps its 0.3, while the first vertex keeps its own bulge of 0.
    QTest::newRow("closing vertex on the first") << Vertices{{0, 0}, {1, 0}, {1, 1, 0.3}, {0, 0, 0.2}} << true
                                                 << Vertices{{0, 0}, {1, 0}, {1, 1, 0.3}};
    // In an open path no segment starts at the last vertex, so its bulge has nothing to shape.
    QTest::newRow("open: the last bulge is cleared") << Vertices{{0, 0}, {1, 0, 0.4}} << false
                                                     << Vertices{{0, 0}, {1, 0}};
    // The third point is 1e-6 off, yet the result must be exactly (2, 2): the position of the
    // first vertex of the group survives.
    QTest::newRow("all on one point") << Vertices{{2, 2}, {2, 2}, {2, 2 + 1e-6}} << true << Vertices{{2, 2}};
    QTest::newRow("empty") << Vertices{} << true << Vertices{};
}

void TestOffsetInput::cleaning()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(Vertices, expected);
    const KBulgePolyline out = cleanOffsetInput(makePolyline(input, closed));
    QCOMPARE(out.closed, closed);
    // A failed QCOMPARE returns from the slot, so the indexing below stays within both lists.
    QCOMPARE(int(out.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // QCOMPARE on doubles allows a relative difference of about 1e-12, and none at all against
        // 0. Cleaning therefore has to hand on input coordinates as they are; an average of merged
        // points would fail.
        QCOMPARE(out[std::size_t(i)].x, expected[i][0]);
        QCOMPARE(out[std::size_t(i)].y, expected[i][1]);
        // A vertex given as two numbers stands for a bulge of 0.
        QCOMPARE(out[std::size_t(i)].bulge, expected[i].size() > 2 ? expected[i][2] : 0.0);
    }
    // What cleans to fewer than 2 vertices has no offset.
    if (expected.size() < 2)
        QVERIFY(offsetBulgePolyline(makePolyline(input, closed), 1.0).empty());
}

// A spike is a segment that runs out to a tip and straight back over itself. Rows differ in
// whether the offset has to go round that tip or lies on the other side of the contour.
void TestOffsetInput::spikes_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("tipX"); // the result passes round the tip at (tipX ± |d|, tipY)
    QTest::addColumn<double>("tipY");
    QTest::addColumn<bool>("roundsTip"); // false: the offset lies on the spike's inner side

    // Out to (10, 0) and exactly back: the moved pieces are parallel and
    // apart; a straight join ran through the tip at distance 0.
    for (double d : {1.0, -1.0, 0.05}) {
        const QByteArray dd = QByteArray::number(d);
        // With d = 1 the way out moves to y = 1 and the way back, running the other way, to y =
        // -1. Only a half turn about (10, 0) joins them at distance 1, and its middle is (11, 0).
        // With d = -1 the sides swap but the turn passes the same point, so both signs expect it.
        QTest::newRow("open spike, d = " + dd) << Vertices{{0, 0}, {10, 0}, {4, 0}} << false << d << 10.0 << 0.0 << true;
        QTest::newRow("open spike after a corner, d = " + dd)
            << Vertices{{0, 5}, {0, 0}, {10, 0}, {4, 0}} << false << d << 10.0 << 0.0 << true;
        // The spike leaves the square at (10, 4), outwards. Only the outer offset, d < 0 on this
        // counter-clockwise contour, has to pass (17, 4); the inner one never gets round the tip.
        QTest::newRow("closed square with a spike, d = " + dd)
            << Vertices{{0, 0}, {10, 0}, {10, 4}, {16, 4}, {10, 4}, {10, 10}, {0, 10}} << true << d << 16.0 << 4.0
            << (d < 0);
    }
    QTest::newRow("open spike on an arc") << Vertices{{0, 0}, {10, 0}, {4, 0, 0.3}, {0, -3}} << false << 1.0 << 10.0
                                          << 0.0 << true;
    // A clockwise contour with two spikes into it, grown: the raw offset
    // doubled back over itself at the spikes' bases and the slicing lost
    // the whole loop.
    const Vertices inwardSpikes{{79.766986778687425, 74.078970232446252, 0},
                                {62.070713309593913, 52.029832852418096, 0},
                                {56.533358741890808, 39.113505914422966, 0.35440850888922781},
                                {56.533358741890808, 39.113505914422966, 0},
                                {40.641436683179748, 32.87782233122001, 0.15923913130363787},
                                {20.963416356328295, 49.905099251357612, 0},
                                {22.930364261880054, 49.136476715176435, 0},
                                {20.963416356328295, 49.905099251357612, -0.15049371204188078},
                                {35.662928654007764, 71.383742929749687, -0.31777806775005879},
                                {35.662928654007764, 71.383742929749687, 0.7188634466823709},
                                {30.569488690245436, 88.735173580869926, 0},
                                {43.428408988526911, 118.71471674309585, 0},
                                {64.257813706494133, 100.05881733653874, 0},
                                {60.832040114187301, 100.02534230486286, 0},
                                {64.257813706494133, 100.05881733653874, 0.734344432574073},
                                {102.42664829088878, 82.014180206260136, -0.36379369532962569}};
    // Positive distances grow this contour because it runs clockwise, the opposite of the square
    // above. The tip columns are fillers here, as roundsTip is false.
    for (double d : {2.5658419712714413, 0.5})
        QTest::newRow("clockwise contour with spikes into it, grown by " + QByteArray::number(d))
            << inwardSpikes << true << d << 0.0 << 0.0 << false;
    // One spike into the contour, one out of it, grown: the one out of it is
    // gone round, the one into it no longer takes the loop with it.
    const Vertices bothSides{{-29.956384351805049, -18.948659576004179, 0},
                             {-64.629539964287844, 0.84977723093327029, 0},
                             {-65.217691387287843, 0.16105899433436943, 0},
                             {-64.629539964287844, 0.84977723093327029, 0.36018158891369367},
                             {-79.628655245115198, -23.942649001151313, -0.1731293220053417},
                             {-84.217642586700066, -39.047266928388453, 0},
                             {-84.448121238742573, -40.143382686324408, 0},
                             {-84.217642586700066, -39.047266928388453, 0.55179555754828846}};
    // Negative distances grow this one; the row name prints -d so that it shows the amount of
    // growth.
    for (double d : {-3.5994028344934321, -0.3})
        QTest::newRow("spikes into and out of a contour, grown by " + QByteArray::number(-d))
            << bothSides << true << d << 0.0 << 0.0 << false;
}

void TestOffsetInput::spikes()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(double, distance);
    QFETCH(double, tipX);
    QFETCH(double, tipY);
    QFETCH(bool, roundsTip);
    const KBulgePolyline p = makePolyline(input, closed);
    const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, distance);
    // The loops over the result further down would all pass on an empty one, which is just how a
    // lost loop would show.
    QVERIFY2(!out.empty(), qPrintable(describe(out)));
    QVERIFY(allFinite(out));
    const double closest = closestApproach(p, out, 32);
    QVERIFY2(closest > std::abs(distance) - 1e-4,
             qPrintable(QString("comes within %1: %2").arg(closest).arg(describe(out))));
    QVERIFY2(worstDistanceError(p, out, distance, 16) < 1e-4, qPrintable(describe(out)));
    // A closed contour's offset is closed loops, each of them round a region
    // (not a sliver left between the sides of a spike).
    for (const KBulgePolyline &r : out)
        QVERIFY2(!closed || std::abs(signedArea(r)) > 1.0, qPrintable(describe(out)));
    // Some result goes round the tip: it passes the point beyond it.
    double nearest = std::numeric_limits<double>::infinity();
    // Takes the tip to point along +x, as it does in the rows that set roundsTip. For the tip (16,
    // 4) and d = -1 this is (17, 4).
    const KBulgePoint beyond(tipX + std::abs(distance), tipY);
    for (const KBulgePolyline &r : out)
        nearest = std::min(nearest, distanceToPolyline(r, beyond));
    // Much tighter than the 1e-4 above, since the round about the tip goes exactly through this
    // point; a join cutting the corner would miss it.
    if (roundsTip)
        QVERIFY2(nearest < 1e-9, qPrintable(QString("%1 from the tip's round: %2").arg(nearest).arg(describe(out))));
    // Pieces of an open path must stay open and loops closed, and none may cross itself.
    for (const KBulgePolyline &r : out) {
        QCOMPARE(r.closed, closed);
        QVERIFY2(!selfCrosses(r), qPrintable(describe(out)));
    }
}

// Distance 0 gives back the input as the engine sees it after its preparation, not necessarily
// vertex for vertex.
void TestOffsetInput::zeroOffsetIsACopy_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<Vertices>("expected");

    QTest::newRow("open run") << Vertices{{0, 0}, {10, 0, 0.4}, {14, 6}} << false
                              << Vertices{{0, 0}, {10, 0, 0.4}, {14, 6}};
    QTest::newRow("closed contour") << Vertices{{0, 0}, {10, 0}, {10, 10, -0.2}, {0, 10}} << true
                                    << Vertices{{0, 0}, {10, 0}, {10, 10, -0.2}, {0, 10}};
    // The closing arc of bulge 3 (more than half a turn) as two halves.
    const double half = std::tan(std::atan(3.0) / 2);
    QTest::newRow("cleaned and split as any input")
        << Vertices{{0, 0}, {0, 0}, {2, 0, 3.0}} << true << Vertices{{0, 0}, {2, 0, half}, {1, 3, half}};
}

void TestOffsetInput::zeroOffsetIsACopy()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(Vertices, expected);
    const KBulgePolyline p = makePolyline(input, closed);
    const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, 0.0);
    QVERIFY2(out.size() == 1, qPrintable(describe(out)));
    QCOMPARE(out[0].closed, closed);
    QVERIFY2(int(out[0].size()) == expected.size(), qPrintable(describe(out)));
    for (int i = 0; i < expected.size(); ++i) {
        const KBulgeVertex &v = out[0][std::size_t(i)];
        // An absolute tolerance, because the split point and its bulges are computed: a coordinate
        // of 0 may come out as a rounding error, which QCOMPARE would reject.
        QVERIFY2(std::abs(v.x - expected[i][0]) < 1e-12 && std::abs(v.y - expected[i][1]) < 1e-12,
                 qPrintable(describe(out)));
        QVERIFY2(std::abs(v.bulge - (expected[i].size() > 2 ? expected[i][2] : 0.0)) < 1e-12,
                 qPrintable(describe(out)));
    }
    // The same through the edge entry: one piece, its edges flagged.
    if (!closed) {
        std::vector<KEdge> edges = bulgePolylineToEdges(p);
        // The vector is both input and output: on success it holds the offset edges.
        QVERIFY(parallelOffsetEdges(edges, 0.0, true));
        // An open path of n vertices has n - 1 edges, so the three vertices of the open row give
        // two.
        QCOMPARE(int(edges.size()), expected.size() - 1);
        for (const KEdge &e : edges)
            QVERIFY(e.hasFlag(KEdge::Offset));
    }
}

void TestOffsetInput::tinyOffsetsIgnoreDirection_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("distance");

    // Below the offset tolerance every point is clear of the input; the
    // clearance test once asked the box index with a negative half-width,
    // whose answer depended on which way the segments ran.
    const Vertices square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // No side is parallel to an axis, so x and y both change along each segment and reversing the
    // path flips the sign of both.
    const Vertices slanted{{0, 0}, {7, 3}, {4, 9, 0.3}, {-2, 5}};
    // Both signs, a value just under the 1e-4 used as tolerance in these tests, and one many
    // orders of magnitude smaller.
    for (double d : {5e-5, -5e-5, 9.9e-5, 1e-9}) {
        const QByteArray dd = QByteArray::number(d);
        QTest::newRow("square, d = " + dd) << square << true << d;
        QTest::newRow("slanted, d = " + dd) << slanted << true << d;
        QTest::newRow("open slanted, d = " + dd) << slanted << false << d;
    }
}

void TestOffsetInput::tinyOffsetsIgnoreDirection()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(double, distance);
    const KBulgePolyline p = makePolyline(input, closed);
    const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, distance);
    // Reversing the path swaps its left and right, and negating the distance swaps them back. A
    // segment from (0, 0) to (10, 0) with d = 5e-5 moves to y = 5e-5 either way, so both calls
    // describe the same path.
    const std::vector<KBulgePolyline> back = offsetBulgePolyline(reversedPolyline(p), -distance);
    // One piece each way, the same path.
    QVERIFY2(out.size() == 1, qPrintable(describe(out)));
    QVERIFY2(back.size() == 1, qPrintable(describe(back)));
    QCOMPARE(out[0].closed, closed);
    QVERIFY2(std::abs(polylineLength(out[0]) - polylineLength(back[0])) < 1e-7,
             qPrintable(describe(out) + " / " + describe(back)));
    // The two loops run in opposite directions and their signed areas have opposite signs, hence
    // the absolute value of each before subtracting.
    if (closed)
        QVERIFY(std::abs(std::abs(signedArea(out[0])) - std::abs(signedArea(back[0]))) < 1e-6);
    QVERIFY2(worstDistanceError(p, out, distance, 8) < 1e-4, qPrintable(describe(out)));
}

// Each row spoils one value and leaves the rest ordinary. Rows with a bad vertex use the distance
// 1.0, which refusedInput() relies on to tell them from rows with a bad distance.
void TestOffsetInput::refusedInput_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("distance");

    const Vertices square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    QTest::newRow("NaN distance") << square << true << kNaN;
    QTest::newRow("infinite distance") << square << true << kInf;
    // Finite, so a test for NaN and infinity alone would let it through; it has to be refused for
    // its size.
    QTest::newRow("huge distance") << square << true << -1e12;
    QTest::newRow("NaN x") << Vertices{{0, 0}, {kNaN, 0}, {10, 10}} << false << 1.0;
    QTest::newRow("infinite y") << Vertices{{0, 0}, {10, -kInf}, {10, 10}} << true << 1.0;
    // Also finite, but its square exceeds the range of a double and becomes infinite in any length
    // computed from it.
    QTest::newRow("huge coordinate") << Vertices{{0, 0}, {1e300, 0}, {10, 10}} << true << 1.0;
    QTest::newRow("NaN bulge") << Vertices{{0, 0, kNaN}, {10, 0}, {10, 10}} << false << 1.0;
    // Closed on purpose: in an open path this bulge would shape no segment.
    QTest::newRow("infinite bulge of the closing segment") << Vertices{{0, 0}, {10, 0}, {10, 10, kInf}} << true
                                                           << 1.0;
    // A huge bulge on a short chord is a near-full circle of a huge radius.
    QTest::newRow("huge bulge") << Vertices{{0, 0, 1e300}, {1, 0}, {1, 1}} << false << 1.0;
}

void TestOffsetInput::refusedInput()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(double, distance);
    const KBulgePolyline p = makePolyline(input, closed);
    // Demands a refusal from isOffsetInputUsable only where the distance is the bad value. NaN ==
    // 1.0 is false, so the NaN row is held to it too. Rows with distance 1.0 pass here and are
    // decided by the calls below.
    QVERIFY(!isOffsetInputUsable(p, distance) || distance == 1.0);
    QVERIFY2(offsetBulgePolyline(p, distance).empty(), qPrintable(describe(offsetBulgePolyline(p, distance))));
    QVERIFY(offsetBulgePolyline(p, distance, true).empty());
    // The same values as edges.
    std::vector<KEdge> edges = bulgePolylineToEdges(p);
    // A refusal returns false and also empties the caller's vector, so the original edges are gone
    // afterwards.
    QVERIFY(!parallelOffsetEdges(edges, distance, true));
    QVERIFY(edges.empty());
}

// The row holds just a number, which selects the bad edge in the switch of refusedEdges(); a new
// row needs a new case there.
void TestOffsetInput::refusedEdges_data()
{
    QTest::addColumn<int>("which");

    QTest::newRow("arc of NaN sweep") << 0;
    QTest::newRow("arc of infinite radius") << 1;
    QTest::newRow("arc of a huge sweep") << 2;
    QTest::newRow("line to NaN") << 3;
    QTest::newRow("arc of NaN start angle") << 4;
}

void TestOffsetInput::refusedEdges()
{
    QFETCH(int, which);
    // A sound first edge, so the refusal can only come from the second. The second starts where
    // this one ends: an arc about (10, 5) of radius 5 starts at -kPi / 2, which is (10, 0).
    std::vector<KEdge> edges{KEdge::makeLine(QPointF(0, 0), QPointF(10, 0))};
    switch (which) {
    case 0: edges.push_back(KEdge::makeArc(QPointF(10, 5), 5, -kPi / 2, kNaN)); break;
    case 1: edges.push_back(KEdge::makeArc(QPointF(10, 5), kInf, -kPi / 2, 1.0)); break;
    // A finite sweep, but far beyond a full turn, so checking for finite values would not catch
    // it.
    case 2: edges.push_back(KEdge::makeArc(QPointF(10, 5), 5, -kPi / 2, 1e300)); break;
    case 3: edges.push_back(KEdge::makeLine(QPointF(10, 0), QPointF(kNaN, 3))); break;
    case 4: edges.push_back(KEdge::makeArc(QPointF(10, 5), 5, kNaN, 1.0)); break;
    }
    // One bad edge voids the whole chain; the good line is not returned alone. This check has to
    // precede the next call, which clears the edges it would read.
    QVERIFY(edgesToBulgePolyline(edges).isEmpty());
    QVERIFY(!parallelOffsetEdges(edges, 1.0, true));
    QVERIFY(edges.empty());
}

// Runs the slots without creating an application object. The moc include below is needed because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_APPLESS_MAIN(TestOffsetInput)
#include "test_offset_input.moc"
