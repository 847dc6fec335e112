// Chain edges: a run of chords held as its points gives, edge for edge and
// bit for bit, the lines it was built from, also after moves (past the
// moves it keeps as points too), and stays a proper value when written to,
// copied or moved.

#include "craft/kchainedges.h"

#include "geometry/kcurvehelpers.h"

#include <QtMath>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>


namespace {

// The tests give this bound both to assignChords and to referenceChords, so the two must agree on
// which chords to drop. At 1e-8 a step of 2e-8 is kept and one of 1e-9 is not.
constexpr double kShortest = 1e-8;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The chords as the chain made them one edge each: the lines between
// consecutive points, those shorter than the shortest (or not a number) left out.
std::vector<KEdge> referenceChords(const QVector<QPointF> &points)
{
    std::vector<KEdge> edges;
    for (int i = 1; i < points.size(); ++i) {
        const KEdge e = KEdge::makeLine(points[i - 1], points[i]);
        // A NaN length fails this comparison and its chord is dropped, while an infinite length
        // passes. A dropped chord does not merge its points: (0,0), (1e-9,0), (1,0) leave one edge
        // that starts at 1e-9.
        if (std::abs(e.length()) >= kShortest)
            edges.push_back(e);
    }
    return edges;
}

bool sameNumber(double a, double b)
{
    // NaN never equals itself under ==, so a pair of them is matched first; zeros of either sign
    // count as equal.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Every number of the two edges the same (not-a-number matching itself).
bool sameBits(const KEdge &a, const KEdge &b)
{
    return a.flags() == b.flags() && sameNumber(a.x1(), b.x1()) && sameNumber(a.y1(), b.y1())
           && sameNumber(a.x2(), b.x2()) && sameNumber(a.y2(), b.y2()) && sameNumber(a.length(), b.length());
}

// An empty result means no difference, so callers compare with QString() and a failing test prints
// which edge is wrong. The sizes are compared first, which keeps got[i] within range in the loop.
QString firstDifference(const KChainEdges &got, const std::vector<KEdge> &want)
{
    if (got.size() != want.size())
        return QStringLiteral("%1 edges instead of %2").arg(got.size()).arg(want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (!sameBits(got[i], want[i]))
            return QStringLiteral("edge %1 differs").arg(i);
    }
    return QString();
}

// The tests expect these points to form a run, so every chord between them has to reach kShortest.
QVector<QPointF> ellipsePoints()
{
    const QPolygonF p = ellipseToPolygon(8, 8, 8, 3, 0.5, 0, 2 * M_PI, 0.05);
    return QVector<QPointF>(p.begin(), p.end());
}

} // namespace

class TestChainEdges : public QObject
{
    Q_OBJECT

private slots:
    void chordsAsBuilt_data();
    void chordsAsBuilt();
    void movesAsEdgesMove_data();
    void movesAsEdgesMove();
    void writesKeepTheEdges();
    void copiesAndComparisons();
};

void TestChainEdges::chordsAsBuilt_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    // True when at least one chord exists and none was dropped, since only then do the bare points
    // reproduce the edges.
    QTest::addColumn<bool>("run");
    QTest::newRow("sampled ellipse") << ellipsePoints() << true;
    QTest::newRow("three points") << QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}} << true;
    QTest::newRow("two points 2e-8 apart") << QVector<QPointF>{{0, 0}, {2e-8, 0}} << true;
    QTest::newRow("repeated point") << QVector<QPointF>{{0, 0}, {1, 0}, {1, 0}, {1, 1}} << false;
    QTest::newRow("points 1e-9 apart") << QVector<QPointF>{{0, 0}, {1e-9, 0}, {1, 0}} << false;
    QTest::newRow("all one point") << QVector<QPointF>{{2, 2}, {2, 2}, {2, 2}} << false;
    QTest::newRow("one point") << QVector<QPointF>{{3, 3}} << false;
    QTest::newRow("no point") << QVector<QPointF>{} << false;
    QTest::newRow("a point not a number") << QVector<QPointF>{{0, 0}, {kNaN, 1}, {1, 0}, {2, 0}} << false;
    QTest::newRow("an infinite point") << QVector<QPointF>{{0, 0}, {kInf, 1}, {1, 0}} << true;
    QTest::newRow("huge coordinates") << QVector<QPointF>{{1e300, -1e300}, {-1e300, 1e300}, {1.7e308, 0}} << true;
    // Doubles near 1e9 lie about 1.2e-7 apart, so the step of 1e-6 is rounded to about 9.5e-7,
    // still well above kShortest.
    QTest::newRow("far from the origin, close together")
        << QVector<QPointF>{{1e9, 1e9}, {1e9 + 1e-6, 1e9}, {1e9 + 2e-6, 1e9 + 1e-6}} << true;
}

