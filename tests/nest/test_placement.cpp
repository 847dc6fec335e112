// Placement points in a free region, pitch rows and the repeated edge
// pattern along a contour.

#include "nest/knestgeometry.h"
#include "nest/knestplacement.h"
#include "nesttesthelpers.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace KNest;

// Checks how a part's placement point is picked from the vertices of a free region, how rows of
// points at a fixed pitch are laid into it, and how a repeating stretch of edges is found along a
// contour. Small helpers build regions and rows whose results can be worked out by hand, and most
// tests compare against such fixed values. Table-driven tests get their cases from a slot with the
// same name plus "_data". The row tests follow the data from seeds to full rows, then to the
// selected rows and the single best one. Empty, NaN, infinite and open inputs are passed in as
// well and must give a defined result.
Q_DECLARE_METATYPE(QList<QPointF>)
Q_DECLARE_METATYPE(QList<QList<QPointF>>)

namespace {

// NaN compares false with every number, so it exposes selection code that relies on a plain
// less-than or greater-than test.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A region whose only ring runs through the points (vertices in that order).
NfpEntry regionOf(const QList<QPointF>& points, double tolerance = 0.1)
{
    NfpEntry e;
    // The ring is stored exactly as given, without repeating the first point, and the outer
    // polygon stays unset. The order matters, because the tie tests depend on which vertex is
    // scanned first.
    e.rings.append(QPolygonF(points.toVector()));
    e.tolerance = tolerance;
    return e;
}

// Builds n points at height y, starting at x0 and spaced d apart. For example, rowAt(10, 0, 30, 4)
// has x = 10, 40, 70, 100, and n = 0 gives an empty row.
QList<QPointF> rowAt(double x0, double y, double d, int n)
{
    QList<QPointF> r;
    for (int i = 0; i < n; ++i)
        r.append(QPointF(x0 + d * i, y));
    return r;
}

// Compares point by point, so order counts. The 1e-9 margin absorbs rounding from different ways
// of adding up the pitch.
bool samePoints(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if ((a[i] - b[i]).manhattanLength() > 1e-9)
            return false;
    return true;
}

} // namespace

// Qt Test runs the private slots as test functions and pairs each one with its "_data" slot purely
// by name, so both must be renamed together.
class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void directions_data();
    void directions();
    void extremeScanOrder_data();
    void extremeScanOrder();
    void rectGrowthTies_data();
    void rectGrowthTies();
    void hullGrowth();
    void hostileRegions();

    void seedPoints();
    void rowsInRectangle();
    void staircase_data();
    void staircase();
    void coverage();
    void hostilePitch_data();
    void hostilePitch();

    void edgePattern();
    void edgePatternPieces();
    void edgePatternRefusals();
};

// ---- placement points ---------------------------------------------------------------

void TestPlacement::directions_data()
{
    // Directions travel as plain int because the selection functions are also called with bare
    // numbers, including one outside the valid range.
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPointF>("expected");
    // Corners of 0..10 x 0..4 plus the points (5, 0.05) and (0.05, 2).
    QTest::newRow("MinYMinX") << int(MinYMinX) << QPointF(0, 0);
    // The first half of the name is the leading criterion and the second half breaks ties. (5,
    // 0.05) ties with (10, 0) on y, since 0.05 is below the tolerance of 0.1, and the larger x
    // then wins.
    QTest::newRow("MinYMaxX") << int(MinYMaxX) << QPointF(10, 0);
    QTest::newRow("MaxYMinX") << int(MaxYMinX) << QPointF(0, 4);
    QTest::newRow("MaxYMaxX") << int(MaxYMaxX) << QPointF(10, 4);
    QTest::newRow("MinXMinY") << int(MinXMinY) << QPointF(0, 0);
    QTest::newRow("MinXMaxY") << int(MinXMaxY) << QPointF(0, 4);
    QTest::newRow("MaxXMinY") << int(MaxXMinY) << QPointF(10, 0);
    QTest::newRow("MaxXMaxY") << int(MaxXMaxY) << QPointF(10, 4);
}

