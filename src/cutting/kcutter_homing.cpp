// The cutter's homing commands: all axes, one axis, the height controller's
// axis, and the card-routine homing of one motor or of the gantry Y drives.
//
// Every command returns at once; the work runs as tasks on the global thread
// pool. The motion manager's homing flag is the one way to stop a run: a
// second press of any homing command clears it. A run that was stopped or in
// which an axis failed zeroes nothing further, leaves the cut range as it was
// (in memory and in the stored setup) and leaves the machine not homed; only
// a run in which every axis homed marks the machine homed and stores the
// re-anchored cut range.
#include "kcutter.h"

#include "device/kheightcontroller.h"
#include "device/kwarningmanager.h"
#include "kheightcontrollersearchhome.h"
#include "motion/kmotionmanager.h"
#include "motion/ksearchhome.h"
#include "plc/kplcmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QtConcurrent>

#include <cmath>

namespace {

// Chooses the final stage name of an all-axes run; cleared by an abort.
std::atomic<bool> g_homingSucceeded{false};
std::atomic<int> g_homingWaitMs{120000};

const char *const kNotHomedWarning = "未回原点报警";

QString tr(const char *text) { return QCoreApplication::translate("KCutter", text); }

KMotionManager *mm() { return KMotionManager::instance(); }
KUserSetting *us() { return KUserSetting::instance(); }

// The eight cut-range values, kept to be put back after a run that did not home.
struct CutRange
{
    double v[8] = {};

    static CutRange read()
    {
        KDeviceConfig *dc = KDeviceConfig::instance();
        CutRange r;
        const double values[8] = {dc->cutRangeLeft(),  dc->cutRangeRight(),  dc->cutRangeTop(),  dc->cutRangeBottom(),
                                  dc->cutRangeLeft2(), dc->cutRangeRight2(), dc->cutRangeTop2(), dc->cutRangeBottom2()};
        std::copy(values, values + 8, r.v);
        return r;
    }
    void write() const
    {
        KDeviceConfig *dc = KDeviceConfig::instance();
        dc->setCutRangeLeft(v[0]);
        dc->setCutRangeRight(v[1]);
        dc->setCutRangeTop(v[2]);
        dc->setCutRangeBottom(v[3]);
        dc->setCutRangeLeft2(v[4]);
        dc->setCutRangeRight2(v[5]);
        dc->setCutRangeTop2(v[6]);
        dc->setCutRangeBottom2(v[7]);
    }
};

void onOwner(std::function<void()> fn) { searchhome::runOnOwner(KUserSetting::instance(), std::move(fn)); }

void setState(void (KUserSetting::*setter)(const QString &), const QString &text)
{
    onOwner([setter, text] { (us()->*setter)(text); });
}

// Sleeps up to ms while keep() holds; false when it stopped holding.
bool sleepWhile(int ms, const std::function<bool()> &keep)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!keep())
            return false;
        QThread::msleep(std::min<qint64>(20, ms - t.elapsed() + 1));
    }
    return keep();
}

bool replyIsSet(const QString &reply) { return reply.contains(QLatin1Char('1')); }

} // namespace

// One homing run: the flag that stops it, what failed, and the cut range at
// its start.
struct KCutter::HomingRun
{
    const std::atomic<bool> *flag = nullptr;
    CutRange range;
    QMutex mutex;
    QStringList failures;

    bool running() const { return flag && flag->load(); }
    void fail(const QString &text)
    {
        QMutexLocker lock(&mutex);
        failures << text;
    }
    QStringList failed()
    {
        QMutexLocker lock(&mutex);
        return failures;
    }
    // Runs a homing object; a failure while the run goes on is noted with the
    // object's reason (a stop is no failure of the axis).
    bool home(KAbstractAxisSearchHome &axis)
    {
        const bool ok = axis.searchHome();
        if (!ok && running())
            fail(axis.errorText().isEmpty() ? tr("轴%1回零失败").arg(axis.axis()) : axis.errorText());
        return ok;
    }
};

void KCutter::setHomingWaitTimeoutMs(int ms) { g_homingWaitMs = ms > 0 ? ms : 1; }

