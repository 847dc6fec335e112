// Fly-cut paths: quick fly-cut of circles, Bezier and line links, line merging.

#include "entitytesthelpers.h"

#include "entity/kflycut.h"
#include "geometry/kcurvehelpers.h"
#include "settings/kusersetting.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Builds fly-cut paths from circles and lines and compares them with worked-out results by edges,
// cut length and continuity. The over-cut length is a shared user setting that affects the paths,
// so init puts it back to 0 before each run and single tests then change it. Expected rows are
// matched on end points, arc or line, and three flags; a mismatch prints the path that was built.
// The group test reaches path building through the state bits of a KEntityGroup, and the last
// tests cover gap links and line merging on their own.
struct Expected
{
    QPointF start;
    QPointF end;
    bool arc;
    quint16 flags;
};

} // namespace
// The macro specialises a Qt template and so must stand at global scope, which is why the unnamed
// namespace closes before it and opens again after.
Q_DECLARE_METATYPE(Expected)
namespace {

// Edges with Link set are leads or moves between members, and flyCutGroupCutsItsMembers leaves
// them out of the cut length. In the rows below, Fly without Link appears just on over-cut pieces.
constexpr quint16 LinkLead = KEdge::Link | KEdge::Lead;
constexpr quint16 LinkFly = KEdge::Link | KEdge::FlyCut;
constexpr quint16 Fly = KEdge::FlyCut;

QString describe(const KCutPath &path)
{
    QStringList s;
    for (const KEdge &e : path)
        s << QString("[%1 (%2,%3)->(%4,%5) f%6]")
                 .arg(e.isArc() ? "arc" : "line")
                 .arg(e.startPoint().x(), 0, 'f', 3)
                 .arg(e.startPoint().y(), 0, 'f', 3)
                 .arg(e.endPoint().x(), 0, 'f', 3)
                 .arg(e.endPoint().y(), 0, 'f', 3)
                 .arg(e.flags() & (KEdge::Link | KEdge::Lead | KEdge::FlyCut));
    return s.join(' ');
}

bool matches(const KCutPath &path, const QList<Expected> &expected)
{
    if (path.size() != expected.size())
        return false;
    int i = 0;
    for (const KEdge &e : path) {
        const Expected &x = expected[i++];
        // Other flag bits are masked off, so an edge may carry more than a row lists and still
        // match.
        const quint16 flags = e.flags() & (KEdge::Link | KEdge::Lead | KEdge::FlyCut);
        if (!EntityTest::fuzzyEqual(e.startPoint(), x.start, 1e-6) || !EntityTest::fuzzyEqual(e.endPoint(), x.end, 1e-6)
            || e.isArc() != x.arc || flags != x.flags)
            return false;
    }
    return true;
}

KEntityList twoCircles()
{
    return {makeEntity<KEntityCircle>(0, 0, 5, 0, false), makeEntity<KEntityCircle>(20, 0, 5, 0, false)};
}

} // namespace

class TestFlyCut : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so an over-cut set by one
    // run does not leak into the next.
    void init() { KUserSetting::instance()->setMicroJointFlyCutDis(0.0); }
    void quickTwoCircles_data();
    void quickTwoCircles();
    void quickSingleAndFailures();
    void flyCutGroupCutsItsMembers_data();
    void flyCutGroupCutsItsMembers();
    void joinGaps_data();
    void joinGaps();
    void mergeLines_data();
    void mergeLines();
};

