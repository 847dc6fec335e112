// The check whether a bulge polyline meets itself: contours that cross,
// touch or lie on themselves against the ones that only look as if they did
// (spikes out and straight back, neighbours at their joint, the closing
// vertex), bad numbers, and a random comparison with the pair-by-pair search
// and with the test suite's own crossing test.

#include "offset/koffsetengine.h"
#include "offset/kselfcrossing.h"
#include "test_offset_support.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace OffsetTest;

// QTest stores a data column's values in QVariants, so the enum must be registered as a metatype.
// The declaration has to stand at namespace scope, ahead of the addColumn and QFETCH calls that
// use it.
Q_DECLARE_METATYPE(KSelfCrossing)

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Gives the wording for failure messages. The switch has no default, so a compiler that warns
// about unhandled enumerators can point here when a result is added; a value outside the enum
// falls through to "?".
const char *name(KSelfCrossing k)
{
    switch (k) {
    case KSelfCrossing::None:
        return "None";
    case KSelfCrossing::Meets:
        return "Meets";
    case KSelfCrossing::Refused:
        return "Refused";
    }
    return "?";
}

// Scales x and y but leaves a third entry, the bulge, alone: bulge is the tangent of a quarter of
// the sweep angle, which does not depend on size. The square with side 10 scaled by 1e7 has side
// 1e8.
Vertices scaled(const Vertices &rows, double s)
{
    Vertices out = rows;
    for (QVector<double> &r : out) {
        r[0] *= s;
        r[1] *= s;
    }
    return out;
}

// Every pair, without the box index: what the index search must find.
bool meetsPairByPair(const KSelfCrossingInput &in)
{
    const KBulgePolyline &p = in.polyline;
    const std::size_t m = p.segmentCount();
    // With h starting at i + 1 each unordered pair of segments is tried once, and no segment is
    // tried against itself.
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t h = i + 1; h < m; ++h)
            if (segmentsMeetAwayFromJoints(p, i, h))
                return true;
    // The folded pieces are no longer part of the polyline, so the loops above cannot see them.
    // Each is tried against all segments that are left and then against the folded pieces after
    // it, which covers the pairs among them once.
    for (std::size_t k = 0; k < in.folded.size(); ++k) {
        for (std::size_t h = 0; h < m; ++h)
            if (foldedPieceMeetsSegment(in.folded[k], p[h], p[p.nextIndex(h)]))
                return true;
        for (std::size_t l = k + 1; l < in.folded.size(); ++l)
            if (foldedPiecesMeet(in.folded[k], in.folded[l]))
                return true;
    }
    return false;
}

// The same closed contour starting at vertex k.
KBulgePolyline rotated(const KBulgePolyline &p, std::size_t k)
{
    // The bulge sits on the vertex its segment leaves from, so moving whole vertices round keeps
    // every side's shape. With four vertices and k = 1 the order becomes 1, 2, 3, 0. This holds
    // for closed contours; on an open run it would link the last vertex to the first.
    KBulgePolyline r(p.closed);
    for (std::size_t i = 0; i < p.size(); ++i)
        r.appendVertex(p[(i + k) % p.size()]);
    return r;
}

// Draws from [lo, hi). Each call advances the shared generator, so adding, removing or reordering
// calls changes all the random cases that follow.
double uniform(std::mt19937 &rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

} // namespace

// Three tests, each fed by the slot of the same name ending in _data, which QTest runs first to
// collect the rows. The table fixes the answers, foldsSpikes looks at what the preparation leaves
// and takes away, and the random test compares independent searches on contours nobody worked out
// by hand.
class TestOffsetSelfCrossing : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void foldsSpikes_data();
    void foldsSpikes();
    void randomAgainstPairSearch_data();
    void randomAgainstPairSearch();
};