void TestChainEdges::chordsAsBuilt()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(bool, run);
    KChainEdges edges;
    // The call both fills the chain and returns the edges, and each result is checked against the
    // reference.
    const std::vector<KEdge> returned = edges.assignChords(points, kShortest);
    const std::vector<KEdge> want = referenceChords(points);
    QCOMPARE(firstDifference(edges, want), QString());
    QCOMPARE(firstDifference(KChainEdges(returned), want), QString());
    QCOMPARE(edges.isRun(), run);
    QCOMPARE(edges.empty(), want.empty());
    // Three points of two 8-byte doubles may take 3 * 16 + 16 = 64 bytes.
    if (run) // the points and a header, not an edge per chord
        QVERIFY(edges.heapBytes() <= sizeof(QPointF) * std::size_t(points.size()) + 16);
    // Read through the iterators and as a vector alike.
    std::size_t i = 0;
    for (const KEdge &e : edges)
        QVERIFY(sameBits(e, want[i++]));
    // Catches an iteration that ends early; the matching sizes checked above keep want[i++] in
    // range.
    QCOMPARE(i, want.size());
    const std::vector<KEdge> copy = edges;
    QCOMPARE(copy.size(), want.size());
    for (std::size_t k = 0; k < copy.size(); ++k)
        QVERIFY(sameBits(copy[k], want[k]));
}

void TestChainEdges::movesAsEdgesMove_data()
{
    QTest::addColumn<QVector<QPointF>>("moves");
    const QPointF a(0.1, -7.3), b(1e8, 1e-8), c(-3.25, 1e-17);
    QTest::newRow("one move") << QVector<QPointF>{a};
    QTest::newRow("as many moves as kept as points")
        << QVector<QPointF>(KChainEdges::MaxShifts, a);
    QTest::newRow("one move more") << QVector<QPointF>(KChainEdges::MaxShifts + 1, b);
    QTest::newRow("mixed sizes, past the kept moves") << QVector<QPointF>{a, b, c, b, a, c, a};
    QTest::newRow("a move by zero") << QVector<QPointF>{QPointF(0, 0), a};
    QTest::newRow("a move not a number") << QVector<QPointF>{a, QPointF(kNaN, 0)};
    QTest::newRow("an infinite move") << QVector<QPointF>{QPointF(kInf, 1), a};
    // Applied in turn, these take a coordinate such as 8 to 1e300 and then to 0, whereas their sum
    // would leave it at 8. Moves therefore cannot be added up beforehand.
    QTest::newRow("a huge move and back") << QVector<QPointF>{QPointF(1e300, 0), QPointF(-1e300, 0)};
}

