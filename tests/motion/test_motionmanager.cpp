// The motion manager on the simulated card: start-up commands, status polling,
// the command filter, retries and the network-broken latch, outputs, the axis
// mapping and the exit sequence. One manager per process, so the functions
// below run in order on one started manager; shutdown comes last.
#include "kdeviceconfig.h"
#include "kmessageservice.h"
#include "kmotionmanager.h"
#include "kstatictables.h"
#include "kusersetting.h"
#include "mccsimclient.h"

#include <QScopeGuard>
#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Guards g_warnings, g_infos and g_hooked together. Messages can come from the manager's polling
// thread while a test function reads the lists, so each access below takes this lock.
QMutex g_messagesMutex;
QStringList g_warnings;
QStringList g_infos;
// The handler that was installed before captureMessages, null until initTestCase has run. Inside a
// test run this is QtTest's own handler, so QTest::ignoreMessage keeps working only because
// messages are passed on to it.
QtMessageHandler g_previous = nullptr;

// Sorts warnings and infos into their lists and hands messages of whatever type to the former
// handler. Debug and critical messages are passed on without being stored.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        // The inner block releases the lock before the former handler is called. QMutex is not
        // recursive, so a handler that logged something itself would otherwise deadlock here.
        QMutexLocker lock(&g_messagesMutex);
        if (type == QtWarningMsg)
            g_warnings << text;
        else if (type == QtInfoMsg)
            g_infos << text;
    }
    if (g_previous)
        g_previous(type, context, text);
}

// Returns a copy made under the lock, so the caller can compare it while other threads go on
// logging.
QStringList warnings()
{
    QMutexLocker lock(&g_messagesMutex);
    return g_warnings;
}

QStringList g_hooked; // "level:text" of every warning handed to the hook

QStringList hooked()
{
    QMutexLocker lock(&g_messagesMutex);
    return g_hooked;
}

QStringList infos()
{
    QMutexLocker lock(&g_messagesMutex);
    return g_infos;
}

// Empties the three lists under one lock. Tests call it just before the step they examine, because
// they compare the whole list and a message left over from an earlier step would fail them.
void clearMessages()
{
    QMutexLocker lock(&g_messagesMutex);
    g_warnings.clear();
    g_infos.clear();
    g_hooked.clear();
}

constexpr int kHeightMotor = 7; // the height controller's motor on the motion card

} // namespace

// QtTest runs the private slots in the order they are declared, and each X_data slot supplies the
// rows for X. Since the functions share one manager and one card, a function has to remove its
// scripts and faults, release the latch and put changed settings back before the next one starts.
// New functions belong before shutdownSequence, which ends the manager for good.
class TestMotionManager : public QObject
{
    Q_OBJECT

private:
    MccSimClient m_sim;
    // The process-wide instance, fetched in initTestCase after the settings are in place. It is
    // not owned here and is ended with shutdown(), not deleted.
    KMotionManager *m_mgr = nullptr;

