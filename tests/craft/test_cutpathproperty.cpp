// Properties of the cut path with craft on random contours with random
// craft: the path is continuous, its laser-on length is what the craft adds
// and takes away, and applying the craft a second time gives the same path.
// The hostile round feeds numbers no dialog would allow (NaN, infinities,
// huge counts, edge indices past the contour) and expects defined paths.

#include "crafttestsupport.h"

#include "geometry/kcurvehelpers.h"

#include <QtMath>
#include <QtTest>

#include <limits>
#include <random>

using namespace crafttest;

namespace {

// Both tests draw from a fixed seed, so a failing round comes back on the next run of the same
// build. The draws form one sequence: adding, dropping or moving a single call changes every later
// contour and craft of that run. Another standard library may turn the same seed into other
// numbers.
struct Rng
{
    std::mt19937 gen;
    explicit Rng(unsigned seed) : gen(seed) {}
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); }
    int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(gen); }
    bool chance(double p) { return uniform(0, 1) < p; }
};

// A star-shaped contour of 3 to 30 vertices, some edges bulged into arcs.
KEdgeChain randomContour(Rng &rng, bool closed)
{
    // Callers rely on at least one edge: placeAt and the index draws would have nothing to point
    // at in an empty chain.
    const int n = rng.pick(3, 30);
    const bool clockwise = rng.chance(0.5);
    std::vector<QPointF> points;
    for (int i = 0; i < n; ++i) {
        // Each vertex stays inside its own sector of the turn, so the angles run in one direction.
        // With n = 4, vertex 1 lies between 99 and 171 degrees. Neighbours are at least a fifth of
        // a sector apart: 2.4 degrees at n = 30, which at radius 20 is still a chord of about
        // 0.84, so no edge comes near zero length.
        const double phi = (clockwise ? -1 : 1) * 2 * M_PI * (i + rng.uniform(0.1, 0.9)) / n;
        const double r = rng.uniform(20, 100);
        points.emplace_back(r * std::cos(phi), r * std::sin(phi));
    }
    std::vector<KEdge> edges;
    // An open contour has one edge fewer than it has vertices, and the modulo below wraps to point
    // 0 just for the closing edge.
    const int count = closed ? n : n - 1;
    for (int i = 0; i < count; ++i) {
        const QPointF a = points[size_t(i)];
        const QPointF b = points[size_t((i + 1) % n)];
        if (rng.chance(0.3)) {
            // The bulge is the tangent of a quarter of the sweep, so the largest value drawn,
            // 0.51, gives an arc of about 108 degrees. The sign decides which way it runs.
            const KBulgeArc bulged = bulgeToArc(a.x(), a.y(), b.x(), b.y(), rng.uniform(-0.5, 0.5) + 0.01);
            KEdge e = KEdge::makeArc(QPointF(bulged.cx, bulged.cy), bulged.r, bulged.a0, bulged.a1 - bulged.a0);
            // Join exactly: the next edge starts where the arc ends.
            if (i + 1 < count || !closed)
                points[size_t((i + 1) % n)] = e.endPoint();
            edges.push_back(e);
        } else {
            edges.push_back(KEdge::makeLine(a, b));
        }
    }
    // The computed end of an arc can miss point 0 by rounding, and the first edge has already been
    // built from that point. Moving the point would open a gap there, so a straight line replaces
    // the arc.
    if (closed && !edges.empty() && edges.back().isArc()) {
        // The closing arc must end on the first point.
        edges.back() = KEdge::makeLine(edges.back().startPoint(), edges.front().startPoint());
    }
    quint8 flags = 0;
    if (closed)
        flags |= KEdgeChain::Closed;
    // An open contour gets this flag whichever way its points run. On a closed one it agrees with
    // the direction of the angles.
    if (clockwise || !closed)
        flags |= KEdgeChain::Clockwise;
    if (closed && rng.chance(0.4))
        flags |= KEdgeChain::Negative;
    return chainOf(edges, flags);
}

// This is the test's own measure of a lead, worked out apart from the path code so that
// laserOnLengthAddsUp can compare the two.
double leadLength(const LeadCraftInfo &l)
{
    switch (l.t) {
    case 1:
        return std::abs(l.ll);
    case 2:
        // An arc over the chord al that sweeps 2a has the length a * al / sin(a). With a = 1 and
        // al = 2 that is 2 / 0.8415, about 2.38. The angle must not be zero, which randomLead's
        // range of 0.3 to 1.5 ensures.
        return l.a * l.al / std::sin(l.a);
    case 3:
        // A straight piece followed by an arc, the latter as radius times angle.
        return std::abs(l.ll) + l.al * l.a;
    default:
        return 0.0;
    }
}

