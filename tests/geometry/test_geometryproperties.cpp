// Properties over many random line/arc paths (fixed seeds): reversing twice,
// moving there and back, discretising then measuring, cutting and joining,
// and direction-free areal tests.

#include "kcutpath.h"
#include "klinehelpers.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// Number of random paths drawn by each test that loops to this bound; the areal test has its own
// count of 100 stars. A lower value keeps the first paths the same, since each test's generator
// starts from a constant.
constexpr int kPaths = 300;

double distanceBetween(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// generateDouble lies in [0, 1), so lo can come up while hi is meant as an open end. Each call
// takes the next number from the generator, so adding or removing a draw changes all that is drawn
// after it under the same seed.
double uniform(QRandomGenerator& rng, double lo, double hi)
{
    return lo + (hi - lo) * rng.generateDouble();
}

// A connected run of lines and arcs with random flags, turning freely.
KCutPath randomPath(QRandomGenerator& rng)
{
    KCutPath path;
    QPointF at(uniform(rng, -500, 500), uniform(rng, -500, 500));
    double heading = uniform(rng, -M_PI, M_PI);
    // 1 to 12 edges, so the path is never empty and the tests may ask for its end points and last
    // edge.
    const int edges = 1 + int(rng.bounded(12));
    for (int i = 0; i < edges; ++i) {
        KEdge e;
        if (rng.bounded(2) == 0) {
            const double len = uniform(rng, 0.01, 60);
            const QPointF to = at + len * QPointF(std::cos(heading), std::sin(heading));
            e = KEdge::makeLine(at, to);
        } else {
            const double r = uniform(rng, 0.5, 120);
            // Either direction, from 0.05 rad up to nearly a whole circle, so an arc may end close
            // to where it started.
            const double sweep = (rng.bounded(2) ? 1 : -1) * uniform(rng, 0.05, 2 * M_PI);
            // Centre to the left of the heading for a ccw arc, right for cw.
            const double toCentre = heading + (sweep > 0 ? M_PI / 2 : -M_PI / 2);
            // The centre lies at right angles to the heading, which makes the arc leave along it.
            // With at (0, 0), heading 0, r 10 and a ccw sweep the centre is (0, 10), and the start
            // angle below becomes atan2(-10, 0) = -pi/2, which points back to (0, 0).
            const QPointF c = at + r * QPointF(std::cos(toCentre), std::sin(toCentre));
            // Adding 0, 1 or 2 whole turns keeps the start point but gives start angles outside
            // -pi to pi, so the path code meets those too.
            const double start = std::atan2(at.y() - c.y(), at.x() - c.x()) + 2 * M_PI * int(rng.bounded(3));
            e = KEdge::makeArc(c, r, start, sweep);
        }
        // The mask leaves even values from 0 to 510, so bit 0 stays as makeLine or makeArc set it
        // while bits 1 to 8 vary.
        e.setFlags(quint16(e.flags() | (rng.bounded(512) & ~1u)));
        path.append(e);
        // The next edge starts from the end the edge itself reports, so joints agree up to
        // rounding and the run stays connected.
        at = e.endPoint();
        heading = e.endTangentAngle() + uniform(rng, -1.5, 1.5);
    }
    return path;
}

// Kind and flags must match exactly, ends and length within tol. The length tells apart arcs that
// share both ends: on radius 10 a quarter is 15.7 long, the rest of the circle 47.1. Start angles
// are not compared, so whole turns in them do not matter.
bool sameEdge(const KEdge& a, const KEdge& b, double tol)
{
    return a.isArc() == b.isArc() && a.flags() == b.flags() && distanceBetween(a.startPoint(), b.startPoint()) <= tol
        && distanceBetween(a.endPoint(), b.endPoint()) <= tol && std::fabs(a.length() - b.length()) <= tol;
}

bool samePath(const KCutPath& a, const KCutPath& b, double tol)
{
    // Equal sizes are needed before the loop, which moves through b without checking for its end.
    if (a.size() != b.size())
        return false;
    auto it = b.begin();
    for (const KEdge& e : a)
        if (!sameEdge(e, *it++, tol))
            return false;
    return true;
}

// Star-shaped closed contour around the origin: it never crosses itself.
KCutPath randomStar(QRandomGenerator& rng)
{
    // 5 to 24 vertices put neighbours at most 72 degrees apart. With radii of at least 20 the
    // contour stays at least 20 * cos(36°), about 16, from the origin, so the origin is clearly
    // inside.
    const int n = 5 + int(rng.bounded(20));
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = uniform(rng, 20, 100);
        pts << QPointF(r * std::cos(a), r * std::sin(a));
    }
    pts << pts.first();
    return KCutPath::fromPolyline(pts);
}

} // namespace