void TestOffsetSelfCrossing::table_data()
{
    // The values streamed into a row must follow the order and exact types of these columns, and
    // table() fetches them by the same names.
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<KSelfCrossing>("expected");

    const KSelfCrossing none = KSelfCrossing::None, meets = KSelfCrossing::Meets, refused = KSelfCrossing::Refused;
    const Vertices square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The sides (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5, 5). Neither is the closing side,
    // so the open run meets itself as well.
    const Vertices eight{{0, 0}, {10, 10}, {10, 0}, {0, 10}};

    QTest::newRow("square") << square << true << none;
    QTest::newRow("square, clockwise") << Vertices{{0, 0}, {0, 10}, {10, 10}, {10, 0}} << true << none;
    QTest::newRow("closing vertex given twice") << Vertices{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}} << true
                                                << none;
    QTest::newRow("straight on through vertices") << Vertices{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}} << true
                                                  << none;
    QTest::newRow("figure-eight") << eight << true << meets;
    QTest::newRow("figure-eight, open") << eight << false << meets;
    QTest::newRow("bow-tie through a shared vertex")
        << Vertices{{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}} << true << meets;
    // The closing side from (20, 5) to (0, 0) passes through (10, 2.5), which lies on the side x =
    // 10. A search that left out the closing side would miss it.
    QTest::newRow("closing side across the first") << Vertices{{0, 0}, {10, 0}, {10, 10}, {20, 5}} << true << meets;
    // From (0, 0) an arc bulging up into the contour, across the side that
    // follows it; the same arc bulging out keeps the contour simple.
    QTest::newRow("arc across its neighbour") << Vertices{{0, 0, -0.5}, {10, 0}, {5, 4}, {0, 10}} << true << meets;
    // A positive bulge turns left, so the arc swings to the right of its travel. Over a chord of
    // 10 its height is 0.5 * 10 / 2 = 2.5, which puts its lowest point at (5, -2.5), outside the
    // contour.
    QTest::newRow("arc bulging away") << Vertices{{0, 0, 0.5}, {10, 0}, {5, 4}, {0, 10}} << true << none;
    QTest::newRow("star, arc across the side before it")
        << Vertices{{-33, -32}, {-15, -32}, {-6, -66}, {15, -47, 0.43}, {53, -71},
                    {36, -21},  {74, -36, -0.21},     {22, -1}}
        << true << meets;
    // The height of this arc is 2.5 * 10 / 2 = 12.5, so it reaches down from y = 10 to y = -2.5
    // and cuts the bottom side at y = 0 twice.
    QTest::newRow("arc over half a turn across a side")
        << Vertices{{0, 0}, {20, 0}, {20, 10}, {15, 10, -2.5}, {5, 10}, {0, 10}} << true << meets;
    // The arc of bulge -2 from (15, 10) to (5, 10) has radius 6.25 round
    // (10, 6.25): its lowest point touches the bottom side at (10, 0).
    QTest::newRow("arc touching a side") << Vertices{{0, 0}, {20, 0}, {20, 10}, {15, 10, -2}, {5, 10}, {0, 10}}
                                         << true << meets;
    // Here the height is 1.9998 * 5 = 9.999, so the arc stops at y = 0.001, just above the bottom
    // side. Together with the row before it this pins how near a miss may come without counting as
    // a touch.
    QTest::newRow("arc passing a side at 1 um")
        << Vertices{{0, 0}, {20, 0}, {20, 10}, {15, 10, -1.9998}, {5, 10}, {0, 10}} << true << none;
    QTest::newRow("spike out and back") << Vertices{{0, 0}, {10, 0}, {10, 4}, {16, 4}, {10, 4}, {10, 10}, {0, 10}}
                                        << true << none;
    // The tip is vertex 0, so the leg out is the closing side and the leg back is the first side.
    // The fold has to be found across the seam where the list of vertices wraps.
    QTest::newRow("spike tip at the closing vertex")
        << Vertices{{16, 4}, {10, 4}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}} << true << none;
    QTest::newRow("spike from the last vertex")
        << Vertices{{10, 4}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}, {16, 4}} << true << none;
    // Travelling an arc the other way negates its bulge, so 0.4 out and -0.4 back follow the same
    // curve.
    QTest::newRow("spike along an arc and back")
        << Vertices{{0, 0}, {10, 0}, {10, 10, 0.4}, {16, 10, -0.4}, {10, 10}, {0, 10}} << true << none;
    QTest::newRow("spike returning part way, open") << Vertices{{0, 0}, {10, 0}, {4, 0}} << false << none;
    // After the fold the path runs (0, 5), (0, 0), (4, 0), (4, -3). The side going down starts at
    // (4, 0), a point inside the original leg from (0, 0) to (10, 0), and that contact must not
    // count as a meeting.
    QTest::newRow("spike returning part way, then a corner")
        << Vertices{{0, 5}, {0, 0}, {10, 0}, {4, 0}, {4, -3}} << false << none;
    // The inner spike to (14, 6) has to be folded first. Only then do the legs (10, 4)-(14,
    // 4)-(16, 4) run straight to a tip from which the path returns.
    QTest::newRow("spike on a spike") << Vertices{{0, 0}, {10, 0}, {10, 4}, {14, 4}, {14, 6}, {14, 4}, {16, 4},
                                                  {10, 4}, {10, 10}, {0, 10}}
                                      << true << none;
    QTest::newRow("spike across a side") << Vertices{{0, 0}, {10, 0}, {10, 4}, {-2, 4}, {10, 4}, {10, 10}, {0, 10}}
                                         << true << meets;
    QTest::newRow("spike touching a side") << Vertices{{0, 0}, {10, 0}, {10, 4}, {0, 4}, {10, 4}, {10, 10}, {0, 10}}
                                           << true << meets;
    // The long spike rises from (5, 4) to (5, 12) and crosses the top side at (5, 10). It stands
    // on a spike that is folded too, so the crossing must survive both folds.
    QTest::newRow("spike from a spike across a side")
        << Vertices{{0, 0}, {10, 0}, {10, 4}, {5, 4}, {5, 12}, {5, 4}, {8, 4}, {10, 4}, {10, 10}, {0, 10}} << true
        << meets;
    QTest::newRow("every vertex twice") << Vertices{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}
                                        << true << none;
    QTest::newRow("figure-eight, vertices twice")
        << Vertices{{0, 0}, {10, 10}, {10, 10}, {10, 0}, {0, 10}, {0, 10}} << true << meets;
    QTest::newRow("zero-length arc") << Vertices{{0, 0}, {10, 0, 0.5}, {10, 0}, {10, 10}, {0, 10}} << true << none;
    // The second arc travels back, so the same bulge puts it on the other side of the chord: one
    // arc reaches y = -2.5, the other y = 2.5. They share both end points, and both are joints of
    // the closed contour.
    QTest::newRow("two arcs, a lens") << Vertices{{0, 0, 0.5}, {10, 0, 0.5}} << true << none;
    QTest::newRow("two vertices, out and back") << Vertices{{0, 0}, {10, 0}} << true << none;
    QTest::newRow("one vertex") << Vertices{{1, 2, 0.3}} << true << none;
    QTest::newRow("no vertex") << Vertices{} << true << none;
    QTest::newRow("all one point") << Vertices{{3, 3}, {3, 3}, {3, 3, 0.7}} << true << none;
    // In an open run the first and last segments are not neighbours, so their common point (0, 0)
    // is a real contact. The same shape given as closed would have a joint there.
    QTest::newRow("open run ending at its start") << Vertices{{0, 0}, {10, 0}, {10, 10}, {0, 0}} << false << meets;
    QTest::newRow("square at 1e8") << scaled(square, 1e7) << true << none;
    QTest::newRow("figure-eight at 1e8") << scaled(eight, 1e7) << true << meets;
    QTest::newRow("coordinate beyond the engine's range") << scaled(square, 1e11) << true << refused;
    QTest::newRow("NaN coordinate") << Vertices{{0, 0}, {10, kNaN}, {10, 10}, {0, 10}} << true << refused;
    QTest::newRow("infinite coordinate") << Vertices{{0, 0}, {10, 0}, {kInf, 10}, {0, 10}} << false << refused;
    QTest::newRow("NaN bulge") << Vertices{{0, 0, kNaN}, {10, 0}, {10, 10}, {0, 10}} << true << refused;
    QTest::newRow("infinite bulge") << Vertices{{0, 0}, {10, 0}, {10, 10, -kInf}, {0, 10}} << true << refused;
    // The bulge is finite, but the radius is about chord * bulge / 4 = 2.5e299, and squaring that
    // overflows a double. Testing the input for NaN and infinity alone would let it through.
    QTest::newRow("huge bulge on a short chord") << Vertices{{0, 0}, {1, 0, 1e300}, {1, 1}} << true << refused;
    // Contours the check takes as they stand (nothing to clean, split or
    // fold) beside near copies that need the preparation.
    QTest::newRow("half turn exactly") << Vertices{{0, 0}, {20, 0}, {20, 10}, {15, 10, -1}, {5, 10}, {0, 10}}
                                       << true << none;
    QTest::newRow("vertices 15 um apart") << Vertices{{0, 0}, {10, 0}, {10, 1.5e-5}, {10, 10}, {0, 10}} << true
                                          << none;
    QTest::newRow("vertices 5 um apart") << Vertices{{0, 0}, {10, 0}, {10, 5e-6}, {10, 10}, {0, 10}} << true
                                         << none;
    QTest::newRow("figure-eight, open, bulge on its last vertex")
        << Vertices{{0, 0}, {10, 10}, {10, 0}, {0, 10, 0.5}} << false << meets;
    QTest::newRow("corner turning straight back, open") << Vertices{{0, 0}, {10, 0}, {3, 0}, {3, 5}} << false
                                                        << none;
    // The path runs up x = 5 to (5, 8) and back to (5, 4). Once folded it ends at (5, 4) and
    // crosses nothing; the crossing with the side y = 5 lies on the folded piece from (5, 4) to
    // (5, 8), so folded pieces must be tested too.
    QTest::newRow("corner turning straight back across a side, open")
        << Vertices{{0, 0}, {0, 5}, {10, 5}, {10, 0}, {5, 0}, {5, 8}, {5, 4}} << false << meets;
    QTest::newRow("zero-length closing side") << Vertices{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5e-6}} << true
                                              << none;
    // The last bulge of an open run shapes nothing.
    QTest::newRow("NaN bulge at the end of an open run") << Vertices{{0, 0}, {10, 0}, {10, 10, kNaN}} << false
                                                         << none;
}

