// Edge chain: building from each kind of source, flags, the build-once rule
// and translated copies. The sources here are small stand-ins with the
// numbers an entity would report.

#include "craft/kedgechain.h"

#include "geometry/kcurvehelpers.h"

#include <QtMath>
#include <QtTest>

namespace {

// Each getter hands back a plain field, so a test sets up just the numbers its kind of entity
// needs. A fresh one is a point with no values and a state word of zero.
struct FakeSource : KEdgeChainSource
{
    KEntityType kind = POINT;
    QList<double> values;
    QVector<QPointF> points;
    quint32 state = 0;
    // Not owned: the source it points to must outlive the build. Null stands for a component that
    // refers to nothing.
    const KEdgeChainSource *referenced = nullptr;
    KCutPath flyCut;
    // Counts the calls of toPoints, which shows whether build sampled the source again. It is
    // mutable, like lastTolerance, because toPoints is const.
    mutable int sampledAt = 0;
    mutable double lastTolerance = 0.0;

    KEntityType type() const override { return kind; }
    QList<double> params() const override { return values; }
    QVector<QPointF> toPoints(double tolerance) const override
    {
        ++sampledAt;
        lastTolerance = tolerance;
        return points;
    }
    quint32 chainStateWord() const override { return state; }
    const KEdgeChainSource *chainReferencedEntity() const override { return referenced; }
    // Both arguments are ignored, so the path a test stored comes back whatever kind or tolerance
    // is asked for.
    KCutPath chainFlyCutPath(int, double) const override { return flyCut; }
};

// These are places in the source's state word and differ from the chain's own flags: bit 11
// becomes flag 1, bit 6 becomes flag 2 and bit 10 becomes flag 4.
constexpr quint32 closedBit = 1u << 10;
constexpr quint32 clockwiseBit = 1u << 11;
constexpr quint32 negativeBit = 1u << 6;
constexpr quint32 flyCutBit = 1u << 26;

// The kind sits directly above the fly-cut bit, so 4 becomes 0x20000000. It does not set that bit
// itself; a test that wants a fly-cut group must add flyCutBit.
quint32 flyCutKind(int k)
{
    return quint32(k) << 27;
}

// Each vertex is x, y and bulge. The bulge shapes the edge that leaves the vertex, so that of the
// last vertex has no edge to act on.
FakeSource polyline(const QList<double> &triples, quint32 state = 0)
{
    FakeSource s;
    s.kind = POLYLINE;
    s.values = triples;
    s.state = state;
    return s;
}

// The count is compared first, so the loop cannot index past the edges. A failed check leaves this
// helper and not the calling test, though the test is still marked as failed.
void compareEdgeStarts(const KEdgeChain &chain, const QList<QPointF> &starts)
{
    QCOMPARE(int(chain.edges.size()), starts.size());
    for (int i = 0; i < starts.size(); ++i) {
        const QPointF p = chain.edges[size_t(i)].startPoint();
        QVERIFY2(qAbs(p.x() - starts[i].x()) < 1e-12 && qAbs(p.y() - starts[i].y()) < 1e-12,
                 qPrintable(QString("edge %1 starts at (%2, %3)").arg(i).arg(p.x()).arg(p.y())));
    }
}

} // namespace

// Slots ending in _data supply the rows, and the slot of the same name without the ending runs
// once per row with a fresh source and chain.
class TestEdgeChain : public QObject
{
    Q_OBJECT
private slots:
    void newChainIsEmpty();
    void flagsFromState_data();
    void flagsFromState();
    void pointAndLine();
    void polylineDropsShortEdges_data();
    void polylineDropsShortEdges();
    void polylineArcEdges();
    void sampledCurves_data();
    void sampledCurves();
    void arcAndCircle_data();
    void arcAndCircle();
    void kindsWithoutContour_data();
    void kindsWithoutContour();
    void flyCutGroupIsOpen_data();
    void flyCutGroupIsOpen();
    void componentTakesReferencedChain();
    void buildsOnlyOnce();
    void translatedKeepsMeasures();
};