// Kind 0 is among the draws and counts as zero length in leadLength, so contours without one or
// both leads are tested too.
LeadCraftInfo randomLead(Rng &rng)
{
    return lead(rng.pick(0, 3), rng.uniform(0.3, 1.5), rng.uniform(1, 5), rng.uniform(1, 5));
}

// Gives the distance from the chain's start to the start of each edge, without the total at the
// end. Lengths 5, 3 and 4 give 0, 5 and 8.
std::vector<double> edgeStarts(const KEdgeChain &chain)
{
    std::vector<double> s;
    double sum = 0;
    for (const KEdge &e : chain.edges) {
        s.push_back(sum);
        sum += e.length();
    }
    return s;
}

// Places (edge index, position) for distance f along the chain.
QPair<int, double> placeAt(const KEdgeChain &chain, double f)
{
    const std::vector<double> starts = edgeStarts(chain);
    int i = int(starts.size()) - 1;
    // Searches from the back for the last edge that starts at or before f. With starts 0, 5 and 8,
    // f = 6 gives edge 1 at position (6 - 5) / 3 = 0.333, and f = 5 gives edge 1 at 0 rather than
    // edge 0 at 1.
    while (i > 0 && starts[size_t(i)] > f)
        --i;
    const double len = chain.edges[size_t(i)].length();
    // The clamp keeps a distance past the end on the last edge at position 1, and absorbs rounding
    // at the edge ends.
    return qMakePair(i, std::clamp((f - starts[size_t(i)]) / len, 0.0, 1.0));
}

// The list must not be empty, as the upper index would then be -1.
double pick(Rng &rng, const QList<double> &values)
{
    return values[rng.pick(0, values.size() - 1)];
}

const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Any craft at all, numbers from a list of bad ones mixed with sane ones.
KCraftMap hostileCraft(Rng &rng, const KEdgeChain &chain)
{
    const QList<double> numbers{qnan, inf, -inf, 0.0, -1.0, 1e300, -1e300, 1e-12, 2.0, 0.5, 1e9};
    const int n = int(chain.edges.size());
    KCraftMap craft;
    if (rng.chance(0.7)) {
        StartPointCraftInfo sp;
        // Half of the indices lie on the contour or up to three outside it. The others are the
        // largest value the type holds, where adding one would overflow.
        sp.idx = rng.chance(0.5) ? rng.pick(-3, n + 3) : std::numeric_limits<qint32>::max();
        sp.p = rng.chance(0.5) ? rng.uniform(0, 1) : pick(rng, numbers);
        setCraftStartPoint(craft, sp);
    }
    // These two are inserted directly under their keys, whereas the length test goes through
    // setCraftLeadIn and setCraftLeadOut.
    for (const QString &key : {QStringLiteral("li"), QStringLiteral("lo")}) {
        if (!rng.chance(0.7))
            continue;
        LeadCraftInfo l = lead(rng.pick(0, 3), rng.chance(0.5) ? 1.0 : pick(rng, numbers),
                               rng.chance(0.5) ? 3.0 : pick(rng, numbers), rng.chance(0.5) ? 2.0 : pick(rng, numbers),
                               rng.chance(0.3));
        craft.insert(key, QVariant::fromValue(l));
    }
    if (rng.chance(0.7)) {
        MicroJointCraftInfo mj;
        mj.aa = pick(rng, numbers);
        mj.al = pick(rng, numbers);
        setCraftMicroJoint(craft, mj);
    }
    const int joints = rng.pick(0, 6);
    for (int k = 0; k < joints; ++k) {
        // Most joints land on a real edge so that they reach the gap code, and the rest point up
        // to five edges outside the contour.
        const int idx = rng.chance(0.7) ? rng.pick(0, n - 1) : rng.pick(-5, n + 5);
        const double pos = rng.chance(0.7) ? rng.uniform(0, 1) : pick(rng, numbers);
        const double width = rng.chance(0.5) ? rng.uniform(0, 10) : pick(rng, numbers);
        addCraftMicroJoint(craft, idx, pos,
                           joint(width, lead(rng.pick(0, 3), pick(rng, numbers), pick(rng, numbers),
                                             pick(rng, numbers)),
                                 rng.chance(0.5)));
        if (rng.chance(0.5))
            addCraftCoolPoint(craft, rng.pick(-2, n + 2), rng.chance(0.7) ? rng.uniform(0, 1) : pick(rng, numbers));
    }
    if (rng.chance(0.5))
        setCraftCoolPoint(craft, rng.chance(0.5));
    if (rng.chance(0.6)) {
        OverCutCraftInfo oc;
        oc.b = rng.chance(0.4);
        oc.l = rng.chance(0.5) ? rng.uniform(-50, 50) : pick(rng, numbers);
        setCraftOverCut(craft, oc);
    }
    if (rng.chance(0.4)) {
        RingCutCraftInfo rc;
        rc.n = rng.chance(0.5);
        rc.l = rng.chance(0.5) ? 1.0 : pick(rng, numbers);
        rc.a = rng.chance(0.5) ? 120.0 : pick(rng, numbers);
        setCraftRingCut(craft, rc);
    }
    // The list may be empty and may hold negative, repeated or too large entries.
    if (rng.chance(0.4)) {
        InvaildLeadCraftInfo inv;
        for (int k = rng.pick(0, 5); k > 0; --k)
            inv.invLead.append(rng.pick(-4, 6));
        setCraftInvalidLead(craft, inv);
    }
    if (rng.chance(0.3))
        craft.insert(QStringLiteral("pclead"), QVariant());
    // The amount takes either sign. The key this sets also matters after the call, when the size
    // bound of the hostile test is worked out.
    if (rng.chance(0.3)) {
        CompensateCraftInfo cs;
        cs.l = rng.chance(0.6) ? rng.uniform(-30, 30) : pick(rng, numbers);
        cs.r = rng.chance(0.5);
        setCraftCompensate(craft, cs);
    }
    return craft;
}

} // namespace

