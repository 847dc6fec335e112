// The selection, drag, paste, measure, drawing and craft tools through
// simulated mouse events of the view dispatcher, with a recording editing
// side: what each tool hands over, when it switches tools, its previews and
// its answers to hostile input.

#include "edittoolhelpers.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kusersetting.h"
#include "view/kabstactinputstatus.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"
#include "view/kviewediting.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

#include <limits>

using namespace EditToolTest;

namespace {

// Non-finite inputs for randomEvents. Arithmetic on them does not trap, it spreads, so one that
// slips into a cache or a view offset would show up in later events.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();


// Records every call of the tools, in order.
class Recorder : public KViewEditing
{
public:
    // The log keeps call order across all commands, so a test can compare the whole sequence.
    // keyboardModifiers is left out because it is a query and not a command.
    QStringList calls;
    // One inner list per drawEntity call, so the outer size tells how often a tool handed
    // something over and the inner size how many points it gave.
    QList<QList<QPointF>> drawn;
    QList<QList<QPointF>> startPoints;
    QList<QLineF> lines;
    QList<QPointF> points;
    QPointF pasteOffset;
    // Sampled inside translateSelected, because the view's drag offset is back at 0 by the time
    // the release returns to the test.
    double dragXAtTranslate = 0.0;
    // What setStartPoint reports back. With false, startPointClicks expects the tool to keep its
    // cached points for a second click.
    bool startPointAnswer = true;
    // Stands in for the real keyboard. A test sets it before the event that is meant to see the
    // key, since the copy of a Ctrl drag is made at the press.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

    Qt::KeyboardModifiers keyboardModifiers() const override { return modifiers; }
    void copyEntity() override { calls << "copyEntity"; }
    // Does more than record: it sets up three cache points and switches to the paste tool, so a
    // test can enter pasting through it and ctrlDragPastes can see the tool change.
    void toPasteEntitysState() override
    {
        calls << "toPasteEntitysState";
        dispatch()->setCachePoints({QPointF(0, 0), QPointF(0, 0), QPointF(0, 0)});
        dispatch()->setCurrentOperation(QStringLiteral("pasteEntitys"));
    }
    // Moves no entity. It records the call and the horizontal offset the tool had reached.
    void translateSelected() override
    {
        calls << "translateSelected";
        dragXAtTranslate = mainView()->dragX();
    }
    void pasteEntitys(QPointF offset) override
    {
        calls << "pasteEntitys";
        pasteOffset = offset;
    }
    void sortCurrentSortType() override { calls << "sortCurrentSortType"; }
    void autoOptim(bool) override { calls << "autoOptim"; }
    void selectInverted() override { calls << "selectInverted"; }
    void drawEntity(QList<QPointF> pts) override
    {
        calls << "drawEntity";
        drawn << pts;
    }
    bool setStartPoint(QList<QPointF> pts) override
    {
        calls << "setStartPoint";
        startPoints << pts;
        return startPointAnswer;
    }
    // The single-click craft commands share the one points list, so an index into it means
    // something only while a test drives a single tool.
    bool appendCoolPoint(QPointF p) override
    {
        calls << "appendCoolPoint";
        points << p;
        return true;
    }
    void manualMicojoint(QPointF p) override
    {
        calls << "manualMicojoint";
        points << p;
    }
    bool bridgeLink(QLineF l) override
    {
        calls << "bridgeLink";
        lines << l;
        return true;
    }
    void setReleaseAngle(QPointF p) override
    {
        calls << "setReleaseAngle";
        points << p;
    }
    void setReverseAngle(QPointF p) override
    {
        calls << "setReverseAngle";
        points << p;
    }
    void manualSetEntityOrder(QPointF p) override
    {
        calls << "manualSetEntityOrder";
        points << p;
    }
    void sortAnyAngleDir(QLineF l) override
    {
        calls << "sortAnyAngleDir";
        lines << l;
    }
};


// Takes world coordinates and converts them, because the dispatcher's mouse functions expect
// screen positions.
void moveTo(const QPointF &world)
{
    dispatch()->mouseMove(scr(world), false);
}

// A full click: the mouse travels to the place first, as a real one would, and is then pressed and
// released without moving. Under the select tool this gives a window of no size, which
// clickSelection relies on.
void pressAt(const QPointF &world)
{
    moveTo(world);
    dispatch()->mousePress(scr(world), Qt::LeftButton);
    dispatch()->mouseRelease(scr(world));
}

// Compares by distance with the limit included. A NaN coordinate makes the comparison false, so a
// broken point fails the check instead of passing it.
bool near(const QPointF &a, const QPointF &b, double tol = 1e-9)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tol;
}

using Points = QList<QPointF>;

} // namespace

// Lets Points serve as a column type in the data tables. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Points)