void KCutter::setShouldExitGohome(bool on)
{
    if (m_shouldExitGohome.exchange(on) != on)
        emit shouldExitGohomeChanged();
}

void KCutter::setIsHeighterControlHome(bool on)
{
    if (m_isHeighterControlHome.exchange(on) != on)
        emit isHeighterControlHomeChanged();
}

void KCutter::initHoming()
{
    // The not-homed warning follows the homed state of the machine.
    KUserSetting *s = us();
    auto follow = [s] { KWarningManager::instance()->setWarning(QString::fromUtf8(kNotHomedWarning), !s->isReturnHome()); };
    connect(s, &KUserSetting::isReturnHomeChanged, this, follow, Qt::UniqueConnection);
    follow();
}

// ---------------------------------------------------------------- head lift

bool KCutter::prepareHeadForHoming()
{
    // A homing pressed while the card's start-up is still switching the drives
    // on would be stopped by that switch-on: it begins once the start-up is
    // over, unless it is stopped first. A start-up that never ends (a card
    // that hangs in it) holds the homing no longer than the homing's own wait.
    QElapsedTimer startup;
    startup.start();
    while (mm()->startingUp() && startup.elapsed() < g_homingWaitMs) {
        if (!mm()->homing())
            return false;
        QThread::msleep(5);
    }
    KHeightController *hc = KHeightController::instance();
    if (!(hc->CuttingInPlaceSignal() & 1))
        return true;
    hc->followOff(us()->chcJumpSpeed());
    if (!(hc->ConnTimeOut() > 0 && hc->enable()))
        return true;
    QElapsedTimer t;
    t.start();
    while (mm()->homing()) {
        if (hc->getStatus().DockingFinish != 0)
            return true;
        if (t.elapsed() >= g_homingWaitMs) {
            qInfo().noquote() << tr("回零失败：调高器无法抬起");
            return false;
        }
        QThread::msleep(5);
    }
    qInfo().noquote() << tr("切割停止：关跟随等待到位时停止");
    qInfo().noquote() << tr("回零失败：调高器无法抬起");
    return false;
}

// ---------------------------------------------------------------- card routine

void KCutter::updateGoHomeInfo(int axis, QString title)
{
    onOwner([axis, title] {
        KUserSetting *s = us();
        if (axis == s->xAxisMainMoterNum())
            s->setXSearchHomeState(title);
        else if (axis == s->yAxisMainMoterNum())
            s->setYSearchHomeState(title);
    });
}

namespace {

// Asks "M<n><flag>" of every motor until all answer set (true); false when
// the run is stopped (all-axes abort or homing flag) or the time-out passes.
bool waitCardFlags(const QList<int> &motors, const char *flag, const std::function<bool()> &keep)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        bool all = true;
        for (int m : motors)
            all = replyIsSet(mm()->getResponse(QStringLiteral("M%1%2").arg(m).arg(QLatin1String(flag)))) && all;
        if (all)
            return true;
        if (t.elapsed() >= g_homingWaitMs)
            return false;
        if (!sleepWhile(200, keep))
            return false;
    }
}

void prepareCardHoming(int motor)
{
    mm()->setAxisJogSpeed(motor, us()->returnHomeToLimitSpeed());
    mm()->getResponse(QString::asprintf("i%d28=0", motor));
    mm()->getResponse(QString::asprintf("i%d21=%lf", motor, 50.0));
    mm()->getResponse(QString::asprintf("i%d22=%lf", motor, 50.0));
}

void stopMotors(const QList<int> &motors)
{
    for (int m : motors)
        mm()->getResponse(QStringLiteral("#%1j/").arg(m));
}

} // namespace

