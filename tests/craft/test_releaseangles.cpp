// Release angles and reverse angles (fillets) at the line-line corners of an
// edge chain: the square of the examples, the corner window, the start
// corner, arcs, short and long edges, and random polylines whose treated
// paths must stay connected.

#include "craft/kedgechain.h"
#include "craft/kreleaseangle.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fills the edges directly instead of through build, so short and zero-length edges stay in, and
// length and area are not set. The flags are taken as given: for a closed chain the caller must
// repeat the first point at the end.
KEdgeChain polylineChain(const QList<QPointF> &points, bool closed, bool clockwise = false, bool inner = false)
{
    KEdgeChain chain;
    for (int i = 0; i + 1 < points.size(); ++i)
        chain.edges.push_back(KEdge::makeLine(points.at(i), points.at(i + 1)));
    chain.setFlag(KEdgeChain::Closed, closed);
    chain.setFlag(KEdgeChain::Clockwise, clockwise);
    chain.setFlag(KEdgeChain::Negative, inner);
    return chain;
}

// The square of side 20, counter-clockwise from (0, 0).
KEdgeChain square(bool clockwise = false)
{
    // The same corners in the opposite order, with the flag to match, so that angles measured on
    // the inside remain 90 degrees.
    if (clockwise)
        return polylineChain({{0, 0}, {0, 20}, {20, 20}, {20, 0}, {0, 0}}, true, true);
    return polylineChain({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, true);
}

bool near(const QPointF &a, const QPointF &b, double tol = 1e-9) { return QLineF(a, b).length() <= tol; }

// Every edge starts where the one before ends.
bool connected(const KCutPath &path)
{
    // Looks at neighbours only. That the last edge of a closed path meets the first is not
    // covered, and an empty path counts as connected.
    const KEdge *prev = nullptr;
    for (const KEdge &e : path) {
        if (prev && !near(prev->endPoint(), e.startPoint(), 1e-7))
            return false;
        prev = &e;
    }
    return true;
}

// Counts arcs already in the chain as well as new ones, so callers subtract those they put in.
int arcs(const KCutPath &path)
{
    int n = 0;
    for (const KEdge &e : path)
        n += e.isArc() ? 1 : 0;
    return n;
}

} // namespace

