// The diagnostic test commands: the long-edge simplification and the
// longest-stretch mark of a rectangle, the point choice of the
// simplification, the merging of short edges at one screen pixel, the
// control polygon of a spline, the printed layers of a group, and what the
// commands leave alone.

#include "actiontesthelpers.h"
#include "cleanuptesthelpers.h"

#include "action/kdiagnostics.h"
#include "entity/kentitygroup.h"
#include "settings/kusersetting.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <unistd.h>

using namespace ActionTest;
using namespace CleanupTest;

// Puts small drawings into the shared document, runs the dispatcher's test commands on them and
// checks the entities added, the undo state or the printed text. The point choice and the edge
// merging are also called directly, without a document. Since commands depend on the selection,
// the zoom and the spline tolerance, init() sets these up afresh before each test and data row.
// The declaration below lets point vectors travel through the test data columns.
Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {

// The cast is unchecked, so the entity must be a polyline. Only x and y are kept; anything else a
// vertex carries is not compared.
QList<QPointF> verticesOf(const KEntityHandle &e)
{
    QList<QPointF> out;
    for (const KBulgeVertex &v : static_cast<const KEntityPolyline *>(e.data())->vertices())
        out.append(QPointF(v.x, v.y));
    return out;
}

// Adding this way must leave no undo step, because nothingToDo() and printedLayers() expect
// canUndo() to be false afterwards.
void select(const KEntityList &entities)
{
    for (const KEntityHandle &e : entities) {
        e->setState(KEntity::SelectedState, true);
        doc()->addEntity(e, false);
    }
}

// What a call prints on the standard output.
QByteArray printed(const std::function<void()> &call)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArray("<no file>");
    // Text already buffered must reach the real output before the switch, or it would end up in
    // the file.
    std::fflush(stdout);
    // The redirection works on the file descriptor, so output is caught however the call writes to
    // stdout. The copy kept here is the only way back.
    const int saved = dup(fileno(stdout));
    dup2(file.handle(), fileno(stdout));
    call();
    // Without this flush, buffered output of the call would go to the restored stdout and be
    // missing from the result.
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    // The duplicated descriptor shares its file position with this file, and the writes moved it
    // to the end.
    file.seek(0);
    return file.readAll();
}

} // namespace

class TestDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }
    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        KUserSetting::instance()->setSplineToPolylineTol(0.01);
        // simpleCutPathAtZoom() changes the factor, which would otherwise carry over into later
        // tests.
        KDrawingView::instance()->setFactor(1.0);
    }

    // A rectangle: its four corners (all sides are long edges), and the mark
    // in the middle of a longer side, a twentieth of its height across.
    void rectangle()
    {
        const KEntityHandle r = rect(0, 0, 20, 10);
        select({r});
        act()->test_getRDP();
        act()->test_getLongestLine();
        const KEntityList all = doc()->entities();
        // The rectangle, one outline and one mark: the second command must not mark the new
        // outline as well.
        QCOMPARE(all.size(), 3);
        KEntityHandle outline, mark;
        for (const KEntityHandle &e : all) {
            // The mark is a circle, so the type alone tells the two results apart.
            if (e == r)
                continue;
            (e->type() == CIRCLE ? mark : outline) = e;
        }
        QVERIFY(outline && mark);
        QCOMPARE(outline->layer(), 2);
        // The first corner is repeated at the end to close the outline.
        QCOMPARE(verticesOf(outline), (QList<QPointF>{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}));
        QCOMPARE(mark->layer(), 2);
        const QList<double> p = mark->params();
        QVERIFY(std::abs(p.at(0) - 10) < 1e-6);
        // Both horizontal sides are 20 long, so the mark may sit on either, at y 0 or 10. Its
        // radius is 10 / 20 = 0.5.
        QVERIFY(std::abs(p.at(1)) < 1e-6 || std::abs(p.at(1) - 10) < 1e-6);
        QVERIFY(std::abs(p.at(2) - 0.5) < 1e-6);
        // Each command is one undo step, so two calls bring back the rectangle alone.
        act()->undo();
        act()->undo();
        QCOMPARE(doc()->entities(), KEntityList{r});
    }

    void keepPoints_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<double>("eps");
        QTest::addColumn<QList<int>>("forced");
        // The expected points leave out both ends of the path, which the function does not report.
        QTest::addColumn<QVector<QPointF>>("kept");
        const QVector<QPointF> straight{{0, 0}, {1, 0.001}, {2, 0}, {3, -0.001}, {4, 0}};
        QTest::newRow("straight run") << straight << 0.1 << QList<int>{} << QVector<QPointF>{};
        // (2, 3) is farthest from the chord and splits the path. (1, 0) is then about 0.83 away
        // from the chord (0, 0) to (2, 3), above 0.1, so it is kept too; (3, 0) follows by
        // symmetry.
        QTest::newRow("one spike") << QVector<QPointF>{{0, 0}, {1, 0}, {2, 3}, {3, 0}, {4, 0}} << 0.1 << QList<int>{}
                                   << QVector<QPointF>{{1, 0}, {2, 3}, {3, 0}};
        // The number is an index into the points: (2, 0) lies on the chord and stays only because
        // it is forced.
        QTest::newRow("forced in a straight run") << straight << 0.1 << QList<int>{2} << QVector<QPointF>{{2, 0}};
        QTest::newRow("forced before the farthest")
            << QVector<QPointF>{{0, 0}, {1, 0}, {2, 5}, {4, 0}} << 0.1 << QList<int>{1}
            << QVector<QPointF>{{1, 0}, {2, 5}};
        // The chord has no length here, so the distance is measured to the point itself, about
        // 1.41.
        QTest::newRow("ends coincide") << QVector<QPointF>{{0, 0}, {1, 1}, {0, 0}} << 0.1 << QList<int>{}
                                       << QVector<QPointF>{{1, 1}};
        // The point is only 0.05 from the endless line but about 3 from the end (2, 0). Distance
        // to the segment is what counts.
        QTest::newRow("projection beyond the end")
            << QVector<QPointF>{{0, 0}, {5, 0.05}, {2, 0}} << 0.1 << QList<int>{} << QVector<QPointF>{{5, 0.05}};
        QTest::newRow("two points") << QVector<QPointF>{{0, 0}, {1, 1}} << 0.1 << QList<int>{} << QVector<QPointF>{};
        // Comparisons with NaN are false, so neither such a point nor such a tolerance may cause a
        // point to be kept.
        QTest::newRow("not a number") << QVector<QPointF>{{0, 0}, {1, kNaN}, {2, 0}} << 0.1 << QList<int>{}
                                      << QVector<QPointF>{};
        QTest::newRow("tolerance not a number") << QVector<QPointF>{{0, 0}, {1, 3}, {2, 0}} << kNaN << QList<int>{}
                                                << QVector<QPointF>{};
    }
    void keepPoints()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(double, eps);
        QFETCH(QList<int>, forced);
        QFETCH(QVector<QPointF>, kept);
        QVector<QPointF> out;
        // The function takes the squared tolerance, so 0.1 is passed as 0.01.
        rdpKeepPoints(points, 0, points.size() - 1, eps * eps, QSet<int>(forced.begin(), forced.end()), out);
        QCOMPARE(out, kept);
    }

    // A path whose every point is kept, each choice nested inside the last
    // (a zig-zag of falling amplitude): 2 * 10^4 points, no stack to exhaust.
    void keepPointsDeep()
    {
        QVector<QPointF> points;
        const int n = 20000;
        // The heights run -20000, 19999, -19998 and so on, so each split takes off just one point
        // next to the start and leaves nearly the whole path for the next.
        for (int i = 0; i < n; ++i)
            points.append(QPointF(i, (i % 2 ? 1.0 : -1.0) * (n - i)));
        QVector<QPointF> out;
        rdpKeepPoints(points, 0, n - 1, 1e-6, {}, out);
        // All points but the two ends, in path order.
        QCOMPARE(out.size(), n - 2);
        QCOMPARE(out.first(), points.at(1));
    }

    void mergeShort_data()
    {
        QTest::addColumn<double>("tol");
        QTest::addColumn<int>("lines");
        // The run is 100 edges of 0.01, 1 in total: a tolerance of 0.25 gives 1 / 0.25 = 4 lines.
        // Zero and NaN merge nothing.
        QTest::newRow("one pixel longer than the whole run") << 1.0 << 1;
        QTest::newRow("a quarter of it") << 0.25 << 4;
        QTest::newRow("zero") << 0.0 << 100;
        QTest::newRow("not a number") << kNaN << 100;
    }
    void mergeShort()
    {
        QFETCH(double, tol);
        QFETCH(int, lines);
        KCutPath path;
        for (int i = 0; i < 100; ++i)
            path.append(KEdge::makeLine(QPointF(i * 0.01, 0), QPointF((i + 1) * 0.01, 0)));
        const KCutPath merged = mergeShortEdgesToLines(path, tol);
        QCOMPARE(merged.size(), lines);
        QCOMPARE(merged.first().startPoint(), QPointF(0, 0));
        // Merging must not shorten the path: the last line still ends where the run did.
        QVERIFY(QLineF(merged.last().endPoint(), QPointF(1, 0)).length() < 1e-12);
        QCOMPARE(mergeShortEdgesToLines(KCutPath(), tol).size(), 0);
    }

    // At a zoom of 0.5 pixels per mm one pixel is 2 mm: every run of the
    // tiny segments becomes one chord.
    void simpleCutPathAtZoom()
    {
        QList<QPointF> pts;
        for (int i = 0; i <= 100; ++i)
            pts.append(QPointF(i * 0.01, 0));
        select({polyline(pts)});
        KDrawingView::instance()->setFactor(0.5);
        act()->test_simpleCutPath();
        QCOMPARE(doc()->entities().size(), 2);
        // An entity on layer 1 with 101 vertices is taken for the input; anything else has to be a
        // single chord, as the whole run of 1 mm is shorter than a pixel.
        for (const KEntityHandle &e : doc()->entities())
            if (e->layer() != 1 || verticesOf(e).size() != 101)
                QCOMPARE(verticesOf(e).size(), 2);
    }

    void splineControlPolygon()
    {
        QPainterPath curve(QPointF(0, 0));
        curve.cubicTo(QPointF(1, 2), QPointF(3, 2), QPointF(4, 0));
        const KEntityHandle spline = makeEntity<KEntitySpline>(curve);
        select({spline});
        act()->test_splineCtrlPoints();
        QCOMPARE(doc()->entities().size(), 2);
        KEntityHandle polygon;
        for (const KEntityHandle &e : doc()->entities())
            if (e != spline)
                polygon = e;
        // Start, both control points and end, in curve order.
        QCOMPARE(verticesOf(polygon), (QList<QPointF>{{0, 0}, {1, 2}, {3, 2}, {4, 0}}));
    }

    // Selections the commands leave alone.
    void nothingToDo_data()
    {
        QTest::addColumn<KEntityList>("entities");
        QTest::addColumn<QString>("command");
        QTest::newRow("spline polygon of a line") << KEntityList{line(0, 0, 1, 1)} << "test_splineCtrlPoints";
        QPainterPath a(QPointF(0, 0)), b(QPointF(5, 0));
        a.cubicTo(QPointF(1, 1), QPointF(2, 1), QPointF(3, 0));
        b.cubicTo(QPointF(6, 1), QPointF(7, 1), QPointF(8, 0));
        QTest::newRow("spline polygon of two splines")
            << KEntityList{makeEntity<KEntitySpline>(a), makeEntity<KEntitySpline>(b)} << "test_splineCtrlPoints";
        QTest::newRow("marks without a selection") << KEntityList{} << "test_getLongestLine";
        QTest::newRow("outlines without a selection") << KEntityList{} << "test_getRDP";
        QTest::newRow("mark of an empty polyline")
            << KEntityList{makeEntity<KEntityPolyline>(QList<KBulgeVertex>{})} << "test_getLongestLine";
    }
    void nothingToDo()
    {
        QFETCH(KEntityList, entities);
        QFETCH(QString, command);
        select(entities);
        const int before = doc()->entities().size();
        // The command is looked up by name at run time; an unknown name makes invokeMethod()
        // return false and fails the row.
        QVERIFY(QMetaObject::invokeMethod(act(), command.toLatin1().constData()));
        QCOMPARE(doc()->entities().size(), before);
        QVERIFY(!act()->canUndo());
    }

    void printedLayers()
    {
        // Children, group and originals get the layers 3, 5 and 4, so each printed number shows
        // where it was read. The children must still print 3 after the group's layer is set.
        KEntityList children{rect(0, 0, 1, 1, 3), rect(2, 0, 1, 1, 3), rect(4, 0, 1, 1, 3)};
        auto group = QSharedPointer<KEntityGroup>::create(children, KEntityList());
        group->setLayer(5, false);
        group->setOriginalEntities({rect(0, 0, 1, 1, 4), rect(2, 0, 1, 1, 4), rect(4, 0, 1, 1, 4)});
        select({group});
        const QByteArray out = printed([] { act()->test_index(); });
        QCOMPARE(out, QByteArray("the group:5\nthe breakup:3\nthe breakup:3\nthe breakup:3\n"
                                 "the shadowEnts:4\nthe shadowEnts:4\nthe shadowEnts:4\n"));
        QVERIFY(!act()->canUndo());
    }
};

QTEST_MAIN(TestDiagnostics)
#include "test_diagnostics.moc"
