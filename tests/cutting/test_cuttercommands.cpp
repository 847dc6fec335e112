// The job commands of the cutter as one table: which ask the warning
// manager's cut gate, which process hook each runs, the mode it sets, whether
// it starts or continues the cut-time record, and that every command given
// while a job runs is refused before it changes the mode or runs its hook.
// Each row runs against the simulated card; a started job that finds nothing
// to cut ends at once and leaves the machine safe.
#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "device/kairdevice.h"
#include "device/kdevicejournal.h"
#include "device/kwarningmanager.h"
#include "document/kdocument.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "mccsimclient.h"

#include "testwait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Serves as the key under which initTestCase registers the warning, and later tests raise and
// clear it by the same text.
const QString kWarning = QStringLiteral("测试禁止切割");


using Command = std::function<void(KCutter *)>;

// Turns a row name into the call it stands for. A name absent from the table yields an empty
// std::function, and calling that throws std::bad_function_call, so a new row in commandTable_data
// needs an entry here with exactly the same spelling.
Command command(const QString &name)
{
    // Built on the first call and then reused. breakPointLocate() has an entry of its own beside
    // the two with an argument, so its default is tested too; its row expects the same mode as
    // true.
    static const QMap<QString, Command> table{
        {"cut", [](KCutter *c) { c->cut(); }},
        {"breakPointCut(true)", [](KCutter *c) { c->breakPointCut(true); }},
        {"breakPointCut(false)", [](KCutter *c) { c->breakPointCut(false); }},
        {"breakPointLocate(true)", [](KCutter *c) { c->breakPointLocate(true); }},
        {"breakPointLocate(false)", [](KCutter *c) { c->breakPointLocate(false); }},
        {"breakPointLocate()", [](KCutter *c) { c->breakPointLocate(); }},
        {"back", [](KCutter *c) { c->back(); }},
        {"front", [](KCutter *c) { c->front(); }},
        {"runTrack", [](KCutter *c) { c->runTrack(); }},
        {"runBorder", [](KCutter *c) { c->runBorder(); }},
        {"simulate", [](KCutter *c) { c->simulate(); }},
        {"ballBarTest", [](KCutter *c) { c->ballBarTest(); }},
        {"motorInterferer", [](KCutter *c) { c->motorInterferer(); }},
        {"cutVisionLog", [](KCutter *c) { c->cutVisionLog(); }},
        {"diffMeasure", [](KCutter *c) { c->diffMeasure(); }},
        {"visionPreview", [](KCutter *c) { c->visionPreview(); }},
    };
    return table.value(name);
}

// Picks the hook names out of the device journal in the order they were entered. The prefix "hook
// " is five characters long, so mid(5) turns "hook 继续" into "继续"; entries of other kinds are
// dropped.
QStringList hooksRun()
{
    QStringList out;
    for (const QString &e : KDeviceJournal::entries())
        if (e.startsWith(QLatin1String("hook ")))
            out << e.mid(5);
    return out;
}

} // namespace