void TestPlacement::directions()
{
    QFETCH(int, direction);
    QFETCH(QPointF, expected);
    // The two near-edge points are there to tie with true corners: one within 0.05 of the bottom,
    // the other within 0.05 of the left side. Neither may win in the eight directions.
    const NfpEntry r = regionOf({QPointF(5, 0.05), QPointF(10, 0), QPointF(10, 4), QPointF(0, 4), QPointF(0.05, 2),
                                 QPointF(0, 0)});
    QCOMPARE(extremeVertex(r, direction), expected);
    // A single vertex is the answer for every direction and kind.
    const NfpEntry one = regionOf({QPointF(3, 7)});
    QCOMPARE(extremeVertex(one, direction), QPointF(3, 7));
    QCOMPARE(rectGrowthVertex(one, QRectF(0, 0, 5, 5), NestTest::rect(0, 0, 2, 2), direction), QPointF(3, 7));
    QCOMPARE(hullGrowthVertex(one, QPolygonF(), NestTest::rect(0, 0, 2, 2), direction), QPointF(3, 7));
}

void TestPlacement::extremeScanOrder_data()
{
    QTest::addColumn<QList<QPointF>>("candidates");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPointF>("expected");
    // Each candidate is compared with the current best, not with the true minimum. 0.08 ties with
    // 0 and wins on x, then 0.16 ties with 0.08 and wins again, although it lies 0.16 above the
    // lowest point.
    QTest::newRow("ties drift up the chain")
        << QList<QPointF>{QPointF(5, 0), QPointF(4, 0.08), QPointF(3, 0.16)} << 0 << QPointF(3, 0.16);
    // The tie test is strict: a y difference of 0.1 at tolerance 0.1 counts as a real difference,
    // so the lower point stays.
    QTest::newRow("a difference of exactly the tolerance is no tie")
        << QList<QPointF>{QPointF(5, 0), QPointF(4, 0.1)} << 0 << QPointF(5, 0);
    QTest::newRow("equal points keep the first")
        << QList<QPointF>{QPointF(1, 1), QPointF(1, 1)} << 0 << QPointF(1, 1);
    // The x values differ by only 0.001, which is a tie at tolerance 0.1, so the smaller y decides
    // even though the other point is further left.
    QTest::newRow("MinXMinY ties on x by the region tolerance")
        << QList<QPointF>{QPointF(0.001, 0), QPointF(0, 5)} << 4 << QPointF(0.001, 0);
}

void TestPlacement::extremeScanOrder()
{
    QFETCH(QList<QPointF>, candidates);
    QFETCH(int, direction);
    QFETCH(QPointF, expected);
    QCOMPARE(extremeVertex(regionOf(candidates), direction), expected);
}

void TestPlacement::rectGrowthTies_data()
{
    QTest::addColumn<QList<QPointF>>("candidates");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPointF>("expected");
    // Placed so far: 0..10 x 0..10; the part is 1 x 1 with its reference at
    // its bottom-left corner. Both candidates lie to the right of the
    // rectangle and grow it by a different width.
    QTest::newRow("areas 0.005 apart: direction decides")
        << QList<QPointF>{QPointF(10.0005, 0), QPointF(10, 5)} << 0 << QPointF(10.0005, 0);
    // Placing the part at (10.002, 0) gives a box of 11.002 x 10 = 110.02, against 11 x 10 = 110
    // at (10, 5). That gap is too large for a tie, so direction is not consulted.
    QTest::newRow("areas 0.02 apart: smaller wins")
        << QList<QPointF>{QPointF(10.002, 0), QPointF(10, 5)} << 0 << QPointF(10, 5);
    // The areas 110.005 and 110 tie, but x differs by 0.0005, far more than 1e-8, so the smaller x
    // wins. With the region tolerance of 0.1 the x values would tie and y would choose the other
    // point.
    QTest::newRow("MinXMinY ties break at 1e-8 on x")
        << QList<QPointF>{QPointF(10.0005, 0), QPointF(10, 5)} << 4 << QPointF(10, 5);
}

void TestPlacement::rectGrowthTies()
{
    QFETCH(QList<QPointF>, candidates);
    QFETCH(int, direction);
    QFETCH(QPointF, expected);
    const KCutPath unit = NestTest::rect(0, 0, 1, 1);
    QCOMPARE(rectGrowthVertex(regionOf(candidates), QRectF(0, 0, 10, 10), unit, direction), expected);
}

