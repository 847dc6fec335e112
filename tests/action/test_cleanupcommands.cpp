// The clean-up and conversion commands: fitting circles and ellipses,
// reducing point runs, joining loose pieces, removing duplicates, tiny
// entities and overlaps, inner contours, circle recognition, ungrouping,
// and the automatic steps after a DXF drawing is opened.

#include "actiontesthelpers.h"
#include "cleanuptesthelpers.h"

#include "action/kcleanupworkers.h"
#include "entity/kentitycomposite.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "view/kundocommand.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace ActionTest;
using namespace CleanupTest;

namespace {

// Points run counter-clockwise from (r, 0) around the origin. Closing appends a copy of the first
// point, so both ends are exactly equal and free of the rounding of cos(2 pi). Without it the last
// side is absent and the run is open.
QList<QPointF> circlePoints(double r, int n, bool closing)
{
    QList<QPointF> pts;
    for (int i = 0; i < n; ++i)
        pts.append(QPointF(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)));
    if (closing)
        pts.append(pts.first());
    return pts;
}

// Gives n + 1 points. The last is computed at a full turn, so it meets the first up to rounding
// only and not bit for bit.
QList<QPointF> ellipsePoints(double a, double b, int n)
{
    QList<QPointF> pts;
    for (int i = 0; i <= n; ++i)
        pts.append(QPointF(a * std::cos(2 * M_PI * i / n), b * std::sin(2 * M_PI * i / n)));
    return pts;
}

// Keeps the order of the input, so "the first polyline" means the first one in the merge's result.
KEntityList polylinesOf(const KEntityList &list)
{
    KEntityList out;
    for (const KEntityHandle &e : list)
        if (e->type() == POLYLINE)
            out.append(e);
    return out;
}

// The cast is unchecked, so the entity must be a polyline. Bulges are dropped, and arcs show up
// only by their end points.
QList<QPointF> verticesOf(const KEntityHandle &e)
{
    QList<QPointF> out;
    for (const KBulgeVertex &v : static_cast<const KEntityPolyline *>(e.data())->vertices())
        out.append(QPointF(v.x, v.y));
    return out;
}

} // namespace

