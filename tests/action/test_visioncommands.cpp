// The vision commands of the dispatcher: mark points and vision groups with
// their undo steps, the positioning figure, removing a bound template, the
// edge-finding commands and the scale prompt.

#include "actiontesthelpers.h"

#include "entity/kentities.h"
#include "settings/kusersetting.h"
#include "view/kundocommand.h"
#include "vision/kvisionview.h"

#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <cmath>

using namespace ActionTest;

namespace {

// Builds a line that is already selected and on layer 1 before it enters the given document, so a
// command can act on it at once. Adding it records no undo step: tests add two lines, run one
// command and then expect a step count of 1. The returned handle lets a test look at the same
// entity after the command.
KEntityHandle selectedLine(double x1, double y1, double x2, double y2, KDocument *into)
{
    KEntityHandle e = makeEntity<KEntityLine>(x1, y1, x2, y2);
    e->setLayer(1, true);
    e->setState(KEntity::SelectedState, true);
    into->addEntity(e, false);
    return e;
}

// Collects the first argument of each recorded signal in the order of emission, so a test can
// compare a whole run of messages, and thereby also their number, with one list.
QStringList infoTexts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toString());
    return out;
}

// Compares each coordinate on its own against an absolute tolerance. A NaN coordinate makes the
// comparison false, so a broken result never counts as near.
bool near(const QPointF &a, const QPointF &b, double tol = 1e-9)
{
    return std::fabs(a.x() - b.x()) <= tol && std::fabs(a.y() - b.y()) <= tol;
}

} // namespace