void TestOffsetSelfCrossing::table()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(KSelfCrossing, expected);
    const KBulgePolyline p = makePolyline(input, closed);
    const KSelfCrossing got = checkSelfCrossing(p);
    QVERIFY2(got == expected, name(got));
    // Neither the direction of travel nor the starting vertex changes the answer.
    QVERIFY2(checkSelfCrossing(reversedPolyline(p)) == expected, "reversed");
    // Starting at k = 1 skips the order already checked above. An open run has fixed ends, so
    // turning its vertex list would give another shape.
    if (closed)
        for (std::size_t k = 1; k < p.size(); ++k)
            QVERIFY2(checkSelfCrossing(rotated(p, k)) == expected, qPrintable(QString("from vertex %1").arg(k)));
    const KSelfCrossingInput in = prepareSelfCrossingCheck(p);
    QCOMPARE(in.usable, expected != KSelfCrossing::Refused);
    // Refused rows pass through here as well: the pair search must then find nothing in the
    // unusable result.
    QCOMPARE(meetsPairByPair(in), expected == KSelfCrossing::Meets);
    // The quick look for a spike, on the contour as the offset engine has
    // it, tells exactly when the preparation folds something away.
    if (in.usable) {
        KBulgePolyline clean = cleanOffsetInput(p);
        // The splitting comes after the cleaning and is done when an arc needs it. Changing this
        // order would hand hasRetrace a different contour from the one described above.
        if (hasArcsOverHalfTurn(clean))
            clean = splitArcsOverHalfTurn(clean);
        QCOMPARE(hasRetrace(clean), !in.folded.empty());
        QCOMPARE(hasRetrace(reversedPolyline(clean)), !in.folded.empty());
    }
}