// Qt Test calls initTestCase before the other slots and runs the rest in the order declared. The
// slot ending in _data fills the table for the test of the same name.
class TestCutPathProperty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laserOnLengthAddsUp_data();
    void laserOnLengthAddsUp();
    void hostileCraftGivesDefinedPaths();
};

// The handler holds for the whole process, so it silences both tests. Failed checks are reported
// by Qt Test itself and still show.
void TestCutPathProperty::initTestCase()
{
    // The drop warnings of the hostile round are expected by the hundred.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// The mode number picks the branch in the test and is also part of its seed, so renumbering a row
// changes its random contours.
void TestCutPathProperty::laserOnLengthAddsUp_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("joints, cooling points, start and leads") << 0;
    QTest::newRow("over-cut") << 1;
    QTest::newRow("end gap") << 2;
    QTest::newRow("multi-turn over joints and cooling points") << 3;
}

// Expected starts as the plain contour length, and each craft adds or subtracts its share as it is
// set. The result is then compared with the length measured on the path.
void TestCutPathProperty::laserOnLengthAddsUp()
{
    QFETCH(int, mode);
    Rng rng(1000u + unsigned(mode));
    for (int round = 0; round < 300; ++round) {
        const bool closed = mode == 1 || rng.chance(0.75);
        const KEdgeChain chain = randomContour(rng, closed);
        const double L = chain.length;
        KCraftMap craft;
        double expected = L;

        // Start point somewhere in the middle of the contour's length.
        const double startAt = rng.uniform(0.2, 0.8) * L;
        // An open contour gets no start point record, although startAt is drawn for it as well.
        if (closed) {
            const auto sp = placeAt(chain, startAt);
            StartPointCraftInfo rec;
            rec.idx = sp.first;
            rec.p = sp.second;
            setCraftStartPoint(craft, rec);
        }
        const LeadCraftInfo li = randomLead(rng);
        const LeadCraftInfo lo = randomLead(rng);
        setCraftLeadIn(craft, li);
        setCraftLeadOut(craft, lo);
        expected += leadLength(li) + leadLength(lo);

        // Joints in disjoint windows that keep clear of the start point and
        // of the contour's ends.
        const int joints = mode == 1 || mode == 2 ? 0 : rng.pick(0, 4);
        // Each joint adds 0.03, which covers two gap ends off by up to 0.011 each, 0.022 together.
        // Four joints allow about 0.12.
        double tolerance = 1e-6;
        if (joints > 0)
            setCraftMicroJoint(craft, MicroJointCraftInfo());
        for (int k = 0; k < joints; ++k) {
            // A gap begins within 10 to 50 percent of its window and is at most a quarter of it
            // wide, so it ends by 75 percent and cannot meet the next. With L = 200 and two
            // joints, the first gap lies between 10 and 53 and the second begins at 110 or later.
            const double window = L / joints;
            const double width = rng.uniform(0.5, std::min(3.0, window / 4));
            const double from = k * window + rng.uniform(0.1, 0.5) * window;
            if (closed && from - 1.0 < startAt && startAt < from + width + 1.0)
                continue;
            const auto at = placeAt(chain, from);
            const LeadCraftInfo ld = randomLead(rng);
            addCraftMicroJoint(craft, at.first, at.second, joint(width, ld));
            // A joint takes its width out of the cut and adds its own lead. In mode 3 the joints
            // are set all the same but must leave the length untouched.
            if (mode != 3)
                expected += leadLength(ld) - width;
            // A gap's ends snap within 0.011 of an edge end.
            tolerance += 0.03;
        }
        // Cooling points must not change the laser-on length, so expected stays as it is.
        for (int k = rng.pick(0, 3); k > 0; --k)
            addCraftCoolPoint(craft, rng.pick(0, int(chain.edges.size()) - 1), rng.uniform(0, 1));
        setCraftCoolPoint(craft, rng.chance(0.5));

        OverCutCraftInfo oc;
        if (mode == 1) {
            oc.l = rng.uniform(0.5, L * 0.9);
            expected += oc.l;
            setCraftOverCut(craft, oc);
        } else if (mode == 2) {
            oc.l = -rng.uniform(0.5, L * 0.9);
            expected += oc.l;
            setCraftOverCut(craft, oc);
        } else if (mode == 3) {
            oc.b = true;
            // The first lap is already in expected, so three turns add 2 * L. On an open contour
            // the turns must add nothing.
            const int turns = rng.pick(1, 3);
            oc.l = turns;
            if (closed)
                expected += (turns - 1) * L;
            setCraftOverCut(craft, oc);
        }

        // craftCutPath takes the map by reference and may change it. The second call below gets
        // the map as the first one left it, so it also checks that such changes do not alter the
        // path.
        KCraftMap work = craft;
        const KCutPath path = chain.craftCutPath(work);
        const QByteArray where = "round " + QByteArray::number(round);
        QVERIFY2(firstBreak(path) == -1, where.constData());
        const double got = laserOnLength(path);
        QVERIFY2(std::abs(got - expected) <= tolerance,
                 qPrintable(QStringLiteral("%1: laser-on %2, expected %3").arg(round).arg(got, 0, 'g', 12)
                                .arg(expected, 0, 'g', 12)));
        // The same craft a second time gives the same path.
        QVERIFY2(chain.craftCutPath(work) == path, where.constData());
    }
}