void TestChainEdges::movesAsEdgesMove()
{
    QFETCH(QVector<QPointF>, moves);
    const QVector<QPointF> points = ellipsePoints();
    KChainEdges edges;
    edges.assignChords(points, kShortest);
    QVERIFY(edges.isRun());
    std::vector<KEdge> want = referenceChords(points);
    // The reference edges are moved one by one and none is dropped, so the chain must keep its
    // edge count even where a move swallows the coordinates.
    for (int m = 0; m < moves.size(); ++m) {
        edges = edges.translated(moves[m].x(), moves[m].y());
        for (KEdge &e : want)
            e = e.translated(moves[m].x(), moves[m].y());
        QCOMPARE(firstDifference(edges, want), QString());
        // m counts from zero, so the run lasts through move number MaxShifts and the next one
        // turns it into separate edges.
        QCOMPARE(edges.isRun(), m < KChainEdges::MaxShifts);
    }
}

void TestChainEdges::writesKeepTheEdges()
{
    KChainEdges edges;
    edges.assignChords({{0, 0}, {1, 0}, {1, 1}}, kShortest);
    QVERIFY(edges.isRun());
    const KEdge arc = KEdge::makeArc(QPointF(0, 1), 1, 0, M_PI / 2);
    // An arc cannot be told from its end points alone, so appending it makes the chain store whole
    // edges, the earlier chords included.
    edges.push_back(arc);
    QVERIFY(!edges.isRun());
    std::vector<KEdge> want = referenceChords({{0, 0}, {1, 0}, {1, 1}});
    want.push_back(arc);
    QCOMPARE(firstDifference(edges, want), QString());

    // Growing one at a time past the first block keeps every edge.
    KChainEdges grown;
    std::vector<KEdge> many;
    for (int i = 0; i < 100; ++i) {
        many.push_back(KEdge::makeLine(QPointF(i, 0), QPointF(i + 1, 0)));
        grown.push_back(many.back());
    }
    // Spare capacity left by growth would count in heapBytes, so it is released before the exact
    // size is checked. These lines join end to end, yet appended edges are stored as edges, not as
    // points.
    grown.shrink_to_fit();
    QCOMPARE(firstDifference(grown, many), QString());
    QCOMPARE(grown.heapBytes(), sizeof(KEdge) * 100);

    QVERIFY_EXCEPTION_THROWN(grown.at(100), std::out_of_range);
    // Assigning an empty vector has to free the block as well as clear the edges.
    grown = std::vector<KEdge>();
    QVERIFY(grown.empty());
    QCOMPARE(grown.heapBytes(), std::size_t(0));
    QVERIFY(grown.translated(1, 1).empty());
}

void TestChainEdges::copiesAndComparisons()
{
    const QVector<QPointF> points = ellipsePoints();
    KChainEdges run;
    run.assignChords(points, kShortest);
    const std::vector<KEdge> want = referenceChords(points);
    const KChainEdges asEdges = want;
    QVERIFY(!asEdges.isRun());
    // Equality depends on the edges and not on how they are stored, in either operand order and
    // against a plain vector.
    QVERIFY(run == asEdges);
    QVERIFY(asEdges == run);
    QVERIFY(run == want);
    QVERIFY(want == run);

    KChainEdges copy = run;
    QVERIFY(copy.isRun());
    QVERIFY(copy == run);
    KChainEdges moved = std::move(copy);
    QVERIFY(moved == run);
    // A chain that was moved from must be empty, which is stricter than the valid but unspecified
    // state usual for library types, and it must accept a new assignment.
    QVERIFY(copy.empty());
    copy = moved;
    // Releasing the old storage before copying would lose the edges here.
    copy = copy; // to itself
    QVERIFY(copy == run);

    const KChainEdges shifted = run.translated(0.5, 0);
    // Both chains have the same number of edges, so only the coordinates can tell them apart.
    QVERIFY(shifted != run);
    QVERIFY(shifted != want);
    KChainEdges shorter = want;
    // Repeats the first edge at the end, so every edge of run still matches and only the count
    // differs.
    shorter.push_back(want.front());
    QVERIFY(shorter != run);
}

// Runs the slots without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in a source file.
QTEST_GUILESS_MAIN(TestChainEdges)
#include "test_chainedges.moc"