bool KCutter::mcctype_gohome(int axis)
{
    if (axis < 1 || axis > 16) {
        qWarning().noquote() << tr("轴%1回零失败: 电机未配置").arg(axis);
        return false;
    }
    const bool isX = axis == us()->xAxisMainMoterNum();
    auto keep = [this] { return !m_shouldExitGohome.load() && mm()->homing(); };
    prepareCardHoming(axis);
    updateGoHomeInfo(axis, isX ? tr("x轴去负限位") : tr("y轴去负限位"));
    mm()->getResponse(QStringLiteral("#%1j-").arg(axis));
    if (!keep() || !waitCardFlags({axis}, "15", keep)) {
        stopMotors({axis});
        updateGoHomeInfo(axis, tr("回零中止"));
        return false;
    }
    updateGoHomeInfo(axis, isX ? tr("x轴到负限位") : tr("y轴到负限位"));
    if (!sleepWhile(1000, keep)) {
        updateGoHomeInfo(axis, tr("回零中止"));
        return false;
    }
    mm()->getResponse(QStringLiteral("#%1hm").arg(axis));
    updateGoHomeInfo(axis, isX ? tr("x轴去回零点") : tr("y轴去回零点"));
    if (!waitCardFlags({axis}, "13", keep)) {
        stopMotors({axis});
        updateGoHomeInfo(axis, tr("回零中止"));
        return false;
    }
    updateGoHomeInfo(axis, isX ? tr("x轴到回零点") : tr("y轴到回零点"));
    mm()->getResponse(QStringLiteral("#%1hmz").arg(axis));
    return true;
}

bool KCutter::mcctype_doubleDriverGoHome()
{
    const int m = us()->yAxisMainMoterNum();
    const int s = mm()->getYAxisSlaveNum();
    if (m < 1 || m > 16 || s < 1 || s > 16 || s == m) {
        qWarning().noquote() << tr("Y轴回零失败: 电机未配置");
        return false;
    }
    auto keep = [this] { return !m_shouldExitGohome.load() && mm()->homing(); };
    auto aborted = [&] {
        stopMotors({m, s});
        setState(&KUserSetting::setYSearchHomeState, tr("回零中止"));
        return false;
    };
    mm()->getResponse(QStringLiteral("#%1hmz").arg(m));
    mm()->getResponse(QStringLiteral("#%1hmz").arg(s));
    prepareCardHoming(m);
    prepareCardHoming(s);
    setState(&KUserSetting::setYSearchHomeState, tr("y轴去负限位"));
    mm()->getResponse(QStringLiteral("#%1j-").arg(m));
    mm()->getResponse(QStringLiteral("#%1j-").arg(s));
    if (!keep() || !waitCardFlags({s, m}, "15", keep))
        return aborted();
    setState(&KUserSetting::setYSearchHomeState, tr("y轴到负限位"));
    if (!sleepWhile(1000, keep))
        return aborted();
    mm()->getResponse(QStringLiteral("#%1hm").arg(m));
    mm()->getResponse(QStringLiteral("#%1hm").arg(s));
    setState(&KUserSetting::setYSearchHomeState, tr("y轴去回零点"));
    if (!waitCardFlags({s, m}, "13", keep))
        return aborted();
    setState(&KUserSetting::setYSearchHomeState, tr("y轴到回零点"));
    mm()->getResponse(QStringLiteral("#%1hmz").arg(m));
    mm()->getResponse(QStringLiteral("#%1hmz").arg(s));
    return true;
}

// ---------------------------------------------------------------- axis steps

namespace {

// What a step writes after its axis: the state text (homed, stopped or
// failed) and the common jog speed of the motor.
void afterStep(void (KUserSetting::*setter)(const QString &), bool ok, bool running, int jogMotor)
{
    if (setter)
        setState(setter, ok ? tr("回零完成") : running ? tr("回零失败") : tr("回零中止"));
    if (jogMotor > 0)
        mm()->setAxisJogSpeed(jogMotor, us()->commonValue());
}

} // namespace

