// Corner angles, the lead angle at a corner, the effective lead-in, moving a
// start off flat corners, and the renumbering of edge craft around a corner
// that new edges replace.

#include "crafttestsupport.h"

#include "craft/kcornerangle.h"
#include "craft/kstartpointrules.h"

#include <QtMath>
#include <QtTest>

#include <limits>

using namespace crafttest;

namespace {

const double qnan = std::numeric_limits<double>::quiet_NaN();

double rad(double degrees)
{
    return degrees * M_PI / 180.0;
}

// Unit edges turning left so that the angle on the left at vertex i is
// angles[i] (vertex 0 joins the last edge to the first), followed by as many
// flat vertices of 175 degrees as it takes to turn the full circle.
std::vector<KEdge> edgesWithCorners(const QList<double> &given)
{
    // The padding goes onto a copy, behind the given angles, so a caller's vertex numbers still
    // hold and it can compare vertex i with its own angles[i].
    QList<double> angles = given;
    double turned = 0;
    for (double a : angles)
        turned += 180.0 - a;
    // Each vertex turns the heading by 180 minus its angle. For 175, 175, 90, 175 that is 5 + 5 +
    // 90 + 5 = 105, so 51 flat vertices supply the other 255 and the contour has 55 edges. The
    // 1e-9 keeps a rounding error in the sum from adding one vertex too many.
    while (turned < 360.0 - 1e-9) {
        angles.append(175.0);
        turned += 5.0;
    }
    const int n = angles.size();
    std::vector<KEdge> edges;
    QPointF p(0, 0);
    double heading = 0.0;
    for (int i = 0; i < n; ++i) {
        // The first edge has heading 0, so the turn at vertex 0 is not applied here. The other
        // turns add up to 360 degrees minus that one, which leaves exactly angles[0] at the joint
        // from the last edge to the first. Only the directions close this way: with unequal angles
        // the last end point need not come back to the origin.
        if (i > 0)
            heading += M_PI - rad(angles[i]);
        const QPointF q = p + QPointF(std::cos(heading), std::sin(heading));
        edges.push_back(KEdge::makeLine(p, q));
        p = q;
    }
    return edges;
}

// Builds the start that a move has to change or carry over: idx and va must follow the vertex that
// is found, while v and p must come out as they went in.
StartPointCraftInfo vertexStart(int idx, double va)
{
    StartPointCraftInfo sp;
    sp.v = 1;
    sp.idx = idx;
    sp.p = 0.0;
    sp.va = va;
    return sp;
}

} // namespace

class TestStartPointRules : public QObject
{
    Q_OBJECT

private slots:
    void squareCornerAngles_data();
    void squareCornerAngles();
    void leadAngleForCorner_data();
    void leadAngleForCorner();
    void effectiveLeadIn_data();
    void effectiveLeadIn();
    void moveOffFlatCorner_data();
    void moveOffFlatCorner();
    void renumber_data();
    void renumber();
    void renumberRefusesBadArguments();
};

// The angle depends on the side it is seen from. The inside of the square lies on the left when it
// runs counterclockwise and on the right when it runs clockwise; the outside sees 360 - 90 = 270
// degrees.
void TestStartPointRules::squareCornerAngles_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<bool>("rightSide");
    QTest::addColumn<double>("angle");
    QTest::newRow("ccw, left") << false << false << M_PI_2;
    QTest::newRow("ccw, right") << false << true << 3 * M_PI_2;
    QTest::newRow("cw, right") << true << true << M_PI_2;
    QTest::newRow("cw, left") << true << false << 3 * M_PI_2;
}