void TestPlacement::hullGrowth()
{
    // Placed: the triangle (0,0) (10,0) (0,10). A unit square grows its hull
    // least in the notch at (4, 4), more at (12, 0).
    const QPolygonF hull({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10), QPointF(0, 0)});
    const NfpEntry r = regionOf({QPointF(12, 0), QPointF(4, 4), QPointF(0, 12)});
    // At (4, 4) the square's far corner (5, 5) just touches the slanted side, so the hull area
    // stays 50. At (12, 0) the hull grows to 71.5.
    QCOMPARE(hullGrowthVertex(r, hull, NestTest::rect(0, 0, 1, 1), 0), QPointF(4, 4));
    // No accumulated hull: the keys are the part's own area and tie; the direction decides.
    QCOMPARE(hullGrowthVertex(r, QPolygonF(), NestTest::rect(0, 0, 1, 1), 0), QPointF(12, 0));
    // With the areas tied, direction 4 looks at x first and takes (0, 12), where direction 0
    // looked at y and took (12, 0).
    QCOMPARE(hullGrowthVertex(r, QPolygonF(), NestTest::rect(0, 0, 1, 1), 4), QPointF(0, 12));
}

void TestPlacement::hostileRegions()
{
    const KCutPath unit = NestTest::rect(0, 0, 1, 1);
    // A region without rings yields a default point, which is also the valid position (0, 0). The
    // return value alone therefore cannot tell a caller that nothing was found.
    QCOMPARE(extremeVertex(NfpEntry(), 0), QPointF());
    QCOMPARE(rectGrowthVertex(NfpEntry(), QRectF(), unit, 0), QPointF());
    QCOMPARE(hullGrowthVertex(NfpEntry(), QPolygonF(), unit, 3), QPointF());
    // Candidates that are not finite are never chosen.
    const NfpEntry r = regionOf({QPointF(1, 1), QPointF(kNan, 0), QPointF(2, 2)});
    // The NaN vertex sits between two finite ones, so it must neither be picked nor spoil the
    // comparison with the vertex after it, in all eight directions.
    for (int d = 0; d < 8; ++d) {
        QVERIFY(std::isfinite(extremeVertex(r, d).x()));
        QVERIFY(std::isfinite(rectGrowthVertex(r, QRectF(0, 0, 1, 1), unit, d).x()));
        QVERIFY(std::isfinite(hullGrowthVertex(r, QPolygonF(), unit, d).x()));
    }
    QCOMPARE(extremeVertex(regionOf({QPointF(kNan, kNan)}), 0), QPointF());
    QCOMPARE(extremeVertex(regionOf({QPointF(1, 1)}, kNan), 0), QPointF(1, 1));
    // A direction outside 0 to 7 still returns a vertex. Both points have y = 1, and the one with
    // the smaller x is expected.
    QCOMPARE(extremeVertex(regionOf({QPointF(1, 1), QPointF(0, 1)}, kInf), -5), QPointF(0, 1));
}

// ---- pitch rows -----------------------------------------------------------------

