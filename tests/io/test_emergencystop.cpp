// The emergency stop and the alarm inputs on the simulated machine, one
// owner to an input: the stop is armed on its input whether an alarm row
// held that input first (a stored setup, loaded before the monitor comes up)
// or the stop is set onto it later; the row stays as stored, stands for
// nothing while the stop holds its input, the operator is told, and the row
// takes its input back once the stop leaves it. An edit or the removal of a
// row that does not hold its input's warning leaves the owner's warning (and
// its registry claim) alone. An extension board on which a machine-function
// setting holds an input or an output cannot be removed.
#include "cutting/cutjobfixture.h"
#include "cutting/kcutterdispatch.h"
#include "device/kalarmlistmodel.h"
#include "device/kioclaims.h"
#include "device/kioconfiger.h"
#include "device/kiomanager.h"
#include "device/klaserdevice.h"
#include "device/kwarningmanager.h"
#include "device/kwarningmonitor.h"
#include "settings/kmessageservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

using namespace cutjob;

namespace {

KWarningManager *wm() { return KWarningManager::instance(); }
KUserSetting *settings() { return KUserSetting::instance(); }
KAlarmListModel *alarms() { return KAlarmListModel::instance(); }
KIOManager *io() { return KIOManager::instance(); }

const int kIn = 3;

QJsonObject alarmRow(const QString &text, int port, bool forbidAll)
{
    QJsonObject o{{"alarmDiscript", text}, {"portNumber", port}, {"isAlwaysHigh", true}};
    for (const char *f : {"notAllowCut", "notAllowFollow", "notAllowReturnZero", "notAllowMove", "notAllowXJog",
                          "notAllowYJog"})
        o.insert(QLatin1String(f), forbidAll);
    return o;
}

QString takenReport(const QString &alarm)
{
    return QStringLiteral("急停按钮使用输入口%1，该输入口上的报警“%2”已停用，请为该报警另选输入口").arg(kIn).arg(alarm);
}

} // namespace

