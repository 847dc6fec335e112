// Whole-path conversions, transforms, corner-loop flattening, splitting at
// gaps and kinds, and positions by ratio.

#include "kcurvehelpers.h"
#include "kcutpath.h"

#include <QtTest>

#include "geometry_test_support.h"

#include <cmath>

// Tests that turn one KCutPath into other paths, into pieces or into positions along it, using
// small paths whose results can be worked out by hand. The table-driven tests come in pairs: a
// _data slot fills rows with an input path and the expected outcome, and the slot of the same name
// fetches one row and compares. Most rows build their path with alongX and reduce split results
// with edgeCounts, so a row reads as lengths and flags in, edge counts out. The flag bits on the
// edges decide nearly every outcome. Flattening and transforms are checked directly, edge by edge,
// against the source path or its discretized form.
Q_DECLARE_METATYPE(KEdge)

using Ratios = QList<double>;
using Sizes = QList<int>;
// Qt Test finds column types through the metatype system, so addColumn and QFETCH need both lists
// to be known there. Sizes is the same type as the plain QList<int> column used by
// withoutLeads_data.
Q_DECLARE_METATYPE(Ratios)
Q_DECLARE_METATYPE(Sizes)

namespace {

using geomtest::near;
using geomtest::str;
using geomtest::line;
using geomtest::arc;

// A run of collinear unit-direction edges along x; each entry is (length, flags).
KCutPath alongX(const QList<QPair<double, quint16>>& pieces)
{
    // x carries the end of the previous piece, so the edges join without holes: {{5, 0}, {1, Gap}}
    // gives (0,0)-(5,0) and then (5,0)-(6,0). The sum of the lengths is therefore the path length
    // that curveRuns_data expects.
    KCutPath path;
    double x = 0;
    for (const auto& p : pieces) {
        path.append(line(x, 0, x + p.first, 0, p.second));
        x += p.first;
    }
    return path;
}

// Reduces a split to the number of edges in each piece, in order. An empty list of pieces gives
// Sizes{}, while one empty piece gives Sizes{0}; the rows for empty paths depend on that
// difference.
Sizes edgeCounts(const QList<KCutPath>& pieces)
{
    Sizes s;
    for (const KCutPath& p : pieces)
        s << p.size();
    return s;
}

// Combined bits matter: splitAtGaps counts a link edge even when LeadE is set too, while
// splitAtCurveRuns does not start a run at a link edge that also carries LeadE or Ctl.
constexpr quint16 Gap = KEdge::Link;
constexpr quint16 LeadE = KEdge::Lead;
constexpr quint16 Ctl = KEdge::BezierControl;

} // namespace

// Qt Test runs the private slots as tests. Where a slot has a partner ending in _data, that one
// runs first and the test is then repeated once per row, so the two names must stay matched.
class TestCutPathConvert : public QObject
{
    Q_OBJECT

private slots:
    void flattenCornerLoop();
    void flattenOddControlEdges();
    void withoutLeads_data();
    void withoutLeads();
    void transforms();
    void transformedAndPolygon();
    void curveRuns_data();
    void curveRuns();
    void gaps_data();
    void gaps();
    void byKind_data();
    void byKind();
    void positionAtRatio_data();
    void positionAtRatio();
    void positionsAtRatios_data();
    void positionsAtRatios();
};

