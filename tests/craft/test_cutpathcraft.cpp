// The cut path with craft: start points, micro-joints and their leads,
// cooling points, multi-turn, over-cut, end gap, ring cut, leads and the
// craft-map side effects, on small contours whose paths can be worked out by
// hand.

#include "crafttestsupport.h"

#include <QtMath>
#include <QtTest>

#include <limits>

using namespace crafttest;

namespace {

// NaN compares false with every number, so a range check written as "p < 0 or p > 1" lets it
// through. The rows using it make sure such values are rejected on purpose.
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Only the place is set; v and va keep the values of a newly built record.
StartPointCraftInfo startAt(int idx, double p)
{
    StartPointCraftInfo sp;
    sp.idx = idx;
    sp.p = p;
    return sp;
}

// An edge can carry several flags at once, for example Lead and Link on a lead moved with the
// laser off, and is then counted under each of them.
int countFlag(const KCutPath &path, KEdge::Flag f)
{
    int n = 0;
    for (const KEdge &e : path)
        n += e.hasFlag(f) ? 1 : 0;
    return n;
}

// Copies the path into a vector so that the tests can address edges by their index.
std::vector<KEdge> edgesOf(const KCutPath &path)
{
    return std::vector<KEdge>(path.begin(), path.end());
}

// Positive when b points to the left of a with y upwards: (1,0) and (0,1) give 1. The lead tests
// use the sign to tell the side of the contour.
double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// The direction vector of an angle in radians.
QPointF unit(double phi)
{
    return QPointF(std::cos(phi), std::sin(phi));
}

// The remainder brings the difference into the range from -pi to pi, so angles either side of a
// full turn count as close: 0.001 and 2 pi - 0.001 are 0.002 apart.
double angleGap(double a, double b)
{
    return std::abs(std::remainder(a - b, 2 * M_PI));
}

// Edge index and position of a point on the edges of a chain.
QPair<int, double> placeOn(const KEdgeChain &chain, const QPointF &p)
{
    // The first edge that touches the point wins, so a corner belongs to the earlier edge.
    for (size_t i = 0; i < chain.edges.size(); ++i) {
        const KEdge &e = chain.edges[i];
        // The position is the straight distance from the edge's start divided by its length. This
        // is right for line edges, which is what its caller passes; along an arc the chord would
        // be too short.
        if (QLineF(e.nearestPoint(p), p).length() < 1e-6)
            return {int(i), QLineF(e.startPoint(), p).length() / e.length()};
    }
    // An index of -1 means that no edge passes through the point; the caller checks for it before
    // placing craft there.
    return {-1, 0.0};
}

// Returns infinity for an empty list, so a check against a tolerance fails rather than passes.
double distanceToEdges(const std::vector<KEdge> &edges, const QPointF &p)
{
    double best = inf;
    for (const KEdge &e : edges)
        best = std::min(best, QLineF(e.nearestPoint(p), p).length());
    return best;
}

} // namespace

// Most tests follow one pattern: build a small chain, fill a craft map, call craftCutPath() and
// examine the path. firstBreak() returning -1 means that consecutive edges join up,
// laserOnLength() leaves out laser-off moves, and edge counts reveal unwanted splits.
// craftCutPath() takes the map by reference and may change it, so a map used twice is not
// necessarily the same map.
class TestCutPathCraft : public QObject
{
    Q_OBJECT

private slots:
    void plainContourUnchanged();
    void startPoint_data();
    void startPoint();
    void startInsideGap();
    void closingLineBeforeRotation_data();
    void closingLineBeforeRotation();
    void multiCircleWithJointsAndCoolPoints();
    void multiCircleTurnsAreBounded_data();
    void multiCircleTurnsAreBounded();
    void innerArcLimitAndPcleadConsumed_data();
    void innerArcLimitAndPcleadConsumed();
    void leadGeometry_data();
    void leadGeometry();
    void leadInSkipsStartCoolPoints();
    void badLeadNumbersGiveNoLead();
    void squareJointSplit();
    void jointWithLeadReplacesGap();
    void noLaserLeadInIsNoGap();
    void partedHoleCutsEveryLobe_data();
    void partedHoleCutsEveryLobe();
    void overlappingJointsMerge();
    void badEdgeIndexSkipsOnlyThatEntry();
    void avoidRule_data();
    void avoidRule();
    void coolPoints_data();
    void coolPoints();
    void coolPointAtLeadIn();
    void overCutAndEndGap_data();
    void overCutAndEndGap();
    void ringCut_data();
    void ringCut();
    void invalidLeadMarks_data();
    void invalidLeadMarks();
    void callerMapChangesOnlyLeadsAndMarker();
    void emptyAndPointChains();
    void hostileMapDoesNotCrash_data();
    void hostileMapDoesNotCrash();
};

// With no craft the result must equal toCutPath() edge for edge, and the call must not leave
// anything behind in the map.
void TestCutPathCraft::plainContourUnchanged()
{
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    QCOMPARE(chain.craftCutPath(craft), chain.toCutPath());
    QVERIFY(craft.isEmpty());

    // An open arc with only cooling points switched on and none placed.
    const KEdgeChain open = chainOf({arc(0, 0, 10, 0, M_PI)}, 0);
    setCraftCoolPoint(craft, false);
    QCOMPARE(open.craftCutPath(craft), open.toCutPath());
}

// A start inside an edge splits it and gives 5 edges; a start at a corner merely rotates the
// square and gives 4. Places that can't be used leave the start at the origin.
void TestCutPathCraft::startPoint_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<double>("p");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<int>("edges");

    QTest::newRow("edge 2 middle") << 2 << 0.5 << QPointF(50, 100) << 5;
    QTest::newRow("origin") << 0 << 0.0 << QPointF(0, 0) << 4;
    QTest::newRow("end of edge 1") << 1 << 1.0 << QPointF(100, 100) << 4;
    // 0.99995 of a 100 long edge is 99.995, which is 0.005 from the corner. The start snaps to the
    // corner, so no tiny edge is left over.
    QTest::newRow("within 0.01 of a corner") << 1 << 0.99995 << QPointF(100, 100) << 4;
    QTest::newRow("edge that does not exist") << 7 << 0.5 << QPointF(0, 0) << 4;
    QTest::newRow("negative edge") << -1 << 0.5 << QPointF(0, 0) << 4;
    QTest::newRow("position not a number") << 2 << qnan << QPointF(0, 0) << 4;
    // 3.0 is dropped, not clamped to the end of edge 2, which would have been (0, 100).
    QTest::newRow("position beyond the edge") << 2 << 3.0 << QPointF(0, 0) << 4;
}

void TestCutPathCraft::startPoint()
{
    QFETCH(int, idx);
    QFETCH(double, p);
    QFETCH(QPointF, first);
    QFETCH(int, edges);
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftStartPoint(craft, startAt(idx, p));
    const KCutPath path = chain.craftCutPath(craft);
    QCOMPARE(path.size(), edges);
    QVERIFY2(near(path.first().startPoint(), first, 1e-6), qPrintable(str(path.first().startPoint())));
    // The contour stays closed: it must end where the new start lies.
    QVERIFY(near(path.last().endPoint(), first, 1e-6));
    QCOMPARE(firstBreak(path), -1);
    // Rotating and splitting must neither lose nor repeat any part of the 400 long outline.
    QCOMPARE(path.length(), 400.0);
    // The third edge runs from (100, 100) to (0, 100). Split in the middle, its tail opens the
    // path and its head closes it.
    if (idx == 2 && p == 0.5) {
        // The head of the third edge comes last.
        QVERIFY(near(path.last().startPoint(), QPointF(100, 100)));
        QVERIFY(near(path.first().endPoint(), QPointF(0, 100)));
    }
}