// No length is predicted here. A path must be unbroken, finite, bounded in size and the same when
// computed again.
void TestCutPathProperty::hostileCraftGivesDefinedPaths()
{
    Rng rng(77);
    for (int round = 0; round < 1500; ++round) {
        const KEdgeChain chain = randomContour(rng, rng.chance(0.7));
        KCraftMap craft = hostileCraft(rng, chain);
        const KCutPath path = chain.craftCutPath(craft);
        const QByteArray where = "round " + QByteArray::number(round);
        // The key was inserted in about a third of the rounds, and craftCutPath must have removed
        // it from the caller's map.
        QVERIFY2(!craft.contains(QStringLiteral("pclead")), where.constData());
        // Prints the craft before the checks below fail and leave the test. The default message
        // handler has to come back first, or the output would be swallowed by the one from
        // initTestCase.
        if (firstBreak(path) != -1 || !std::isfinite(path.length())) {
            qInstallMessageHandler(nullptr);
            qDebug() << craftMapToJson(craft) << chain.flags << firstBreak(path);
            for (const QString &l : dump(path))
                qDebug().noquote() << l;
        }
        QVERIFY2(firstBreak(path) == -1, where.constData());
        QVERIFY2(std::isfinite(path.length()), where.constData());
        // Bounded: at most the turn limit of laps, each with its extras.
        // Square-corner compensation turns arcs into their sampled lines.
        size_t contourEdges = chain.edges.size();
        // The larger of the two counts is taken, so the bound never drops below that of the plain
        // contour.
        if (craft.contains(QStringLiteral("cs")))
            contourEdges = std::max(contourEdges, chain.compensated(craftCompensate(craft), 0.001).size());
        // A contour of 4 edges may have 4 * 3 + 40 = 52 path edges per lap, times the turn limit
        // plus two.
        QVERIFY2(path.size() <= (KCraftLimits::maxMultiCircleTurns + 2) * (int(contourEdges) * 3 + 40),
                 where.constData());
        QVERIFY2(chain.craftCutPath(craft) == path, where.constData());
    }
}

// Runs with a QCoreApplication and no GUI. The moc include must follow, since the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestCutPathProperty)
#include "test_cutpathproperty.moc"
