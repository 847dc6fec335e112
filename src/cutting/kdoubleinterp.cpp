/*
 * Runs a production with two heads and two platforms, split into four zones numbered head + 2 *
 * platform. Each platform has one cutting process, whose callbacks set speed, power, focus and
 * pulses for the zone's head. A zone run takes the head's event and then the platform's, runs the
 * process thread through pauses and restarts, and gives both back. runProduction starts the
 * programs or a single zone, waits for them and restores the operator's selection. Stop and pause
 * travel through shared flags, and beginProduction has to clear those an earlier production left
 * raised.
 */
#include "kdoubleinterp.h"

#include "kcutter.h"
#include "kcutterview.h"
#include "kcuttingprocess.h"

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kautoplcprocess.h"
#include "plc/kplcmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int kPollMs = 100;

// Negative layers and layers past the end take the fallback, so a short parameter list acts as a
// default instead of an error.
template <typename T>
T layerEntry(const QList<T> &list, int layer, T fallback)
{
    return layer >= 0 && layer < list.size() ? list.at(layer) : fallback;
}

double layerNumber(const QList<double> &list, int layer, double fallback = 0.0)
{
    const double v = layerEntry(list, layer, fallback);
    return std::isfinite(v) ? v : fallback;
}

// Sleeps up to ms in short steps; true when stop() turned true meanwhile.
bool stoppedWithin(int ms, const KDoubleInterp::StopTest &stop)
{
    // A call with 100 makes ten sleeps of 10 ms with a test before each. The last test catches a
    // stop raised during the final sleep and turns a call with 0 into a plain test.
    for (int waited = 0; waited < ms; waited += 10) {
        if (stop())
            return true;
        QThread::msleep(10);
    }
    return stop();
}

// Waits for the thread; a stop of the production is passed on to it.
void joinZoneThread(KAutoCuttingProcess *a, const KDoubleInterp::StopTest &stop)
{
    // Does not return before the thread has ended, even after a stop, because the callers then
    // reuse the process or give its gantry back.
    while (!a->wait(kPollMs)) {
        if (stop())
            a->requestStop();
    }
}

// The head's analog power output; a head without one (channel 0) gets none.
void sendAnalog(int channel, double value)
{
    if (channel < 1 || channel > 12 || !std::isfinite(value))
        return;
    KMotionManager::instance()->getResponse(QString::asprintf("#%d" "D%lf", channel, value));
}

// The second head's power and frequency curves of every layer that uses
// them, into the card buffer of the zone's thread; a table the card refuses
// ends the zone run before anything is cut.
void sendZoneCurveTables(const KAutoCuttingProcess &a)
{
    // The prefix names the card buffer: index 1 gives @M2<, another index or a missing motor
    // buffer gives @M1<.
    const KProcessParameterData &p = a.params();
    const QString prefix = a.motorBuffer && a.motorBuffer->getCurrentBuffer() == 1 ? QStringLiteral("@M2<")
                                                                                    : QStringLiteral("@M1<");
    for (int layer = 1; layer <= 19; ++layer) {
        QStringList lines;
        if (layerEntry(p.isEnablePowerCurse_platfrom2, layer, false))
            lines << KCuttingProcess::curseCommands(p, a.curves(), layer, false);
        if (layerEntry(p.isEnableFreqCurse_platfrom2, layer, false))
            lines << KCuttingProcess::curseCommands(p, a.curves(), layer, true);
        for (const QString &line : lines) {
            const QString text = prefix + line;
            const QString answer = KMotionManager::instance()->getResponse(text);
            if (answer.contains(QLatin1String("err"), Qt::CaseInsensitive))
                throw QStringLiteral("指令发送异常") + line;
        }
    }
}

} // namespace

// ---- head events ----

bool KHeadEvent::wait(const std::function<bool()> &stopped)
{
    // A successful wait clears the signal, so one signal lets one waiter through. The 20 ms
    // timeout is needed because a stop does not wake the condition. stopped runs with m_lock held
    // and must not call into the same event.
    QMutexLocker lock(&m_lock);
    while (!m_signalled) {
        if (stopped && stopped())
            return false;
        m_cond.wait(&m_lock, 20);
    }
    // A stop seen here leaves the signal standing, so the gantry is not lost with a waiter that
    // gives up.
    if (stopped && stopped())
        return false;
    m_signalled = false;
    return true;
}