// Three of the tests share the rows of commandTable_data: one with the gate open, one with it shut
// and one with a job marked as running. The cutter, settings, warnings and journal are singletons
// that outlive a row, so each test body calls resetState before it sets up its own case.
class TestCutterCommands : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // Brings the shared singletons back to an idle cutter with no question armed, whatever the row
    // before left behind, even one that ended early on a failed check.
    void resetState()
    {
        KCutter *cutter = KCutter::instance();
        // Both the cutter's flag and the process have to be down, or a job still ending could
        // change the mode or write to the journal after the lines below have reset them.
        QVERIFY(waitFor([&] { return !cutter->isRunning() && !cutter->cuttingProcess()->isRunning(); }, 10000));
        // Delivers events already posted by the ended job now, so that they do not arrive after
        // the reset.
        QCoreApplication::processEvents();
        cutter->setCuttingMode(CuttingModeType::Idle);
        cutter->endRecordCutTime();
        QTRY_VERIFY(!cutter->cutRecord()->isRecording());
        // gateRefuses clears this at its end, but a failed check returns before that point and
        // would leave the gate shut for the next row.
        KWarningManager::instance()->setWarning(kWarning, false);
        KUserSetting *s = KUserSetting::instance();
        // With breakpoint cutting allowed or the sort tips on, cut() would first put a question,
        // as cutQuestions shows, and the rows for cut give no answer.
        s->setIsAllowBreakPointCut(false);
        s->setEnableSortTips(false);
        s->setIsDoublePlatformMode(false);
        s->setIsDoubleInterpMode(false);
        // The interference run of the default settings takes half a minute.
        s->setMotorInterfereRepeatTime(0);
        // Cleared last, so that nothing the steps above caused is counted as the work of the
        // command under test.
        KDeviceJournal::clear();
        m_sim.clearLog();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_sim.reset("i10=1000");
        QVERIFY(KAirDevice::instance()->switchInterface(QStringLiteral("Board")));
        QVERIFY(startMotionManager());
        KWarningManager *w = KWarningManager::instance();
        w->init();
        QVERIFY(w->regWarning(WarningDiscript(kWarning, kWarning, false, true, false, false, false, false, false,
                                              false, true)));
        // Questions are scripted from here until cleanupTestCase; a test that expects one sets its
        // own list of answers.
        KMessageService::setScripted({});
        // The jobs started below count on an empty document: with nothing to cut they end well
        // inside the ten seconds the tests wait for.
        for (const KEntityHandle &e : KDocument::currentDocument()->entities())
            KDocument::currentDocument()->removeEntity(e, false);
    }

    void cleanupTestCase()
    {
        KMessageService::stopScripted();
        // Covers the whole run: a command the simulated card did not know, sent by whichever row,
        // shows up here and not in that row.
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Holds the rows for commandTable, gateRefuses and refusedWhileRunning, each of which fetches
    // just the columns it needs. An empty hook means that no hook name is expected in the journal.
    void commandTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("gated");
        QTest::addColumn<QString>("hook");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("record"); // 0 none, 1 started from 0, 2 continued
        // Commands that ask the operator first get Yes.
        QTest::addColumn<bool>("asks");

        QTest::newRow("cut") << "cut" << true << "" << int(CuttingModeType::Cut) << 1 << false;
        // Both forms of breakPointCut run the same hook and continue the record; the argument
        // shows only in the mode, BreakPointCut for true and NoPunchBreakPointCut for false.
        QTest::newRow("breakPointCut(true)") << "breakPointCut(true)" << true << "继续"
                                             << int(CuttingModeType::BreakPointCut) << 2 << false;
        QTest::newRow("breakPointCut(false)") << "breakPointCut(false)" << true << "继续"
                                              << int(CuttingModeType::NoPunchBreakPointCut) << 2 << false;
        QTest::newRow("breakPointLocate(true)") << "breakPointLocate(true)" << true << "断点定位"
                                                << int(CuttingModeType::BreakPointLocate) << 0 << false;
        QTest::newRow("breakPointLocate()") << "breakPointLocate()" << true << "断点定位"
                                            << int(CuttingModeType::BreakPointLocate) << 0 << false;
        // The hook is the same as for true, but the mode becomes BreakPointPause instead of
        // BreakPointLocate.
        QTest::newRow("breakPointLocate(false)") << "breakPointLocate(false)" << true << "断点定位"
                                                 << int(CuttingModeType::BreakPointPause) << 0 << false;
        QTest::newRow("back") << "back" << true << "后退" << int(CuttingModeType::Back) << 0 << false;
        QTest::newRow("front") << "front" << true << "前进" << int(CuttingModeType::Front) << 0 << false;
        QTest::newRow("runTrack") << "runTrack" << false << "空走" << int(CuttingModeType::RunTrack) << 1 << false;
        QTest::newRow("runBorder") << "runBorder" << false << "走边框" << int(CuttingModeType::RunBorder) << 0
                                   << false;
        QTest::newRow("simulate") << "simulate" << false << "模拟" << int(CuttingModeType::Simulate) << 0 << false;
        QTest::newRow("ballBarTest") << "ballBarTest" << true << "" << int(CuttingModeType::BallBarTest) << 0
                                     << false;
        QTest::newRow("motorInterferer") << "motorInterferer" << true << ""
                                         << int(CuttingModeType::MotorInterferer) << 0 << false;
        QTest::newRow("cutVisionLog") << "cutVisionLog" << false << "" << int(CuttingModeType::CutVisionLog) << 0
                                      << false;
        QTest::newRow("diffMeasure") << "diffMeasure" << true << "" << int(CuttingModeType::DiffMeasure) << 1
                                     << true;
        QTest::newRow("visionPreview") << "visionPreview" << true << ""
                                       << int(CuttingModeType::VisionPreview) << 1 << true;
    }

    // Allowed: the hook runs, the mode is set before the thread starts, the
    // record starts or continues as the command says, and the job ends safe.
    void commandTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, hook);
        QFETCH(int, mode);
        QFETCH(int, record);
        QFETCH(bool, asks);
        resetState();
        KCutter *cutter = KCutter::instance();
        // A record of 90 s a continue goes on from.
        cutter->cutRecord()->setClock([] { return qint64(1000000); });
        cutter->startRecordCutTime();
        // The clock counts milliseconds: 1090000 - 1000000 = 90000, which the update below turns
        // into a cut time of 90.0 seconds.
        cutter->cutRecord()->setClock([] { return qint64(1090000); });
        cutter->upDateCutTime();
        cutter->endRecordCutTime();
        // An empty function takes the fixed clock away again, so the record the command starts is
        // not measured at a time that stands still.
        cutter->cutRecord()->setClock({});
        QCOMPARE(cutter->cutTime(), 90.0);
        if (asks)
            KMessageService::setScripted({KMessageService::Yes});

        // The spy has to exist before the command, since a job with nothing to cut may end very
        // soon after it.
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        command(name)(cutter);
        // Read without any wait in between: the command itself must have set the mode and the
        // running flag by the time it returns.
        QCOMPARE(int(cutter->cuttingMode()), mode);
        QVERIFY(cutter->isRunning());
        // A row with a hook needs its name in the list; a row without one expects contains() to be
        // false.
        QCOMPARE(hooksRun().contains(hook), !hook.isEmpty());
        // Polled, because the record need not be running yet when the command returns.
        QTRY_COMPARE(cutter->cutRecord()->isRecording(), record != 0);
        // Less than 5 s shows that the 90 s prepared above were dropped; a continued record must
        // still hold at least those 90 s.
        if (record == 1)
            QVERIFY(cutter->cutTime() < 5.0);
        if (record == 2)
            QVERIFY(cutter->cutTime() >= 90.0);
        // wait() only sees signals that arrive during the wait. If the job ended while the checks
        // above were polling, it times out, and the spy's own list settles the matter.
        QVERIFY(ended.wait(10000) || !ended.isEmpty());
        QVERIFY(!cutter->isRunning());
        // VisionPreview outlasts its job, which cutQuestions relies on when it starts a cut from
        // that mode; the other rows return to Idle.
        QCOMPARE(int(cutter->cuttingMode()), mode == CuttingModeType::VisionPreview ? mode : int(CuttingModeType::Idle));
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!cutter->cutRecord()->isRecording());
    }

    // Refused by the cut gate: gated commands change nothing and run no hook;
    // the others run as usual.
    void gateRefuses_data() { commandTable_data(); }
    void gateRefuses()
    {
        QFETCH(QString, name);
        QFETCH(bool, gated);
        QFETCH(QString, hook);
        QFETCH(int, mode);
        QFETCH(bool, asks);
        resetState();
        KWarningManager *w = KWarningManager::instance();
        QVERIFY(w->setWarning(kWarning, true));
        // Proves that the raised warning really shuts the gate, so a refusal below can be put down
        // to it.
        QVERIFY(!w->allowAction(0, false));
        KCutter *cutter = KCutter::instance();
        // Yes is scripted only for a row that asks and is not gated. Both asking rows, diffMeasure
        // and visionPreview, are gated, so with the present table the script is empty throughout.
        KMessageService::setScripted(asks && !gated ? QList<int>{KMessageService::Yes} : QList<int>{});
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        command(name)(cutter);
        if (gated) {
            QCOMPARE(int(cutter->cuttingMode()), int(CuttingModeType::Idle));
            QVERIFY(!cutter->isRunning());
            QCOMPARE(hooksRun(), QStringList());
            QVERIFY(!cutter->cutRecord()->isRecording());
            // Runs the event loop for a moment, so that a jobEnded sent late would still reach the
            // spy before it is checked for being empty.
            QTest::qWait(50);
            QVERIFY(ended.isEmpty());
            // No question was put either, so for the rows that ask, the gate is consulted before
            // the operator.
            QVERIFY(KMessageService::asked().isEmpty());
        } else {
            QCOMPARE(int(cutter->cuttingMode()), mode);
            QCOMPARE(hooksRun().contains(hook), !hook.isEmpty());
            // The ungated job has to finish while the warning is still raised, as the line after
            // this block clears it.
            QVERIFY(ended.wait(10000) || !ended.isEmpty());
        }
        w->setWarning(kWarning, false);
    }

    // While a job runs every command is refused before it changes the mode or runs its hook.
    void refusedWhileRunning_data() { commandTable_data(); }
    void refusedWhileRunning()
    {
        QFETCH(QString, name);
        resetState();
        KCutter *cutter = KCutter::instance();
        // The running job is only pretended by setting mode and flag; no process is started. That
        // is why cuttingProcess() must still be idle after the command.
        cutter->setCuttingMode(CuttingModeType::Cut);
        cutter->setIsRunning(true);
        KMessageService::setScripted({});
        command(name)(cutter);
        QCOMPARE(int(cutter->cuttingMode()), int(CuttingModeType::Cut));
        QCOMPARE(hooksRun(), QStringList());
        QVERIFY(!cutter->cuttingProcess()->isRunning());
        QVERIFY(!cutter->cutRecord()->isRecording());
        QVERIFY(KMessageService::asked().isEmpty());
        // No job end will clear the flag here, and left set it would make the next resetState wait
        // its full ten seconds and fail.
        cutter->setIsRunning(false);
        cutter->setCuttingMode(CuttingModeType::Idle);
    }

    // The questions before a cut: a breakpoint answered No, a re-sort
    // cancelled; a vision preview mode is kept by cut.
    void cutQuestions_data()
    {
        QTest::addColumn<bool>("breakpoint");
        QTest::addColumn<int>("entities");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("modeBefore");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("breakpoint, No") << true << 0 << int(KMessageService::No) << int(CuttingModeType::Idle)
                                        << false << int(CuttingModeType::Idle);
        QTest::newRow("breakpoint, Yes") << true << 0 << int(KMessageService::Yes) << int(CuttingModeType::Idle)
                                         << true << int(CuttingModeType::Cut);
        // Three entities are enough for the re-sort question, while the "two entities" row of
        // markOnceQuestion goes without it.
        QTest::newRow("re-sort cancelled") << false << 3 << int(KMessageService::Cancel)
                                           << int(CuttingModeType::Idle) << false << int(CuttingModeType::Idle);
        QTest::newRow("re-sort No") << false << 3 << int(KMessageService::No) << int(CuttingModeType::Idle) << true
                                    << int(CuttingModeType::Cut);
        // Neither question is armed in this row, so the answer merely fills its column.
        QTest::newRow("vision preview kept") << false << 0 << int(KMessageService::Ok)
                                             << int(CuttingModeType::VisionPreview) << true
                                             << int(CuttingModeType::VisionPreview);
    }
    void cutQuestions()
    {
        QFETCH(bool, breakpoint);
        QFETCH(int, entities);
        QFETCH(int, answer);
        QFETCH(int, modeBefore);
        QFETCH(bool, starts);
        QFETCH(int, modeAfter);
        resetState();
        KUserSetting *s = KUserSetting::instance();
        KCutter *cutter = KCutter::instance();
        s->setIsAllowBreakPointCut(breakpoint);
        s->setEnableSortTips(entities > 0);
        // The re-sort question is put only while this flag is false; true means that the order has
        // been settled.
        s->setIsChangeEntitysReSort(false);
        // Only the view's count is changed. The document stays empty, so a cut that starts still
        // ends at once.
        KDrawingView::instance()->setEntitiesCount(entities);
        cutter->setCuttingMode(CuttingModeType::Type(modeBefore));
        KMessageService::clearAsked();
        KMessageService::setScripted({answer});
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        QCOMPARE(int(cutter->cuttingMode()), modeAfter);
        QCOMPARE(cutter->isRunning(), starts);
        // One question and no more, since each row arms either the breakpoint or the re-sort,
        // never both.
        if (breakpoint || entities > 0)
            QCOMPARE(KMessageService::asked().size(), 1);
        if (starts) {
            QVERIFY(ended.wait(10000) || !ended.isEmpty());
            // A cut that starts uses up the permission to continue a breakpoint: in the row
            // "breakpoint, Yes" it goes from true to false. A refused cut leaves it as it was.
            QVERIFY(!s->isAllowBreakPointCut());
        } else {
            QCOMPARE(s->isAllowBreakPointCut(), breakpoint);
        }
        // Answering No also counts as settling the order, so the flag cleared above is now set.
        if (entities > 0 && answer == KMessageService::No)
            QVERIFY(s->isChangeEntitysReSort());
        // resetState does not touch the entity count, so it has to be put back here.
        KDrawingView::instance()->setEntitiesCount(0);
        s->setEnableSortTips(false);
    }

    // Recognising one mark asks the job start's re-sort question, but marks
    // at once without touching the flag when the question is off or already
    // answered; Cancel gives an empty text and marks nothing.
    void markOnceQuestion_data()
    {
        QTest::addColumn<bool>("tips");
        QTest::addColumn<bool>("flagBefore");
        QTest::addColumn<int>("entities");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("marks");
        QTest::addColumn<bool>("flagAfter");
        // Filler for the rows that expect no question; the answer is never taken there.
        const int any = int(KMessageService::Yes);
        QTest::newRow("question off") << false << false << 5 << any << false << true << false;
        QTest::newRow("already answered") << true << true << 5 << any << false << true << true;
        // Two entities are too few to ask about, yet the flag is set, unlike in the row with the
        // question switched off.
        QTest::newRow("two entities") << true << false << 2 << any << false << true << true;
        // the sort itself records that the order is current
        QTest::newRow("Yes sorts") << true << false << 5 << int(KMessageService::Yes) << true << true << true;
        QTest::newRow("No") << true << false << 5 << int(KMessageService::No) << true << true << true;
        QTest::newRow("Cancel") << true << false << 5 << int(KMessageService::Cancel) << true << false << false;
        // An answer other than Yes, No or Cancel lets the marking go on but leaves the flag false,
        // so the order is not taken as settled.
        QTest::newRow("other answer") << true << false << 5 << int(KMessageService::Ok) << true << true << false;
    }
    void markOnceQuestion()
    {
        QFETCH(bool, tips);
        QFETCH(bool, flagBefore);
        QFETCH(int, entities);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(bool, marks);
        QFETCH(bool, flagAfter);
        resetState();
        KUserSetting *s = KUserSetting::instance();
        s->setEnableSortTips(tips);
        s->setIsChangeEntitysReSort(flagBefore);
        KDrawingView::instance()->setEntitiesCount(entities);
        KMessageService::clearAsked();
        KMessageService::setScripted({answer});
        // No mark in the drawing: a recognition that runs refuses the row.
        const QString text = KCutter::instance()->markOncePoint(0);
        // Has to come before the text is compared, because first() must not be called on an empty
        // list.
        QCOMPARE(KMessageService::asked().size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(KMessageService::asked().first().text,
                     QStringLiteral("新增图形, 设置图层可能导致加工次序变化，是否先排序?"));
        // The failure text proves that the recognition was reached, even though it found no mark;
        // an empty text means the call returned at the question.
        QCOMPARE(text, marks ? QStringLiteral("识别失败，请输入正确序号") : QString());
        QCOMPARE(s->isChangeEntitysReSort(), flagAfter);
        KDrawingView::instance()->setEntitiesCount(0);
        s->setEnableSortTips(false);
        // resetState leaves this flag alone, so it is cleared here for the tests that follow.
        s->setIsChangeEntitysReSort(false);
    }
};

// Supplies main() with an application object, which the event loop waits above need. The moc
// include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCutterCommands)
#include "test_cuttercommands.moc"