// Pins the state that build starts from: not built, with measures and flags at zero.
void TestEdgeChain::newChainIsEmpty()
{
    const KEdgeChain chain;
    QVERIFY(!chain.isBuilt());
    QCOMPARE(chain.length, 0.0);
    QCOMPARE(chain.area, 0.0);
    QCOMPARE(int(chain.flags), 0);
}

void TestEdgeChain::flagsFromState_data()
{
    QTest::addColumn<quint32>("state");
    QTest::addColumn<int>("flags");
    QTest::newRow("none") << quint32(0) << 0;
    QTest::newRow("clockwise") << clockwiseBit << 1;
    QTest::newRow("negative") << negativeBit << 2;
    QTest::newRow("closed") << closedBit << 4;
    // The extra mask leaves bits 6, 10 and 11 clear and sets others, among them the fly-cut bits.
    // Those must not matter for a polyline, so the flags are 1 + 2 + 4 = 7.
    QTest::newRow("all three, other bits ignored") << (closedBit | clockwiseBit | negativeBit | 0xFFF0F03Fu) << 7;
}

// The source is a single straight edge, which is not closed by its geometry. The closed flag must
// therefore come from the state word alone.
void TestEdgeChain::flagsFromState()
{
    QFETCH(quint32, state);
    QFETCH(int, flags);
    FakeSource s = polyline({0, 0, 0, 10, 0, 0}, state);
    KEdgeChain chain;
    chain.build(s, 0.05);
    QCOMPARE(int(chain.flags), flags);
    QCOMPARE(chain.isClockwise(), bool(flags & 1));
    QCOMPARE(chain.isNegative(), bool(flags & 2));
    QCOMPARE(chain.isClosed(), bool(flags & 4));
}

// Neither a point nor a line goes through the dropping of short edges that polylines do: each
// gives exactly one edge, even of length zero.
void TestEdgeChain::pointAndLine()
{
    FakeSource point;
    point.kind = POINT;
    point.values = {3, 4};
    KEdgeChain chain;
    chain.build(point, 0.05);
    QCOMPARE(int(chain.edges.size()), 1);
    QCOMPARE(chain.edges[0].startPoint(), QPointF(3, 4));
    QCOMPARE(chain.edges[0].length(), 0.0);
    QCOMPARE(chain.length, 0.0);

    // A line whose ends coincide still gives its one zero-length edge.
    FakeSource line;
    line.kind = LINE;
    line.values = {1, 1, 1, 1};
    KEdgeChain lineChain;
    lineChain.build(line, 0.05);
    QCOMPARE(int(lineChain.edges.size()), 1);
    QVERIFY(!lineChain.edges[0].isArc());
    QCOMPARE(lineChain.edges[0].length(), 0.0);

    // A 3-4-5 triangle's long side, so the length is exactly 5. A single line encloses no area.
    FakeSource longLine;
    longLine.kind = LINE;
    longLine.values = {0, 0, 3, 4};
    KEdgeChain longChain;
    longChain.build(longLine, 0.05);
    QCOMPARE(longChain.length, 5.0);
    QCOMPARE(longChain.area, 0.0);
}