void TestStartPointRules::squareCornerAngles()
{
    QFETCH(bool, clockwise);
    QFETCH(bool, rightSide);
    QFETCH(double, angle);
    const std::vector<KEdge> edges = square(10, clockwise).edges;
    for (int i = 0; i <= 4; ++i) // 4 is vertex 0 again
        QVERIFY2(std::abs(contourCornerAngle(edges, i, rightSide) - angle) < 1e-9, qPrintable(QString::number(i)));
    // The index wraps below zero as well: -1 is the joint of vertex 3, the last one of the four.
    QCOMPARE(contourCornerAngle(edges, -1, rightSide), contourCornerAngle(edges, 3, rightSide));
    // A straight joint, and a contour with an arc.
    const std::vector<KEdge> straight{line(0, 0, 1, 0), line(1, 0, 2, 0)};
    QVERIFY(std::abs(contourCornerAngle(straight, 1, false) - M_PI) < 1e-9);
    // The arc starts at (10, 0), at -90 degrees around (10, 5), where its tangent continues the
    // line before it, so the joint is straight. Measured along the chord to (10, 10) it would come
    // out as 90 degrees instead.
    const std::vector<KEdge> withArc{line(0, 0, 10, 0), arc(10, 5, 5, -M_PI_2, M_PI), line(10, 10, 0, 10)};
    QVERIFY(std::abs(contourCornerAngle(withArc, 1, false) - M_PI) < 1e-6);
    // Without edges there is no corner to measure, and the answer is the straight angle, which the
    // lead angle rule treats as flat.
    QCOMPARE(contourCornerAngle({}, 0, false), M_PI);
}

// Rows that expect 0.3 keep the angle passed in by the caller. A convex corner gives 0 and a
// reflex one gives half its angle, 270 / 2 = 135 degrees. Mirrored looks from the other side, so
// 90 counts as 360 - 90 = 270 and also gives 135.
void TestStartPointRules::leadAngleForCorner_data()
{
    QTest::addColumn<double>("corner");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<double>("expected");
    QTest::newRow("90 outer") << M_PI_2 << false << 0.0;
    QTest::newRow("90 inner") << M_PI_2 << true << 3 * M_PI_4;
    QTest::newRow("180 outer") << M_PI << false << 0.3;
    QTest::newRow("180 inner") << M_PI << true << 0.3;
    QTest::newRow("270 outer") << 3 * M_PI_2 << false << 3 * M_PI_4;
    QTest::newRow("270 inner") << 3 * M_PI_2 << true << 0.0;
    QTest::newRow("none") << -1.0 << false << 0.3;
    // Both limits belong to the corners, not to the flat range between them. At 171 the outer form
    // gives 0 and the inner one (360 - 171) / 2 = 94.5 degrees, written here as pi minus half the
    // angle.
    QTest::newRow("171 exactly, outer") << kFlatCornerAngle << false << 0.0;
    QTest::newRow("171 exactly, inner") << kFlatCornerAngle << true << M_PI - kFlatCornerAngle / 2;
    // nextafter steps to the neighbouring double, so these two rows catch a limit compared with
    // the wrong operator or with a tolerance.
    QTest::newRow("just above 171") << std::nextafter(kFlatCornerAngle, 4.0) << false << 0.3;
    QTest::newRow("just below 189") << std::nextafter(kReflexCornerAngle, 0.0) << true << 0.3;
    QTest::newRow("189 exactly, outer") << kReflexCornerAngle << false << kReflexCornerAngle / 2;
    QTest::newRow("189 exactly, inner") << kReflexCornerAngle << true << 0.0;
    // NaN fails every ordered comparison, so a rule that asks only whether the corner is outside
    // the flat range must still end with the angle passed in.
    QTest::newRow("not a number") << qnan << false << 0.3;
}

void TestStartPointRules::leadAngleForCorner()
{
    QFETCH(double, corner);
    QFETCH(bool, mirrored);
    QFETCH(double, expected);
    // The leading :: is needed because the test slot has the same name and would hide the free
    // function inside this class. QCOMPARE is relative for doubles, so the rows that expect 0.0
    // accept nothing but an exact zero.
    QCOMPARE(::leadAngleForCorner(corner, 0.3, mirrored), expected);
}