// The steps of one run; each returns whether its axis homed (a step that has
// nothing to home counts as done).
namespace homingsteps {

using Run = KCutter::AxisRun;

bool homeXAxis(KCutter *cutter, const std::atomic<bool> *flag, const Run &run, const KCutter::AxisFail &fail)
{
    KUserSetting *s = us();
    bool ok = false;
    if (s->isCutCube()) {
        RotateAxisSearchHome axis;
        ok = run(axis);
    } else if (s->x_tryBoardCardGoHome()) {
        ok = cutter->mcctype_gohome(s->xAxisMainMoterNum());
        if (!ok && flag->load() && !cutter->shouldExitGohome())
            fail(tr("X轴回零失败: 板卡回零未完成"));
    } else {
        X_SingleUpperAxisSearchHome axis(flag, 0);
        ok = run(axis);
    }
    afterStep(&KUserSetting::setXSearchHomeState, ok, flag->load(), mm()->getXAxisNum());
    return ok;
}

bool homeYAxis(KCutter *cutter, const std::atomic<bool> *flag, const Run &run, const KCutter::AxisFail &fail)
{
    KUserSetting *s = us();
    bool ok = false;
    if (s->y_tryBoardCardGoHome()) {
        ok = s->yAxisIsTwoDrive() ? cutter->mcctype_doubleDriverGoHome() : cutter->mcctype_gohome(s->yAxisMainMoterNum());
        if (!ok && flag->load() && !cutter->shouldExitGohome())
            fail(tr("Y轴回零失败: 板卡回零未完成"));
    } else if (s->yAxisIsTwoDrive()) {
        Y_DoubleUpperAxisSearchHome axis(flag);
        ok = run(axis);
    } else {
        Y_SingleUpperAxisSearchHome axis(flag, 0);
        ok = run(axis);
    }
    afterStep(&KUserSetting::setYSearchHomeState, ok, flag->load(), mm()->getYAxisNum());
    return ok;
}

// The focus axis; with checkSelected the axis homes only when it takes part
// in homing (isZReturnHome).
bool homeZAxis(const std::atomic<bool> *flag, const Run &run, bool checkSelected, int jogMotor)
{
    KUserSetting *s = us();
    bool ok = true;
    if (s->enableGlobleFocus() && (!checkSelected || s->isZReturnHome())) {
        FocusUpperAxisSearchHome axis(flag);
        ok = run(axis);
    }
    afterStep(&KUserSetting::setZSearchHomeState, ok, flag->load(), jogMotor);
    return ok;
}

bool homeZ2Axis(const std::atomic<bool> *flag, const Run &run, int jogMotor)
{
    KUserSetting *s = us();
    bool ok = true;
    if (s->enableGlobleFocus() && s->isZReturnHome() && s->enableDoubleInterp()) {
        Z2_FocusUpperAxisSearchHome axis(flag);
        ok = run(axis);
    }
    afterStep(nullptr, ok, flag->load(), jogMotor);
    return ok;
}

bool homeY2Axis(const std::atomic<bool> *flag, const Run &run)
{
    KUserSetting *s = us();
    if (!(s->isEnableDoublePlace() || s->enableDoubleInterp()))
        return true;
    YPlatform_SingleUpperAxisSearchHome axis(flag);
    return run(axis);
}

bool homeX2Axis(const std::atomic<bool> *flag, const Run &run)
{
    KUserSetting *s = us();
    if (!(s->isEnableDoubleX() || s->enableDoubleInterp()))
        return true;
    if (s->isCutCube()) {
        XPlatform_RotateAxisSearchHome axis;
        return run(axis);
    }
    XPlatform_SingleUpperAxisSearchHome axis(flag);
    return run(axis);
}

bool homeWAxis(const std::atomic<bool> *flag, const Run &run, bool logStart)
{
    KUserSetting *s = us();
    if (!(s->isCutCube() && s->isWAxisReturnHome()))
        return true;
    if (logStart)
        qInfo().noquote() << tr("W轴开始回零");
    W_SingleUpperAxisSearchHome axis(flag);
    return run(axis);
}

} // namespace homingsteps

// ---------------------------------------------------------------- all axes

bool KCutter::abortRunningHoming(bool all)
{
    if (mm()->homing()) {
        qInfo().noquote() << tr("终止回零");
        if (all) {
            g_homingSucceeded = false;
            setShouldExitGohome(true);
        }
        mm()->setHoming(false);
        mm()->activation();
        return true;
    }
    if (homingTaskRunning()) {
        // The stopped run is still bringing its axes to a stand.
        qInfo().noquote() << tr("回零正在停止");
        return true;
    }
    return false;
}