void TestCutPathCraft::startInsideGap()
{
    // Gap from 50 to 52 on the second edge; the start at 50.5 lies inside it.
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    addCraftMicroJoint(craft, 1, 0.5, joint(2.0));
    // 0.505 of the 100 long edge is 50.5.
    setCraftStartPoint(craft, startAt(1, 0.505));
    const KCutPath path = chain.craftCutPath(craft);
    QVERIFY(!path.first().hasFlag(KEdge::Link));
    // The start moves forward to the end of the gap at 52, so that cutting begins on material that
    // is to be cut.
    QVERIFY2(near(path.first().startPoint(), QPointF(100, 52), 1e-6), qPrintable(str(path.first().startPoint())));
    QVERIFY(path.last().hasFlag(KEdge::Link));
    QVERIFY(near(path.last().endPoint(), QPointF(100, 52), 1e-6));
    QCOMPARE(firstBreak(path), -1);
    QCOMPARE(countFlag(path, KEdge::Link), 1); // the whole gap, at the end
    // The outline is 400 long and the gap takes 2 of it.
    QVERIFY(qAbs(laserOnLength(path) - 398.0) < 1e-9);
}

// After rotation the old end and the old start become neighbours in the middle of the path, so an
// opening between them has to be bridged by a laser-off line. The rows show when it appears: the
// joints are present, the start has moved, and the opening is large enough, with 1e-4 bridged and
// 1e-5 not.
void TestCutPathCraft::closingLineBeforeRotation_data()
{
    QTest::addColumn<double>("opening");
    QTest::addColumn<bool>("withJoints");
    QTest::addColumn<double>("startPosition");
    QTest::addColumn<bool>("closingLine");

    QTest::newRow("ends 0.5 apart") << 0.5 << true << 0.5 << true;
    QTest::newRow("ends 1e-4 apart") << 1e-4 << true << 0.5 << true;
    QTest::newRow("ends meet") << 0.0 << true << 0.5 << false;
    QTest::newRow("ends 1e-5 apart") << 1e-5 << true << 0.5 << false;
    QTest::newRow("no micro-joint craft") << 0.5 << false << 0.5 << false;
    QTest::newRow("start at ratio 0") << 0.5 << true << 0.0 << false;
}

void TestCutPathCraft::closingLineBeforeRotation()
{
    QFETCH(double, opening);
    QFETCH(bool, withJoints);
    QFETCH(double, startPosition);
    QFETCH(bool, closingLine);
    // A closed contour whose last edge stops short of the start and ends in a
    // gap (the joint on the last edge covers its end).
    const KEdgeChain chain = chainOf({line(0, 0, 100, 0), line(100, 0, 100, 100), line(100, 100, 0, 100),
                                      line(0, 100, 0, opening)},
                                     KEdgeChain::Closed);
    KCraftMap craft;
    if (withJoints) {
        setCraftMicroJoint(craft, MicroJointCraftInfo());
        // The last edge is at most 100 long, so a joint of width 10 beginning at 0.95 of it runs
        // past its end.
        addCraftMicroJoint(craft, 3, 0.95, joint(10.0));
    }
    // Ratio 0 on edge 0 is the contour's own start, so there is nothing to rotate.
    setCraftStartPoint(craft, startAt(startPosition == 0.0 ? 0 : 1, startPosition));
    const KCutPath path = chain.craftCutPath(craft);
    // Looks for a laser-off edge running exactly from the contour's old end to its old start.
    bool found = false;
    for (const KEdge &e : path)
        if (e.hasFlag(KEdge::Link) && near(e.startPoint(), QPointF(0, opening)) && near(e.endPoint(), QPointF(0, 0)))
            found = true;
    QCOMPARE(found, closingLine);
    // Rows without the closing line may keep their opening, so joined edges are demanded only
    // where the line is expected.
    if (closingLine)
        QCOMPARE(firstBreak(path), -1);
}

// Combines several turns with a joint, a placed cooling point and one at the start, to show that
// multi-turn switches the joints and cooling points off while the leads stay.
void TestCutPathCraft::multiCircleWithJointsAndCoolPoints()
{
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    addCraftMicroJoint(craft, 1, 0.5, joint(2.0, lead(1, M_PI_2, 3, 0)));
    addCraftCoolPoint(craft, 2, 0.25);
    setCraftCoolPoint(craft, true);
    OverCutCraftInfo oc;
    oc.b = true;
    oc.l = 3.7; // truncated to 3 turns
    setCraftOverCut(craft, oc);
    setCraftLeadIn(craft, lead(1, M_PI_2, 5, 0));
    setCraftLeadOut(craft, lead(1, M_PI_2, 4, 0));

    const KCutPath path = chain.craftCutPath(craft);
    // One lead-in edge, 3 turns of 4 edges, and one lead-out edge.
    QCOMPARE(path.size(), 1 + 12 + 1);
    QCOMPARE(countFlag(path, KEdge::Link), 0);
    QCOMPARE(countFlag(path, KEdge::CoolPoint), 0);
    // Just the lead-in and the lead-out: the joint has a lead of its own, which must vanish
    // together with its gap.
    QCOMPARE(countFlag(path, KEdge::Lead), 2);
    QVERIFY(path.first().hasFlag(KEdge::Lead));
    QVERIFY(path.last().hasFlag(KEdge::Lead));
    QCOMPARE(firstBreak(path), -1);
    // Three turns of 400 give 1200, plus the lead-in of 5 and the lead-out of 4.
    QVERIFY(qAbs(laserOnLength(path) - (1200.0 + 5 + 4)) < 1e-9);

    // Multi-turn on an open path changes nothing itself but still suppresses
    // the joints and cooling points.
    const KEdgeChain open = chainOf({line(0, 0, 100, 0), line(100, 0, 100, 100)}, 0);
    // The leads are taken out of the copy so that the result can be compared directly with the
    // plain path.
    KCraftMap openCraft = craft;
    openCraft.remove(QStringLiteral("li"));
    openCraft.remove(QStringLiteral("lo"));
    addCraftMicroJoint(openCraft, 0, 0.5, joint(2.0));
    addCraftCoolPoint(openCraft, 1, 0.5);
    QCOMPARE(open.craftCutPath(openCraft), open.toCutPath());
}

// The number of turns is kept between 1 and maxMultiCircleTurns. Infinity counts as too many and
// gets the upper bound, whereas NaN gets 1.
void TestCutPathCraft::multiCircleTurnsAreBounded_data()
{
    QTest::addColumn<double>("turns");
    QTest::addColumn<int>("laps");
    QTest::newRow("one") << 1.0 << 1;
    QTest::newRow("zero") << 0.0 << 1;
    QTest::newRow("negative") << -5.0 << 1;
    QTest::newRow("ten to the ninth") << 1e9 << KCraftLimits::maxMultiCircleTurns;
    QTest::newRow("infinite") << inf << KCraftLimits::maxMultiCircleTurns;
    QTest::newRow("not a number") << qnan << 1;
}

void TestCutPathCraft::multiCircleTurnsAreBounded()
{
    // The bound matters before any conversion to a whole number, as converting infinity or NaN to
    // int is undefined in C++.
    QFETCH(double, turns);
    QFETCH(int, laps);
    const KEdgeChain chain = square(10);
    KCraftMap craft;
    OverCutCraftInfo oc;
    oc.b = true;
    oc.l = turns;
    setCraftOverCut(craft, oc);
    const KCutPath path = chain.craftCutPath(craft);
    // The small square has 4 edges, so the path holds 4 for each lap and no extra edges between
    // laps.
    QCOMPARE(path.size(), 4 * laps);
}