// Each slot seeds its own generator, so it draws the same sequence whether run alone or with the
// others. Where a check prints the index i, that number leads back to the failing path.
class TestGeometryProperties : public QObject
{
    Q_OBJECT

private slots:
    void reverseTwice();
    void translateAndRotateThereAndBack();
    void discretiseThenMeasure_data();
    void discretiseThenMeasure();
    void cutAndJoin();
    void positionsLieOnThePath();
    void directionFreeArealTests();
};

// One reversal must swap the ends and keep the length; the second must bring back edge order,
// kinds and flags as well, because samePath compares them.
void TestGeometryProperties::reverseTwice()
{
    QRandomGenerator rng(1001);
    for (int i = 0; i < kPaths; ++i) {
        const KCutPath p = randomPath(rng);
        const KCutPath r = p.reversed();
        QVERIFY(distanceBetween(r.startPoint(), p.endPoint()) < 1e-9);
        QVERIFY(distanceBetween(r.endPoint(), p.startPoint()) < 1e-9);
        QVERIFY(std::fabs(r.length() - p.length()) < 1e-9);
        QVERIFY2(samePath(r.reversed(), p, 1e-9), qPrintable(QString::number(i)));
    }
}

// Undoing a move brings back the path only up to rounding, hence the tolerances; rotation goes
// through sines and cosines and gets the wider 1e-8. Angles up to two turns either way are
// covered.
void TestGeometryProperties::translateAndRotateThereAndBack()
{
    QRandomGenerator rng(2002);
    for (int i = 0; i < kPaths; ++i) {
        const KCutPath p = randomPath(rng);
        const double dx = uniform(rng, -1e4, 1e4);
        const double dy = uniform(rng, -1e4, 1e4);
        QVERIFY2(samePath(p.translated(dx, dy).translated(-dx, -dy), p, 1e-9), qPrintable(QString::number(i)));
        const double cx = uniform(rng, -100, 100);
        const double cy = uniform(rng, -100, 100);
        const double deg = uniform(rng, -720, 720);
        const KCutPath back = p.rotated(cx, cy, deg).rotated(cx, cy, -deg);
        QVERIFY2(samePath(back, p, 1e-8), qPrintable(QString::number(i)));
        // Moved paths keep their measures.
        const KCutPath moved = p.translated(dx, dy).rotated(cx, cy, deg);
        QVERIFY(std::fabs(moved.length() - p.length()) < 1e-8);
        const QRectF a = cutPathExtent(p);
        // Extents are compared for the translation alone, since turning a path changes the width
        // and height of its upright box.
        const QRectF b = cutPathExtent(p.translated(dx, dy));
        QVERIFY(std::fabs(a.width() - b.width()) < 1e-8 && std::fabs(a.height() - b.height()) < 1e-8);
    }
}

void TestGeometryProperties::discretiseThenMeasure_data()
{
    QTest::addColumn<double>("tol");
    QTest::newRow("0.05") << 0.05;
    QTest::newRow("0.01") << 0.01;
    QTest::newRow("0.001") << 0.001;
}