void TestFlyCut::quickTwoCircles_data()
{
    QTest::addColumn<double>("overCut");
    QTest::addColumn<QList<Expected>>("expected");
    // About 10.47, the length of the straight leads: the first runs from (5, -10.47) up to the
    // circle's start at (5, 0).
    const double third = 10.0 * M_PI / 3.0; // a third of a circle of radius 5
    // Six edges: lead in, full first circle from (5, 0), arc link on to (0, -5), line link to (20,
    // -5), full second circle, lead out. The link is tangent to the second circle at (20, -5). A
    // full circle shows equal start and end points.
    QTest::newRow("over-cut 0") << 0.0
                                << QList<Expected>{{{5, -third}, {5, 0}, false, LinkLead},
                                                   {{5, 0}, {5, 0}, true, 0},
                                                   {{5, 0}, {0, -5}, true, LinkFly},
                                                   {{0, -5}, {20, -5}, false, LinkFly},
                                                   {{20, -5}, {20, -5}, true, 0},
                                                   {{20, -5}, {20 + third, -5}, false, LinkLead}};
    // One unit of each lead next to a circle becomes a Fly edge, and the 20 long link splits at 1
    // and 19. The piece leaving the first circle keeps Link, the piece reaching the second does
    // not, which makes ten edges out of six.
    QTest::newRow("over-cut 1") << 1.0
                                << QList<Expected>{{{5, -third}, {5, -1}, false, LinkLead},
                                                   {{5, -1}, {5, 0}, false, Fly},
                                                   {{5, 0}, {5, 0}, true, 0},
                                                   {{5, 0}, {0, -5}, true, LinkFly},
                                                   {{0, -5}, {1, -5}, false, LinkFly},
                                                   {{1, -5}, {19, -5}, false, LinkFly},
                                                   {{19, -5}, {20, -5}, false, Fly},
                                                   {{20, -5}, {20, -5}, true, 0},
                                                   {{20, -5}, {21, -5}, false, Fly},
                                                   {{21, -5}, {20 + third, -5}, false, LinkLead}};
    // 30 is longer than the 10.47 lead and the 20 link, so each straight gives up one hundredth of
    // its own length instead: 0.105 on the leads, 0.2 at both ends of the link.
    QTest::newRow("over-cut too long") << 30.0
                                       << QList<Expected>{{{5, -third}, {5, -0.01 * third}, false, LinkLead},
                                                          {{5, -0.01 * third}, {5, 0}, false, Fly},
                                                          {{5, 0}, {5, 0}, true, 0},
                                                          {{5, 0}, {0, -5}, true, LinkFly},
                                                          {{0, -5}, {0.2, -5}, false, LinkFly},
                                                          {{0.2, -5}, {19.8, -5}, false, LinkFly},
                                                          {{19.8, -5}, {20, -5}, false, Fly},
                                                          {{20, -5}, {20, -5}, true, 0},
                                                          {{20, -5}, {20 + 0.01 * third, -5}, false, Fly},
                                                          {{20 + 0.01 * third, -5}, {20 + third, -5}, false, LinkLead}};
}

void TestFlyCut::quickTwoCircles()
{
    QFETCH(double, overCut);
    QFETCH(QList<Expected>, expected);
    KUserSetting::instance()->setMicroJointFlyCutDis(overCut);
    const KEntityList members = twoCircles();
    const KCutPath path = quickFlyCutPath(members);
    QVERIFY2(matches(path, expected), qPrintable(describe(path)));
    // The members themselves are not changed.
    QCOMPARE(members[1].staticCast<KEntityCircle>()->startAngle(), 0.0);
    QVERIFY(matches(flyCutPathForKind(4, members), expected));
}

void TestFlyCut::quickSingleAndFailures()
{
    const KEntityHandle circle = makeEntity<KEntityCircle>(0, 0, 5, 0, false);
    const KCutPath single = quickFlyCutPath({circle});
    QCOMPARE(single.size(), 3);
    QCOMPARE(single.first().flags() & LinkLead, LinkLead);
    QVERIFY(single.last().flags() & KEdge::Lead);
    QVERIFY(quickFlyCutPath({}).isEmpty());
    QVERIFY(quickFlyCutPath({KEntityHandle()}).isEmpty());

    // Two circles on one centre have no direction between them: the quick
    // path fails, and the group falls back to Bezier links instead of cutting nothing.
    const KEntityList sameCentre{circle, makeEntity<KEntityCircle>(0, 0, 3, 0, false)};
    QVERIFY(quickFlyCutPath(sameCentre).isEmpty());
    const KCutPath fallback = flyCutPathForKind(4, sameCentre);
    QVERIFY(!fallback.isEmpty());
    // Counts edges without Link: one full arc per circle, so 2 means that both are cut once.
    int cut = 0;
    for (const KEdge &e : fallback)
        cut += (e.flags() & KEdge::Link) ? 0 : 1;
    QCOMPARE(cut, 2);

    KEntityHandle v = makeEntity<KEntityCircle>(20, 0, 5, 0, false);
    const KEntityHandle before = v;
    QVERIFY(quickFlyCutLink(KEntityHandle(), v).isEmpty());
    QCOMPARE(v, before);
    QVERIFY(flyCutPathForKind(0, twoCircles()).isEmpty());
    QVERIFY(flyCutPathForKind(6, twoCircles()).isEmpty());
    KUserSetting::instance()->setMicroJointFlyCutDis(std::numeric_limits<double>::quiet_NaN());
    // A NaN over-cut counts as none: six edges, as in the row for over-cut 0.
    QCOMPARE(quickFlyCutPath(twoCircles()).size(), 6);
}