// Signals do not add up: two calls before a wait still let one waiter pass. Code may therefore
// signal an event that is already free.
void KHeadEvent::signal()
{
    QMutexLocker lock(&m_lock);
    m_signalled = true;
    m_cond.wakeOne();
}

bool KHeadEvent::isSignalled() const
{
    QMutexLocker lock(&m_lock);
    return m_signalled;
}

// ---- the production ----

KDoubleInterp::KDoubleInterp()
{
    m_y1.zone = 0;
    m_y2.zone = 2;
}

KDoubleInterp *KDoubleInterp::instance()
{
    static KDoubleInterp *d = new KDoubleInterp;
    return d;
}

// Both sources count, because other code can raise the user setting without going through stop().
bool KDoubleInterp::stopRequested() const
{
    return m_stop.load() || KUserSetting::instance()->autoModeIsStoped();
}

void KDoubleInterp::refuse(const QString &text)
{
    qWarning().noquote() << text;
    QMutexLocker lock(&m_msgLock);
    m_lastRefusal = text;
}

QString KDoubleInterp::lastRefusal() const
{
    QMutexLocker lock(&m_msgLock);
    return m_lastRefusal;
}

// Has to come before runProduction. endProduction leaves both stop flags raised, and the zone runs
// would give up at once if they were not cleared here.
void KDoubleInterp::beginProduction()
{
    KUserSetting *s = KUserSetting::instance();
    m_stop = false;
    {
        QMutexLocker lock(&m_msgLock);
        m_lastRefusal.clear();
    }
    s->setAutoModeIsStoped(false);
    s->setAutoModeIsPaused(false);
    s->setIsDoubleInterpMode(true);
    KAutoCuttingProcess::setProductionHold(true);
    KViewDispatch::instance()->setReadOnlyView(true);
    KCutter::instance()->setIsRunning(true);
}

// A pause ends the zone threads instead of freezing them. The flag is raised first, so that
// resumeZoneAfterPause finds it set when a thread returns.
void KDoubleInterp::pause()
{
    KUserSetting::instance()->setAutoModeIsPaused(true);
    m_y1.requestStop();
    m_y2.requestStop();
}

void KDoubleInterp::resume()
{
    KUserSetting::instance()->setAutoModeIsPaused(false);
}

// The flags go up before the threads are asked to end, so that a zone run does not take the end
// for a pause and restart the job.
void KDoubleInterp::stop()
{
    m_stop = true;
    KUserSetting::instance()->setAutoModeIsStoped(true);
    m_y1.requestStop();
    m_y2.requestStop();
}

// Undoes beginProduction, except that the stop flags stay raised until the next start, so a
// leftover wait gives up.
void KDoubleInterp::endProduction()
{
    KUserSetting *s = KUserSetting::instance();
    // No gantry stays taken after a production.
    m_x1Event.signal();
    m_x2Event.signal();
    m_stop = true;
    s->setAutoModeIsStoped(true);
    s->setAutoModeIsPaused(false);
    s->setIsDoubleInterpMode(false);
    s->setIsAllowBreakPointCut(false);
    s->setIsBreakPointLocating(false);
    KAutoCuttingProcess::setProductionHold(false);
    if (KAutoCuttingProcess::runningCount() == 0)
        KViewDispatch::instance()->setReadOnlyView(false);
    KCutter *cutter = KCutter::instance();
    cutter->setCuttingMode(CuttingModeType::Idle);
    cutter->setIsRunning(false);
}

// The current document goes to the first process and its partner to the second: index 0 pairs with
// 1, and another index pairs with 0.
void KDoubleInterp::bindProcesses(bool isRunTrack)
{
    const int current = KDocument::currentIndex();
    m_y1.document = KDocument::document(current);
    m_y1.cutterView = KCutterView::instance();
    m_y1.motorBuffer = KMotorBuffer::instance();
    m_y1.drawingView = KDrawingView::instance();
    m_y2.document = KDocument::document(current == 0 ? 1 : 0);
    m_y2.cutterView = KCutterView::slaveInstance();
    m_y2.motorBuffer = KMotorBuffer::secondInstance();
    m_y2.drawingView = KDrawingView::slaveInstance();
    setDoubleInterpCutFunction(&m_y1, isRunTrack);
    setDoubleInterpCutFunction(&m_y2, isRunTrack);
}