// Drives the dispatcher through act() and checks what it leaves behind in the document, the undo
// history, the settings, the vision view and the messages. These are shared between the tests, so
// init() puts back the values the tests lean on before each one. Functions ending in _data supply
// rows for the test of the same name, which runs once per row. Refused input is tested as
// carefully as accepted input: the old values must survive, no step may be recorded and one
// message must appear.
class TestVisionCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }

    // Qt Test calls this before every test function and again before every data row, so a row
    // never sees the history or the entities of the row before it.
    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        KUserSetting *s = KUserSetting::instance();
        s->setIsUseAdminMode(false);
        // With a maximum of 32 the accepted group numbers are 0 to 31; the range tests below
        // depend on this value.
        s->setMaxVisionGroup(32);
        s->setEnableFindEdge(true);
        s->setManualFindEdgeType(0);
        // The angle 0.25 and the origin (7, 7) are marks: no edge-finding row expects them as a
        // computed result, so finding them again after a command proves that it wrote nothing.
        s->setPlaceAngle(0.25);
        s->setPlaceOrginPoint(QPointF(7, 7));
        // Tests compare the number of requests in asked() with 0 or 1, so requests from an earlier
        // row must not carry over.
        KMessageService::setScripted({});
        // Type 0 draws the cross. The bad input test never sets a type of its own and relies on
        // this one, because a type that draws nothing would make its refusals meaningless.
        KVisionView::instance()->setProperty("cutLogType", 0);
    }

    // ---- vision groups and mark points ---------------------------------------------------------

    void visionGroupInRange_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("no group") << 0;
        QTest::newRow("first") << 1;
        QTest::newRow("last offered") << 31;
    }
    void visionGroupInRange()
    {
        QFETCH(int, group);
        const KEntityHandle a = selectedLine(0, 0, 10, 0, doc());
        const KEntityHandle b = selectedLine(0, 5, 10, 5, doc());
        // Writes group 4 straight into the state word: the mask clears the old group bits, the
        // shift puts 4 in their place, and the other bits, selection included, stay. The two lines
        // thus start with different groups, 4 and 0.
        a->state = (a->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(4) << KEntity::VisionGroupShift);
        act()->selectVisionGroup(group);
        QCOMPARE(a->visionGroup(), group);
        QCOMPARE(b->visionGroup(), group);
        // Setting a group also drops the selection, so a test that wants to go on with the same
        // entity has to select it again.
        QVERIFY(!a->isSelected() && !b->isSelected());
        // Two entities changed, but one undo step covers both.
        QCOMPARE(act()->count(), 1);
        // Undo gives back the old group but not the selection.
        act()->undo();
        // Each entity gets back its own former group, 4 for the first and 0 for the second, not
        // one common value.
        QCOMPARE(a->visionGroup(), 4);
        QCOMPARE(b->visionGroup(), 0);
        QVERIFY(!a->isSelected());
        act()->redo();
        // Nothing is selected at this point, so the redo has to find its entities through the
        // recorded step and not through the selection.
        QCOMPARE(a->visionGroup(), group);
    }

    void visionGroupOutOfRangeRefused_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("negative") << -1;
        QTest::newRow("maxVisionGroup") << 32;
        // 256 cut down to eight bits is 0, which is an accepted group. The row makes sure the
        // check sees the full int before any narrowing.
        QTest::newRow("byte wraps to 0") << 256;
        QTest::newRow("huge") << INT_MAX;
        QTest::newRow("most negative") << INT_MIN;
    }
    void visionGroupOutOfRangeRefused()
    {
        QFETCH(int, group);
        const KEntityHandle a = selectedLine(0, 0, 10, 0, doc());
        // The whole state word is kept for comparison, so a refusal must leave the selection and
        // the marker alone as well as the group.
        const quint32 before = a->state;
        QSignalSpy info(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        act()->selectVisionGroup(group);
        QCOMPARE(a->state, before);
        QCOMPARE(act()->count(), 0);
        QCOMPARE(info.count(), 1);
        // The text offers 1-31, although 0 is accepted too and takes an entity out of its group.
        QVERIFY(infoTexts(info).first().contains(QStringLiteral("1-31")));
    }

    void markerAndEmptySteps()
    {
        const KEntityHandle a = selectedLine(0, 0, 10, 0, doc());
        act()->setMarker(true);
        QVERIFY(a->testState(KEntity::MarkerState));
        // Unlike selectVisionGroup(), setMarker() keeps the selection, which is why the next call
        // still reaches the same line.
        QVERIFY(a->isSelected());
        act()->setMarker(false);
        QVERIFY(!a->testState(KEntity::MarkerState));
        act()->undo();
        // Only the second step is undone, so the marker set by the first step is back.
        QVERIFY(a->testState(KEntity::MarkerState));
        // Nothing selected still records a step, for both commands.
        a->setState(KEntity::SelectedState, false);
        // Empties the history so that the count below holds just the two steps made without a
        // selection.
        act()->clear();
        act()->setMarker(true);
        act()->selectVisionGroup(3);
        QCOMPARE(act()->count(), 2);
    }

    void visionGroupHasValueFollowsTheDrawing()
    {
        const KEntityHandle a = selectedLine(0, 0, 10, 0, doc());
        act()->selectVisionGroup(5);
        // The first line lost its selection when it was put into group 5, so the next call reaches
        // only this new line and leaves group 5 in place.
        selectedLine(0, 5, 10, 5, doc());
        act()->selectVisionGroup(31);
        // The flags are refreshed by this call; the test makes it after each change and before
        // reading them.
        act()->updateVisionGroupHasValue();
        QList<bool> used = KUserSetting::instance()->isVisionGroupHasValue();
        // One flag per group number, index 0 to 31, so that an index can be used directly as a
        // group.
        QCOMPARE(used.size(), 32);
        for (int g = 0; g < used.size(); ++g)
            QCOMPARE(used.at(g), g == 5 || g == 31);
        // Selecting the first line again lets the next call move it to group 0. Group 5 is then
        // without a member and its flag must fall, while 31 keeps its line.
        a->setState(KEntity::SelectedState, true);
        act()->selectVisionGroup(0);
        act()->updateVisionGroupHasValue();
        used = KUserSetting::instance()->isVisionGroupHasValue();
        QVERIFY(!used.at(5) && used.at(31));
    }

    // Each command's step lies on the stack of the dispatcher whose document
    // it changed, and undoes there even while the other document is current.
    void stepsOnTheDocumentChanged()
    {
        KActionDispatch *slave = KActionDispatch::slaveInstance();
        // init() resets only the dispatcher behind act() and its document, so this test clears the
        // second pair itself, here and again at the end.
        slave->clear();
        KDocument *other = slave->document();
        QVERIFY(other && other != doc());
        other->clear(false);
        const KEntityHandle a = selectedLine(0, 0, 10, 0, other);
        slave->setMarker(true);
        // The group comes after the marker because it drops the selection; the other way round the
        // marker would reach no entity.
        slave->selectVisionGroup(2);
        slave->genVisionLog(10, 20, 8);
        QCOMPARE(slave->count(), 3);
        QCOMPARE(act()->count(), 0);
        // The line plus the two lines of the cross make 3 entities in the second document, and the
        // main document gets none.
        QCOMPARE(other->entityCount(), 3);
        QCOMPARE(doc()->entityCount(), 0);
        // The undos run backwards through the three commands: first the cross goes, then the
        // group, then the marker.
        slave->undo();
        QCOMPARE(other->entityCount(), 1);
        QCOMPARE(doc()->entityCount(), 0);
        slave->undo();
        QCOMPARE(a->visionGroup(), 0);
        slave->undo();
        QVERIFY(!a->testState(KEntity::MarkerState));
        slave->clear();
        other->clear(false);
    }

    // ---- positioning figure ----------------------------------------------------------------------

    void positioningFigure_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("entities");
        QTest::addColumn<QRectF>("box");
        // The figure is centred on the given point (10, 20) with a full size of 8, so it reaches 4
        // to each side: x from 6 to 14 and y from 16 to 24.
        QTest::newRow("cross") << 0 << 2 << QRectF(6, 16, 8, 8);
        QTest::newRow("circle") << 1 << 1 << QRectF(6, 16, 8, 8);
        QTest::newRow("square") << 2 << 1 << QRectF(6, 16, 8, 8);
        // A type outside 0 to 2 draws nothing and must not leave an empty step in the history
        // either.
        QTest::newRow("other kind") << 3 << 0 << QRectF();
        QTest::newRow("negative kind") << -1 << 0 << QRectF();
    }
    void positioningFigure()
    {
        QFETCH(int, kind);
        QFETCH(int, entities);
        QFETCH(QRectF, box);
        KVisionView::instance()->setProperty("cutLogType", kind);
        act()->genVisionLog(10, 20, 8);
        QCOMPARE(doc()->entityCount(), entities);
        QCOMPARE(act()->count(), entities > 0 ? 1 : 0);
        if (entities == 0)
            return;
        const KEntityList made = doc()->entities();
        const QRectF got = entitysBoundingRect(made);
        QVERIFY2(near(got.topLeft(), box.topLeft(), 1e-9) && near(got.bottomRight(), box.bottomRight(), 1e-9),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
        // The horizontal line comes first and the vertical one second. The casts above the
        // comparisons are valid only for this type, where both entities are lines.
        if (kind == 0) {
            const auto *h = static_cast<const KEntityLine *>(made.at(0).data());
            const auto *v = static_cast<const KEntityLine *>(made.at(1).data());
            QCOMPARE(QPointF(h->startPoint()), QPointF(6, 20));
            QCOMPARE(QPointF(h->endPoint()), QPointF(14, 20));
            QCOMPARE(QPointF(v->startPoint()), QPointF(10, 16));
            QCOMPARE(QPointF(v->endPoint()), QPointF(10, 24));
        }
        if (kind == 2)
            QVERIFY(made.first()->isClosed());
        // The cross consists of two entities, yet one undo has to remove both.
        act()->undo();
        QCOMPARE(doc()->entityCount(), 0);
    }

    void positioningFigureBadInput_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("length");
        QTest::newRow("nan x") << kNaN << 0.0 << 8.0;
        QTest::newRow("inf y") << 0.0 << kInf << 8.0;
        // NaN makes every ordering comparison false, so a plain test for a length of zero or less
        // would let it through; this row needs an explicit check for finite numbers.
        QTest::newRow("nan length") << 0.0 << 0.0 << kNaN;
        QTest::newRow("inf length") << 0.0 << 0.0 << kInf;
        QTest::newRow("zero length") << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative length") << 0.0 << 0.0 << -8.0;
        // 1e300 is a finite number, so this row and the next need a limit on size and not just a
        // check for infinity.
        QTest::newRow("huge length") << 0.0 << 0.0 << 1e300;
        QTest::newRow("huge x") << -1e300 << 0.0 << 8.0;
    }
    void positioningFigureBadInput()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, length);
        QSignalSpy info(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        act()->genVisionLog(x, y, length);
        QCOMPARE(doc()->entityCount(), 0);
        QCOMPARE(act()->count(), 0);
        // A refusal is reported exactly once, even though the figure would have been made of
        // several lines.
        QCOMPARE(info.count(), 1);
    }

    // ---- bound templates ------------------------------------------------------------------------

    void cancelBinding()
    {
        const KEntityHandle a = selectedLine(0, 0, 10, 0, doc());
        QVariantMap ext;
        ext.insert(QStringLiteral("vision"), QStringLiteral("bound template"));
        // A second key in the same map shows that cancelling takes out the template only and does
        // not throw away the other data attached to the entity.
        ext.insert(QStringLiteral("keep"), 5);
        a->setUserExtension(ext);
        QSignalSpy shown(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        act()->cancleEntityVisionModel();
        QVERIFY(!a->userExtension().contains(QStringLiteral("vision")));
        QCOMPARE(a->userExtension().value(QStringLiteral("keep")).toInt(), 5);
        // Nothing selected: the same words all the same.
        a->setState(KEntity::SelectedState, false);
        act()->cancleEntityVisionModel();
        QCOMPARE(infoTexts(shown), QStringList({QStringLiteral("取消绑定成功"), QStringLiteral("取消绑定成功")}));
        // Neither call may show up in the history, so removing a template cannot be taken back
        // with undo.
        QCOMPARE(act()->count(), 0);
    }

    // The camera's template bound to the selection comes back from it.
    void bindAndGetTemplate()
    {
        KVisionView *view = KVisionView::instance();
        const KEntityHandle a = selectedLine(0, 0, 10, 0, doc());
        const KEntityHandle b = selectedLine(0, 5, 10, 5, doc());
        // These values are put into the view, bound to both lines, then overwritten below, so that
        // finding them again can only come from the entity.
        view->setTypeIndex(1);
        view->setCrossSize(3.5);
        view->setTolerance(42);
        view->setTreePoint({QPointF(1, 2), QPointF(3, 4), QPointF(5, 6)});
        QSignalSpy shown(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        act()->bindEntityVisionModel();
        QVERIFY(a->userExtension().contains(QStringLiteral("vision")));
        QVERIFY(b->userExtension().contains(QStringLiteral("vision")));
        // Binding, like cancelling, is not an undoable step.
        QCOMPARE(act()->count(), 0);
        // Two selected: nothing read back.
        view->setTypeIndex(0);
        view->setCrossSize(1);
        view->setTolerance(10);
        view->setTreePoint({QPointF(), QPointF(), QPointF()});
        act()->getEntityVisionModel();
        // The index is still the overwritten 0 and not the bound 1: reading back needs exactly one
        // selected entity, even when both carry the same template.
        QCOMPARE(view->typeIndex(), 0);
        b->setState(KEntity::SelectedState, false);
        act()->getEntityVisionModel();
        QCOMPARE(view->typeIndex(), 1);
        QCOMPARE(view->crossSize(), 3.5);
        QCOMPARE(view->tolerance(), 42.0);
        // The third point stands for the whole list, since its order has to survive as well.
        // value() gives a default point for a short list, so a missing entry fails the comparison
        // and does not stop the program.
        QCOMPARE(view->treePoint().value(2), QPointF(5, 6));
        // An entity without a template.
        a->setState(KEntity::SelectedState, false);
        const KEntityHandle c = selectedLine(0, 9, 10, 9, doc());
        act()->getEntityVisionModel();
        // Four calls have been made but only three texts are expected, so the reading with two
        // lines selected must have stayed silent.
        QCOMPARE(infoTexts(shown), QStringList({QStringLiteral("绑定成功"), QStringLiteral("获取绑定成功"),
                                               QStringLiteral("获取绑定失败，并没有绑定模板")}));
        // Nothing selected: no binding, no words.
        c->setState(KEntity::SelectedState, false);
        shown.clear();
        act()->bindEntityVisionModel();
        QCOMPARE(shown.count(), 0);
        QVERIFY(!c->userExtension().contains(QStringLiteral("vision")));
        // The view outlives the test and init() does not reset its type index, so it is put back
        // here.
        view->setTypeIndex(0);
    }

    // The work origin moves so that the selected mark lies under the camera.
    void zeroForTheCameraOverAMark_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("csType");
        QTest::addColumn<bool>("moves");
        QTest::newRow("one mark") << 1 << 2 << true;
        QTest::newRow("two selected") << 2 << 2 << false;
        QTest::newRow("none selected") << 0 << 2 << false;
        // The stored origins below have 13 entries with indexes 0 to 12, so 13 is the first number
        // beyond them.
        QTest::newRow("no such coordinate system") << 1 << 13 << false;
        QTest::newRow("negative coordinate system") << 1 << -1 << false;
    }
    void zeroForTheCameraOverAMark()
    {
        QFETCH(int, selected);
        QFETCH(int, csType);
        QFETCH(bool, moves);
        KUserSetting *s = KUserSetting::instance();
        s->setIsAbsolutePos(false);
        // Type 5 docks at the centre of the drawing.
        s->setDockedType(5);
        QList<double> xs, ys;
        for (int i = 0; i < 13; ++i) {
            // Only system 2 gets a stored origin, (100, 50), while the current origin stays (0,
            // 0), so the two cannot be confused in the checks.
            xs << (i == 2 ? 100 : 0);
            ys << (i == 2 ? 50 : 0);
        }
        s->setRelativeZerosX(xs);
        s->setRelativeZerosY(ys);
        s->setCsType(csType);
        s->setCurrentRelativeZero(QPointF(0, 0));
        KVisionView::instance()->setOffsetX(12);
        KVisionView::instance()->setOffsetY(-7);
        // The mark has its centre at (305, 300), well away from the expected place, so it cannot
        // pass without having been moved.
        const KEntityHandle mark = selectedLine(300, 300, 310, 300, doc());
        const KEntityHandle other = selectedLine(0, 0, 40, 20, doc());
        // selectedLine() selects everything it makes, so the row's number now decides what
        // remains: 1 keeps the mark alone, 2 keeps both, 0 keeps none.
        mark->setState(KEntity::SelectedState, selected >= 1);
        other->setState(KEntity::SelectedState, selected >= 2);
        act()->setZeroForCameraInMark();
        const KEntityList now = doc()->selectedEntities();
        if (!moves) {
            QCOMPARE(doc()->entities().size(), 2);
            // A refused call leaves the mark where it was and the current origin untouched.
            QCOMPARE(mark->minX, 300.0);
            QCOMPARE(s->currentRelativeZero(), QPointF(0, 0));
            return;
        }
        QCOMPARE(now.size(), 1);
        const KEntity &e = *now.first();
        // The head stands at (0, 0): the camera sees (12, -7).
        const QPointF centre((e.minX + e.maxX) / 2, (e.minY + e.maxY) / 2);
        // The centre went from (305, 300) to (12, -7), a move of (-293, -307).
        QVERIFY2(near(centre, QPointF(12, -7), 1e-9), qPrintable(QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y())));
        KVisionView::instance()->setOffsetX(0);
        KVisionView::instance()->setOffsetY(0);
    }

    // ---- edge finding -------------------------------------------------------------------------------

    void twoPointEdge_data()
    {
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QPointF>("p2");
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("angle"); // radians; NaN: refused, unchanged
        // The edge rises at 45 degrees and the expected value is -315 degrees in radians: the same
        // direction, one full turn lower. The bottom side gives the same number.
        QTest::newRow("top") << QPointF(0, 0) << QPointF(100, 100) << 0 << -5.497787143782138;
        QTest::newRow("bottom") << QPointF(0, 0) << QPointF(100, 100) << 1 << -5.497787143782138;
        // For the left side the 45 degrees are turned by a quarter to 135, and one turn less gives
        // -225 degrees.
        QTest::newRow("left") << QPointF(0, 0) << QPointF(100, 100) << 2 << -3.9269908169872414;
        QTest::newRow("right, level edge") << QPointF(0, 0) << QPointF(300, 0) << 3 << M_PI / 2;
        // A distance of exactly 1 is accepted. The edge points straight up, at 90 degrees, which
        // is expected as -270.
        QTest::newRow("just far enough") << QPointF(0, 0) << QPointF(0, 1) << 0 << -M_PI * 1.5;
        QTest::newRow("coincident") << QPointF(50, 50) << QPointF(50, 50) << 0 << kNaN;
        // The points differ by (0.3, 0.4), so they are 0.5 apart and are refused, although they
        // are not equal.
        QTest::newRow("too close") << QPointF(50, 50) << QPointF(50.3, 50.4) << 2 << kNaN;
        QTest::newRow("nan point") << QPointF(kNaN, 0) << QPointF(100, 0) << 0 << kNaN;
        QTest::newRow("inf point") << QPointF(0, 0) << QPointF(kInf, 0) << 0 << kNaN;
    }
    void twoPointEdge()
    {
        QFETCH(QPointF, p1);
        QFETCH(QPointF, p2);
        QFETCH(int, side);
        QFETCH(double, angle);
        KUserSetting *s = KUserSetting::instance();
        // The command takes no arguments; it reads both points and the side from the settings.
        s->setFindEdgeAxisX_pt1(p1);
        s->setFindEdgeAxisX_pt2(p2);
        s->setManualFindEdgeType(side);
        act()->TwoPointFindEdge();
        const QList<KMessageService::Request> asked = KMessageService::asked();
        // NaN marks a row that must be refused. It needs isnan() because NaN does not equal
        // itself.
        if (std::isnan(angle)) {
            QCOMPARE(s->placeAngle(), 0.25);
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first().title, QStringLiteral("Varnex"));
        } else {
            QVERIFY2(std::fabs(s->placeAngle() - angle) < 1e-9, qPrintable(QString::number(s->placeAngle())));
            QCOMPARE(asked.size(), 0);
        }
    }

    void edgeFindingSwitchedOff()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setEnableFindEdge(false);
        // These points lie 100 apart and would be accepted otherwise, so the refusal can come only
        // from the switch.
        s->setFindEdgeAxisX_pt1(QPointF(0, 0));
        s->setFindEdgeAxisX_pt2(QPointF(100, 0));
        act()->TwoPointFindEdge();
        QCOMPARE(s->placeAngle(), 0.25);
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("未启用寻边功能,不允许寻边!"));
    }

    void cornerAndAngle_data()
    {
        QTest::addColumn<QPointF>("x1");
        QTest::addColumn<QPointF>("x2");
        QTest::addColumn<QPointF>("y");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QPointF>("corner");
        // The first two points define one edge, and the corner is the foot of the perpendicular
        // from the third point onto it. The line y = 0 and the point (0, 50) meet at (0, 0).
        QTest::newRow("square sheet") << QPointF(100, 0) << QPointF(200, 0) << QPointF(0, 50) << true
                                      << QPointF(0, 0);
        // Here the edge is the line y = x, and the perpendicular from (0, 20) meets it at (10,
        // 10).
        QTest::newRow("rotated") << QPointF(110, 110) << QPointF(210, 210) << QPointF(0, 20) << true
                                 << QPointF(10, 10);
        QTest::newRow("coincident edge points") << QPointF(5, 5) << QPointF(5, 5) << QPointF(0, 50) << false
                                                << QPointF();
        QTest::newRow("too close edge points") << QPointF(5, 5) << QPointF(5.5, 5) << QPointF(0, 50) << false
                                               << QPointF();
        // The third point lies on the line of the first edge, so it gives no direction for a
        // second edge.
        QTest::newRow("second point on the first edge") << QPointF(0, 0) << QPointF(100, 0) << QPointF(300, 0)
                                                        << false << QPointF();
        QTest::newRow("nan second point") << QPointF(0, 0) << QPointF(100, 0) << QPointF(kNaN, 5) << false
                                          << QPointF();
    }
    void cornerAndAngle()
    {
        QFETCH(QPointF, x1);
        QFETCH(QPointF, x2);
        QFETCH(QPointF, y);
        QFETCH(bool, accepted);
        QFETCH(QPointF, corner);
        KUserSetting *s = KUserSetting::instance();
        s->setFindEdgeAxisX_pt1(x1);
        s->setFindEdgeAxisX_pt2(x2);
        s->setFindEdgeAxisY_pt1(y);
        act()->getSpaceAngleAndOrgin();
        if (!accepted) {
            // Angle and origin belong together: a refusal must not store one without the other.
            QCOMPARE(s->placeAngle(), 0.25);
            QCOMPARE(s->placeOrginPoint(), QPointF(7, 7));
            QCOMPARE(KMessageService::asked().size(), 1);
            return;
        }
        QCOMPARE(KMessageService::asked().size(), 0);
        QVERIFY(near(s->placeOrginPoint(), corner, 1e-9));
        const KSheetCorner c = sheetCornerAndAngle(x1, x2, y);
        // Only the square sheet, the row that starts at (100, 0), may have an angle of zero; for
        // the rotated row a zero would mean that the angle was not worked out at all.
        QVERIFY(c.angle != 0.0 || x1 == QPointF(100, 0));
        // The helper gives degrees while the setting holds radians; the factor is pi / 180.
        QCOMPARE(s->placeAngle(), c.angle * 0.017453292519943295);
    }

    void edgeLinesForDrawing()
    {
        KActionDispatch *d = act();
        d->getFindEdgeAxisXForDraw(QPointF(0, 0), QPointF(10, 0));
        // The drawn line runs through the first point and reaches 2000 to each side of it, with
        // the end towards the second point coming first.
        QVERIFY(near(d->drawFindEdgeAxisX_pt1(), QPointF(2000, 0)));
        QVERIFY(near(d->drawFindEdgeAxisX_pt2(), QPointF(-2000, 0)));
        // Equal points have no direction to extend, so both ends fall back to the point itself.
        d->getFindEdgeAxisXForDraw(QPointF(3, 4), QPointF(3, 4));
        QCOMPARE(d->drawFindEdgeAxisX_pt1(), QPointF(3, 4));
        QCOMPARE(d->drawFindEdgeAxisX_pt2(), QPointF(3, 4));

        d->getFindEdgeAxisYForDraw(QPointF(0, 0), QPointF(10, 0), QPointF(5, 3));
        // The foot of the perpendicular from (5, 3) onto the first line is (5, 0).
        QVERIFY(near(d->drawFindEdgeOrginPt(), QPointF(5, 0)));
        // The second line is extended by 2000 around the given point and not around the foot: 3 -
        // 2000 is -1997 and 3 + 2000 is 2003.
        QVERIFY(near(d->drawFindEdgeAxisY_pt1(), QPointF(5, -1997)));
        QVERIFY(near(d->drawFindEdgeAxisY_pt2(), QPointF(5, 2003)));
        // y on the first line: both points are y.
        d->getFindEdgeAxisYForDraw(QPointF(0, 0), QPointF(10, 0), QPointF(4, 0));
        QCOMPARE(d->drawFindEdgeAxisY_pt1(), QPointF(4, 0));
        QCOMPARE(d->drawFindEdgeAxisY_pt2(), QPointF(4, 0));

        d->getSpaceAngleForDraw(QPointF(0, 10), QPointF(0, 0));
        QCOMPARE(d->drawFindEdgeSpaceAngle(), -270.0 * 0.017453292519943295);

        // Points that are not finite change nothing.
        d->getFindEdgeAxisXForDraw(QPointF(kNaN, 0), QPointF(10, 0));
        d->getFindEdgeAxisYForDraw(QPointF(0, 0), QPointF(10, 0), QPointF(kInf, 0));
        d->getSpaceAngleForDraw(QPointF(kNaN, kNaN), QPointF(0, 0));
        // The values expected here are left over from the equal points and from the point on the
        // first line above, so these checks depend on the order of the calls in this test.
        QCOMPARE(d->drawFindEdgeAxisX_pt1(), QPointF(3, 4));
        QCOMPARE(d->drawFindEdgeAxisY_pt1(), QPointF(4, 0));
        QCOMPARE(d->drawFindEdgeSpaceAngle(), -270.0 * 0.017453292519943295);
    }

    // ---- prompts ---------------------------------------------------------------------------------------

    void scalePrompt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("yes") << int(KMessageService::Yes) << true;
        QTest::newRow("no") << int(KMessageService::No) << false;
    }
    void scalePrompt()
    {
        QFETCH(int, answer);
        QFETCH(bool, goOn);
        KMessageService::setScripted({answer});
        QCOMPARE(act()->visionScaleFailedEnsureContinue(), goOn);
        // The flag for an open message box has to be down again after either answer.
        QVERIFY(!KUserSetting::instance()->isMessageBoxPopping());
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("涨缩比错误，是否继续 "));
        // No is the default button, so a careless key press does not continue with a wrong scale.
        QCOMPARE(KMessageService::asked().first().defaultButton, int(KMessageService::No));
    }

    void failurePromptOpensTheDialog()
    {
        QSignalSpy open(act(), &KActionDispatch::notifyHandleVisionDialog);
        // The warning returns true and also emits the signal that asks for the vision dialog,
        // exactly once per call.
        QVERIFY(act()->visionFailedWarning());
        QCOMPARE(open.count(), 1);
    }
};

// Supplies main() with an application object and runs the class. The include below is needed
// because a class with Q_OBJECT is defined in this source file and its generated code has to be
// compiled with it.
QTEST_MAIN(TestVisionCommands)
#include "test_visioncommands.moc"