// Each row runs both functions on the same map. They agree on the angle at a vertex and part
// inside an edge, where the first leaves 0.2 alone and the second switches to the 2 and 0.7 set as
// ot and oa.
void TestStartPointRules::effectiveLeadIn_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("va");
    QTest::addColumn<bool>("inner");
    QTest::addColumn<double>("angle");        // effectiveLeadIn's a
    QTest::addColumn<int>("typeAtStart");     // effectiveLeadInAtStartPoint's t
    QTest::addColumn<double>("angleAtStart"); // and its a
    QTest::newRow("vertex 90 outer") << 0.0 << M_PI_2 << false << 0.0 << 1 << 0.0;
    QTest::newRow("vertex 90 inner") << 0.0 << M_PI_2 << true << 3 * M_PI_4 << 1 << 3 * M_PI_4;
    QTest::newRow("vertex 270 outer") << 1.0 << 3 * M_PI_2 << false << 3 * M_PI_4 << 1 << 3 * M_PI_4;
    QTest::newRow("vertex 270 inner") << 1.0 << 3 * M_PI_2 << true << 0.0 << 1 << 0.0;
    // A flat vertex and one without an angle give no corner to derive a lead from, so 0.7 is
    // expected rather than the 0.2 used inside an edge.
    QTest::newRow("straight vertex") << 0.0 << M_PI << false << 0.7 << 1 << 0.7;
    QTest::newRow("vertex without angle") << 0.0 << -1.0 << false << 0.7 << 1 << 0.7;
    // These two rows bracket the tolerance for being on a vertex: it lies between 1e-9 and 1e-7.
    QTest::newRow("p 1e-9 is a vertex") << 1e-9 << M_PI_2 << false << 0.0 << 1 << 0.0;
    QTest::newRow("p 1e-7 is not") << 1e-7 << M_PI_2 << false << 0.2 << 2 << 0.7;
    QTest::newRow("inside an edge") << 0.4 << M_PI_2 << false << 0.2 << 2 << 0.7;
}

void TestStartPointRules::effectiveLeadIn()
{
    QFETCH(double, p);
    QFETCH(double, va);
    QFETCH(bool, inner);
    QFETCH(double, angle);
    QFETCH(int, typeAtStart);
    QFETCH(double, angleAtStart);
    KCraftMap craft;
    StartPointCraftInfo sp;
    sp.idx = 1;
    sp.p = p;
    sp.va = va;
    // Both functions get only the map, so the start point and the lead have to be stored in it
    // before either is called.
    setCraftStartPoint(craft, sp);
    LeadCraftInfo li = lead(3, 0.2, 4, 2);
    li.ot = 2;
    li.oa = 0.7;
    setCraftLeadIn(craft, li);
    const LeadCraftInfo e = ::effectiveLeadIn(craft, inner);
    QCOMPARE(e.a, angle);
    QCOMPARE(int(e.t), 3);
    QCOMPARE(int(e.ot), 2);
    const LeadCraftInfo s = effectiveLeadInAtStartPoint(craft, inner);
    // The stored 3 is resolved here: 1 at a vertex, 2 inside an edge. effectiveLeadIn above leaves
    // the 3 as it is.
    QCOMPARE(int(s.t), typeAtStart);
    QCOMPARE(s.a, angleAtStart);
    QCOMPARE(s.oa, 0.7);
}

// 175 lies in the flat range between 171 and 189 and 170 does not. The flat vertices added by
// edgesWithCorners follow the listed ones, so they can't offer a corner of their own, and a
// contour with none leaves the start on vertex 0.
void TestStartPointRules::moveOffFlatCorner_data()
{
    QTest::addColumn<QList<double>>("angles");
    QTest::addColumn<bool>("inner");
    QTest::addColumn<int>("vertex");
    QTest::newRow("outer 175 175 90 175") << QList<double>{175, 175, 90, 175} << false << 2;
    QTest::newRow("outer 175 175 175 90") << QList<double>{175, 175, 175, 90} << false << 3;
    QTest::newRow("outer all flat") << QList<double>{175, 175, 175, 175} << false << 0;
    QTest::newRow("outer start not flat") << QList<double>{90, 175, 175, 175} << false << 0;
    QTest::newRow("outer 170 counts as a corner") << QList<double>{175, 170, 175, 175} << false << 1;
    QTest::newRow("inner 175 90 175 175") << QList<double>{175, 90, 175, 175} << true << 1;
    QTest::newRow("inner 175 175 175 90") << QList<double>{175, 175, 175, 90} << true << 3;
    QTest::newRow("inner all flat") << QList<double>{175, 175, 175, 175} << true << 0;
}