// The arc length is lowered only when the contour is inner and the map holds the "pclead" marker;
// the last two rows each lack one of these. A value already below the limit is kept, not raised.
void TestCutPathCraft::innerArcLimitAndPcleadConsumed_data()
{
    QTest::addColumn<bool>("inner");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<double>("arcValue");
    QTest::addColumn<double>("stored");

    QTest::newRow("inner, marker, 12 lowered to 10") << true << true << 12.0 << 10.0;
    QTest::newRow("inner, marker, 8 kept") << true << true << 8.0 << 8.0;
    QTest::newRow("inner without marker") << true << false << 12.0 << 12.0;
    QTest::newRow("outer with marker") << false << true << 12.0 << 12.0;
}

void TestCutPathCraft::innerArcLimitAndPcleadConsumed()
{
    QFETCH(bool, inner);
    QFETCH(bool, marker);
    QFETCH(double, arcValue);
    QFETCH(double, stored);
    // A hole: a clockwise circle of radius 10 marked as inner contour.
    const quint8 flags = KEdgeChain::Closed | KEdgeChain::Clockwise | (inner ? KEdgeChain::Negative : 0);
    // The negative sweep makes the circle run clockwise, in agreement with the Clockwise flag.
    const KEdgeChain chain = chainOf({arc(0, 0, 10, 0, -2 * M_PI)}, flags);
    KCraftMap craft;
    setCraftLeadIn(craft, lead(2, M_PI_2, 0, arcValue));
    setCraftLeadOut(craft, lead(2, M_PI_2, 0, arcValue));
    if (marker)
        craft.insert(QStringLiteral("pclead"), QVariant());

    const KCutPath first = chain.craftCutPath(craft);
    // The marker is removed in every row, also where nothing was lowered.
    QVERIFY(!craft.contains(QStringLiteral("pclead")));
    // The lowered value is written back into the caller's map, for both leads, and not merely used
    // for this path.
    QCOMPARE(craftLeadIn(craft).al, stored);
    QCOMPARE(craftLeadOut(craft).al, stored);
    // The lead arc: chord = stored, so its radius is stored / 2.
    QVERIFY(first.first().isArc());
    // A chord twice as long as the radius is a diameter, so the lead is a half circle: a stored 10
    // gives radius 5, and 8 gives radius 4.
    QVERIFY(qAbs(first.first().radius() - stored / 2) < 1e-9);

    // Applying the craft again gives the same path: the lowered value stays.
    QCOMPARE(chain.craftCutPath(craft), first);
}

// Sixteen rows: both directions, outer and inner, and types 0 to 3. Laser-off leads are tried with
// type 3 on the clockwise contours.
void TestCutPathCraft::leadGeometry_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<bool>("inner");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("noLaser");

    for (int cw = 0; cw < 2; ++cw)
        for (int in = 0; in < 2; ++in)
            for (int t = 0; t < 4; ++t) {
                const QByteArray name = QByteArray(cw ? "cw" : "ccw") + (in ? " inner" : " outer") + " type "
                                        + QByteArray::number(t);
                QTest::newRow(name.constData()) << bool(cw) << bool(in) << t << bool(t == 3 && cw);
            }
}

void TestCutPathCraft::leadGeometry()
{
    QFETCH(bool, clockwise);
    QFETCH(bool, inner);
    QFETCH(int, type);
    QFETCH(bool, noLaser);
    const KEdgeChain chain = square(100, clockwise, inner);
    // Type 2 gets an angle other than a right angle, so that an arc which is not a half circle is
    // covered as well.
    const double angle = type == 2 ? M_PI / 3 : M_PI_2;
    KCraftMap craft;
    setCraftLeadIn(craft, lead(type, angle, 6, 4, noLaser));
    setCraftLeadOut(craft, lead(type, angle, 6, 4, noLaser));
    // Start in the middle of the first edge, away from the corners.
    setCraftStartPoint(craft, startAt(0, 0.5));
    const KCutPath path = chain.craftCutPath(craft);
    const std::vector<KEdge> e = edgesOf(path);
    // Type 0 adds no edge, type 1 a line, type 2 an arc, and type 3 a line and an arc.
    const int leadEdges = type == 0 ? 0 : type == 3 ? 2 : 1;
    // Four sides, of which the first is split in two by the start point.
    const int contourEdges = 5;
    QCOMPARE(int(e.size()), contourEdges + 2 * leadEdges);
    QCOMPARE(firstBreak(path), -1);
    // Type 0 has to give the path of a map that holds just the start point. The early return is
    // needed because the indices below subtract 1 from leadEdges, which would wrap round for 0.
    if (type == 0) {
        KCraftMap plain;
        setCraftStartPoint(plain, startAt(0, 0.5));
        QCOMPARE(path, chain.craftCutPath(plain));
        return;
    }

    // The path is laid out as lead-in, five contour edges, lead-out; the indices that follow rest
    // on this order.
    const KEdge &contourFirst = e[size_t(leadEdges)];
    const KEdge &contourLast = e[size_t(leadEdges + contourEdges - 1)];
    const QPointF start = contourFirst.startPoint();
    QVERIFY(near(e[size_t(leadEdges - 1)].endPoint(), start));
    QVERIFY(near(e[size_t(leadEdges + contourEdges)].startPoint(), contourLast.endPoint()));

    for (int i = 0; i < leadEdges; ++i) {
        // Takes the edges of both leads in pairs, as the lead-in and the lead-out have the same
        // number of edges.
        for (const KEdge &l : {e[size_t(i)], e[size_t(leadEdges + contourEdges + i)]}) {
            QVERIFY(l.hasFlag(KEdge::Lead));
            // A lead moved with the laser off carries Link besides Lead.
            QCOMPARE(l.hasFlag(KEdge::Link), noLaser);
        }
    }
    // Arcs meet the contour along its direction.
    if (type >= 2) {
        const KEdge &inArc = e[size_t(leadEdges - 1)];
        const KEdge &outArc = e[size_t(leadEdges + contourEdges)];
        QVERIFY(inArc.isArc());
        QVERIFY(outArc.isArc());
        // The angles are compared through angleGap() because equal directions may be reported a
        // full turn apart.
        QVERIFY(angleGap(inArc.endTangentAngle(), contourFirst.startTangentAngle()) < 1e-9);
        QVERIFY(angleGap(outArc.startTangentAngle(), contourLast.endTangentAngle()) < 1e-9);
    }
    // Line first on the way in, arc first on the way out, line tangent to arc.
    if (type == 3) {
        // Type 3 has 2 + 5 + 2 edges: 0 and 1 are the lead-in, 2 to 6 the contour, 7 and 8 the
        // lead-out.
        QVERIFY(!e[0].isArc());
        QVERIFY(e[1].isArc());
        QVERIFY(angleGap(e[0].endTangentAngle(), e[1].startTangentAngle()) < 1e-9);
        QVERIFY(e[7].isArc());
        QVERIFY(!e[8].isArc());
        QVERIFY(angleGap(e[7].endTangentAngle(), e[8].startTangentAngle()) < 1e-9);
    }
    // Right of the travel direction when clockwise == inner, else left; that
    // is off the part: outside an outer contour, inside a hole.
    const bool right = clockwise == inner;
    // A negative cross product means that the lead's far end lies to the right of the travel
    // direction. The sign is tested against 1e-6, so a lead lying on the contour's line fails too.
    const double sideIn = cross(unit(contourFirst.startTangentAngle()), e[0].startPoint() - start);
    const double sideOut = cross(unit(contourLast.endTangentAngle()), path.last().endPoint() - contourLast.endPoint());
    QVERIFY2(right ? sideIn < -1e-6 : sideIn > 1e-6, qPrintable(QString::number(sideIn)));
    QVERIFY2(right ? sideOut < -1e-6 : sideOut > 1e-6, qPrintable(QString::number(sideOut)));
    // The lead is 10 long at most, while the start is 50 away from the nearest corner, so the
    // other sides of the square can't affect this test.
    const bool insideSquare = QRectF(0, 0, 100, 100).contains(e[0].startPoint());
    QCOMPARE(insideSquare, inner);
}