// An edge of length 1e-4 or less is left out, and the next edge then starts at the last kept
// vertex rather than at the dropped one, so the chain has no gap.
void TestEdgeChain::polylineDropsShortEdges_data()
{
    QTest::addColumn<QList<double>>("triples");
    QTest::addColumn<QList<QPointF>>("starts");
    QTest::newRow("plain square") << QList<double>{0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 0}
        << QList<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The second edge runs from (10, 0) to (10, 0) and is dropped. The third still starts at (10,
    // 0), leaving two edges out of four vertices.
    QTest::newRow("coincident vertices: one edge fewer, next starts at the kept vertex")
        << QList<double>{0, 0, 0, 10, 0, 0, 10, 0, 0, 10, 10, 0}
        << QList<QPointF>{{0, 0}, {10, 0}};
    // The first edge is dropped, so the one kept runs from (0, 0) straight to (5, 0) and not from
    // (1e-4, 0).
    QTest::newRow("edge of exactly 1e-4 is dropped") << QList<double>{0, 0, 0, 1e-4, 0, 0, 5, 0, 0}
        << QList<QPointF>{{0, 0}};
    QTest::newRow("edge just above 1e-4 is kept") << QList<double>{0, 0, 0, 1.0001e-4, 0, 0, 5, 0, 0}
        << QList<QPointF>{{0, 0}, {1.0001e-4, 0}};
    // Half circle over a chord of 5e-5: length about 7.9e-5, dropped with its
    // bulge; the next edge (a line) starts back at the first vertex.
    QTest::newRow("short bulge arc dropped, its bulge lost") << QList<double>{0, 0, 1, 5e-5, 0, 0, 5, 5, 0}
        << QList<QPointF>{{0, 0}};
    // An edge needs two vertices, so no start is expected.
    QTest::newRow("a single vertex gives nothing") << QList<double>{2, 2, 0} << QList<QPointF>{};
}

void TestEdgeChain::polylineDropsShortEdges()
{
    QFETCH(QList<double>, triples);
    QFETCH(QList<QPointF>, starts);
    FakeSource s = polyline(triples);
    KEdgeChain chain;
    chain.build(s, 0.05);
    compareEdgeStarts(chain, starts);
    // Picks out the row with the short half circle, the one with three vertices and a first bulge
    // of 1. If that row changes, this check is skipped without notice.
    if (triples.size() == 9 && triples[2] == 1) {
        // The kept edge is a line from the first vertex to the last.
        QVERIFY(!chain.edges[0].isArc());
        QCOMPARE(chain.edges[0].endPoint(), QPointF(5, 5));
    }
}

void TestEdgeChain::polylineArcEdges()
{
    // Counter-clockwise half circle from (10, 0) to (-10, 0), then back by a line.
    FakeSource s = polyline({10, 0, 1, -10, 0, 0, 10, 0, 0}, closedBit);
    KEdgeChain chain;
    chain.build(s, 0.05);
    QCOMPARE(int(chain.edges.size()), 2);
    const KEdge &arc = chain.edges[0];
    QVERIFY(arc.isArc());
    QVERIFY(qAbs(arc.centre().x()) < 1e-12 && qAbs(arc.centre().y()) < 1e-12);
    QCOMPARE(arc.radius(), 10.0);
    // The sweep is four times the arctangent of the bulge: a bulge of 1 gives 4 * pi / 4, a half
    // circle.
    QVERIFY(qAbs(arc.sweep() - M_PI) < 1e-12);
    // The half circle of radius 10 is 31.416 long and the line back is 20, together 51.416.
    QVERIFY(qAbs(chain.length - (10 * M_PI + 20)) < 1e-9);
    QVERIFY(qAbs(chain.area - M_PI * 50) < 0.2); // area of the 0.05 discretisation
    QVERIFY(chain.isClosed());

    // A negative bulge runs clockwise.
    FakeSource cw = polyline({10, 0, -1, -10, 0, 0});
    KEdgeChain cwChain;
    cwChain.build(cw, 0.05);
    // The same chord with the bulge negated gives the sweep -pi.
    QVERIFY(qAbs(cwChain.edges[0].sweep() + M_PI) < 1e-12);
}

// Sampled points have a much smaller limit than polyline vertices: 1e-9 apart counts as the same
// point, 2e-8 apart already gives an edge.
void TestEdgeChain::sampledCurves_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<int>("edges");
    QTest::newRow("spline, all apart") << int(SPLINE) << QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}} << 2;
    QTest::newRow("spline, repeated point") << int(SPLINE) << QVector<QPointF>{{0, 0}, {1, 0}, {1, 0}, {1, 1}} << 2;
    // The second sample is skipped, so one edge is left out of three points.
    QTest::newRow("ellipse, samples 1e-9 apart") << int(ELLIPSE) << QVector<QPointF>{{0, 0}, {1e-9, 0}, {1, 0}} << 1;
    QTest::newRow("ellipse, samples 2e-8 apart kept") << int(ELLIPSE) << QVector<QPointF>{{0, 0}, {2e-8, 0}} << 1;
    QTest::newRow("one point") << int(SPLINE) << QVector<QPointF>{{3, 3}} << 0;
}

