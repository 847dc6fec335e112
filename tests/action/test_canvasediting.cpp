// The canvas tools on the main editing dispatcher, through simulated mouse
// events of the view dispatcher: drawn entities with their undo step, the
// refused small circle, arcs in both senses, runway and star outlines, a
// finished polyline, dragging the selection and the curve tools on the
// dispatcher's stack.

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <QtTest>

namespace {

// These accessors read the singletons afresh at each call. The cases therefore share one
// dispatcher, one view and one document, and nothing carries over between them only because init()
// resets that state.
KViewDispatch *canvas() { return KViewDispatch::instance(); }
KActionDispatch *edit() { return KActionDispatch::instance(); }
KDrawingView *mainView() { return KDrawingView::instance(); }
KDocument *doc() { return KDocument::currentDocument(); }
// Cases think in world units while the view dispatcher takes screen points. The result depends on
// the scale and offset at the moment of the call, so set the view first and convert afterwards.
QPointF scr(const QPointF &world) { return mainView()->worldToScreen(world); }

void moveTo(const QPointF &world)
{
    canvas()->mouseMove(scr(world), false);
}

// A click moves the pointer there first, so the tool has its live point under the cursor before
// the press arrives. Press and release fall on the same spot, so a click drags nothing.
void clickAt(const QPointF &world)
{
    moveTo(world);
    canvas()->mousePress(scr(world), Qt::LeftButton);
    canvas()->mouseRelease(scr(world));
}

// Points left by an earlier tool are dropped before the tool is chosen; otherwise the first click
// could count as a later point of the shape.
void draw(const char *tool, const QList<QPointF> &clicks)
{
    canvas()->clearCachePoints();
    canvas()->setCurrentOperation(QString::fromLatin1(tool));
    for (const QPointF &p : clicks)
        clickAt(p);
}

// Gives a null handle when the document holds none or several, so a case that expects one entity
// fails on its check and not on a wrong entity.
KEntityHandle only()
{
    const KEntityList all = doc()->entities();
    return all.size() == 1 ? all.first() : KEntityHandle();
}

// A null handle or another kind of entity gives an empty list, so the callers' size check fails
// before a vertex is read.
QList<KBulgeVertex> verticesOf(const KEntityHandle &e)
{
    return e && e->type() == POLYLINE ? static_cast<const KEntityPolyline *>(e.data())->vertices()
                                      : QList<KBulgeVertex>();
}

// The tolerance is absolute, in world units for coordinates. A NaN on either side makes the
// comparison false, so the check fails.
bool near(double a, double b, double tol = 1e-9)
{
    return std::abs(a - b) <= tol;
}

} // namespace

class TestCanvasEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Done once for the run, before a case sends mouse events; init() does not repeat it.
        KActionDispatch::connectCanvasEditing();
        KMessageService::setScripted({});
    }

    void init()
    {
        edit()->clear();
        doc()->clear(false);
        mainView()->setWidth(400);
        mainView()->setHeight(400);
        // At scale 2 with the origin in the middle of 400 pixels, the view spans 200 world units
        // each way; one world unit is two pixels.
        mainView()->setFactor(2.0);
        mainView()->setOffset(QPointF(200, 200));
        mainView()->setDragX(0);
        mainView()->setDragY(0);
        canvas()->setReadOnlyView(false);
        canvas()->setCw(false);
        canvas()->setArc(false);
        canvas()->setCurrentOperation(QStringLiteral("select"));
        canvas()->clearCachePoints();
        // Some cases press without releasing, as the curve tools do their edit on the press. This
        // release lets go of such a button before the next case starts.
        canvas()->mouseRelease(QPointF());
        // The relative zero lies far from the coordinates the cases use, so it cannot coincide
        // with a clicked point.
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(-9000, -9000));
        KUserSetting::instance()->setStartPointAngle(0);
    }

    // A rectangle and a circle drawn with the mouse, then undone and redone.
    void rectangleAndCircle()
    {
        draw("drawRect", {{0, 0}, {40, 20}});
        QCOMPARE(edit()->count(), 1);
        const KEntityHandle rect = only();
        QVERIFY(rect);
        QVERIFY(rect->isClosed());
        QVERIFY(rect->isSelected() || rect->testState(KEntity::SelectedState));
        const QList<KBulgeVertex> v = verticesOf(rect);
        // Four corners and the repeated first one. Index 2 is thus the corner opposite the first
        // click, at (40, 20).
        QCOMPARE(v.size(), 5);
        QVERIFY(near(v.at(2).x, 40) && near(v.at(2).y, 20));
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("select"));
        // The first click is the centre and the second a point on the circle, here at a distance
        // of 30.
        draw("drawCircle", {{-50, -50}, {-50, -20}});
        QCOMPARE(edit()->count(), 2);
        QCOMPARE(doc()->entityCount(), 2);
        edit()->undo();
        // Undo takes away the circle only, and the very handle of the rectangle is still in the
        // document.
        QCOMPARE(doc()->entities(), KEntityList({rect}));
        edit()->undo();
        QCOMPARE(doc()->entityCount(), 0);
        edit()->redo();
        edit()->redo();
        QCOMPARE(doc()->entityCount(), 2);
    }

    void smallCircleRefused_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("built");
        // The limit itself is refused: 0.05 builds nothing, 0.06 does.
        QTest::newRow("0.04") << 0.04 << false;
        QTest::newRow("0.05") << 0.05 << false;
        QTest::newRow("0.06") << 0.06 << true;
    }

    void smallCircleRefused()
    {
        QFETCH(double, radius);
        QFETCH(bool, built);
        // At the usual scale of 2 a radius of 0.05 would be a tenth of a pixel; at 1000 it is 50
        // pixels, so the two clicks are clearly apart on the screen.
        mainView()->setFactor(1000.0);
        draw("drawCircle", {{0, 0}, {0, radius}});
        QCOMPARE(doc()->entityCount(), built ? 1 : 0);
        // A refusal leaves the circle tool active for another try, while success returns to
        // selecting. The points are emptied either way, so the next click begins with a centre
        // again.
        QCOMPARE(canvas()->currentOperation(), built ? QStringLiteral("select") : QStringLiteral("drawCircle"));
        QVERIFY(canvas()->cachePoints().isEmpty());
    }

    void arcSense_data()
    {
        QTest::addColumn<bool>("cw");
        QTest::addColumn<double>("sweep");
        QTest::newRow("counter-clockwise") << false << M_PI / 2;
        // Both rows use the same three points. From 0 to 90 degrees the short way is +90;
        // clockwise it is the other three quarters, -270 degrees.
        QTest::newRow("clockwise") << true << -3 * M_PI / 2;
    }

    void arcSense()
    {
        QFETCH(bool, cw);
        QFETCH(double, sweep);
        canvas()->setCw(cw);
        // Centre, then the start point, which also sets the radius of 10, then the direction of
        // the end.
        draw("drawArc", {{0, 0}, {10, 0}, {0, 10}});
        const KEntityHandle arc = only();
        QVERIFY(arc);
        QCOMPARE(arc->type(), ARC);
        const QList<double> p = arc->params();
        // params: centre, radius, start and end angle.
        QVERIFY(near(p.at(3), 0.0, 1e-9));
        QVERIFY2(near(p.at(4) - p.at(3), sweep, 1e-9), qPrintable(QString::number(p.at(4))));
    }

    void runwayAndStar()
    {
        draw("drawRunway", {{0, 0}, {20, 10}});
        QList<KBulgeVertex> v = verticesOf(only());
        QCOMPARE(v.size(), 5);
        // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle and 0 a
        // straight side. Each bulge belongs to the side that starts at its vertex: from (20, 0) to
        // (20, 10) the half circle reaches x = 25.
        const double bulges[] = {0, 1, 0, 1, 0};
        const QPointF at[] = {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}};
        for (int i = 0; i < 5; ++i) {
            QVERIFY(near(v.at(i).x, at[i].x()) && near(v.at(i).y, at[i].y()));
            QVERIFY(near(v.at(i).bulge, bulges[i]));
        }
        // Only the drawing is emptied, so that only() finds the star alone; the undo stack keeps
        // the runway's step.
        doc()->clear(false);
        canvas()->setStarEdgeConunt(5);
        // The second point is the tip, the third gives the valleys.
        draw("drawStar", {{0, 0}, {30, 0}, {30, 0.01}});
        v = verticesOf(only());
        // Five tips and five valleys in turn, plus the repeated first vertex, make 11.
        QCOMPARE(v.size(), 11);
        QVERIFY(near(std::hypot(v.at(0).x, v.at(0).y), 30, 1e-9));
        // The valley radius is 0.382 of the third point's distance, here about 11.46.
        QVERIFY(near(std::hypot(v.at(1).x, v.at(1).y), 0.382 * std::hypot(30, 0.01), 1e-9));
    }

    // A polyline with a tangent arc, finished as the menu's "确定" does.
    void polylineWithArc()
    {
        canvas()->clearCachePoints();
        canvas()->setCurrentOperation(QStringLiteral("drawPolyline"));
        clickAt({0, 0});
        clickAt({40, 0});
        // Switched on after the second click, so the side from (0, 0) to (40, 0) stays straight
        // and only the next one is an arc.
        canvas()->setArc(true);
        moveTo({40, 40});
        QImage image(400, 400, QImage::Format_ARGB32);
        {
            // The picture is not examined. Painting between the move and the click runs the
            // preview of the arc before its end point is taken. The block ends the painter before
            // the editing goes on.
            QPainter painter(&image);
            canvas()->paint(&painter);
        }
        clickAt({40, 40});
        edit()->drawEntity(canvas()->cachePoints());
        canvas()->clearCachePoints();
        const QList<KBulgeVertex> v = verticesOf(only());
        QCOMPARE(v.size(), 3);
        QVERIFY(near(v.at(0).bulge, 0));
        // The arc leaves (40, 0) along the first side and ends straight above at (40, 40). That is
        // a half circle around (40, 20), hence a bulge of 1 on the middle vertex.
        QVERIFY2(near(v.at(1).bulge, 1, 1e-9), qPrintable(QString::number(v.at(1).bulge)));
        QCOMPARE(edit()->count(), 1);
    }

    // Select by click, drag by the corner, one undo puts it back.
    void selectDragUndo()
    {
        draw("drawRect", {{0, 0}, {40, 20}});
        const KEntityHandle rect = only();
        clickAt({100, 100}); // empty space: clears the selection
        QVERIFY(!rect->testState(KEntity::SelectedState));
        clickAt({20, 0.2}); // on the bottom side
        QVERIFY(rect->testState(KEntity::SelectedState));
        // Counted after the selecting clicks, so that the comparison below measures the drag
        // alone.
        const int before = edit()->count();
        moveTo({40.5, 20.5});
        // The press is one pixel off the corner in each direction, which still takes hold of it
        // and turns selecting into dragging.
        canvas()->mousePress(scr({40.5, 20.5}), Qt::LeftButton);
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("drag"));
        moveTo({70, 50});
        canvas()->mouseRelease(scr({70, 50}));
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("select"));
        QCOMPARE(edit()->count(), before + 1);
        const KEntityHandle moved = only();
        QVERIFY(moved != rect);
        // The corner lands on the pointer itself: it goes from 40 to 70, although the pointer
        // moved only 29.5 since the press at 40.5. Without taking up that half unit it would end
        // at 69.5.
        QVERIFY(near(verticesOf(moved).at(2).x, 70, 1e-6));
        edit()->undo();
        // Dragging puts a new entity in place of the old one, which keeps its geometry. Undo can
        // therefore give back the original handle.
        QCOMPARE(doc()->entities(), KEntityList({rect}));
        edit()->redo();
        QVERIFY(near(verticesOf(only()).at(2).x, 70, 1e-6));
    }

    // The curve tools push onto the dispatcher's stack: one undo each.
    void curveToolsOneUndoEach()
    {
        const KEntityHandle l = makeEntity<KEntityLine>(0, 0, 10, 0);
        const KEntityHandle wall = makeEntity<KEntityLine>(30, -10, 30, 10);
        doc()->addEntities({l, wall}, false);
        edit()->entryExtendState();
        // One unit short of the line's end at x = 10, on the side that faces the wall at x = 30.
        moveTo({9, 0});
        // The press alone makes the edit, without a release.
        canvas()->mousePress(scr({9, 0}), Qt::LeftButton);
        QCOMPARE(edit()->count(), 1);
        QVERIFY(!doc()->entities().contains(l));
        edit()->undo();
        QVERIFY(doc()->entities().contains(l));
        edit()->enterSeparateCurseState();
        clickAt({5, 0});
        // The line gives two pieces at (5, 0), and the wall is the third entity.
        QCOMPARE(doc()->entityCount(), 3);
        edit()->undo();
        QCOMPARE(doc()->entityCount(), 2);
        QVERIFY(doc()->entities().contains(l));
    }

    // Each curve tool entered straight after another (or after itself) starts
    // with its two working points and does its edit: the entries must not
    // leave the tool with the points emptied by the switch.
    void curveToolAfterAnother_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const QStringList tools = {QStringLiteral("trimCurse"), QStringLiteral("extendCurse"),
                                   QStringLiteral("separateCurse")};
        // All nine pairs, including each tool after itself.
        for (const QString &a : tools)
            for (const QString &b : tools)
                QTest::newRow(qPrintable(a + " then " + b)) << a << b;
    }

    void curveToolAfterAnother()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Maps the operation name to the entry method. The last branch takes any other name, so a
        // tool added to the data needs its own branch here.
        const auto enter = [](const QString &tool) {
            if (tool == QLatin1String("trimCurse"))
                edit()->entryTrimState();
            else if (tool == QLatin1String("extendCurse"))
                edit()->entryExtendState();
            else
                edit()->enterSeparateCurseState();
        };
        // an open line with a wall beyond its end, and a closed square
        const KEntityHandle line = makeEntity<KEntityLine>(0, 0, 10, 0);
        const KEntityHandle wall = makeEntity<KEntityLine>(30, -10, 30, 10);
        const KEntityHandle square = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
            {-60, -60, 0}, {-40, -60, 0}, {-40, -40, 0}, {-60, -40, 0}, {-60, -60, 0}});
        doc()->addEntities({line, wall, square}, false);

        enter(first);
        QCOMPARE(canvas()->currentOperation(), first);
        QCOMPARE(canvas()->cachePoints().size(), 2);
        enter(second);
        QCOMPARE(canvas()->currentOperation(), second);
        QCOMPARE(canvas()->cachePoints().size(), 2);

        // the tool answers the mouse: its live points follow and a click edits
        if (second == QLatin1String("separateCurse")) {
            clickAt({5, 0});
            QVERIFY(!doc()->entities().contains(line));
        } else if (second == QLatin1String("extendCurse")) {
            moveTo({9, 0});
            QCOMPARE(canvas()->cachePoints().size(), 2);
            // The working points are kept in screen coordinates, so the expected world point is
            // converted before comparing.
            QCOMPARE(canvas()->cachePoints().first(), scr({9, 0}));
            canvas()->mousePress(scr({9, 0}), Qt::LeftButton);
            QVERIFY(!doc()->entities().contains(line));
        } else {
            // The middle of the square's bottom side, which no other entity crosses.
            moveTo({-50, -60});
            QCOMPARE(canvas()->cachePoints().first(), scr({-50, -60}));
            canvas()->mousePress(scr({-50, -60}), Qt::LeftButton);
            QVERIFY(!doc()->entities().contains(square));
        }
        // Entering the tools records nothing; only the edit itself makes a step.
        QCOMPARE(edit()->count(), 1);
        // the separation is recorded under the trim tool's name
        QCOMPARE(edit()->undoText(), second == QLatin1String("separateCurse") ? QStringLiteral("trimCurse") : second);
        edit()->undo();
        QCOMPARE(doc()->entityCount(), 3);
    }

    // While a job runs, presses pan and draw nothing.
    void readOnlyDrawsNothing()
    {
        canvas()->setReadOnlyView(true);
        // The tool can still be selected, but the two clicks must leave the document empty.
        draw("drawRect", {{0, 0}, {40, 20}});
        QCOMPARE(doc()->entityCount(), 0);
        canvas()->setReadOnlyView(false);
    }
};

QTEST_MAIN(TestCanvasEditing)
#include "test_canvasediting.moc"