void TestOffsetSelfCrossing::foldsSpikes_data()
{
    // The columns hold the input, the path expected after folding, and how many pieces were taken
    // off it. The expected vertices are compared in order, so the starting vertex of a closed
    // result counts as well.
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<Vertices>("folded"); // the path left
    QTest::addColumn<int>("pieces");

    QTest::newRow("out and back") << Vertices{{0, 0}, {10, 0}, {10, 4}, {16, 4}, {10, 4}, {10, 10}, {0, 10}} << true
                                  << Vertices{{0, 0}, {10, 0}, {10, 4}, {10, 10}, {0, 10}} << 1;
    QTest::newRow("part way back") << Vertices{{0, 0}, {10, 0}, {4, 0}} << false << Vertices{{0, 0}, {4, 0}} << 1;
    // The way back overshoots the start, so it is the first leg that vanishes: the piece from (4,
    // 0) to (10, 0) goes and the path runs directly from (4, 0) to (0, 0).
    QTest::newRow("back past the start") << Vertices{{4, 0}, {10, 0}, {0, 0}} << false << Vertices{{4, 0}, {0, 0}}
                                         << 1;
    // The arc from (10, 10) to (16, 10) and its first half back: a quarter
    // of its sweep is atan(0.4), and the half back has bulge tan(-atan(0.4)/2).
    const double back = std::tan(-std::atan(0.4) / 2);
    // The half that stays is travelled in the outward direction, so it has the same size as the
    // half back but a positive bulge, about 0.193.
    const double rest = std::tan(std::atan(0.4) / 2);
    // Radius (b^2 + 1) L / 4b = 4.35, the centre 4.35 - bL/2 = 3.15 above the chord.
    const double cx = 13, cy = 13.15;
    // The full sweep is 4 * atan(0.4), so half of it is added to the start angle. That lands at
    // -90 degrees, the lowest point of the arc, (13, 13.15 - 4.35) = (13, 8.8).
    const double a0 = std::atan2(10 - cy, 10 - cx), a1 = a0 + 4 * std::atan(0.4) / 2;
    const double r = std::hypot(10 - cx, 10 - cy);
    QTest::newRow("part way back along an arc")
        << Vertices{{0, 0}, {10, 0}, {10, 10, 0.4}, {16, 10, back}, {cx + r * std::cos(a1), cy + r * std::sin(a1)},
                    {0, 10}}
        << true
        << Vertices{{0, 0}, {10, 0}, {10, 10, rest}, {cx + r * std::cos(a1), cy + r * std::sin(a1)}, {0, 10}} << 1;
    // The leg from (10, 0) to (20, 0) and back is folded once. What remains is a closed path of
    // two vertices whose two sides still coincide, and it is left like that.
    QTest::newRow("whole contour out and back") << Vertices{{0, 0}, {10, 0}, {20, 0}, {10, 0}} << true
                                                << Vertices{{0, 0}, {10, 0}} << 1;
    // The tip and one of the two vertices at (10, 4) disappear, and with them the old starting
    // vertex: the folded contour begins at (10, 10).
    QTest::newRow("tip at the closing vertex")
        << Vertices{{16, 4}, {10, 4}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}} << true
        << Vertices{{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}} << 1;
    // The path 0, 10, 2 leaves 0, 2 and folds off 2 to 10; then 2, 8, 4 leaves 2, 4 and folds off
    // 4 to 8. The last leg runs on from 4 to 6, so two pieces come off.
    QTest::newRow("zigzag back and forth") << Vertices{{0, 0}, {10, 0}, {2, 0}, {8, 0}, {4, 0}, {6, 0}} << false
                                           << Vertices{{0, 0}, {2, 0}, {4, 0}, {6, 0}} << 2;
}