void TestEdgeChain::sampledCurves()
{
    QFETCH(int, kind);
    QFETCH(QVector<QPointF>, points);
    QFETCH(int, edges);
    FakeSource s;
    s.kind = KEntityType(kind);
    s.points = points;
    KEdgeChain chain;
    chain.build(s, 0.125);
    // The tolerance given to build must reach toPoints unchanged.
    QCOMPARE(s.lastTolerance, 0.125);
    QCOMPARE(int(chain.edges.size()), edges);
    for (const KEdge &e : chain.edges)
        QVERIFY(!e.isArc());
}

// The values are centre x, centre y, radius, start angle and end angle. The sweep is end minus
// start with its sign kept, so an arc from pi / 2 to 0 runs clockwise through -pi / 2.
void TestEdgeChain::arcAndCircle_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("sweep");
    QTest::newRow("circle counter-clockwise") << int(CIRCLE) << QList<double>{1, 2, 3, 0.5, 0.5 + 2 * M_PI} << 2 * M_PI;
    QTest::newRow("circle clockwise") << int(CIRCLE) << QList<double>{1, 2, 3, 0.5, 0.5 - 2 * M_PI} << -2 * M_PI;
    QTest::newRow("arc") << int(ARC) << QList<double>{0, 0, 5, M_PI / 2, 0} << -M_PI / 2;
}

void TestEdgeChain::arcAndCircle()
{
    QFETCH(int, kind);
    QFETCH(QList<double>, values);
    QFETCH(double, sweep);
    FakeSource s;
    s.kind = KEntityType(kind);
    s.values = values;
    KEdgeChain chain;
    chain.build(s, 0.05);
    QCOMPARE(int(chain.edges.size()), 1);
    const KEdge &e = chain.edges[0];
    QVERIFY(e.isArc());
    QCOMPARE(e.centre(), QPointF(values[0], values[1]));
    QCOMPARE(e.radius(), values[2]);
    QCOMPARE(e.startAngle(), values[3]);
    QVERIFY(qAbs(e.sweep() - sweep) < 1e-12);
    // Length is radius times the absolute sweep, so a clockwise arc is not negative: 5 * pi / 2 =
    // 7.854 for the last row.
    QVERIFY(qAbs(chain.length - values[2] * qAbs(sweep)) < 1e-12);
}

void TestEdgeChain::kindsWithoutContour_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint32>("state");
    // The kind bits alone are not enough: without the fly-cut bit the group gives no contour,
    // although 1 is a valid kind.
    QTest::newRow("group that is not cut as one contour") << int(GROUP) << quint32(flyCutKind(1));
    // Here the bit is set, but 6 is not among the kinds 1 to 4 that flyCutGroupIsOpen accepts.
    QTest::newRow("fly-cut group of an unknown kind") << int(GROUP) << quint32(flyCutBit | flyCutKind(6));
    QTest::newRow("image") << int(IMAGE) << quint32(0);
    QTest::newRow("text") << int(TEXT) << quint32(0);
    QTest::newRow("barcode") << int(BARCODE) << quint32(0);
    QTest::newRow("hatch") << int(HATCH) << quint32(0);
}

void TestEdgeChain::kindsWithoutContour()
{
    QFETCH(int, kind);
    QFETCH(quint32, state);
    FakeSource s;
    s.kind = KEntityType(kind);
    // The closed bit and a ready fly-cut path are supplied on purpose. An empty chain then shows
    // that the kind was refused and not that the source had nothing to give.
    s.state = state | closedBit;
    s.flyCut = KCutPath{KEdge::makeLine({0, 0}, {1, 0})};
    KEdgeChain chain;
    chain.length = 3.0; // left alone by the kinds that have no contour
    chain.build(s, 0.05);
    QVERIFY(!chain.isBuilt());
    // A refused group still has its length set to zero, while the other kinds return before
    // touching the chain.
    if (kind != GROUP)
        QCOMPARE(chain.length, 3.0);
    else
        QCOMPARE(chain.length, 0.0);
}