// Zero-length edges have no direction, so the lead-in must take its direction from the first real
// edge while still being placed ahead of the cooling points.
void TestCutPathCraft::leadInSkipsStartCoolPoints()
{
    KCutPath path{KEdge::makePoint(QPointF(0, 0)), KEdge::makePoint(QPointF(0, 0)), KEdge::makePoint(QPointF(0, 0)),
                  line(0, 0, 0, 10)};
    for (auto &e : path.edges())
        if (e.length() == 0.0)
            e.setFlag(KEdge::CoolPoint);
    // The chain has no edges of its own: applyLeadIn() works on the path it is handed, and the
    // chain supplies the contour's flags.
    const KEdgeChain chain = chainOf({}, 0);
    LeadCraftInfo li = lead(1, M_PI_2, 5, 0);
    chain.applyLeadIn(path, li, false);
    // The four given edges plus one lead edge.
    QCOMPARE(path.size(), 5);
    QVERIFY(path.first().hasFlag(KEdge::Lead));
    // Square to the fourth edge (running up), on its right: an open path
    // is neither clockwise nor inner.
    QVERIFY(near(path.first().startPoint(), QPointF(5, 0)));
    QVERIFY(near(path.first().endPoint(), QPointF(0, 0)));
}

// The lead-in gets a bad angle and the lead-out a bad length. Both leads must be left out
// altogether, since a lead built from such numbers would put unusable coordinates in the path.
void TestCutPathCraft::badLeadNumbersGiveNoLead()
{
    const KEdgeChain chain = square(10);
    for (double bad : QList<double>{qnan, inf, -inf}) {
        KCraftMap craft;
        setCraftLeadIn(craft, lead(3, bad, 5, 2));
        setCraftLeadOut(craft, lead(1, M_PI_2, bad, 0));
        QCOMPARE(chain.craftCutPath(craft), chain.toCutPath());
    }
}

// A joint's gap begins at its position and runs forward; it isn't centred there. Position 0.5 with
// width 2 covers 50 to 52 of the second edge.
void TestCutPathCraft::squareJointSplit()
{
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    addCraftMicroJoint(craft, 1, 0.5, joint(2.0));

    const MicroJointSpanMap spans = microJointSpans(craftEdges(craft), chain.edges);
    QCOMPARE(spans.size(), 1);
    // The spans are keyed by the ratio along the whole contour, not along the edge: (100 + 50) /
    // 400 = 0.375. That is 3/8, exact in binary, so the comparison can be exact.
    QCOMPARE(spans.firstKey(), 0.375);

    const KCutPath path = chain.craftCutPath(craft);
    const std::vector<KEdge> e = edgesOf(path);
    // The second edge falls into three pieces, before, inside and after the gap, so 4 edges become
    // 6.
    QCOMPARE(int(e.size()), 6);
    QVERIFY(near(e[1].endPoint(), QPointF(100, 50)));
    QVERIFY(near(e[2].endPoint(), QPointF(100, 52)));
    for (size_t i = 0; i < e.size(); ++i)
        QCOMPARE(e[i].hasFlag(KEdge::Link), i == 2);
    QCOMPARE(e[2].length(), 2.0);
}

// With a lead of its own the joint no longer has an edge along the gap: the head jumps to the
// start of the lead and cuts its way back to the contour.
void TestCutPathCraft::jointWithLeadReplacesGap()
{
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    addCraftMicroJoint(craft, 1, 0.5, joint(2.0, lead(1, M_PI_2, 3, 0)));
    const KCutPath path = chain.craftCutPath(craft);
    const std::vector<KEdge> e = edgesOf(path);
    // 0..50 on edge 1, one laser-off move to the lead's start, the lead, 52..100.
    QCOMPARE(int(e.size()), 7);
    // The jump is a plain laser-off move. It must not carry the Lead flag, or it would count as
    // part of the lead.
    QVERIFY(e[2].hasFlag(KEdge::Link) && !e[2].hasFlag(KEdge::Lead));
    QVERIFY(near(e[2].startPoint(), QPointF(100, 50)));
    QVERIFY(e[3].hasFlag(KEdge::Lead));
    // The second edge runs upwards, so its right side is at greater x: the 3 long lead starts at
    // 103, level with the end of the gap at 52.
    QVERIFY(near(e[3].startPoint(), QPointF(103, 52)));
    QVERIFY(near(e[3].endPoint(), QPointF(100, 52)));
    QCOMPARE(firstBreak(path), -1);
}

void TestCutPathCraft::noLaserLeadInIsNoGap()
{
    // A lead-in moved along with the laser off carries the gap bit as well as
    // the lead bit; the joints' re-entries must neither take it for a gap nor
    // take each other's place.
    const KEdgeChain chain = polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, false, false);
    KCraftMap craft;
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    setCraftLeadIn(craft, lead(1, M_PI_2, 5, 0, true));
    // Both joints have a width of 1 and a lead of 2, shorter than the lead-in of 5, so the lengths
    // tell the leads apart.
    addCraftMicroJoint(craft, 0, 0.5, joint(1.0, lead(1, M_PI_2, 2, 0)));
    addCraftMicroJoint(craft, 2, 0.5, joint(1.0, lead(1, M_PI_2, 2, 0)));
    const KCutPath path = chain.craftCutPath(craft);
    const std::vector<KEdge> e = edgesOf(path);
    QVERIFY(!e.empty());
    // The lead-in: 5 mm, laser off, square to the first edge, ending at the start.
    QVERIFY(e[0].hasFlag(KEdge::Lead) && e[0].hasFlag(KEdge::Link));
    // The length identifies this edge as the contour's own lead-in and not one of the 2 long
    // re-entries.
    QVERIFY(qAbs(e[0].length() - 5.0) < 1e-9);
    QVERIFY(near(e[0].endPoint(), QPointF(0, 0)));
    // The edge after the lead-in must belong to the contour; a lead here would mean that a joint's
    // re-entry was put in at the start.
    QVERIFY2(!e[1].hasFlag(KEdge::Lead), qPrintable(dump(path).join('\n')));
    // Each joint: its joining move from the gap's start, then its own 2 mm
    // lead ending 1 mm further along, where cutting resumes.
    struct Reentry { QPointF gapStart, resume; };
    // The third edge runs from (100, 50) to (0, 50), so its gap starts at x = 50 and cutting
    // resumes at x = 49.
    const QList<Reentry> expected = {{{50, 0}, {51, 0}}, {{50, 50}, {49, 50}}};
    QList<Reentry> found;
    // Index 0 is the lead-in, which was checked above. Starting at 1 also makes e[i - 1] valid.
    for (size_t i = 1; i + 1 < e.size(); ++i) {
        if (!e[i].hasFlag(KEdge::Lead))
            continue;
        QVERIFY2(!e[i].hasFlag(KEdge::Link), "a re-entry cuts with the laser on");
        QVERIFY(qAbs(e[i].length() - 2.0) < 1e-9);
        // Each re-entry must directly follow its own joining move; its start is the start of the
        // gap.
        QVERIFY(e[i - 1].hasFlag(KEdge::Link) && !e[i - 1].hasFlag(KEdge::Lead));
        found.append({e[i - 1].startPoint(), e[i].endPoint()});
    }
    QCOMPARE(found.size(), expected.size());
    for (int k = 0; k < found.size(); ++k) {
        // The order counts too: the joint on edge 0 has to come before the one on edge 2.
        QVERIFY2(near(found[k].gapStart, expected[k].gapStart, 1e-6), qPrintable(str(found[k].gapStart)));
        QVERIFY2(near(found[k].resume, expected[k].resume, 1e-6), qPrintable(str(found[k].resume)));
    }
    QCOMPARE(firstBreak(path), -1);
    // The outline is 300 long. The two gaps take 2 away and the two re-entries add 4, giving 302;
    // the laser-off lead-in adds nothing.
    QVERIFY(qAbs(laserOnLength(path) - (300.0 - 2.0 + 4.0)) < 1e-6);
}