// Splits a pulse period into on and off time: frequency 5000 and duty 40 give 200, split into 80
// and 120. Duties 0 and 100 are accepted; a frequency of 0 or below and values that are not finite
// are refused. The pointers may be null, which makes this a plain check, and on and off stay
// untouched on failure.
bool KDoubleInterp::zonePulseTimes(const KProcessParameterData &p, int zone, int layer, double *on, double *off,
                                   QString *why)
{
    const bool x2 = KAutoCuttingProcess::isSecondHeadZone(zone);
    const double f = layerEntry(x2 ? p.laserFreq : p.laserFreq_platfrom1, layer, 0.0);
    const double d = layerEntry(x2 ? p.laserDuty_platfrom2 : p.laserDuty_platfrom1, layer, 0.0);
    if (!std::isfinite(f) || !(f > 0.0) || !std::isfinite(d) || d < 0.0 || d > 100.0) {
        if (why)
            *why = QCoreApplication::translate("KDoubleInterp", "图层%1的脉冲频率或占空比无效").arg(layer);
        return false;
    }
    const double h = 1000000.0 / f;
    const double t = h * d / 100.0;
    if (on)
        *on = t;
    if (off)
        *off = h - t;
    return true;
}

// Lists each layer whose pulses zonePulseTimes refuses once, so runZoneJob can decline before any
// motion. Composites are flattened so that the layer of each part is tested.
QList<int> KDoubleInterp::unusableZonePulseLayers(const KProcessParameterData &p, KDocument *doc, int zone)
{
    QList<int> out;
    if (!doc)
        return out;
    for (const KEntityHandle &e : doc->entities()) {
        if (!e || !e->isCutEnabled() || e->layer() == 0 || e->testState(KEntity::MarkerState))
            continue;
        for (const KEntityHandle &f : flattenEntity(e, true, false)) {
            const int layer = f->layer();
            if (f->isCutEnabled() && layer != 0 && !out.contains(layer)
                && !zonePulseTimes(p, zone, layer, nullptr, nullptr))
                out << layer;
        }
    }
    return out;
}