void TestCutPathConvert::flattenCornerLoop()
{
    // A corner loop at C = (10, 0): control edge A -> B, then a zero-length edge at C.
    const KCutPath path{line(0, 0, 10, 0), line(12, 2, 12, -2, Ctl), line(10, 0, 10, 0, Ctl | Gap),
                        line(10, 0, 20, 0, LeadE)};
    // The two control edges hold handles A = (12, 2) and B = (12, -2) and the corner C. They are
    // replaced by a chain of short edges from C back to C, while the ordinary edges on both sides
    // must come through unchanged.
    const KCutPath flat = path.flattenBezierEdges(0.01);
    QCOMPARE(flat.first(), path.first());
    QCOMPARE(flat.last(), path.last());
    // Two of the edges are the ordinary ones, so more than four means at least three loop pieces.
    // This also makes the iterator range below non-empty.
    QVERIFY(flat.size() > 4);
    auto it = std::next(flat.begin());
    const auto loopEnd = std::prev(flat.end());
    QVERIFY(near(it->startPoint(), QPointF(10, 0), 1e-9));
    QPointF at = it->startPoint();
    QPointF farthest = at;
    for (; it != loopEnd; ++it) {
        // The pieces take their flags from the second control edge, which has the link bit, and
        // not from the first, which has Ctl alone.
        QCOMPARE(it->flags(), quint16(Ctl | Gap));
        // Each piece has to start where the one before it ended; at holds that end point and
        // finishes as the end of the whole loop.
        QVERIFY(near(it->startPoint(), at, 1e-9));
        at = it->endPoint();
        if (it->endPoint().x() > farthest.x())
            farthest = it->endPoint();
    }
    // Closed, back at C, reaching out towards the handles.
    QVERIFY(near(at, QPointF(10, 0), 1e-9));
    // A cubic curve from C to C with both handles at x = 12 peaks halfway at 10 + 0.75 * 2 = 11.5.
    // The bound of 11 leaves room for the flattening, yet fails if the loop collapses onto C.
    QVERIFY(farthest.x() > 11);
    // Nothing of the control edges remains.
    for (const KEdge& e : flat)
        QVERIFY(!near(e.startPoint(), QPointF(12, 2), 1e-6) && !near(e.endPoint(), QPointF(12, -2), 1e-6));
    // The loop's second control edge without a link bit gives pieces with bit 4 alone.
    const KCutPath plain{line(12, 2, 12, -2, Ctl), line(10, 0, 10, 0, Ctl)};
    for (const KEdge& e : plain.flattenBezierEdges(0.01))
        QCOMPARE(e.flags(), quint16(Ctl));
}

void TestCutPathConvert::flattenOddControlEdges()
{
    // Three control edges in a row: one loop, the third dropped; the pending
    // pair survives ordinary edges between the two.
    const KCutPath three{line(12, 2, 12, -2, Ctl), line(0, 0, 10, 0), line(10, 0, 10, 0, Ctl),
                         line(30, 2, 30, -2, Ctl)};
    // The first and third edges form the pair and the loop appears where the pair is completed, so
    // the ordinary edge between them comes out first. The fourth edge finds no partner.
    const KCutPath flat = three.flattenBezierEdges(0.05);
    QCOMPARE(flat.first(), *std::next(three.begin()));
    int control = 0;
    for (const KEdge& e : flat) {
        if (e.hasFlag(KEdge::BezierControl)) {
            ++control;
            // The leftover control edge lies at x = 30 and the loop near x = 10, so a limit of 20
            // shows that no piece was made from the leftover.
            QVERIFY(e.startPoint().x() < 20 && e.endPoint().x() < 20);
        }
    }
    QVERIFY(control >= 2);
    // The one extra edge is the ordinary one; any unconverted control edge would already have been
    // caught by the position check above.
    QCOMPARE(flat.size(), control + 1);
    // A single control edge can't form a pair, so it vanishes and nothing is left of the path.
    QVERIFY(KCutPath{line(1, 1, 2, 2, Ctl)}.flattenBezierEdges(0.05).isEmpty());
    QVERIFY(KCutPath().flattenBezierEdges(0.05).isEmpty());
}

void TestCutPathConvert::withoutLeads_data()
{
    // The kept column lists indices into the input path. Removing a lead also removes the whole
    // run of gap edges directly before it, but not a gap that follows it: in the first row edge 4
    // goes with lead 5, in the second row gap 1 stays.
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("lead, lead, cut, cut, gap, lead")
        << alongX({{1, LeadE}, {1, LeadE}, {1, 0}, {1, 0}, {1, Gap}, {1, LeadE}}) << QList<int>{2, 3};
    QTest::newRow("gap after a lead stays") << alongX({{1, LeadE}, {1, Gap}, {1, 0}}) << QList<int>{1, 2};
    QTest::newRow("inner lead with gap before it") << alongX({{1, 0}, {1, Gap}, {1, Gap}, {1, LeadE}, {1, 0}})
                                                   << QList<int>{0, 4};
    // The walk back over the gaps reaches the beginning of the path here, so it has to end there
    // without stepping past the first edge.
    QTest::newRow("walk stops at the first edge") << alongX({{1, Gap}, {1, LeadE}, {1, 0}}) << QList<int>{2};
    QTest::newRow("no leads") << alongX({{1, 0}, {1, Gap}, {1, 0}}) << QList<int>{0, 1, 2};
    QTest::newRow("all leads") << alongX({{1, LeadE}, {1, LeadE}}) << QList<int>{};
}