void TestFlyCut::joinGaps_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<bool>("lineLinks");
    QTest::addColumn<double>("handle"); // 0: no Bezier link expected
    QTest::addColumn<int>("linkEdges"); // -1: as many as the flattened Bezier has
    QTest::newRow("touching") << 0.0 << true << 0.0 << 0;
    // The gap is real but too small for a curve, so one link edge is expected where touching lines
    // need none.
    QTest::newRow("gap 5e-7") << 5e-7 << true << 0.0 << 1;
    // The handle is the distance from a link end to its control point: a third of the gap, 1.0,
    // with line links allowed, and half of it, 1.5, with Bezier links.
    QTest::newRow("gap 3, line links") << 3.0 << true << 1.0 << -1;
    QTest::newRow("gap 3, Bezier links") << 3.0 << false << 1.5 << -1;
}

void TestFlyCut::flyCutGroupCutsItsMembers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("lines");
    QTest::newRow("circles, Bezier links") << 1 << false;
    QTest::newRow("lines, line or Bezier links") << 2 << true;
    QTest::newRow("runways, Bezier links") << 3 << false;
    QTest::newRow("circles, quick path") << 4 << false;
    QTest::newRow("plain fly-cut group") << 0 << false;
    QTest::newRow("kind never made") << 6 << false;
}

void TestFlyCut::flyCutGroupCutsItsMembers()
{
    QFETCH(int, kind);
    QFETCH(bool, lines);
    const KEntityList members = lines ? KEntityList{makeEntity<KEntityLine>(0, 0, 10, 0),
                                                    makeEntity<KEntityLine>(14, 0, 30, 0)}
                                      : twoCircles();
    const KEntityHandle g = makeEntity<KEntityGroup>(members, KEntityList());
    g->setState(KEntity::FlyCutGroupState, true);
    g->state = (g->state & ~quint32(KEntity::FlyCutKindMask)) | (quint32(kind) << KEntity::FlyCutKindShift);
    // The state word was written directly, so the path is marked stale here to have cutPath build
    // it for the new kind.
    g->setState(KEntity::CutPathDirtyState, true);
    const KCutPath path = g->cutPath();
    // Kinds 1 to 4 give a path; 0 and 6 must give an empty one, after which nothing is left to
    // measure.
    if (kind < 1 || kind > 4) {
        QVERIFY(path.isEmpty());
        return;
    }
    QVERIFY2(!path.isEmpty(), "a fly-cut group cuts its members");
    QVERIFY(!g->edgeChain.isClosed());
    double membersLength = 0.0;
    for (const KEntityHandle &m : members)
        membersLength += m->cutPath().length();
    // Link edges do not count as cutting. The sum can equal the members' own length because init
    // set the over-cut to 0, so no Fly pieces are added.
    double laserOn = 0.0;
    for (const KEdge &e : path)
        if (!e.hasFlag(KEdge::Link))
            laserOn += e.length();
    QVERIFY2(std::abs(laserOn - membersLength) < 1e-6, qPrintable(describe(path)));
    // One motion: every edge starts where the one before ended.
    QPointF at = path.first().startPoint();
    for (const KEdge &e : path) {
        QVERIFY2(QLineF(at, e.startPoint()).length() < 1e-6, qPrintable(describe(path)));
        at = e.endPoint();
    }
    // The group's own members are left as they were.
    QCOMPARE(static_cast<KEntityGroup *>(g.data())->children().size(), 2);
    for (int i = 0; i < members.size(); ++i)
        QCOMPARE(static_cast<KEntityGroup *>(g.data())->children().at(i), members.at(i));
}