// The callbacks hold the process pointer and read zone and axes when they run, not when they are
// set. One binding therefore serves both heads on a platform, and runZone must fill these fields
// before the thread starts.
void KDoubleInterp::setDoubleInterpCutFunction(KAutoCuttingProcess *a, bool isRunTrack)
{
    if (!a)
        return;
    a->startCallback = [a] {
        KUserSetting *s = KUserSetting::instance();
        KMotionManager *mm = KMotionManager::instance();
        KMotorBuffer *b = a->motorBuffer;
        b->resetZCache();
        b->setAcc(s->cutAcc(), s->cutAcc());
        b->setMixParam(0, 0);
        mm->setAxisJogSpeed(a->xAxisMotor, s->jogSpeedX());
        mm->setAxisJogSpeed(a->yAxisMotor, s->jogSpeedY());
        if (s->enableGlobleFocus() && a->thirdAxisMotor > 0)
            mm->setAxisJogSpeed(a->thirdAxisMotor, s->jogSpeedZ());
        mm->setAxisJogAcc(a->xAxisMotor, s->jogSpeedX(), s->jogAccX());
        mm->setAxisJogAcc(a->yAxisMotor, s->jogSpeedY(), s->jogAccY());
        // Tables are loaded for the second head only, the one whose beforeCutCallback selects
        // them.
        if (KAutoCuttingProcess::isSecondHeadZone(a->zone))
            sendZoneCurveTables(*a);
    };
    // A track run still sets speed, focus and acceleration but skips power and pulses, so the path
    // is followed without the laser being set up.
    a->beforeCutCallback = [a, isRunTrack](const CutUnit &u, bool) {
        KUserSetting *s = KUserSetting::instance();
        const KProcessParameterData &p = a->params();
        KMotorBuffer *b = a->motorBuffer;
        const int L = u.layer;
        const bool x2 = KAutoCuttingProcess::isSecondHeadZone(a->zone);
        b->setSpeed(layerNumber(x2 ? p.lineSpeed : p.lineSpeed_platfrom1, L, 100.0));
        if (!isRunTrack) {
            const double power = layerNumber(x2 ? p.laserPower : p.laserPower_platfrom1, L);
            sendAnalog(x2 ? s->daLaserOnNum_2() : s->daLaserOnNum(), power / 10.0);
        }
        const QList<double> &focus = a->zone == 1   ? p.focusHeight_platfrom2
                                     : a->zone == 2 ? p.focusHeight_platfrom3
                                     : a->zone == 3 ? p.focusHeight_platfrom4
                                                    : p.focusHeight_platfrom1;
        double c = layerNumber(focus, L);
        // Repeated passes shift the focus, for the first head only. With the setting 0/0.5/1 and a
        // focus of 10, repeat index 1 gives 9.5, and index 5 stays on the last piece and gives 9.
        // An empty or unreadable piece changes nothing.
        if (!x2 && s->isRepeatFocusForDoubleInterp()) {
            const QStringList pieces = s->repeatFocusForDoubleInterp().split(QLatin1Char('/'));
            const int i = a->focusRepeatIndex < 1 ? 0 : std::min(a->focusRepeatIndex, int(pieces.size()) - 1);
            const QString piece = pieces.value(i).trimmed();
            bool ok = false;
            const double v = piece.toDouble(&ok);
            if (!piece.isEmpty() && ok && std::isfinite(v))
                c -= v;
        }
        if (b->commitSetZ(c))
            b->waitExcute(a->stopRequested);
        if (!isRunTrack) {
            double on = 0, off = 0;
            QString why;
            // Throws the reason as text. Past this line the frequency is known to be above 0,
            // which the division by f below relies on.
            if (!zonePulseTimes(p, a->zone, L, &on, &off, &why))
                throw why;
            const bool pso = layerEntry(x2 ? p.usePSO_platfrom2 : p.usePSO_platfrom1, L, false);
            if (pso) {
                KDeviceConfig *dc = KDeviceConfig::instance();
                const int n = dc->countNumerator().value(a->xAxisMotor, 1);
                const int m = dc->countDenominator().value(a->xAxisMotor, 1);
                const double v = layerNumber(x2 ? p.lineSpeed : p.lineSpeed_platfrom1, L, 100.0);
                const double f = layerNumber(x2 ? p.laserFreq : p.laserFreq_platfrom1, L);
                const double ka = layerNumber(x2 ? p.pso_platfrom2_ka : p.pso_platfrom1_ka, L);
                const double kb = layerNumber(x2 ? p.pso_platfrom2_kb : p.pso_platfrom1_kb, L);
                // The pitch is the distance travelled in one period, scaled by the axis counts:
                // speed 100 at frequency 5000 is 0.02, and counts of 3 over 2 make it 0.03.
                b->setG26PSO_ABC(0, 0, 0, (m != 0 ? double(n) / m : 1.0) * v / f, on, off, ka, kb, v);
            } else if (x2) {
                b->setG13PWM(on, off);
                if (layerEntry(p.isEnablePowerCurse_platfrom2, L, false)) {
                    if (layerEntry(p.isEnableFreqCurse_platfrom2, L, false))
                        b->setPowerFreqTable(L, L);
                    else
                        b->setPowerTable(L);
                }
            } else {
                b->setPWM(on, off);
            }
        }
        if (x2 ? layerEntry(p.isOwerParams_platfrom2, L, false) : layerEntry(p.isOwerParams, L, false)) {
            b->setAcc(layerNumber(x2 ? p.lineAccelerate_platfrom2 : p.lineAccelerate, L, 3000.0),
                      layerNumber(x2 ? p.arcAccelerate_platfrom2 : p.arcAccelerate, L, 3000.0));
        }
    };
    a->afterCutCallback = [a](const CutUnit &) {
        KUserSetting *s = KUserSetting::instance();
        sendAnalog(KAutoCuttingProcess::isSecondHeadZone(a->zone) ? s->daLaserOnNum_2() : s->daLaserOnNum(), 0.0);
    };
    // Raises the head before the thread ends, because runZone gives the gantry back afterwards.
    a->endCallback = [a] {
        KUserSetting *s = KUserSetting::instance();
        KMotorBuffer *b = a->motorBuffer;
        const double lift = KAutoCuttingProcess::isSecondHeadZone(a->zone) ? s->liftHeight_platform2()
                                                                              : s->liftHeight_platform1();
        if (b->commitSetZ(lift))
            b->waitExcute(a->stopRequested);
    };
    a->setRunTrack(isRunTrack);
}

