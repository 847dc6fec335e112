// The device actions of the process hooks on the simulated machine: what each
// one sends to the card and to the height controller, the laser and gas
// device states it leaves, its log line, the refusals outside a cutting run
// and without a usable height controller, the current layer's values, the
// layer lookup that fails, relative focus moves after a move still under way,
// extension-board inputs and outputs, and the waits that end on a stop or a
// time-out.

#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

#include "device/kairdevice.h"
#include "device/kheightcontroller.h"
#include "device/kioconfiger.h"
#include "device/klaserdevice.h"
#include "kplcactions.h"
#include "kplcjoblink.h"
#include "kplcmanager.h"
#include "motion/kmotorbuffer.h"
#include "motion/motiontestkit.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

using namespace motiontest;

namespace {

// Runs each action through the factory it was registered with and compares three traces: the
// commands in the simulated card's log, the PLC lines in the message log and the events noted by
// FakeJob. initTestCase() starts the simulator, links the height controller, fills the catalogue
// and installs the fake job's link, in that order. init() resets the job's flags before each test
// and data row, but output states, axis positions and the layer lists carry over. Actions that
// block run on a pool thread while the test thread sets the stop flag, the running flag or an
// input.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The job as the actions see it: running or not, its stop flag, the layer of
// its current cut unit and the parameters it took at its start.
struct FakeJob
{
    // The flags are atomic because the test thread changes them while an action on a pool thread
    // reads them.
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<int> layer{2};
    std::atomic<bool> layerFails{false};
    std::atomic<bool> hasUnit{true};
    KProcessParameterData params;
    // Guards only events. The layer lists in params have no lock, so a test fills them before it
    // starts an action on another thread.
    QMutex mutex;
    QStringList events; // "sleep <ms>", "wait idle", "stop job: ..."

    void note(const QString &e)
    {
        QMutexLocker lock(&mutex);
        events << e;
    }
    // Copying and clearing under one lock means that no event noted in between is lost or reported
    // twice.
    QStringList takeEvents()
    {
        QMutexLocker lock(&mutex);
        const QStringList out = events;
        events.clear();
        return out;
    }