void TestOffsetSelfCrossing::foldsSpikes()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(Vertices, folded);
    QFETCH(int, pieces);
    const KSelfCrossingInput in = prepareSelfCrossingCheck(makePolyline(input, closed));
    QVERIFY(in.usable);
    const KBulgePolyline expected = makePolyline(folded, closed);
    QVERIFY2(in.polyline.size() == expected.size(), qPrintable(describe(in.polyline)));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const KBulgeVertex &a = in.polyline[i], &b = expected[i];
        // No segment leaves the last vertex of an open run, so its bulge has no meaning and is not
        // compared.
        const bool last = !closed && i + 1 == expected.size();
        QVERIFY2(std::hypot(a.x - b.x, a.y - b.y) < 1e-9 && (last || std::abs(a.bulge - b.bulge) < 1e-9),
                 qPrintable(describe(in.polyline)));
    }
    QCOMPARE(int(in.folded.size()), pieces);
    // Every folded piece lies on the input's path, its base on the folded path.
    const KBulgePolyline input_ = makePolyline(input, closed);
    for (const KFoldedPiece &f : in.folded) {
        // Nine samples, at 0, 1/8 and so on up to 1, include both ends. The end is passed as a
        // bare position because the bulge of the piece is carried by its start.
        for (int k = 0; k <= 8; ++k) {
            const KBulgePoint q = segmentPoint(f.start, KBulgeVertex(f.end.x, f.end.y), k / 8.0);
            QVERIFY(distanceToPolyline(input_, q) < 1e-9);
        }
        if (in.polyline.size() >= 2)
            QVERIFY(distanceToPolyline(in.polyline, f.base) < 1e-9);
    }
}