// The cases work on shared singletons: the dispatcher, the document and the user settings. Most
// select entities by setting their state bit directly, run one command, and then check the
// document and the undo steps.
class TestCleanupCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }

    // Puts back the settings that most cases change. A setting not listed here, such as the quick
    // reader flag or the axis index, must be restored by the case that changes it.
    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        KUserSetting *s = KUserSetting::instance();
        s->setIsUseAdminMode(false);
        // Two join tolerances exist side by side: mergePolyline() depends on this one,
        // mergeSelectedOrAllPolyline() on the next.
        s->setJoinTol(0.01);
        s->setMergePolylinejoinTol(0.01);
        // With 0 the join takes the selected entities; joinCommands sets 1 to join the whole
        // drawing.
        s->setMergePolylineSelectType(0);
        s->setIsFittingSameSlopeLine(false);
        s->setOverlapTol(0.01);
        s->setTinyTol(0.5);
        // The automatic steps are off, so that autoOptim() and openFile() do only what a case
        // switches on.
        s->setAutoDropOverlap(false);
        s->setAutoJoin(false);
        s->setAutoDropTiny(false);
        s->setAutoOptimEntitySort(false);
        s->setAutoBreakupDXF_File_Group(false);
        s->setCircleFlyCutFuzzyRecogTol(0.1);
    }

    // ---- fitting -------------------------------------------------------------------------

    void fitCircle_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<double>("radius");
        // The sides of a 360-gon of radius 20 lie at most 20 * (1 - cos 0.5 degrees) = 0.00076
        // inside the circle, just within the tolerance of 0.001.
        QTest::newRow("360 points, radius 20") << circlePoints(20, 360, true) << true << 20.0;
        // Vertices agree, but the edge midpoints lie 2.68 inside.
        QTest::newRow("hexagon") << circlePoints(20, 6, true) << false << 0.0;
        // Fewer than three points do not fix a circle; this row and the empty one must be refused
        // without a result.
        QTest::newRow("two points") << QList<QPointF>{{0, 0}, {1, 0}} << false << 0.0;
        QTest::newRow("empty") << QList<QPointF>{} << false << 0.0;
        // One bad coordinate spoils the whole fit, so the run is refused and the point is not
        // skipped.
        QTest::newRow("not a number") << QList<QPointF>{{0, 0}, {1, kNaN}, {2, 0}, {3, 3}} << false << 0.0;
        QTest::newRow("ellipse") << ellipsePoints(30, 10, 200) << false << 0.0;
    }
    void fitCircle()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, fits);
        QFETCH(double, radius);
        QPointF c;
        double r = 0;
        // Centre and radius are looked at only after a successful fit; on a refusal nothing is
        // expected of them.
        QCOMPARE(fitCircleToPoints(points, 0.001, c, r), fits);
        if (fits) {
            QVERIFY(std::fabs(r - radius) < 1e-6);
            QVERIFY(QLineF(c, QPointF()).length() < 1e-6);
        }
    }

    void fitEllipse_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("angleDeg");
        QTest::newRow("lying") << 30.0 << 10.0 << 0.0;
        // The longer half axis lies along y here. The fit must still report 30 as the major one
        // and turn the angle to 90 degrees, not return a ratio of 3.
        QTest::newRow("standing") << 10.0 << 30.0 << 90.0;
    }
    void fitEllipse()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, angleDeg);
        QList<QPointF> pts = ellipsePoints(a, b, 400);
        QPointF c;
        double major = 0, minor = 0, ratio = 0, angle = 0;
        QVERIFY(fitEllipseToPoints(pts, 0.001, c, major, minor, ratio, angle));
        QVERIFY(std::fabs(major - 30) < 1e-6);
        QVERIFY(std::fabs(ratio - 1.0 / 3) < 1e-6);
        // An axis turned by half a turn is the same axis, so angles are compared modulo 180
        // degrees: -90 against 90 leaves a remainder of 0.
        QVERIFY2(std::fabs(std::remainder(qRadiansToDegrees(angle) - angleDeg, 180.0)) < 1e-6,
                 qPrintable(QString::number(qRadiansToDegrees(angle))));
        // A square is no ellipse (most points lie off the fitted curve).
        QList<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        QVERIFY(!fitEllipseToPoints(square, 0.001, c, major, minor, ratio, angle));
    }

    void simplify_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("kept");
        QList<QPointF> zigzag;
        // Integer division moves x and y in turn: (0, 0), (5, 0), (5, 5), (10, 5) and so on, a
        // staircase where every inner point is a corner.
        for (int i = 0; i < 40; ++i)
            zigzag.append(QPointF(5 * ((i + 1) / 2), 5 * (i / 2)));
        QTest::newRow("zigzag of 90 degree turns keeps all") << zigzag << 40;
        QList<QPointF> straight;
        // A hundred points evenly spread over a length of 50; none but the two ends carries shape.
        for (int i = 0; i < 100; ++i)
            straight.append(QPointF(50.0 * i / 99, 0));
        QTest::newRow("collinear run gives its ends") << straight << 2;
        QList<QPointF> shortRun;
        // The sideways steps of 0.0001 are well below the tolerance of 0.001, so flatness alone
        // would allow reducing. The points stay because the run is so short.
        for (int i = 0; i < 10; ++i)
            shortRun.append(QPointF(1.5 * i / 9, 0.0001 * (i % 2)));
        QTest::newRow("run 1.5 long keeps every point") << shortRun << 10;
        QTest::newRow("two points") << QList<QPointF>{{0, 0}, {1, 1}} << 2;
    }
    void simplify()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, kept);
        QCOMPARE(simplifyPolylinePoints(points, 0.001, false).size(), kept);
    }

    void polylineToGraph_data()
    {
        QTest::addColumn<KEntityHandle>("source");
        QTest::addColumn<int>("type");
        // The fitted kind depends on the points: a circle where one fits, an ellipse where that
        // fits, and otherwise a polyline with fewer points.
        QTest::newRow("360-gon becomes a circle") << ngon(0, 0, 20, 360) << int(CIRCLE);
        QTest::newRow("ellipse points become an ellipse") << polyline(ellipsePoints(30, 10, 400)) << int(ELLIPSE);
        QTest::newRow("straight run becomes a reduced polyline")
            << polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}}) << int(POLYLINE);
    }
    void polylineToGraph()
    {
        QFETCH(KEntityHandle, source);
        QFETCH(int, type);
        source->setState(KEntity::SelectedState, true);
        doc()->addEntity(source, false);
        act()->polylineToGraph();
        // The command adds its result beside the source and does not replace it, hence two
        // entities.
        QCOMPARE(doc()->entityCount(), 2);
        QVERIFY(doc()->entities().contains(source));
        KEntityHandle made;
        for (const KEntityHandle &e : doc()->entities())
            if (e != source)
                made = e;
        QCOMPARE(int(made->type()), type);
        // The source is on layer 1, the default of the helpers; the result goes to layer 2 and so
        // can be told from it.
        QCOMPARE(made->layer(), 2);
        QVERIFY(made->testState(KEntity::SelectedState));
        // Six collinear points are reduced to the two ends. For a circle, the radius is the third
        // parameter, after the centre's two coordinates.
        if (type == POLYLINE)
            QCOMPARE(static_cast<const KEntityPolyline *>(made.data())->vertexCount(), 2);
        if (type == CIRCLE)
            QVERIFY(std::fabs(made->params().at(2) - 20) < 1e-3);
        act()->undo();
        QCOMPARE(doc()->entityCount(), 1);
    }

    // With two polylines selected the command must do nothing, not even record an empty step.
    void polylineToGraphNeedsOne()
    {
        for (const KEntityHandle &e : {rect(0, 0, 1, 1), rect(5, 5, 1, 1)}) {
            e->setState(KEntity::SelectedState, true);
            doc()->addEntity(e, false);
        }
        act()->polylineToGraph();
        QCOMPARE(act()->count(), 0);
    }

    // ---- joining -----------------------------------------------------------------------------

    void joinKey_data()
    {
        QTest::addColumn<QLineF>("candidate");
        QTest::addColumn<double>("key");
        // The key is the clockwise turn in degrees from the incoming piece to the candidate, from
        // 0 up to 360. The incoming piece runs along +x, so a candidate pointing down gives 90 and
        // one pointing up 270.
        QTest::newRow("straight on") << QLineF(0, 0, 5, 0) << 0.0;
        QTest::newRow("clockwise turn") << QLineF(0, 0, 0, -5) << 90.0;
        QTest::newRow("counter-clockwise turn") << QLineF(0, 0, 0, 5) << 270.0;
        // The turn is atan(0.01 / 5) = 0.114592 degrees to the left, so the key is 360 - 0.114592.
        // In ascending order such a piece comes after every clockwise turn, although it is almost
        // straight on.
        QTest::newRow("slight counter-clockwise turn comes last") << QLineF(0, 0, 5, 0.01) << 359.885408;
        // A piece without direction gets the key 0, not a NaN that would break an ordering by key.
        QTest::newRow("zero length") << QLineF(0, 0, 0, 0) << 0.0;
    }
    void joinKey()
    {
        QFETCH(QLineF, candidate);
        QFETCH(double, key);
        QVERIFY2(std::fabs(joinAngleKey(QLineF(-5, 0, 0, 0), candidate) - key) < 1e-5,
                 qPrintable(QString::number(joinAngleKey(QLineF(-5, 0, 0, 0), candidate), 'f', 6)));
    }

    void join_data()
    {
        QTest::addColumn<KEntityList>("input");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("count");    // entities in the result
        QTest::addColumn<int>("closed");   // of which closed
        QTest::addColumn<int>("vertices"); // of the first polyline, -1 not checked
        // The shared corner is stored once: two lines give three vertices, not four.
        QTest::newRow("corner") << KEntityList{line(0, 0, 10, 0), line(10, 0, 10, 10)} << 0.01 << 1 << 0 << 3;
        QTest::newRow("corner, second backwards")
            << KEntityList{line(0, 0, 10, 0), line(10, 10, 10, 0)} << 0.01 << 1 << 0 << 3;
        // A closed result repeats its first vertex, so four sides give five.
        QTest::newRow("square of lines")
            << KEntityList{line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10), line(0, 10, 0, 0)} << 0.01
            << 1 << 1 << 5;
        // Three vertices show that the gap is closed by bringing the two ends to one vertex. A
        // bridging piece would leave four.
        QTest::newRow("inner gap of 0.005 closes")
            << KEntityList{line(0, 0, 10, 0), line(10.005, 0, 20, 0)} << 0.01 << 1 << 0 << 3;
        // A ring of pieces whose last gap lies between the chain's two ends
        // is one contour: it is closed.
        QTest::newRow("gapped square of lines closes")
            << KEntityList{line(0, 0, 10, 0), line(10.005, 0, 10, 10), line(10, 10.005, 0, 10),
                           line(0, 10, 0, 0.005)}
            << 0.01 << 1 << 1 << 5;
        QTest::newRow("gap equal to the tolerance stays")
            << KEntityList{line(0, 0, 10, 0), line(10.01, 0, 20, 0)} << 0.01 << 2 << 0 << -1;
        // The ends are 0.005 apart. Closing adds a vertex to the four given ones and moves none
        // away, which makes five.
        QTest::newRow("open polyline with near ends closes")
            << KEntityList{polyline({{0, 0}, {10, 0}, {10, 10}, {0.005, 0}})} << 0.01 << 1 << 1 << 5;
        // Closed from the start: it counts as a result of its own and keeps its five vertices.
        QTest::newRow("closed polyline passes") << KEntityList{rect(0, 0, 5, 5)} << 0.01 << 1 << 1 << 5;
        // With a NaN or negative tolerance even ends that meet exactly are not joined; the input
        // comes back piece by piece.
        QTest::newRow("bad tolerance joins nothing")
            << KEntityList{line(0, 0, 10, 0), line(10, 0, 10, 10)} << kNaN << 2 << 0 << -1;
        QTest::newRow("negative tolerance joins nothing")
            << KEntityList{line(0, 0, 10, 0), line(10, 0, 10, 10)} << -1.0 << 2 << 0 << -1;
        // A piece without edges has no ends to join: it passes through.
        QTest::newRow("zero-length line") << KEntityList{line(0, 0, 0, 0), line(0, 0, 5, 0)} << 0.01 << 2 << 1 << -1;
        QTest::newRow("empty") << KEntityList{} << 0.01 << 0 << 0 << -1;
    }
    void join()
    {
        QFETCH(KEntityList, input);
        QFETCH(double, tolerance);
        QFETCH(int, count);
        QFETCH(int, closed);
        QFETCH(int, vertices);
        const QStringList before = [&] {
            QStringList s;
            for (const KEntityHandle &e : input)
                s.append(QString::number(e->params().value(0)) + QJsonDocument(craftMapToJson(e->craft)).toJson());
            return s;
        }();
        const KEntityList out = mergeConnectedEntities(input, tolerance);
        QCOMPARE(out.size(), count);
        int nClosed = 0;
        for (const KEntityHandle &e : out)
            nClosed += e->isClosed() ? 1 : 0;
        QCOMPARE(nClosed, closed);
        // Only rows whose first polyline is of interest give a vertex count; -1 also guards the
        // rows whose result may hold no polyline.
        if (vertices >= 0)
            QCOMPARE(static_cast<const KEntityPolyline *>(polylinesOf(out).first().data())->vertexCount(), vertices);
        // No length gained beyond the closed gaps.
        QVERIFY(totalLength(out) <= totalLength(input) + 0.05);
    }

    // At a junction of three lines the chain goes straight on; the turn
    // starts a chain of its own.
    void joinJunction()
    {
        // All three lines meet at (0, 0). Coming along +x, the line to (10, 0) has the key 0 and
        // the one to (0, 10) the key 270, so the lower key wins.
        const KEntityList out = mergeConnectedEntities(
            {line(-10, 0, 0, 0), line(0, 0, 10, 0), line(0, 0, 0, 10)}, 0.01);
        QCOMPARE(out.size(), 2);
        bool straight = false;
        for (const KEntityHandle &e : out) {
            const QList<QPointF> v = verticesOf(e);
            // The straight chain has both ends on y = 0. Had the chain turned upwards, one of its
            // ends would lie at y = 10.
            if (v.size() == 3 && std::fabs(v.first().y()) < 1e-9 && std::fabs(v.last().y()) < 1e-9)
                straight = true;
        }
        QVERIFY(straight);
    }

    // The merged pieces keep their leads: the merge reads them and changes nothing.
    void joinLeavesInputAlone()
    {
        const KEntityHandle a = line(0, 0, 10, 0), b = line(10, 0, 10, 10);
        LeadCraftInfo li;
        li.t = 1;
        li.ll = 2;
        setCraftLeadIn(a->craft, li);
        // A copy taken before the merge; comparing with the entity's own map later would show
        // nothing if the merge had written to it.
        const KCraftMap before = a->craft;
        a->setState(KEntity::SelectedState, true);
        b->setState(KEntity::SelectedState, true);
        doc()->addEntities({a, b}, false);
        act()->mergePolyline();
        QCOMPARE(doc()->entityCount(), 1);
        QCOMPARE(a->craft, before);
        act()->undo();
        QCOMPARE(doc()->entityCount(), 2);
        // Checked again after the undo, since the original entities are the ones that return to
        // the drawing.
        QCOMPARE(a->craft, before);
    }

    void joinCommands()
    {
        KUserSetting *s = KUserSetting::instance();
        const KEntityHandle spline = [] {
            // The curve begins where the first line ends, at (10, 10), and ends at (20, 10) where
            // the last begins, so all three make one chain.
            QPainterPath p(QPointF(10, 10));
            p.cubicTo(QPointF(13, 14), QPointF(16, 6), QPointF(20, 10));
            return makeEntity<KEntitySpline>(p);
        }();
        // The lines are on layer 1; the different layer must not keep the spline out of the chain.
        spline->setLayer(4, true);
        // The last two lines meet at (101, 1) but are never selected. They tell joining the
        // selection from joining everything.
        const KEntityList parts{line(0, 10, 10, 10), spline, line(20, 10, 30, 10), line(100, 0, 101, 1),
                                line(101, 1, 102, 0)};
        for (const KEntityHandle &e : parts)
            doc()->addEntity(e, false);
        parts.at(0)->setState(KEntity::SelectedState, true);
        parts.at(1)->setState(KEntity::SelectedState, true);
        parts.at(2)->setState(KEntity::SelectedState, true);
        act()->mergeSelectedOrAllPolyline();
        QCOMPARE(act()->text(0), QStringLiteral("mergeSelectedOrAllPolyline"));
        // The three selected pieces become one, and the two loose lines stay: 5 becomes 3.
        QCOMPARE(doc()->entityCount(), 3);
        act()->undo();
        s->setMergePolylineSelectType(1);
        s->setIsFittingSameSlopeLine(true);
        act()->mergeSelectedOrAllPolyline();
        // Now the selection does not matter and the other pair joins too, which leaves two chains.
        QCOMPARE(doc()->entityCount(), 2);
        act()->undo();
        QCOMPARE(doc()->entityCount(), 5);
        // A tolerance that no join can use is refused.
        for (double bad : {0.0, -1.0, kNaN, kInf}) {
            s->setMergePolylinejoinTol(bad);
            // Compared with the count just before the call, so steps recorded earlier in this case
            // do not matter.
            const int steps = act()->count();
            act()->mergeSelectedOrAllPolyline();
            QCOMPARE(act()->count(), steps);
        }
        // mergePolyline() reads the other tolerance, so its refusal has to be tried separately.
        s->setJoinTol(kNaN);
        act()->mergePolyline();
        QCOMPARE(doc()->entityCount(), 5);
    }

    // "删除重复线" in one click: the overlap step, then the join of what it
    // left, so a plate with a hole drawn as loose lines (all selected) gives
    // its two closed contours.
    void dropOverlapAndJoin_data()
    {
        QTest::addColumn<KEntityList>("drawing");
        QTest::addColumn<int>("contours");
        // Built anew for each row, because entities are shared by handle and a case changes the
        // state of those it receives. The plate is 100 by 50 with a hole of 20 by 20.
        const auto plate = [] {
            return KEntityList{line(0, 0, 100, 0),   line(100, 0, 100, 50), line(100, 50, 0, 50),
                               line(0, 50, 0, 0),    line(40, 15, 60, 15),  line(60, 15, 60, 35),
                               line(60, 35, 40, 35), line(40, 35, 40, 15)};
        };
        QTest::newRow("plate with a hole") << plate() << 2;
        KEntityList twice = plate();
        // One outer edge and one edge of the hole are repeated. The join must not see the copies,
        // or they would be left over as open pieces.
        twice.append(line(0, 0, 100, 0));
        twice.append(line(60, 35, 40, 35));
        QTest::newRow("two edges drawn twice") << twice << 2;
        // No line follows from the one before it and the directions are mixed, so the join has to
        // search both ends of every piece.
        KEntityList shuffled{line(40, 15, 40, 35), line(0, 50, 100, 50), line(60, 15, 40, 15), line(100, 0, 0, 0),
                             line(60, 35, 60, 15), line(0, 0, 0, 50),    line(40, 35, 60, 35), line(100, 50, 100, 0)};
        QTest::newRow("edges reversed and out of order") << shuffled << 2;
        KEntityList withClosed = plate();
        withClosed.append(rect(200, 0, 10, 10));
        QTest::newRow("beside a closed square") << withClosed << 3;
    }
    void dropOverlapAndJoin()
    {
        QFETCH(KEntityList, drawing);
        QFETCH(int, contours);
        // The command works with its own 0.01, and the check below finds that value in the
        // setting. The 5.0 put in here makes the change visible.
        KUserSetting::instance()->setMergePolylinejoinTol(5.0);
        for (const KEntityHandle &e : drawing) {
            e->setState(KEntity::SelectedState, true);
            doc()->addEntity(e, false);
        }
        act()->dropOverlapAndJoin();
        // The overlap step may record steps of its own, so the join is looked for as the last one.
        QCOMPARE(act()->text(act()->count() - 1), QStringLiteral("mergeSelectedOrAllPolyline"));
        QCOMPARE(KUserSetting::instance()->mergePolylinejoinTol(), 0.01);
        QCOMPARE(doc()->entityCount(), contours);
        for (const KEntityHandle &e : doc()->entities())
            QVERIFY2(e->isClosed(), qPrintable(QString::number(e->type())));
        // One click, undone step by step, gives the loose lines back.
        while (act()->canUndo())
            act()->undo();
        // The number of entities is compared after every step has been undone, so nothing of the
        // two stages may be left behind.
        QCOMPARE(doc()->entityCount(), drawing.size());
    }

    // Open elliptic arcs join like lines and arcs: a contour with an
    // elliptic corner or elliptic ends closes.
    void joinWithEllipticArcs_data()
    {
        QTest::addColumn<KEntityList>("drawing");
        QTest::addColumn<int>("contours");
        // The expected box shows which way an arc bulges. In the slot row the minor half axis is 5
        // * 0.6 = 3, so the ends reach x = -3 and x = 53, a width of 56. An end turned inwards
        // would shorten it.
        QTest::addColumn<QRectF>("box");
        // Takes the centre, the vector of the major half axis, the ratio of the minor one and the
        // start and end parameters. With centre (10, 10), vector (10, 0) and ratio 0.5, the
        // parameter pi lies at (0, 10) and 1.5 pi at (10, 5).
        const auto ellipse = [](double cx, double cy, double mx, double my, double ratio, double a, double b) {
            const KEntityHandle e = makeEntity<KEntityEllipse>(cx, cy, mx, my, ratio, a, b);
            e->setLayer(1, true);
            return e;
        };
        // Quarter of an ellipse (10 by 5) from (0, 10) to (10, 5).
        QTest::newRow("elliptic corner")
            << KEntityList{ellipse(10, 10, 10, 0, 0.5, M_PI, 1.5 * M_PI), line(10, 5, 100, 5), line(100, 5, 100, 50),
                           line(100, 50, 0, 50), line(0, 50, 0, 10)}
            << 1 << QRectF(0, 5, 100, 45);
        // A slot: two straight sides and two elliptic half ends.
        QTest::newRow("slot with elliptic ends")
            << KEntityList{line(0, 0, 50, 0), ellipse(50, 5, 0, -5, 0.6, 0, M_PI), line(50, 10, 0, 10),
                           ellipse(0, 5, 0, 5, 0.6, 0, M_PI)}
            << 1 << QRectF(-3, 0, 56, 10);
        // The arc drawn the other way round from its neighbours.
        QTest::newRow("reversed elliptic corner")
            << KEntityList{line(0, 10, 0, 50), line(0, 50, 100, 50), line(100, 50, 100, 5), line(100, 5, 10, 5),
                           ellipse(10, 10, 10, 0, 0.5, M_PI, 1.5 * M_PI)}
            << 1 << QRectF(0, 5, 100, 45);
        // A whole ellipse is closed already and stays as it is.
        QTest::newRow("whole ellipse beside lines")
            << KEntityList{ellipse(200, 0, 10, 0, 0.5, 0, 2 * M_PI), line(0, 0, 10, 0), line(10, 0, 10, 10),
                           line(10, 10, 0, 0)}
            << 2 << QRectF(0, -5, 210, 15);
    }
    void joinWithEllipticArcs()
    {
        QFETCH(KEntityList, drawing);
        QFETCH(int, contours);
        QFETCH(QRectF, box);
        for (const KEntityHandle &e : drawing) {
            e->setState(KEntity::SelectedState, true);
            doc()->addEntity(e, false);
        }
        act()->mergeSelectedOrAllPolyline();
        QCOMPARE(doc()->entityCount(), contours);
        QRectF extents;
        // Every remaining entity must be closed, and their boxes are united for the comparison
        // below.
        for (const KEntityHandle &e : doc()->entities()) {
            QVERIFY2(e->isClosed(), qPrintable(QString::number(e->type())));
            extents = extents.isNull() ? e->extentsRect() : extents.united(e->extentsRect());
        }
        // Each side is compared on its own with 0.01 of play, which leaves room for an arc that
        // the join has turned into other pieces.
        QVERIFY2(std::abs(extents.left() - box.left()) < 0.01 && std::abs(extents.top() - box.top()) < 0.01
                     && std::abs(extents.right() - box.right()) < 0.01
                     && std::abs(extents.bottom() - box.bottom()) < 0.01,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(extents.left()).arg(extents.top()).arg(extents.right()).arg(extents.bottom())));
        act()->undo();
        QCOMPARE(doc()->entityCount(), drawing.size());
    }

    void straightenedKeepsLayer()
    {
        // Without this setting the joined chain would keep its inner vertices: three lines give
        // four, and straightening leaves the two ends.
        KUserSetting::instance()->setIsFittingSameSlopeLine(true);
        for (const KEntityHandle &e : {line(0, 0, 10, 0, 5), line(10, 0, 20, 0, 5), line(20, 0, 30, 0, 5)}) {
            e->setState(KEntity::SelectedState, true);
            doc()->addEntity(e, false);
        }
        act()->mergeSelectedOrAllPolyline();
        QCOMPARE(doc()->entityCount(), 1);
        const KEntityHandle e = doc()->entities().first();
        QCOMPARE(static_cast<const KEntityPolyline *>(e.data())->vertexCount(), 2);
        // Straightening builds the polyline again, and the new one must still carry layer 5 and
        // not a default.
        QCOMPARE(e->layer(), 5);
    }

    // ---- conversions --------------------------------------------------------------------------

    void conversions()
    {
        const KEntityHandle spline = [] {
            QPainterPath p(QPointF(0, 0));
            p.cubicTo(QPointF(3, 4), QPointF(6, -4), QPointF(10, 0));
            return makeEntity<KEntitySpline>(p);
        }();
        spline->setLayer(6, true);
        spline->setState(KEntity::SelectedState, true);
        const KEntityHandle l = line(0, 20, 10, 20);
        l->setState(KEntity::SelectedState, true);
        doc()->addEntities({spline, l}, false);
        // Only the spline is converted, in place: the selected line stays the same entity, so the
        // count is still two.
        act()->splineToPolyline();
        QCOMPARE(doc()->entityCount(), 2);
        KEntityHandle made;
        for (const KEntityHandle &e : doc()->entities())
            if (e != l)
                made = e;
        QCOMPARE(made->type(), POLYLINE);
        // The new polyline takes over the spline's layer.
        QCOMPARE(made->layer(), 6);
        act()->undo();
        QVERIFY(doc()->entities().contains(spline));

        // The undo above brought the spline back, still selected, so both entities are converted
        // here.
        act()->convert2PointSelected();
        for (const KEntityHandle &e : doc()->entities())
            QCOMPARE(e->type(), POINT);
        act()->undo();

        // Empties the drawing but not the undo stack. The steps above still refer to the removed
        // entities, so from here on only a step recorded after this line may be undone.
        doc()->clear(false);
        // The two diagonals cross at (5, 5), and cutting both there gives four lines.
        const KEntityHandle x1 = line(0, 0, 10, 10), x2 = line(0, 10, 10, 0);
        x1->setState(KEntity::SelectedState, true);
        x2->setState(KEntity::SelectedState, true);
        doc()->addEntities({x1, x2}, false);
        act()->splitIntersect();
        QCOMPARE(doc()->entityCount(), 4);
        act()->undo();
        doc()->clear(false);
        const KEntityHandle r = rect(0, 0, 10, 5);
        r->setState(KEntity::SelectedState, true);
        doc()->addEntity(r, false);
        act()->splitPolyline();
        // One line for each side: the repeated closing vertex of the rectangle must not add a
        // fifth.
        QCOMPARE(doc()->entityCount(), 4);
    }

    // The text becomes its outlines in one step, on its layer; another group
    // of the drawing stays a group.
    void textToOutlines()
    {
        const KEntityHandle text = makeEntity<KEntityText>(QStringLiteral("AB"), QStringLiteral("SimSun"), 0, 0.0,
                                                           0.0, 10.0, 1.0, 1.0);
        text->setLayer(7, true);
        text->setState(KEntity::SelectedState, true);
        const KEntityHandle group = makeEntity<KEntityGroup>(KEntityList{rect(50, 50, 5, 5), rect(60, 50, 5, 5)},
                                                             KEntityList());
        doc()->addEntities({text, group}, false);
        // The selection was set directly on the entity, past the view, so the view has to count
        // again before its number can be used.
        KDrawingView::instance()->recount();
        if (KDrawingView::instance()->selectedCount() != 1)
            QSKIP("the view does not count the selection here");
        // How many outlines the letters have depends on the installed font. The number is
        // therefore read from the text itself, and none at all skips the case.
        const int outlines = static_cast<KEntityText *>(text.data())->cutEntities().size();
        if (outlines == 0)
            QSKIP("no font outlines on this machine");
        act()->convertTextToPolyline();
        QCOMPARE(act()->count(), 1);
        // The text gives way to its outlines; the one added is the untouched group.
        QCOMPARE(doc()->entityCount(), outlines + 1);
        QVERIFY(doc()->entities().contains(group));
        for (const KEntityHandle &e : doc()->entities())
            if (e != group)
                QCOMPARE(e->layer(), 7);
        act()->undo();
        QCOMPARE(doc()->entityCount(), 2);
        QVERIFY(doc()->entities().contains(text));
    }

    // ---- clean-up ---------------------------------------------------------------------------------

    void likeShapes_data()
    {
        QTest::addColumn<KEntityList>("drawing");
        QTest::addColumn<int>("left");
        // The circles differ only in their fourth value, 0 against 1. Equal centre and radius are
        // enough to make them duplicates.
        QTest::newRow("two identical circles")
            << KEntityList{makeEntity<KEntityCircle>(5.0, 5.0, 3.0, 0.0, false),
                           makeEntity<KEntityCircle>(5.0, 5.0, 3.0, 1.0, false)}
            << 1;
        QTest::newRow("concentric circles") << KEntityList{makeEntity<KEntityCircle>(5.0, 5.0, 3.0, 0.0, false),
                                                           makeEntity<KEntityCircle>(5.0, 5.0, 4.0, 0.0, false)}
                                            << 2;
        QTest::newRow("line drawn twice") << KEntityList{line(0, 0, 10, 0), line(0, 0, 10, 0)} << 1;
        // The direction in which a line is drawn does not make it a different shape.
        QTest::newRow("line drawn twice, reversed") << KEntityList{line(0, 0, 10, 0), line(10, 0, 0, 0)} << 1;
        // Both have the centre (5, 10), the area 200 and the same outline length. Comparing these
        // alone would wrongly drop one of them.
        QTest::newRow("10 x 20 and 20 x 10 on one centre") << KEntityList{rect(0, 0, 10, 20), rect(-5, 5, 20, 10)}
                                                           << 2;
        // An L and its mirror image fill the same box with the same area.
        QTest::newRow("mirrored L in one box")
            << KEntityList{polyline({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}, {0, 0}}),
                           polyline({{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2}, {0, 2}, {0, 0}})}
            << 2;
        QTest::newRow("square and the same square from another corner")
            << KEntityList{rect(0, 0, 10, 10), polyline({{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}})} << 1;
    }
    void likeShapes()
    {
        QFETCH(KEntityList, drawing);
        QFETCH(int, left);
        for (const KEntityHandle &e : drawing) {
            e->setState(KEntity::SelectedState, true);
            doc()->addEntity(e, false);
        }
        // Taken once the entities are in the document. It leaves out selection and cache marks, so
        // what must match after the undo is geometry, order, craft and the remaining state bits.
        const QStringList before = fingerprint(doc());
        act()->FilterIsLikeShape();
        QCOMPARE(doc()->entityCount(), left);
        act()->undo();
        QCOMPARE(fingerprint(doc()), before);
    }

    // Entities outside the selection are not touched.
    void likeShapesOnSelectionOnly()
    {
        // The lines are exact duplicates but only the first is selected, so there is no second
        // selected shape to compare it with.
        const KEntityHandle a = line(0, 0, 10, 0), b = line(0, 0, 10, 0);
        doc()->addEntities({a, b}, false);
        a->setState(KEntity::SelectedState, true);
        act()->FilterIsLikeShape();
        QCOMPARE(doc()->entityCount(), 2);
    }

    void tiny_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<bool>("dropped");
        // Its outline is 1.6 long and its diagonal 0.57, both above the limit of 0.5, yet it goes.
        // Neither of these is the measure; the sides of 0.4 are below the limit.
        QTest::newRow("0.4 square") << rect(0, 0, 0.4, 0.4) << true;
        QTest::newRow("0.6 line") << line(0, 0, 0.6, 0) << false;
        // A point has no size at all and would fall under any limit, but it is kept, unlike a line
        // of length zero.
        QTest::newRow("point") << makeEntity<KEntityPoint>(1.0, 1.0) << false;
        QTest::newRow("zero-length line") << line(3, 3, 3, 3) << true;
    }
    void tiny()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(bool, dropped);
        entity->setState(KEntity::SelectedState, true);
        doc()->addEntity(entity, false);
        act()->dropTiny();
        QCOMPARE(doc()->entityCount(), dropped ? 0 : 1);
        act()->undo();
        QCOMPARE(doc()->entityCount(), 1);
        // A tolerance that is no number is refused.
        KUserSetting::instance()->setTinyTol(kNaN);
        // An unusable tolerance must not even record an empty step.
        const int steps = act()->count();
        act()->dropTiny();
        QCOMPARE(act()->count(), steps);
    }

    void overlapAndDuplicates()
    {
        // A line over part of another, plus an exact duplicate square.
        const KEntityList drawing{line(0, 0, 20, 0), line(5, 0, 10, 0), rect(30, 0, 5, 5), rect(30, 0, 5, 5)};
        for (const KEntityHandle &e : drawing) {
            e->setState(KEntity::SelectedState, true);
            doc()->addEntity(e, false);
        }
        const QStringList before = fingerprint(doc());
        act()->dropOverlap();
        // One command, two steps on the stack, so it takes the two undos below to return to the
        // start.
        QCOMPARE(act()->count(), 2);
        // At least one of the four entities must go. The bound leaves open how the rest is cut or
        // joined.
        QVERIFY(doc()->entityCount() <= 3);
        act()->undo();
        act()->undo();
        QCOMPARE(fingerprint(doc()), before);
    }

    void innerContours()
    {
        // Nested three deep. An entity counts as inner when it lies inside an odd number of
        // others: the middle one lies in one, the smallest in two.
        const KEntityHandle outer = rect(0, 0, 100, 100), middle = rect(10, 10, 80, 80), inner = rect(20, 20, 10, 10);
        // These overlap in part only, from (205, 5) to (210, 10), so neither contains the other.
        const KEntityHandle crossA = rect(200, 0, 10, 10), crossB = rect(205, 5, 10, 10);
        // The second has the same box as the square and a notch down to (305, 2). It runs along
        // the square's border, and this must not count as lying inside it.
        const KEntityHandle twinA = rect(300, 0, 10, 10),
                            twinB = polyline({{300, 0}, {310, 0}, {310, 10}, {305, 2}, {300, 10}, {300, 0}});
        const KEntityList all{outer, middle, inner, crossA, crossB, twinA, twinB};
        for (const KEntityHandle &e : all) {
            e->setState(KEntity::SelectedState, true);
            doc()->addEntity(e, false);
        }
        // One answer for each entity, in the order of the input list.
        const QList<bool> parity = innerContourParity(all);
        QCOMPARE(parity, (QList<bool>{false, true, false, false, false, false, false}));
        const QStringList before = fingerprint(doc());
        act()->identityNegative();
        // Counted through the document, because the command puts a changed copy there in place of
        // the middle contour.
        int negatives = 0;
        for (const KEntityHandle &e : doc()->entities())
            negatives += e->isNegative() ? 1 : 0;
        QCOMPARE(negatives, 1);
        QVERIFY(!middle->isNegative()); // the entity itself is not changed
        act()->undo();
        QCOMPARE(fingerprint(doc()), before);
    }

    void negativeAndPositive()
    {
        const KEntityHandle r = rect(0, 0, 10, 10);
        r->setState(KEntity::SelectedState, true);
        doc()->addEntity(r, false);
        act()->nagativeSelected();
        QVERIFY(doc()->entities().first()->isNegative());
        QVERIFY(!r->isNegative());
        // The entity in the document is now the negative copy, so the copy has to be selected for
        // the next command to find it.
        doc()->entities().first()->setState(KEntity::SelectedState, true);
        act()->positiveSelected();
        QVERIFY(!doc()->entities().first()->isNegative());
        act()->undo();
        act()->undo();
        // After both undos the original handle is back, not just an equal rectangle.
        QCOMPARE(doc()->entities().first(), r);
    }

    void likeCircle_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<bool>("circle");
        // The sides of this 72-gon lie at most 10 * (1 - cos 2.5 degrees) = 0.0095 inside the
        // circle, well within the tolerance of 0.1.
        QTest::newRow("72-gon of radius 10") << ngon(0, 0, 10, 72) << true;
        QTest::newRow("square") << rect(-5, -5, 10, 10) << false;
        // Corners and side middles differ by only 0.0354 - 0.025 = 0.01 in their distance from the
        // centre. The tolerance of 0.1 alone would take this square for a circle, but it must be
        // refused.
        QTest::newRow("tiny square") << rect(0, 0, 0.05, 0.05) << false;
        // Its sides lie 10 * (1 - cos 15 degrees) = 0.34 inside, more than the tolerance, though
        // all corners are on the circle.
        QTest::newRow("regular 12-gon") << ngon(0, 0, 10, 12) << false;
        QTest::newRow("ellipse 10 by 8") << polyline(ellipsePoints(10, 8, 100)) << false;
        // The points lie on a circle, but the last side is absent: an open run is not turned into
        // a closed circle.
        QTest::newRow("open arc of points") << polyline(circlePoints(10, 72, false)) << false;
        QTest::newRow("line") << line(0, 0, 10, 0) << false;
    }
    // A generous tolerance (the fly-cut dialog's default is 10 mm) must not
    // let squares or coarse polygons through: the chords are measured
    // against the radius.
    void likeCircleWideTolerance_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<bool>("circle");
        QList<QPointF> square; // 16 vertices, four on every side
        // Each loop starts at a corner and stops before the next one, so no corner is entered
        // twice.
        for (int i = 0; i < 4; ++i)
            square.append(QPointF(-5 + 2.5 * i, -5));
        for (int i = 0; i < 4; ++i)
            square.append(QPointF(5, -5 + 2.5 * i));
        for (int i = 0; i < 4; ++i)
            square.append(QPointF(5 - 2.5 * i, 5));
        for (int i = 0; i < 4; ++i)
            square.append(QPointF(-5, 5 - 2.5 * i));
        square.append(square.first());
        // All vertices lie between 5 and 7.1 from the centre, so a tolerance of 10 accepts every
        // one of them. Only the measure against the radius can refuse the shape.
        QTest::newRow("square of 16 vertices") << polyline(square) << false;
        QTest::newRow("regular 12-gon") << ngon(0, 0, 10, 12) << false;
        // The chords are only 0.07 inside the circle here, but that is 3.4 percent of the radius,
        // the same as for the large 12-gon.
        QTest::newRow("regular 12-gon, small") << ngon(0, 0, 2, 12, 0.3) << false;
        QTest::newRow("64-gon of radius 10") << ngon(0, 0, 10, 64) << true;
        // The chords of a 64-gon lie 0.12 percent of the radius inside, whatever its size, so
        // radius 1 is accepted like radius 10.
        QTest::newRow("64-gon of radius 1") << ngon(3, 4, 1, 64) << true;
        QTest::newRow("72-gon of radius 10") << ngon(0, 0, 10, 72) << true;
    }
    void likeCircleWideTolerance()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(bool, circle);
        QPointF c;
        double r = 0;
        QCOMPARE(isLikeCircle(entity, c, r, 10.0), circle);
    }

    void likeCircle()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(bool, circle);
        QPointF c;
        double r = 0;
        // The function is tried directly first; the command below then has to decide the same from
        // the setting, which init() put to 0.1 as well.
        QCOMPARE(isLikeCircle(entity, c, r, 0.1), circle);
        entity->setLayer(3, true);
        entity->setState(KEntity::SelectedState, true);
        doc()->addEntity(entity, false);
        act()->likeCircleToCircle();
        const KEntityHandle now = doc()->entities().first();
        QCOMPARE(now->type() == CIRCLE, circle);
        // Holds in both outcomes: a new circle takes over the layer, and a refused entity keeps
        // its own.
        QCOMPARE(now->layer(), 3);
        if (circle) {
            // The radius is that of the corners, 10, not one averaged with the slightly nearer
            // chords.
            QVERIFY(std::fabs(now->params().at(2) - 10) < 1e-6);
            act()->undo();
            QCOMPARE(doc()->entities().first(), entity);
        }
    }

    void ungroup()
    {
        // A group of two squares inside another group that holds a third square, so that one level
        // can be told from all levels.
        const KEntityHandle innerGroup = makeEntity<KEntityGroup>(KEntityList{rect(0, 0, 1, 1), rect(2, 0, 1, 1)},
                                                                  KEntityList());
        const KEntityHandle outerGroup = makeEntity<KEntityGroup>(KEntityList{innerGroup, rect(5, 0, 1, 1)},
                                                                  KEntityList());
        outerGroup->setState(KEntity::SelectedState, true);
        doc()->addEntity(outerGroup, false);
        // Set to false to make visible that the ungrouping switches it on.
        act()->setSelectTypeA(false);
        act()->breakupSelected();
        // One level only: the inner group comes out whole, beside the single square.
        QCOMPARE(doc()->entityCount(), 2);
        QVERIFY(doc()->entities().contains(innerGroup));
        QVERIFY(act()->selectTypeA());
        act()->undo();
        act()->breakupAllSelected();
        // Every level is opened, which leaves the three squares, all of them selected.
        QCOMPARE(doc()->entityCount(), 3);
        for (const KEntityHandle &e : doc()->entities())
            QVERIFY(e->type() != GROUP && e->testState(KEntity::SelectedState));
        act()->undo();
        QCOMPARE(doc()->entities(), KEntityList{outerGroup});
    }

    // Commands of the second dispatcher work on the second document and
    // their steps undo there, whichever document is current.
    void ownDocument()
    {
        KActionDispatch *slave = KActionDispatch::slaveInstance();
        slave->clear();
        KDocument *other = slave->document();
        // The case makes sense only if the second dispatcher has a document of its own; otherwise
        // the counts below would mix.
        QVERIFY(other && other != doc());
        other->clear(false);
        const KEntityHandle a = line(0, 0, 10, 0), b = line(10, 0, 10, 10);
        a->setState(KEntity::SelectedState, true);
        b->setState(KEntity::SelectedState, true);
        other->addEntities({a, b}, false);
        // A bystander in the current document, there to show that neither the merge nor its undo
        // reaches it.
        doc()->addEntity(rect(0, 0, 5, 5), false);
        slave->mergePolyline();
        QCOMPARE(other->entityCount(), 1);
        QCOMPARE(doc()->entityCount(), 1);
        QCOMPARE(slave->count(), 1);
        QCOMPARE(act()->count(), 0);
        slave->undo();
        QCOMPARE(other->entityCount(), 2);
        QCOMPARE(doc()->entityCount(), 1);
        // init() clears only the main dispatcher and its document, so the second pair is emptied
        // here.
        slave->clear();
        other->clear(false);
    }

    // ---- the automatic steps after a DXF drawing -------------------------------------------------

    void dxfSteps()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("brought.dxf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray body;
        // Writes one entity as pairs of lines, a group code and its value: 8 is the layer, 10 and
        // 20 the start, 11 and 21 the end. All records collect in body and are framed as one
        // ENTITIES section at the end.
        auto lineRec = [&](double x1, double y1, double x2, double y2) {
            body += QString("0\nLINE\n8\n1\n10\n%1\n20\n%2\n30\n0\n11\n%3\n21\n%4\n31\n0\n")
                        .arg(x1).arg(y1).arg(x2).arg(y2).toUtf8();
        };
        // Angles are in degrees and an arc runs counter-clockwise from the first to the second.
        auto arcRec = [&](double cx, double cy, double r, double a0, double a1) {
            body += QString("0\nARC\n8\n1\n10\n%1\n20\n%2\n30\n0\n40\n%3\n50\n%4\n51\n%5\n")
                        .arg(cx).arg(cy).arg(r).arg(a0).arg(a1).toUtf8();
        };
        auto polyRec = [&](const QList<QPointF> &pts) {
            body += QString("0\nLWPOLYLINE\n8\n1\n90\n%1\n70\n0\n").arg(pts.size()).toUtf8();
            for (const QPointF &p : pts)
                body += QString("10\n%1\n20\n%2\n").arg(p.x()).arg(p.y()).toUtf8();
        };
        // A slot outlined by loose lines and arcs.
        lineRec(0, 0, 40, 0);
        // From 270 to 90 degrees around (40, 10) is the right half: it starts at (40, 0), where
        // the line before it ends, and finishes at (40, 20).
        arcRec(40, 10, 10, 270, 90);
        lineRec(40, 20, 0, 20);
        arcRec(0, 10, 10, 90, 270);
        // A plate broken into polylines with gaps below the join tolerance.
        polyRec({{100, 0}, {150, 0}, {150, 30}});
        // Starts 0.004 above the end of the piece before it. With the gaps of 0.003 and 0.002 of
        // the next piece, each stays below the join tolerance of 0.01.
        polyRec({{150, 30.004}, {100, 30}});
        polyRec({{100.003, 30}, {100, 0.002}});
        // The same rectangle twice, and a line lying over part of another.
        polyRec({{200, 0}, {220, 0}, {220, 10}, {200, 10}, {200, 0}});
        // The record's closed flag is 0, but the last vertex repeats the first, so the rectangle
        // is closed by its geometry.
        polyRec({{200, 0}, {220, 0}, {220, 10}, {200, 10}, {200, 0}});
        lineRec(300, 0, 340, 0);
        lineRec(300, 0, 340, 0);
        f.write("0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n");
        // Closed before the drawing is opened, so that the whole content is on disk.
        f.close();

        KUserSetting *s = KUserSetting::instance();
        s->setAutoDropOverlap(true);
        s->setAutoJoin(true);
        s->setAutoDropTiny(true);
        s->setAutoOptimEntitySort(true);
        s->setCurrentSortType(0);
        // Lowered from the 0.5 of init(), so that the tiny step runs but has nothing in this
        // drawing to remove.
        s->setTinyTol(0.001);
        QVERIFY(act()->openFile(path));
        const KEntityList all = doc()->entities();
        int closed = 0, open = 0;
        for (const KEntityHandle &e : all)
            (e->isClosed() ? closed : open) += 1;
        // The slot, the plate and one rectangle are closed; one line stays.
        QCOMPARE(closed, 3);
        QCOMPARE(open, 1);
        const double expected = (80 + 2 * M_PI * 10) + (50 + 30 + 50 + 30) + 60 + 40;
        QVERIFY2(std::fabs(totalLength(all) - expected) < 0.05, qPrintable(QString::number(totalLength(all))));
        // Four automatic steps are switched on, and at least that many entries must be on the
        // stack, so they can be undone separately.
        QVERIFY(act()->count() >= 4);
        s->setAutoDropOverlap(false);
        s->setAutoJoin(false);
        s->setAutoDropTiny(false);
        s->setAutoOptimEntitySort(false);
    }

    // The centring step moves the whole drawing, in one undo step, so that
    // the middle of its box lies on the middle of the active cutting range.
    void autoOptimCentres_data()
    {
        QTest::addColumn<bool>("autoFitCenter");
        QTest::addColumn<bool>("quickRead");
        QTest::addColumn<int>("xAxis");
        QTest::addColumn<int>("platform");
        QTest::addColumn<QPointF>("expected"); // NaN: the drawing stays
        // NaN serves as the mark for "does not move", as no real middle can have that value.
        const QPointF stays(kNaN, kNaN);
        // The middle of 0 to 3000 by 0 to 1500. The second x axis swaps only the x limits, (2000 +
        // 3000) / 2 = 2500; the second platform swaps only the y limits, (1500 + 3000) / 2 = 2250.
        QTest::newRow("first range") << true << false << 0 << 0 << QPointF(1500, 750);
        QTest::newRow("second x axis") << true << false << 1 << 0 << QPointF(2500, 750);
        QTest::newRow("second platform") << true << false << 0 << 1 << QPointF(1500, 2250);
        QTest::newRow("without centring") << false << false << 0 << 0 << stays;
        QTest::newRow("quick reader centred it") << true << true << 0 << 0 << stays;
    }
    void autoOptimCentres()
    {
        QFETCH(bool, autoFitCenter);
        QFETCH(bool, quickRead);
        QFETCH(int, xAxis);
        QFETCH(int, platform);
        QFETCH(QPointF, expected);
        KDeviceConfig *d = KDeviceConfig::instance();
        d->setCutRangeLeft(0);
        d->setCutRangeRight(3000);
        d->setCutRangeBottom(0);
        d->setCutRangeTop(1500);
        d->setCutRangeLeft2(2000);
        d->setCutRangeRight2(3000);
        d->setCutRangeBottom2(1500);
        d->setCutRangeTop2(3000);
        KUserSetting *s = KUserSetting::instance();
        s->setIsQuickReadFile(quickRead);
        s->setCurrentXAxisIndex(xAxis);
        s->setCurrentPlatformIndex(platform);
        // Together the two span 120 by 60 with the middle at (60, 30). For the first range both
        // have to move by (1440, 720).
        KEntityHandle a = rect(0, 0, 10, 10), b = rect(100, 50, 20, 10);
        doc()->addEntity(a, false);
        doc()->addEntity(b, false);
        const QStringList before = fingerprint(doc());
        act()->autoOptim(autoFitCenter);
        // Put back before the first check. init() does not reset these three, and a failed check
        // would leave the case and carry them into the next ones.
        s->setIsQuickReadFile(false);
        s->setCurrentXAxisIndex(0);
        s->setCurrentPlatformIndex(0);
        const QRectF box = entitysBoundingRect(doc()->entities());
        // A drawing that stays must be unchanged in every entity and must leave the undo stack
        // empty.
        if (std::isnan(expected.x())) {
            QCOMPARE(fingerprint(doc()), before);
            QCOMPARE(act()->count(), 0);
            return;
        }
        QVERIFY2(QLineF(box.center(), expected).length() < 1e-9, qPrintable(QString("%1 %2").arg(box.center().x()).arg(box.center().y())));
        // The size is the same only if both rectangles moved by the same amount; centring each on
        // its own would shrink the box.
        QCOMPARE(box.size(), QSizeF(120, 60));
        QCOMPARE(doc()->entityCount(), 2);
        QCOMPARE(act()->count(), 1);
        QCOMPARE(act()->undoText(), QStringLiteral("平移"));
        act()->undo();
        QCOMPARE(fingerprint(doc()), before);
        act()->redo();
        // Redo must lead to the same place again and not add a second shift.
        QVERIFY(QLineF(entitysBoundingRect(doc()->entities()).center(), expected).length() < 1e-9);
    }

    // A drawing already on the middle, an empty one and one too wide to move
    // inside the drawing range stay as they are, without an undo step.
    void autoOptimCentringLeavesAlone_data()
    {
        QTest::addColumn<KEntityList>("entities");
        QTest::newRow("empty") << KEntityList();
        // The middle is 1490 + 10 by 745 + 5, exactly the (1500, 750) of the range set below, so
        // the shift would be zero.
        QTest::newRow("already centred") << KEntityList{rect(1490, 745, 20, 10)};
        // The box reaches from -1e9 to 1e9 with its middle at x = 0, so centring would have to
        // push its right end a further 1500 outwards.
        QTest::newRow("wider than the drawing range")
            << KEntityList{line(-1e9, 0, 1e9, 0), line(-1e9, 1, -1e9 + 1, 1)};
    }
    void autoOptimCentringLeavesAlone()
    {
        QFETCH(KEntityList, entities);
        KDeviceConfig *d = KDeviceConfig::instance();
        // Only the first range is set, since the axis and platform indices are 0 here.
        d->setCutRangeLeft(0);
        d->setCutRangeRight(3000);
        d->setCutRangeBottom(0);
        d->setCutRangeTop(1500);
        for (const KEntityHandle &e : entities)
            doc()->addEntity(e, false);
        const QStringList before = fingerprint(doc());
        act()->autoOptim();
        QCOMPARE(fingerprint(doc()), before);
        QCOMPARE(act()->count(), 0);
    }

    void autoOptimAllOff()
    {
        doc()->addEntity(rect(0, 0, 1, 1), false);
        // Set to true beforehand: autoOptim() must clear the mark even when none of its steps is
        // switched on.
        KUserSetting::instance()->setIsChangeEntitysReSort(true);
        const QStringList before = fingerprint(doc());
        act()->autoOptim(false);
        QCOMPARE(fingerprint(doc()), before);
        QVERIFY(!KUserSetting::instance()->isChangeEntitysReSort());
        // With init() having switched the automatic steps off and centring declined by the
        // argument, nothing may reach the undo stack.
        QCOMPARE(act()->count(), 0);
    }
};

QTEST_MAIN(TestCleanupCommands)
#include "test_cleanupcommands.moc"