// The data rows and the tests share one class so that both corner treatments can run through the
// same cases by way of a member pointer.
class TestReleaseAngles : public QObject
{
    Q_OBJECT

private slots:
    // The angle is measured on the material side. For an outer counter-clockwise contour it is 180
    // minus the left turn, so 90 left gives 90 and 90 right gives 270. Either clockwise direction
    // or a hole swaps the side, turning 90 into 270.
    void cornerAngles_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::addColumn<bool>("clockwise");
        QTest::addColumn<QPointF>("turnTo");
        QTest::addColumn<double>("angle");
        // From (0, 0) to (10, 0), then on to turnTo.
        QTest::newRow("left turn, outer ccw") << false << false << QPointF(10, 10) << 90.0;
        QTest::newRow("right turn, outer ccw") << false << false << QPointF(10, -10) << 270.0;
        QTest::newRow("left turn, outer cw") << false << true << QPointF(10, 10) << 270.0;
        QTest::newRow("left turn, hole ccw") << true << false << QPointF(10, 10) << 270.0;
        QTest::newRow("straight on") << false << false << QPointF(20, 0) << 180.0;
        // The way back rises 0.5 over 10, so the angle is atan(0.05), about 2.86 degrees.
        QTest::newRow("sharp") << false << false << QPointF(0, 0.5) << 2.862405226111748;
        // The turn is a right angle, but an edge of 0.0005 is too short to give a direction and
        // the corner counts as straight.
        QTest::newRow("short edge") << false << false << QPointF(10, 0.0005) << 180.0;
    }

    void cornerAngles()
    {
        QFETCH(bool, inner);
        QFETCH(bool, clockwise);
        QFETCH(QPointF, turnTo);
        QFETCH(double, angle);
        const KEdge a = KEdge::makeLine(QPointF(0, 0), QPointF(10, 0));
        const KEdge b = KEdge::makeLine(QPointF(10, 0), turnTo);
        QVERIFY2(std::fabs(cornerAngleDegrees(inner, clockwise, a, b) - angle) < 1e-6,
                 qPrintable(QString::number(cornerAngleDegrees(inner, clockwise, a, b))));
    }

    // The four corners of 90 degrees lie inside the window of 80 to 100, so four sides and four
    // loops make 8 edges. Both directions must give the same shape.
    void releaseSquare()
    {
        for (bool clockwise : {false, true}) {
            const KCutPath p = square(clockwise).withReleaseAngles(2, 80, 100, false);
            QCOMPARE(p.size(), 8);
            QVERIFY(connected(p));
            QVERIFY(p.first().isArc()); // the path starts at the start corner's loop
            const QList<QPointF> corners = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
            for (const KEdge &e : p) {
                if (e.isArc()) {
                    QCOMPARE(e.flags(), quint16(KEdge::Arc));
                    QCOMPARE(e.radius(), 2.0);
                    // A loop covers what the corner does not: 360 - 90 = 270 degrees.
                    QVERIFY(std::fabs(std::fabs(e.sweep()) - 1.5 * kPi) < 1e-9);
                    bool onCorner = false;
                    for (const QPointF &c : corners)
                        onCorner = onCorner || near(e.centre(), c);
                    QVERIFY(onCorner);
                    // The loop goes round the outside: its middle lies outside the square.
                    const QPointF mid = e.subEdgeByRatio(0.5, 0.5).startPoint();
                    QVERIFY2(mid.x() < 0 || mid.x() > 20 || mid.y() < 0 || mid.y() > 20,
                             qPrintable(QString("%1 %2").arg(mid.x()).arg(mid.y())));
                } else {
                    // Each side loses the radius at both ends: 20 - 2 - 2 = 16.
                    QVERIFY(std::fabs(e.length() - 16.0) < 1e-9);
                }
            }
            // Checks the join of last and first edge, which connected does not look at.
            QVERIFY(near(p.first().startPoint(), p.last().endPoint(), 1e-7));
        }
    }

    // A fillet at a right angle cuts back radius / tan(45 degrees) on each side, here 2, so the
    // sides again keep 16. The arc turns through 180 - 90 = 90 degrees.
    void filletSquare()
    {
        for (bool clockwise : {false, true}) {
            const KCutPath p = square(clockwise).withReverseAngles(2, 80, 100, false);
            QCOMPARE(p.size(), 8);
            QVERIFY(connected(p));
            QVERIFY(p.first().isArc());
            for (const KEdge &e : p) {
                if (e.isArc()) {
                    QCOMPARE(e.radius(), 2.0);
                    QVERIFY(std::fabs(std::fabs(e.sweep()) - kPi / 2) < 1e-9);
                    // Tangent to the sides: its centre lies 2 inside both of them.
                    const QPointF c = e.centre();
                    // The smaller of the two values is the distance to the nearer side, so one
                    // check serves all four corners.
                    QVERIFY(std::fabs(std::min(c.x(), 20 - c.x()) - 2) < 1e-9);
                    QVERIFY(std::fabs(std::min(c.y(), 20 - c.y()) - 2) < 1e-9);
                } else {
                    QVERIFY(std::fabs(e.length() - 16.0) < 1e-9);
                }
            }
        }
    }

    // Kind 0 is the closed square, 1 the same points as an open chain, 2 an empty chain and 3 a
    // line followed by an arc. The last column is the number of corners that must be changed.
    void cornersLeftSharp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<bool>("skipStart");
        QTest::addColumn<int>("treated");
        QTest::newRow("skip the start corner") << 0 << 2.0 << 80.0 << 100.0 << true << 3;
        // Both limits are exclusive: a corner of 90 degrees is outside a window that begins or
        // ends at 90.
        QTest::newRow("angle equal to the minimum") << 0 << 2.0 << 90.0 << 100.0 << false << 0;
        QTest::newRow("angle equal to the maximum") << 0 << 2.0 << 80.0 << 90.0 << false << 0;
        QTest::newRow("radius longer than the edges") << 0 << 25.0 << 80.0 << 100.0 << false << 0;
        // Two corners take 9 + 9 = 18 from a side of 20, so all four fit.
        QTest::newRow("two corners on each edge") << 0 << 9.0 << 80.0 << 100.0 << false << 4;
        // 11 + 11 exceed a side: each side takes one corner, the second test
        // seeing what the first left.
        QTest::newRow("one corner on each edge") << 0 << 11.0 << 80.0 << 100.0 << false << 2;
        QTest::newRow("radius zero") << 0 << 0.0 << 80.0 << 100.0 << false << 0;
        QTest::newRow("radius negative") << 0 << -2.0 << 80.0 << 100.0 << false << 0;
        QTest::newRow("radius not a number") << 0 << std::numeric_limits<double>::quiet_NaN() << 80.0 << 100.0 << false << 0;
        // The ends meet at (0, 0), but without the closed flag that point is no corner, which
        // leaves three.
        QTest::newRow("open polyline: inner corners only") << 1 << 2.0 << 80.0 << 100.0 << false << 3;
        QTest::newRow("empty chain") << 2 << 2.0 << 0.0 << 360.0 << false << 0;
        // The window lets every angle through, so it is the arc next to the corner that prevents
        // the treatment.
        QTest::newRow("next to an arc") << 3 << 1.0 << 0.0 << 360.0 << false << 0;
    }

    void cornersLeftSharp()
    {
        QFETCH(int, kind);
        QFETCH(double, radius);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(bool, skipStart);
        QFETCH(int, treated);
        KEdgeChain chain;
        if (kind == 0)
            chain = square();
        else if (kind == 1)
            chain = polylineChain({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, false);
        else if (kind == 3) {
            chain = polylineChain({{0, 0}, {20, 0}}, false);
            // Starts at -90 degrees on a circle around (20, 10), which is (20, 0), exactly where
            // the line ends.
            chain.edges.push_back(KEdge::makeArc(QPointF(20, 10), 10, -kPi / 2, kPi));
        }
        for (CornerTreatment t : {&KEdgeChain::withReleaseAngles, &KEdgeChain::withReverseAngles}) {
            const KCutPath p = (chain.*t)(radius, lo, hi, skipStart);
            // A treated corner shortens its two lines and puts one arc between them, so each adds
            // exactly one edge and none disappears.
            QCOMPARE(p.size(), int(chain.edges.size()) + treated);
            QCOMPARE(arcs(p) - (kind == 3 ? 1 : 0), treated);
            QVERIFY(connected(p));
        }
    }

    // A fillet needs a real turn. Bends of 0.005, 0.5 and 0.9 degrees, to either side, must be
    // refused.
    void nearlyStraightCornersAreNotFilleted()
    {
        for (double degrees : {180.005, 179.5, 180.9}) {
            const double a = (180.0 - degrees) * kPi / 180.0;
            const KEdge in = KEdge::makeLine(QPointF(0, 0), QPointF(10, 0));
            KEdge a1 = in, b1 = KEdge::makeLine(QPointF(10, 0), QPointF(10 + 10 * std::cos(a), 10 * std::sin(a))), f;
            QVERIFY(!filletCorner(1.0, a1, b1, f));
            // A refused corner must leave the caller's edge as it was, since the path goes on
            // using it.
            QCOMPARE(a1, in);
        }
        // A release loop still goes round such a corner.
        KEdge a2 = KEdge::makeLine(QPointF(0, 0), QPointF(10, 0)), b2 = KEdge::makeLine(QPointF(10, 0), QPointF(20, 0.1)), r;
        // The bend here is about 0.57 degrees, within the range refused above for fillets.
        QVERIFY(releaseCorner(1.0, a2, b2, r));
    }

    // Random polylines, open and closed, through every corner window: the
    // treated path stays connected and has one new arc per treated corner.
    void randomPolylinesStayConnected_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 10; ++seed)
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
    }

    // The seed fixes the points and also selects the case: even seeds close the chain, multiples
    // of 3 repeat a point, and multiples of 4 and 5 set the clockwise and hole flags whatever the
    // real direction.
    void randomPolylinesStayConnected()
    {
        QFETCH(int, seed);
        QRandomGenerator rng{quint32(seed)};
        QList<QPointF> points;
        // Gives 3 to 14 points, so a second point always exists for the repeat below.
        const int n = 3 + int(rng.bounded(12));
        for (int i = 0; i < n; ++i)
            points.append(QPointF(rng.bounded(100.0), rng.bounded(100.0)));
        const bool closed = seed % 2 == 0;
        if (closed)
            points.append(points.first());
        if (seed % 3 == 0)
            points.insert(2, points.at(1)); // a repeated point: an edge of length zero
        const KEdgeChain chain = polylineChain(points, closed, seed % 4 == 0, seed % 5 == 0);
        // From a radius that fits nearly everywhere to one of 40, which many edges in a field of
        // 100 by 100 cannot hold.
        for (double r : {0.5, 3.0, 40.0}) {
            for (CornerTreatment t : {&KEdgeChain::withReleaseAngles, &KEdgeChain::withReverseAngles}) {
                const KCutPath p = (chain.*t)(r, 0.0, 360.0, seed % 3 == 1);
                QVERIFY(connected(p));
                QVERIFY(p.size() >= int(chain.edges.size()));
                // The chain holds lines only, so each arc is a new one and must account for
                // exactly one added edge.
                QCOMPARE(arcs(p), p.size() - int(chain.edges.size()));
                for (const KEdge &e : p)
                    QVERIFY(std::isfinite(e.length()));
            }
        }
    }

private:
    using CornerTreatment = KCutPath (KEdgeChain::*)(double, double, double, bool) const;
};

// Supplies main without a GUI. The moc output is included after it because the class lives in this
// source file.
QTEST_GUILESS_MAIN(TestReleaseAngles)
#include "test_releaseangles.moc"
