// Conversions between point sequences, cut paths, polylines and polygons, and
// the craft rectangle of an entity list.

#include "entitytesthelpers.h"
#include "entity/kentityconvert.h"
#include "pinnedfont.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

using EntityTest::fuzzyEqual;
using EntityTest::square;

namespace {

// NaN compares unequal to itself, so a value set to this makes an equality check fail.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A null handle, an entity of another type and a polyline without vertices all give an empty list.
// A test that expects emptiness therefore proves the type separately where it matters.
QVector<QPointF> verticesOf(const KEntityHandle &e)
{
    QVector<QPointF> out;
    if (!e || e->type() != POLYLINE)
        return out;
    for (const KBulgeVertex &v : static_cast<const KEntityPolyline *>(e.data())->vertices()) {
        out.append(QPointF(v.x, v.y));
        // The extra entry also changes the length and is rejected by allFinite, so size and
        // finiteness checks notice a curved segment too.
        if (v.bulge != 0.0)
            out.append(QPointF(kNaN, kNaN)); // makes a comparison fail: every bulge must be 0
    }
    return out;
}

// Reads the outer ring alone and keeps its point order; inner rings need their own check.
QVector<QPointF> ringOf(const KGeoPolygon &polygon)
{
    QVector<QPointF> out;
    for (const KGeoPoint &p : polygon.outer())
        out.append(QPointF(p.get<0>(), p.get<1>()));
    return out;
}

// A single arc edge that starts and ends at (r, 0), so the path is closed although it has only one
// edge.
KCutPath circlePath(double r)
{
    KCutPath path;
    path.append(KEdge::makeArc(QPointF(0, 0), r, 0.0, 2 * M_PI));
    return path;
}

// A line, then a quarter arc, then a line back: an open "D".
KCutPath mixedPath()
{
    KCutPath path;
    path.append(KEdge::makeLine(QPointF(0, 0), QPointF(10, 0)));
    // The last argument is a sweep, not an end angle. From -90 degrees around (10, 5) the arc
    // starts at (10, 0), and half a turn later it ends at (10, 10), where the next line begins.
    path.append(KEdge::makeArc(QPointF(10, 5), 5, -M_PI / 2, M_PI));
    path.append(KEdge::makeLine(QPointF(10, 10), QPointF(0, 10)));
    return path;
}

// True for an empty list as well, so callers check the size on their own.
bool allFinite(const QVector<QPointF> &points)
{
    for (const QPointF &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table, and
// the slot of the same name without that ending then runs once for each row.
class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void polylineFromPointsKeepsOrder_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        // The result is dereferenced, so even an empty list has to yield a real polyline entity
        // and not a null handle.
        QTest::newRow("empty") << QVector<QPointF>();
        QTest::newRow("one point") << QVector<QPointF>{{1, 2}};
        QTest::newRow("open run") << QVector<QPointF>{{0, 0}, {5, 0}, {5, 5}};
        // The closing point has to survive as a fifth vertex; it is not folded into the first one.
        QTest::newRow("closed square") << QVector<QPointF>{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
        // Reversal cannot show here, so this row checks the count: equal neighbours must not be
        // merged.
        QTest::newRow("repeated points") << QVector<QPointF>{{1, 1}, {1, 1}, {1, 1}};
    }
    void polylineFromPointsKeepsOrder()
    {
        QFETCH(QVector<QPointF>, points);
        const KEntityHandle forward = polylineFromPoints(points);
        QCOMPARE(forward->type(), POLYLINE);
        QCOMPARE(verticesOf(forward), points);
        QCOMPARE(verticesOf(orientedPolylineFromPoints(points, true)), points);
        QVector<QPointF> reversed(points.rbegin(), points.rend());
        QCOMPARE(verticesOf(orientedPolylineFromPoints(points, false)), reversed);
    }

    // A point that is no finite number: the polyline refuses its vertices as
    // any polyline does; nothing of the bad point gets through.
    void polylineFromBadPoints_data()
    {
        QTest::addColumn<QPointF>("bad");
        QTest::newRow("NaN") << QPointF(kNaN, 0);
        QTest::newRow("infinite") << QPointF(0, -kInf);
        // Both coordinates are finite, so a plain finiteness test would let this row through; the
        // refusal has to depend on magnitude as well.
        QTest::newRow("huge") << QPointF(1e300, 1e300);
    }
    void polylineFromBadPoints()
    {
        QFETCH(QPointF, bad);
        const QVector<QPointF> points{{0, 0}, bad, {1, 1}};
        for (bool forward : {true, false}) {
            const KEntityHandle e = orientedPolylineFromPoints(points, forward);
            QCOMPARE(e->type(), POLYLINE);
            QVERIFY(allFinite(verticesOf(e)));
            // One bad point empties the whole polyline: the good neighbours (0, 0) and (1, 1) are
            // dropped with it.
            QVERIFY(verticesOf(e).isEmpty());
        }
    }

    void flatPolylineOfLines()
    {
        KCutPath one;
        one.append(KEdge::makeLine(QPointF(1, 2), QPointF(3, 4)));
        QCOMPARE(verticesOf(flatPolylineFromCutPath(one, 0.01)), (QVector<QPointF>{{1, 2}, {3, 4}}));
        QVERIFY(verticesOf(flatPolylineFromCutPath(KCutPath(), 0.01)).isEmpty());
    }

    // An arc gives the arc entity's own sample points from start to end; the
    // edge after it starts at the arc's end point again (listed twice), and the
    // path's end point closes the list.
    void flatPolylineOfArcs()
    {
        const KCutPath path = mixedPath();
        const QVector<QPointF> got = verticesOf(flatPolylineFromCutPath(path, 0.05));
        // The second edge of the path is the arc. Sampling it with the same tolerance gives the
        // points that must appear unchanged in the middle of the result.
        const QVector<QPointF> arcPoints = edgeToEntity(*std::next(path.begin()))->toPoints(0.05);
        QVERIFY(arcPoints.size() > 4);
        QVector<QPointF> expected{QPointF(0, 0)};
        expected += arcPoints;
        expected << QPointF(10, 10) << QPointF(0, 10);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(fuzzyEqual(got[i], expected[i], 1e-9), qPrintable(QString::number(i)));
        // The expected list comes from the library's own sampling, so the arc's ends are also
        // compared with coordinates known from its geometry. Otherwise a shared error would go
        // unnoticed.
        QVERIFY(fuzzyEqual(arcPoints.first(), QPointF(10, 0), 1e-9));
        QVERIFY(fuzzyEqual(arcPoints.last(), QPointF(10, 10), 1e-9));

        // A full circle: its sample points, ending at its end point, then that
        // end point once more.
        const QVector<QPointF> circle = verticesOf(flatPolylineFromCutPath(circlePath(3), 0.05));
        QVERIFY(circle.size() > 8);
        QVERIFY(fuzzyEqual(circle.at(circle.size() - 2), QPointF(3, 0), 1e-9));
        QVERIFY(fuzzyEqual(circle.last(), QPointF(3, 0), 1e-9));
        // Every vertex must lie on the circle itself, so the chords run inside it.
        for (const QPointF &p : circle)
            QVERIFY(std::abs(std::hypot(p.x(), p.y()) - 3) < 1e-9);
    }

    // A tolerance that is no usable number still gives a bounded, finite
    // sampling, never a hang or a huge list.
    void flatPolylineBadTolerance_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.0;
        QTest::newRow("NaN") << kNaN;
        QTest::newRow("infinite") << kInf;
        // At radius 1000, 1 - 1e-300 / 1000 rounds to exactly 1 in double. An angle step derived
        // from its arc cosine would be zero and the number of points unbounded, so a lower limit
        // is needed.
        QTest::newRow("tiny") << 1e-300;
    }
    void flatPolylineBadTolerance()
    {
        QFETCH(double, tolerance);
        const QVector<QPointF> got = verticesOf(flatPolylineFromCutPath(circlePath(1000), tolerance));
        QVERIFY(got.size() >= 2);
        QVERIFY(got.size() < 2000000);
        QVERIFY(allFinite(got));
        // An error of 1e-6 at radius 1000 is one part in 1e9, in keeping with the tighter limit
        // used for the small shapes.
        QVERIFY(fuzzyEqual(got.last(), QPointF(1000, 0), 1e-6));
    }

    void cutPathToPointsBothWays_data()
    {
        QTest::addColumn<KCutPath>("path");
        KCutPath line;
        line.append(KEdge::makeLine(QPointF(0, 0), QPointF(2, 0)));
        QTest::newRow("line") << line;
        QTest::newRow("line, arc, line") << mixedPath();
        QTest::newRow("circle") << circlePath(2);
    }
    void cutPathToPointsBothWays()
    {
        QFETCH(KCutPath, path);
        const QVector<QPointF> forward = ringOf(cutPathToPoints(path, 0.1, true));
        const QVector<QPointF> backward = ringOf(cutPathToPoints(path, 0.1, false));
        QVERIFY(forward.size() >= 2);
        // The backward result must be the forward samples in reverse, not a fresh sampling that
        // starts from the other end.
        QCOMPARE(QVector<QPointF>(backward.rbegin(), backward.rend()), forward);
        QVERIFY(fuzzyEqual(forward.first(), path.startPoint(), 1e-9));
        QVERIFY(fuzzyEqual(forward.last(), path.endPoint(), 1e-9));
        // Arcs are sampled at 0.05 whatever the tolerance argument says: on
        // the circle, every chord within 0.05 of it.
        if (path.size() == 1 && path.first().isArc()) {
            const double r = path.first().radius();
            QVERIFY(forward.size() > 8);
            for (int i = 1; i < forward.size(); ++i) {
                // A chord is farthest from its circle at its midpoint. With r = 2, a gap of 0.05
                // allows a half angle of acos(0.975), about 0.224 rad, so at least 15 chords are
                // needed. The requested 0.1 would be met by 10, which this check rejects.
                const QPointF mid = (forward[i] + forward[i - 1]) / 2;
                QVERIFY(std::abs(std::hypot(forward[i].x(), forward[i].y()) - r) < 1e-9);
                QVERIFY2(r - std::hypot(mid.x(), mid.y()) <= 0.05 + 1e-9, qPrintable(QString::number(i)));
            }
        }
        QCOMPARE(ringOf(cutPathToPoints(path, 0.05, true)), forward);
        // The argument has no influence on the points, so even NaN must give the same ring.
        QCOMPARE(ringOf(cutPathToPoints(path, kNaN, true)), forward);
        QVERIFY(cutPathToPoints(KCutPath(), 0.05, true).outer().empty());
        QVERIFY(cutPathToPoints(KCutPath(), 0.05, false).outer().empty());
        QVERIFY(cutPathToPoints(path, 0.05, true).inners().empty());
    }

    // The union of the cut-path rectangles of the basic entities: composites
    // count by their members, a fly-cut group by its own rectangle.
    void craftBoundingRect()
    {
        QVERIFY(entitysCraftBoundingRect({}).isNull());
        QVERIFY(entitysCraftBoundingRect({KEntityHandle()}).isNull());
        const KEntityHandle a = square(10, false);
        const KEntityHandle b = square(5, false, QPointF(20, 30));
        QCOMPARE(entitysCraftBoundingRect({a}), a->boundingRect());
        QCOMPARE(entitysCraftBoundingRect({a, b}), a->boundingRect().united(b->boundingRect()));
        // Listing an entity repeatedly must not enlarge the rectangle.
        QCOMPARE(entitysCraftBoundingRect({a, a, a}), a->boundingRect());

        const KEntityHandle group = makeEntity<KEntityGroup>(KEntityList{a, b}, KEntityList());
        QCOMPARE(entitysCraftBoundingRect({group}), a->boundingRect().united(b->boundingRect()));
        const KEntityHandle empty = makeEntity<KEntityGroup>(KEntityList(), KEntityList());
        // An empty group contributes nothing; in particular it must not stretch the union towards
        // the origin.
        QCOMPARE(entitysCraftBoundingRect({empty, b}), b->boundingRect());

        const KEntityHandle t = makeEntity<KEntityText>(QStringLiteral("Ab"), pinnedSans(), 0, 100.0, 50.0, 10.0,
                                                        1.0, 0.0);
        // Starts null, and uniting a null rectangle with another gives the other, so the origin
        // does not leak into the expected value.
        QRectF ink;
        for (const KEntityHandle &o : flattenEntity(t, false, false))
            ink = ink.united(o->boundingRect());
        // Without this, a text that produced no outlines would compare two null rectangles and
        // pass.
        QVERIFY(!ink.isNull());
        QCOMPARE(entitysCraftBoundingRect({t}), ink);

        const KEntityHandle c1 = square(3, false, QPointF(100, 100));
        // Placed far from c1, so that the rectangle would visibly grow if this second list of the
        // group were counted.
        const KEntityHandle src = square(50, false, QPointF(-500, -500));
        const KEntityHandle fly = makeEntity<KEntityGroup>(KEntityList{c1}, KEntityList{src});
        fly->setState(KEntity::FlyCutGroupState, true);
        fly->setState(KEntity::FlyCutPatternState, true);
        QCOMPARE(entitysCraftBoundingRect({fly}), fly->boundingRect());
        QVERIFY(!entitysCraftBoundingRect({fly}).intersects(src->boundingRect()));
    }

    // Random point runs, hostile values included: the polyline helpers never
    // crash and keep every finite run whole.
    void randomRuns()
    {
        // The fixed seed makes each run of the test produce the same sequences, so a failure can
        // be repeated.
        QRandomGenerator rng(20261219);
        const double specials[] = {kNaN, kInf, -kInf, 1e300, -1e300, 0.0, -0.0, 1e-300};
        for (int run = 0; run < 2000; ++run) {
            const int n = int(rng.bounded(12));
            QVector<QPointF> points;
            bool hostile = false;
            for (int i = 0; i < n; ++i) {
                auto value = [&] {
                    if (rng.bounded(10) == 0) {
                        const double v = specials[rng.bounded(int(sizeof specials / sizeof *specials))];
                        // Only five of the eight specials count as hostile. Both zeros and 1e-300
                        // are ordinary coordinates and must be kept; the limit of 1e12 lies
                        // between the normal range of 1000 and the huge 1e300.
                        if (!std::isfinite(v) || std::abs(v) > 1e12)
                            hostile = true;
                        return v;
                    }
                    return rng.generateDouble() * 2000 - 1000;
                };
                // Drawn in separate statements because the evaluation order of constructor
                // arguments is unspecified, which could swap x and y between compilers.
                const double x = value();
                const double y = value();
                points.append(QPointF(x, y));
                if (rng.bounded(8) == 0)
                    points.append(points.last()); // repeated
            }
            const bool forward = rng.bounded(2) == 0;
            const QVector<QPointF> got = verticesOf(orientedPolylineFromPoints(points, forward));
            if (hostile) {
                // A single hostile coordinate anywhere in the run is enough to empty the result.
                QVERIFY(got.isEmpty());
            } else {
                QCOMPARE(got.size(), points.size());
                if (!points.isEmpty())
                    QCOMPARE(got.first(), forward ? points.first() : points.last());
            }
            if (!hostile && points.size() >= 2) {
                const KCutPath path = KCutPath::fromPolyline(points);
                const QVector<QPointF> ring = ringOf(cutPathToPoints(path, 0.05, forward));
                // Straight edges give one point each plus the final end point. The count is taken
                // from the path's edges, not from the input, so it does not assume that repeated
                // points yield edges.
                QCOMPARE(ring.size(), path.isEmpty() ? 0 : path.size() + 1);
                QCOMPARE(verticesOf(flatPolylineFromCutPath(path, 0.05)).size(), path.size() + 1);
            }
        }
    }
};

// The text entity uses a font, and Qt fonts need a GUI application object, so the variant without
// one would not do here.
QTEST_MAIN(TestConversions)
#include "test_conversions.moc"