// Checks the discretised path edge by edge against each edge discretised alone, adding up the
// length lost to chords, then compares the total, the sampled point sequences and the extent.
void TestGeometryProperties::discretiseThenMeasure()
{
    QFETCH(double, tol);
    QRandomGenerator rng(3003);
    for (int i = 0; i < kPaths; ++i) {
        const KCutPath p = randomPath(rng);
        const KCutPath d = p.discretized(tol);
        QVERIFY(distanceBetween(d.startPoint(), p.startPoint()) < 1e-9);
        QVERIFY(distanceBetween(d.endPoint(), p.endPoint()) < 1e-9);
        // Chords are never longer than their arcs, and with a sagitta of at
        // most tol on a radius r they lose at most a fraction 2 tol / r.
        double lost = 0.0;
        // Runs through d across all edges of p, so the pieces of the whole path must be those of
        // its edges, in order and exactly equal.
        auto piece = d.begin();
        for (const KEdge& e : p) {
            const KCutPath pieces = e.discretized(tol);
            double chords = 0.0;
            bool good = true;
            for (const KEdge& c : pieces) {
                good = good && *piece++ == c && !c.isArc();
                chords += c.length();
                if (e.isArc()) {
                    // Vertices on the circle; chord middles within tol of it.
                    const QPointF mid = (c.startPoint() + c.endPoint()) / 2;
                    good = good && std::fabs(distanceBetween(c.startPoint(), e.centre()) - e.radius()) < 1e-9;
                    good = good && e.radius() - distanceBetween(mid, e.centre()) <= tol + 1e-9;
                }
            }
            QVERIFY2(good, qPrintable(QString::number(i)));
            QVERIFY(chords <= e.length() + 1e-9);
            // For a chord of half angle x the sagitta is about r x²/2 and the lost fraction about
            // x²/6, a third of sagitta over r. With r 10 and tol 0.05 that is about 0.17 %, well
            // under the 1 % allowed here.
            if (e.isArc())
                QVERIFY(e.length() - chords <= e.length() * 2 * tol / e.radius() + 1e-9);
            lost += e.length() - chords;
        }
        // Pieces left over here would mean that the path added chords which none of its edges
        // produced.
        QVERIFY(piece == d.end());
        // The sampled sequences hold exactly the pieces' start points and the
        // last piece's end point.
        const KGeoLinestring ls = p.sampledLinestring(tol);
        const KGeoRing ring = p.sampledRing(tol);
        const QPolygonF poly = p.toPolygon(tol);
        QCOMPARE(int(ls.size()), d.size() + 1);
        QCOMPARE(int(ring.size()), d.size() + 1);
        QCOMPARE(poly.size(), d.size() + 1);
        int k = 0;
        bool same = true;
        for (const KEdge& c : d) {
            const QPointF s = c.startPoint();
            // Compared without a tolerance: the sequences must hold the same doubles as the
            // pieces, not nearby ones.
            same = same && ls[k].get<0>() == s.x() && ls[k].get<1>() == s.y();
            same = same && ring[k].get<0>() == s.x() && ring[k].get<1>() == s.y();
            same = same && poly[k] == s;
            ++k;
        }
        QVERIFY2(same, qPrintable(QString::number(i)));
        QCOMPARE(poly.last(), d.last().endPoint());
        QVERIFY(ls.back().get<0>() == d.last().endPoint().x() && ls.back().get<1>() == d.last().endPoint().y());
        QVERIFY(std::fabs(p.length() - d.length() - lost) < 1e-8);
        // The sampled extent lies within the exact one.
        const QRectF exact = cutPathExtent(p).adjusted(-1e-9, -1e-9, 1e-9, 1e-9);
        const QRectF sampled = cutPathExtent(d);
        // QRectF::contains returns false for a null rectangle, so one without width and height is
        // accepted separately.
        QVERIFY(exact.contains(sampled) || sampled.isNull());
        // A chord may fall short of the arc's extreme by up to tol on each of two opposite sides,
        // so at tol 0.05 the box may be 0.1 narrower.
        QVERIFY(sampled.width() >= exact.width() - 2 * tol - 1e-6 && sampled.height() >= exact.height() - 2 * tol - 1e-6);
    }
}

