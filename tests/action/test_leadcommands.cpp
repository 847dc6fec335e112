// The lead commands of the dispatcher on a real document: leads put on and
// taken off the selection (filters, like shapes, the 90 degree rule), and
// the lead check of the whole drawing with its repair by moving the start or
// shortening the lead, the marks of what cannot be repaired, the message
// boxes, cancelling, undo, and the temporary compensated contours, which
// neither survive a command nor enter an undo step.

#include "actiontesthelpers.h"
#include "action/kactiondispatch.h"
#include "action/kleadcommands.h"
#include "craft/kcraftmap.h"
#include "document/kdocument.h"
#include "entity/kcutpathnode.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QRandomGenerator>
#include <QtMath>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace ActionTest;

namespace {

const QString kTitle = QStringLiteral("引线检查 ");
const QString kPassed = QStringLiteral("引线检查通过！ ");
const QString kRepairAsk = QStringLiteral("存在不合法的引线，是否自动修复？ ");
const QString kRepairFailed = QStringLiteral("存在修复失败引线，请手动更改！ ");

KUserSetting *settings() { return KUserSetting::instance(); }

KEntityHandle square(double x, double y, double side, int order, bool selected = true)
{
    KEntityHandle e = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
    e->order = order;
    e->setLayer(1, true);
    e->setState(KEntity::SelectedState, selected);
    return e;
}

KEntityHandle add(const KEntityHandle &e)
{
    doc()->addEntity(e, false);
    return e;
}

// A straight lead-in of the given length, perpendicular, starting at the
// middle of the square's first (bottom) edge: for an outer square it hangs
// straight down. Set the way the lead dialog sets it.
void straightLeadIn(double length)
{
    KUserSetting *s = settings();
    s->setReferenceInType(1);
    s->setReferenceInAngle(90);
    s->setReferenceInLength(length);
    s->setReferenceInRadius(2);
    s->setLeadOutType(0);
    s->setStartPointType(2);
    s->setStartPointRatio(0.125);
}

void leadOn(const KEntityList &entities)
{
    LeadCraftInfo in;
    LeadCraftInfo out;
    leadRecordsFromSettings(false, in, out);
    for (const KEntityHandle &e : entities)
        e->setLead(true, in, out, false);
}

// The lead-in edges of the entity's cut path.
KCutPath leadInEdges(const KEntityHandle &e)
{
    KCutPath lead;
    for (const KEdge &edge : e->cutPath()) {
        if (!edge.hasFlag(KEdge::Lead))
            break;
        lead.append(edge);
    }
    return lead;
}

double leadInLength(const KEntityHandle &e)
{
    double l = 0;
    for (const KEdge &edge : leadInEdges(e))
        l += edge.length();
    return l;
}

bool carriesCompensatedPath(const KEntityHandle &e) { return e->craft.contains(kCompensateCutPathKey); }

// Craft maps as the commands compare them.
QList<KCraftMap> craftsOf(const KEntityList &entities)
{
    QList<KCraftMap> out;
    for (const KEntityHandle &e : entities) {
        e->cutPath(); // the cut path writes its applied leads back once
        out << craftItems(e->craft);
    }
    return out;
}

const KEntityCraftChangedCommand *craftCommand(int index)
{
    return dynamic_cast<const KEntityCraftChangedCommand *>(act()->command(index));
}

QStringList commandTexts()
{
    QStringList out;
    for (int i = 0; i < act()->count(); ++i)
        out << act()->text(i);
    return out;
}

QStringList askedTexts()
{
    QStringList out;
    for (const KMessageService::Request &r : KMessageService::asked())
        out << r.text;
    return out;
}

// No undo step of the stack and no entity of the list carries a compensated contour.
void verifyNoCompensatedPaths(const KEntityList &entities)
{
    for (const KEntityHandle &e : entities)
        QVERIFY2(!carriesCompensatedPath(e), "an entity kept its compensated contour");
    for (int i = 0; i < act()->count(); ++i) {
        const KEntityCraftChangedCommand *c = craftCommand(i);
        if (!c)
            continue;
        for (const QList<KCraftMap> *list : {&c->oldCrafts, &c->newCrafts})
            for (const KCraftMap &m : *list)
                QVERIFY2(!m.contains(kCompensateCutPathKey), qPrintable(c->text()));
    }
}

} // namespace

class TestLeadCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareTestView();
    }

    void init()
    {
        act()->clear();
        doc()->clear(false);
        doc()->rebuildPathIndexWith({}, {});
        KViewDispatch::instance()->setReadOnlyView(false);
        KMessageService::setScripted({});
        KMessageService::clearAsked();
        KUserSetting *s = settings();
        s->setIsUseAdminMode(false);
        s->setSetLeadOnlyClosed(false);
        s->setSetLeadOnlyNegative(false);
        s->setSetLeadOnlyPositive(false);
        s->setPreLeadCheck(false);
        s->setLeadwireChangePos(true);
        s->setLeadwireChangeSize(true);
        s->setLeadOutType(0);
        s->setIsModifyEntitys(false);
        straightLeadIn(8);
    }

    // ---- the check and its repair ----

    void repairs_data()
    {
        QTest::addColumn<bool>("changePos");
        QTest::addColumn<bool>("changeSize");
        QTest::addColumn<bool>("repaired");
        QTest::addColumn<bool>("startMoved");
        // a: square (0,0)-(10,10) whose 8 mm lead-in hangs down from (5,0);
        // b: square (0,-14)-(10,-4) right under it, which the lead runs into.
        QTest::newRow("by position") << true << false << true << true;
        QTest::newRow("by length") << false << true << true << false;
        QTest::newRow("position first, then length") << true << true << true << true;
        QTest::newRow("neither allowed") << false << false << false << false;
    }

    void repairs()
    {
        QFETCH(bool, changePos);
        QFETCH(bool, changeSize);
        QFETCH(bool, repaired);
        QFETCH(bool, startMoved);
        settings()->setLeadwireChangePos(changePos);
        settings()->setLeadwireChangeSize(changeSize);
        const KEntityHandle a = add(square(0, 0, 10, 1));
        const KEntityHandle b = add(square(0, -14, 10, 2));
        const KEntityHandle far = add(square(200, 200, 10, 3));
        leadOn({a, far});
        const KCutPath before = leadInEdges(a);
        QCOMPARE(before.size(), 1);
        QVERIFY(qFuzzyCompare(before.first().startPoint().x(), 5.0));
        QVERIFY(std::abs(before.first().startPoint().y() + 8.0) < 1e-6);
        const KEntityList all{a, b, far};
        const QList<KCraftMap> crafts = craftsOf(all);
        const StartPointCraftInfo spBefore = craftStartPoint(a->craft);

        KMessageService::setScripted({KMessageService::Yes});
        act()->checkLeadwire();

        verifyNoCompensatedPaths(all);
        QVERIFY(!act()->isProcessDialogShow());
        const StartPointCraftInfo spAfter = craftStartPoint(a->craft);
        QCOMPARE(spAfter.idx != spBefore.idx || spAfter.p != spBefore.p, startMoved);
        QCOMPARE(craftItems(b->craft), crafts[1]);
        QCOMPARE(craftItems(far->craft), crafts[2]);
        if (repaired) {
            QCOMPARE(askedTexts(), (QStringList{kRepairAsk}));
            QCOMPARE(commandTexts(), QStringList{QStringLiteral("checkLeadwire")});
            QVERIFY(!a->craft.contains(KCraftKey::invalidLead));
            QVERIFY(a->invalidLeadPaths(false).isEmpty()); // no neighbour index now: checked on the contour
            if (startMoved) {
                QCOMPARE(craftLeadIn(a->craft).ll, 8.0);
                QVERIFY(std::abs(leadInLength(a) - 8.0) < 1e-6);
            } else {
                QVERIFY2(craftLeadIn(a->craft).ll > 0 && craftLeadIn(a->craft).ll < 4.0,
                         qPrintable(QString::number(craftLeadIn(a->craft).ll)));
                QVERIFY(leadInLength(a) < 4.0);
            }
            // The repaired lead is clear of b.
            for (const KEdge &e : leadInEdges(a))
                QVERIFY(e.startPoint().y() > -4.0 || e.startPoint().x() > 10.0);
        } else {
            QCOMPARE(askedTexts(), (QStringList{kRepairAsk, kRepairFailed}));
            QCOMPARE(commandTexts(), (QStringList{QStringLiteral("checkLeadwire"), QStringLiteral("checkLeadwire-redBox")}));
            QCOMPARE(craftInvalidLeads(a->craft), QList<qint32>{-1});
            QCOMPARE(craftLeadIn(a->craft), craftLeadIn(crafts[0]));
        }
        for (const KMessageService::Request &r : KMessageService::asked())
            QCOMPARE(r.title, kTitle);

        // Undo restores the craft exactly, redo brings the repair back.
        const QList<KCraftMap> afterCheck = craftsOf(all);
        while (act()->canUndo())
            act()->undo();
        QCOMPARE(craftsOf(all), crafts);
        while (act()->canRedo())
            act()->redo();
        QCOMPARE(craftsOf(all), afterCheck);
    }

    void blockedLeadIsMarked()
    {
        // c's neighbour d lies on c's contour: no start and no length clears it.
        const KEntityHandle c = add(square(50, 0, 10, 1));
        const KEntityHandle d = add(square(50, 0, 10, 2));
        leadOn({c});
        const QList<KCraftMap> crafts = craftsOf({c, d});
        KMessageService::setScripted({KMessageService::Yes});
        act()->checkLeadwire();
        QCOMPARE(askedTexts(), (QStringList{kRepairAsk, kRepairFailed}));
        QCOMPARE(KMessageService::asked().at(1).buttons, int(KMessageService::Yes | KMessageService::No));
        QCOMPARE(commandTexts(), (QStringList{QStringLiteral("checkLeadwire"), QStringLiteral("checkLeadwire-redBox")}));
        QCOMPARE(craftInvalidLeads(c->craft), QList<qint32>{-1});
        QCOMPARE(craftLeadIn(c->craft), craftLeadIn(crafts[0])); // a failed repair keeps the lead
        // The marked lead is drawn as invalid.
        bool marked = false;
        for (const KEdge &e : c->cutPath())
            marked = marked || e.hasFlag(KEdge::InvalidLead);
        QVERIFY(marked);
        verifyNoCompensatedPaths({c, d});
        act()->undo();
        QVERIFY(!c->craft.contains(KCraftKey::invalidLead));
        act()->undo();
        QCOMPARE(craftsOf({c, d}), crafts);
    }

    void answerNoMarksEveryFailure()
    {
        const KEntityHandle a = add(square(0, 0, 10, 1));
        add(square(0, -14, 10, 2));
        const KEntityHandle c = add(square(50, 0, 10, 3));
        add(square(50, -14, 10, 4));
        leadOn({a, c});
        const QList<KCraftMap> crafts = craftsOf({a, c});
        KMessageService::setScripted({KMessageService::No});
        act()->checkLeadwire();
        QCOMPARE(askedTexts(), (QStringList{kRepairAsk, kRepairFailed}));
        QCOMPARE(commandTexts(), (QStringList{QStringLiteral("checkLeadwire"), QStringLiteral("checkLeadwire-redBox")}));
        QVERIFY(craftCommand(0)->entities.isEmpty()); // an empty repair step first
        QCOMPARE(craftCommand(1)->entities.size(), 2);
        QCOMPARE(craftInvalidLeads(a->craft), QList<qint32>{-1});
        QCOMPARE(craftInvalidLeads(c->craft), QList<qint32>{-1});
        QCOMPARE(craftLeadIn(a->craft), craftLeadIn(crafts[0]));
    }

    void passingDrawings_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::newRow("empty document") << 0;
        QTest::newRow("contours without leads") << 1;
        QTest::newRow("leads clear of everything, stale marks") << 2;
        QTest::newRow("open contours, points, a zero-length line, a text") << 3;
        QTest::newRow("neighbour with compensation stops short") << 4;
    }

    void passingDrawings()
    {
        QFETCH(int, fixture);
        KEntityList all;
        if (fixture == 1) {
            all << add(square(0, 0, 10, 1)) << add(square(0, -14, 10, 2));
        } else if (fixture == 2) {
            all << add(square(0, 0, 10, 1)) << add(square(0, -30, 10, 2));
            leadOn(all);
            for (const KEntityHandle &e : all)
                setCraftInvalidLead(e->craft, InvaildLeadCraftInfo{{-1}});
        } else if (fixture == 3) {
            all << add(makeEntity<KEntityLine>(0.0, 0.0, 10.0, 0.0)) << add(makeEntity<KEntityLine>(0.0, -5.0, 0.0, -5.0))
                << add(makeEntity<KEntityPoint>(3.0, 3.0))
                << add(makeEntity<KEntityText>(QStringLiteral("AB"), QString(), 0, 20.0, 20.0, 5.0, 1.0, 0.0));
            for (int i = 0; i < all.size(); ++i)
                all[i]->order = i + 1;
            leadOn(all);
        } else if (fixture == 4) {
            // b grown by 1 stops 1 mm short of a's 8 mm lead; grown by 4 it would block.
            all << add(square(0, 0, 10, 1)) << add(square(0, -20, 10, 2));
            setCraftCompensate(all[1]->craft, CompensateCraftInfo{1.0, true});
            leadOn({all[0]});
        }
        const QList<KCraftMap> crafts = craftsOf(all);
        act()->checkLeadwire();
        QCOMPARE(askedTexts(), QStringList{kPassed});
        QCOMPARE(KMessageService::asked().first().buttons, int(KMessageService::Yes));
        QCOMPARE(act()->count(), 0); // nothing pushed
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY(!all[i]->craft.contains(KCraftKey::invalidLead)); // stale marks cleared
            KCraftMap want = crafts[i];
            want.remove(KCraftKey::invalidLead);
            QCOMPARE(craftItems(all[i]->craft), want);
        }
        verifyNoCompensatedPaths(all);
    }

    void passingCheckKeepsCutPaths()
    {
        // A drawing whose cut paths are worked out (the view has drawn it):
        // a check that finds every lead clear changes no craft, so no cut
        // path is worked out again for the next drawing or check.
        KEntityList all;
        for (int i = 0; i < 4; ++i)
            all << add(square(30.0 * i, 0, 10, i + 1));
        leadOn(all);
        QList<KCutPath> paths;
        for (const KEntityHandle &e : all)
            paths << e->cutPath();
        act()->checkLeadwire();
        QCOMPARE(askedTexts(), QStringList{kPassed});
        verifyNoCompensatedPaths(all);
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY2(!all[i]->testState(KEntity::CutPathDirtyState), "the cut path is to be worked out again");
            QCOMPARE(all[i]->cutPath(), paths[i]);
        }
    }

    void cancelLeavesUnvisitedAlone()
    {
        // Ten parts in a row with stale marks; the operator cancels as soon as
        // the ratio moves (after the second part).
        KEntityList all;
        for (int i = 0; i < 10; ++i)
            all << add(square(30.0 * i, 0, 10, i + 1));
        leadOn(all);
        for (const KEntityHandle &e : all)
            setCraftInvalidLead(e->craft, InvaildLeadCraftInfo{{-1}});
        QMetaObject::Connection cancel = connect(act(), &KActionDispatch::progressDialogRatioChanged, this, [] {
            if (act()->progressDialogRatio() > 0)
                act()->setIsProcessDialogShow(false);
        });
        act()->checkLeadwire();
        disconnect(cancel);
        int cleared = 0;
        for (int i = 0; i < all.size(); ++i) {
            const bool hasMark = all[i]->craft.contains(KCraftKey::invalidLead);
            QCOMPARE(hasMark, i >= 2); // checked in cut order
            cleared += hasMark ? 0 : 1;
        }
        QCOMPARE(cleared, 2);
        QVERIFY(!askedTexts().contains(kPassed)); // a cancelled check has not passed
        QCOMPARE(act()->count(), 0);
        verifyNoCompensatedPaths(all);
    }

    void cancelDuringRepairMarksTheRest()
    {
        // Three blocked leads; the repair is cancelled after the first two.
        KEntityList parts;
        for (int i = 0; i < 3; ++i) {
            parts << add(square(40.0 * i, 0, 10, 2 * i + 1));
            add(square(40.0 * i, -14, 10, 2 * i + 2));
        }
        leadOn(parts);
        settings()->setLeadwireChangePos(false);
        QMetaObject::Connection cancel = connect(act(), &KActionDispatch::progressDialogRatioChanged, this, [] {
            if (act()->progressDialogTitle() == QStringLiteral("引线修复中，请稍等 ") && act()->progressDialogRatio() > 0)
                act()->setIsProcessDialogShow(false);
        });
        KMessageService::setScripted({KMessageService::Yes});
        act()->checkLeadwire();
        disconnect(cancel);
        QCOMPARE(craftCommand(0)->entities.size(), 2); // two repaired
        QVERIFY(!parts[0]->craft.contains(KCraftKey::invalidLead));
        QVERIFY(!parts[1]->craft.contains(KCraftKey::invalidLead));
        QCOMPARE(craftInvalidLeads(parts[2]->craft), QList<qint32>{-1}); // known, not repaired: marked
        QCOMPARE(craftLeadIn(parts[2]->craft).ll, 8.0);
        QCOMPARE(askedTexts(), (QStringList{kRepairAsk, kRepairFailed}));
    }

    void secondCommandWhileCheckingIsRefused()
    {
        // The check pumps events; a lead command started from there is refused.
        KEntityList all;
        for (int i = 0; i < 4; ++i)
            all << add(square(30.0 * i, 0, 10, i + 1));
        leadOn(all);
        int calls = 0;
        QMetaObject::Connection nested = connect(act(), &KActionDispatch::progressDialogRatioChanged, this, [&] {
            ++calls;
            act()->leadSelected(false);
            act()->checkLeadwire();
        });
        act()->checkLeadwire();
        disconnect(nested);
        QVERIFY(calls > 0);
        QCOMPARE(act()->count(), 0);
        QCOMPARE(askedTexts(), QStringList{kPassed});
        for (const KEntityHandle &e : all)
            QVERIFY(e->craft.contains(KCraftKey::leadIn));
        verifyNoCompensatedPaths(all);
    }

    void refusals()
    {
        const KEntityHandle a = add(square(0, 0, 10, 1));
        add(square(0, -14, 10, 2));
        leadOn({a});
        const KCraftMap craft = a->craft;
        KViewDispatch::instance()->setReadOnlyView(true); // cutting
        act()->checkLeadwire();
        act()->leadSelected(false);
        KViewDispatch::instance()->setReadOnlyView(false);
        QCOMPARE(a->craft, craft);
        QVERIFY(KMessageService::asked().isEmpty());
        QCOMPARE(act()->count(), 0);
    }

    // ---- leads on the selection ----

    void filters_data()
    {
        QTest::addColumn<bool>("onlyClosed");
        QTest::addColumn<bool>("onlyNegative");
        QTest::addColumn<bool>("onlyPositive");
        QTest::addColumn<QList<int>>("leaded"); // fixture: 0 outer square, 1 inner square, 2 open line
        QTest::newRow("no filter") << false << false << false << QList<int>{0, 1, 2};
        QTest::newRow("closed only") << true << false << false << QList<int>{0, 1};
        QTest::newRow("inner only") << false << true << false << QList<int>{1};
        QTest::newRow("outer only") << false << false << true << QList<int>{0, 2};
        QTest::newRow("both sides keep all") << false << true << true << QList<int>{0, 1, 2};
        QTest::newRow("closed inner") << true << true << false << QList<int>{1};
    }

    void filters()
    {
        QFETCH(bool, onlyClosed);
        QFETCH(bool, onlyNegative);
        QFETCH(bool, onlyPositive);
        QFETCH(QList<int>, leaded);
        settings()->setSetLeadOnlyClosed(onlyClosed);
        settings()->setSetLeadOnlyNegative(onlyNegative);
        settings()->setSetLeadOnlyPositive(onlyPositive);
        settings()->setLeadOutType(1);
        const KEntityList e{add(square(0, 0, 50, 1)), add(square(10, 10, 10, 2)),
                            add(makeEntity<KEntityLine>(100.0, 0.0, 150.0, 0.0))};
        e[1]->setState(KEntity::NegativeState, true);
        e[2]->order = 3;
        e[2]->setState(KEntity::SelectedState, true);
        act()->leadSelected(true);
        QCOMPARE(commandTexts(), QStringList{QStringLiteral("lead")});
        QCOMPARE(craftCommand(0)->entities.size(), leaded.size()); // the others are not recorded
        for (int i = 0; i < e.size(); ++i)
            QCOMPARE(e[i]->craft.contains(KCraftKey::leadIn), leaded.contains(i));
        QVERIFY(settings()->isModifyEntitys());

        // Clearing ignores the filters and takes every lead key off.
        for (const KEntityHandle &x : e) {
            setCraftInvalidLead(x->craft, InvaildLeadCraftInfo{{-1}});
            x->craft.insert(KCraftKey::innerArcLimit, QVariant());
        }
        act()->leadSelected(false);
        for (const KEntityHandle &x : e)
            for (const QString &key : {KCraftKey::leadIn, KCraftKey::leadOut, KCraftKey::startPoint,
                                       KCraftKey::invalidLead, KCraftKey::innerArcLimit})
                QVERIFY2(!x->craft.contains(key), qPrintable(key));
        act()->undo();
        act()->undo();
        for (const KEntityHandle &x : e)
            QVERIFY(!x->craft.contains(KCraftKey::leadIn));
    }

    void emptySelectionStillRecords()
    {
        add(square(0, 0, 10, 1, false));
        for (bool check : {false, true}) {
            settings()->setPreLeadCheck(check);
            settings()->setIsModifyEntitys(false);
            act()->leadSelected(true);
            QVERIFY(settings()->isModifyEntitys());
        }
        QCOMPARE(commandTexts(), (QStringList{QStringLiteral("lead"), QStringLiteral("lead")}));
        QVERIFY(craftCommand(0)->entities.isEmpty() && craftCommand(1)->entities.isEmpty());
    }

    void longEdgeStartSquaresAZeroAngle_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<double>("leadOutAngle"); // radians
        QTest::newRow("without check: lead-out keeps 0") << false << 0.0;
        QTest::newRow("with check: lead-out squared too") << true << M_PI / 2;
    }

    void longEdgeStartSquaresAZeroAngle()
    {
        QFETCH(bool, check);
        QFETCH(double, leadOutAngle);
        KUserSetting *s = settings();
        s->setStartPointType(1);
        s->setReferenceInAngle(0);
        s->setLeadOutAngle(0);
        s->setLeadOutType(1);
        LeadCraftInfo in;
        LeadCraftInfo out;
        leadRecordsFromSettings(check, in, out);
        QCOMPARE(in.a, M_PI / 2);
        QCOMPARE(in.oa, M_PI / 2);
        QCOMPARE(out.a, leadOutAngle);
        QCOMPARE(int(out.ot), 0);
        s->setStartPointType(0);
        leadRecordsFromSettings(check, in, out);
        QCOMPARE(in.a, 0.0);
    }

    void hostileLeadSettings_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("leadIn");
        QTest::newRow("NaN length") << 1 << kNaN << false;
        QTest::newRow("infinite length") << 1 << kInf << false;
        QTest::newRow("type out of range") << 7 << 5.0 << false;
        QTest::newRow("negative type") << -1 << 5.0 << false;
        QTest::newRow("huge length") << 1 << 1e9 << true;
    }

    void hostileLeadSettings()
    {
        QFETCH(int, type);
        QFETCH(double, length);
        QFETCH(bool, leadIn);
        KUserSetting *s = settings();
        s->setReferenceInType(type);
        s->setReferenceInLength(length);
        const KEntityHandle a = add(square(0, 0, 10, 1));
        const KEntityHandle b = add(square(0, -14, 10, 2, false));
        for (bool check : {false, true}) {
            s->setPreLeadCheck(check);
            act()->leadSelected(true);
            QCOMPARE(a->craft.contains(KCraftKey::leadIn), leadIn && std::isfinite(s->referenceInLength()));
            KMessageService::setScripted({KMessageService::Yes});
            act()->checkLeadwire(); // ends, whatever the lead
            verifyNoCompensatedPaths({a, b});
        }
    }

    void likeShapesTakeTheirRepresentativesLead()
    {
        // A lone column of three like squares 6 mm apart, leads hanging down
        // 8 mm: the lowest has nothing below and keeps its own lead; the
        // second is the representative of the rest, its lead is shortened on
        // a clone so as to clear the first, and the third takes the same.
        settings()->setPreLeadCheck(true);
        const KEntityList col{add(square(0, 0, 10, 1)), add(square(0, 16, 10, 2)), add(square(0, 32, 10, 3))};
        const KEntityHandle other = add(square(100, 0, 20, 4)); // a group of its own
        act()->leadSelected(true);
        QCOMPARE(commandTexts(), QStringList{QStringLiteral("lead")});
        QCOMPARE(craftCommand(0)->entities.size(), 4);
        QCOMPARE(craftLeadIn(col[0]->craft).ll, 8.0);
        const double fitted = craftLeadIn(col[1]->craft).ll;
        QVERIFY2(fitted > 0 && fitted < 6.0, qPrintable(QString::number(fitted)));
        QCOMPARE(craftLeadIn(col[2]->craft).ll, fitted);
        QCOMPARE(craftLeadIn(other->craft).ll, 8.0);
        QVERIFY(col[0]->craft.contains(KCraftKey::innerArcLimit)); // own lead with the check marker
        QVERIFY(!col[2]->craft.contains(KCraftKey::innerArcLimit));
        verifyNoCompensatedPaths(doc()->entities());
        act()->undo();
        for (const KEntityHandle &e : doc()->entities())
            QVERIFY(!e->craft.contains(KCraftKey::leadIn));
    }

    void blockOfLikeShapes()
    {
        // Two columns of three like squares, rows 6 mm apart, 8 mm leads
        // hanging down: the bottom row takes the lead fitted on the first
        // column's bottom square (nothing below it: full length); the upper
        // rows of each column take the lead fitted on a second-row square,
        // shortened to clear the square below.
        settings()->setPreLeadCheck(true);
        QList<KEntityList> cols;
        int order = 1;
        for (int c = 0; c < 2; ++c) {
            KEntityList col;
            for (int r = 0; r < 3; ++r)
                col << add(square(40.0 * c, 16.0 * r, 10, order++));
            cols << col;
        }
        act()->leadSelected(true);
        QCOMPARE(craftCommand(0)->entities.size(), 6);
        for (const KEntityList &col : cols) {
            QCOMPARE(craftLeadIn(col[0]->craft).ll, 8.0);
            for (int r = 1; r < 3; ++r) {
                const double ll = craftLeadIn(col[r]->craft).ll;
                QVERIFY2(ll > 0 && ll < 6.0, qPrintable(QString::number(ll)));
            }
            QVERIFY(!col[1]->craft.contains(KCraftKey::innerArcLimit)); // a representative's lead, not its own
        }
        // Every lead now clears its neighbours.
        KMessageService::setScripted({});
        act()->checkLeadwire();
        QCOMPARE(askedTexts(), QStringList{kPassed});
    }

    // Three columns of two like squares, rows 20 mm apart, with a bar under
    // the upper square of the last column only: the last column's upper row
    // takes the lead fitted on its own second square (shortened to clear the
    // bar); the upper rows of the other columns take the one fitted on the
    // second column's (full length), and the bottom row the first column's.
    void blockOfThreeColumns()
    {
        settings()->setPreLeadCheck(true);
        QList<KEntityList> cols;
        int order = 1;
        for (int c = 0; c < 3; ++c)
            cols << KEntityList{add(square(40.0 * c, 0, 10, order++)), add(square(40.0 * c, 30, 10, order++))};
        const KEntityHandle bar = add(makeEntity<KEntityPolyline>(
            QList<KBulgeVertex>{{78, 24}, {92, 24}, {92, 26}, {78, 26}, {78, 24}}));
        bar->order = order;
        bar->setLayer(1, true);
        act()->leadSelected(true);
        QCOMPARE(craftCommand(0)->entities.size(), 6);
        for (const KEntityList &col : cols)
            QCOMPARE(craftLeadIn(col[0]->craft).ll, 8.0);
        QCOMPARE(craftLeadIn(cols[0][1]->craft).ll, 8.0);
        QCOMPARE(craftLeadIn(cols[1][1]->craft).ll, 8.0);
        const double fitted = craftLeadIn(cols[2][1]->craft).ll;
        QVERIFY2(fitted > 0 && fitted < 4.0, qPrintable(QString::number(fitted)));
        for (const KEntityList &col : cols)
            for (const KEntityHandle &e : col)
                QVERIFY(!e->craft.contains(KCraftKey::innerArcLimit)); // every lead a representative's
        QVERIFY(!bar->craft.contains(KCraftKey::leadIn));
        verifyNoCompensatedPaths(doc()->entities());
    }

    void shapeKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("key");
        // round(length x 10) / 10 x round(area x 10) / 10 x edges
        QTest::newRow("square 10") << 0 << 40.0 * 100.0 * 4;
        QTest::newRow("square 10, elsewhere") << 1 << 40.0 * 100.0 * 4;
        QTest::newRow("rectangle 10 x 10.04: rounded apart") << 2 << 40.1 * 100.4 * 4;
        QTest::newRow("open line: no area") << 3 << 0.0;
        QTest::newRow("point") << 4 << 0.0;
    }

    void shapeKeys()
    {
        QFETCH(int, kind);
        QFETCH(double, key);
        KEntityHandle e;
        switch (kind) {
        case 0: e = square(0, 0, 10, 1); break;
        case 1: e = square(-500, 300, 10, 1); break;
        case 2:
            e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0}, {10, 0}, {10, 10.04}, {0, 10.04}, {0, 0}});
            break;
        case 3: e = makeEntity<KEntityLine>(0.0, 0.0, 10.0, 0.0); break;
        default: e = makeEntity<KEntityPoint>(1.0, 1.0); break;
        }
        QVERIFY(std::abs(leadShapeKey(*e) - key) < 1e-6 * std::max(1.0, key));
    }

    void groupMembersAreSeparate()
    {
        const KEntityHandle a = square(0, 0, 10, 1, false);
        const KEntityHandle b = square(50, 0, 10, 2, false);
        const KEntityHandle g = makeEntity<KEntityGroup>(KEntityList{a, b}, KEntityList());
        g->order = 1;
        g->setState(KEntity::SelectedState, true);
        add(g);
        act()->leadSelected(true);
        QCOMPARE(craftCommand(0)->entities, (KEntityList{a, b}));
        QVERIFY(a->craft.contains(KCraftKey::leadIn) && b->craft.contains(KCraftKey::leadIn));
    }

    // ---- the compensated contours ----

    void compensatedPathBox()
    {
        const KEntityHandle plain = add(square(0, 0, 10, 1));
        const KEntityHandle grown = add(square(50, 0, 10, 2));
        setCraftCompensate(grown->craft, CompensateCraftInfo{1.0, true});
        const KEntityHandle text = add(makeEntity<KEntityText>(QStringLiteral("AB"), QString(), 0, 300.0, 300.0, 5.0, 1.0, 0.0));
        text->order = 3;
        {
            KCompensatedPaths paths;
            paths.rebuildPathIndex(doc(), {plain, grown, text, KEntityHandle()});
            auto near = [](const QRectF &r, double l, double b, double w, double h) {
                return std::abs(r.left() - l) < 1e-6 && std::abs(r.top() - b) < 1e-6
                       && std::abs(r.width() - w) < 1e-6 && std::abs(r.height() - h) < 1e-6;
            };
            QVERIFY(near(boxRect(paths.compensatedPathBox(plain)), 0, 0, 10, 10));
            QVERIFY(near(boxRect(paths.compensatedPathBox(grown)), 49, -1, 12, 12));
            QVERIFY(!std::isfinite(paths.compensatedPathBox(text).min_corner().get<0>())); // a text: no contour of its own
            QVERIFY(!doc()->pathIndexHolds(text.data()));
            QVERIFY(doc()->pathIndexHolds(plain.data()) && doc()->pathIndexHolds(grown.data()));
            const int stored = paths.size();
            paths.compensatedPathBox(plain); // an existing entry is kept
            QCOMPARE(paths.size(), stored);
            QVERIFY(carriesCompensatedPath(plain));
            paths.clearCompensateCutPaths({plain});
            QVERIFY(!carriesCompensatedPath(plain));
            QVERIFY(plain->testState(KEntity::CutPathDirtyState));
            QVERIFY(carriesCompensatedPath(grown));
        }
        // The store takes its entries along when it goes.
        QVERIFY(!carriesCompensatedPath(grown));
    }

    void virtualLeadLine()
    {
        const KEntityHandle a = add(square(0, 0, 100, 1));
        leadOn({a});
        KViewDispatch::instance()->setCachePoints({});
        const QLineF line = act()->genVirtualLeadLine(QPointF(50, 0));
        QVERIFY(!line.isNull());
        QCOMPARE(line.p2(), QPointF(50, 0));
        QCOMPARE(act()->genVirtualLeadLine(QPointF(kNaN, 0)), QLineF(0, 0, 0, 0));
        QCOMPARE(act()->genVirtualLeadLine(QPointF(kInf, kInf)), QLineF(0, 0, 0, 0));
        QCOMPARE(act()->genVirtualLeadLine(QPointF(300, 300)), QLineF(0, 0, 0, 0)); // nothing there
    }

    // ---- random drawings ----

    void randomSheets()
    {
        // Squares of random sizes at random places, some overlapping, some
        // huge or tiny, with random lead settings, hostile ones included:
        // every check ends, leaves no compensated contour, and one full undo
        // gives back the craft of before.
        QRandomGenerator rng(21);
        const QList<double> lengths{0.001, 1, 5, 30, 999, kNaN, kInf, -3, 1e9};
        for (int round = 0; round < 6; ++round) {
            act()->clear();
            doc()->clear(false);
            KEntityList all;
            const int n = 4 + rng.bounded(10);
            for (int i = 0; i < n; ++i) {
                const double side = i == 0 && round == 3 ? 1e6 : 1.0 + rng.bounded(40.0);
                all << add(square(rng.bounded(200.0) - 100, rng.bounded(200.0) - 100, side, i + 1, rng.bounded(2) == 0));
            }
            settings()->setReferenceInType(rng.bounded(4));
            settings()->setReferenceInLength(lengths.at(rng.bounded(lengths.size())));
            settings()->setReferenceInRadius(lengths.at(rng.bounded(lengths.size())));
            settings()->setLeadOutType(rng.bounded(4));
            settings()->setStartPointType(rng.bounded(4));
            settings()->setPreLeadCheck(rng.bounded(2) == 0);
            act()->leadSelected(true);
            const QList<KCraftMap> crafts = craftsOf(all);
            const int pushed = act()->count();
            KMessageService::setScripted({rng.bounded(2) == 0 ? int(KMessageService::Yes) : int(KMessageService::No)});
            act()->checkLeadwire();
            verifyNoCompensatedPaths(all);
            QVERIFY(!act()->isProcessDialogShow());
            while (act()->count() > pushed && act()->canUndo() && act()->index() > pushed)
                act()->undo();
            const QList<KCraftMap> back = craftsOf(all);
            for (int i = 0; i < all.size(); ++i) {
                KCraftMap want = crafts[i];
                KCraftMap got = back[i];
                // The check clears the stale mark of a passing lead directly.
                want.remove(KCraftKey::invalidLead);
                got.remove(KCraftKey::invalidLead);
                QCOMPARE(got, want);
            }
        }
    }
};

QTEST_MAIN(TestLeadCommands)

#include "test_leadcommands.moc"