void TestCutPathConvert::withoutLeads()
{
    QFETCH(KCutPath, path);
    QFETCH(QList<int>, kept);
    const KCutPath result = path.withoutLeadEdges();
    // The sizes must agree before the loop, because it advances the result iterator once per kept
    // index without testing for the end.
    QCOMPARE(result.size(), kept.size());
    auto it = result.begin();
    for (int k : kept)
        QCOMPARE(*it++, *std::next(path.begin(), k));
}

void TestCutPathConvert::transforms()
{
    // The line ends at (3, 0), where the arc of radius 1 around (3, 1) begins at -90 degrees. Arc
    // angles are in radians, whereas rotated takes degrees.
    const KCutPath path{line(2, 0, 3, 0, LeadE | Gap), arc(3, 1, 1, -M_PI / 2, M_PI, KEdge::Arc | KEdge::Offset)};
    const KCutPath rot = path.rotated(1, 0, 90);
    // Turning about (1, 0) by 90 degrees sends the offset (1, 0) to (0, 1), so (2, 0) lands on (1,
    // 1). The arc centre has offset (2, 1), which becomes (-1, 2) and gives (0, 2).
    QCOMPARE(rot.first().startPoint(), QPointF(1, 1));
    QCOMPARE(rot.first().endPoint(), QPointF(1, 2));
    QCOMPARE(rot.first().flags(), path.first().flags());
    QCOMPARE(rot.last().flags(), path.last().flags());
    // A rotation leaves the arc an arc: radius and sweep stay, and only the start angle moves,
    // from -90 to 0 degrees.
    QCOMPARE(rot.last().radius(), 1.0);
    QCOMPARE(rot.last().sweep(), M_PI);
    QVERIFY(std::fabs(rot.last().startAngle() - 0.0) < 1e-12);
    QVERIFY(near(rot.last().centre(), QPointF(0, 2), 1e-12));

    // Reversing changes the edge order as well as the direction of travel, so the arc comes first
    // with its own flags. Doing it twice must restore the path.
    const KCutPath rev = path.reversed();
    QCOMPARE(rev.size(), 2);
    QVERIFY(near(rev.startPoint(), path.endPoint()));
    QVERIFY(near(rev.endPoint(), path.startPoint()));
    QCOMPARE(rev.first().flags(), path.last().flags());
    QCOMPARE(rev.reversed(), path);

    const KCutPath moved = path.translated(-4, 9);
    QVERIFY(near(moved.startPoint(), path.startPoint() + QPointF(-4, 9)));
    QCOMPARE(moved.translated(4, -9), path);

    const std::vector<KEdge> v = path.toEdgeVector();
    QCOMPARE(int(v.size()), 2);
    QCOMPARE(v[1], path.last());
    QCOMPARE(KCutPath(v), path);
}

void TestCutPathConvert::transformedAndPolygon()
{
    const KCutPath path{line(0, 0, 10, 0, LeadE), arc(10, 5, 5, -M_PI / 2, M_PI, KEdge::Arc | Gap)};
    // QTransform applies the operation added last to the point first, so points are scaled and
    // then moved: (10, 0) maps to (21, 2). The unequal scale would turn the circular arc into an
    // ellipse, which explains why the result has to consist of lines.
    QTransform t;
    t.translate(1, 2);
    t.scale(2, 1);
    const KCutPath mapped = path.transformed(t, 0.01);
    // The same tolerance is used in both calls, so the mapped path must match the discretized one
    // piece for piece. Changing only one of them would break the size comparison.
    const KCutPath pieces = path.discretized(0.01);
    QCOMPARE(mapped.size(), pieces.size());
    auto p = pieces.begin();
    for (const KEdge& e : mapped) {
        QVERIFY(!e.isArc());
        QCOMPARE(e.flags(), p->flags());
        QVERIFY(near(e.startPoint(), t.map(p->startPoint())));
        QVERIFY(near(e.endPoint(), t.map(p->endPoint())));
        ++p;
    }
    QCOMPARE(mapped.first().flags(), quint16(LeadE));

    const QPolygonF poly = path.toPolygon(0.01);
    // Joined edges share their corner points, so n edges give n + 1 vertices. The last vertex is
    // the end of the half circle around (10, 5), which is (10, 10).
    QCOMPARE(poly.size(), pieces.size() + 1);
    QCOMPARE(poly.first(), QPointF(0, 0));
    QVERIFY(near(poly.last(), QPointF(10, 10), 1e-12));
    QVERIFY(KCutPath().toPolygon(0.05).isEmpty());
}