void TestOffsetSelfCrossing::randomAgainstPairSearch_data()
{
    // The seeds are fixed so that a failing case comes back on the next run. The generator's
    // sequence is laid down by the C++ standard, the distribution's is not, so another standard
    // library may produce other cases.
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed") << 31u << true;
    QTest::newRow("open") << 32u << false;
}

// Random polylines of 2 to 60 vertices in a box (so that they cross
// themselves about half the time), arcs of every size, and now and then a
// repeated vertex, a zero-length arc, a spike, a near-touch, huge
// coordinates, or a NaN or infinite number. The box search gives what the
// pair-by-pair search gives; without spikes (which the suite's crossing test
// does not fold) it agrees with that test; bad numbers are refused.
void TestOffsetSelfCrossing::randomAgainstPairSearch()
{
    QFETCH(unsigned, seed);
    QFETCH(bool, closed);
    std::mt19937 rng(seed);
    // The order matters: the first three are not finite, the fourth is finite but huge, and the
    // test k < 3 below relies on that.
    const double bad[] = {kNaN, kInf, -kInf, 1e300};
    int meets = 0, none = 0, refused = 0;
    for (int c = 0; c < 1500; ++c) {
        // Truncation gives 2 to 59 basic vertices. A repeat adds one more and a spike two more.
        const int n = int(uniform(rng, 2.0, 60.0));
        const double scale = uniform(rng, 0, 1) < 0.05 ? 1e7 : uniform(rng, 0.01, 100.0);
        // True takes the first branch below, the scatter; false gives the star.
        const bool spread = uniform(rng, 0, 1) < 0.5; // a star (mostly simple) or a scatter
        KBulgePolyline p(closed);
        bool spikes = false, nonFinite = false;
        for (int i = 0; i < n; ++i) {
            double x, y;
            if (spread) {
                x = uniform(rng, -1, 1);
                y = uniform(rng, -1, 1);
            } else {
                // Vertex i stays within the middle of its own sector, so the angles increase
                // strictly. With n = 4, vertex 1 lies between 99 and 171 degrees.
                const double phi = 2 * KBulgeMath::Pi * (i + uniform(rng, 0.1, 0.9)) / n;
                const double r = uniform(rng, 0.3, 1.0);
                x = r * std::cos(phi);
                y = r * std::sin(phi);
            }
            const double u = uniform(rng, 0, 1);
            // Half the segments are straight, 47 in 100 are arcs up to bulge 0.6, and the rest go
            // up to 3. A bulge beyond 1 in size means more than half a turn, which exercises the
            // splitting.
            const double b = u < 0.5 ? 0.0 : u < 0.97 ? uniform(rng, -0.6, 0.6) : uniform(rng, -3, 3);
            p.addVertex(x * scale, y * scale, b);
            const double defect = uniform(rng, 0, 1);
            if (defect < 0.03) {
                p.addVertex(x * scale, y * scale, 0.0); // repeated
            } else if (defect < 0.05) {
                p.last().bulge = uniform(rng, -0.9, 0.9); // zero-length arc into the repeat
                p.addVertex(x * scale, y * scale, b);
            } else if (defect < 0.08) {
                // A spike: straight out, then back onto the vertex.
                p.last().bulge = 0.0;
                const double a = uniform(rng, 0, 2 * KBulgeMath::Pi), len = uniform(rng, 0.01, 0.5) * scale;
                p.addVertex(x * scale + len * std::cos(a), y * scale + len * std::sin(a), 0.0);
                p.addVertex(x * scale, y * scale, b);
                spikes = true;
            } else if (defect < 0.083) {
                // The upper limits stay below 4 and 3 so that truncation gives 0 to 3 and 0 to 2,
                // and the index never runs past the array.
                const int k = int(uniform(rng, 0, 3.999));
                const int which = int(uniform(rng, 0, 2.999));
                (which == 0 ? p.last().x : which == 1 ? p.last().y : p.last().bulge) = bad[k];
                // Refusal is demanded when a coordinate is not finite. A bad bulge may sit on the
                // last vertex of an open run, where it shapes nothing, so such cases are left to
                // the agreement checks.
                nonFinite = nonFinite || (which < 2 && k < 3);
            }
        }
        const QString what = QString("case %1: %2").arg(c).arg(describe(p));
        const KSelfCrossing got = checkSelfCrossing(p);
        const KSelfCrossingInput in = prepareSelfCrossingCheck(p);
        if (nonFinite)
            QVERIFY2(got == KSelfCrossing::Refused, qPrintable(what));
        if (got == KSelfCrossing::Refused) {
            ++refused;
            QVERIFY2(!in.usable, qPrintable(what));
            continue;
        }
        QVERIFY2(in.usable, qPrintable(what));
        const bool found = got == KSelfCrossing::Meets;
        QVERIFY2(found == meetsPairByPair(in), qPrintable(what + " gave " + name(got)));
        // The suite's test works with a fixed 1e-5, so the cases scaled by 1e7 are left out, as
        // are those where the preparation leaves fewer than three vertices.
        if (!spikes && in.polyline.size() >= 3 && scale < 1e6) {
            const bool suite = selfCrosses(::splitArcsOverHalfTurn(cleanOffsetInput(p)), 1e-5);
            QVERIFY2(found == suite, qPrintable(what + " gave " + name(got)));
        }
        QVERIFY2(checkSelfCrossing(reversedPolyline(p)) == got, qPrintable(what + " reversed"));
        (found ? meets : none) += 1;
    }
    qInfo("%d meet themselves, %d do not, %d refused", meets, none, refused);
    // Agreement proves little if nearly all cases end the same way. These floors make the test
    // fail when a change to the generator starves one of the three outcomes.
    QVERIFY(meets > 100 && none > 100 && refused > 10);
}

// The checks need no event loop, so this main creates no application object. The moc output is
// included after it because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestOffsetSelfCrossing)
#include "test_offset_selfcrossing.moc"