// Direction and corner style are varied independently, so the result can't depend on either.
void TestCutPathCraft::partedHoleCutsEveryLobe_data()
{
    QTest::addColumn<bool>("round");
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("round corners, counter-clockwise") << true << false;
    QTest::newRow("round corners, clockwise") << true << true;
    QTest::newRow("square corners, counter-clockwise") << false << false;
    QTest::newRow("square corners, clockwise") << false << true;
}

void TestCutPathCraft::partedHoleCutsEveryLobe()
{
    QFETCH(bool, round);
    QFETCH(bool, clockwise);
    // A dumbbell hole: two 20 x 20 squares and a neck 0.6 wide between them.
    // Shrunk by 0.4 the neck closes: both lobes are still holes to cut.
    std::vector<QPointF> outline = {{0, 0},  {20, 0},  {20, 9.7},  {30, 9.7},  {30, 0},    {50, 0},
                                    {50, 20}, {30, 20}, {30, 10.3}, {20, 10.3}, {20, 20}, {0, 20}};
    // Reversing the points turns the direction of travel, which must agree with the flag passed to
    // polygon() below.
    if (clockwise)
        std::reverse(outline.begin(), outline.end());
    const KEdgeChain chain = polygon(outline, clockwise, true);
    KCraftMap craft;
    CompensateCraftInfo cs;
    // The negative value shrinks the hole by 0.4 on each side. The neck is 0.6 wide, and 0.6 - 0.8
    // is below zero, so the contour parts into two.
    cs.l = -0.4;
    cs.r = round;
    setCraftCompensate(craft, cs);
    setCraftLeadIn(craft, lead(1, M_PI_2, 2, 0));
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    setCraftCoolPoint(craft, false);
    // A joint on the far side of the right lobe, a cooling point on the left lobe.
    const QPointF jointAt(50, 12), coolAt(0, 5);
    // The edge numbers depend on the direction, so the places are looked up by point instead of
    // being written as fixed indices.
    const QPair<int, double> j = placeOn(chain, jointAt), c = placeOn(chain, coolAt);
    QVERIFY(j.first >= 0 && c.first >= 0);
    addCraftMicroJoint(craft, j.first, j.second, joint(1.0, lead(1, M_PI_2, 1, 0)));
    addCraftCoolPoint(craft, c.first, c.second);

    // Starts as true so that the test also proves that the call clears it.
    bool failed = true;
    QList<KCutPath> contours;
    // The two optional results are a failure flag and the list of the separate contours that the
    // one path runs through.
    const KCutPath path = chain.craftCutPath(craft, &failed, &contours);
    QVERIFY(!failed);
    QCOMPARE(contours.size(), 2);
    QCOMPARE(firstBreak(path), -1);

    // The cut edges of each lobe: the left one inside x < 25, the right one beyond.
    QRectF left, right;
    // The first lobe's lead-in opens the path and has no move before it, so it is counted here;
    // the loop below adds those that follow a move between lobes.
    int leadIns = path.first().hasFlag(KEdge::Lead) ? 1 : 0;
    const std::vector<KEdge> all = edgesOf(path);
    for (size_t i = 0; i < all.size(); ++i) {
        const KEdge &e = all[i];
        // The move from one lobe to the other, and the next lobe's lead-in.
        if (e.hasFlag(KEdge::Link) && !e.hasFlag(KEdge::Lead) && e.length() > 10 && i + 1 < all.size()
            && all[i + 1].hasFlag(KEdge::Lead))
            ++leadIns;
        // Only real cuts go into the boxes: leads and moves reach beyond the lobes and would spoil
        // the limits checked below.
        if (e.hasFlag(KEdge::Link) || e.hasFlag(KEdge::Lead) || e.hasFlag(KEdge::CoolPoint))
            continue;
        // x = 25 is the middle of the neck, so the centre of an edge tells its lobe.
        QRectF &box = e.boundingRect().center().x() < 25 ? left : right;
        box = box.isNull() ? e.boundingRect() : box.united(e.boundingRect());
    }
    const QString text = dump(path).join('\n');
    QVERIFY2(!left.isNull() && !right.isNull(), qPrintable(text));
    // Shrunk by 0.4; at the closed neck each lobe keeps a small bump.
    QVERIFY2(std::abs(left.left() - 0.4) < 1e-3 && std::abs(left.top() - 0.4) < 1e-3
                 && std::abs(left.bottom() - 19.6) < 1e-3 && left.right() > 19.6 - 1e-3 && left.right() < 19.8,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(left.left()).arg(left.top()).arg(left.right()).arg(left.bottom())));
    // The right lobe mirrors the left one: 50 - 0.4 = 49.6 on the outside and 30.4 at the neck,
    // where the bump may reach a little further, but not to 30.2.
    QVERIFY2(std::abs(right.right() - 49.6) < 1e-3 && std::abs(right.top() - 0.4) < 1e-3
                 && std::abs(right.bottom() - 19.6) < 1e-3 && right.left() < 30.4 + 1e-3 && right.left() > 30.2,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(right.left()).arg(right.top()).arg(right.right()).arg(right.bottom())));
    // Each lobe is entered through its own lead-in.
    QVERIFY(path.first().hasFlag(KEdge::Lead));
    // One lead-in at the beginning of the path and one after the move to the other lobe.
    QCOMPARE(leadIns, 2);
    for (const KCutPath &loop : contours)
        QVERIFY(qAbs(loop.first().startPoint().x() - loop.last().endPoint().x()) < 1e-9);

    // The joint's gap and the cooling point stay on their own lobes, moved
    // only by the compensation.
    const std::vector<KEdge> rightLoop = edgesOf(contours.at(0).boundingRect().center().x() > 25 ? contours.at(0)
                                                                                               : contours.at(1));
    // The order of the two contours isn't taken for granted; the side is found from the centre of
    // the bounding box.
    const std::vector<KEdge> leftLoop = edgesOf(contours.at(0).boundingRect().center().x() > 25 ? contours.at(1)
                                                                                              : contours.at(0));
    bool gapFound = false, coolFound = false;
    for (const KEdge &e : path) {
        // The length limit of 10 separates a joint's short joining move from the long move between
        // the lobes.
        if (e.hasFlag(KEdge::Link) && !e.hasFlag(KEdge::Lead) && e.length() < 10) {
            QVERIFY2(distanceToEdges(rightLoop, e.startPoint()) < 1e-4, qPrintable(str(e.startPoint())));
            // Both chosen points lie on straight sides, which compensation shifts by 0.4. A gap
            // start further away than that was moved along the contour or put on the wrong edge.
            gapFound = gapFound || QLineF(e.startPoint(), jointAt).length() < 0.4 + 1e-6;
        }
        if (e.hasFlag(KEdge::CoolPoint)) {
            // A cooling point close to the right lobe, or off the contour altogether, fails here.
            QVERIFY2(distanceToEdges(leftLoop, e.startPoint()) < 1e-4, qPrintable(str(e.startPoint()) + "\n" + text));
            coolFound = coolFound || QLineF(e.startPoint(), coolAt).length() < 0.4 + 1e-6;
        }
    }
    QVERIFY2(gapFound, qPrintable(text));
    QVERIFY2(coolFound, qPrintable(text));
}