class TestEmergencyStop : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    int m_inputs = 0;
    std::unique_ptr<KWarningMonitor> m_monitor;

    void setInput(int n, bool high)
    {
        m_inputs = high ? (m_inputs | (1 << n)) : (m_inputs & ~(1 << n));
        m_sim.setInput("GPRIN1", m_inputs);
    }
    bool polledInput(int n)
    {
        const QString t = KMotionManager::instance()->inputAllState();
        return n < t.size() && t.at(n) == QLatin1Char('1');
    }
    // The monitor as the window brings it up, with what is loaded by then.
    void bringUpMonitor()
    {
        m_monitor = std::make_unique<KWarningMonitor>();
        m_monitor->attach();
    }
    void openShutter()
    {
        KLaserDevice::instance()->setLaserGate(true);
        KLaserDevice::instance()->setGate(false);
    }
    // The board source's beam opened at the card.
    bool beamOpened() { return m_sim.commandLog().contains(QStringLiteral("SPWM OPEN")); }
    bool barHas(const QString &text) { return wm()->showWarningString().contains(text); }
    // The input stands, then is released again; true when `text` stood in
    // the bar while it did and `other` did not.
    void pressAndRelease(int n, const QString &text, const QString &other)
    {
        setInput(n, true);
        QVERIFY2(waitFor([&] { return barHas(text); }, 5000), qPrintable(wm()->showWarningString()));
        QVERIFY2(!barHas(other), qPrintable(wm()->showWarningString()));
        setInput(n, false);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startMachine(m_sim, 1));
        settings()->setIsHandleResetWarning(false);
        settings()->setIsReturnHome(true);
        settings()->setIoEmergencyStop(-1);
        settings()->setIoEmergencyStopAlwaysHigh(true);
        wm()->init();
        wm()->setStartupfilterHandleWarning(false);
        KCutterDispatch::instance()->init();
        KMessageService::setScripted({});
        // The board laser source on DA 3 with its shutter on output 5.
        settings()->setDaLaserOnNum(3);
        settings()->setIoGateNumber(5);
        KLaserDevice *laser = KLaserDevice::instance();
        QVERIFY(laser->switchInterface(QStringLiteral("Board")));
        laser->setPowerValue(50);
        laser->setFreqValue(1000);
        laser->setDutyValue(50);
    }

    void cleanupTestCase()
    {
        KMessageService::stopScripted();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void cleanup()
    {
        setInput(kIn, false);
        setInput(5, false);
        QVERIFY(waitFor([&] { return !polledInput(kIn) && !polledInput(5); }, 5000));
        settings()->setIoEmergencyStop(-1);
        for (int i = alarms()->length() - 1; i >= 0; --i)
            alarms()->erease(i);
        m_monitor.reset();
        KIOConfiger::instance()->decode(QJsonObject{{"arr", QJsonArray()}});
        for (int n = 0; n < io()->count(); ++n)
            io()->cancelInput(n);
        KMessageService::clearAsked();
        wm()->updateWarning();
        QVERIFY2(!wm()->hasWarning(), qPrintable(wm()->showWarningString()));
    }

    // An alarm row that forbids nothing holds input 3 first; the stop comes
    // onto it at start-up (stored so) or from the settings page.
    void stopTakesAnAlarmsInput_data()
    {
        QTest::addColumn<bool>("atStartUp");
        QTest::newRow("stored conflict, at start-up") << true;
        QTest::newRow("stop set onto the alarm's input") << false;
    }
    void stopTakesAnAlarmsInput()
    {
        QFETCH(bool, atStartUp);
        const QString alarm = QStringLiteral("水冷");
        QVERIFY(alarms()->decode(QJsonObject{{"alarmList", QJsonArray{alarmRow(alarm, kIn, false)}}}));
        const QJsonObject stored = alarms()->encode();
        settings()->setIoEmergencyStop(atStartUp ? kIn : -1);
        QSignalSpy lines(wm(), &KWarningManager::warningLine);
        bringUpMonitor();
        if (!atStartUp)
            settings()->setIoEmergencyStop(kIn);

        // Told once: in the warning list at start-up, in a box on the page.
        const QList<KMessageService::Request> boxes = KMessageService::asked();
        if (atStartUp) {
            QVERIFY(boxes.isEmpty());
            bool listed = false;
            for (const QList<QVariant> &l : lines)
                listed = listed || l.at(0).toString() == takenReport(alarm);
            QVERIFY(listed);
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.first().kind, KMessageService::Warning);
            QCOMPARE(boxes.first().text, takenReport(alarm));
        }
        // The row stays as stored.
        QCOMPARE(alarms()->encode(), stored);

        // While the input stands the stop forbids everything, the laser too.
        openShutter();
        setInput(kIn, true);
        QVERIFY(waitFor([&] { return wm()->hasWarning(); }, 5000));
        QVERIFY(!wm()->allowAction(KWarningManager::Laser, false));
        m_sim.clearLog();
        KCutterDispatch::instance()->laser_down();
        QVERIFY(!waitFor([&] { return beamOpened(); }, 1000));
        KCutterDispatch::instance()->laser_up();
        for (int action = KWarningManager::Cut; action <= KWarningManager::YJog; ++action)
            QVERIFY2(!wm()->allowAction(action, false), qPrintable(QString::number(action)));
        QVERIFY2(barHas(QStringLiteral("急停按钮")), qPrintable(wm()->showWarningString()));
        QVERIFY2(!barHas(alarm), qPrintable(wm()->showWarningString()));
        setInput(kIn, false);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));

        // The stop leaves the input: the row stands on it again.
        settings()->setIoEmergencyStop(-1);
        setInput(kIn, true);
        QVERIFY(waitFor([&] { return barHas(alarm); }, 5000));
        QVERIFY(wm()->allowAction(KWarningManager::Laser, false));
        QVERIFY(!barHas(QStringLiteral("急停按钮")));
        KLaserDevice::instance()->setLaserGate(false);
        KLaserDevice::instance()->setGate(false);
    }

    // The laser button fires the laser when nothing stands: the check above
    // is not passed by a laser that cannot come on here at all.
    void laserButtonFiresWithoutWarning()
    {
        openShutter();
        m_sim.clearLog();
        KCutterDispatch::instance()->laser_down();
        QVERIFY(waitFor([&] { return beamOpened(); }, 5000));
        KCutterDispatch::instance()->laser_up();
        QVERIFY(waitFor([&] { return m_sim.commandLog().contains(QStringLiteral("SPWM CLOSE")); }, 5000));
        KLaserDevice::instance()->setLaserGate(false);
        KLaserDevice::instance()->setGate(false);
    }

    // Input 3's warning belongs to the stop, or to the first of two stored
    // alarm rows on it; the second row ("水冷", forbidding nothing) is
    // edited or removed.
    void ownerKeepsItsWarning_data()
    {
        QTest::addColumn<bool>("stopOwns");
        QTest::addColumn<QString>("edit");
        for (bool stop : {true, false}) {
            const char *owner = stop ? "stop" : "first alarm row";
            for (const char *edit : {"erase", "description", "flag", "level", "same input", "other input", "sync"})
                QTest::addRow("%s, %s", owner, edit) << stop << QString::fromLatin1(edit);
        }
    }
    void ownerKeepsItsWarning()
    {
        QFETCH(bool, stopOwns);
        QFETCH(QString, edit);
        const QString owner = stopOwns ? QStringLiteral("急停按钮") : QStringLiteral("门未关");
        bringUpMonitor();
        QJsonArray rows;
        if (stopOwns)
            settings()->setIoEmergencyStop(kIn);
        else
            rows.append(alarmRow(owner, kIn, true));
        rows.append(alarmRow(QStringLiteral("水冷"), kIn, false));
        QSignalSpy lines(wm(), &KWarningManager::warningLine);
        QVERIFY(alarms()->decode(QJsonObject{{"alarmList", rows}}));
        // The conflict is told in the warning list; the row stays as stored.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().first().toString(),
                 QStringLiteral("报警“水冷”的输入口3已有报警“%1”，该报警已停用，请为其另选输入口").arg(owner));
        QCOMPARE(alarms()->encode().value("alarmList").toArray(), rows);
        KIOClaims::claimStored();
        const int other = alarms()->length() - 1;
        QCOMPARE(alarms()->portNumber().at(other), kIn);

        if (edit == "erase")
            alarms()->erease(other);
        else if (edit == "description")
            alarms()->setAlarmDiscript(other, QStringLiteral("冷水机"));
        else if (edit == "flag")
            alarms()->setNotAllowMove(other, true);
        else if (edit == "level")
            alarms()->setIsAlwaysHigh(other, false);
        else if (edit == "same input")
            QVERIFY(alarms()->setPortNumber(other, kIn));
        else if (edit == "other input")
            QVERIFY(alarms()->setPortNumber(other, 5));
        else
            alarms()->syncWarningManager(other);

        // The owner's warning, with its forbidden actions, on input 3.
        setInput(kIn, true);
        QVERIFY2(waitFor([&] { return barHas(owner); }, 5000), qPrintable(wm()->showWarningString()));
        QVERIFY(!wm()->allowAction(KWarningManager::Cut, false));
        QCOMPARE(wm()->allowAction(KWarningManager::Laser, false), !stopOwns);
        QVERIFY2(!barHas(QStringLiteral("水冷")) && !barHas(QStringLiteral("冷水机")),
                 qPrintable(wm()->showWarningString()));
        setInput(kIn, false);
        QVERIFY(waitFor([&] { return !wm()->hasWarning(); }, 5000));
        // The first row keeps its claim of the input.
        if (!stopOwns) {
            QVERIFY(!io()->hasInput(kIn));
            QVERIFY(io()->inputRegistName().at(kIn).endsWith(owner));
        }
        // Moved to a free input, the row stands there.
        if (edit == "other input") {
            pressAndRelease(5, QStringLiteral("水冷"), owner);
        }
        // Once the owner lets the input go, the remaining row takes it.
        if (edit != "erase" && edit != "other input") {
            if (stopOwns)
                settings()->setIoEmergencyStop(-1);
            else
                alarms()->erease(0);
            const int row = alarms()->length() - 1;
            const QString text = alarms()->alarmDiscript().at(row);
            setInput(kIn, edit != "level");
            QVERIFY2(waitFor([&] { return barHas(text); }, 5000), qPrintable(wm()->showWarningString()));
            QVERIFY(!barHas(owner));
        }
    }

    // Removing board A (numbers 32..95) with board B (96..159) behind it.
    void boardHeldBySettingStays_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("why"); // empty: the board goes
        QTest::newRow("emergency stop on A8") << QByteArray("ioEmergencyStop") << 40
                                              << QStringLiteral("输入口 A8(40) 急停输入");
        QTest::newRow("emergency stop on the later board's B0") << QByteArray("ioEmergencyStop") << 96
                                                                << QStringLiteral("输入口 B0(96) 急停输入");
        QTest::newRow("light curtain on A0") << QByteArray("ioGrating") << 32 << QStringLiteral("输入口 A0(32) 光栅输入");
        QTest::newRow("oxygen alarm on A15") << QByteArray("ioOxygenWarning") << 47
                                             << QStringLiteral("输入口 A15(47) 氧气压力报警输入");
        QTest::newRow("warning ring on A1") << QByteArray("ioWarningRing") << 33
                                            << QStringLiteral("输出口 A1(33) 报警铃输出");
        QTest::newRow("oxygen valve on B2") << QByteArray("ioOxygenOn") << 98
                                            << QStringLiteral("输出口 B2(98) 氧气输出");
        QTest::newRow("emergency stop on the card") << QByteArray("ioEmergencyStop") << 3 << QString();
        QTest::newRow("emergency stop not used") << QByteArray("ioEmergencyStop") << -1 << QString();
        QTest::newRow("past the boards") << QByteArray("ioEmergencyStop") << 500 << QString();
    }
    void boardHeldBySettingStays()
    {
        QFETCH(QByteArray, setting);
        QFETCH(int, number);
        QFETCH(QString, why);
        KIOConfiger *boards = KIOConfiger::instance();
        boards->add(QStringLiteral("16位拓展卡"), 16);
        boards->add(QStringLiteral("32位拓展卡"), 32);
        QVERIFY(settings()->setProperty(setting.constData(), number));
        const bool removed = boards->erease(0);
        QVERIFY(settings()->setProperty(setting.constData(), -1));
        QCOMPARE(removed, why.isEmpty());
        QCOMPARE(boards->size(), why.isEmpty() ? 1 : 2);
        const QList<KMessageService::Request> boxes = KMessageService::asked();
        if (why.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            return;
        }
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("该扩展IO或其后的扩展IO上的IO正在使用，请先取消再删除：") + why);
        QCOMPARE(boards->boards().first().IOCount, 16);
    }

    // A board that is not there is not removed, whatever its number.
    void boardOutsideTheList_data()
    {
        QTest::addColumn<int>("board");
        QTest::newRow("negative") << -1;
        QTest::newRow("one past the last") << 1;
        QTest::newRow("huge") << std::numeric_limits<int>::max();
        QTest::newRow("most negative") << std::numeric_limits<int>::min();
    }
    void boardOutsideTheList()
    {
        QFETCH(int, board);
        KIOConfiger::instance()->add(QStringLiteral("16位拓展卡"), 16);
        QString why;
        QVERIFY(!io()->canRemoveBoard(board, &why));
        io()->removeBoard(board);
        QVERIFY(!KIOConfiger::instance()->erease(board));
        QCOMPARE(KIOConfiger::instance()->size(), 1);
        QCOMPARE(io()->count(), 96);
    }
};

QTEST_MAIN(TestEmergencyStop)
#include "test_emergencystop.moc"
