// Nearest positions on long paths through the edge-box index a path keeps
// between queries: the same position as a scan of every edge for random and
// hostile paths and points, also after the path was changed through each of
// its writable accessors, and from several threads at once.

#include "kcutpath.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// NaN and infinity serve both as edge coordinates and as query points, so each comparison below
// has to cope with them.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double uniform(QRandomGenerator& rng, double lo, double hi)
{
    // generateDouble() gives a value in [0, 1), so lo can occur.
    return lo + (hi - lo) * rng.generateDouble();
}

enum Kind { Lines, Arcs, Mixed, Huge, Degenerate, NotFinite };

// A connected run of n edges; what kind decides the edges' shapes.
KCutPath randomPath(QRandomGenerator& rng, int n, Kind kind)
{
    const double scale = kind == Huge ? 1e9 : 1.0;
    KCutPath path;
    QPointF at(uniform(rng, -500, 500) * scale, uniform(rng, -500, 500) * scale);
    double heading = uniform(rng, -M_PI, M_PI);
    for (int i = 0; i < n; ++i) {
        KEdge e;
        // Kinds that never enter the mixed branch build lines: NotFinite is a run of lines, and
        // only Mixed, Huge and Degenerate toss a coin for each edge.
        const bool arc = kind == Arcs || ((kind == Mixed || kind == Huge || kind == Degenerate) && rng.bounded(2));
        // The isEmpty() test comes before the repeat because path.last() needs an edge. A repeated
        // edge ends at the same point as before, so the run carries on from there.
        if (kind == Degenerate && rng.bounded(4) == 0 && !path.isEmpty()) {
            // A zero-length edge, or the edge before once more.
            e = rng.bounded(2) ? KEdge::makeLine(at, at) : path.last();
        } else if (arc) {
            const double r = uniform(rng, kind == Degenerate ? 1e-7 : 0.5, 40) * scale;
            const double sweep = (rng.bounded(2) ? 1 : -1) * uniform(rng, 0.05, 2 * M_PI);
            // The centre lies a quarter turn to the left of the heading for a positive sweep and
            // to the right for a negative one, so the arc leaves at along the heading. With at (0,
            // 0), heading 0, r 2 and a positive sweep, the centre is (0, 2) and the start angle
            // -pi/2.
            const double toCentre = heading + (sweep > 0 ? M_PI / 2 : -M_PI / 2);
            const QPointF c = at + r * QPointF(std::cos(toCentre), std::sin(toCentre));
            e = KEdge::makeArc(c, r, std::atan2(at.y() - c.y(), at.x() - c.x()), sweep);
        } else {
            const double len = uniform(rng, 0.01, 30) * scale;
            e = KEdge::makeLine(at, at + len * QPointF(std::cos(heading), std::sin(heading)));
        }
        path.append(e);
        at = e.endPoint();
        heading = e.endTangentAngle() + uniform(rng, -2.0, 2.0);
    }
    if (kind == NotFinite) {
        // One edge somewhere in the middle that is not a number.
        auto it = path.edges().begin();
        // Replaces an edge rather than adding one, so the path still has n edges; for n = 1000 it
        // is the one at index 500.
        std::advance(it, n / 2);
        *it = KEdge::makeLine(QPointF(kNaN, 0), QPointF(1, kInf));
    }
    return path;
}

// Points near the path, far from it, on its vertices, and hostile ones.
QList<QPointF> queryPoints(QRandomGenerator& rng, const KCutPath& path, int count)
{
    QList<QPointF> points;
    const QRectF box = path.boundingRect();
    // A path with a broken edge may have no finite box; a width and height of 1000 then keep the
    // random points finite.
    const double w = std::isfinite(box.width()) ? box.width() : 1000, h = std::isfinite(box.height()) ? box.height() : 1000;
    const QPointF c = std::isfinite(box.center().x()) ? box.center() : QPointF();
    for (int i = 0; i < count; ++i) {
        // Values 4 and 5 add nothing, so about two thirds of count are random points, followed by
        // the six fixed ones. Callers must go by points.size(), not count.
        switch (rng.bounded(6)) {
        case 0:
        // A factor of 0.6 from the centre reaches a tenth of the box size beyond each side, so
        // points fall both inside and just outside.
        case 1: points << c + QPointF(uniform(rng, -0.6, 0.6) * w, uniform(rng, -0.6, 0.6) * h); break;
        case 2: points << c + QPointF(uniform(rng, -50, 50) * (w + 1), uniform(rng, -50, 50) * (h + 1)); break;
        case 3: {
            auto it = path.edges().begin();
            // Needs a path with at least one edge, since the iterator is dereferenced.
            std::advance(it, int(rng.bounded(quint32(path.size()))));
            points << it->startPoint();
            break;
        }
        default: break;
        }
    }
    // Squaring 1e300 or the largest double overflows to infinity, and squaring 1e-300 underflows
    // to zero, so these points strain any squared distance.
    points << QPointF(kNaN, 0) << QPointF(0, kInf) << QPointF(-kInf, kNaN) << QPointF(1e300, -1e300)
           << QPointF(std::numeric_limits<double>::max(), 0) << QPointF(-1e-300, 1e-300);
    return points;
}