void TestCutPathConvert::curveRuns_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<bool>("fly");
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<Sizes>("pieces");
    QTest::addColumn<double>("firstLength");

    // The limit on the chord includes 10.0 itself. When a run is not bridged, the path is cut
    // there and the gap edges belong to neither piece, hence {1, 1} from three edges.
    const KCutPath tenGap = alongX({{10, 0}, {10, Gap}, {10, 0}});
    const KCutPath overTen = alongX({{10, 0}, {10.0001, Gap}, {10, 0}});
    QTest::newRow("chord of 10.0 is bridged") << tenGap << true << false << Sizes{3} << 30.0;
    QTest::newRow("chord of 10.0001 splits") << overTen << true << false << Sizes{1, 1} << 10.0;
    QTest::newRow("unlimited keeps the run") << alongX({{10, 0}, {30, Gap}, {5, Gap}, {10, 0}}) << true << true
                                             << Sizes{4} << 55.0;
    // The 4 and 5 long gaps merge into one chord of 9, giving three edges and 10 + 9 + 10 = 29. In
    // the unlimited row above, both gap edges stay as they are, so four edges remain.
    QTest::newRow("limited replaces a two-edge run by its chord") << alongX({{10, 0}, {4, Gap}, {5, Gap}, {10, 0}})
                                                                  << true << false << Sizes{3} << 29.0;
    QTest::newRow("no fly-over splits") << tenGap << false << false << Sizes{1, 1} << 10.0;
    QTest::newRow("gap run first is dropped") << alongX({{2, Gap}, {10, 0}, {10, 0}}) << true << true << Sizes{2} << 20.0;
    QTest::newRow("gap run last is dropped") << alongX({{10, 0}, {10, 0}, {2, Gap}}) << true << true << Sizes{2} << 20.0;
    QTest::newRow("lead link does not start a run") << alongX({{10, 0}, {2, Gap | LeadE}, {10, 0}}) << false << false
                                                    << Sizes{3} << 22.0;
    QTest::newRow("control link does not start a run") << alongX({{10, 0}, {2, Gap | Ctl}, {10, 0}}) << false << false
                                                       << Sizes{3} << 22.0;
    // Unlike in the row with a lone lead link, a plain gap has already opened the run, so the lead
    // link is swallowed by it and dropped at the split.
    QTest::newRow("lead link continues a run") << alongX({{10, 0}, {2, Gap}, {2, Gap | LeadE}, {10, 0}}) << false
                                               << false << Sizes{1, 1} << 10.0;
    // A corner at the gap: the chord turns away from the edge before it.
    KCutPath corner{line(0, 0, 10, 0), line(10, 0, 10, 2, Gap), line(10, 2, 10, 12)};
    QTest::newRow("corner at the gap splits") << corner << true << true << Sizes{1, 1} << 10.0;
    // The edge after the gap leaves along the chord and turns away only
    // later: its start decides, not its end (comparing its end tangent never
    // bridged a micro-joint on a circle).
    KCutPath turnAfter{line(0, 0, 10, 0), line(10, 0, 12, 0, Gap), arc(12, 5, 5, -M_PI / 2, M_PI / 2)};
    QTest::newRow("edge after the run turns away only at its end") << turnAfter << true << true << Sizes{3}
                                                                   << 12.0 + 2.5 * M_PI;
    // The edge after the gap starts turned away: split.
    KCutPath turnAtStart{line(0, 0, 10, 0), line(10, 0, 12, 0, Gap), line(12, 0, 12, 10)};
    QTest::newRow("edge after the run starts turned away") << turnAtStart << true << true << Sizes{1, 1} << 10.0;
    // A micro-joint of 0.2 mm on a circle of radius 10, the cut resuming
    // along a long arc.
    const double gs = 0.02;
    // The gap spans 0.02 rad, so its chord deviates by only half of that, 0.01 rad, from the
    // tangent of the arc on either side. The arc after it sweeps 4 rad and ends in a very
    // different direction.
    KCutPath microJoint{arc(0, 0, 10, 0, 1.0), arc(0, 0, 10, 1.0, gs, KEdge::Arc | Gap), arc(0, 0, 10, 1.0 + gs, 4.0)};
    // A first length of 0 switches off the length check in curveRuns; the chord is slightly
    // shorter than the arc it replaces, so the nominal arc length would not match.
    QTest::newRow("micro-joint on a circle is bridged") << microJoint << true << false << Sizes{3} << 0.0;
    // Micro-joint on a large circle: chord within the bridging angle of both arcs.
    const double r = 500;
    const double g = 2.0 / r; // 2 mm gap
    KCutPath onCircle{arc(0, 0, r, 0, 0.001), arc(0, 0, r, 0.001, g, KEdge::Arc | Gap), arc(0, 0, r, 0.001 + g, 0.001)};
    QTest::newRow("gap on a large arc is bridged") << onCircle << true << false << Sizes{3} << 0.0;
    QTest::newRow("empty") << KCutPath() << true << true << Sizes{} << 0.0;
}