// Two joints that overlap become one gap, which reaches from the earlier start to the later end.
void TestCutPathCraft::overlappingJointsMerge()
{
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    addCraftMicroJoint(craft, 0, 0.10, joint(5.0));                       // 10..15
    addCraftMicroJoint(craft, 0, 0.12, joint(5.0, lead(1, M_PI_2, 2, 0))); // 12..17
    MicroJointSpanMap spans = microJointSpans(craftEdges(craft), chain.edges);
    // The contour's length is needed because the spans are keyed by ratio while their widths are
    // lengths: 0.025 of 400 is 10, 0.03 is 12.
    mergeMicroJointSpans(spans, 400);
    QCOMPARE(spans.size(), 1);
    // 10 to 15 and 12 to 17 together cover 10 to 17, so the width is 7.
    QVERIFY(qAbs(spans.first().width - 7.0) < 1e-9);
    // The first joint has no lead and the second has one; the merged gap keeps the lead.
    QCOMPARE(spans.first().leadType(), 1);

    // A joint across the end of the contour leaves a gap at its end and one
    // at its start; the start at ratio 0 lies in the second, so the cut
    // begins after it and both gaps come last.
    KCraftMap wrap;
    setCraftMicroJoint(wrap, MicroJointCraftInfo());
    // Edge 3 begins at 300, so the joint covers 398 to 404: 2 at the end of the contour and 4 at
    // its start.
    addCraftMicroJoint(wrap, 3, 0.98, joint(6.0)); // 398..404
    const KCutPath path = chain.craftCutPath(wrap);
    QVERIFY(!path.first().hasFlag(KEdge::Link));
    // The path starts at 4, just after the second part of the gap.
    QVERIFY(near(path.first().startPoint(), QPointF(4, 0)));
    QVERIFY(path.last().hasFlag(KEdge::Link));
    // Both parts are at the end, so the last two edges are laser-off moves: 398 to 400, then 0 to
    // 4.
    QVERIFY(std::next(path.edges().rbegin())->hasFlag(KEdge::Link));
    QCOMPARE(firstBreak(path), -1);
    // 400 less the full joint width of 6.
    QVERIFY(qAbs(laserOnLength(path) - 394.0) < 1e-9);
}

// Of the four entries, -1 and 99 name no edge of the square. They have to be passed over without
// disturbing the entries for edges 1 and 2.
void TestCutPathCraft::badEdgeIndexSkipsOnlyThatEntry()
{
    const KEdgeChain chain = square(100);
    CraftEdges info;
    for (int idx : {-1, 1, 2, 99}) {
        EdgeCraftInfo entry;
        entry.mjs.insert(0.5, joint(2.0));
        info.edges.insert(idx, entry);
    }
    const MicroJointSpanMap spans = microJointSpans(info, chain.edges);
    // Edge 1 at its middle is 150 / 400 = 0.375, and edge 2 is 250 / 400 = 0.625.
    QCOMPARE(spans.keys(), (QList<double>{0.375, 0.625}));

    KCraftMap craft;
    setCraftEdges(craft, info);
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    const KCutPath path = chain.craftCutPath(craft);
    QCOMPARE(countFlag(path, KEdge::Link), 2);
    // The caller's map is not cleaned here: that is the entity's business.
    QCOMPARE(craftEdges(craft).edges.size(), 4);

    KCraftMap dirty = craft;
    // The return value says whether anything was removed: true on the first call, false on the
    // second, when just the placeable entries are left.
    QVERIFY(dropUnplaceableCraft(dirty, chain.edges));
    QCOMPARE(craftEdges(dirty).edges.keys(), (QList<qint32>{1, 2}));
    QVERIFY(!dropUnplaceableCraft(dirty, chain.edges));
}

// A joint is dropped when it comes within the avoid length of a corner sharper than the avoid
// angle. The square's 90 degree corners count as sharp under 120 but not under 80.
void TestCutPathCraft::avoidRule_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("avoidAngle");
    QTest::addColumn<double>("avoidLength");
    QTest::addColumn<bool>("gap");

    // The square's corners are 90 degrees.
    QTest::newRow("mid-edge, sharp corners far away") << 0.5 << 120.0 << 10.0 << true;
    QTest::newRow("at the corner, sharp") << 0.0 << 120.0 << 10.0 << false;
    QTest::newRow("at the corner, blunt enough") << 0.0 << 80.0 << 10.0 << true;
    // 98 to 100 reaches the corner with its end. Testing just the start of the gap would find it
    // too here, but the row keeps the corner after the joint in view as well as the one before it.
    QTest::newRow("ends at the corner") << 0.98 << 120.0 << 10.0 << false;
}

void TestCutPathCraft::avoidRule()
{
    QFETCH(double, position);
    QFETCH(double, avoidAngle);
    QFETCH(double, avoidLength);
    QFETCH(bool, gap);
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    MicroJointCraftInfo mj;
    mj.aa = avoidAngle;
    mj.al = avoidLength;
    setCraftMicroJoint(craft, mj);
    // The position is a fraction of edge 1: 0.5 puts the gap at 50 to 52, which is 48 from the
    // nearest corner and well beyond the avoid length of 10.
    addCraftMicroJoint(craft, 1, position, joint(2.0, LeadCraftInfo(), true));
    const KCutPath path = chain.craftCutPath(craft);
    QCOMPARE(countFlag(path, KEdge::Link) > 0, gap);
}

// A cooling point adds a zero-length edge, and one more edge if it splits a side. So one point in
// the middle gives 4 + 2 = 6, while one at the end of an edge gives 5.
void TestCutPathCraft::coolPoints_data()
{
    QTest::addColumn<QList<double>>("positions"); // on edge 0 of a 100 square
    QTest::addColumn<int>("coolEdges");
    QTest::addColumn<int>("edges");

    QTest::newRow("one mid-edge") << QList<double>{0.5} << 1 << 6;
    // The positions differ by 0.000005, which is 0.0005 on an edge of 100.
    QTest::newRow("0.0005 apart merge") << (QList<double>{0.5, 0.500005}) << 1 << 6;
    // 0.00002 of 100 is 0.002, far enough apart to keep both: two splits and two points give 4 + 4
    // = 8 edges.
    QTest::newRow("0.002 apart stay") << (QList<double>{0.5, 0.50002}) << 2 << 8;
    QTest::newRow("at the edge end, no split") << QList<double>{1.0} << 1 << 5;
    // 0.905 is 90.5, inside the gap from 90 to 91. The laser is off there, so the point is
    // dropped.
    QTest::newRow("inside the gap") << QList<double>{0.905} << 0 << 4;
    QTest::newRow("bad positions dropped") << (QList<double>{qnan, -1.0, 2.0}) << 0 << 4;
}