void KCutter::searchHome()
{
    if (abortRunningHoming(true))
        return;
    setShouldExitGohome(false);
    if (!KHeightController::instance()->connectState()) {
        if (KMessageService::question(QStringLiteral("Varnex"), tr("调高器未连接是否继续回原点?"),
                                      KMessageService::Yes | KMessageService::No, KMessageService::NoButton)
            != KMessageService::Yes)
            return;
    }
    mm()->activation();
    QThread::msleep(1000);
    if (!KWarningManager::instance()->allowAction(KWarningManager::ReturnHome, true))
        return;
    KUserSetting *s = us();
    s->setXSearchHomeState(tr("未回零"));
    s->setYSearchHomeState(tr("未回零"));
    s->setZSearchHomeState(tr("未回零"));
    // Homed again only once every axis of this run has homed.
    s->setIsReturnHome(false);
    s->setIsEnableFast(false);
    qInfo().noquote() << tr("回零");
    KPLCManager::instance()->doProcess(QStringLiteral("回零开始"));
    auto run = std::make_shared<HomingRun>();
    run->flag = mm()->homingFlag();
    run->range = CutRange::read();
    mm()->setHoming(true);
    g_homingSucceeded = true;
    ++m_homingTasks;
    QtConcurrent::run([this, run] { homeAllAxes(run); });
}

void KCutter::homeAllAxes(std::shared_ptr<HomingRun> run)
{
    if (!prepareHeadForHoming()) {
        finishHoming(run, true);
        return;
    }
    KUserSetting *s = us();
    const std::atomic<bool> *flag = run->flag;
    homingsteps::Run home = [run](KAbstractAxisSearchHome &axis) { return run->home(axis); };
    auto fail = [run](const QString &text) { run->fail(text); };

    KHeightController *hc = KHeightController::instance();
    if (s->chcFirstReturnHome() && hc->ConnTimeOut() > 0) {
        HeightControllerAxisSearchHome axis(flag);
        home(axis);
    }
    if (run->running() && s->focusFirstReturnHome()) {
        const int zMotor = s->zAxisMainMoterNum(), z2Motor = s->zPlatformAxisMainMoterNum();
        QFuture<bool> z = QtConcurrent::run([=] { return homingsteps::homeZAxis(flag, home, true, zMotor); });
        QFuture<bool> z2 = QtConcurrent::run([=] { return homingsteps::homeZ2Axis(flag, home, z2Motor); });
        z.waitForFinished();
        z2.waitForFinished();
    }
    if (run->running()) {
        const bool zLater = !s->focusFirstReturnHome();
        QList<QFuture<bool>> steps;
        steps << QtConcurrent::run([=] { return homingsteps::homeXAxis(this, flag, home, fail); });
        steps << QtConcurrent::run([=] { return homingsteps::homeYAxis(this, flag, home, fail); });
        steps << QtConcurrent::run([=] {
            return !zLater || homingsteps::homeZAxis(flag, home, true, mm()->getZAxisNum());
        });
        steps << QtConcurrent::run([=] { return homingsteps::homeY2Axis(flag, home); });
        steps << QtConcurrent::run([=] { return homingsteps::homeX2Axis(flag, home); });
        steps << QtConcurrent::run([=] { return homingsteps::homeWAxis(flag, home, false); });
        steps << QtConcurrent::run([=] {
            return !zLater || homingsteps::homeZ2Axis(flag, home, -1);
        });
        for (QFuture<bool> &f : steps)
            f.waitForFinished();
    }
    finishHoming(run, true);
}

void KCutter::finishHoming(std::shared_ptr<HomingRun> run, bool allAxes)
{
    const QStringList failures = run->failed();
    const bool stopped = !run->running();
    const bool ok = !stopped && failures.isEmpty() && (!allAxes || g_homingSucceeded.load());
    if (allAxes)
        mm()->activation();
    if (ok)
        qInfo().noquote() << tr("回零完成");
    else if (!failures.isEmpty())
        qWarning().noquote() << failures.join(QLatin1Char('\n'));
    else
        qInfo().noquote() << tr("回零中止");
    if (allAxes)
        KPLCManager::instance()->doProcess(ok ? QStringLiteral("回零成功结束") : QStringLiteral("回零中止结束"));
    // The run is over before anyone hears of its end: a homing started on
    // the news must not lose its flag to this one.
    mm()->setHoming(false);
    heightcontrollerhoming::stop();
    // After the axes' own writes to the settings, which are queued the same way.
    onOwner([this, run, ok, failures, allAxes] {
        if (ok) {
            if (allAxes)
                us()->setIsReturnHome(true);
            if (m_setupStore && !m_setupStore())
                qWarning().noquote() << tr("切割范围保存失败");
        } else {
            run->range.write();
            us()->setIsReturnHome(false);
            for (const QString &text : failures)
                KWarningManager::instance()->showWarnBox(text);
            if (failures.isEmpty())
                KWarningManager::instance()->showWarnBox(tr("回零中止"));
        }
        --m_homingTasks;
        emit homingEnded(ok);
    });
}