    // The card's command log without the 20 ms polls (motor status, IO words,
    // laser outputs, rotary count).
    QStringList commands()
    {
        // The pattern is anchored at both ends, so only the bare queries are dropped. "*GPOUT1" is
        // a poll and disappears, while the reset "*GPOUT1=0" stays in the list; "#4P" goes,
        // "#4j=0A250.0FF20.0" stays. A test that sends one of the bare queries itself will not
        // find it in this list.
        static const QRegularExpression poll(
            QStringLiteral("^(#\\d+MI|#\\d+P|\\*GPRIN1|\\*GPOUT1|\\*(L32|H24)EX(R?IN|OUT)\\d+|laser)$"));
        QStringList out;
        for (const QString &c : m_sim.commandLog()) {
            if (!poll.match(c).hasMatch())
                out << c;
        }
        return out;
    }
    int polls(int motor)
    {
        // Counts whole entries since the last clearLog, so "#1MI" does not also count "#12MI".
        return m_sim.commandLog().count(QStringLiteral("#%1MI").arg(motor));
    }
    // Gives the twelve motor polls the same answer. With "" the manager soon takes the card for
    // gone, which is how disconnectedFilter gets connectState() to false without touching the link
    // itself.
    void scriptAllPolls(const QByteArray &answer)
    {
        for (int i = 1; i <= 12; ++i)
            m_sim.scriptAnswer("#" + QByteArray::number(i) + "MI", answer);
    }
    // Hands the polls back to the simulated card's own answers. Without it the card would stay
    // silent for the functions that follow.
    void unscriptAllPolls()
    {
        for (int i = 1; i <= 12; ++i)
            m_sim.removeScript("#" + QByteArray::number(i) + "MI");
    }
    // Waits up to five seconds for the polling thread to reach the wanted state and returns at
    // once if it is already there. qWait keeps the event loop running meanwhile. The state is read
    // again at the end, so a timeout gives false and the caller's QVERIFY fails.
    bool waitConnected(bool state)
    {
        QElapsedTimer t;
        t.start();
        while (m_mgr->connectState() != state && t.elapsed() < 5000)
            QTest::qWait(5);
        return m_mgr->connectState() == state;
    }

private slots:
    // Prepares card, message capture and settings before the manager is first asked for, because
    // start-up reads the settings and its messages must already be caught. The manager is created
    // here but not started; startupCommands does that.
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_sim.reset();
        KMessageService::setScripted({});
        g_previous = qInstallMessageHandler(captureMessages);
        // The hook may be called from the polling thread, so it takes the same lock as the message
        // handler. The level is stored in front of the text, which lets retries() check both with
        // one comparison.
        KMotionManager::setWarningHook([](const QString &text, int level) {
            QMutexLocker lock(&g_messagesMutex);
            g_hooked << QStringLiteral("%1:%2").arg(level).arg(text);
        });
        KUserSetting::instance()->setHeightControllerType(1);
        KUserSetting::instance()->setHeightControllerMoterNum(kHeightMotor);
        // Motor 2 gets 2000/3 counts per unit while the others keep 1000/1. The uneven ratio shows
        // up in later expectations: "#2->2000/3J" at start-up, 2000 counts read as 3.0 units, and
        // a move to -2 sent as -1333.
        KDeviceConfig::instance()->countNumeratorSetAt(2, 2000);
        KDeviceConfig::instance()->countDenominatorSetAt(2, 3);
        m_mgr = KMotionManager::instance();
        QVERIFY(KMessageService::asked().isEmpty()); // the library loaded
    }

    // What start-up sends: a first round of status queries tells that the card
    // answers, so besides the axis commands the variable, buffer and output
    // resets get through, after the drives are enabled.
    void startupCommands()
    {
        // The spy is attached before init(), since the connection is reported during start-up and
        // a later spy could miss it. Exactly one signal is expected even though many polls succeed
        // in the meantime.
        QSignalSpy connected(m_mgr, &KMotionManager::connectStateChanged);
        // Before init() there is no first poll to wait for, so the call must run into its 50 ms
        // limit and return false.
        QVERIFY(!m_mgr->waitForFirstPoll(50)); // not started
        m_mgr->init();
        QVERIFY(m_mgr->isRunning());
        QVERIFY(m_mgr->waitForFirstPoll(5000));
        QVERIFY(m_mgr->connectState()); // known before the drives settle
        // The enabling of the drives has not been sent yet at this point, which shows that the
        // connection is known from the first poll round and not from the drive commands.
        QVERIFY(!m_sim.commandLog().contains(QStringLiteral("#1j/")));
        QVERIFY(waitConnected(true));
        QCOMPARE(connected.count(), 1);
        // This reset is the last command of the start-up sequence. Once it is in the log the whole
        // sequence is there, and the exact comparison below cannot catch it half done.
        QTRY_VERIFY_WITH_TIMEOUT(commands().contains(QStringLiteral("*L32EXOUT1=0")), 10000);

        QStringList expected;
        // One ratio command for each motor except the height motor. A denominator of 1 is left
        // out, giving "#1->1000J", while motor 2 shows its full fraction.
        for (int i = 1; i <= 12; ++i) {
            if (i == 2)
                expected << QStringLiteral("#2->2000/3J");
            else if (i != kHeightMotor)
                expected << QStringLiteral("#%1->1000J").arg(i);
        }
        // The enables form a second pass after the ratios, so a drive has its ratio before it is
        // switched on. Motor 7 is missing here too, because the height controller looks after it.
        for (int i = 1; i <= 12; ++i) {
            if (i != kHeightMotor)
                expected << QStringLiteral("#%1ja").arg(i);
        }
        // X, Y and the Y slave drive (the Y axis has two drives by default)
        expected << QStringLiteral("#1j/") << QStringLiteral("#2j/") << QStringLiteral("#3j/");
        // These four are commands that filterCommand refuses. They appear here only because the
        // first poll round had already found the card.
        expected << QStringLiteral("i1=0") << QStringLiteral("close buffer") << QStringLiteral("*GPOUT1=0")
                 << QStringLiteral("*L32EXOUT1=0");
        QCOMPARE(commands(), expected);
        // the first poll came before everything else
        for (int i = 1; i <= 12; ++i)
            QCOMPARE(m_sim.commandLog().at(i - 1), QStringLiteral("#%1MI").arg(i));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        // Start-up opens the command log under a relative name, that is in the working directory
        // of the test. The start-up traffic leaves it at 0 bytes.
        QVERIFY(VxStatic::cmdLogFile.isOpen());
        QCOMPARE(VxStatic::cmdLogFile.fileName(), QStringLiteral("cmdLogFile.txt"));
        QCOMPARE(VxStatic::cmdLogFile.size(), 0);
        // all twelve motors are polled, the height motor included
        QTRY_VERIFY(polls(12) >= 1 && polls(kHeightMotor) >= 1);
    }

    // The position is PACT divided by the motor's counts per unit: 2000 / 1000 = 2.0 for motor 4,
    // but 2000 * 3 / 2000 = 3.0 for motor 2. PCMD is part of the answer and is not checked.
    void pollingPublishes_data()
    {
        QTest::addColumn<int>("motor");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("encoder");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("realSpeed");
        QTest::addColumn<double>("theorySpeed");
        QTest::addColumn<int>("posLimits");
        QTest::addColumn<int>("negLimits");

        // Mind the order of the two speeds: the real speed comes from VACT (2.5) and the
        // theoretical one from VCMD (1.5), while the answer names VCMD first.
        QTest::newRow("full answer") << 4 << QByteArray("MSTS:16 PCMD:10 PACT:2000 VCMD:1.5000 VACT:2.5000 PLTC:3 NLTC:4")
                                     << 16 << 2000 << 2.0 << 2.5 << 1.5 << 3 << 4;
        // An answer that ends before PLTC and NLTC is still a valid status, and its two limit
        // counters read as 0.
        QTest::newRow("without limit counters") << 4 << QByteArray("MSTS:48 PCMD:0 PACT:-500 VCMD:0.0000 VACT:-1.0000")
                                                << 48 << -500 << -0.5 << -1.0 << 0.0 << 0 << 0;
        QTest::newRow("ratio with denominator") << 2 << QByteArray("MSTS:56 PCMD:0 PACT:2000 VCMD:0.0000 VACT:0.0000 PLTC:0 NLTC:1")
                                                << 56 << 2000 << 3.0 << 0.0 << 0.0 << 0 << 1;
        QTest::newRow("height motor is polled too") << kHeightMotor << QByteArray("MSTS:1040 PCMD:5 PACT:5 VCMD:0.0000 VACT:0.0000 PLTC:0 NLTC:0")
                                                    << 1040 << 5 << 0.005 << 0.0 << 0.0 << 0 << 0;
    }
    // Scripts one motor's poll and waits until the manager's lists show the parsed values. Nothing
    // is sent by the test itself; the running polling thread picks the answer up in its next
    // round.
    void pollingPublishes()
    {
        QFETCH(int, motor);
        QFETCH(QByteArray, answer);
        QFETCH(int, state);
        QFETCH(int, encoder);
        QFETCH(double, position);
        QFETCH(double, realSpeed);
        QFETCH(double, theorySpeed);
        QFETCH(int, posLimits);
        QFETCH(int, negLimits);
        const QByteArray poll = "#" + QByteArray::number(motor) + "MI";
        m_sim.scriptAnswer(poll, answer);
        // Each value is waited for separately, because the polling thread publishes while this
        // thread reads and a plain comparison could still see the previous round.
        QTRY_COMPARE(m_mgr->negLimitUnexpectCount().value(motor), negLimits);
        QTRY_COMPARE(m_mgr->motorState().value(motor), state);
        QTRY_COMPARE(m_mgr->axisEncoderPos().value(motor), encoder);
        // Compared with a tolerance, since 2000/3 has no exact binary form and the division may
        // miss 3.0 by the last digits.
        QTRY_VERIFY(std::fabs(m_mgr->axisPos().value(motor) - position) < 1e-9);
        QTRY_COMPARE(m_mgr->axisRealSpeed().value(motor), realSpeed);
        QTRY_COMPARE(m_mgr->axisThoerySpeed().value(motor), theorySpeed);
        QTRY_COMPARE(m_mgr->posLimitUnexpectCount().value(motor), posLimits);
        // The lists keep a fixed size and are indexed by the motor number itself. This check
        // matters because value() returns a default for an index outside the list instead of
        // failing.
        QCOMPARE(m_mgr->motorState().size(), KMotionManager::MotorListSize);
        m_sim.removeScript(poll);
    }

    // An answer that is no status leaves the values alone; unchanged values
    // emit nothing.
    void nonStatusAnswerChangesNothing()
    {
        // Sets known values first, state 20 and 700 counts, so that a parser which fell back to
        // zero on the bad answer would be noticed.
        m_sim.scriptAnswer("#5MI", "MSTS:20 PCMD:0 PACT:700 VCMD:0.0000 VACT:0.0000 PLTC:0 NLTC:0");
        QTRY_COMPARE(m_mgr->axisEncoderPos().value(5), 700);
        // Lets a few polling rounds pass before the spies are attached, so that signals caused by
        // the new values do not count against the silence expected below.
        QTest::qWait(50);
        QSignalSpy states(m_mgr, &KMotionManager::motorStateChanged);
        QSignalSpy positions(m_mgr, &KMotionManager::axisPosChanged);
        QSignalSpy connected(m_mgr, &KMotionManager::connectStateChanged);
        m_sim.scriptAnswer("#5MI", "ERR");
        const int before = polls(5);
        // The log shows that a query reached the card, not that its answer has been worked
        // through. Waiting for three more polls makes sure that at least one "ERR" was handled
        // completely.
        QTRY_VERIFY(polls(5) >= before + 3);
        QCOMPARE(m_mgr->motorState().value(5), 20);
        QCOMPARE(m_mgr->axisEncoderPos().value(5), 700);
        // The link still counts as connected although motor 5 gives no status, as the other motors
        // go on reporting.
        QVERIFY(m_mgr->connectState());
        QCOMPARE(states.count(), 0);
        QCOMPARE(positions.count(), 0);
        QCOMPARE(connected.count(), 0);
        m_sim.removeScript("#5MI");
    }

    // The filter passes commands that start with "#", "ver", and texts that contain a small "a".
    // It looks at the letters and not at the meaning: "laser" passes, "close buffer" has no "a"
    // and does not.
    void filterCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("axis command") << QStringLiteral("#1k") << true;
        QTest::newRow("version") << QStringLiteral("ver") << true;
        QTest::newRow("abort") << QStringLiteral("a") << true;
        QTest::newRow("contains a") << QStringLiteral("laser") << true;
        // Refused here although it does reach a disconnected card in disconnectedFilter. Safety
        // lines are let through beside this filter, not by it, so both sets of rows have to be
        // kept in step when either rule changes.
        QTest::newRow("pulse close") << QStringLiteral("SPWM CLOSE") << false;
        QTest::newRow("close buffer") << QStringLiteral("close buffer") << false;
        QTest::newRow("variable") << QStringLiteral("i1=0") << false;
        QTest::newRow("upper-case A") << QStringLiteral("A") << false;
        QTest::newRow("upper-case VER") << QStringLiteral("VER") << false;
    }
    void filterCommand()
    {
        QFETCH(QString, command);
        QFETCH(bool, passes);
        // The card is connected while this runs and "i1=0" is refused all the same. The function
        // judges the text alone; whether its verdict applies is decided in getResponse.
        QCOMPARE(m_mgr->filterCommand(command), passes);
    }

    // While the card is not known to answer only some commands reach it; once
    // it answers, all do.
    void disconnectedFilter_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("sentBeforeConnected");
        QTest::newRow("version") << QStringLiteral("ver") << true;
        QTest::newRow("motor status") << QStringLiteral("#3MS") << true;
        QTest::newRow("axis enable") << QStringLiteral("#1j/") << true;
        QTest::newRow("abort") << QStringLiteral("a") << true;
        // No real command, just a text with an "a" in it. It pins down that the letter alone is
        // enough to pass.
        QTest::newRow("text with an a") << QStringLiteral("endgat") << true;
        QTest::newRow("variable write") << QStringLiteral("i1=0") << false;
        QTest::newRow("output reset") << QStringLiteral("*GPOUT1=0") << false;
        QTest::newRow("extension output reset") << QStringLiteral("*L32EXOUT1=0") << false;
        QTest::newRow("buffer state") << QStringLiteral("PR") << false;
        QTest::newRow("flash off") << QStringLiteral("M40 = 0C") << false;
        QTest::newRow("pulse on") << QStringLiteral("SPWM OPEN") << false;
        // the safety lines always go out
        QTest::newRow("halt") << QStringLiteral("R") << true;
        QTest::newRow("halt of buffer 2") << QStringLiteral("@M2<R") << true;
        QTest::newRow("close buffer") << QStringLiteral("close buffer") << true;
        QTest::newRow("close buffer 2") << QStringLiteral("close buffer2") << true;
        QTest::newRow("pulse close") << QStringLiteral("SPWM CLOSE") << true;
        QTest::newRow("pulse 2 close") << QStringLiteral("SPWM2 CLOSE") << true;
        QTest::newRow("laser off line") << QStringLiteral("M2") << true;
        QTest::newRow("laser 2 off line") << QStringLiteral("M4") << true;
    }
    // Runs each command twice, first with the card silent and then with it answering. The second
    // half shows that a refused command was held back for the missing connection and not for its
    // text.
    void disconnectedFilter()
    {
        QFETCH(QString, command);
        QFETCH(bool, sentBeforeConnected);
        scriptAllPolls("");
        // The command may go out only after the manager has noticed the silence. Sent earlier, it
        // would still pass as on a connected card.
        QVERIFY(waitConnected(false));
        m_sim.clearLog();
        QString answer = m_mgr->getResponse(command);
        QCOMPARE(commands(), sentBeforeConnected ? QStringList{command} : QStringList());
        // A command that is held back returns an empty string, the same result as a failed
        // exchange, so the caller cannot tell the two apart by the answer.
        QCOMPARE(answer.isEmpty(), !sentBeforeConnected);

        unscriptAllPolls();
        // The scripts are gone, but the manager learns of it from a poll. Until then the filter is
        // still in force.
        QVERIFY(waitConnected(true));
        m_sim.clearLog();
        answer = m_mgr->getResponse(command);
        QCOMPARE(commands(), QStringList{command});
        QVERIFY(!answer.isEmpty());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void emptyCommand()
    {
        // With the card connected the filter is not applied, so it is getResponse itself that has
        // to drop the empty text, without a retry and without a warning.
        QVERIFY(waitConnected(true));
        clearMessages();
        m_sim.clearLog();
        QCOMPARE(m_mgr->getResponse(QString()), QString());
        QCOMPARE(commands(), QStringList());
        QCOMPARE(warnings(), QStringList());
    }

    void retries_data()
    {
        // The failures belong to the one command, so the polls running alongside do not use them
        // up. With 1 the first exchange fails and the retry answers; with 2 the retry fails as
        // well and the link is latched as broken.
        QTest::addColumn<int>("failures"); // of the command; -1: every exchange fails
        QTest::addColumn<QStringList>("expectedWarnings");
        QTest::addColumn<bool>("latched");
        QTest::addColumn<QString>("answer");
        // Both texts are compared in full, so a change of wording in the manager has to be
        // repeated here.
        const QString once = QStringLiteral("getResponse 失败");
        const QString broken = QStringLiteral("网络断开，请点击系统重连");
        QTest::newRow("no failure") << 0 << QStringList() << false << QStringLiteral("6.0000");
        QTest::newRow("one failure is retried") << 1 << QStringList{once} << false << QStringLiteral("6.0000");
        QTest::newRow("two failures latch") << 2 << QStringList{once, broken} << true << QString();
        QTest::newRow("card gone latches") << -1 << QStringList{once, broken} << true << QString();
    }
    // Follows one getResponse call through its first try, the pause and the single retry, and
    // checks what the operator is told on the way.
    void retries()
    {
        QFETCH(int, failures);
        QFETCH(QStringList, expectedWarnings);
        QFETCH(bool, latched);
        QFETCH(QString, answer);
        QVERIFY(waitConnected(true));
        // A fixed answer, so that a successful row proves the text came from this exchange.
        m_sim.scriptAnswer("i502", "6.0000");
        m_sim.failCommand("i502", failures);
        clearMessages();
        m_sim.clearLog();
        QSignalSpy latch(m_mgr, &KMotionManager::isDisconnectNetChanged);
        QElapsedTimer t;
        t.start();
        QCOMPARE(m_mgr->getResponse(QStringLiteral("i502")), answer);
        if (failures != 0)
            QVERIFY(t.elapsed() >= 500); // the pause before the retry
        QCOMPARE(warnings(), expectedWarnings);
        // every link warning reaches the operator's hook as a fault (level 1)
        QStringList expectedHooked;
        for (const QString &w : expectedWarnings)
            expectedHooked << QStringLiteral("1:") + w;
        QCOMPARE(hooked(), expectedHooked);
        QCOMPARE(m_mgr->isDisconnectNet(), latched);
        // The latch reports its change once, on the second failure. A first failure that the retry
        // makes good emits nothing.
        QCOMPARE(latch.count(), latched ? 1 : 0);
        // a failed exchange never reaches the card's log
        QCOMPARE(commands(), answer.isEmpty() ? QStringList() : QStringList{QStringLiteral("i502")});
        // Cleans up for the next row. The latch does not open by itself when the card works again;
        // left set, it would keep the polls from the card and the waitConnected(true) at the top
        // would time out.
        m_sim.failCommand("i502", 0);
        m_sim.removeScript("i502");
        m_mgr->setIsDisconnectNet(false);
    }

    // After the latch nothing goes through getResponse, polls included; the
    // logged exchange still reaches the card.
    void latchedLink()
    {
        QVERIFY(waitConnected(true));
        // Two failed exchanges, the first and its retry, are enough to set the latch, so this one
        // call does it.
        m_sim.failCommand("i502", -1);
        m_mgr->getResponse(QStringLiteral("i502"));
        QVERIFY(m_mgr->isDisconnectNet());
        // The fault is taken away while the latch stays set. The silence checked below is
        // therefore the manager's doing and not the card's.
        m_sim.failCommand("i502", 0);
        // The next poll answers empty. The polling thread asks one motor after
        // the other, so once a poll has come back empty no poll that had
        // passed the latch test before is still on its way to the card.
        QVERIFY(waitConnected(false));
        m_sim.clearLog();
        clearMessages();
        QCOMPARE(m_mgr->getResponse(QStringLiteral("ver")), QString());
        QCOMPARE(m_mgr->getResponse(QStringLiteral("#1MS")), QString());
        // About three polling rounds of 20 ms, enough for a poll that ignored the latch to show up
        // in the log.
        QTest::qWait(60);
        QCOMPARE(m_sim.commandLog(), QStringList());
        // A call refused by the latch is silent. The operator was warned when the link broke and
        // is not warned again for each poll.
        QCOMPARE(warnings(), QStringList());

        // getMccResponse goes past the latch and writes command and answer to the info log, one
        // line each. The answer is taken from the card first because the expected log line
        // contains it.
        const QString version = m_mgr->getMccResponse(QStringLiteral("ver"));
        QVERIFY(!version.isEmpty());
        QCOMPARE(m_sim.commandLog(), QStringList{QStringLiteral("ver")});
        QCOMPARE(infos(), (QStringList{QStringLiteral("Mcc命令 -> ver"), QStringLiteral("Mcc回应 <= ") + version}));

        m_mgr->setIsDisconnectNet(false);
        QVERIFY(waitConnected(true));
        QVERIFY(m_mgr->isConnect());
    }

    // A card that answered and then went silent stands as the machine
    // warning "板卡未连接" until a reconnect finds it again; a card that never
    // answered raises nothing more than its link warnings.
    void lostCardWarning()
    {
        QVERIFY(waitConnected(true));
        // Kept to be put back at the end; the new hooks start as a copy of them, so only
        // setWarning changes and the others go on working.
        const KMotionManager::MachineHooks saved = KMotionManager::machineHooks();
        // The hook can be called from the polling thread while the test reads the list, so the
        // list has its own lock.
        QMutex lock;
        QStringList changes;
        KMotionManager::MachineHooks hooks = saved;
        hooks.setWarning = [&](const QString &id, bool on) {
            QMutexLocker locker(&lock);
            changes << QStringLiteral("%1:%2").arg(id).arg(on ? 1 : 0);
        };
        KMotionManager::setMachineHooks(hooks);
        // The hook above holds references to locals of this function. The guard is declared after
        // them and so runs before they are destroyed, also when a failed check returns early. It
        // also takes the fault away and reconnects if the card is still gone, so the next function
        // finds a working link.
        auto restore = qScopeGuard([&] {
            KMotionManager::setMachineHooks(saved);
            m_sim.failCommand("i502", 0);
            if (!m_mgr->connectState())
                m_mgr->boradReConnect();
        });
        // Hands out a copy under the lock, so the checks below work on a list that no longer
        // changes.
        const auto seen = [&] {
            QMutexLocker locker(&lock);
            return changes;
        };
        const QString raised = QStringLiteral("板卡未连接:1");
        const QString cleared = QStringLiteral("板卡未连接:0");

        m_sim.failCommand("i502", -1);
        m_mgr->getResponse(QStringLiteral("i502"));
        QVERIFY(m_mgr->isDisconnectNet());
        // Needed for the reconnect further down; with the fault still set, "i502" would go on
        // failing. The latch remains, so the polls still find the card gone.
        m_sim.failCommand("i502", 0);
        QVERIFY(waitConnected(false));
        // raised once for the latch, once more when the polls find the card gone
        QVERIFY(!seen().isEmpty());
        // Removing the fault is not enough to clear the warning. Up to the reconnect it may only
        // have been raised.
        QVERIFY(!seen().contains(cleared));
        QVERIFY(seen().count(raised) >= 1);

        QVERIFY(m_mgr->boradReConnect());
        // boradReConnect returns before the card has been found again, so the clearing is waited
        // for, with more time than the reconnect's own wait.
        QTRY_VERIFY_WITH_TIMEOUT(seen().contains(cleared), 15000);
        QVERIFY(m_mgr->connectState());
        // After the reconnect nothing raises the warning again.
        QCOMPARE(seen().last(), cleared);
    }

    // Which texts are safety lines.
    void safetyLines_data()
    {
        // The text has to match as a whole, apart from a leading "@M1<" or "@M2<", which is
        // skipped. "M2" is a safety line, "M2D100.000000" is not, and neither is a prefix with
        // nothing behind it.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("safety");
        QTest::newRow("halt") << QStringLiteral("R") << true;
        QTest::newRow("halt with a prefix") << QStringLiteral("@M1<R") << true;
        QTest::newRow("close buffer") << QStringLiteral("close buffer") << true;
        QTest::newRow("close buffer 2") << QStringLiteral("@M2<close buffer2") << true;
        QTest::newRow("pulse close") << QStringLiteral("SPWM CLOSE") << true;
        QTest::newRow("pulse 2 close") << QStringLiteral("SPWM2 CLOSE") << true;
        QTest::newRow("laser off") << QStringLiteral("M2") << true;
        QTest::newRow("laser 2 off") << QStringLiteral("M4") << true;
        QTest::newRow("analog zero") << QStringLiteral("#4D0") << true;
        // The value is compared as a number, so "0" and "0.000000" are the same zero.
        QTest::newRow("analog zero with decimals") << QStringLiteral("#3D0.000000") << true;
        QTest::newRow("analog on") << QStringLiteral("#3D2.500000") << false;
        QTest::newRow("analog of no number") << QStringLiteral("#3Dx") << false;
        QTest::newRow("analog without a value") << QStringLiteral("#3D") << false;
        QTest::newRow("laser off with a dwell") << QStringLiteral("M2D100.000000") << false;
        QTest::newRow("laser on") << QStringLiteral("M1") << false;
        QTest::newRow("run") << QStringLiteral("RS") << false;
        QTest::newRow("open buffer") << QStringLiteral("open buffer") << false;
        QTest::newRow("pulse open") << QStringLiteral("SPWM OPEN") << false;
        // Switches an output off and still does not count, so it is neither let through to a
        // disconnected card nor sent again.
        QTest::newRow("flash off") << QStringLiteral("M40 = 0C") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("prefix only") << QStringLiteral("@M1<") << false;
        QTest::newRow("lower case") << QStringLiteral("r") << false;
    }
    void safetyLines()
    {
        QFETCH(QString, command);
        QFETCH(bool, safety);
        // A static function that looks at nothing but the text; the state of the link plays no
        // part.
        QCOMPARE(KMotionManager::isSafetyLine(command), safety);
    }

    // A safety line the card does not answer is sent again until it does,
    // over a broken link too, and then no more; a later text that undoes it
    // ends its resending.
    void safetyLinesResent_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("fault"); // "silent": executed, answered empty; "broken": exchanges fail
        QTest::addColumn<QString>("later"); // sent while the line waits; empty: none
        QTest::newRow("answered at once") << QStringLiteral("close buffer") << QString() << QString();
        QTest::newRow("halt, silent card") << QStringLiteral("R") << QStringLiteral("silent") << QString();
        QTest::newRow("close buffer, silent card") << QStringLiteral("close buffer") << QStringLiteral("silent")
                                                   << QString();
        QTest::newRow("pulse close, broken link") << QStringLiteral("SPWM CLOSE") << QStringLiteral("broken")
                                                  << QString();
        // "#4D2.500000" sets the same analog output that "#4D0" cleared. If the zero were still
        // being resent, it would undo the newer value.
        QTest::newRow("analog zero, then set again") << QStringLiteral("#4D0") << QStringLiteral("silent")
                                                     << QStringLiteral("#4D2.500000");
        // Here the scripted empty answer is for this one line only, and the polls are answered as
        // usual. The later "open buffer" must end the resending, or a late "close buffer" would
        // close the new run's buffer.
        QTest::newRow("close buffer answered empty, then a new run")
            << QStringLiteral("close buffer") << QStringLiteral("empty answer") << QStringLiteral("open buffer");
    }
    // Counts how often the line reaches the card in three phases: while the fault lasts, after a
    // later text or the end of the fault, and over a quiet stretch in which the count must stand
    // still.
    void safetyLinesResent()
    {
        QFETCH(QString, line);
        QFETCH(QString, fault);
        QFETCH(QString, later);
        QVERIFY(waitConnected(true));
        m_sim.clearLog();
        clearMessages();
        // Counts from the clearLog above, so the first sending is included.
        auto sent = [this, &line] { return m_sim.commandLog().count(line); };
        // long enough for three rounds of resending
        const int rounds = 3 * KMotionManager::SafetyResendMs + 200;
        if (fault == QLatin1String("silent"))
            QCOMPARE(m_sim.setFault("silent", -1), 0);
        else if (fault == QLatin1String("broken"))
            m_sim.failExchanges(-1);
        else if (fault == QLatin1String("empty answer"))
            m_sim.scriptAnswer(line.toLatin1(), "");
        m_mgr->getResponse(line);

        if (fault.isEmpty()) {
            QTest::qWait(rounds);
            // Answered at once, the line must not be repeated: still one entry after three resend
            // periods.
            QCOMPARE(sent(), 1);
        } else {
            if (fault == QLatin1String("broken")) {
                // failed exchanges never reach the log: the card sees the
                // line once the link is back
                QTest::qWait(rounds);
                QCOMPARE(sent(), 0);
            } else {
                // One entry is the first sending, so two prove at least one resend.
                QTRY_VERIFY_WITH_TIMEOUT(sent() >= 2, 20000);
            }
            if (!later.isEmpty()) {
                m_mgr->getResponse(later);
                // A resend may already be on its way when the later text is sent. One period is
                // allowed for it before the count that has to stay fixed is taken.
                QTest::qWait(KMotionManager::SafetyResendMs); // a resend already under way
                const int before = sent();
                QTest::qWait(rounds);
                QCOMPARE(sent(), before);
            } else {
                // the card answers again: the line goes once more, then no more
                const int before = sent();
                // Both faults are cleared without asking which one was set; clearing the other
                // changes nothing.
                QCOMPARE(m_sim.setFault("silent", 0), 0);
                m_sim.failExchanges(0);
                // One more sending is needed because the manager stops only on an answer. In the
                // broken-link row the latch is not released until the cleanup, so the line also
                // has to get past the latch here.
                QTRY_VERIFY_WITH_TIMEOUT(sent() > before, 20000);
                QTest::qWait(KMotionManager::SafetyResendMs);
                const int answered = sent();
                QTest::qWait(rounds);
                QCOMPARE(sent(), answered);
            }
        }
        // Repeated for the rows that did not clear their fault above, such as the one with the
        // later analog value.
        QCOMPARE(m_sim.setFault("silent", 0), 0);
        m_sim.failExchanges(0);
        m_sim.removeScript(line.toLatin1());
        // The broken-link row leaves the latch set, and the polls cannot report the card again
        // until it is released.
        m_mgr->setIsDisconnectNet(false);
        QVERIFY(waitConnected(true));
        // That row ended with an open buffer, which is closed again for the functions that follow.
        if (later == QLatin1String("open buffer"))
            m_mgr->getResponse(QStringLiteral("close buffer"));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void flashOutput_data()
    {
        QTest::addColumn<int>("pin");
        QTest::addColumn<double>("onMs");
        QTest::addColumn<double>("offMs");
        QTest::addColumn<bool>("isOn");
        QTest::addColumn<QString>("command"); // empty: nothing sent
        QTest::addColumn<bool>("notSupported");
        // Pin -1 stands for no pin and is passed over without a word. Other pins outside 0 to 14
        // send nothing either but leave a note in the log.
        QTest::newRow("no pin") << -1 << 100.0 << 100.0 << true << QString() << false;
        // Pins 0 to 7 use M40 to M47. The times are cut to whole milliseconds, not rounded: 500.7
        // becomes 500.
        QTest::newRow("pin 0 on") << 0 << 500.7 << 300.2 << true << QStringLiteral("M40 = 1T500,300,0") << false;
        QTest::newRow("pin 7 off") << 7 << 0.0 << 0.0 << false << QStringLiteral("M47 = 0C") << false;
        // From pin 8 on the numbers continue at M30, so pin 8 is M30 and pin 14, the last one, is
        // M36.
        QTest::newRow("pin 8 on") << 8 << 1000.0 << 10.0 << true << QStringLiteral("M30 = 1T1000,10,0") << false;
        QTest::newRow("pin 14 off") << 14 << 1.0 << 1.0 << false << QStringLiteral("M36 = 0C") << false;
        QTest::newRow("pin 15 cannot flash") << 15 << 1.0 << 1.0 << true << QString() << true;
        QTest::newRow("pin -2 cannot flash") << -2 << 1.0 << 1.0 << false << QString() << true;
    }
    // Checks the one line sent for a pin together with the info log, which must hold the note for
    // an unsupported pin and nothing in the other cases.
    void flashOutput()
    {
        QFETCH(int, pin);
        QFETCH(double, onMs);
        QFETCH(double, offMs);
        QFETCH(bool, isOn);
        QFETCH(QString, command);
        QFETCH(bool, notSupported);
        QVERIFY(waitConnected(true));
        m_sim.clearLog();
        clearMessages();
        m_mgr->flashOutputPinState(pin, onMs, offMs, isOn);
        QCOMPARE(commands(), command.isEmpty() ? QStringList() : QStringList{command});
        QCOMPARE(infos(), notSupported ? QStringList{QStringLiteral("io翻转不支持该pin")} : QStringList());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void circleCounts_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("half");
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("expected");
        // The count is divided by radius times pi: 1000 / 15.708 is about 63.66. The half type
        // divides by twice that and gives about 31.83.
        QTest::newRow("whole tube") << 5.0 << false << 1000.0 << 1000.0 / (5.0 * M_PI);
        QTest::newRow("half type") << 5.0 << true << 1000.0 << 1000.0 / (10.0 * M_PI);
        QTest::newRow("larger radius") << 20.0 << false << 3600.0 << 3600.0 / (20.0 * M_PI);
        QTest::newRow("no counts") << 5.0 << false << 0.0 << 0.0;
    }
    void circleCounts()
    {
        QFETCH(double, radius);
        QFETCH(bool, half);
        QFETCH(double, count);
        QFETCH(double, expected);
        KUserSetting *s = KUserSetting::instance();
        s->setCubeRadius(radius);
        s->setCubeHalfType(half);
        QVERIFY(std::fabs(m_mgr->convertCircleCountToCountUnit(count) - expected) < 1e-9);
        // Puts the radius and type back after each row, since the settings object is shared by the
        // whole process.
        s->setCubeRadius(5);
        s->setCubeHalfType(false);
    }

    void axisMapping_data()
    {
        QTest::addColumn<int>("xMain");
        QTest::addColumn<int>("xSlave");
        QTest::addColumn<bool>("xTwoDrive");
        QTest::addColumn<bool>("doubleX");
        QTest::addColumn<int>("xIndex");
        QTest::addColumn<int>("xPlatformMain");
        QTest::addColumn<int>("expectedX");
        QTest::addColumn<int>("expectedXSlave");
        // With one drive the slave number is the main motor itself, whatever the slave setting
        // holds (0 here).
        QTest::newRow("one drive") << 1 << 0 << false << false << 0 << -1 << 1 << 1;
        QTest::newRow("two drives") << 1 << 5 << true << false << 0 << -1 << 1 << 5;
        // The second X head takes its motor from the X platform setting, and needs both the
        // double-X switch and index 1. The two rows below leave out one of these each and stay on
        // motor 1.
        QTest::newRow("second X head chosen") << 1 << 0 << false << true << 1 << 6 << 6 << 6;
        QTest::newRow("second X head not chosen") << 1 << 0 << false << true << 0 << 6 << 1 << 1;
        QTest::newRow("index without second head") << 1 << 0 << false << false << 1 << 6 << 1 << 1;
        QTest::newRow("motor 12 two drives") << 12 << 11 << true << false << 0 << -1 << 12 << 11;
    }
    void axisMapping()
    {
        QFETCH(int, xMain);
        QFETCH(int, xSlave);
        QFETCH(bool, xTwoDrive);
        QFETCH(bool, doubleX);
        QFETCH(int, xIndex);
        QFETCH(int, xPlatformMain);
        QFETCH(int, expectedX);
        QFETCH(int, expectedXSlave);
        KUserSetting *s = KUserSetting::instance();
        // Set first and followed by an explicit rebuild, because a change of the platform motor
        // does not renew the mapping by itself; platformMappingNeedsRebuild checks that.
        s->setXPlatformAxisMainMoterNum(xPlatformMain);
        m_mgr->setAxisReflect();
        // the X settings' change signals rebuild the mapping by themselves
        s->setXAxisMainMoterNum(xMain);
        s->setXAxisSlaveMoterNum(xSlave);
        s->setXAxisIsTwoDrive(xTwoDrive);
        s->setIsEnableDoubleX(doubleX);
        s->setCurrentXAxisIndex(xIndex);
        QCOMPARE(m_mgr->getXAxisNum(), expectedX);
        QCOMPARE(m_mgr->getXAxisSlaveNum(), expectedXSlave);
        // Y keeps its two drives 2 and 3
        QCOMPARE(m_mgr->getYAxisNum(), 2);
        QCOMPARE(m_mgr->getYAxisSlaveNum(), 3);
        s->setXAxisMainMoterNum(1);
        s->setXAxisSlaveMoterNum(0);
        s->setXAxisIsTwoDrive(false);
        s->setIsEnableDoubleX(false);
        s->setCurrentXAxisIndex(0);
        // Again the platform motor needs the rebuild behind it, otherwise motor 6 would stay in
        // the mapping for the next function.
        s->setXPlatformAxisMainMoterNum(-1);
        m_mgr->setAxisReflect();
    }

    void platformMappingNeedsRebuild()
    {
        KUserSetting *s = KUserSetting::instance();
        const int before = m_mgr->getXPlatformAxisNum();
        s->setXPlatformAxisMainMoterNum(9);
        // The setting has changed but the mapping still holds the old motor until setAxisReflect()
        // is called.
        QCOMPARE(m_mgr->getXPlatformAxisNum(), before);
        m_mgr->setAxisReflect();
        QCOMPARE(m_mgr->getXPlatformAxisNum(), 9);
        s->setXPlatformAxisMainMoterNum(-1);
        m_mgr->setAxisReflect();
    }

    void twoDriveEncoding_data()
    {
        QTest::addColumn<uint>("main");
        QTest::addColumn<uint>("slave");
        QTest::addColumn<uint>("value");
        // The slave sits in the bits above the low byte: 3 * 256 + 2 = 770, and 11 * 256 + 12 =
        // 2828. A slave of 0 leaves the plain motor number.
        QTest::newRow("2 and 3") << 2u << 3u << 770u;
        QTest::newRow("12 and 11") << 12u << 11u << 2828u;
        QTest::newRow("1 and 0") << 1u << 0u << 1u;
    }
    void twoDriveEncoding()
    {
        QFETCH(uint, main);
        QFETCH(uint, slave);
        QFETCH(uint, value);
        QCOMPARE(m_mgr->useTwoDrive(main, slave), value);
        QCOMPARE(m_mgr->getTwoDriveMain(value), main);
        QCOMPARE(m_mgr->getTwoDriveSlave(value), slave);
        QCOMPARE(m_mgr->isTwoDrive(value), value > 16);
        // The border lies between 16 and 17. Motor numbers end at 12 and a pair with a slave of at
        // least 1 starts at 257, so the two kinds of value cannot be mixed up.
        QVERIFY(!m_mgr->isTwoDrive(16));
        QVERIFY(m_mgr->isTwoDrive(17));
    }

    // Absolute single-axis moves: the count is the position times the
    // motor's counts per unit, truncated toward zero, with the jog
    // acceleration and start frequency; what cannot be turned into a count
    // sends nothing.
    void moveTo_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("command"); // empty: nothing is sent
        const double inf = std::numeric_limits<double>::infinity();
        // 12.3456 * 1000 = 12345.6 is cut to 12345. The row below gives -1.9, which becomes -1 and
        // not -2.
        QTest::newRow("whole counts") << 4 << 12.3456 << 1000 << 1 << false << "#4j=12345A250.0FF20.0";
        QTest::newRow("negative truncates toward zero") << 4 << -0.0019 << 1000 << 1 << false << "#4j=-1A250.0FF20.0";
        QTest::newRow("ratio with denominator") << 4 << 3.0 << 2000 << 3 << false << "#4j=2000A250.0FF20.0";
        QTest::newRow("negative ratio") << 4 << 2.5 << -1000 << 1 << false << "#4j=-2500A250.0FF20.0";
        // Jog reversal turns the direction of jogging only; an absolute target keeps its sign.
        QTest::newRow("jog reversal does not apply") << 4 << 2.5 << 1000 << 1 << true << "#4j=2500A250.0FF20.0";
        QTest::newRow("zero") << 4 << 0.0 << 1000 << 1 << false << "#4j=0A250.0FF20.0";
        QTest::newRow("motor 12") << 12 << 1.0 << 1000 << 1 << false << "#12j=1000A250.0FF20.0";
        QTest::newRow("axis 0") << 0 << 1.0 << 1000 << 1 << false << "";
        QTest::newRow("axis 13") << 13 << 1.0 << 1000 << 1 << false << "";
        QTest::newRow("negative axis") << -1 << 1.0 << 1000 << 1 << false << "";
        QTest::newRow("NaN") << 4 << std::nan("") << 1000 << 1 << false << "";
        QTest::newRow("+inf") << 4 << inf << 1000 << 1 << false << "";
        QTest::newRow("-inf") << 4 << -inf << 1000 << 1 << false << "";
        // 3e6 * 1000 = 3e9 lies above 2147483647. The range has to be tested on the double,
        // because converting a value that does not fit to an integer is undefined in C++.
        QTest::newRow("count beyond the card's integer") << 4 << 3e6 << 1000 << 1 << false << "";
        QTest::newRow("huge") << 4 << 1e300 << 1000 << 1 << false << "";
        QTest::newRow("zero numerator") << 4 << 1.0 << 0 << 1 << false << "";
    }
    void moveTo()
    {
        QFETCH(int, axis);
        QFETCH(double, position);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(bool, reversed);
        QFETCH(QString, command);
        KUserSetting *s = KUserSetting::instance();
        KDeviceConfig *d = KDeviceConfig::instance();
        // These two settings make up the "A250.0FF20.0" at the end of each expected command.
        s->setJogAcc(250);
        s->setJogLowFreq(20);
        // Keeps the index into the configuration lists valid for the rows with a bad axis: 0 and
        // -1 use motor 1, 13 uses motor 12. The bad number itself still goes to moveTo.
        const int motor = qBound(1, axis, 12);
        d->countNumeratorSetAt(motor, numerator);
        d->countDenominatorSetAt(motor, denominator);
        d->jogReverseSetAt(motor, reversed);
        m_sim.clearLog();
        // ignoreMessage fails the test if the message does not come. Axis 0 is left out because it
        // is refused without a warning.
        if (command.isEmpty() && axis != 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^moveTo refused"));
        QCOMPARE(m_mgr->moveTo(axis, position, false), !command.isEmpty());
        QCOMPARE(commands(), command.isEmpty() ? QStringList() : QStringList{command});
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        // Back to 1000/1, which the moves below expect. No row uses motor 2, so its 2000/3 is
        // still in place.
        d->countNumeratorSetAt(motor, 1000);
        d->countDenominatorSetAt(motor, 1);
        d->jogReverseSetAt(motor, false);
    }

    // X first, then Y, on the current axes; a point either axis refuses
    // moves neither.
    void moveToXY_data()
    {
        QTest::addColumn<bool>("doubleX");
        QTest::addColumn<int>("xIndex");
        QTest::addColumn<bool>("doublePlace");
        QTest::addColumn<int>("platformIndex");
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<QStringList>("sent");
        const double nan = std::nan("");
        // Y is motor 2 with 2000/3 counts per unit: -2 gives -1333.33, cut to -1333.
        QTest::newRow("first axes") << false << 0 << false << 0 << QPointF(1.5, -2)
                                    << QStringList{"#1j=1500A250.0FF20.0", "#2j=-1333A250.0FF20.0"};
        QTest::newRow("second X head") << true << 1 << false << 0 << QPointF(1.5, 3)
                                       << QStringList{"#6j=1500A250.0FF20.0", "#2j=2000A250.0FF20.0"};
        // The second platform moves Y to motor 8, which has the plain ratio, so 3 units are 3000
        // counts here against 2000 on motor 2.
        QTest::newRow("second platform") << false << 0 << true << 1 << QPointF(1.5, 3)
                                         << QStringList{"#1j=1500A250.0FF20.0", "#8j=3000A250.0FF20.0"};
        QTest::newRow("index without the double setting") << false << 1 << false << 1 << QPointF(1, 1)
                                                          << QStringList{"#1j=1000A250.0FF20.0", "#2j=666A250.0FF20.0"};
        // X is good and only Y is bad. Both counts therefore have to be worked out before the
        // first command goes out, or X would move alone.
        QTest::newRow("NaN y moves no axis") << false << 0 << false << 0 << QPointF(1, nan) << QStringList();
        QTest::newRow("NaN x") << false << 0 << false << 0 << QPointF(nan, 1) << QStringList();
        QTest::newRow("infinite y") << false << 0 << false << 0 << QPointF(1, qInf()) << QStringList();
        // 1e7 * 2000 / 3 is about 6.7e9, too large for the card's integer, while X would be fine.
        QTest::newRow("y count too large") << false << 0 << false << 0 << QPointF(1, 1e7) << QStringList();
    }
    void moveToXY()
    {
        QFETCH(bool, doubleX);
        QFETCH(int, xIndex);
        QFETCH(bool, doublePlace);
        QFETCH(int, platformIndex);
        QFETCH(QPointF, target);
        QFETCH(QStringList, sent);
        KUserSetting *s = KUserSetting::instance();
        s->setJogAcc(250);
        s->setJogLowFreq(20);
        // Which motors move is asked here; the travel check has its own rows.
        const bool softLimits = s->softwareLimitation();
        s->setSoftwareLimitation(false);
        // A guard, so that the travel limits come back even when a check below fails and returns
        // early.
        const auto restoreLimits = qScopeGuard([&] { s->setSoftwareLimitation(softLimits); });
        // The second motors, 6 and 8, are set for each row. The switches and indexes alone then
        // decide whether they are used.
        s->setXPlatformAxisMainMoterNum(6);
        s->setYPlatformAxisMainMoterNum(8);
        s->setIsEnableDoubleX(doubleX);
        s->setCurrentXAxisIndex(xIndex);
        s->setIsEnableDoublePlace(doublePlace);
        s->setCurrentPlatformIndex(platformIndex);
        // Brings the two platform motors into the mapping, which their settings do not do by
        // themselves.
        m_mgr->setAxisReflect();
        m_sim.clearLog();
        if (sent.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^moveToXY refused"));
        QCOMPARE(m_mgr->moveToXY(target, true), !sent.isEmpty());
        QCOMPARE(commands(), sent);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        // back to the first axes; stop whatever was started
        s->setIsEnableDoubleX(false);
        s->setCurrentXAxisIndex(0);
        s->setIsEnableDoublePlace(false);
        s->setCurrentPlatformIndex(0);
        s->setXPlatformAxisMainMoterNum(-1);
        s->setYPlatformAxisMainMoterNum(0);
        m_mgr->setAxisReflect();
        for (int motor : {1, 2})
            m_sim.query(QByteArray("#") + QByteArray::number(motor) + "j/");
    }

    // The move reaches the card: its motors end at the target counts and the
    // polled positions follow. The call does not wait for the motion.
    void moveToXYReachesTheTarget()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setJogAcc(2000);
        m_sim.setClock(20);
        QVERIFY(m_sim.query("#1j/") == QStringLiteral("OK")); // enabled, standing
        // Both motors have to show this state bit before the move starts, so that nothing left
        // from the previous function disturbs it.
        QTRY_VERIFY(m_sim.query("#1MS").toInt() & 0x10);
        QTRY_VERIFY(m_sim.query("#2MS").toInt() & 0x10);
        QVERIFY(m_mgr->moveToXY(QPointF(40.25, 30), true));
        // 40.25 * 1000 = 40250 counts for X and 30 * 2000 / 3 = 20000 for Y. moveToXY returns
        // while the motors are still running, so the counts are waited for.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.query("#1P"), QStringLiteral("40250"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.query("#2P"), QStringLiteral("20000"), 10000);
        // The manager learns the position from its next poll, a little after the card has reached
        // it.
        QTRY_VERIFY(std::fabs(m_mgr->axisPos().value(1) - 40.25) < 1e-9);
        QTRY_VERIFY(std::fabs(m_mgr->axisPos().value(2) - 30.0) < 1e-9);
        // and back to the origin
        QVERIFY(m_mgr->moveToXY(QPointF(0, 0), true));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.query("#1P"), QStringLiteral("0"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.query("#2P"), QStringLiteral("0"), 10000);
        // The clock was set to 20 for the moves and goes back to 1 for the functions that follow.
        m_sim.setClock(1);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // The exit sequence, compared with the card's log; the height motor is
    // not switched off. Runs last.
    void shutdownSequence()
    {
        // The flash-off lines of the exit sequence are neither safety lines nor passed by the
        // filter, so with the card disconnected they would be missing from the log.
        QVERIFY(waitConnected(true));
        m_sim.clearLog();
        clearMessages();
        m_mgr->shutdown();
        // shutdown() returns only when the polling thread has ended, so no wait is needed before
        // this check.
        QVERIFY(m_mgr->isFinished());

        // The order is part of the test: buffer and pulse outputs are closed first, then the
        // drives are switched off, and the flashing outputs come last.
        QStringList expected{QStringLiteral("close buffer"), QStringLiteral("SPWM CLOSE"),
                             QStringLiteral("SPWM2 CLOSE")};
        for (int i = 1; i <= 12; ++i) {
            if (i != kHeightMotor)
                expected << QStringLiteral("#%1k").arg(i);
        }
        // The same variables flashOutputPinState uses, M40 to M47 for pins 0 to 7 and then M30 to
        // M36 for pins 8 to 14, cleared whether or not a pin was flashing.
        for (int v = 40; v <= 47; ++v)
            expected << QStringLiteral("M%1 = 0C").arg(v);
        for (int v = 30; v <= 36; ++v)
            expected << QStringLiteral("M%1 = 0C").arg(v);
        QCOMPARE(commands(), expected);
        QCOMPARE(m_sim.unknownCommands(), QStringList());

        // the card is closed and the loop is gone: nothing reaches it any more
        const int logged = m_sim.commandLog().size();
        // Four polling periods of 20 ms, in which a loop still running would have added to the
        // log.
        QTest::qWait(80);
        QCOMPARE(m_sim.commandLog().size(), logged);
        // A call after the end returns empty at once, without the retry and the warnings of a
        // broken link.
        QCOMPARE(m_mgr->getResponse(QStringLiteral("ver")), QString());
        QCOMPARE(warnings(), QStringList());
    }
};

// Supplies a main() with a QCoreApplication, which qWait and the QTRY macros need for their event
// loop, and no GUI. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestMotionManager)
#include "test_motionmanager.moc"