    // The lambdas hold this object's address, so the link must be taken out again before the
    // FakeJob goes away; cleanupTestCase() does that.
    KPlcJobLink::Link link()
    {
        KPlcJobLink::Link l;
        l.isRunning = [this] { return running.load(); };
        // Hands out the flag only while the job runs and null otherwise. A pointer taken earlier
        // stays valid after running turns false, since the flag is a member of this object.
        l.stopFlag = [this]() -> const std::atomic<bool> * { return running ? &stop : nullptr; };
        l.params = [this]() -> const KProcessParameterData * { return &params; };
        // No time passes here: the length is noted and the call returns, so a dwell of 250 ms
        // costs a test nothing. The note comes before the stop check, so even a sleep that throws
        // leaves its event.
        l.interruptSleep = [this](double ms) {
            note(QStringLiteral("sleep %1").arg(ms));
            if (stop)
                throw QStringLiteral("等待时停止");
        };
        // as the cutter's wait: until the controller has the nozzle in place
        l.waitHeightIdle = [this] {
            // The event is noted before the real wait, so it proves that the action asked for the
            // wait, not that the wait ended.
            note(QStringLiteral("wait idle"));
            KHeightController::instance()->waitCuttingInPlace(stop, false);
        };
        l.stopJob = [this](const QString &reason) { note(QStringLiteral("stop job: ") + reason); };
        // Throws a text in place of returning a layer, as a lookup that ran out of time would.
        // Otherwise the number is passed on unchecked, so a test can also hand out a layer that no
        // list has.
        l.currentLayer = [this](const std::atomic<bool> *) {
            if (layerFails)
                throw QStringLiteral("计算超时");
            return layer.load();
        };
        l.hasCurrentUnit = [this] { return hasUnit.load(); };
        return l;
    }
};

// Makes a list of 20 layers with the value at one of them and 1000 plus the index at the others.
// layerList(40) gives 1000, 1001, 40, 1003 and so on, so an action that reads the wrong layer
// produces a value no test expects.
QList<double> layerList(double value, int layer = 2)
{
    QList<double> l;
    for (int i = 0; i < 20; ++i)
        l << (i == layer ? value : 1000.0 + i);
    return l;
}

// Whether every entry of expected appears in log, in that order.
bool inOrder(const QStringList &log, const QStringList &expected, QString *missing)
{
    // The position moves past each match, so an entry expected twice must occur twice. The log A,
    // B, A satisfies B, A but not A, B, B. Other entries may stand in between, and missing is set
    // only on failure.
    int at = 0;
    for (const QString &e : expected) {
        while (at < log.size() && log.at(at) != e)
            ++at;
        if (at == log.size()) {
            *missing = e;
            return false;
        }
        ++at;
    }
    return true;
}

QStringList plcLines()
{
    QStringList out;
    for (const QString &l : infos()) {
        // The prefix is nine characters long: three spaces, PLC, two Chinese characters and the
        // full-width colon. The length in mid(9) has to change together with the text.
        if (l.startsWith(QStringLiteral("   PLC动作：")))
            out << l.mid(9);
    }
    return out;
}

// What a text the card or the height controller took looks like in the
// card's log, without the polls of the motion manager and the controller.
QStringList cardCommands(const QStringList &log)
{
    QStringList out;
    for (QString c : withoutPolls(log)) {
        // The marker goes first, because the filters below compare with the bare form.
        // "2:^PRT_17;1500;80000;" becomes "2:17;1500;80000;", and a poll sent as "2:^PRT_5;" would
        // otherwise slip past them.
        if (c.startsWith(QLatin1String("2:^PRT_")))
            c = QLatin1String("2:") + c.mid(7);
        if (c == QLatin1String("2:5;") || c == QLatin1String("2:22;") || c == QLatin1String("2:#1ms")
            || c.startsWith(QLatin1String("2:i80")) || c == QLatin1String("2:6;"))
            continue;
        // Both ends are tested because laser power commands also start with the number sign:
        // "#3D5.000000" has no MS at its end and is kept.
        if (c.startsWith(QLatin1String("#")) && (c.endsWith(QLatin1String("MS")) || c.endsWith(QLatin1String("ms"))))
            continue;
        if (c == QLatin1String("PR") || c == QLatin1String("CSP1"))
            continue;
        out << c;
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(KPlcActions::Factory)

class TestPlcActions : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    FakeJob m_job;
    QMap<QString, KPlcActions::Factory> m_catalogue;
    // The registration order needs its own list, since the QMap sorts its names.
    QStringList m_order;

    // Runs the named action with the value (its default when v is null).
    void run(const QString &name, const QVariant &v = QVariant())
    {
        // A failed check returns only from run(). The calling test goes on, but it is still
        // counted as failed.
        QVERIFY2(m_catalogue.contains(name), qPrintable(name));
        // Each run builds a new action, so nothing kept in an action object passes from one run to
        // the next.
        auto a = m_catalogue.value(name)();
        // A QVariant that holds NaN is still valid, so NaN reaches the action instead of being
        // replaced by its default.
        const double param = v.isValid() ? v.toDouble() : a->param;
        a->callback(param);
    }
    // What running the action sent to the card (polls left out) and the
    // action lines it wrote.
    QStringList sentBy(const QString &name, const QVariant &v = QVariant())
    {
        // Both logs are emptied first, so the returned commands and a later plcLines() belong to
        // this run alone. If the action throws, nothing is returned and the caller has to read the
        // command log itself.
        clearMessages();
        m_sim.clearLog();
        run(name, v);
        return cardCommands(m_sim.commandLog());
    }
    // Runs the action on a thread of the pool; the text it threw, if any.
    QFuture<QString> runAsync(const QString &name, const QVariant &v = QVariant())
    {
        // Name and value are captured by copy because the caller's arguments may be gone when the
        // pool thread starts. The catch turns the thrown text into the result; left to
        // QtConcurrent it would reach the waiter as an unhandled-exception object without the
        // text. An empty result means the action returned normally.
        return QtConcurrent::run([this, name, v] {
            try {
                run(name, v);
            } catch (const QString &t) {
                return t;
            }
            return QString();
        });
    }
    // Returns false if the controller has not reported both connection states within 15 seconds.
    // The connect delay of 0 keeps the start of the test short.
    bool linkHeightController()
    {
        KHeightController *h = KHeightController::instance();
        h->setConnectDelay(0);
        h->setEnable(true);
        h->init(0);
        return waitFor([h] { return h->isConnect() && h->connectState(); }, 15000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startManager(m_sim, "card2=1;hc.homed=1", 2));
        m_sim.setClock(20);
        KUserSetting *s = KUserSetting::instance();
        // The focus tests drive the axis as far as 30.5, which must not depend on the limits set
        // for a machine.
        s->setSoftwareLimitation(false);
        s->setDaLaserOnNum(3);
        s->setDaLaserOnNum_2(0);
        // Output 5 is bit value 32 and output 6 is 64. These are the source of the *GPOUT1 values
        // 32 and 96 in the laser rows.
        s->setIoGateNumber(5);
        s->setIoRedLaserNumber(6);
        // Shows up as 80000 in the height controller's commands, a thousand times the setting.
        s->setChcJumpSpeed(80);
        QVERIFY(KLaserDevice::instance()->switchInterface(QStringLiteral("Board")));
        // The card's own numbers are 0 to 31, so EX1 covers 32 to 95 and EX2 covers 96 to 159. The
        // first number past the boards is 160.
        KIOConfiger::instance()->add(QStringLiteral("EX1"), 64);
        KIOConfiger::instance()->add(QStringLiteral("EX2"), 64);
        QVERIFY(linkHeightController());
        KPlcActions::registerDeviceActions([this](const QString &name, const KPlcActions::Factory &f) {
            m_catalogue.insert(name, f);
            m_order << name;
        });
        // From here on the actions see m_job as the job. The link reads its members at each call,
        // so a test only changes the flags and never installs the link again.
        KPlcJobLink::setLink(m_job.link());
    }

    // Runs before every data row too. The layer lists in m_job.params are not reset, so a test
    // that depends on one fills it itself.
    void init()
    {
        m_job.running = false;
        m_job.stop = false;
        m_job.layer = 2;
        m_job.layerFails = false;
        m_job.hasUnit = true;
        m_job.takeEvents();
        KHeightController::instance()->setEnable(true);
        // Takes back the time-out that focusWaitEndsOnStopAndTimeout() sets, which can be as short
        // as 300 ms and would cut off later focus moves.
        KPlcActions::setFocusWaitTimeoutMs(60000);
        clearMessages();
    }

    // ------------------------------------------------------------ the catalogue

    void catalogueNamesAndValues()
    {
        const QStringList expected{
            "开激光", "关激光", "开光闸", "关光闸", "开红光", "关红光", "设置占空比", "设置脉冲频率", "设置峰值功率",
            "切换激光器模式（QCW/CW）", "设置切割占空比", "设置切割脉冲频率", "设置切割峰值功率", "设置切割激光形式",
            "设置一级占空比", "设置一级脉冲频率", "设置一级峰值功率", "设置一级激光形式", "设置二级占空比",
            "设置二级脉冲频率", "设置二级峰值功率", "设置二级激光形式", "设置三级占空比", "设置三级脉冲频率",
            "设置三级峰值功率", "设置三级激光形式",
            "设置切割光斑直径", "设置一级光斑直径", "设置二级光斑直径", "设置三级光斑直径", "改变光斑到",
            "调整光斑（相对）", "等待光斑动作完成", "改变焦点到", "调整焦点（相对）", "设置切割焦点位置",
            "设置一级焦点位置", "设置二级焦点位置", "设置三级焦点位置", "改变焦点到（并行）", "调整焦点（相对）（并行）",
            "设置切割焦点位置（并行）", "设置一级焦点位置（并行）", "设置二级焦点位置（并行）",
            "设置三级焦点位置（并行）", "等待焦点动作完成（并行）",
            "打开气体", "关闭气体", "设置切割气压", "设置一级气压", "设置二级气压", "设置三级气压", "打开气体（并行）",
            "关闭气体（并行）", "设置切割气压（并行）", "设置一级气压（并行）", "设置二级气压（并行）",
            "设置三级气压（并行）", "等待气体动作完成（并行）",
            "跟随到切割高度", "跟随到一级高度", "跟随到二级高度", "跟随到三级高度", "定位到定高切割高度",
            "上抬到上抬高度", "一级渐进", "二级渐进", "三级渐进", "Z轴回原点", "Z轴回停靠高度", "跟随到",
            "渐进跟随到", "定高跟随到", "Z轴相对空移", "Z轴绝对空移", "设置渐进跟随速度", "Z轴停止（Hold）",
            "跟随到切割高度（并行）", "跟随到一级高度（并行）", "跟随到二级高度（并行）", "跟随到三级高度（并行）",
            "等待调高器动作完成（并行）",
            "等待某个输入口", "等待输入口1", "等待输入口2", "等待输入口3", "等待输入口4", "等待输入口5",
            "等待输入口6", "关闭所有输出口", "打开某个输出口", "打开0输出口", "打开1输出口", "打开2输出口",
            "打开3输出口", "打开4输出口", "打开5输出口", "打开6输出口", "关闭某个输出口", "关闭0输出口",
            "关闭1输出口", "关闭2输出口", "关闭3输出口", "关闭4输出口", "关闭5输出口", "关闭6输出口", "一级变频",
            "二级变频", "三级变频", "切割停留时间", "一级停留时间", "二级停留时间", "三级停留时间", "冷却点延时",
            "关光前延时", "一级停光吹气延时", "二级停光吹气延时", "三级停光吹气延时", "延时"};
        // The order is compared as well as the names, so an action that is inserted, moved or
        // renamed needs the same change in the list above.
        QCOMPARE(m_order, expected);
        QCOMPARE(KPlcActions::deviceActionNames(), expected);
        // Holds the names that show a parameter, with their defaults. A name that is absent must
        // report hasParam as false.
        const QMap<QString, double> shown{{"设置占空比", 1000}, {"设置脉冲频率", 100}, {"设置峰值功率", 100},
                                          {"改变光斑到", 1.5},   {"调整光斑（相对）", 1.5}, {"改变焦点到", 0},
                                          {"调整焦点（相对）", 0}, {"改变焦点到（并行）", 0},
                                          {"调整焦点（相对）（并行）", 0}, {"跟随到", 0}, {"Z轴相对空移", 0},
                                          {"Z轴绝对空移", 0}, {"等待某个输入口", 0}, {"打开某个输出口", 0},
                                          {"关闭某个输出口", 0}, {"延时", 0}};
        for (const QString &name : expected) {
            auto a = m_catalogue.value(name)();
            auto b = m_catalogue.value(name)();
            // Two objects from one factory must differ, or a parameter set on one step would
            // change another step of the same name.
            QVERIFY2(a.get() != b.get(), qPrintable(name));
            QCOMPARE(a->name, name);
            QCOMPARE(a->hasParam, shown.contains(name));
            // The mode switch is the odd one out: it shows no parameter yet carries a default of
            // 1000. Any other action missing from the map defaults to 0.
            const double def = name == QStringLiteral("切换激光器模式（QCW/CW）") ? 1000.0 : shown.value(name, 0.0);
            QCOMPARE(a->param, def);
        }
    }

    // ------------------------------------------------------------ effects

    void effects_data()
    {
        // The rows run in order on one machine, and the outputs keep their state from row to row.
        // Reordering them, or running a single row by its name, can change the output words they
        // expect.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("events");

        const QStringList none;
        // laser (head 0 on DA 3, shutter on output 5, red pointer on 6)
        QTest::newRow("shutter open") << "开光闸" << QVariant() << false << QStringList{"*GPOUT1=32"}
                                      << QStringList{"开光闸"} << none;
        QTest::newRow("beam on") << "开激光" << QVariant() << false << QStringList{"SPWM MODE", "SPWM OPEN"}
                                 << QStringList{"开激光"} << none;
        QTest::newRow("beam off") << "关激光" << QVariant() << false << QStringList{"SPWM CLOSE", "#3D0"}
                                  << QStringList{"关激光"} << none;
        // The shutter opened by the first row is still on, so the word is 32 + 64 = 96. Switching
        // red off again leaves 32, and closing the shutter then gives 0.
        QTest::newRow("red on") << "开红光" << QVariant() << false << QStringList{"*GPOUT1=96"}
                                << QStringList{"开红光"} << none;
        QTest::newRow("red off") << "关红光" << QVariant() << false << QStringList{"*GPOUT1=32"}
                                 << QStringList{"关红光"} << none;
        QTest::newRow("shutter closed") << "关光闸" << QVariant() << false << QStringList{"SPWM CLOSE", "*GPOUT1=0"}
                                        << QStringList{"关光闸"} << none;
        // A tenth of the value goes out on DA 3: 50 is sent as 5.000000, and the layer's 40
        // further down as 4.000000.
        QTest::newRow("power from the step") << "设置峰值功率" << QVariant(50.0) << false
                                             << QStringList{"#3D5.000000"} << QStringList{"设置峰值功率：50.000000"}
                                             << none;
        // Setting the duty sends nothing by itself. The value goes to the card with the next
        // beam-on, which laserValuesReachTheSource() checks.
        QTest::newRow("duty at its default") << "设置占空比" << QVariant() << false << none
                                             << QStringList{"设置占空比：1000.000000"} << none;
        // A value that is no finite number is refused with its own log line, and nothing is sent.
        // The three setters are covered with NaN, minus infinity and infinity.
        QTest::newRow("power NaN") << "设置峰值功率" << QVariant(kNaN) << false << none
                                   << QStringList{"设置峰值功率：数值无效，未设置"} << none;
        QTest::newRow("duty -inf") << "设置占空比" << QVariant(-kInf) << false << none
                                   << QStringList{"设置占空比：数值无效，未设置"} << none;
        QTest::newRow("frequency inf") << "设置脉冲频率" << QVariant(kInf) << false << none
                                       << QStringList{"设置脉冲频率：数值无效，未设置"} << none;
        // Takes its value from laserPower1 at layer 2, so it needs a running job. The log shows
        // the layer's 40, not the tenth that is sent.
        QTest::newRow("power of the layer, stage 1") << "设置一级峰值功率" << QVariant() << true
                                                     << QStringList{"#3D4.000000"}
                                                     << QStringList{"设置一级峰值功率：40.000000"} << none;
        QTest::newRow("mode placeholder") << "切换激光器模式（QCW/CW）" << QVariant() << false << none
                                          << QStringList{"切换激光器模式（QCW/CW）（暂不支持）"} << none;
        QTest::newRow("form placeholder") << "设置二级激光形式" << QVariant() << true << none
                                          << QStringList{"设置二级激光形式（暂不支持）"} << none;
        QTest::newRow("spot placeholder drops (相对)") << "调整光斑（相对）" << QVariant() << false << none
                                                       << QStringList{"调整光斑（暂不支持）"} << none;

        // outputs by system-wide number: 0..31 the card's, then 64 a board
        QTest::newRow("output 3 on") << "打开3输出口" << QVariant() << false << QStringList{"*GPOUT1=8"}
                                     << QStringList{"打开3输出口"} << none;
        QTest::newRow("output 3 off") << "关闭3输出口" << QVariant() << false << QStringList{"*GPOUT1=0"}
                                      << QStringList{"关闭3输出口"} << none;
        // The fraction is cut off, not rounded: 5.9 gives output 5, bit value 32. Rounding would
        // have switched output 6 and sent 64.
        QTest::newRow("output 5.9 truncated") << "打开某个输出口" << QVariant(5.9) << false
                                              << QStringList{"*GPOUT1=32"} << QStringList{"打开5输出口"} << none;
        // 40 - 32 = 8, so this is point 8 of the first board, in its low word with bit value 256.
        QTest::newRow("board 1 low word") << "打开某个输出口" << QVariant(40.0) << false
                                          << QStringList{"*L32EXOUT1=256"} << QStringList{"打开40输出口"} << none;
        // The number is 129. Taking off the card's 32 and the first board's 64 leaves 33 on the
        // second board, which is bit 1 of the high word, value 2.
        QTest::newRow("board 2 high word") << "打开某个输出口" << QVariant(32.0 + 64 + 33) << false
                                           << QStringList{"*H24EXOUT2=2"} << QStringList{"打开129输出口"} << none;
        // A whole number that no board has keeps its value in the log line, but nothing is sent.
        QTest::newRow("past the boards") << "打开某个输出口" << QVariant(32.0 + 128) << false << none
                                         << QStringList{"打开160输出口"} << none;
        // NaN, a negative number and one too large for an int all end as -1 and send nothing. The
        // action has to test the range before it converts, because converting NaN or 1e300 to int
        // is undefined in C++.
        QTest::newRow("output NaN") << "打开某个输出口" << QVariant(kNaN) << false << none
                                    << QStringList{"打开-1输出口"} << none;
        QTest::newRow("output -3") << "关闭某个输出口" << QVariant(-3.0) << false << none
                                   << QStringList{"关闭-1输出口"} << none;
        QTest::newRow("output huge") << "打开某个输出口" << QVariant(1e300) << false << none
                                     << QStringList{"打开-1输出口"} << none;
        // One command clears the card's word and two clear each board, so the expected list grows
        // with the boards added in initTestCase().
        QTest::newRow("all outputs off") << "关闭所有输出口" << QVariant() << false
                                         << QStringList{"*GPOUT1=0", "*L32EXOUT1=0", "*H24EXOUT1=0", "*L32EXOUT2=0",
                                                        "*H24EXOUT2=0"}
                                         << QStringList{"关闭所有输出口"} << none;

        // height controller on card 2 (speed: chcJumpSpeed 80)
        QTest::newRow("follow at 1.5") << "跟随到" << QVariant(1.5) << false << QStringList{"2:17;1500;80000;"}
                                       << QStringList{"跟随到：1.500000"} << QStringList{"wait idle"};
        // Heights are sent in thousandths: 3 from nozzleHeight1 becomes 3000. The plain form then
        // waits for the controller, which the event shows.
        QTest::newRow("follow at stage 1 height") << "跟随到一级高度" << QVariant() << true
                                                  << QStringList{"2:17;3000;80000;"}
                                                  << QStringList{"跟随到一级高度：3.000000"}
                                                  << QStringList{"wait idle"};
        QTest::newRow("follow parallel: no wait") << "跟随到切割高度（并行）" << QVariant() << true
                                                  << QStringList{"2:17;1000;80000;"}
                                                  << QStringList{"跟随到切割高度（并行）：1.000000"} << none;
        // completes the parallel follow just before
        QTest::newRow("wait for the controller") << "等待调高器动作完成（并行）" << QVariant() << true << none
                                                 << QStringList{"等待调高器动作完成（并行）：0.000000"}
                                                 << QStringList{"wait idle"};
        // The lift height is stored as a positive number and sent with its sign turned round: 10
        // gives -10000. The relative step further down sends its sign unchanged.
        QTest::newRow("lift") << "上抬到上抬高度" << QVariant() << true << QStringList{"2:11;-10000;80000;"}
                              << QStringList{"上抬到上抬高度：10.000000"} << none;
        // The step is the stage's height less the height of the stage below it: 3 - 1 = 2, sent as
        // 2000.
        QTest::newRow("progressive 1") << "一级渐进" << QVariant() << true << QStringList{"2:11;2000;80000;"}
                                       << QStringList{"一级渐进：2.000000"} << none;
        // Here the stage below is higher, so the step is negative: 2.5 - 4 = -1.5, sent as -1500
        // in the same direction as a lift.
        QTest::newRow("progressive 3") << "三级渐进" << QVariant() << true << QStringList{"2:11;-1500;80000;"}
                                       << QStringList{"三级渐进：-1.500000"} << none;
        // With no height of its own the action uses 0. It sends the follow command first and then
        // the same command as the hold action, and it notes no wait.
        QTest::newRow("fixed height without value") << "定位到定高切割高度" << QVariant() << true
                                                    << QStringList{"2:17;0;80000;", "2:11;0;0;"}
                                                    << QStringList{"定位到定高切割高度：0.000000"} << none;
        QTest::newRow("home") << "Z轴回原点" << QVariant() << false << QStringList{"2:0;"}
                              << QStringList{"Z轴回原点：0.000000"} << none;
        QTest::newRow("park") << "Z轴回停靠高度" << QVariant() << false << QStringList{"2:3;80000;"}
                              << QStringList{"Z轴回停靠高度：0.000000"} << none;
        QTest::newRow("relative step") << "Z轴相对空移" << QVariant(-2.0) << false
                                       << QStringList{"2:11;-2000;80000;"} << QStringList{"Z轴相对空移：-2.000000"}
                                       << none;
        QTest::newRow("hold") << "Z轴停止（Hold）" << QVariant() << false << QStringList{"2:11;0;0;"}
                              << QStringList{"Z轴停止（Hold）：0.000000"} << none;
        // Unlike the laser setters this one logs the value itself, as nan. Neither a command nor a
        // wait follows.
        QTest::newRow("follow NaN sends nothing") << "跟随到" << QVariant(kNaN) << false << none
                                                  << QStringList{"跟随到：nan"} << none;
        // The action does nothing even with a value and a running job, so all three expected lists
        // are empty.
        QTest::newRow("empty action") << "渐进跟随到" << QVariant(3.0) << true << none << none << none;

        // delays
        QTest::newRow("dwell of the layer") << "一级停留时间" << QVariant() << true << none
                                            << QStringList{"一级停留时间：250.000000"} << QStringList{"sleep 250"};
        QTest::newRow("laser-off delay") << "关光前延时" << QVariant() << true << none
                                         << QStringList{"关光前延时：70.000000"} << QStringList{"sleep 70"};
        // In a run the cooling delay goes through the job's sleep, hence the event. Outside one it
        // waits by itself, as coolingDelayOutsideARunEndsOnStop() shows.
        QTest::newRow("cooling point in a run") << "冷却点延时" << QVariant(30.0) << true << none
                                                << QStringList{"冷却点延时：30.000000"} << QStringList{"sleep 30"};
        QTest::newRow("cooling point default") << "冷却点延时" << QVariant() << false << none
                                               << QStringList{"冷却点延时：0.000000"} << none;
        // The free delay lasts only as long as a job runs, so these 100 seconds must end at once.
        // A plain sleep would hold up the test for the whole time.
        QTest::newRow("free delay outside a job") << "延时" << QVariant(100000.0) << false << none
                                                  << QStringList{"延时：100000.000000"} << none;
        // NaN counts as no delay although the job runs; otherwise the wait could go on until the
        // job ended.
        QTest::newRow("free delay NaN") << "延时" << QVariant(kNaN) << true << none << QStringList{"延时：nan"}
                                        << none;
        QTest::newRow("frequency placeholder") << "二级变频" << QVariant() << true << none
                                               << QStringList{"二级变频（暂不支持）"} << none;
    }

    void effects()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(bool, running);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, events);
        using P = KProcessParameterData;
        // The heights 1, 3, 4 and 2.5 all differ, and so do the differences between neighbouring
        // stages. An action that takes the wrong stage therefore sends a number the rows do not
        // expect.
        P &p = m_job.params;
        p.laserPower1 = layerList(40);
        p.nozzleHeight = layerList(1);
        p.nozzleHeight1 = layerList(3);
        p.nozzleHeight2 = layerList(4);
        p.nozzleHeight3 = layerList(2.5);
        p.liftHeight = layerList(10);
        p.stopTime1 = layerList(250);
        p.laserOffDelay = layerList(70);
        m_job.running = running;
        // in a run the hooks go on the job's thread, inside its frame
        std::unique_ptr<KPLCManager::JobFrame> frame;
        // The frame is held by a pointer declared outside the condition, so it lasts until the
        // function ends and covers the call of the action. It is released on an early return as
        // well.
        if (running)
            frame = std::make_unique<KPLCManager::JobFrame>();
        const QStringList sent = sentBy(name, value);
        QString missing;
        QVERIFY2(inOrder(sent, commands, &missing), qPrintable(missing + " not in " + sent.join(", ")));
        // inOrder() accepts any log when nothing is expected, so a row without commands needs this
        // exact comparison.
        if (commands.isEmpty())
            QCOMPARE(sent, QStringList());
        QCOMPARE(plcLines(), lines);
        QCOMPARE(m_job.takeEvents(), events);
        // Catches a command with a wrong spelling, which the simulator would not recognise and
        // inOrder() would pass over.
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    void laserValuesReachTheSource()
    {
        KLaserDevice *d = KLaserDevice::instance();
        run("开光闸");
        run("设置占空比", 60.0);
        run("设置脉冲频率", 5000.7);
        QCOMPARE(d->duty(), 60.0);
        QCOMPARE(d->freq(), 5000.7);
        QString missing;
        // The device keeps the frequency as 5000.7, but the command carries the whole number 5000
        // and the duty with two decimals. Both values set earlier first reach the card here.
        QVERIFY(inOrder(sentBy("开激光"), {"SPWM 5000,60.00", "SPWM OPEN"}, &missing));
        QSignalSpy gate(d, &KLaserDevice::laserGateChanged);
        // the same state again: no change signal, the shutter is still sent
        QVERIFY(sentBy("开光闸").contains("*GPOUT1=32"));
        QCOMPARE(gate.count(), 0);
        run("关光闸");
        // With the shutter closed a beam-on must not open the beam: the card gets the close
        // command and the device stays off.
        QVERIFY(inOrder(sentBy("开激光"), {"SPWM CLOSE"}, &missing));
        QVERIFY(!d->isLaserOn());
    }

    void gasOnOffAndPressures()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setIoNormalAirOn(10);
        // The other gas outputs are set to -1, so output 10 is the only one left and its bit alone
        // tells whether gas is on. The braced list is deduced to one type, so the setters in it
        // must share a signature.
        for (auto set : {&KUserSetting::setIoOxygenOn, &KUserSetting::setIoNitrogenOn,
                         &KUserSetting::setIoHighpreNormalAirOn, &KUserSetting::setIoHighpreOxygenOn,
                         &KUserSetting::setIoHighpreNitrogenOn, &KUserSetting::setIoLowpreOn,
                         &KUserSetting::setIoHighpreOn, &KUserSetting::setIoAirOn})
            (s->*set)(-1);
        KAirDevice *air = KAirDevice::instance();
        QVERIFY(air->switchInterface(QStringLiteral("Board")));
        air->setCurrentAirType(0);
        m_job.params.airPressure1 = layerList(6.5);
        // Both lists hold the same 6.5, which makes the cutting pressure further down a repeat of
        // the stage 1 pressure.
        m_job.params.airPressure = layerList(6.5);
        m_job.running = true;
        run("打开气体");
        QVERIFY(air->isAirOn());
        // Output 10 is bit value 1024 in the card's output word. Only this bit is tested, since
        // other outputs may still be on from earlier tests.
        QVERIFY(m_sim.query("*GPOUT1").trimmed().toInt() & (1 << 10));
        QSignalSpy pre(air, &KAirDevice::airPreChanged);
        clearMessages();
        run("设置一级气压");
        QCOMPARE(air->airPre(), 6.5);
        QCOMPARE(pre.count(), 1);
        QCOMPARE(plcLines(), QStringList{"设置一级气压：6.500000"});
        // the same value: no change signal, still applied
        run("设置切割气压（并行）");
        run("等待气体动作完成（并行）");
        QCOMPARE(pre.count(), 1);
        run("关闭气体（并行）");
        QVERIFY(!air->isAirOn());
        QCOMPARE(m_sim.query("*GPOUT1").trimmed().toInt() & (1 << 10), 0);
        // Opening and closing the gas needs no layer, so it must work without a job too. The
        // pressure actions are refused there.
        m_job.running = false;
        run("打开气体（并行）");
        QVERIFY(air->isAirOn());
        run("关闭气体");
        QVERIFY(!air->isAirOn());
    }