void TestStartPointRules::moveOffFlatCorner()
{
    QFETCH(QList<double>, angles);
    QFETCH(bool, inner);
    QFETCH(int, vertex);
    const std::vector<KEdge> edges = edgesWithCorners(angles);
    // Checks the helper first, so that a wrong contour isn't mistaken for a wrong move.
    for (int i = 0; i < angles.size(); ++i)
        QVERIFY(std::abs(contourCornerAngle(edges, i, false) - rad(angles[i])) < 1e-9);
    // The start takes the measured angle of vertex 0. In all rows but the one starting with 90
    // this is 175 degrees, which is what makes the start eligible to move.
    const StartPointCraftInfo sp = vertexStart(0, contourCornerAngle(edges, 0, false));
    const StartPointCraftInfo moved = moveStartPointOffFlatCorner(edges, sp, inner, false, true);
    QCOMPARE(moved.idx, vertex);
    // The angle has to change together with the index, since the lead at the start is derived from
    // it.
    QVERIFY(std::abs(moved.va - rad(angles[vertex])) < 1e-9);
    QCOMPARE(moved.p, 0.0);
    QCOMPARE(int(moved.v), 1);

    // Not a polyline: only the angle is taken when every vertex is tried.
    const StartPointCraftInfo kept = moveStartPointOffFlatCorner(edges, sp, inner, false, false);
    QCOMPARE(kept.idx, 0);
    // A polyline of one edge stays on vertex 0 with its angle taken there.
    const std::vector<KEdge> one{line(0, 0, 5, 0)};
    // The -1 stands for an angle not yet taken, so a result of zero or more shows that it was
    // filled in even though there is no other vertex to go to.
    const StartPointCraftInfo single = moveStartPointOffFlatCorner(one, vertexStart(0, -1), inner, false, true);
    QCOMPARE(single.idx, 0);
    QVERIFY(single.va >= 0.0);
    QCOMPARE(moveStartPointOffFlatCorner({}, sp, inner, false, true), sp);
}

void TestStartPointRules::renumber_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QList<int>>("oldEdges");
    QTest::addColumn<QList<int>>("newEdges");
    // The new edge takes number 3 between its neighbours, so old 3 and 4 become 4 and 5. At the
    // closing corner it takes number 0 and every old edge moves up by one.
    QTest::newRow("corner between 2 and 3") << 2 << 3 << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2, 4, 5};
    QTest::newRow("closing corner") << 4 << 0 << QList<int>{0, 1, 2, 3, 4} << QList<int>{1, 2, 3, 4, 5};
}