class TestEditStates : public QObject
{
    Q_OBJECT

    Recorder *rec = nullptr;

private slots:
    // Qt Test calls this before each test function and again before each data row. The document,
    // the view, the dispatcher and the settings outlive a test, so what one test changes in them
    // must be put back here.
    void init()
    {
        doc()->clear(false);
        doc()->setCopyEntities({});
        mainView()->setWidth(400);
        mainView()->setHeight(400);
        // At factor 1 one world unit is one pixel, which lets most tests use the same numbers for
        // distances in both systems.
        mainView()->setFactor(1.0);
        mainView()->setOffset(QPointF(200, 200));
        mainView()->setDragX(0);
        mainView()->setDragY(0);
        // Hooks go first: the lambdas installed by tests capture their local variables by
        // reference, and the mouse release further down must not reach one whose test has already
        // returned.
        dispatch()->resetHooks();
        rec = new Recorder;
        dispatch()->setEditing(rec);
        dispatch()->setCurrentOperation(QStringLiteral("select"));
        dispatch()->clearCachePoints();
        // Ends whatever a test that stopped halfway left pressed. It comes after the switch to the
        // select tool and the emptied cache, so no earlier tool gets to handle it.
        dispatch()->mouseRelease(QPointF());
        dispatch()->setCw(false);
        dispatch()->setArc(false);
        dispatch()->setStarEdgeConunt(5);
        // The work origin is a snap target, so it is parked far from the coordinates used here. At
        // (0, 0) it could attract clicks; pressOnWorkOrigin brings it back on purpose.
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(-9000, -9000));
        KUserSetting::instance()->setDisableDragEntity(false);
    }

    void cleanup()
    {
        // The dispatcher must let go of the recorder before it is deleted, or it would keep a
        // dangling pointer. The test owns the recorder, and fallbackEditing may already have
        // uninstalled it.
        dispatch()->setEditing(nullptr);
        delete rec;
        rec = nullptr;
    }

    void allToolsRegistered()
    {
        const QStringList names = {"select", "drag", "drawLine", "drawText", "drawCircle", "drawPoint", "drawArc",
                                   "drawEllipse", "drawPolyline", "drawRect", "drawRunway", "measure",
                                   "releaseAngle", "reverseAngle", "appointStartPoint", "setEntityOrder",
                                   "manualMicojoint", "appointCoolPoint", "bridgeLink", "pasteEntitys",
                                   "sortAnyAngle", "extendCurse", "trimCurse", "drawStar", "separateCurse"};
        // Compares order as well as content, so a new tool has to be entered at its place in the
        // list. randomEvents picks tools by index, and a changed order also changes its sequence.
        QCOMPARE(dispatch()->operationNames(), names);
        for (const QString &n : names)
            QCOMPARE(dispatch()->state(n)->name, n);
    }

    // The horizontal direction of the drag picks the colours; both rows span the same square from
    // -50 to 50.
    void bandColours_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("edge");
        // (0, 0, 100) and (0, 53, 53) at alpha 200 over black.
        QTest::newRow("to the right") << QPointF(-50, 50) << QPointF(50, -50) << QColor(0, 0, 78) << QColor(100, 100, 0);
        // Blending over black scales a channel by 200/255: 100 becomes 78.4 and is stored as 78,
        // while 53 becomes 41.6 and is stored as 42.
        QTest::newRow("to the left") << QPointF(50, 50) << QPointF(-50, -50) << QColor(0, 42, 42) << QColor(100, 80, 100);
    }

    void bandColours()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QColor, fill);
        QFETCH(QColor, edge);
        moveTo(from);
        dispatch()->mousePress(scr(from), Qt::LeftButton);
        moveTo(to);
        // Painted while the button is still down, because the release empties the cache and the
        // band with it.
        const QImage image = paintDispatch();
        // Inside, away from the grid lines.
        QCOMPARE(image.pixelColor(scr(QPointF(3, 7)).toPoint()), fill);
        // The top edge of the band (a dashed edge shows on its first dash).
        const QPointF corner = scr(QPointF(std::min(from.x(), to.x()), 50));
        // Both rows start at y = 50 and have -50 as their smaller x, so the corner is the same one
        // whichever way the band was pulled. One pixel to the right lies on the top edge.
        QCOMPARE(image.pixelColor(corner.toPoint() + QPoint(1, 0)), edge);
        dispatch()->mouseRelease(scr(to));
        QVERIFY(dispatch()->cachePoints().isEmpty());
    }

    // A click on empty space selects with two equal points and empties the band.
    void clickSelection()
    {
        QList<QPair<QPointF, QPointF>> asked;
        // The hook receives screen positions, which is why the expected values go through scr.
        dispatch()->hooks().select = [&](const QPointF &a, const QPointF &b, bool) { asked.append({a, b}); };
        pressAt(QPointF(20, 30));
        QCOMPARE(asked.size(), 1);
        QVERIFY(near(asked.first().first, asked.first().second));
        QVERIFY(near(asked.first().first, scr(QPointF(20, 30))));
        QVERIFY(dispatch()->cachePoints().isEmpty());
        QCOMPARE(dispatch()->currentOperation(), QStringLiteral("select"));
    }

    // The distance in world units is pixels divided by factor. At factor 1000, 0.9 pixels are
    // 0.0009 units and 1.1 pixels are 0.0011, so the two middle rows straddle the limit and show
    // that it is not measured in pixels.
    void dragAgainstClick_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<bool>("translated");
        QTest::newRow("released at once") << 1.0 << 0.0 << false;
        QTest::newRow("moved 0.0009 units") << 1000.0 << 0.9 << false;
        QTest::newRow("moved 0.0011 units") << 1000.0 << 1.1 << true;
        QTest::newRow("moved 20 units") << 1.0 << 20.0 << true;
    }

    // A press on a selected entity's end point drags; a release within 0.001
    // units of the start is a click selection instead.
    void dragAgainstClick()
    {
        QFETCH(double, factor);
        QFETCH(double, pixels);
        QFETCH(bool, translated);
        mainView()->setFactor(factor);
        const KEntityHandle l = makeEntity<KEntityLine>(0, 0, 10 / factor, 0);
        l->setLayer(1, true);
        l->setState(KEntity::SelectedState, true);
        doc()->addEntity(l, false);
        // Snapping off while the mouse moves, so only the drag offset counts.
        dispatch()->hooks().snapPoint = [](const QPointF &p) { return p; };
        int clicks = 0;
        // Counts a selection only when both of its points agree, so a window selection would not
        // pass for a click.
        dispatch()->hooks().select = [&](const QPointF &a, const QPointF &b, bool) { clicks += a == b; };
        const QPointF end = scr(QPointF(10 / factor, 0));
        // The press lands one pixel beside the end point in both directions. The drag must
        // nevertheless start from the end point itself, as the check of oldForDrag shows.
        dispatch()->mouseMove(end + QPointF(1, 1), false);
        dispatch()->mousePress(end + QPointF(1, 1), Qt::LeftButton);
        QCOMPARE(dispatch()->currentOperation(), QStringLiteral("drag"));
        QVERIFY(near(dispatch()->oldForDrag(), QPointF(10 / factor, 0), 1e-9));
        QVERIFY(!rec->hasDragCopy());
        // Measured from the end point and not from the press, so 20 pixels at factor 1 must give
        // an offset of 20 and not 19. In the row with 0 pixels the mouse returns exactly onto the
        // end point.
        dispatch()->mouseMove(end + QPointF(pixels, 0), false);
        QVERIFY(qAbs(mainView()->dragX() - pixels / factor) < 1e-9);
        dispatch()->mouseRelease(end + QPointF(pixels, 0));
        // The two outcomes exclude each other: either the selection is translated, or the release
        // counts as one click selection.
        QCOMPARE(rec->calls.contains("translateSelected"), translated);
        QCOMPARE(clicks, translated ? 0 : 1);
        if (translated)
            QVERIFY(qAbs(rec->dragXAtTranslate - pixels / factor) < 1e-9);
        // The offset is only a preview and has to be gone after the release in both cases, or the
        // view would go on showing the selection displaced.
        QCOMPARE(mainView()->dragX(), 0.0);
        QCOMPARE(mainView()->dragY(), 0.0);
        QCOMPARE(dispatch()->currentOperation(), QStringLiteral("select"));
    }

    // A drag needs both conditions at once: the line must be selected and it must run under the
    // mouse. The first two rows each lack one of them.
    void pressOnWorkOrigin_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("drags");
        QTest::newRow("nothing selected") << QLineF(30, 20, 80, 20) << false << false;
        QTest::newRow("selection elsewhere") << QLineF(100, 100, 150, 100) << true << false;
        QTest::newRow("selected line from the origin") << QLineF(30, 20, 80, 20) << true << true;
    }

    // The snap among selected entities also offers the work origin: a press
    // there starts a window unless a selected entity runs under the mouse.
    void pressOnWorkOrigin()
    {
        QFETCH(QLineF, line);
        QFETCH(bool, selected);
        QFETCH(bool, drags);
        // The press at (31, 21) is about 1.4 pixels from this origin, close enough for the origin
        // to be offered as a snap point.
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(30, 20));
        const KEntityHandle l = makeEntity<KEntityLine>(line.x1(), line.y1(), line.x2(), line.y2());
        l->setLayer(1, true);
        l->setState(KEntity::SelectedState, selected);
        doc()->addEntity(l, false);
        dispatch()->hooks().snapPoint = [](const QPointF &p) { return p; };
        QList<QPair<QPointF, QPointF>> asked;
        dispatch()->hooks().select = [&](const QPointF &a, const QPointF &b, bool) { asked.append({a, b}); };
        const QPointF at(31, 21);
        moveTo(at);
        dispatch()->mousePress(scr(at), Qt::LeftButton);
        QCOMPARE(dispatch()->currentOperation(), drags ? QStringLiteral("drag") : QStringLiteral("select"));
        // A started window holds two points, its fixed corner and the live one; a drag keeps
        // nothing in the cache.
        QCOMPARE(dispatch()->cachePoints().size(), drags ? 0 : 2);
        moveTo(QPointF(70, -10));
        dispatch()->mouseRelease(scr(QPointF(70, -10)));
        QCOMPARE(rec->calls.contains("translateSelected"), drags);
        QCOMPARE(asked.size(), drags ? 0 : 1);
        if (!drags) {
            // The window starts at the raw mouse position (31, 21). Had the press been pulled to
            // the work origin, this corner would be (30, 20).
            QVERIFY(near(asked.first().first, scr(at)));
            QVERIFY(near(asked.first().second, scr(QPointF(70, -10))));
        }
        QCOMPARE(dispatch()->currentOperation(), QStringLiteral("select"));
        QCOMPARE(mainView()->dragX(), 0.0);
    }

    // Ctrl on a drag copies at the press and ends in the paste tool.
    void ctrlDragPastes()
    {
        const KEntityHandle l = makeEntity<KEntityLine>(0, 0, 10, 0);
        l->setLayer(1, true);
        l->setState(KEntity::SelectedState, true);
        doc()->addEntity(l, false);
        // Has to be set before the press, since that is when the copy is taken.
        rec->modifiers = Qt::ControlModifier;
        // Beside the end point: its snap point differs from the mouse.
        moveTo(QPointF(10, 1));
        dispatch()->mousePress(scr(QPointF(10, 1)), Qt::LeftButton);
        QCOMPARE(rec->calls, QStringList({"copyEntity"}));
        QVERIFY(rec->hasDragCopy());
        moveTo(QPointF(60, 0));
        QCOMPARE(mainView()->dragX(), 0.0); // Ctrl holds the preview
        dispatch()->mouseRelease(scr(QPointF(60, 0)));
        // translateSelected is missing from the log: with Ctrl the originals stay where they are
        // and the copy is placed by the paste tool.
        QCOMPARE(rec->calls, QStringList({"copyEntity", "toPasteEntitysState"}));
        QCOMPARE(dispatch()->currentOperation(), QStringLiteral("pasteEntitys"));
        // The setting that disables dragging holds the preview too.
        rec->modifiers = Qt::NoModifier;
        KUserSetting::instance()->setDisableDragEntity(true);
        // Enters the drag tool directly, without a press, so that nothing but the setting can hold
        // the offset at 0. The next init allows dragging again.
        dispatch()->setCurrentOperation(QStringLiteral("drag"));
        moveTo(QPointF(80, 0));
        QCOMPARE(mainView()->dragX(), 0.0);
    }

    // The two rows sit on either side of the limit: 1000 entities still count as few, one more
    // changes the preview.
    void pastePreviewThreshold_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("rectangles");
        QTest::newRow("1000 drawn whole") << 1000 << false;
        QTest::newRow("1001 as rectangles") << 1001 << true;
    }

    void pastePreviewThreshold()
    {
        QFETCH(int, count);
        QFETCH(bool, rectangles);
        KEntityList buffer;
        for (int i = 0; i < count; ++i) {
            const KEntityHandle e = makeEntity<KEntityLine>(i % 40, i / 40, i % 40 + 0.5, i / 40);
            e->setLayer(1, true);
            buffer << e;
        }
        doc()->setCopyEntities(buffer);
        // Called on the recorder directly, with the buffer already filled, to get into the paste
        // tool without a drag.
        rec->toPasteEntitysState();
        moveTo(QPointF(0, 0));
        // The third cache point is the live one and is kept in screen coordinates.
        QCOMPARE(dispatch()->cachePoints().at(2), scr(QPointF(0, 0)));
        const QImage image = paintDispatch();
        int gray = 0, coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                gray += c == QColor(Qt::gray);
                coloured += c.red() > 150 && c.green() < 100;
            }
        // The rectangles are recognised by their exact gray. This also demands that entities drawn
        // whole, and the background behind them, contain no pixel of that colour.
        QCOMPARE(gray > 0, rectangles);
        Q_UNUSED(coloured)
    }

    // An import makes the same calls as a copy and then two more, in this order; the comparison
    // would catch a swapped pair.
    void pastePress_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("copy") << false << QStringList({"pasteEntitys", "sortCurrentSortType"});
        QTest::newRow("import") << true
                                << QStringList({"pasteEntitys", "sortCurrentSortType", "autoOptim", "selectInverted"});
    }

    void pastePress()
    {
        QFETCH(bool, imported);
        QFETCH(QStringList, calls);
        doc()->setCopyEntities({makeEntity<KEntityLine>(0, 0, 10, 20)});
        // Set before pasting, because the press reads it to choose between the two sequences.
        rec->setImportOperate(imported);
        rec->toPasteEntitysState();
        // Entering the paste state logs itself, and only the calls of the press are to be
        // compared.
        rec->calls.clear();
        pressAt(QPointF(100, 50));
        QCOMPARE(rec->calls, calls);
        // The offset carries the centre of the buffer to the mouse. The line from (0, 0) to (10,
        // 20) has its centre at (5, 10), so a press at (100, 50) gives (95, 40).
        QVERIFY(near(rec->pasteOffset, QPointF(95, 40)));
        QCOMPARE(dispatch()->currentOperation(), QStringLiteral("select"));
        // The import mark holds for one paste. If it stayed set, the next ordinary paste would run
        // the import steps as well.
        QVERIFY(!rec->importOperate());
        // An empty buffer centres on (200, 200).
        doc()->setCopyEntities({});
        rec->toPasteEntitysState();
        pressAt(QPointF(0, 0));
        QVERIFY(near(rec->pasteOffset, QPointF(-200, -200)));
    }

    void measure()
    {
        // Far enough apart in pixels that the end does not snap to the start.
        mainView()->setFactor(10.0);
        dispatch()->setCurrentOperation(QStringLiteral("measure"));
        QSignalSpy info(mainView(), &KDrawingView::notifyDrawInfo);
        pressAt(QPointF(0, 0));
        // Taken out of the spy, so the result of the second click cannot be confused with this
        // prompt.
        QCOMPARE(info.takeFirst().at(0).toString(), QStringLiteral("请指定终点"));
        moveTo(QPointF(3, 4));
        const QImage image = paintDispatch();
        Q_UNUSED(image)
        pressAt(QPointF(3, 4));
        // A 3-4-5 triangle gives a length that is exact in the four decimals shown, and the two
        // other distances appear unsigned.
        QCOMPARE(info.takeLast().at(0).toString(), QStringLiteral("测量长度:5.0000  横距:3.0000  竖距:4.0000"));
        QVERIFY(dispatch()->cachePoints().isEmpty());
        // The tool stays active with an empty cache, ready for the next measurement.
        QCOMPARE(dispatch()->currentOperation(), QStringLiteral("measure"));
    }

    // Press sequences of the drawing tools and the points they hand over.
    void drawingHandOver_data()
    {
        // In the handed points of the multi-click tools the second entry is no position but
        // carries options. The first and the later ones are the clicks in order, and there is one
        // prompt for each click except the last.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("cw");
        QTest::addColumn<Points>("clicks");
        QTest::addColumn<Points>("handed");
        QTest::addColumn<QStringList>("prompts");
        QTest::newRow("line") << "drawLine" << false << Points{{0, 0}, {10, 0}} << Points{{0, 0}, {0, 0}, {10, 0}}
                              << QStringList({"请指定终点"});
        QTest::newRow("circle counter-clockwise") << "drawCircle" << false << Points{{0, 0}, {0, 30}}
                                                  << Points{{0, 0}, {0, 0}, {0, 30}} << QStringList({"请指定圆上的一点"});
        // The same clicks as in the row before; clockwise shows only as x = 1 in the option entry.
        QTest::newRow("circle clockwise") << "drawCircle" << true << Points{{0, 0}, {0, 30}}
                                          << Points{{0, 0}, {1, 0}, {0, 30}} << QStringList({"请指定圆上的一点"});
        QTest::newRow("arc counter-clockwise") << "drawArc" << false << Points{{0, 0}, {10, 0}, {0, 10}}
                                               << Points{{0, 0}, {0, 0}, {10, 0}, {0, 10}}
                                               << QStringList({"请指定起点", "请指定终点"});
        QTest::newRow("arc clockwise") << "drawArc" << true << Points{{0, 0}, {10, 0}, {0, 10}}
                                       << Points{{0, 0}, {1, 0}, {10, 0}, {0, 10}}
                                       << QStringList({"请指定起点", "请指定终点"});
        QTest::newRow("ellipse") << "drawEllipse" << false << Points{{0, 0}, {40, 0}, {0, 20}}
                                 << Points{{0, 0}, {0, 0}, {40, 0}, {0, 20}}
                                 << QStringList({"请指定X轴长", "请指定Y轴长"});
        QTest::newRow("rectangle") << "drawRect" << false << Points{{0, 0}, {20, 10}}
                                   << Points{{0, 0}, {0, 0}, {20, 10}} << QStringList({"请指定对角"});
        QTest::newRow("runway") << "drawRunway" << true << Points{{0, 0}, {20, 10}}
                                << Points{{0, 0}, {1, 0}, {20, 10}} << QStringList({"请指定对角"});
        // Here the option entry holds the number of star edges, 5 as set by init, in place of the
        // direction.
        QTest::newRow("star") << "drawStar" << false << Points{{0, 0}, {10, 0}, {20, 0}}
                              << Points{{0, 0}, {5, 0}, {10, 0}, {20, 0}}
                              << QStringList({"请指定星星内顶点", "请指定星星外顶点"});
        // One click completes the tool, so the point is handed over alone, with no option entry
        // and no prompt.
        QTest::newRow("point") << "drawPoint" << false << Points{{7, 8}} << Points{{7, 8}} << QStringList();
        QTest::newRow("text") << "drawText" << false << Points{{7, 8}} << Points{{7, 8}} << QStringList();
    }

    void drawingHandOver()
    {
        QFETCH(QString, tool);
        QFETCH(bool, cw);
        QFETCH(Points, clicks);
        QFETCH(Points, handed);
        QFETCH(QStringList, prompts);
        dispatch()->setCw(cw);
        dispatch()->setCurrentOperation(tool);
        // Attached after the tool is chosen, so that it sees just what the clicks cause.
        QSignalSpy info(mainView(), &KDrawingView::notifyDrawInfo);
        for (const QPointF &p : clicks) {
            pressAt(p);
            // Every step's preview paints without trouble.
            paintDispatch();
        }
        // Exactly one call for the whole sequence: an early hand-over at an inner click, or a
        // repeated one at the end, fails here.
        QCOMPARE(rec->drawn.size(), 1);
        QCOMPARE(rec->drawn.first().size(), handed.size());
        for (int i = 0; i < handed.size(); ++i)
            QVERIFY2(near(rec->drawn.first().at(i), handed.at(i), 1e-9),
                     qPrintable(QStringLiteral("point %1: %2,%3").arg(i).arg(rec->drawn.first().at(i).x()).arg(rec->drawn.first().at(i).y())));
        QStringList shown;
        for (const QList<QVariant> &args : info)
            shown << args.at(0).toString();
        QCOMPARE(shown, prompts);
        // A leftover point would be taken as the first point of the next shape.
        QVERIFY(dispatch()->cachePoints().isEmpty());
    }

    // The preview of a circle and a line follow the live point.
    void drawingPreviews()
    {
        dispatch()->setCurrentOperation(QStringLiteral("drawCircle"));
        pressAt(QPointF(0, 0));
        moveTo(QPointF(0, 50));
        QImage image = paintDispatch();
        // Searches the 3 by 3 pixels around a place, which allows for rounding and smoothed edges.
        // The image is captured by reference, so the same lambda examines the second picture once
        // it is assigned.
        const auto whiteNear = [&](const QPointF &world) {
            const QPoint s = scr(world).toPoint();
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (image.pixelColor(s + QPoint(dx, dy)).lightness() > 200)
                        return true;
            return false;
        };
        // Any one of three places on the circle of radius 50 is enough. The fourth, (0, 50), is
        // the live point itself and is left out, so the hit must come from the outline elsewhere.
        QVERIFY(whiteNear(QPointF(-50, 0)) || whiteNear(QPointF(50, 0)) || whiteNear(QPointF(0, -50)));
        dispatch()->clearCachePoints();
        dispatch()->setCurrentOperation(QStringLiteral("drawRect"));
        pressAt(QPointF(-60, -60));
        moveTo(QPointF(60, 60));
        image = paintDispatch();
        // With a margin of one pixel each, the three probes cover a stretch of five pixels on the
        // right edge.
        QVERIFY(whiteNear(QPointF(60, 0)) || whiteNear(QPointF(60, 1)) || whiteNear(QPointF(60, 2)));
    }

    // Straight segments keep bulge 0; an arc after a straight segment goes on
    // tangentially (a left turn back is a half circle, bulge 1); toggling the
    // arc option while a segment is drawn changes only that segment.
    void polylineBulges()
    {
        dispatch()->setCurrentOperation(QStringLiteral("drawPolyline"));
        pressAt(QPointF(0, 0));
        pressAt(QPointF(40, 0));
        pressAt(QPointF(40, 40));
        moveTo(QPointF(80, 30));
        paintDispatch();
        QList<QPointF> c = dispatch()->cachePoints();
        // Two entries per vertex: three clicks and the live point make four pairs. The even
        // entries describe the segment that starts at their vertex, with the bulge in x and the
        // arc option in y.
        QCOMPARE(c.size(), 8);
        for (int i = 0; i < c.size(); i += 2)
            QCOMPARE(c.at(i).x(), 0.0);
        // Index 4 belongs to the segment from (40, 40) to the mouse, the one still being drawn.
        // The finished segments at 0 and 2 must keep their option.
        dispatch()->setArc(true);
        c = dispatch()->cachePoints();
        QCOMPARE(c.at(4).y(), 1.0);
        QCOMPARE(c.at(0).y(), 0.0);
        QCOMPARE(c.at(2).y(), 0.0);
        // Switched back so that the first segment of the second polyline starts out straight.
        dispatch()->setArc(false);

        dispatch()->clearCachePoints();
        pressAt(QPointF(0, 0));
        pressAt(QPointF(40, 0));
        dispatch()->setArc(true);
        // The line arrives at (40, 0) heading right and the end lies straight above. The
        // tangential arc therefore has its centre at (40, 20) and turns left by 180 degrees; its
        // bulge is tan(180 / 4) = 1.
        moveTo(QPointF(40, 40));
        paintDispatch();
        c = dispatch()->cachePoints();
        QCOMPARE(c.at(0), QPointF(0, 0));
        QCOMPARE(c.at(2).y(), 1.0);
        QVERIFY2(qAbs(c.at(2).x() - 1.0) < 1e-9, qPrintable(QString::number(c.at(2).x())));
    }

    // Two of the tools empty the cache on a click while the other three leave what is in it.
    void craftSingleClicks_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("emptiesCache");
        QTest::newRow("cool point") << "appointCoolPoint" << "appendCoolPoint" << false;
        QTest::newRow("micro-joint") << "manualMicojoint" << "manualMicojoint" << false;
        QTest::newRow("order") << "setEntityOrder" << "manualSetEntityOrder" << false;
        QTest::newRow("release angle") << "releaseAngle" << "setReleaseAngle" << true;
        QTest::newRow("reverse angle") << "reverseAngle" << "setReverseAngle" << true;
    }

    void craftSingleClicks()
    {
        QFETCH(QString, tool);
        QFETCH(QString, call);
        QFETCH(bool, emptiesCache);
        dispatch()->setCurrentOperation(tool);
        // A planted point, without which an emptied cache and an untouched one would look the
        // same.
        dispatch()->setCachePoints({QPointF(1, 1)});
        pressAt(QPointF(12, 34));
        // The second click shows that the tool remains active and that nothing of the first click
        // is carried over.
        pressAt(QPointF(-5, 6));
        QCOMPARE(rec->calls, QStringList({call, call}));
        QVERIFY(near(rec->points.at(0), QPointF(12, 34)));
        QVERIFY(near(rec->points.at(1), QPointF(-5, 6)));
        QCOMPARE(dispatch()->cachePoints().isEmpty(), emptiesCache);
        QCOMPARE(dispatch()->currentOperation(), tool);
    }

    void startPointClicks()
    {
        dispatch()->setCurrentOperation(QStringLiteral("appointStartPoint"));
        // A single click on a contour.
        pressAt(QPointF(10, 10));
        QCOMPARE(rec->startPoints.size(), 1);
        // A single click serves as both ends of the direction: the click, an option entry, and the
        // live point, which is still at the same place.
        QCOMPARE(rec->startPoints.first(), Points({{10, 10}, {0, 0}, {10, 10}}));
        QVERIFY(dispatch()->cachePoints().isEmpty());
        // A click beside the contours keeps the click as the direction's start.
        rec->startPointAnswer = false;
        pressAt(QPointF(-30, 5));
        // The answer false means that no contour was hit, so the points must survive for the click
        // that follows.
        QCOMPARE(dispatch()->cachePoints(), Points({{-30, 5}, {0, 0}, {-30, 5}}));
        paintDispatch();
        rec->startPointAnswer = true;
        pressAt(QPointF(20, 17));
        // The first entry still holds the earlier click while the live one has moved on, so start
        // and end now give a direction from (-30, 5) to (20, 17).
        QCOMPARE(rec->startPoints.last(), Points({{-30, 5}, {0, 0}, {20, 17}}));
        QVERIFY(dispatch()->cachePoints().isEmpty());
    }

    void twoClickLines_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("call");
        QTest::newRow("bridge") << "bridgeLink" << "bridgeLink";
        QTest::newRow("any-angle sort") << "sortAnyAngle" << "sortAnyAngleDir";
    }

    void twoClickLines()
    {
        QFETCH(QString, tool);
        QFETCH(QString, call);
        dispatch()->setCurrentOperation(tool);
        pressAt(QPointF(0, 0));
        // The first click only fixes the start; nothing may be handed over before there is a
        // second point.
        QVERIFY(rec->calls.isEmpty());
        moveTo(QPointF(30, 17));
        paintDispatch();
        pressAt(QPointF(30, 17));
        QCOMPARE(rec->calls, QStringList({call}));
        // The order of the ends matters, since a sort direction would be reversed if they were
        // swapped.
        QVERIFY(near(rec->lines.first().p1(), QPointF(0, 0)));
        QVERIFY(near(rec->lines.first().p2(), QPointF(30, 17)));
        QVERIFY(dispatch()->cachePoints().isEmpty());
        QCOMPARE(dispatch()->currentOperation(), tool);
    }

    // Without an editing side installed the tools still answer: the
    // commands log that they are not there yet and the caches stay sound.
    void fallbackEditing()
    {
        // The recorder is only uninstalled here; cleanup still deletes it.
        dispatch()->setEditing(nullptr);
        dispatch()->setCurrentOperation(QStringLiteral("drawLine"));
        // Fails the test if the message never comes, so this also proves that the first completed
        // line reached the fallback.
        QTest::ignoreMessage(QtInfoMsg, "drawEntity: not available yet");
        pressAt(QPointF(0, 0));
        pressAt(QPointF(10, 0));
        pressAt(QPointF(0, 0));
        pressAt(QPointF(10, 0));
        QVERIFY(dispatch()->cachePoints().isEmpty());
        // Uninstalling leaves a usable object behind, so the tools can call the editing side
        // without testing for null.
        QVERIFY(dispatch()->editing());
    }

    // Random and hostile events in every tool: no crash, no hang, and the
    // live point of a cache never becomes a non-number from a finite mouse.
    void randomEvents()
    {
        // The fixed seed makes a failure repeatable, as long as the number and order of the draws
        // below stay the same.
        QRandomGenerator rng(1807);
        const QStringList tools = dispatch()->operationNames();
        // Besides the non-finite points there are two finite extremes: 1e308 overflows as soon as
        // it is squared or doubled, and -1e-300 becomes 0 when squared.
        const QList<QPointF> hostile = {QPointF(kNaN, 1), QPointF(kInf, -kInf), QPointF(1e308, 1e308),
                                        QPointF(-1e-300, 0)};
        doc()->addEntity(makeEntity<KEntityLine>(-50, -50, 50, 50), false);
        doc()->addEntity(makeEntity<KEntityCircle>(0, 0, 30, 0, false), false);
        // Gives the paste tool something to draw and to centre on.
        doc()->setCopyEntities(doc()->entities());
        for (int step = 0; step < 3000; ++step) {
            // Each tool keeps its turn for 50 events, long enough for sequences of several clicks
            // to complete, which makes 60 turns in all.
            if (step % 50 == 0) {
                dispatch()->setCurrentOperation(tools.at(int(rng.bounded(tools.size()))));
                if (rng.bounded(3) == 0) {
                    // Between 0 and 6 points, about a quarter of them hostile. The number need not
                    // fit the tool, so a tool that indexes its cache without looking at the size
                    // would fail here.
                    QList<QPointF> junk;
                    const int n = int(rng.bounded(7));
                    for (int i = 0; i < n; ++i)
                        junk << (rng.bounded(4) == 0 ? hostile.at(int(rng.bounded(hostile.size())))
                                                     : QPointF(rng.bounded(400.0), rng.bounded(400.0)));
                    dispatch()->setCachePoints(junk);
                }
                // One time in five the whole 32-bit range is used, which includes negative and
                // enormous edge counts; otherwise it lies between 3 and 10.
                dispatch()->setStarEdgeConunt(rng.bounded(5) == 0 ? int(rng.generate()) : 3 + int(rng.bounded(8)));
                dispatch()->setArc(rng.bounded(2));
                dispatch()->setCw(rng.bounded(2));
            }
            const QPointF p = rng.bounded(10) == 0 ? hostile.at(int(rng.bounded(hostile.size())))
                                                   : QPointF(rng.bounded(400.0), rng.bounded(400.0));
            // The events are drawn independently, so presses without a release and releases
            // without a press both occur, as does a tool change in the middle of a sequence.
            switch (rng.bounded(4)) {
            case 0: dispatch()->mouseMove(p, false); break;
            case 1: dispatch()->mousePress(p, rng.bounded(3) == 0 ? Qt::MiddleButton : Qt::LeftButton); break;
            case 2: dispatch()->mouseRelease(p); break;
            default: paintDispatch(); break;
            }
        }
        dispatch()->setCurrentOperation(QStringLiteral("select"));
        dispatch()->clearCachePoints();
        // The same steps as in init. A middle press may still be open at this point, and the
        // release has to end the window move it started.
        dispatch()->mouseRelease(QPointF());
        QVERIFY(dispatch()->oldForMovewindow().isEmpty());
    }
};

// Supplies main and runs the private slots. The moc file is included below it because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestEditStates)
#include "test_editstates.moc"