// Takes the head's gantry first and the platform second. The order has to stay the same for each
// run: two runs taking them in opposite order could wait for each other.
void KDoubleInterp::runZone(int zone, KAutoCuttingProcess *a, const StopTest &stop, bool announce)
{
    if (!a || zone < 0 || zone > 3)
        return;
    KUserSetting *s = KUserSetting::instance();
    const bool x2 = KAutoCuttingProcess::isSecondHeadZone(zone);
    const bool p2 = KAutoCuttingProcess::isSecondPlatformZone(zone);
    KHeadEvent &own = x2 ? m_x2Event : m_x1Event;
    if (!own.wait(stop))
        return;
    // The event goes with the process object, which both heads share on a platform. Holding it
    // keeps the other head's run from changing zone and axes while this thread works.
    KHeadEvent &platformFree = a == &m_y2 ? m_y2Free : m_y1Free;
    if (!platformFree.wait(stop)) {
        own.signal();
        return;
    }
    a->zone = zone;
    a->xAxisMotor = x2 ? s->xPlatformAxisMainMoterNum() : s->xAxisMainMoterNum();
    a->yAxisMotor = p2 ? s->yPlatformAxisMainMoterNum() : s->yAxisMainMoterNum();
    a->thirdAxisMotor = s->enableGlobleFocus() ? (x2 ? s->zPlatformAxisMainMoterNum() : s->zAxisMainMoterNum()) : 0;
    // The second platform has its own pair of index settings, so zones running side by side on
    // both platforms do not overwrite each other's selection.
    if (p2) {
        s->setP2CurrentXAxisIndex(x2 ? 1 : 0);
        s->setP2CurrentPlatformIndex(1);
    } else {
        s->setCurrentXAxisIndex(x2 ? 1 : 0);
        s->setCurrentPlatformIndex(0);
    }
    // The editing dispatcher places the current document on the zone's work
    // coordinates; a zone whose thread cuts the other document is left as it is.
    if (announce && a->document && a->document == KDocument::currentDocument()) {
        const int cs = zone == 0 ? s->platformACsType()
                       : zone == 2 ? s->platformBCsType()
                       : zone == 1 ? s->platform_X2_Y1_CsType()
                                   : s->platform_X2_Y2_CsType();
        const QString file = zone == 0 ? s->platformAFilePath()
                             : zone == 2 ? s->platformBFilePath()
                             : zone == 1 ? s->platform_X2_Y1_FilePath()
                                         : s->platform_X2_Y2_FilePath();
        emit KActionDispatch::instance()->notifySetDoubleInterpCoord(cs, file);
        if (a->drawingView)
            emit a->drawingView->notifyUpdate();
    }
    runZoneJob(a, stop);
    resumeZoneAfterPause(a, stop);
    // A stopped run gives back the other gantry as well, so that no zone run
    // waits for it any more.
    platformFree.signal();
    const bool stopped = stop();
    if (!x2 || stopped)
        m_x1Event.signal();
    if (x2 || stopped)
        m_x2Event.signal();
}

// A cut is declined when a layer in use has pulses that cannot be set, and the reason for the
// first such layer is kept for lastRefusal. A track run skips that test, since it sends no pulses.
void KDoubleInterp::runZoneJob(KAutoCuttingProcess *a, const StopTest &stop)
{
    if (stop())
        return;
    if (stoppedWithin(100, stop))
        return;
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    if (!a->isRunTrack()) {
        const QList<int> bad = unusableZonePulseLayers(KProcessParameter::instance()->snapshot(), a->document, a->zone);
        if (!bad.isEmpty()) {
            QString why;
            zonePulseTimes(KProcessParameter::instance()->snapshot(), a->zone, bad.first(), nullptr, nullptr, &why);
            refuse(why);
            return;
        }
    }
    for (;;) {
        cutter->setCuttingMode(CuttingModeType::Cut);
        s->setIsAllowBreakPointCut(false);
        a->prepareStart(false);
        a->start(QThread::InheritPriority);
        cutter->setIsRunning(true);
        // Only a first-head zone with vision can go round the loop again; the other zones start
        // once and leave it.
        const bool visionStep = s->isEnableVision() && (a->zone == 0 || a->zone == 2) && a->useVision;
        if (!visionStep)
            break;
        joinZoneThread(a, stop);
        if (!KActionDispatch::instance()->isHandVisioning())
            break;
        // The operator corrects the marks by hand, then asks to go on.
        cutter->setCuttingMode(CuttingModeType::Idle);
        while (!s->doublePlatformIsContinueVision()) {
            if (stoppedWithin(kPollMs, stop))
                return;
        }
        // The request is used up here; left set, the next round would not wait for the operator.
        s->setDoublePlatformIsContinueVision(false);
    }
    joinZoneThread(a, stop);
}