void TestEdgeChain::flyCutGroupIsOpen_data()
{
    QTest::addColumn<int>("kind");
    for (int k = 1; k <= 4; ++k)
        QTest::addRow("fly-cut kind %d", k) << k;
}

void TestEdgeChain::flyCutGroupIsOpen()
{
    QFETCH(int, kind);
    FakeSource s;
    s.kind = GROUP;
    // The closed bit is set but must be dropped, while the clockwise bit has to come through.
    s.state = flyCutBit | flyCutKind(kind) | closedBit | clockwiseBit;
    // The joined path returns to where it starts; the chain is open all the same.
    s.flyCut = KCutPath{KEdge::makeLine({0, 0}, {10, 0}), KEdge::makeLine({10, 0}, {10, 10}),
                        KEdge::makeLine({10, 10}, {0, 0})};
    KEdgeChain chain;
    chain.build(s, 0.05);
    QCOMPARE(int(chain.edges.size()), 3);
    QVERIFY(!chain.isClosed());
    QVERIFY(chain.isClockwise());
    // Two sides of 10 and a diagonal of 14.142 make 34.142.
    QVERIFY(qAbs(chain.length - (20 + std::sqrt(200.0))) < 1e-12);
}

// A component has no contour of its own, so edges, measures and flags all come from the source it
// refers to. Both chains are built with the same tolerance so that they can be compared as equal.
void TestEdgeChain::componentTakesReferencedChain()
{
    FakeSource inner = polyline({0, 0, 0, 10, 0, 0.5, 10, 10, 0, 0, 0, 0}, closedBit | clockwiseBit | negativeBit);
    KEdgeChain expected;
    expected.build(inner, 0.05);

    FakeSource component;
    component.kind = COMPONMENT;
    component.state = 0; // its own bits do not count
    component.referenced = &inner;
    KEdgeChain chain;
    chain.build(component, 0.05);
    QVERIFY(chain == expected);
    QCOMPARE(int(chain.flags), 7);

    // With no referenced source, build must return with the chain still unbuilt.
    FakeSource empty;
    empty.kind = COMPONMENT;
    KEdgeChain none;
    none.build(empty, 0.05);
    QVERIFY(!none.isBuilt());
}

// Points, state and tolerance all change before the second call, and none may show in the chain. A
// chain that should follow a changed source has to be a new one.
void TestEdgeChain::buildsOnlyOnce()
{
    FakeSource s;
    s.kind = SPLINE;
    s.points = {{0, 0}, {5, 0}, {5, 5}};
    s.state = clockwiseBit;
    KEdgeChain chain;
    chain.build(s, 0.05);
    const KEdgeChain first = chain;
    s.points = {{0, 0}, {1, 1}};
    s.state = closedBit;
    chain.build(s, 0.001);
    QVERIFY(chain == first);
    // The second build must return before it samples at all, not just throw away the result.
    QCOMPARE(s.sampledAt, 1);
}

// The contour mixes an arc of each direction with a line. Moving it must shift the edges and leave
// length, area and flags as they were.
void TestEdgeChain::translatedKeepsMeasures()
{
    FakeSource s = polyline({0, 0, 0.3, 10, 0, 0, 10, 10, -0.2, 0, 0, 0}, closedBit | negativeBit);
    KEdgeChain chain;
    chain.build(s, 0.05);
    const KEdgeChain moved = chain.translated(2.5, -7.25);
    QCOMPARE(moved.length, chain.length);
    QCOMPARE(moved.area, chain.area);
    QCOMPARE(moved.flags, chain.flags);
    QCOMPARE(moved.edges.size(), chain.edges.size());
    for (size_t i = 0; i < chain.edges.size(); ++i) {
        QVERIFY(moved.edges[i] == chain.edges[i].translated(2.5, -7.25));
        // The flags of each edge are checked as well, so a move cannot lose them.
        QCOMPARE(moved.edges[i].flags(), chain.edges[i].flags());
    }
}

// Supplies main with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestEdgeChain)
#include "test_edgechain.moc"