// ---------------------------------------------------------------- one axis

void KCutter::startSingleAxis(const QString &logText, bool touchStates, AxisStep step)
{
    if (abortRunningHoming(false))
        return;
    if (!KWarningManager::instance()->allowAction(KWarningManager::ReturnHome, true))
        return;
    KUserSetting *s = us();
    if (touchStates) {
        s->setXSearchHomeState(tr("未回零"));
        s->setYSearchHomeState(tr("未回零"));
        s->setZSearchHomeState(tr("未回零"));
    }
    s->setIsEnableFast(false);
    qInfo().noquote() << logText;
    auto run = std::make_shared<HomingRun>();
    run->flag = mm()->homingFlag();
    run->range = CutRange::read();
    mm()->setHoming(true);
    ++m_homingTasks;
    QtConcurrent::run([this, run, step] {
        if (prepareHeadForHoming()) {
            step(run->flag, [run](KAbstractAxisSearchHome &axis) { return run->home(axis); },
                 [run](const QString &text) { run->fail(text); });
        }
        finishHoming(run, false);
    });
}

void KCutter::searchXHome()
{
    startSingleAxis(tr("X回零"), true, [this](const std::atomic<bool> *flag, const AxisRun &home, const AxisFail &fail) {
        return homingsteps::homeXAxis(this, flag, home, fail);
    });
}

void KCutter::searchYHome()
{
    startSingleAxis(tr("Y回零"), true, [this](const std::atomic<bool> *flag, const AxisRun &home, const AxisFail &fail) {
        return homingsteps::homeYAxis(this, flag, home, fail);
    });
}

void KCutter::searchZHome()
{
    startSingleAxis(tr("Z回零"), true, [](const std::atomic<bool> *flag, const AxisRun &home, const AxisFail &) {
        return homingsteps::homeZAxis(flag, home, false, mm()->getZAxisNum());
    });
}

void KCutter::searchZ2Home()
{
    startSingleAxis(tr("Z回零"), true, [](const std::atomic<bool> *flag, const AxisRun &home, const AxisFail &) {
        return homingsteps::homeZ2Axis(flag, home, -1);
    });
}

void KCutter::searchY2Home()
{
    startSingleAxis(tr("Y回零"), true, [](const std::atomic<bool> *flag, const AxisRun &home, const AxisFail &) {
        return homingsteps::homeY2Axis(flag, home);
    });
}

void KCutter::searchX2Home()
{
    startSingleAxis(tr("X回零"), true, [](const std::atomic<bool> *flag, const AxisRun &home, const AxisFail &) {
        return homingsteps::homeX2Axis(flag, home);
    });
}

void KCutter::searchWHome()
{
    startSingleAxis(tr("W回零"), false, [](const std::atomic<bool> *flag, const AxisRun &home, const AxisFail &) {
        return homingsteps::homeWAxis(flag, home, true);
    });
}

// ---------------------------------------------------------------- height controller

void KCutter::zGoHome()
{
    if (m_isHeighterControlHome)
        return;
    setIsHeighterControlHome(true);
    heightcontrollerhoming::home();
    QtConcurrent::run([this] {
        KHeightController *hc = KHeightController::instance();
        QElapsedTimer t;
        t.start();
        for (;;) {
            QThread::msleep(100);
            hc->refreshStatus();
            if (hc->ReturnZeroFinish() != 0)
                break;
            if (t.elapsed() >= g_homingWaitMs || !hc->isActive()) {
                qWarning().noquote() << tr("调高器回零未完成");
                break;
            }
        }
        setIsHeighterControlHome(false);
    });
}