void KDoubleInterp::resumeZoneAfterPause(KAutoCuttingProcess *a, const StopTest &stop)
{
    if (stop())
        return;
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    // A job the pause ended inside continues even when the pause was lifted
    // before the job had wound down (a quick 暂停 then 继续).
    auto pausedInside = [a] { return a->endedInside() && a->stopRequested.load(); };
    // A resumed job can be paused again, hence the loop. If the pause has already been lifted, the
    // inner wait falls through and the job restarts from its break point at once.
    while (s->autoModeIsPaused() || pausedInside()) {
        s->setIsAllowBreakPointCut(false);
        s->setIsBreakPointLocating(true);
        cutter->setCuttingMode(CuttingModeType::Idle);
        while (s->autoModeIsPaused()) {
            if (stoppedWithin(kPollMs, stop))
                return;
        }
        cutter->setCuttingMode(CuttingModeType::BreakPointCut);
        // A stop ends the thread early just as a pause does, so it has to be ruled out before the
        // restart.
        if (stop())
            break;
        a->prepareStart(true);
        a->start(QThread::InheritPriority);
        cutter->setIsRunning(true);
        joinZoneThread(a, stop);
    }
}

// Reduced to 0 or 1, because runProduction combines them into a zone from 0 to 3.
void KDoubleInterp::saveIndexes(int xAxisIndex, int platformIndex)
{
    m_savedXAxisIndex = xAxisIndex != 0 ? 1 : 0;
    m_savedPlatformIndex = platformIndex != 0 ? 1 : 0;
}

// Blocks until the production is over. Mode 0 runs both programs side by side, modes 1 and 2 run
// one of them in debug, and modes 3 and 4 cut the single zone kept by saveIndexes. The tasks are
// joined before the clean-up, which resets queues and indexes they use.
void KDoubleInterp::runProduction(int mode)
{
    KUserSetting *s = KUserSetting::instance();
    KPLCManager *hooks = KPLCManager::instance();
    hooks->doProcess(QStringLiteral("进入双平台自动化"));
    KCutter::instance()->setCuttingMode(CuttingModeType::Cut);
    const StopTest stop = [this] { return stopRequested(); };
    std::vector<std::thread> tasks;
    // Modes 1 and 2 run one program in debug: its steps follow the debug
    // window's single step, step time and stop.
    KAutoPLCProcess *first = KAutoPLCProcess::instance();
    KAutoPLCProcess *second = KAutoPLCProcess::slaveInstance();
    if (mode == 0)
        tasks.emplace_back([this, first] { first->doAction(m_stop); });
    if (mode == 1)
        tasks.emplace_back([this, first] { first->dbgDoAction(m_stop); });
    if (mode == 0 || mode == 2) {
        tasks.emplace_back([this, s, stop, second, mode] {
            s->setP2CurrentXAxisIndex(1);
            s->setP2CurrentPlatformIndex(1);
            if (stoppedWithin(100, stop))
                return;
            if (mode == 2)
                second->dbgDoAction(m_stop);
            else
                second->doAction(m_stop);
        });
    }
    if (mode == 3 || mode == 4) {
        tasks.emplace_back([this, s, stop] {
            s->setP2CurrentXAxisIndex(1);
            s->setP2CurrentPlatformIndex(1);
            // X axis 1 on platform 0 gives zone 1 and runs on the first process; X axis 1 on
            // platform 1 gives zone 3 and runs on the second.
            const int zone = m_savedXAxisIndex + 2 * m_savedPlatformIndex;
            runZone(zone, m_savedPlatformIndex == 0 ? &m_y1 : &m_y2, stop, true);
        });
    }
    // The programs poll the flag; a stop request set elsewhere (a zone
    // outside its cut range, the operator's stop) reaches them through it.
    std::atomic<bool> finished{false};
    // finished is captured by reference, so the watcher must be joined before this function
    // returns. It has to outlast the tasks, because they learn through it of a stop set elsewhere.
    std::thread watcher([this, &finished, mode, first, second] {
        while (!finished.load()) {
            if (KUserSetting::instance()->autoModeIsStoped())
                m_stop = true;
            // a debug run ends on its own stop flag
            if (m_stop.load() && (mode == 1 || mode == 2))
                (mode == 1 ? first : second)->setDbgIsStop(true);
            QThread::msleep(30);
        }
    });
    for (std::thread &t : tasks)
        t.join();
    finished = true;
    watcher.join();
    m_x1Event.signal();
    m_x2Event.signal();
    qInfo().noquote() << QCoreApplication::translate("KDoubleInterp", "退出双插补自动模式");
    hooks->doProcess(QStringLiteral("退出双平台自动化"));
    m_y1.pathQueue().reset();
    m_y2.pathQueue().reset();
    s->setCurrentXAxisIndex(0);
    s->setCurrentPlatformIndex(0);
    KActionDispatch *dispatch = KActionDispatch::instance();
    // The dispatcher's document and coordinates change on its own thread.
    auto onDispatcher = [dispatch](void (KActionDispatch::*notify)(), void (KActionDispatch::*direct)()) {
        if (QThread::currentThread() == dispatch->thread())
            (dispatch->*direct)();
        else
            emit(dispatch->*notify)();
    };
    auto selectCoord = [&] {
        onDispatcher(qOverload<>(&KActionDispatch::notifyDoubleInterpSelectCoord),
                     qOverload<>(&KActionDispatch::doubleInterpSelectCoord));
    };
    selectCoord();
    endProduction();
    if (mode == 3 || mode == 4) {
        // Back to the X axis, platform and document the operator had chosen.
        if (m_savedXAxisIndex == 1) {
            onDispatcher(&KActionDispatch::notifySwitchDocument, &KActionDispatch::switchDocument);
            s->setCurrentXAxisIndex(1);
        }
        s->setCurrentPlatformIndex(m_savedPlatformIndex);
        selectCoord();
        // Restored only if a value was saved before; clearing the marker keeps it from being
        // applied to a later run.
        if (m_diffFileSaved)
            s->setIsDoublePlatformDiffFile(m_savedDiffFile);
        m_diffFileSaved = false;
    }
}