bool sameNumber(double a, double b)
{
    // Exact on purpose, with no tolerance. NaN is unequal to itself, so two NaNs need their own
    // test to count as agreement.
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool samePosition(const KCutPathPosition& a, const KCutPathPosition& b)
{
    if (a.found != b.found)
        return false;
    if (!a.found)
        return true;
    // The edge index must match too: where two edges are equally near, such as a repeated edge,
    // both ways of searching have to pick the same one.
    return a.edgeIndex == b.edgeIndex && sameNumber(a.point.x(), b.point.x()) && sameNumber(a.point.y(), b.point.y())
        && sameNumber(a.edgeRatio, b.edgeRatio) && sameNumber(a.pathRatio, b.pathRatio);
}

// Every edge measured: no edge comes nearer to p than the position found
// (within what the size of the numbers allows).
bool nothingNearer(const KCutPath& path, const QPointF& p, const KCutPathPosition& pos)
{
    // A position that was not found, or whose distance is not finite, passes here; this check only
    // judges finite answers.
    if (!pos.found)
        return true;
    const double got = std::hypot(pos.point.x() - p.x(), pos.point.y() - p.y());
    if (!std::isfinite(got))
        return true;
    double scale = std::abs(p.x()) + std::abs(p.y());
    double nearest = std::numeric_limits<double>::infinity();
    for (const KEdge& e : path) {
        const QPointF q = e.nearestPoint(p);
        // The order of arguments matters: std::min returns its first argument when the second is
        // NaN, so an edge without a usable distance leaves nearest as it was.
        nearest = std::min(nearest, std::hypot(q.x() - p.x(), q.y() - p.y()));
        scale = std::max(scale, std::abs(q.x()) + std::abs(q.y()));
    }
    // The tolerance grows with the coordinates. With scale 1000 and got 0 it is about 1e-6; with
    // scale 1e12 it is about 1000, in line with what rounding can do there.
    return !std::isfinite(nearest) || got <= nearest + 1e-9 * (scale + got) + 1e-9;
}

// The scan over the edges: a fresh copy answers its first query by scanning.
KCutPathPosition scanned(const KCutPath& path, const QPointF& p)
{
    // The copy is made anew for each call, so no query here is ever the second one on its path.
    const KCutPath fresh = path;
    const KCutPathPosition pos = fresh.nearestPosition(p);
    // Only a warning, which does not fail a test; sameAsScan() repeats the check with QVERIFY2.
    if (!nothingNearer(path, p, pos))
        qWarning("the scan missed a nearer edge at (%.17g, %.17g)", p.x(), p.y());
    return pos;
}

QString describe(const QPointF& p, const KCutPathPosition& got, const KCutPathPosition& want)
{
    // Seventeen significant digits identify a double exactly, so a failing point can be typed back
    // in. Edge -1 means nothing was found.
    return QStringLiteral("at (%1, %2): edge %3 ratio %4 against edge %5 ratio %6")
        .arg(p.x(), 0, 'g', 17)
        .arg(p.y(), 0, 'g', 17)
        .arg(got.found ? got.edgeIndex : -1)
        .arg(got.edgeRatio, 0, 'g', 17)
        .arg(want.found ? want.edgeIndex : -1)
        .arg(want.edgeRatio, 0, 'g', 17);
}

} // namespace