void TestPlacement::seedPoints()
{
    // Vertices at x = 0, 50, 100 on one y with pitch 50: only x = 0 seeds that row.
    const KCutPath c = NestTest::contour({QPointF(0, 0), QPointF(50, 0), QPointF(100, 0), QPointF(100, 20),
                                          QPointF(0, 20)});
    const QList<QPointF> seeds = rowSeedPoints({c}, 50);
    QVERIFY(seeds.contains(QPointF(0, 0)));
    QVERIFY(!seeds.contains(QPointF(50, 0)));
    QVERIFY(!seeds.contains(QPointF(100, 0)));
    // Left-edge seeds come after the vertices, in the text order of their keys
    // "%.3lf,%.3lf": y = 12 before y = 9.
    const KCutPath stepped = NestTest::contour({QPointF(0, 0), QPointF(100, 0), QPointF(100, 20), QPointF(80, 20),
                                                QPointF(80, 9), QPointF(70, 9), QPointF(70, 12.0004),
                                                QPointF(60, 12.0004), QPointF(60, 12.0001), QPointF(50, 12.0001),
                                                QPointF(50, 30), QPointF(0, 30)});
    const QList<QPointF> s2 = rowSeedPoints({stepped}, 7);
    // The contour has no vertex at x = 0 with these heights, so finding them proves that heights
    // of other vertices were carried over to the left edge.
    const int i12 = s2.indexOf(QPointF(0, 12.0001));
    const int i9 = s2.indexOf(QPointF(0, 9));
    // indexOf gives -1 for a missing point, and -1 would pass the order check that follows, so
    // presence is tested first.
    QVERIFY(i12 >= 0 && i9 >= 0);
    QVERIFY(i12 < i9);
    // 12.0004 and 12.0001 share the key "0.000,12.000": one seed, the first met.
    QVERIFY(!s2.contains(QPointF(0, 12.0004)));
}

void TestPlacement::rowsInRectangle()
{
    const KCutPath c = NestTest::rect(0, 0, 100, 20);
    const QList<QList<QPointF>> rows = pitchRows({c}, 30);
    QVERIFY(!rows.isEmpty());
    bool fromOrigin = false, fromRight = false;
    for (const auto& r : rows) {
        // A width of 100 at pitch 30 holds three full steps, hence four points, whichever side the
        // row starts from.
        QCOMPARE(r.size(), 4);
        fromOrigin = fromOrigin || samePoints(r, rowAt(0, 0, 30, 4));
        // A row that starts from the right edge ends at x = 100 and so begins at 10. The flags let
        // the test accept the rows in whatever order they come.
        fromRight = fromRight || samePoints(r, rowAt(10, 0, 30, 4));
    }
    QVERIFY(fromOrigin && fromRight);
    NfpEntry e;
    e.rings.append(c.toPolygon(0.05));
    const QList<QList<QPointF>> kept = pitchRowCandidates(e, 30);
    // All rows have four points, so the selection leaves only one per length: the lowest, and
    // among equally low ones the leftmost.
    QCOMPARE(kept.size(), 1);
    QVERIFY(samePoints(kept.first(), rowAt(0, 0, 30, 4)));
    QCOMPARE(regionContours(e).size(), 1);
}

void TestPlacement::staircase_data()
{
    QTest::addColumn<QList<QList<QPointF>>>("rows");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QList<double>>("heights");
    // Rows are kept from longest to shortest, and a shorter one survives only if it lies lower
    // than the longer ones. The row of 3 at y = 5 goes because the row of 5 at y = 0 is both
    // longer and lower.
    QTest::newRow("5 low, 3 and 7 higher") << QList<QList<QPointF>>{rowAt(0, 0, 1, 5), rowAt(0, 5, 1, 3), rowAt(0, 9, 1, 7)}
                                           << QList<int>{7, 5} << QList<double>{9, 0};
    QTest::newRow("growing upwards keeps all")
        << QList<QList<QPointF>>{rowAt(0, 0, 1, 2), rowAt(0, 5, 1, 3), rowAt(0, 9, 1, 7)} << QList<int>{7, 3, 2}
        << QList<double>{9, 5, 0};
    QTest::newRow("one length: lowest, then leftmost")
        << QList<QList<QPointF>>{rowAt(3, 4, 1, 2), rowAt(2, 1, 1, 2), rowAt(1, 1, 1, 2), rowAt(0, 8, 1, 2)}
        << QList<int>{2} << QList<double>{1};
    QTest::newRow("empty rows dropped") << QList<QList<QPointF>>{QList<QPointF>(), rowAt(0, 0, 1, 1)} << QList<int>{1}
                                        << QList<double>{0};
    QTest::newRow("nothing") << QList<QList<QPointF>>() << QList<int>() << QList<double>();
}