// ---- the automation steps ----

bool KDoubleInterpZoneRunner::productionRuns()
{
    // Both must hold: two-head cutting is enabled and beginProduction has switched the mode on.
    // Otherwise the steps fall back to KCutterZoneRunner.
    const KUserSetting *s = KUserSetting::instance();
    return s->enableDoubleInterp() && s->isDoubleInterpMode();
}

// Blocks until the zone is done, so the stop test may refer to stoped by reference. Head 1 on
// platform 0 is zone 1 and head 0 on platform 1 is zone 2. After a stop the closing hook is left
// out.
void KDoubleInterpZoneRunner::cutZone(int head, int platform, bool vision, const AutoPLCStopFlag &stoped)
{
    if (!productionRuns()) {
        KCutterZoneRunner::cutZone(head, platform, vision, stoped);
        return;
    }
    if (head < 0 || head > 1 || platform < 0 || platform > 1)
        return;
    KDoubleInterp *d = KDoubleInterp::instance();
    const KDoubleInterp::StopTest stop = [&stoped, d] { return stoped.load() || d->stopRequested(); };
    // Platform B's cut steps do not start once stopped; the others run their
    // first hook and let the zone runner return at once.
    if (platform == 1 && head == 0 && stop())
        return;
    KAutoCuttingProcess *a = platform == 0 ? d->processY1() : d->processY2();
    KPLCManager::instance()->doProcess(stageBefore(head, platform));
    a->useVision = head == 0 && vision;
    const int zone = head + 2 * platform;
    d->runZone(zone, a, stop, head == 0);
    if (!stop())
        KPLCManager::instance()->doProcess(stageAfter(head, platform));
}

// Waits while the platform's process works on the given head's zone; if it is set to another zone,
// the call returns at once. A stop ends this wait but not the thread, which joinZoneThread and
// stop() ask to end.
void KDoubleInterpZoneRunner::waitPlatform(int platform, int head, const AutoPLCStopFlag &stoped)
{
    if (!productionRuns()) {
        KCutterZoneRunner::waitPlatform(platform, head, stoped);
        return;
    }
    if (platform < 0 || platform > 1 || head < 0 || head > 1)
        return;
    KDoubleInterp *d = KDoubleInterp::instance();
    KAutoCuttingProcess *a = platform == 0 ? d->processY1() : d->processY2();
    if (a->zone != head + 2 * platform)
        return;
    while (!a->wait(20)) {
        if (stoped.load() || d->stopRequested())
            return;
    }
}