// Each test takes its expected answers from scanned(), which works on copies, and compares them
// exactly with those of one path object that is queried again and again.
class TestNearestIndex : public QObject
{
    Q_OBJECT

private slots:
    void sameAsScan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("edges");
        // Fixed seeds make a failing row repeatable. The values in each row must have the column's
        // exact type, hence the u suffix and the int casts.
        QTest::addColumn<quint32>("seed");
        QTest::newRow("lines") << int(Lines) << 2000 << 11u;
        QTest::newRow("arcs") << int(Arcs) << 1500 << 12u;
        QTest::newRow("mixed") << int(Mixed) << 3000 << 13u;
        QTest::newRow("mixed, just long enough") << int(Mixed) << 256 << 14u;
        QTest::newRow("huge coordinates") << int(Huge) << 1000 << 15u;
        QTest::newRow("zero-length, repeated and tiny edges") << int(Degenerate) << 2000 << 16u;
        QTest::newRow("an edge that is not a number") << int(NotFinite) << 1000 << 17u;
    }
    void sameAsScan()
    {
        QFETCH(int, kind);
        QFETCH(int, edges);
        QFETCH(quint32, seed);
        QRandomGenerator rng(seed);
        // The generator runs on between rounds, so each round gets a different path and different
        // points.
        for (int round = 0; round < 4; ++round) {
            const KCutPath path = randomPath(rng, edges, Kind(kind));
            const QList<QPointF> points = queryPoints(rng, path, 150);
            QList<KCutPathPosition> wanted;
            // The expected answers are collected before path itself has been asked anything.
            for (const QPointF& p : points)
                wanted << scanned(path, p);
            for (int i = 0; i < points.size(); ++i)
                QVERIFY2(nothingNearer(path, points.at(i), wanted.at(i)), qPrintable(describe(points.at(i), wanted.at(i), wanted.at(i))));
            for (int i = 0; i < points.size(); ++i) {
                const KCutPathPosition got = path.nearestPosition(points.at(i));
                QVERIFY2(samePosition(got, wanted.at(i)), qPrintable(describe(points.at(i), got, wanted.at(i))));
            }
            // The batch call must give one answer per point, in the order of the points.
            const QList<KCutPathPosition> many = path.nearestPositions(points);
            QCOMPARE(many.size(), points.size());
            for (int i = 0; i < points.size(); ++i)
                QVERIFY2(samePosition(many.at(i), wanted.at(i)), qPrintable(describe(points.at(i), many.at(i), wanted.at(i))));
        }
    }

    // A change through any writable accessor after the index was built: the
    // next queries see the changed path.
    void changedPathIsQueriedAnew_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("edge list") << 0;
        QTest::newRow("first edge") << 1;
        QTest::newRow("last edge") << 2;
        QTest::newRow("iterator") << 3;
        QTest::newRow("appended edge") << 4;
        QTest::newRow("prepended edge") << 5;
        QTest::newRow("assigned path") << 6;
        QTest::newRow("moved path") << 7;
        QTest::newRow("cleared") << 8;
    }
    void changedPathIsQueriedAnew()
    {
        QFETCH(int, change);
        QRandomGenerator rng(29u + quint32(change));
        KCutPath path = randomPath(rng, 1200, Mixed);
        const QList<QPointF> points = queryPoints(rng, path, 60);
        for (const QPointF& p : points)
            path.nearestPosition(p); // builds and uses the index
        // Far from everything, so the changed edge is the nearest one.
        const QPointF away(1e6, 1e6);
        const KEdge moved = KEdge::makeLine(away, away + QPointF(5, 0));
        const KCutPath other = randomPath(rng, 900, Lines);
        switch (change) {
        case 0: path.edges().front() = moved; break;
        case 1: path.first() = moved; break;
        case 2: path.last() = moved; break;
        case 3: *std::next(path.begin(), 600) = moved; break;
        case 4: path.append(moved); break;
        case 5: path.prepend(moved); break;
        case 6: path = other; break;
        // The temporary copy is what gets moved from, so other stays intact.
        case 7: path = KCutPath(other); break;
        case 8: path.clear(); break;
        default: break;
        }
        QList<QPointF> after = points;
        // The second point lies 0.1 off the middle of the moved edge.
        after << away << away + QPointF(2.5, 0.1);
        // The second pass asks the same points once path has answered a full round since the
        // change, so early and later answers are both checked.
        for (int pass = 0; pass < 2; ++pass) {
            for (const QPointF& p : after) {
                const KCutPathPosition got = path.nearestPosition(p);
                const KCutPathPosition want = scanned(path, p);
                QVERIFY2(samePosition(got, want), qPrintable(describe(p, got, want)));
            }
        }
        if (change == 8)
            QVERIFY(!path.nearestPosition(away).found);
        else if (change < 6)
            QCOMPARE(path.nearestPosition(away).point, away);
    }

    // One path queried from several threads at once, each query as the scan.
    void sharedBetweenThreads()
    {
        QRandomGenerator rng(41u);
        // Only copies are queried before the threads start, so the first queries on path itself
        // come from the threads, at the same time.
        const KCutPath path = randomPath(rng, 2500, Mixed);
        const QList<QPointF> points = queryPoints(rng, path, 200);
        QList<KCutPathPosition> wanted;
        for (const QPointF& p : points)
            wanted << scanned(path, p);
        // Each thread writes its own element, so the counters need no lock. A QVERIFY inside the
        // lambda would only return from the lambda.
        std::vector<int> wrong(4, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop changes it; the rest is captured by
            // reference and outlives the threads, which are joined below.
            threads.emplace_back([&, t] {
                for (int k = 0; k < 3; ++k)
                    for (int i = 0; i < points.size(); ++i)
                        if (!samePosition(path.nearestPosition(points.at(i)), wanted.at(i)))
                            ++wrong[size_t(t)];
            });
        }
        // Joining comes before the counters are read, and destroying a thread that is still
        // joinable would end the program.
        for (std::thread& th : threads)
            th.join();
        QCOMPARE(wrong, std::vector<int>(4, 0));
    }
};

// Runs the tests without creating an application object. The moc include must follow the class, as
// its Q_OBJECT sits in a source file.
QTEST_APPLESS_MAIN(TestNearestIndex)
#include "test_nearestindex.moc"