void TestCutPathCraft::coolPoints()
{
    QFETCH(QList<double>, positions);
    QFETCH(int, coolEdges);
    QFETCH(int, edges);
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftCoolPoint(craft, false);
    // A gap from 90 to 91 on edge 0 (no cooling points inside it).
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    addCraftMicroJoint(craft, 0, 0.9, joint(1.0));
    // info is a local copy that already holds the joint just added. The points are added to that
    // entry and the whole record is written back, so the gap isn't lost.
    CraftEdges info = craftEdges(craft);
    for (double p : positions)
        info.edges[0].cpts.insert(p);
    setCraftEdges(craft, info);
    const KCutPath path = chain.craftCutPath(craft);
    QCOMPARE(countFlag(path, KEdge::CoolPoint), coolEdges);
    QCOMPARE(path.size() - 2, edges); // the gap adds two edges
    QCOMPARE(firstBreak(path), -1);
    for (const KEdge &e : path)
        if (e.hasFlag(KEdge::CoolPoint))
            QCOMPARE(e.length(), 0.0);
}

// No cooling point is placed by hand: the switch set to true asks for one at the start of the cut.
void TestCutPathCraft::coolPointAtLeadIn()
{
    const KEdgeChain chain = square(100);
    KCraftMap craft;
    setCraftCoolPoint(craft, true);
    setCraftLeadIn(craft, lead(1, M_PI_2, 5, 0));
    const std::vector<KEdge> e = edgesOf(chain.craftCutPath(craft));
    // The lead-in, the cooling point and the four sides. The point comes after the lead, where the
    // contour itself begins.
    QCOMPARE(int(e.size()), 6);
    QVERIFY(e[0].hasFlag(KEdge::Lead));
    QVERIFY(e[1].hasFlag(KEdge::CoolPoint));
    QVERIFY(near(e[1].startPoint(), QPointF(0, 0)));
}

// The sign of the value chooses the case. A positive one cuts on past the start of a closed
// contour, and a negative one leaves the last stretch uncut.
void TestCutPathCraft::overCutAndEndGap_data()
{
    QTest::addColumn<double>("opening"); // distance between the contour's ends
    QTest::addColumn<double>("value");   // over-cut (> 0) or gap (< 0)
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("laserOn");

    QTest::newRow("over-cut 5, ends meet") << 0.0 << 5.0 << true << 5 << QPointF(5, 0) << 405.0;
    // The last side is 99.95 long, so the outline is 399.95, and 5 more make 404.95. The laser-off
    // line across the opening is an edge but adds no cut length.
    QTest::newRow("over-cut 5, ends 0.05 apart") << 0.05 << 5.0 << true << 6 << QPointF(5, 0) << 404.95;
    // The extra 150 repeats the whole first side and half of the second: two more edges, ending at
    // (100, 50).
    QTest::newRow("over-cut across a corner") << 0.0 << 150.0 << true << 6 << QPointF(100, 50) << 550.0;
    // A value longer than the contour is ignored, not cut down to one full turn.
    QTest::newRow("over-cut longer than the contour") << 0.0 << 500.0 << true << 4 << QPointF(0, 0) << 400.0;
    QTest::newRow("over-cut not a number") << 0.0 << qnan << true << 4 << QPointF(0, 0) << 400.0;
    QTest::newRow("over-cut infinite") << 0.0 << inf << true << 4 << QPointF(0, 0) << 400.0;
    QTest::newRow("end gap 3") << 0.0 << -3.0 << true << 4 << QPointF(0, 3) << 397.0;
    // 120 removes the last side and 20 of the third, which runs towards x = 0 and so ends at x =
    // 20; 280 remain.
    QTest::newRow("end gap over a corner") << 0.0 << -120.0 << true << 3 << QPointF(20, 100) << 280.0;
    // A gap of exactly the contour's length removes everything. The next row, 1 longer, is ignored
    // instead, so the limit itself still counts as valid.
    QTest::newRow("end gap the whole length") << 0.0 << -400.0 << true << 0 << QPointF() << 0.0;
    QTest::newRow("end gap longer") << 0.0 << -401.0 << true << 4 << QPointF(0, 0) << 400.0;
    // An end gap also applies to an open path, while an over-cut needs a closed one to run on
    // into.
    QTest::newRow("end gap on an open path") << 0.0 << -3.0 << false << 4 << QPointF(0, 3) << 397.0;
    QTest::newRow("over-cut on an open path") << 0.0 << 5.0 << false << 4 << QPointF(0, 0) << 400.0;
}

void TestCutPathCraft::overCutAndEndGap()
{
    QFETCH(double, opening);
    QFETCH(double, value);
    QFETCH(bool, closed);
    QFETCH(int, edges);
    QFETCH(QPointF, end);
    QFETCH(double, laserOn);
    const KEdgeChain chain = chainOf({line(0, 0, 100, 0), line(100, 0, 100, 100), line(100, 100, 0, 100),
                                      line(0, 100, 0, opening)},
                                     closed ? KEdgeChain::Closed : 0);
    KCraftMap craft;
    OverCutCraftInfo oc;
    oc.l = value;
    setCraftOverCut(craft, oc);
    const KCutPath path = chain.craftCutPath(craft);
    QCOMPARE(path.size(), edges);
    // An empty path has no last edge to look at.
    if (edges > 0)
        QVERIFY2(near(path.last().endPoint(), end, 1e-9), qPrintable(str(path.last().endPoint())));
    QVERIFY(qAbs(laserOnLength(path) - laserOn) < 1e-9);
    QCOMPARE(firstBreak(path), -1);
    // With the ends apart, the laser-off line has to come just before the over-cut edge, which is
    // the last one.
    if (opening > 0.01 && value > 0 && value < 400)
        QVERIFY(std::next(path.edges().rbegin())->hasFlag(KEdge::Link));
}

// A loop is made when the angle between the two edges stays under the greatest angle given. With
// 180 there is no corner at all, and NaN must not let one through.
void TestCutPathCraft::ringCut_data()
{
    QTest::addColumn<double>("opening"); // degrees between the two edges
    QTest::addColumn<double>("greatest");
    QTest::addColumn<bool>("loop");

    QTest::newRow("30 under 45") << 30.0 << 45.0 << true;
    QTest::newRow("90 over 45") << 90.0 << 45.0 << false;
    QTest::newRow("90 under 120") << 90.0 << 120.0 << true;
    QTest::newRow("straight under 179") << 180.0 << 179.0 << false;
    QTest::newRow("greatest not a number") << 30.0 << qnan << false;
}

void TestCutPathCraft::ringCut()
{
    QFETCH(double, opening);
    QFETCH(double, greatest);
    QFETCH(bool, loop);
    // An open polyline: along x to (10, 0), then back at the given opening.
    const double back = M_PI - qDegreesToRadians(opening);
    const QPointF corner(10, 0);
    // An opening of 30 degrees means that the second edge heads off at 150 degrees, almost back
    // along the first.
    const QPointF far = corner + 10 * unit(back);
    const KEdgeChain chain = chainOf({line(0, 0, 10, 0), KEdge::makeLine(corner, far)}, 0);
    KCraftMap craft;
    RingCutCraftInfo rc;
    rc.l = 2;
    rc.a = greatest;
    setCraftRingCut(craft, rc);
    const KCutPath path = chain.craftCutPath(craft);
    // The loop is written as a pair of edges flagged as curve control, not as edges to be followed
    // one by one.
    QCOMPARE(countFlag(path, KEdge::BezierControl), loop ? 2 : 0);
    if (!loop)
        return;
    const std::vector<KEdge> e = edgesOf(path);
    // The first line, the two control edges, and the second line.
    QCOMPARE(int(e.size()), 4);
    // The curve's handles lie 2 beyond the corner along the first edge and 2 before it along the
    // second, so the loop leaves and returns in the directions of the two edges.
    QVERIFY(near(e[1].startPoint(), QPointF(12, 0)));
    QVERIFY(near(e[1].endPoint(), corner - 2 * unit(back)));
    // The second control edge has no length and holds the end of the curve, which is the corner
    // itself.
    QVERIFY(near(e[2].startPoint(), corner) && e[2].length() == 0.0);
    // The first line ends at (10, 0) and the control edge starts at (12, 0), yet this isn't a
    // break, as control points don't lie on the path.
    QCOMPARE(firstBreak(path), -1);

    // A corner followed by a cooling point or a lead edge gets no loop.
    KCutPath cooled{line(0, 0, 10, 0), KEdge::makePoint(corner), KEdge::makeLine(corner, far)};
    cooled.edges().begin().operator++()->setFlag(KEdge::CoolPoint);
    // Calls the step directly on a hand-made path, with the same size and greatest angle that
    // produced a loop above.
    chain.applyRingCut(cooled, false, 2, greatest);
    QCOMPARE(countFlag(cooled, KEdge::BezierControl), 0);
}