void TestPlacement::staircase()
{
    QFETCH(QList<QList<QPointF>>, rows);
    QFETCH(QList<int>, lengths);
    QFETCH(QList<double>, heights);
    const QList<QList<QPointF>> kept = selectStaircaseRows(rows);
    // QCOMPARE leaves the test function on failure, so the loop below never indexes past the
    // expected lists.
    QCOMPARE(kept.size(), lengths.size());
    for (int i = 0; i < kept.size(); ++i) {
        QCOMPARE(kept[i].size(), lengths[i]);
        QCOMPARE(kept[i].first().y(), heights[i]);
    }
    // Only the "one length" case expects exactly this list. Two of its rows share y = 1, starting
    // at x = 2 and x = 1, so this checks the leftmost rule.
    if (lengths == QList<int>{2})
        QCOMPARE(kept.first().first().x(), 1.0);
}

void TestPlacement::coverage()
{
    // Score n·w·h − (y0 − minY)·w·n with a 10 x 5 rectangle.
    const QRectF r(0, 0, 10, 5);
    // The low row scores 5·50 = 250. The longer one scores 6·50 − 4·10·6 = 60, so its extra point
    // does not pay for its height.
    QVERIFY(samePoints(bestRowByCoverage({rowAt(0, 0, 1, 5), rowAt(0, 4, 1, 6)}, r), rowAt(0, 0, 1, 5)));
    // Raised by only 0.5, the longer row scores 300 − 0.5·10·6 = 270 and beats 250.
    QVERIFY(samePoints(bestRowByCoverage({rowAt(0, 0, 1, 5), rowAt(0, 0.5, 1, 6)}, r), rowAt(0, 0.5, 1, 6)));
    QVERIFY(bestRowByCoverage({}, r).isEmpty());
    NfpEntry e;
    e.rings.append(NestTest::rect(0, 0, 100, 20).toPolygon(0.05));
    QVERIFY(samePoints(bestPitchRow(e, r, 30), rowAt(0, 0, 30, 4)));
}

void TestPlacement::hostilePitch_data()
{
    QTest::addColumn<double>("pitch");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -5.0;
    QTest::newRow("NaN") << kNan;
    QTest::newRow("infinite") << kInf;
}

void TestPlacement::hostilePitch()
{
    QFETCH(double, pitch);
    const KCutPath c = NestTest::rect(0, 0, 100, 20);
    QVERIFY(rowSeedPoints({c}, pitch).isEmpty());
    QVERIFY(pitchRows({c}, pitch).isEmpty());
    QVERIFY(pitchRows({}, 10).isEmpty());
    // A tiny pitch on a huge region still ends.
    const QList<QList<QPointF>> rows = pitchRows({NestTest::rect(0, 0, 1e4, 1)}, 0.5);
    QVERIFY(!rows.isEmpty());
    // A length of 10000 at pitch 0.5 gives 20001 points counting both ends; the limit leaves room
    // for one more from rounding.
    QVERIFY(rows.first().size() <= 20002);
}

// ---- repeated edge pattern ----------------------------------------------------

namespace {
// A comb whose lower side repeats a tooth of width 10 (4 edges) n times.
KCutPath toothContour(int teeth)
{
    // The outline runs down the left side, along the teeth and up the right side. Each tooth goes
    // 3 along, 4 down, 5 across, 4 up and 2 along, which adds up to the repeat width of 10.
    QVector<QPointF> pts;
    pts.append(QPointF(0, 50));
    pts.append(QPointF(0, 0));
    double x = 0;
    for (int i = 0; i < teeth; ++i) {
        pts.append(QPointF(x + 3, 0));
        pts.append(QPointF(x + 3, -4));
        pts.append(QPointF(x + 8, -4));
        pts.append(QPointF(x + 8, 0));
        pts.append(QPointF(x + 10, 0));
        x += 10;
    }
    // A plain stretch of 5 follows the last tooth, so the right side does not start directly at
    // the end of a repetition.
    pts.append(QPointF(x + 5, 0));
    pts.append(QPointF(x + 5, 50));
    return NestTest::contour(pts);
}
} // namespace