void TestCutPathConvert::curveRuns()
{
    QFETCH(KCutPath, path);
    QFETCH(bool, fly);
    QFETCH(bool, unlimited);
    QFETCH(Sizes, pieces);
    QFETCH(double, firstLength);
    const QList<KCutPath> result = path.splitAtCurveRuns(fly, unlimited);
    QCOMPARE(edgeCounts(result), pieces);
    // Edge counts alone can't tell a bridged run from one that was kept or shortened, so the
    // length of the first piece is compared too wherever a row gives one.
    if (!result.isEmpty() && firstLength > 0)
        QVERIFY2(std::fabs(result.first().length() - firstLength) < 1e-9,
                 qPrintable(QString::number(result.first().length(), 'g', 17)));
    // A bridged chord is a laser-off line edge.
    for (const KCutPath& piece : result)
        for (const KEdge& e : piece)
            if (e.hasFlag(KEdge::Link) && !unlimited)
                QVERIFY(!e.isArc() || e.hasFlag(KEdge::Lead) || e.hasFlag(KEdge::BezierControl));
}

void TestCutPathConvert::gaps_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<Sizes>("pieces");
    const KCutPath mixed = alongX({{5, 0}, {1, Gap}, {5, 0}, {3, Gap}, {5, 0}});
    // The run of 1 is below the minimum and stays inside its piece, giving 5, 1, 5 as three edges;
    // the run of 3 separates and is dropped.
    QTest::newRow("minimum 2") << mixed << 2.0 << Sizes{3, 1};
    QTest::newRow("minimum 0 splits every run") << mixed << 0.0 << Sizes{1, 1, 1};
    QTest::newRow("minimum 5 keeps both runs") << mixed << 5.0 << Sizes{5};
    // Unlike splitAtCurveRuns and splitByKind, which return no pieces for an empty path, this
    // split returns one empty piece. A run at the very start likewise leaves an empty piece before
    // it.
    QTest::newRow("empty path: one empty piece") << KCutPath() << 0.0 << Sizes{0};
    QTest::newRow("run first: empty first piece") << alongX({{3, Gap}, {5, 0}}) << 2.0 << Sizes{0, 1};
    // The closing run is dropped even though 0.5 is below the minimum of 2.
    QTest::newRow("run at the end is dropped") << alongX({{5, 0}, {0.5, Gap}}) << 2.0 << Sizes{1};
    QTest::newRow("any link bit counts") << alongX({{5, 0}, {1, Gap | LeadE}, {5, 0}}) << 0.0 << Sizes{1, 1};
}

void TestCutPathConvert::gaps()
{
    QFETCH(KCutPath, path);
    QFETCH(double, minimum);
    QFETCH(Sizes, pieces);
    QCOMPARE(edgeCounts(path.splitAtGaps(minimum)), pieces);
}