void TestGeometryProperties::cutAndJoin()
{
    QRandomGenerator rng(4004);
    for (int i = 0; i < kPaths; ++i) {
        const KCutPath p = randomPath(rng);
        const double total = p.length();
        // No edge is shorter than about 0.01, so the range for the cut is not reversed even for a
        // path of one short line.
        const double d = uniform(rng, 0.01, total);
        const KCutPath head = p.headTo(d);
        const KCutPath tail = p.tailFrom(d);
        QVERIFY2(std::fabs(head.length() - std::min(d, total)) < 1e-7, qPrintable(QString::number(i)));
        // A cut at the very end may leave no tail, and then there is no joint to compare.
        if (!tail.isEmpty()) {
            QVERIFY(std::fabs(head.length() + tail.length() - total) < 1e-7);
            QVERIFY(distanceBetween(head.endPoint(), tail.startPoint()) < 1e-7);
        }
        // Stepping d from the start of edge 0 must end where headTo(d) ends, so two separate ways
        // to walk the path are held against each other.
        int index = 0;
        double offset = 0;
        const KCutPath walked = p.stepAlong(index, offset, d);
        QVERIFY(std::fabs(walked.length() - d) < 1e-6);
        QVERIFY(distanceBetween(walked.endPoint(), head.endPoint()) < 1e-6);
    }
}

void TestGeometryProperties::positionsLieOnThePath()
{
    QRandomGenerator rng(5005);
    for (int i = 0; i < kPaths; ++i) {
        const KCutPath p = randomPath(rng);
        const double t = rng.generateDouble();
        const KCutPathPosition pos = p.positionAtRatio(t);
        QVERIFY(pos.found);
        // The position's point lies on its edge, found again by projection.
        const KEdge& e = pos.edge.length() > 0 ? pos.edge : p.last();
        const KEdgeProjection pr = e.projectPoint(pos.point, 1e-3);
        QVERIFY2(pr.found || distanceBetween(pos.point, e.endPoint()) < 1e-6, qPrintable(QString::number(i)));
        // Nearest position of a point on the path is at that point.
        const KCutPathPosition near = p.nearestPosition(pos.point);
        // Only the point is compared, not the edge: a random path may cross itself, and then
        // another edge is an equally good answer.
        if (near.found)
            QVERIFY2(distanceBetween(near.point, pos.point) < 1e-3, qPrintable(QString::number(i)));
    }
}

void TestGeometryProperties::directionFreeArealTests()
{
    QRandomGenerator rng(6006);
    for (int i = 0; i < 100; ++i) {
        const KCutPath star = randomStar(rng);
        const KCutPath rev = star.reversed();
        // A plain signed area sum would change sign with the direction, so this holds only if
        // area() does not depend on it.
        QVERIFY(std::fabs(star.area() - rev.area()) < 1e-9);
        for (int k = 0; k < 20; ++k) {
            // Points reach 110 while the stars end at 100, so both inside and outside points come
            // up.
            const QPointF p(uniform(rng, -110, 110), uniform(rng, -110, 110));
            QCOMPARE(star.containsPoint(p), rev.containsPoint(p));
            // A lead from the contour's first vertex towards p.
            const KCutPath lead = KCutPath::fromPolyline({star.startPoint(), p});
            // Read as DE-9IM masks, the first asks that the interiors share a line and the lead's
            // interior does not leave the star, the second that the interiors do not meet. The
            // answer itself is not fixed here, only that both directions agree.
            for (const char* mask : {"1*****F**", "F*2******"})
                QCOMPARE(KCutPath::relate(star, mask, lead, 0.05, 0.05), KCutPath::relate(rev, mask, lead, 0.05, 0.05));
            QCOMPARE(KCutPath::within(lead, star), KCutPath::within(lead, rev));
        }
        // The origin is inside every star, in both directions.
        QVERIFY(star.containsPoint(QPointF(0, 0)));
        QVERIFY(rev.containsPoint(QPointF(0, 0)));
        // A lead from a vertex to the origin follows a radius, which in a star-shaped contour
        // stays inside, so here the answer must be true.
        QVERIFY(KCutPath::relate(star, "1*****F**", KCutPath::fromPolyline({star.startPoint(), QPointF(0, 0)}), 0.05, 0.05));
        QVERIFY(KCutPath::relate(rev, "1*****F**", KCutPath::fromPolyline({star.startPoint(), QPointF(0, 0)}), 0.05, 0.05));
    }
}

// Makes no application object, so a slot that needs one would need another main macro. The moc
// include has to stay because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestGeometryProperties)
#include "test_geometryproperties.moc"