// -1 stands for the lead-in, -2 for the lead-out, and a number from 0 up for a lead run inside the
// path. A run is marked as a whole, so -1 marks both edges 0 and 1.
void TestCutPathCraft::invalidLeadMarks_data()
{
    QTest::addColumn<QList<qint32>>("indices");
    QTest::addColumn<QList<int>>("marked"); // edge indices that get bit 6

    // Path: lead-in (2 edges) | cut | lead run 0 | cut | lead run 1 | cut |
    // lead run 2 | cut | lead-out.
    QTest::newRow("-1 0 2 -2") << QList<qint32>{-1, 0, 2, -2} << QList<int>{0, 1, 3, 7, 9};
    QTest::newRow("-2 alone") << QList<qint32>{-2} << QList<int>{9};
    QTest::newRow("inner run 1") << QList<qint32>{1} << QList<int>{5};
    // The path has inner runs 0 to 2; numbers beyond them must mark nothing.
    QTest::newRow("runs that do not exist") << QList<qint32>{7, 40} << QList<int>{};
    QTest::newRow("empty") << QList<qint32>{} << QList<int>{};
}

void TestCutPathCraft::invalidLeadMarks()
{
    QFETCH(QList<qint32>, indices);
    QFETCH(QList<int>, marked);
    KCutPath path;
    const quint16 L = KEdge::Lead;
    // The layout described with the data rows: the numbers in the marked column are indices into
    // this list.
    const QList<quint16> flags{L, L, 0, L, 0, L, 0, L, 0, L};
    for (int i = 0; i < flags.size(); ++i)
        path.append(line(i, 0, i + 1, 0, flags[i]));
    const KEdgeChain chain;
    chain.markInvalidLeads(path, indices);
    int i = 0;
    for (const KEdge &e : path) {
        // Compares both ways, so an edge that was marked without being asked for fails as well.
        QVERIFY2(e.hasFlag(KEdge::InvalidLead) == marked.contains(i), qPrintable(QString::number(i)));
        ++i;
    }
}

// Uses craft of several kinds together with a foreign key, to show that the one change made here
// is the removal of the marker.
void TestCutPathCraft::callerMapChangesOnlyLeadsAndMarker()
{
    const KEdgeChain chain = square(50);
    KCraftMap craft;
    setCraftStartPoint(craft, startAt(1, 0.5));
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    addCraftMicroJoint(craft, 0, 0.5, joint(1.0));
    setCraftLeadIn(craft, lead(2, M_PI_4, 0, 3));
    OverCutCraftInfo oc;
    oc.l = 2;
    setCraftOverCut(craft, oc);
    craft.insert(QStringLiteral("pclead"), QVariant());
    craft.insert(QStringLiteral("ownKey"), 42);
    // The expected map is copied before the call, as craftCutPath() changes the original in place.
    KCraftMap expected = craft;
    expected.remove(QStringLiteral("pclead"));
    chain.craftCutPath(craft);
    QCOMPARE(craft, expected);
}

void TestCutPathCraft::emptyAndPointChains()
{
    KCraftMap craft;
    setCraftLeadIn(craft, lead(1, M_PI_2, 5, 0));
    setCraftCoolPoint(craft, true);
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    addCraftMicroJoint(craft, 0, 0.5, joint(1.0));
    RingCutCraftInfo rc;
    rc.l = 2;
    rc.a = 170;
    setCraftRingCut(craft, rc);

    const KEdgeChain empty = chainOf({}, KEdgeChain::Closed);
    // Each chain gets its own copy, so that changes made by one call can't affect the next.
    KCraftMap copy = craft;
    // With nothing to cut there must be no lead or cooling point standing on its own.
    QVERIFY(empty.craftCutPath(copy).isEmpty());

    // A point: no ratios, so no joints or cooling points; the lead still goes on.
    const KEdgeChain point = chainOf({KEdge::makePoint(QPointF(3, 4))}, 0);
    copy = craft;
    const KCutPath path = point.craftCutPath(copy);
    // The lead and the point. The joint, the cooling point at the start and the ring cut add
    // nothing.
    QCOMPARE(path.size(), 2);
    QVERIFY(path.first().hasFlag(KEdge::Lead));
    QCOMPARE(firstBreak(path), -1);
}

// These maps need no exact result. Each row aims at a way in which values out of range or of the
// wrong type could upset the index or length arithmetic.
void TestCutPathCraft::hostileMapDoesNotCrash_data()
{
    QTest::addColumn<QString>("json");
    // The largest 32-bit index: adding 1 to it before checking the range would overflow.
    QTest::newRow("huge start index") << QStringLiteral(R"({"sp":{"idx":2147483647,"p":0.5}})");
    QTest::newRow("huge joint width")
        << QStringLiteral(R"({"mj":{},"edgeInfo":{"arr":[{"idx":1,"d":{"mjs":[{"pos":0.5,"d":{"l":1e300}}]}},{"idx":-4,"d":{"mjs":[{"pos":0.5,"d":{"l":1}}]}}]}})");
    QTest::newRow("wrong types") << QStringLiteral(R"({"sp":"x","li":[1],"oc":7,"edgeInfo":5,"invLead":{}})");
    // The list is unsorted, contains -1 twice and names -7, which stands for no lead.
    QTest::newRow("invalid leads out of order")
        << QStringLiteral(R"({"li":{"t":1,"a":1.5,"ll":2},"invLead":{"invLead":[-2,5,-7,-1,-1,0]}})");
    QTest::newRow("ring cut of zero size") << QStringLiteral(R"({"rc":{"l":0,"a":180}})");
}

void TestCutPathCraft::hostileMapDoesNotCrash()
{
    QFETCH(QString, json);
    const QJsonObject obj = QJsonDocument::fromJson(json.toUtf8()).object();
    KCraftMap craft;
    // The map is filled through the JSON reader, so the values meet the reading rules first and
    // the path code gets what they leave.
    craftMapFromJson(craft, obj);
    const KEdgeChain chain = square(10);
    const KCutPath path = chain.craftCutPath(craft);
    // A bad entry must not cost the contour itself: some path remains, it joins up, and its length
    // is a real number.
    QVERIFY(!path.isEmpty());
    QCOMPARE(firstBreak(path), -1);
    // isfinite() rejects both infinity and NaN, so a single bad coordinate that reached the length
    // would be noticed here.
    QVERIFY(std::isfinite(path.length()));
}

QTEST_GUILESS_MAIN(TestCutPathCraft)
#include "test_cutpathcraft.moc"