void TestStartPointRules::renumber()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QList<int>, oldEdges);
    QFETCH(QList<int>, newEdges);
    KCraftMap craft;
    for (int k : oldEdges)
        addCraftCoolPoint(craft, k, 0.5);
    // 1.0 and 0.0 keep the whole of both neighbouring edges, so only the numbers change and no
    // point is lost or rescaled.
    const KCraftMap result = renumberCraftEdges(craft, a, b, 2, 1.0, 0.0);
    const CraftEdges info = craftEdges(result);
    QList<int> got;
    for (auto it = info.edges.cbegin(); it != info.edges.cend(); ++it)
        if (!it.value().cpts.empty()) {
            got << it.key();
            QCOMPARE(it.value().idx, it.key());
        }
    QVERIFY2(got == newEdges, qPrintable(QStringLiteral("%1").arg(QStringList([&] { QStringList l; for (int k : got) l << QString::number(k); return l; }()).join(QLatin1Char(' ')))));
    // Nothing is placed on the inserted edge.
    const int inserted = b == 0 ? 0 : b;
    QVERIFY(!info.edges.contains(inserted) || info.edges[inserted].cpts.empty() || newEdges.contains(inserted));

    // Pieces cut off at the corner.
    KCraftMap cut;
    addCraftCoolPoint(cut, 2, 0.3);
    addCraftCoolPoint(cut, 2, 0.9);
    addCraftMicroJoint(cut, 3, 0.1, joint(1.0));
    addCraftMicroJoint(cut, 3, 0.6, joint(1.0));
    StartPointCraftInfo sp;
    sp.idx = 2;
    sp.p = 0.9;
    setCraftStartPoint(cut, sp);
    // Edge 2 keeps its part up to 0.8 and edge 3 its part from 0.2, and positions are rescaled to
    // what is left. 0.3 becomes 0.3 / 0.8 = 0.375 and 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5 on edge
    // 4. The points at 0.9 and 0.1 lay on the removed pieces and are dropped.
    KCraftMap r = renumberCraftEdges(cut, 2, 3, 2, 0.8, 0.2);
    CraftEdges e = craftEdges(r);
    QCOMPARE(int(e.edges[2].cpts.size()), 1);
    QVERIFY(std::abs(*e.edges[2].cpts.begin() - 0.375) < 1e-12);
    QCOMPARE(e.edges[4].mjs.size(), 1);
    QVERIFY(std::abs(e.edges[4].mjs.firstKey() - 0.5) < 1e-12);
    QCOMPARE(craftStartPoint(r).idx, 2);
    // Unlike a cool point, a start point on a removed piece isn't dropped. It is held at the
    // nearest end that remains: 0.9 goes to the end of edge 2, and below 0.1 goes to the beginning
    // of edge 4.
    QCOMPARE(craftStartPoint(r).p, 1.0);
    sp.idx = 3;
    sp.p = 0.1;
    setCraftStartPoint(cut, sp);
    r = renumberCraftEdges(cut, 2, 3, 2, 0.8, 0.2);
    QCOMPARE(craftStartPoint(r).idx, 4);
    QCOMPARE(craftStartPoint(r).p, 0.0);
    sp.idx = 4;
    sp.p = 0.25;
    setCraftStartPoint(cut, sp);
    r = renumberCraftEdges(cut, 2, 3, 2, 0.8, 0.2);
    QCOMPARE(craftStartPoint(r).idx, 5);
    // Edge 4 isn't next to the corner, so only its number changes and the position on it stays.
    QCOMPARE(craftStartPoint(r).p, 0.25);

    // An empty map gets a start point and the two entries.
    const KCraftMap fresh = renumberCraftEdges(KCraftMap(), 2, 3, 2, 0.8, 0.2);
    QVERIFY(fresh.contains(QStringLiteral("sp")));
    QCOMPARE(craftStartPoint(fresh).va, -1.0);
    QCOMPARE(craftEdges(fresh).edges.keys(), (QList<qint32>{2, 4}));
}

void TestStartPointRules::renumberRefusesBadArguments()
{
    KCraftMap craft;
    addCraftCoolPoint(craft, 1, 0.5);
    // In turn: a negative edge, a zero as third argument, a NaN and a fraction above 1. Each must
    // hand back the map unchanged. The NaN sits in a place that is passed on as a double, never in
    // one converted to int.
    for (const auto &args : QList<QList<double>>{{-1, 0, 2, 0.5, 0.5}, {1, 2, 0, 0.5, 0.5}, {1, 2, 2, qnan, 0.5},
                                                 {1, 2, 2, 0.5, 2.0}})
        QCOMPARE(renumberCraftEdges(craft, int(args[0]), int(args[1]), int(args[2]), args[3], args[4]), craft);
}

QTEST_GUILESS_MAIN(TestStartPointRules)
#include "test_startpointrules.moc"