void TestPlacement::edgePattern()
{
    const KCutPath c = toothContour(6);
    const QList<KCutPath> runs = repeatedEdgePatternRuns(c, QRectF(0, 0, 10, 3));
    // Besides checking the count, this ensures that runs[0] and runs[1] exist before the step
    // between them is measured.
    QVERIFY(runs.size() >= 4);
    for (const KCutPath& r : runs)
        QCOMPARE(r.size(), runs.first().size());
    // Each repetition is one tooth further on.
    const QPointF step = runs[1].startPoint() - runs[0].startPoint();
    QVERIFY(std::fabs(step.x() - 10) < 1e-9 && std::fabs(step.y()) < 1e-9);
    QCOMPARE(repeatedEdgePattern(c, QRectF(0, 0, 10, 3)).startPoint(), runs.first().startPoint());

    // Restart at the vertex nearest a point, closing point repeated.
    const KCutPath sq = NestTest::rect(0, 0, 10, 10);
    const KCutPath re = restartAtNearestVertex(sq, QPointF(9, 11));
    QCOMPARE(re.startPoint(), QPointF(10, 10));
    QCOMPARE(re.endPoint(), QPointF(10, 10));
    // The closing point and the first vertex both stay: one zero-length edge.
    QCOMPARE(re.size(), 5);
}

void TestPlacement::edgePatternPieces()
{
    // A first edge alone wider than w: an empty piece and the one-edge piece.
    const KCutPath wide = NestTest::contour({QPointF(0, 0), QPointF(50, 0), QPointF(50, 10), QPointF(0, 10)});
    const QList<KCutPath> pieces = bandPieces(wide, QRectF(0, 0, 20, 30));
    QVERIFY(pieces.size() >= 2);
    // The 50 long edge does not fit the width of 20. The piece collected so far is closed while
    // still empty, and the edge then forms a piece of its own, so callers must expect empty
    // pieces.
    QVERIFY(pieces[0].isEmpty());
    QCOMPARE(pieces[1].size(), 1);
    QVERIFY(consecutiveMatches(wide, KCutPath()).isEmpty());
    // Chords are compared, not positions.
    KCutPath arcs;
    arcs.append(KEdge::makeLine(QPointF(0, 0), QPointF(10, 0)));
    KCutPath piece;
    piece.append(KEdge::makeLine(QPointF(5, 5), QPointF(15, 5)));
    arcs.append(KEdge::makeLine(QPointF(10, 0), QPointF(20, 0)));
    arcs.append(KEdge::makeLine(QPointF(20, 0), QPointF(20, 5)));
    const QList<int> m = consecutiveMatches(arcs, piece);
    // The piece has chord (10, 0), as do edges 0 and 1, while edge 2 has chord (0, 5). The extra
    // parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(m, (QList<int>{0, 1}));
    // The last repetition must leave an edge after it.
    KCutPath three;
    three.append(KEdge::makeLine(QPointF(0, 0), QPointF(10, 0)));
    three.append(KEdge::makeLine(QPointF(10, 0), QPointF(20, 0)));
    // This path has just two edges, both with the right chord. A match at index 1 would end on the
    // last edge, so only index 0 counts.
    QCOMPARE(consecutiveMatches(three, piece), (QList<int>{0}));
}

void TestPlacement::edgePatternRefusals()
{
    KCutPath open;
    open.append(KEdge::makeLine(QPointF(0, 0), QPointF(10, 0)));
    open.append(KEdge::makeLine(QPointF(10, 0), QPointF(10, 10)));
    // Two edges that do not return to their start form an open path. Restarting at another vertex
    // needs a closed contour, so the result is empty.
    QVERIFY(restartAtNearestVertex(open, QPointF(0, 0)).isEmpty());
    QVERIFY(repeatedEdgePatternRuns(open, QRectF(0, 0, 5, 5)).isEmpty());
    QVERIFY(repeatedEdgePattern(KCutPath(), QRectF(0, 0, 5, 5)).isEmpty());
    // The contour itself has repeating teeth, so the empty result comes from the NaN width and
    // height alone.
    QVERIFY(repeatedEdgePatternRuns(toothContour(5), QRectF(0, 0, kNan, kNan)).isEmpty());
    QVERIFY(bandPieces(KCutPath(), QRectF(0, 0, 1, 1)).isEmpty());
    QVERIFY(bottomBandEdges(KCutPath(), QRectF(0, 0, 1, 1)).isEmpty());
}

// Generates main() and runs the slots. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