void TestCutPathConvert::byKind_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<Sizes>("pieces");
    // Here gap edges form pieces of their own instead of being dropped, so the counts add up to
    // the number of input edges.
    QTest::newRow("lead, cut, cut, gap, lead")
        << alongX({{1, LeadE}, {1, 0}, {1, 0}, {1, Gap}, {1, LeadE}}) << Sizes{1, 2, 1, 1};
    QTest::newRow("offset beside plain") << alongX({{1, KEdge::Offset}, {1, KEdge::Offset}, {1, 0}}) << Sizes{2, 1};
    QTest::newRow("bits without a kind stay together")
        << alongX({{1, KEdge::BreakUp}, {1, KEdge::InvalidLead}, {1, 0}}) << Sizes{3};
    QTest::newRow("link changes the piece") << alongX({{1, LeadE}, {1, LeadE | Gap}}) << Sizes{1, 1};
    QTest::newRow("empty") << KCutPath() << Sizes{};
}

void TestCutPathConvert::byKind()
{
    QFETCH(KCutPath, path);
    QFETCH(Sizes, pieces);
    QCOMPARE(edgeCounts(path.splitByKind()), pieces);
}

void TestCutPathConvert::positionAtRatio_data()
{
    QTest::addColumn<KCutPath>("path");
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("edgeIndex");
    QTest::addColumn<double>("edgeRatio");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hasEdge");

    const KCutPath ten{line(0, 0, 10, 0)};
    QTest::newRow("end of a 10 mm path") << ten << 1.0 << true << 0 << 1.0 << QPointF(10, 0) << false;
    // The edge ratio snaps to 0 but the point stays at 0.0005 * 10 = 0.005, so the two may
    // disagree slightly near an edge end.
    QTest::newRow("0.0005 snaps the ratio, not the point") << ten << 0.0005 << true << 0 << 0.0 << QPointF(0.005, 0) << true;
    QTest::newRow("0.9995 snaps to 1") << ten << 0.9995 << true << 0 << 1.0 << QPointF(9.995, 0) << true;
    QTest::newRow("0.3") << ten << 0.3 << true << 0 << 0.3 << QPointF(3, 0) << true;
    QTest::newRow("start") << ten << 0.0 << true << 0 << 0.0 << QPointF(0, 0) << true;
    QTest::newRow("beyond the end") << ten << 1.5 << false << 0 << 0.0 << QPointF() << false;
    QTest::newRow("before the start") << ten << -0.1 << false << 0 << 0.0 << QPointF() << false;
    const KCutPath two = KCutPath::fromPolyline({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
    // A ratio that falls exactly on a joint belongs to the start of the following edge.
    // positionsAtRatios decides the opposite way and reports the end of the earlier edge.
    QTest::newRow("joint goes to the next edge") << two << 0.5 << true << 1 << 0.0 << QPointF(10, 0) << true;
    QTest::newRow("end of two edges") << two << 1.0 << true << 1 << 1.0 << QPointF(10, 10) << false;
    const KCutPath withArc{line(0, 0, 10, 0), arc(10, 5, 5, -M_PI / 2, M_PI)};
    const double total = 10 + 5 * M_PI;
    // Half of the arc's length lies 90 degrees past its start at -90 degrees, that is at angle 0
    // on the circle around (10, 5), which gives (15, 5).
    QTest::newRow("middle of the arc") << withArc << (10 + 2.5 * M_PI) / total << true << 1 << 0.5 << QPointF(15, 5) << true;
    QTest::newRow("empty path") << KCutPath() << 0.0 << false << 0 << 0.0 << QPointF() << false;
}

void TestCutPathConvert::positionAtRatio()
{
    QFETCH(KCutPath, path);
    QFETCH(double, t);
    QFETCH(bool, found);
    QFETCH(int, edgeIndex);
    QFETCH(double, edgeRatio);
    QFETCH(QPointF, point);
    QFETCH(bool, hasEdge);
    const KCutPathPosition pos = path.positionAtRatio(t);
    QCOMPARE(pos.found, found);
    // For a ratio outside the path only found is checked; the other columns in those rows are
    // fillers.
    if (!found)
        return;
    QCOMPARE(pos.edgeIndex, edgeIndex);
    QVERIFY2(std::fabs(pos.edgeRatio - edgeRatio) < 1e-12, qPrintable(QString::number(pos.edgeRatio, 'g', 17)));
    QVERIFY2(near(pos.point, point, 1e-9), qPrintable(str(pos.point)));
    // The path ratio is returned as requested, even when the edge ratio was snapped.
    QCOMPARE(pos.pathRatio, t);
    if (hasEdge) {
        QVERIFY(pos.edgeIt == std::next(path.cbegin(), edgeIndex));
        QCOMPARE(pos.edge, *pos.edgeIt);
    } else {
        // At the exact end of the path, edgeIndex still names the last edge, but the iterator is a
        // default one and the edge is empty. Code using the position must not dereference edgeIt
        // there.
        QVERIFY(pos.edgeIt == KCutPath::const_iterator());
        QCOMPARE(pos.edge, KEdge());
    }
}

void TestCutPathConvert::positionsAtRatios_data()
{
    QTest::addColumn<Ratios>("fractions");
    QTest::addColumn<Sizes>("edges");
    QTest::addColumn<Ratios>("edgeRatios");
    // Two equal edges (0,0)-(10,0)-(20,0) and one of 20 up: total 40.
    QTest::newRow("border goes to the earlier edge") << Ratios{0.25} << Sizes{0} << Ratios{1.0};
    // With a total of 40, ratio 0.3 is 12 along the path, so 2 into the second edge and 0.2 of it;
    // 0.75 is 30, halfway up the third edge of length 20.
    QTest::newRow("several, ascending") << Ratios{0.0, 0.1, 0.25, 0.3, 0.75, 1.0} << Sizes{0, 0, 0, 1, 2, 2}
                                        << Ratios{0.0, 0.4, 1.0, 0.2, 0.5, 1.0};
    QTest::newRow("within 1e-4 before a border snaps to the end") << Ratios{0.24995} << Sizes{0} << Ratios{1.0};
    QTest::newRow("within 1e-4 past a border snaps to the start") << Ratios{0.25005} << Sizes{1} << Ratios{0.0};
    QTest::newRow("past the second border") << Ratios{0.50009} << Sizes{2} << Ratios{0.0};
    // 0.2502 * 40 = 10.008 is 0.008 into the second edge, a ratio of 0.0008. The request lies 2e-4
    // past the border, outside the snap range, so the ratio is kept.
    QTest::newRow("just past the snap") << Ratios{0.2502} << Sizes{1} << Ratios{0.2502 * 40 / 10 - 1};
    // A negative ratio ends the evaluation, so the valid 0.5 after it yields nothing. A ratio
    // above one only adds no entry of its own, and the results before it remain.
    QTest::newRow("negative blocks the rest") << Ratios{-0.1, 0.5} << Sizes{} << Ratios{};
    QTest::newRow("above one yields nothing") << Ratios{0.5, 1.2} << Sizes{1} << Ratios{1.0};
    QTest::newRow("none") << Ratios{} << Sizes{} << Ratios{};
}

void TestCutPathConvert::positionsAtRatios()
{
    QFETCH(Ratios, fractions);
    QFETCH(Sizes, edges);
    QFETCH(Ratios, edgeRatios);
    const KCutPath path = KCutPath::fromPolyline({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(20, 20)});
    const QList<KCutPathPosition> pos = path.positionsAtRatios(fractions);
    // Checked first because the loop indexes the expected lists by result position. Results line
    // up with the leading fractions, since the rows with fewer results lose theirs from the end.
    QCOMPARE(pos.size(), edges.size());
    for (int i = 0; i < pos.size(); ++i) {
        QVERIFY(pos[i].found);
        QCOMPARE(pos[i].edgeIndex, edges[i]);
        QVERIFY2(std::fabs(pos[i].edgeRatio - edgeRatios[i]) < 1e-9, qPrintable(QString::number(pos[i].edgeRatio, 'g', 17)));
        QCOMPARE(pos[i].pathRatio, fractions[i]);
        QVERIFY(pos[i].edgeIt == std::next(path.cbegin(), edges[i]));
        // The point lies on its edge at its edge ratio.
        const KEdge& e = *pos[i].edgeIt;
        const QPointF expected = e.startPoint() + (e.endPoint() - e.startPoint()) * pos[i].edgeRatio;
        // The point has to follow the snapped ratio here: for 0.24995 an unsnapped point would be
        // at x = 9.998, which is 0.002 from the expected (10, 0) and more than the 1e-3 allowed.
        QVERIFY(near(pos[i].point, expected, 1e-3));
    }
}

// The tests run without an application object. The moc output is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestCutPathConvert)
#include "test_cutpathconvert.moc"