    // ------------------------------------------------------------ refusals

    void refusedOutsideACuttingRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("hasUnit");
        // These actions refuse to run without a current cut unit. The list also holds the wait for
        // the height controller, although that reads no value of the layer.
        const QStringList parameterActions{
            "设置切割占空比", "设置切割脉冲频率", "设置切割峰值功率", "设置一级占空比", "设置一级脉冲频率",
            "设置一级峰值功率", "设置二级占空比", "设置二级脉冲频率", "设置二级峰值功率", "设置三级占空比",
            "设置三级脉冲频率", "设置三级峰值功率", "设置切割焦点位置", "设置一级焦点位置", "设置二级焦点位置",
            "设置三级焦点位置", "设置切割焦点位置（并行）", "设置一级焦点位置（并行）", "设置二级焦点位置（并行）",
            "设置三级焦点位置（并行）", "设置切割气压", "设置一级气压", "设置二级气压", "设置三级气压",
            "设置切割气压（并行）", "设置一级气压（并行）", "设置二级气压（并行）", "设置三级气压（并行）",
            "跟随到切割高度", "跟随到一级高度", "跟随到二级高度", "跟随到三级高度", "定位到定高切割高度",
            "上抬到上抬高度", "一级渐进", "二级渐进", "三级渐进", "跟随到切割高度（并行）", "跟随到一级高度（并行）",
            "跟随到二级高度（并行）", "跟随到三级高度（并行）", "等待调高器动作完成（并行）", "切割停留时间",
            "一级停留时间", "二级停留时间", "三级停留时间", "关光前延时", "一级停光吹气延时", "二级停光吹气延时",
            "三级停光吹气延时"};
        // Each name gives two rows that lack one condition each: no running job, or a job without
        // a current cut unit. Either one is enough for a refusal.
        for (const QString &n : parameterActions) {
            QTest::newRow(qPrintable(n + " idle")) << n << false << true;
            QTest::newRow(qPrintable(n + " no unit")) << n << true << false;
        }
    }

    void refusedOutsideACuttingRun()
    {
        QFETCH(QString, name);
        QFETCH(bool, running);
        QFETCH(bool, hasUnit);
        m_job.running = running;
        m_job.hasUnit = hasUnit;
        // A pressure or power change could alter the device without sending anything to the card,
        // so the signals are watched besides the command log.
        QSignalSpy power(KLaserDevice::instance(), &KLaserDevice::powerChanged);
        QSignalSpy pre(KAirDevice::instance(), &KAirDevice::airPreChanged);
        QCOMPARE(sentBy(name), QStringList());
        QCOMPARE(plcLines(), QStringList{QStringLiteral("禁止在未切割过程中调用PLC：\"%1\"").arg(name)});
        QCOMPARE(m_job.takeEvents(), QStringList());
        QCOMPARE(power.count(), 0);
        QCOMPARE(pre.count(), 0);
    }

    void heightControllerChecksComeFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("line");
        // The list mixes actions that need a cutting run with others that do not. With no job
        // running, the line must still be the height controller's and not the refusal outside a
        // run.
        for (const char *n : {"Z轴回原点", "跟随到", "Z轴绝对空移", "跟随到二级高度", "等待调高器动作完成（并行）"}) {
            const QString name = QString::fromUtf8(n);
            QTest::newRow(qPrintable(name + " disabled"))
                << name << false << QStringLiteral("调高器未打开，无法使用PLC过程：\"%1\"").arg(name);
            QTest::newRow(qPrintable(name + " silent"))
                << name << true << QStringLiteral("调高器未链接，无法使用PLC过程：\"%1\"").arg(name);
        }
    }

    void heightControllerChecksComeFirst()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(QString, line);
        KHeightController *h = KHeightController::instance();
        m_job.running = false; // the run test comes after these checks
        h->setEnable(enabled);
        // A time-out of 0 makes the link count as lost while the simulated controller stays
        // connected, so nothing has to be linked again afterwards.
        const int link = h->ConnTimeOut();
        if (enabled)
            h->setConnTimeOut(0);
        const QStringList sent = sentBy(name, 1.0);
        // Put back before the checks, because a failed check leaves the function at once and later
        // tests would find the controller unusable.
        h->setConnTimeOut(link);
        h->setEnable(true);
        // Commands for the height controller go to card 2 and start with "2:". Other card traffic
        // is not judged here.
        for (const QString &c : sent)
            QVERIFY2(!c.startsWith(QLatin1String("2:")) || c == QLatin1String("2:5;"), qPrintable(c));
        QCOMPARE(plcLines(), QStringList{line});
        QCOMPARE(m_job.takeEvents(), QStringList());
    }

    // The waits for the controller's finish of a lift, a park or a homing
    // end on the operator's stop outside a job and on the job's stop in one.
    void heightWaitsEndOnStop_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("delay");
        QTest::addColumn<bool>("inJob");
        QTest::addColumn<double>("usual"); // the simulated controller's own delay
        QTest::newRow("park, operator") << "Z轴回停靠高度" << QByteArray("lift") << false << 300.0;
        QTest::newRow("home, operator") << "Z轴回原点" << QByteArray("home") << false << 1000.0;
        QTest::newRow("lift, job") << "上抬到上抬高度" << QByteArray("move") << true << 200.0;
        QTest::newRow("progressive, job") << "二级渐进" << QByteArray("move") << true << 200.0;
    }

    void heightWaitsEndOnStop()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, delay);
        QFETCH(bool, inJob);
        QFETCH(double, usual);
        m_job.params.liftHeight = layerList(10);
        m_job.params.nozzleHeight1 = layerList(1);
        m_job.params.nozzleHeight2 = layerList(2);
        m_job.running = inJob;
        // Puts the controller's finish off by 3600000 ms, an hour, so that within the 30 seconds
        // allowed below only a stop can end the wait.
        QCOMPARE(m_sim.hcDelay(delay, 3600000), 0);
        QFuture<QString> f = QtConcurrent::run([this, name] {
            try {
                run(name);
            } catch (const QString &t) {
                return t;
            }
            return QString();
        });
        QTest::qWait(200);
        QVERIFY(!f.isFinished());
        // The stop is raised again at each poll until the action has ended, so the test does not
        // depend on the moment at which the wait begins to listen.
        QVERIFY(waitFor(
            [&] {
                if (inJob)
                    m_job.stop = true;
                else
                    KPlcActions::interruptWaits();
                return f.isFinished();
            },
            30000));
        // The usual delay is restored before the results are compared, or a failed comparison
        // would leave the controller an hour slow for the tests that follow.
        m_sim.hcDelay(delay, usual);
        QCOMPARE(f.result(), QStringLiteral("切割停止：跟随等待时停止"));
        // The action line is written only after a wait that ran to its end, so a stopped one
        // leaves none.
        QVERIFY(plcLines().isEmpty());
        // the controller is left where it is: a later move still works
        m_job.stop = false;
        m_job.running = false;
        QString missing;
        QVERIFY(inOrder(sentBy("Z轴停止（Hold）"), {"2:11;0;0;"}, &missing));
    }

    // ------------------------------------------------------------ the current layer

    void layerValuesOutsideTheListsAreNotApplied_data()
    {
        // layerList() fills the indexes 0 to 19, so 20 is the first one past the end. The largest
        // int would overflow if the check added 1 to it.
        QTest::addColumn<int>("layer");
        QTest::newRow("past the lists") << 20;
        QTest::newRow("negative") << -1;
        QTest::newRow("huge") << std::numeric_limits<int>::max();
    }

    void layerValuesOutsideTheListsAreNotApplied()
    {
        QFETCH(int, layer);
        m_job.running = true;
        m_job.layer = layer;
        // Valid values for the 20 layers are in place, so only the layer number can be the reason
        // for the refusal.
        m_job.params.laserPower = layerList(40);
        QSignalSpy power(KLaserDevice::instance(), &KLaserDevice::powerChanged);
        QCOMPARE(sentBy("设置切割峰值功率"), QStringList());
        QCOMPARE(power.count(), 0);
        // The line shows the layer number as the job gave it, -1 included, with nothing added for
        // counting from 1.
        QCOMPARE(plcLines(),
                 QStringList{QStringLiteral("第%1层没有该参数，无法使用PLC过程：\"设置切割峰值功率\"").arg(layer)});
    }

    // A failed lookup of the current layer must not fall back to another
    // layer's values: nothing is applied, the job is stopped with the reason
    // and the hook does not go on.
    void failedLayerLookupStopsTheJob_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("jobThread");
        QTest::newRow("power, job thread") << "设置切割峰值功率" << true;
        QTest::newRow("power, other thread") << "设置切割峰值功率" << false;
        QTest::newRow("gas pressure") << "设置一级气压" << false;
        QTest::newRow("follow height") << "跟随到一级高度" << true;
        QTest::newRow("dwell") << "切割停留时间" << false;
    }

    void failedLayerLookupStopsTheJob()
    {
        QFETCH(QString, name);
        QFETCH(bool, jobThread);
        m_job.running = true;
        // a job thread runs its hooks inside the job's frame
        std::unique_ptr<KPLCManager::JobFrame> frame;
        if (jobThread)
            frame = std::make_unique<KPLCManager::JobFrame>();
        m_job.layerFails = true;
        // Every layer has a value in these lists, so falling back to any layer would apply
        // something and show up as a command, a signal or a log line.
        for (auto *l : {&m_job.params.laserPower, &m_job.params.airPressure1, &m_job.params.nozzleHeight1,
                        &m_job.params.stopTime})
            *l = layerList(7, 1);
        QSignalSpy power(KLaserDevice::instance(), &KLaserDevice::powerChanged);
        QSignalSpy pre(KAirDevice::instance(), &KAirDevice::airPreChanged);
        QString thrown;
        QStringList sent;
        try {
            sent = sentBy(name);
        } catch (const QString &t) {
            thrown = t;
            // The exception left sentBy() before it could return, so the command log is read here
            // in the same filtered form.
            sent = cardCommands(m_sim.commandLog());
        }
        QVERIFY(thrown.contains(QStringLiteral("计算超时")));
        QVERIFY(thrown.contains(name));
        QCOMPARE(sent, QStringList());
        QCOMPARE(power.count(), 0);
        QCOMPARE(pre.count(), 0);
        QVERIFY(plcLines().isEmpty());
        const QStringList events = m_job.takeEvents();
        // On the job's own thread the exception is enough to end the job, and stopJob is not
        // called. On another thread the job would not notice it, so stopJob has to be called with
        // the same text.
        QCOMPARE(events, jobThread ? QStringList() : QStringList{QStringLiteral("stop job: ") + thrown});
    }

    // ------------------------------------------------------------ focus moves

    void relativeFocusAddsToTheEndOfTheMoveBefore()
    {
        KMotionManager *mm = KMotionManager::instance();
        const int z = mm->getZAxisNum();
        // Gives the axis a known start, so the result below can be told apart: 30 + 0.5 = 30.5 if
        // the step adds to the target of the move under way, about 2.5 if it added to the position
        // where that move began.
        run("改变焦点到", 2.0);
        QVERIFY(mm->waitAxis(z, 10000));
        QVERIFY(std::fabs(mm->realCurrentZ() - 2.0) < 1e-3);
        // a long move is still under way when the relative step comes
        run("改变焦点到（并行）", 30.0);
        clearMessages();
        run("调整焦点（相对）", 0.5);
        QVERIFY2(std::fabs(mm->realCurrentZ() - 30.5) < 1e-3, qPrintable(QString::number(mm->realCurrentZ())));
        QCOMPARE(plcLines(), QStringList{"调整焦点（相对）：0.500000"});
        QVERIFY(mm->waitAxis(z, 10000));
    }

    void focusStageOfTheLayer()
    {
        KMotionManager *mm = KMotionManager::instance();
        m_job.running = true;
        m_job.params.focusHeight2 = layerList(-1.25);
        run("设置二级焦点位置");
        // The plain form returns only when the axis has arrived, so the position can be read at
        // once. Adding 1.25 gives zero at the target of -1.25.
        QVERIFY2(std::fabs(mm->realCurrentZ() + 1.25) < 1e-3, qPrintable(QString::number(mm->realCurrentZ())));
        QCOMPARE(plcLines(), QStringList{"设置二级焦点位置：-1.250000"});
    }

    // With the motion buffer open the focus goes through it: the plain form
    // returns once the buffer is idle again, the parallel one at once, and
    // the wait action waits on the axis.
    void focusThroughTheBuffer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("log");
        QTest::newRow("absolute") << "改变焦点到" << QVariant(4.0) << false << "$G00Z4.000000|G04D0|"
                                  << "改变焦点到：4.000000";
        QTest::newRow("stage 1, parallel") << "设置一级焦点位置（并行）" << QVariant() << true << "$G00Z3.000000|G04D0|"
                                           << "设置一级焦点位置（并行）：3.000000";
        QTest::newRow("parallel absolute") << "改变焦点到（并行）" << QVariant(6.5) << false << "$G00Z6.500000|G04D0|"
                                           << "改变焦点到（并行）：6.500000";
    }

    void focusThroughTheBuffer()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(bool, running);
        QFETCH(QString, line);
        QFETCH(QString, log);
        // Switched on for this test only and switched off again before the checks, so that a
        // failed check does not carry it into other tests.
        KUserSetting::instance()->setEnableGlobleFocus(true);
        KMotorBuffer *buffer = KMotorBuffer::instance();
        buffer->resetZCache();
        buffer->openBuffer();
        buffer->bufferRun();
        QVERIFY(buffer->isMoterBufferOn());
        m_job.running = running;
        m_job.params.focusHeight1 = layerList(3);
        const QStringList sent = sentBy(name, value);
        // Read before the wait action below, because after that wait an idle buffer would no
        // longer prove that the plain form had waited itself.
        const bool idleAfter = KMotionManager::instance()->isBufferIdle();
        run("等待焦点动作完成（并行）");
        buffer->closeBuffer();
        KUserSetting::instance()->setEnableGlobleFocus(false);
        bool found = false;
        for (const QString &c : sent)
            found = found || c.endsWith(line);
        QVERIFY2(found, qPrintable(sent.join(", ")));
        // The parallel forms are left out: a short move may or may not be finished when they
        // return, so either state is right.
        if (!name.endsWith(QStringLiteral("（并行）")))
            QVERIFY(idleAfter);
        QCOMPARE(plcLines().value(0), log);
        QCOMPARE(plcLines().value(1), QStringLiteral("等待焦点动作完成（并行）"));
    }

    void focusTargetsThatAreNoNumberMoveNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::newRow("absolute NaN") << "改变焦点到" << kNaN;
        QTest::newRow("absolute inf") << "改变焦点到（并行）" << kInf;
        QTest::newRow("relative -inf") << "调整焦点（相对）" << -kInf;
        QTest::newRow("relative NaN parallel") << "调整焦点（相对）（并行）" << kNaN;
    }

    void focusTargetsThatAreNoNumberMoveNothing()
    {
        QFETCH(QString, name);
        QFETCH(double, value);
        const QStringList sent = sentBy(name, value);
        // Other commands may still be in the log, so the test looks for the one that would start a
        // move instead of asking for an empty log.
        for (const QString &c : sent)
            QVERIFY2(!c.contains(QStringLiteral("j=")), qPrintable(c));
        QCOMPARE(plcLines(), QStringList{name + QStringLiteral("：焦点位置无效，未移动")});
    }

    // A focus wait on a hook outside a job (the GUI thread) ends on the
    // operator's stop and on its time-out.
    void focusWaitEndsOnStopAndTimeout_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("stop") << true << "等待时停止";
        QTest::newRow("time-out") << false << "焦点等待超时";
    }

    void focusWaitEndsOnStopAndTimeout()
    {
        QFETCH(bool, stop);
        QFETCH(QString, thrown);
        KMotionManager *mm = KMotionManager::instance();
        const int z = mm->getZAxisNum();
        // The axis never reports that it is in position, so the wait cannot end by itself. The
        // return of 0 shows that the simulator took the fault.
        QCOMPARE(m_sim.motorFault(z, "never_in_position", 1), 0);
        // The stop row gets 600 seconds, far beyond the 30 allowed below, so only the stop can end
        // it. The other row gets 300 ms and no stop.
        KPlcActions::setFocusWaitTimeoutMs(stop ? 600000 : 300);
        std::atomic<bool> started{false};
        QFuture<QString> f = QtConcurrent::run([this, &started] {
            started = true;
            try {
                run("等待焦点动作完成（并行）");
            } catch (const QString &t) {
                return t;
            }
            return QString();
        });
        // Without this the first stop calls could come before the pool thread has even begun.
        QVERIFY(waitFor([&] { return started.load(); }));
        // the operator's stop, repeated until the wait has seen one
        QVERIFY(waitFor(
            [&] {
                if (stop)
                    KPlcActions::interruptWaits();
                return f.isFinished();
            },
            30000));
        // Cleared before the checks, or a failure here would make every later focus move hang
        // until its time-out.
        m_sim.motorFault(z, "never_in_position", 0);
        QCOMPARE(f.result(), thrown);
        QVERIFY(plcLines().isEmpty());
    }

    void focusWaitInAJobEndsOnTheJobsStop()
    {
        KMotionManager *mm = KMotionManager::instance();
        const int z = mm->getZAxisNum();
        QCOMPARE(m_sim.motorFault(z, "never_in_position", 1), 0);
        m_job.running = true;
        QFuture<QString> f = QtConcurrent::run([this] {
            try {
                run("改变焦点到", 1.0);
            } catch (const QString &t) {
                return t;
            }
            return QString();
        });
        QTest::qWait(200);
        // In a job the action listens to the job's own stop flag, so one store is enough and
        // interruptWaits() is not needed.
        m_job.stop = true;
        QVERIFY(waitFor([&] { return f.isFinished(); }, 30000));
        m_sim.motorFault(z, "never_in_position", 0);
        QCOMPARE(f.result(), QStringLiteral("等待时停止"));
    }

    // ------------------------------------------------------------ input waits

    void inputWaits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("line");
        QTest::newRow("input 3") << "等待输入口3" << 0.0 << QByteArray("GPRIN1") << (1 << 3) << "等待输入口3";
        // Input numbers are cut off like output numbers: 7.9 waits for input 7, bit value 128.
        QTest::newRow("input 7") << "等待某个输入口" << 7.9 << QByteArray("GPRIN1") << (1 << 7) << "等待7输入口";
        // input 40 is pin 8 of extension board 1, not pin 8 of the card
        QTest::newRow("board 1 input") << "等待某个输入口" << 40.0 << QByteArray("L32EXRIN1") << (1 << 8)
                                       << "等待40输入口";
        // The number is 129, the same split as for the outputs: 129 - 32 - 64 = 33, which is bit 1
        // of the second board's high word.
        QTest::newRow("board 2 high input") << "等待某个输入口" << 32.0 + 64 + 32 + 1 << QByteArray("H24EXRIN2")
                                            << (1 << 1) << "等待129输入口";
    }

    void inputWaits()
    {
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(QByteArray, word);
        QFETCH(int, bits);
        QFETCH(QString, line);
        // the card's own input of the same bit is on: it must not end the wait
        m_sim.setInput("GPRIN1", word == "GPRIN1" ? 0 : bits);
        m_job.running = true;
        std::atomic<bool> done{false};
        QFuture<void> f = QtConcurrent::run([&] {
            run(name, value);
            done = true;
        });
        // The 400 ms give the action time to look at its input several times, so a wait that
        // watches the wrong word would have ended by now.
        QTest::qWait(400);
        QVERIFY(!done.load());
        QCOMPARE(m_sim.setInput(word, bits), 0);
        QVERIFY(waitFor([&] { return done.load(); }, 30000));
        f.waitForFinished();
        // Both words are cleared for the next row, whose wait would otherwise find its input
        // already on.
        m_sim.setInput(word, 0);
        m_sim.setInput("GPRIN1", 0);
        QCOMPARE(plcLines(), QStringList{line});
    }

    // The wait ends with the job; a stop request ends the hook with it, so
    // that the steps after the wait do not run on a stopped job.
    void inputWaitEnds_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("stopLater");
        QTest::addColumn<bool>("endLater");
        QTest::addColumn<QString>("thrown");
        // Without a job the wait returns at once, even with the input off. If the job ends later
        // the wait also returns normally; only a stop request throws.
        QTest::newRow("no job: at once") << false << false << false << QString();
        QTest::newRow("stop request") << true << true << false << "等待时停止";
        QTest::newRow("job ends") << true << false << true << QString();
    }

    void inputWaitEnds()
    {
        QFETCH(bool, running);
        QFETCH(bool, stopLater);
        QFETCH(bool, endLater);
        QFETCH(QString, thrown);
        m_sim.setInput("GPRIN1", 0);
        m_job.running = running;
        // It does not matter whether the flag changes before or after the pool thread reaches the
        // wait: either order must give the same result.
        QFuture<QString> f = runAsync("等待输入口2");
        if (stopLater)
            m_job.stop = true;
        if (endLater)
            m_job.running = false;
        QVERIFY(waitFor([&] { return f.isFinished(); }, 30000));
        QCOMPARE(f.result(), thrown);
        // The line is there even when the wait threw, so this action logs before it waits. The
        // focus and controller waits log only after a wait that was completed.
        QCOMPARE(plcLines(), QStringList{"等待输入口2"});
    }

    // ------------------------------------------------------------ delays

    void freeDelayEndsWithTheJob_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("job no longer runs") << false << QString();
        QTest::newRow("stop request") << true << "等待时停止";
    }

    void freeDelayEndsWithTheJob()
    {
        QFETCH(bool, stop);
        QFETCH(QString, thrown);
        m_job.running = true;
        // 1e9 ms is more than eleven days, so only the job's end or its stop can finish the delay
        // within the test.
        QFuture<QString> f = runAsync("延时", 1e9);
        QTest::qWait(100);
        QVERIFY(!f.isFinished());
        if (stop)
            m_job.stop = true;
        else
            m_job.running = false;
        QVERIFY(waitFor([&] { return f.isFinished(); }, 30000));
        QCOMPARE(f.result(), thrown);
        // Written before the delay begins, so it appears in both rows and shows the full length
        // asked for, not the time waited.
        QCOMPARE(plcLines(), QStringList{"延时：1000000000.000000"});
    }

    // Outside a run the cooling delay is a plain wait that the operator's
    // stop ends, with the rest of the hook.
    void coolingDelayOutsideARunEndsOnStop()
    {
        // 1e12 ms is over thirty years and does not fit a 32-bit count of milliseconds, so a delay
        // that overflowed could end early and fail the check after 100 ms.
        QFuture<QString> f = runAsync("冷却点延时", 1e12);
        QTest::qWait(100);
        QVERIFY(!f.isFinished());
        QVERIFY(waitFor(
            [&] {
                KPlcActions::interruptWaits();
                return f.isFinished();
            },
            30000));
        QCOMPARE(f.result(), QStringLiteral("等待时停止"));
        // The cooling delay logs only once it is over, unlike the free delay, so nothing is
        // written when it is stopped.
        QVERIFY(plcLines().isEmpty());
    }

    void stopDuringADwellEndsTheHook()
    {
        m_job.running = true;
        m_job.stop = true;
        m_job.params.stopTime = layerList(500);
        // With the frame the call counts as made on the job's thread, so the dwell goes through
        // the fake job's sleep. That throws because the stop flag is already set.
        KPLCManager::JobFrame frame;
        QVERIFY_EXCEPTION_THROWN(run("切割停留时间"), QString);
        QVERIFY(plcLines().isEmpty());
    }

    // A dwell of a hook run off the job's thread while the job runs (the GUI
    // thread) does not sleep through the job's stop.
    void dwellOffTheJobThreadEndsOnTheJobsStop()
    {
        m_job.running = true;
        // 1e7 ms is almost three hours, so the dwell cannot run out while the test waits for it.
        m_job.params.stopTime = layerList(1e7);
        QFuture<QString> f = runAsync("切割停留时间");
        QTest::qWait(100);
        QVERIFY(!f.isFinished());
        m_job.stop = true;
        QVERIFY(waitFor([&] { return f.isFinished(); }, 30000));
        QCOMPARE(f.result(), QStringLiteral("等待时停止"));
        // No sleep event may appear: off the job's thread the dwell does its own waiting and
        // watches the job's stop flag, instead of using the job's sleep.
        QCOMPARE(m_job.takeEvents(), QStringList());
        QVERIFY(plcLines().isEmpty());
    }

    void cleanupTestCase()
    {
        // The installed link points into m_job, which goes away with the test object, so an empty
        // one replaces it first.
        KPlcJobLink::setLink(KPlcJobLink::Link());
        KHeightController::instance()->deInit();
    }
};

QTEST_GUILESS_MAIN(TestPlcActions)
#include "test_plcactions.moc"