void TestFlyCut::joinGaps()
{
    QFETCH(double, gap);
    QFETCH(bool, lineLinks);
    QFETCH(double, handle);
    QFETCH(int, linkEdges);
    // The second member turns upwards so that the link is a real curve.
    const KEntityList members{makeEntity<KEntityLine>(0, 0, 10, 0), makeEntity<KEntityLine>(10 + gap, 0, 10 + gap, 10)};
    const KCutPath path = lineLinks ? joinCutPathsWithBezierOrLine(members) : joinCutPathsWithBezier(members);
    QVERIFY(path.size() >= 2);
    const QList<KEdge> edges(path.begin(), path.end());
    QVERIFY(EntityTest::fuzzyEqual(edges.first().startPoint(), QPointF(0, 0)));
    QVERIFY(EntityTest::fuzzyEqual(edges.last().endPoint(), QPointF(10 + gap, 10)));
    // Each member is one line and so one edge, which leaves the edges between the first and the
    // last as the link.
    const QList<KEdge> link = edges.mid(1, edges.size() - 2);
    for (const KEdge &e : link)
        QCOMPARE(e.flags() & LinkFly, LinkFly);
    if (handle > 0.0) {
        // The handles follow the members' directions: forward from (10, 0), and back below the
        // start of the upward line. A gap of 3 and a handle of 1 give (10, 0), (11, 0), (13, -1),
        // (13, 0).
        const QPointF controls[4] = {{10, 0}, {10 + handle, 0}, {10 + gap, -handle}, {10 + gap, 0}};
        const QPolygonF expected = bezierToPolygon(controls, KUserSetting::instance()->splineToPolylineTol());
        QCOMPARE(link.size(), expected.size() - 1);
        for (int i = 0; i < link.size(); ++i)
            QVERIFY(EntityTest::fuzzyEqual(link[i].startPoint(), expected[i], 1e-9));
    } else {
        QCOMPARE(link.size(), linkEdges);
    }
    Q_UNUSED(linkEdges);
    QVERIFY(bezierLinkPath(KCutPath(), path, 1).isEmpty());
    QVERIFY(joinCutPathsWithBezier({}).isEmpty());
}

void TestFlyCut::mergeLines_data()
{
    QTest::addColumn<QList<double>>("a");
    QTest::addColumn<QList<double>>("b");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QList<double>>("result");
    using L = QList<double>;
    // Values are x1, y1, x2, y2. The ranges 0 to 10 and 5 to 15 share 5 to 10, so a grows to 0 to
    // 15.
    QTest::newRow("half overlap") << L{0, 0, 10, 0} << L{5, 0, 15, 0} << true << L{0, 0, 15, 0};
    // Touching at x = 10 gives no shared length and is not a merge.
    QTest::newRow("end to end") << L{0, 0, 10, 0} << L{10, 0, 20, 0} << false << L{0, 0, 10, 0};
    QTest::newRow("b inside a") << L{0, 0, 10, 0} << L{2, 0, 8, 0} << true << L{0, 0, 10, 0};
    QTest::newRow("a inside b") << L{2, 0, 8, 0} << L{0, 0, 10, 0} << true << L{0, 0, 10, 0};
    // 0.05 lies within the 0.1 passed by mergeLines, and the result stays on a's line.
    QTest::newRow("parallel 0.05 away") << L{0, 0, 10, 0} << L{2, 0.05, 8, 0.05} << true << L{0, 0, 10, 0};
    QTest::newRow("overlap at the start") << L{5, 0, 15, 0} << L{0, 0, 10, 0} << true << L{0, 0, 15, 0};
    QTest::newRow("reversed partner") << L{0, 0, 10, 0} << L{15, 0, 5, 0} << true << L{0, 0, 15, 0};
    QTest::newRow("crossing") << L{0, 0, 10, 0} << L{5, -5, 5, 5} << false << L{0, 0, 10, 0};
    QTest::newRow("not a number") << L{0, 0, 10, 0} << L{std::nan(""), 0, 5, 0} << false << L{0, 0, 10, 0};
    QTest::newRow("too few values") << L{0, 0, 10, 0} << L{1, 0} << false << L{0, 0, 10, 0};
}

void TestFlyCut::mergeLines()
{
    QFETCH(QList<double>, a);
    QFETCH(QList<double>, b);
    QFETCH(bool, merged);
    QFETCH(QList<double>, result);
    QCOMPARE(mergeOverlappingLines(a, b, 0.1), merged);
    // Checked for refused pairs too: a must then come back as it went in.
    QVERIFY2(EntityTest::paramsEqual(a, result, 1e-9), qPrintable(QString::number(a.value(0)) + "," + QString::number(a.value(2))));
}

QTEST_GUILESS_MAIN(TestFlyCut)
#include "test_flycut.moc"
