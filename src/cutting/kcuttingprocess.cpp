/*
 * Runs one machining job per start of the thread. run() picks the handler stored for m_mode; most
 * handlers pass their body to runInBuffer, which opens the motion buffer, runs the body, waits for
 * the motion and shuts the machine down however the body ended. A file job goes from there through
 * runFilePasses and cutFilePass to cutUnitStage, once for each unit that a path runner hands out.
 * A stop is a flag, stopRequested, which the waits turn into a thrown text that ends up in
 * m_lastMessage. m_coordinateState has to follow the axis system the buffer is open on.
 */
#include "kcuttingprocess.h"

#include "device/kairdevice.h"
#include "device/kdevicejournal.h"
#include "device/kheightcontroller.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "kcutter.h"
#include "kcuttingmanager.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "action/kactiondispatch.h"
#include "plc/kplcmanager.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>
#include <exception>

namespace {

// The job's message for what one of its steps threw: a thrown text is the
// stop's reason (logged as information), anything else an unexpected fault.
QString messageOfThrown(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const QString &text) {
        // runInBuffer takes an empty message for a normal end, so a stop thrown without text needs
        // a default one.
        const QString message = text.isEmpty() ? QStringLiteral("切割停止") : text;
        qInfo().noquote() << message;
        return message;
    } catch (const std::exception &e) {
        const QString message = KCuttingProcess::tr("切割过程中存在未处理异常，请联系官方人员，已退出");
        qWarning().noquote() << message << e.what();
        return message;
    } catch (...) {
    }
    const QString message = KCuttingProcess::tr("切割过程中存在未处理异常，请联系官方人员，已退出");
    qWarning().noquote() << message;
    return message;
}
const char *const kWaitStopped = "等待时停止";
} // namespace

KCuttingProcess::KCuttingProcess(QObject *parent)
    : QThread(parent)
{
    // modeHandlers says what a mode runs as a whole, pathRunners in which order and from where its
    // units are handed out. The trailing true makes runInBuffer refuse the job when no entity is
    // enabled for cutting.
    modeHandlers.insert(CuttingModeType::Cut, [this] { runInBuffer([this] { repeatCutLoop(); }, true); });
    modeHandlers.insert(CuttingModeType::RunTrack, [this] { runInBuffer([this] { runTrackJob(); }, true); });
    modeHandlers.insert(CuttingModeType::RunBorder, [this] {
        runInBuffer(
            [this] {
                KUserSetting *s = KUserSetting::instance();
                s->setVisibleJogTips(true);
                runBorder();
                // When runBorder throws, this line and the next are skipped; runInBuffer then
                // takes the hint down and run() releases the craft lock.
                s->setVisibleJogTips(false);
                s->setLockCraft(false);
            },
            true);
    });
    modeHandlers.insert(CuttingModeType::Simulate, [this] { simulateJob(); });
    modeHandlers.insert(CuttingModeType::VisionPreview,
                        [this] { runInBuffer([this] { visionPreviewGroups(); }, true); });
    modeHandlers.insert(CuttingModeType::CutVisionLog, [this] {
        // The figure is cut from the card's own program, not the PC's.
        KUserSetting *s = KUserSetting::instance();
        const bool upper = s->upperInterpolartion();
        s->setUpperInterpolartion(false);
        // With false the job starts even if nothing in the drawing is enabled for cutting.
        runInBuffer([this] { cutVisionLogPattern(); }, false);
        // runInBuffer turns what its body throws into a message, so the user's setting comes back
        // after a stopped pattern too.
        s->setUpperInterpolartion(upper);
    });
    modeHandlers.insert(CuttingModeType::DiffMeasure, [this] { runInBuffer([this] { diffMeasureJob(); }, true); });
    modeHandlers.insert(CuttingModeType::AutoFindEdge, [this] { autoFindEdgeJob(); });
    modeHandlers.insert(CuttingModeType::BallBarTest, [this] { ballBarJob(); });
    modeHandlers.insert(CuttingModeType::ReturnTagPoint, [this] { returnToTagPoint(); });
    modeHandlers.insert(CuttingModeType::ReturnZeroPoint, [this] { returnToZeroPoint(); });
    modeHandlers.insert(CuttingModeType::FocusTest, [this] { focusTestJob(); });
    modeHandlers.insert(CuttingModeType::MotorInterferer, [this] {
        // This job runs without runInBuffer and has to keep its stop text itself. Anything other
        // than a text travels on to runFramedHook, which switches laser and gas off.
        try {
            motorInterfereTest();
        } catch (const QString &text) {
            qInfo().noquote() << text;
            QMutexLocker lock(&m_messageMutex);
            m_lastMessage = text;
        }
    });
    for (int mode : {CuttingModeType::BreakPointCut, CuttingModeType::NoPunchBreakPointCut})
        modeHandlers.insert(mode, [this] { runInBuffer([this] { breakPointCutFile(); }, true); });
    // Builds a handler around a member function. The inner lambda copies the pointer, because it
    // is called long after this constructor has returned.
    auto stepHandler = [this](void (KCuttingProcess::*step)()) {
        return [this, step] {
            runInBuffer(
                [this, step] {
                    KUserSetting *s = KUserSetting::instance();
                    s->setVisibleJogTips(true);
                    (this->*step)();
                    s->setVisibleJogTips(false);
                    s->setLockCraft(false);
                },
                true);
        };
    };
    modeHandlers.insert(CuttingModeType::Front, stepHandler(&KCuttingProcess::breakPointFront));
    modeHandlers.insert(CuttingModeType::Back, stepHandler(&KCuttingProcess::breakPointBack));
    modeHandlers.insert(CuttingModeType::BreakPointLocate, [this] { runInBuffer([this] { breakPointLocate(true); }, true); });
    modeHandlers.insert(CuttingModeType::BreakPointPause, [this] { runInBuffer([this] { breakPointLocate(false); }, true); });
    // Both break point modes share breakPointCutFile and differ here, in the flag given to
    // runUnitsFromBreakPoint.
    pathRunners.insert(CuttingModeType::BreakPointCut,
                       [this](const UnitCallback &cb) { runUnitsFromBreakPoint(cb, true); });
    pathRunners.insert(CuttingModeType::NoPunchBreakPointCut,
                       [this](const UnitCallback &cb) { runUnitsFromBreakPoint(cb, false); });
    for (int mode : {CuttingModeType::Cut, CuttingModeType::RunTrack, CuttingModeType::DiffMeasure,
                     CuttingModeType::Simulate, CuttingModeType::VisionPreview})
        pathRunners.insert(mode, [this](const UnitCallback &cb) { runUnitsInOrder(cb); });
}

KCuttingProcess::~KCuttingProcess()
{
    // The thread works on members of this object, so destruction has to wait until run() has
    // returned. The flag is set first to make the job's waits give up early.
    stopRequested.store(true);
    wait();
}

// The copies are stored without a lock while the job reads m_params throughout, so call this
// before the thread is started, not during a job.
void KCuttingProcess::setSnapshot(const KProcessParameterData &params, const KCurseSnapshot &curves)
{
    m_params = params;
    m_curves = curves;
}

// What the end of a framed job left in the laser device's queue (its spot
// values) reaches the source before the values a job sets itself.
void KCuttingProcess::waitLaserQueue()
{
    // A timeout is only logged and the job goes on.
    if (!KLaserDevice::instance()->waitIdle(10000))
        qWarning().noquote() << QStringLiteral("等待激光器操作超时");
}

// The job notices the flag at its next check, not at once. The polls held back here are released
// by runInBuffer or run() when the job ends; clearing the flag does not release them.
void KCuttingProcess::setStopFlag(bool stop)
{
    stopRequested.store(stop);
    // bounded: a job that takes long to come to its end does not keep the
    // polls (the inputs among them) back for longer
    if (stop && isRunning())
        KMotionManager::instance()->holdPolls(15000);
}

QString KCuttingProcess::lastMessage() const
{
    // The job thread writes the text while another thread may be reading it.
    QMutexLocker lock(&m_messageMutex);
    return m_lastMessage;
}

void KCuttingProcess::throwIfStopped(const char *text) const
{
    if (stopRequested.load())
        throw QString::fromUtf8(text);
}

// Gives the fallback for a layer outside the list as well as for an entry that is NaN or infinite.
// With two speeds stored, layer 3 gets the 100.0 that cutUnitStage passes.
double KCuttingProcess::layerValue(const QList<double> &list, int layer, double fallback) const
{
    const double v = list.value(layer, fallback);
    return std::isfinite(v) ? v : fallback;
}

bool KCuttingProcess::layerFlag(const QList<bool> &list, int layer) const
{
    return list.value(layer, false);
}

// A missing entry reads as 0, which for punchLevel means that the layer is not pierced in the
// concentrated pass.
int KCuttingProcess::layerInt(const QList<int> &list, int layer) const
{
    return list.value(layer, 0);
}

void KCuttingProcess::waitGas()
{
    // A wait that fails without a stop request is no reason to end the job; only the stop throws.
    if (!KAirDevice::instance()->waitAir(stopRequested) && stopRequested.load())
        throw QString::fromUtf8(kWaitStopped);
}

// Sleeps in slices of at most 20 ms and checks the stop flag before each, so a stop is noticed
// after about one slice. A wait of 50 ms becomes 20, 20 and 10.
void KCuttingProcess::interruptSleep(double ms)
{
    // No number, nothing to wait, or a wait longer than a day: no wait.
    if (!std::isfinite(ms) || ms < 0.001)
        return;
    if (ms > 86400000.0) {
        qWarning().noquote() << QStringLiteral("等待时间无效: %1 ms").arg(ms);
        return;
    }
    double remaining = ms;
    // The small tolerance keeps a rounding remainder of the subtractions from causing one more
    // turn.
    while (remaining > 1e-9) {
        if (stopRequested.load())
            throw QString::fromUtf8(kWaitStopped);
        const double step = std::min(20.0, remaining);
        QThread::usleep(static_cast<unsigned long>(step * 1000.0));
        remaining -= step;
    }
}

// The order is entry hook, laser queue, docking of the head, the mode's handler, exit hook. Each
// return emits jobEnded first, so listeners also hear of a job that ended before its handler ran.
void KCuttingProcess::run()
{
    // A request left from an earlier stop would end this job at its first check.
    stopRequested.store(false);
    {
        QMutexLocker lock(&m_messageMutex);
        m_lastMessage.clear();
    }
    // Qt changes the priority only of a running thread, so this cannot be done before the start.
    setPriority(QThread::TimeCriticalPriority);
    KUserSetting *s = KUserSetting::instance();
    // The job's frame for the process hooks: they run the lists as they
    // stand now, and a stop thrown inside a hook reaches this thread's
    // handlers, which end the job with the machine made safe.
    KPLCManager::JobFrame hookFrame;
    if (!runFramedHook(QStringLiteral("切割流程进入"))) {
        KMotionManager::instance()->releasePolls();
        s->setLockCraft(false);
        emit jobEnded(lastMessage());
        return;
    }
    // Measured paths of an earlier run leave the drawing, except for a focus
    // test; the drawing belongs to the GUI thread.
    if (m_mode != CuttingModeType::FocusTest) {
        // The call is queued and the job does not wait for it. The document is looked up when the
        // lambda runs, since the current one may have changed or closed by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (KDocument *doc = KDocument::currentDocument()) {
                    for (const KEntityHandle &e : doc->entities()) {
                        if (e && e->testState(KEntity::Bit16State))
                            doc->removeEntity(e, true);
                    }
                }
            },
            Qt::QueuedConnection);
    }

    waitLaserQueue();

    KAirDevice *air = KAirDevice::instance();
    // The remembered gas state is taken from the device, because the gas may already be open when
    // the job starts.
    lastAirOn = air->isAirOn();
    lastAirType = air->currentAirType();
    lastPower = 0.0;
    // The buffer gets the flag's address, so a request made later in the job can be seen there
    // too.
    KMotorBuffer::instance()->setStopFlag(&stopRequested);

    // The other modes start with following switched off and the head docked. A stop or a lost
    // controller during this wait ends the job before its handler, and the exit hook is not run.
    if (m_mode != CuttingModeType::Simulate && m_mode != CuttingModeType::RunBorder) {
        try {
            KHeightController *chc = KHeightController::instance();
            chc->followOff(s->chcJumpSpeed());
            chc->waitDocking(stopRequested, QStringLiteral("切割停止：关跟随等待到位时停止"));
        } catch (const QString &text) {
            qInfo().noquote() << text;
            // Does something only if the text is the controller's own no-answer message; an
            // ordinary stop passes through without a lift.
            liftAfterLostController(text);
            {
                // The lock ends before jobEnded is emitted, so a directly connected slot can call
                // lastMessage() without blocking on it.
                QMutexLocker lock(&m_messageMutex);
                m_lastMessage = text;
            }
            KMotionManager::instance()->releasePolls();
            emit jobEnded(text);
            return;
        }
    }

    auto handler = modeHandlers.constFind(m_mode);
    if (handler != modeHandlers.constEnd()) {
        // Cut is stored as 1 and any other mode as its own value; runInBuffer reads the value back
        // to decide whether the buffer uses delays.
        KCutter::instance()->setLaserDelayType(m_mode == CuttingModeType::Cut ? 1 : m_mode);
        // The handlers catch what their bodies throw; a throw from a hook
        // outside their frames ends the job here.
        runFramedHook(QString(), [&] { (*handler)(); });
    }
    // Modes that do not go through runInBuffer can arrive here with the polls still held back by
    // setStopFlag.
    KMotionManager::instance()->releasePolls();
    // Runs after a failed or stopped body as well. If this hook throws too, its message replaces
    // the one the body left.
    runFramedHook(QStringLiteral("切割流程退出"));
    s->setLockCraft(false);
    emit jobEnded(lastMessage());
}

// Runs the body if there is one, otherwise the actions of the stage; with a body the stage name is
// not used. A throw from either becomes m_lastMessage and a false result, after laser and gas were
// switched off. On success m_lastMessage is left as it is.
bool KCuttingProcess::runFramedHook(const QString &stage, const std::function<void()> &body)
{
    QString message;
    try {
        if (body)
            body();
        else
            KPLCManager::instance()->doProcess(stage);
        return true;
    } catch (...) {
        message = messageOfThrown(std::current_exception());
    }
    // An action of the hook may have switched the laser or the gas on.
    {
        KMotionManager::SafetySequence safety;
        KLaserDevice::instance()->laserOff(0);
        KAirDevice::instance()->airOff(false);
    }
    // The remembered values must follow the switching off, or later steps would reckon with gas
    // and power that are gone.
    lastAirOn = false;
    lastPower = 0.0;
    KDeviceJournal::record(QStringLiteral("job ended: ") + message);
    QMutexLocker lock(&m_messageMutex);
    m_lastMessage = message;
    return false;
}

// Gives a body its frame: buffer opened and started, body run, program committed and waited for.
// The steps after the try block run on a normal end and on a throw alike, so a body may throw at
// any point without cleaning up the buffer, laser or gas.
void KCuttingProcess::runInBuffer(const std::function<void()> &body, bool checkCutData)
{
    KCuttingManager *cm = KCuttingManager::instance();
    // The break point modes continue from a stored position and are not asked for enabled
    // entities. A refused job returns before the buffer is opened.
    if (checkCutData && m_mode != CuttingModeType::BreakPointCut && m_mode != CuttingModeType::NoPunchBreakPointCut
        && !cm->hasCutEnabledEntities()) {
        const QString text = QStringLiteral("没有可供加工的指令,请检查是否存在加工图形,或选择了只加工选中图形");
        emit notifyErrorPopup(text);
        qInfo().noquote() << tr("没有加工数据");
        QMutexLocker lock(&m_messageMutex);
        m_lastMessage = tr("没有加工数据");
        return;
    }
    KUserSetting *s = KUserSetting::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    QString message;
    waitLaserQueue(); // a framed job run within this one ended before
    try {
        KHeightController::instance()->checkLimitTriggerBegin();
        // The system is chosen before the buffer opens. False belongs to "ry" and true to "wy";
        // restoreSheetCoordinateSystem goes by the text alone, so buffer and text must change
        // together.
        b->setCoordinateSystem(false);
        m_coordinateState = QStringLiteral("ry");
        b->openBuffer();
        b->bufferRun();
        const int delayType = KCutter::instance()->laserDelayType();
        b->setUseDelay(delayType != CuttingModeType::RunTrack && delayType != CuttingModeType::DiffMeasure);
        b->setAcc(s->cutAcc(), s->cutAcc());
        body();
        b->commitProgram(5000000);
        // The body can return while motion is still queued. Without this wait the shutdown below
        // would halt the card in the middle of the program.
        b->waitExcute(stopRequested);
    } catch (...) {
        message = messageOfThrown(std::current_exception());
    }
    // A body that ended on a message did not reach its own end, where the
    // machine-moving hint goes off.
    if (!message.isEmpty() && s->visibleJogTips())
        s->setVisibleJogTips(false);
    // Whatever ended the body the machine is made safe first, ahead of the
    // card's status polls and however the link looks: the card program
    // halted, the buffer closed, laser and gas off. These are the only
    // exchanges the end of the job waits for.
    KLaserDevice *laser = KLaserDevice::instance();
    {
        KMotionManager::SafetySequence safety;
        try {
            // Closing the buffer has its own try block so that a failure here cannot keep the
            // laser and the gas from being switched off after it.
            b->shutOff();
        } catch (const QString &text) {
            qWarning().noquote() << text;
            // The first reason counts: a closing error is reported only if the body itself ended
            // without a message.
            if (message.isEmpty())
                message = text;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("close buffer");
        }
        laser->laserOff(0);
        KAirDevice::instance()->airOff(false);
    }
    KMotionManager::instance()->releasePolls();
    lastAirOn = false;
    liftAfterLostController(message);
    lastPower = 0.0;
    // The spot values follow in the laser device's own queue, which the next
    // job lets drain before it sets values of its own.
    lastFrequency = s->spotLaserFreq();
    laser->setFreqValue(lastFrequency);
    laser->setFreq(true);
    lastPower = s->spotLaserPower();
    laser->setPowerValue(lastPower);
    laser->setPower(true);
    lastDuty = s->spotLaserDuty();
    // The last values are remembered along with each setting, so they match the spot values the
    // laser is left with, not those of the final cut.
    laser->setDutyValue(lastDuty);
    laser->setDuty(true);
    laser->setFpd(true);
    // A normal end writes nothing, so the text that run() cleared at the start stays empty.
    if (!message.isEmpty()) {
        KDeviceJournal::record(QStringLiteral("job ended: ") + message);
        QMutexLocker lock(&m_messageMutex);
        m_lastMessage = message;
    }
}

// A mode without an entry in pathRunners does nothing here and raises no error; a new mode that
// cuts units has to be added to that table.
void KCuttingProcess::forEachCutUnit(int mode, const UnitCallback &callback)
{
    auto runner = pathRunners.constFind(mode);
    if (runner != pathRunners.constEnd())
        (*runner)(callback);
}

// Hands out the units from the queue's start until it returns an invalid one. The cursor is read
// back from the queue on each turn, so a change made to it during the callback decides which unit
// comes next.
void KCuttingProcess::runUnitsInOrder(const UnitCallback &callback)
{
    KCutPathQuene *q = KCutPathQuene::instance();
    q->setUnitCursor(0);
    bool first = true;
    for (CutUnit *u = &q->unitAt(0, &stopRequested); u->isValid; u = &q->unitAt(q->unitCursor(), &stopRequested)) {
        const KCutPath path = cubeCenteredPath(*u);
        // The first unit is never leapfrogged to, whatever its own flag says.
        callback(*u, path, true, first ? false : u->isFrogJump);
        if (!path.isEmpty())
            KCuttingManager::instance()->setBreakPointPosition(path.first().startPoint());
        first = false;
        // The cursor moves on only after the callback returned. A stop thrown while cutting leaves
        // it on the interrupted unit.
        q->setUnitCursor(q->unitCursor() + 1);
    }
}

void KCuttingProcess::repeatCutLoop()
{
    KUserSetting *s = KUserSetting::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    b->setIsFirstForwardLookingSegment(true);
    const bool byGroups = s->isEnableVision() && s->isEnableVisionGroupMode();
    if (!s->isRepeateCut()) {
        if (byGroups)
            runFileByVisionGroups(false);
        else
            runFile(false);
    } else {
        KPLCManager::instance()->doProcess(QStringLiteral("循环开始"));
        // Despite its name the counter holds the passes already done: with repeateCutCount 3 it
        // goes 0, 1, 2 and the loop ends at 3.
        if (s->isClearRepeateCounter())
            s->setRemainRepeateCutCount(0);
        // A finished series starts over, an unfinished one goes on: 5 of 5 is set back to 0, while
        // 2 of 5 leaves three passes to run.
        if (s->remainRepeateCutCount() >= s->repeateCutCount())
            s->setRemainRepeateCutCount(0);
        // The settings are read again before each pass, so switching repetition off lets the
        // running pass finish and then ends the loop.
        while (s->remainRepeateCutCount() < s->repeateCutCount() && s->isRepeateCut()) {
            b->setIsFirstForwardLookingSegment(true);
            if (s->isEnableVision() && s->isEnableVisionGroupMode())
                runFileByVisionGroups(s->repeateCutMode() == 1);
            else
                runFile(s->repeateCutMode() == 1);
            // The interval is in seconds. A stop during it throws before the counter is raised, so
            // the pass just finished is not counted.
            interruptSleep(s->repeateCutInterval() * 1000.0);
            emit KMotionManager::instance()->notifyClearCutterPosition();
            s->setRemainRepeateCutCount(s->remainRepeateCutCount() + 1);
        }
        KPLCManager::instance()->doProcess(QStringLiteral("循环结束"));
        // Reached only when the loop ended without a throw. A stopped series keeps its count and
        // stays switched on.
        s->setIsClearRepeateCounter(true);
        s->setIsRepeateCut(false);
    }
    KCutter::instance()->computeCuttingProgress();
}

void KCuttingProcess::runFile(bool trackOnly)
{
    if (!KCuttingManager::instance()->prepareCutData())
        throw QStringLiteral("初始化切割数据失败");
    // Passes and end are separate methods because a job by vision groups runs the passes once per
    // group but the file end only once.
    runFilePasses(trackOnly);
    runFileEnd();
}

void KCuttingProcess::runFilePasses(bool trackOnly)
{
    KCuttingManager *cm = KCuttingManager::instance();
    KPLCManager::instance()->doProcess(QStringLiteral("文件开始"));
    KCutter::instance()->computeCuttingProgress();
    KUserSetting::instance()->setVisibleJogTips(true);
    if (trackOnly) {
        runTrackPass();
    } else {
        const bool breakPoint =
            m_mode == CuttingModeType::BreakPointCut || m_mode == CuttingModeType::NoPunchBreakPointCut;
        // Phase 0 is the decoating pass, phase 1 the cut. A continuation whose stop fell in phase
        // 1 must not decoat again, whereas one stopped in phase 0 goes through both.
        if (!(breakPoint && cm->passPhase() == 1)) {
            cm->setPassPhase(0);
            decoatPrePass();
        }
        // Each phase is set before its pass starts, so a stop leaves the number of the interrupted
        // pass for the continuation to read.
        cm->setPassPhase(1);
        cutFilePass();
    }
}

void KCuttingProcess::runFileEnd()
{
    KUserSetting *s = KUserSetting::instance();
    KPLCManager::instance()->doProcess(QStringLiteral("文件结束（回零前）"));
    // The return move lies between the two hooks: the first one runs with the head still at the
    // job's end, the second after the return step.
    if (s->cutAfterAutoReturned())
        returnToPoint();
    KPLCManager::instance()->doProcess(QStringLiteral("文件结束并回零后"));
    s->setVisibleJogTips(false);
    s->setLockCraft(false);
}

void KCuttingProcess::dockFocusAxis()
{
    KUserSetting *s = KUserSetting::instance();
    KHeightController *chc = KHeightController::instance();
    const double dock = chc->dockHeight();
    if (!std::isfinite(dock))
        return;
    // Type 0 moves through the height controller, type 1 through a Z command in the motion buffer;
    // any other type leaves the axis alone. Both moves are waited for before the group goes on.
    const int type = s->visionConfigClearnessPosType();
    if (type == 0) {
        chc->moveTo(dock, s->chcJumpSpeed());
        waitHeightMove("切割停止：空移等待到位时停止");
    } else if (type == 1) {
        KMotorBuffer *b = KMotorBuffer::instance();
        b->commitSetZ(dock);
        b->waitExcute(stopRequested);
    }
}

void KCuttingProcess::runFileByVisionGroups(bool trackOnly)
{
    KUserSetting *s = KUserSetting::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    const CameraHooks &camera = cameraHooks();
    // A valid group number is kept, which lets a stopped job go on with the group it was in; one
    // outside the range starts from 0.
    if (s->currentVisionGroup() >= s->maxVisionGroup() || s->currentVisionGroup() < 0)
        s->setCurrentVisionGroup(0);
    for (int g = s->currentVisionGroup(); g < s->maxVisionGroup(); g = s->currentVisionGroup()) {
        if (!cm->collectGroupCutEntities(g).isEmpty() && s->isVisionGroupNeedCut().value(g, false)) {
            // Without a camera side nothing can be aligned: cutting the group
            // where the drawing lies would cut it off the sheet's marks.
            if (!camera.alignGroup)
                throw QStringLiteral("没有相机，无法视觉对位");
            camera.alignGroup(g, stopRequested);
            s->setCurrentReconMarkIndex(0);
            dockFocusAxis();
            if (s->isOnlyDoVisionNotCut()) {
                // Without a counting hook the number of marks is 0, and the same popup appears.
                // The popup does not end the job.
                const int marks = camera.groupMarkCount ? camera.groupMarkCount(g, s->onlyCutSelected()) : 0;
                if (marks == 0)
                    emit notifyErrorPopup(
                        QCoreApplication::translate("KCuttingProcess", "mark点个数为0或者未选择mark图形"));
            } else if (m_mode != CuttingModeType::VisionPreview && cm->prepareGroupCutData(g)) {
                const double allowed = s->maxAllowableError();
                // An allowance of 0 turns the check off.
                if (allowed != 0.0 && cm->isTwoMarkAlignment()) {
                    const QPointF off = cm->visionOffset();
                    // Keeps the sign of the larger component for the message: an offset of (-0.30,
                    // 0.20) gives -0.30. With 0.25 allowed the user is asked, since the comparison
                    // uses absolute values.
                    const double e = std::fabs(off.x()) > std::fabs(off.y()) ? off.x() : off.y();
                    // An offset that is no number is beyond every allowance.
                    if (!(std::fabs(e) <= std::fabs(allowed))) {
                        const QString text =
                            QString::asprintf("当前图形最大误差为: %.2f \n 允许的最大误差为: %.2f,请问是否继续?", e, allowed);
                        if (!KActionDispatch::instance()->messageBox(text, QStringLiteral("Varnex"), 0))
                            return;
                    }
                }
                runFilePasses(trackOnly);
            }
        }
        // Advances only when the group is done or skipped. A throw from alignment or cutting
        // leaves the number on the group it happened in.
        s->setCurrentVisionGroup(g + 1);
    }
    runFileEnd();
    s->setCurrentVisionGroup(0);
    s->setCurrentMarkIndex(0);
    cm->clearMarks();
}

void KCuttingProcess::cutFilePass()
{
    KCutter *cutter = KCutter::instance();
    KUserSetting *s = KUserSetting::instance();
    // Starts empty for each pass; cutUnitStage widens it by the bounds of each unit's entity.
    m_cutRegion = QRectF();
    startParameterStage();
    cutter->setIsRunTrack(false);
    // Arms the gas blow at the pass's first point, which firstPointAirBlow disarms once it has
    // been done.
    cutter->setFirstPointOnece(true);

    // Carries what one unit leaves for the next, such as whether the constant height is set, and
    // is fresh for each pass.
    PassState pass;
    // Concentrated piercing; under constant height the units pierce themselves.
    if (cutter->cutType() != 0 && !s->isConstFollowHeight()) {
        KCutPathQuene *q = KCutPathQuene::instance();
        int c = q->pierceCursor();
        bool first = true;
        for (;;) {
            // Stored before the point is fetched and pierced, so a stop leaves the queue's cursor
            // on the point still to be done. The loop begins from that cursor, not from 0.
            q->setPierceCursor(c);
            const PiercePoint p = q->piercePointAt(c, &stopRequested);
            if (p.isNull())
                break;
            ++c;
            if (layerInt(m_params.punchLevel, p.layer) == 0)
                continue;
            // Only the first pierced point is reached without a leapfrog. Skipped layers do not
            // count as the first, as the flag changes only after a piercing.
            emptyMoveTo(p.layer, QPointF(p.x, p.y), !first, true);
            pierceStages(p.layer);
            pass.piercedAnything = true;
            first = false;
        }
    }
    // A pass starts on the sheet's coordinate system, whatever the last
    // pass's cube faces left.
    restoreSheetCoordinateSystem();
    forEachCutUnit(m_mode, [this, &pass](CutUnit &u, const KCutPath &path, bool pierce, bool leapfrog) {
        cutUnitStage(pass, u, path, pierce, leapfrog);
    });
    // A stopped pass throws past this line and is not counted.
    if (m_mode == CuttingModeType::Cut || m_mode == CuttingModeType::BreakPointCut
        || m_mode == CuttingModeType::NoPunchBreakPointCut)
        cutter->countCut();
    endParameterStage();
}

void KCuttingProcess::returnToPoint()
{
    KUserSetting *s = KUserSetting::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    // Stays the origin for a return type that no branch below takes, such as 4.
    QPointF target(0, 0);
    const int t = s->retType();
    if (t == 0)
        target = QPointF(s->tagPointX().value(0), s->tagPointY().value(0));
    else if (t == 1)
        target = s->currentRelativeZero();
    else if (t == 2)
        target = cm->jobStartPoint();
    else if (t == 3)
        target = cm->jobEndPoint();
    else if (t >= 5 && t <= 10)
        target = QPointF(s->tagPointX().value(s->paramTagType()), s->tagPointY().value(s->paramTagType()));
    applyCutMotionPresets();
    // A target that cannot be reached is only logged, and the file end goes on without the move.
    // The range is checked only while the software limits are on.
    if (!std::isfinite(target.x()) || !std::isfinite(target.y())
        || (s->softwareLimitation() && !cm->isInCutRange(target))) {
        qInfo().noquote() << QStringLiteral("返回点 超出切割范围，无法返回！");
        return;
    }
    // The target is given in X and Y, so a buffer left on the W/Y system by a cube face has to
    // change back before the move.
    if (s->isCutCube())
        restoreSheetCoordinateSystem();
    KMotorBuffer::instance()->moveToXY(target.x(), target.y(), stopRequested);
    if (s->isCutCube()) {
        KMotionManager *mm = KMotionManager::instance();
        const int wMotor = s->wAxisMainMoterNum();
        // A W move that cannot start is passed over here, while cubeSheetUnit throws for it
        // because a cut would follow.
        if (mm->moveTo(wMotor, s->cutCubeWCenterPosition(), true))
            mm->waitAxis(wMotor, stopRequested);
    }
}

// Takes one unit from the empty move to the end of its cut: head to the start, gas, piercing,
// cutting height, then the motion between the two parameter stages. Cube faces take their own way
// to the start but share the motion and these stages.
void KCuttingProcess::cutUnitStage(PassState &pass, CutUnit &u, const KCutPath &path, bool pierce, bool leapfrog)
{
    if (path.isEmpty())
        return;
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    KHeightController *chc = KHeightController::instance();
    if (u.sourceEntity)
        m_cutRegion = m_cutRegion.united(u.sourceEntity->boundingRect());
    // Positions from here on come from the transformed path p; the path passed in is not yet in
    // the coordinates the unit is cut at.
    const KCutPath p = cm->transformCutPath(path);
    KCutPathComputerHandle computer;
    // Without interpolation on the PC the handle stays null, and runUnitMotion is given no path
    // computer.
    if (s->upperInterpolartion()) {
        bool flyQuick = false;
        if (u.sourceEntity) {
            const quint32 st = u.sourceEntity->state;
            // True when bit 26 is set and bits 27 to 29 hold 4: a state of 0x24000000 passes,
            // 0x04000000 alone does not.
            flyQuick = (st & (1u << 26)) && ((st >> 27) & 7u) == 4u;
        }
        computer.reset(new KCutPathComputer(true, p, &stopRequested, layerValue(m_params.lineSpeed, u.layer, 100.0),
                                            s->cutAcc(), flyQuick));
    }
    // Read before any move of this unit, because the distance to its start decides about the
    // leapfrog below.
    const QPointF c = KMotionManager::instance()->realCurrentXY();
    qInfo().noquote() << (leapfrog ? QStringLiteral(" 蛙跳") : QStringLiteral(" 不蛙跳"))
                      << (pierce ? QStringLiteral(" 穿孔") : QStringLiteral(" 不穿孔"));
    if (s->isCutCube()) {
        // Bit 30 marks an entity on a cube face; cubeCenteredPath tests the same bit.
        if (u.sourceEntity && (u.sourceEntity->state & (1u << 30))) {
            cubeFaceStage(pass, u, p, pierce);
            beforeCutParameterStage(u, pass.gasDelay, false);
            cm->runUnitMotion(u, p, &stopRequested, true, false, computer);
            afterCutParameterStage(u);
            return;
        }
        cubeSheetUnit();
    }
    const QPointF start = p.first().startPoint();
    bool leap = leapfrog;
    // After concentrated piercing the head may stand far from this unit. A start 5 away is then
    // reached with a leapfrog even if the unit did not ask for one, a start 0.05 away is not.
    if (pass.piercedAnything)
        leap = leapfrog || QLineF(start, c).length() > 0.1;
    emptyMoveTo(u.layer, start, leap, true);

    // Pierce per unit unless the points were pierced beforehand; a skipped
    // concentrated pass (constant height) leaves them to the units.
    const bool concentrated = cutter->cutType() != 0 && !s->isConstFollowHeight();
    // At level 0 the layer's gas is set here; for higher levels this line leaves the gas alone.
    if (layerInt(m_params.punchLevel, u.layer) == 0)
        applyLayerGas(pass.gasDelay, u.layer);
    // The cast drops fractions, so a delay of 0.9 ms means no wait at all.
    if (int(s->airOnDelay()) > 0)
        interruptSleep(s->airOnDelay());
    if (!concentrated && pierce)
        pierceStages(u.layer);

    if (s->isConstFollowHeight()) {
        const int punch = layerInt(m_params.punchLevel, u.layer);
        // The step is the difference from the dock height: 12 wanted and 10 docked gives 2. It is
        // taken by the pass's first unit and by units whose layer pierces; the others get a step
        // of 0.
        if (!pass.heightSet || punch > 0)
            chc->moveStep(s->constFollowHeight() - chc->dockHeight(), s->chcJumpSpeed());
        else if (punch == 0)
            chc->moveStep(0, s->chcJumpSpeed());
        pass.heightSet = true;
    } else {
        chc->followOn(layerValue(m_params.nozzleHeight, u.layer), s->chcJumpSpeed());
        // The head has to be at its cutting height before the parameter stage and the motion
        // begin.
        chc->waitCuttingInPlace(stopRequested, true);
    }
    beforeCutParameterStage(u, pass.gasDelay, false);
    cm->runUnitMotion(u, p, &stopRequested, true, false, computer);
    afterCutParameterStage(u);
}

// A cube face: the buffer on the W/Y system, X at the face's centre, the
// head to the face's start, gas, piercing and the height; the caller cuts.
void KCuttingProcess::cubeFaceStage(PassState &pass, CutUnit &u, const KCutPath &p, bool pierce)
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    KHeightController *chc = KHeightController::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    KMotionManager *mm = KMotionManager::instance();
    // Only the first face after sheet work reopens the buffer; faces that follow each other stay
    // on the W/Y system.
    if (m_coordinateState == QLatin1String("ry")) {
        reopenBuffer(true);
        m_coordinateState = QStringLiteral("wy");
    }
    const QPointF start = p.first().startPoint();
    // The entity is used without a check, as cutUnitStage calls this only for units that have one.
    const double x0 = u.sourceEntity->boundingRect().center().x();
    const int xMotor = s->xAxisMainMoterNum();
    if (!mm->moveTo(xMotor, x0))
        throw QStringLiteral("立方体面X轴定位失败");
    // Despite its name m_cubeFirst is true once a face has been positioned. The first face after a
    // sheet unit therefore goes to the W centre, later ones straight to their own start.
    b->moveToXY(m_cubeFirst ? start.x() : s->cutCubeWCenterPosition(), start.y(), stopRequested);
    // X runs outside the buffer, so its arrival is waited for separately before gas and piercing
    // start.
    if (!mm->waitAxis(xMotor, stopRequested))
        throw QStringLiteral("立方体面X轴定位时停止");
    m_cubeFirst = true;
    applyLayerGas(pass.gasDelay, u.layer);
    const bool concentrated = cutter->cutType() != 0 && !s->isConstFollowHeight();
    if (!concentrated && pierce)
        pierceStages(u.layer);
    const double nozzle = layerValue(m_params.nozzleHeight, u.layer);
    if (!cutter->hlxlFixHeightCut()) {
        chc->followOn(nozzle);
        chc->waitCuttingInPlace(stopRequested, true);
    }
    if (s->isConstFollowHeight()) {
        const int punch = layerInt(m_params.punchLevel, u.layer);
        if (!pass.heightSet || punch > 0)
            chc->moveStep(s->constFollowHeight() - chc->dockHeight(), s->chcJumpSpeed());
        else if (punch == 0)
            chc->moveStep(0, s->chcJumpSpeed());
        pass.heightSet = true;
    } else {
        chc->followOn(nozzle, followMoveSpeed(3, u.layer, 0));
        chc->waitCuttingInPlace(stopRequested, true);
    }
}

// A sheet unit of a cube job: the buffer back on the X/Y system and the W
// axis at its centre.
void KCuttingProcess::cubeSheetUnit()
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // The buffer gives up the W/Y system before the W axis is moved on its own. Both failures
    // below throw, since the sheet must not be cut with W off its centre.
    restoreSheetCoordinateSystem();
    const int wMotor = s->wAxisMainMoterNum();
    if (!mm->moveTo(wMotor, s->cutCubeWCenterPosition()))
        throw QStringLiteral("W轴回中心失败");
    if (!mm->waitAxis(wMotor, stopRequested))
        throw QStringLiteral("W轴回中心时停止");
    m_cubeFirst = false;
}

void KCuttingProcess::restoreSheetCoordinateSystem()
{
    // Does nothing on the sheet system, so it can be called ahead of each pass and sheet unit
    // without reopening the buffer.
    if (m_coordinateState != QLatin1String("wy"))
        return;
    reopenBuffer(false);
    m_coordinateState = QStringLiteral("ry");
}

// The buffer closed and opened again on the other coordinate system, then
// started as the job's frame starts it: the card runs a reopened buffer
// only after its start, and the closing dropped the buffer's acceleration.
void KCuttingProcess::reopenBuffer(bool cutThrough)
{
    KMotorBuffer *b = KMotorBuffer::instance();
    b->closeBuffer();
    // m_coordinateState is not changed here; the caller has to set it once the buffer is open
    // again.
    b->setCoordinateSystem(cutThrough);
    b->openBuffer();
    b->bufferStop();
    b->bufferRun();
    b->setAcc(KUserSetting::instance()->cutAcc(), KUserSetting::instance()->cutAcc());
}

// The unit's path, a cube face's moved onto the W axis centre. The queue's
// unit keeps its own path, so a unit handed out again (a repeat, a
// continuation) is not moved twice.
KCutPath KCuttingProcess::cubeCenteredPath(const CutUnit &u) const
{
    if (!KUserSetting::instance()->isCutCube() || !u.sourceEntity || !(u.sourceEntity->state & (1u << 30))
        || KCuttingManager::instance()->passPhase() != 1)
        return u.path;
    // With the face's centre at x 120 and the W centre at 0 the path moves by -120. A shift that
    // is no number leaves the path where it is.
    const double dx = KUserSetting::instance()->cutCubeWCenterPosition() - u.sourceEntity->boundingRect().center().x();
    return std::isfinite(dx) ? u.path.translated(dx, 0) : u.path;
}

void KCuttingProcess::liftAfterLostController(const QString &message)
{
    KHeightController *chc = KHeightController::instance();
    // The reason is recognised by comparing the whole text, so a message that was reworded or
    // extended on its way here would not cause a lift.
    if (message != KHeightController::silentText() || !chc->enable() || !chc->linkLost())
        return;
    // True is reported as a command sent, not as a head that has risen. Otherwise the user is told
    // to raise it by hand.
    if (chc->liftAfterLinkLoss(KUserSetting::instance()->chcJumpSpeed())) {
        qInfo().noquote() << QStringLiteral("调高器无应答：已发送抬起指令");
        return;
    }
    const QString text = QStringLiteral("调高器无应答：切割头未能抬起，请手动抬起切割头");
    qWarning().noquote() << text;
    emit chc->notifyWarning(text, 1);
}

void KCuttingProcess::waitHeightMove(const char *stopText)
{
    KHeightController *chc = KHeightController::instance();
    chc->waitMoveFinished(stopRequested, QString::fromUtf8(stopText));
}

// Moves the head to the target without cutting. The branches differ in when the height changes:
// before and after the XY move for a plain leapfrog, only after it otherwise. followAfter matters
// only on the direct way with following in use.
void KCuttingProcess::emptyMoveTo(int layer, const QPointF &target, bool leapfrog, bool followAfter)
{
    KUserSetting *s = KUserSetting::instance();
    KHeightController *chc = KHeightController::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    // Checked ahead of the hook, so no action of that stage runs for a move that will not happen.
    if (!std::isfinite(target.x()) || !std::isfinite(target.y()))
        throw QStringLiteral("空移目标无效");
    KPLCManager::instance()->doProcess(QStringLiteral("空移前"));
    auto bufferedMove = [&] { b->moveToXY(target.x(), target.y(), stopRequested); };
    const double nozzle = layerValue(m_params.nozzleHeight, layer);
    if (!s->isConstFollowHeight()) {
        if (leapfrog && s->isUseFrogJump()) {
            qInfo().noquote() << QStringLiteral("[空移中 蛙跳中]");
            // Without an active controller the leapfrog is a plain move; a
            // lost one ends the job in the wait.
            bufferedMove();
            chc->waitCuttingInPlace(stopRequested, true);
            return;
        }
        if (leapfrog) {
            chc->moveStep(-layerValue(m_params.liftHeight, layer), s->chcJumpSpeed());
            // The lift has to finish first, or the head would start sideways while still low over
            // the sheet.
            waitHeightMove("切割停止：空移等待到位时停止");
            bufferedMove();
            firstPointAirBlow(layer);
            chc->followOn(nozzle);
            chc->waitCuttingInPlace(stopRequested, true);
            return;
        }
        qInfo().noquote() << QStringLiteral("[空移中 不蛙跳直接到位]");
        bufferedMove();
        firstPointAirBlow(layer);
        if (!followAfter)
            return;
        const int n = layerInt(m_params.punchLevel, layer);
        const double g = s->globleFollowHeight();
        const double h1 = layerValue(m_params.nozzleHeight1, layer);
        const double h2 = layerValue(m_params.nozzleHeight2, layer);
        const double h3 = layerValue(m_params.nozzleHeight3, layer);
        // Following is left off when the height for each piercing level in use is no greater than
        // the global one. With two levels, g 10 and heights 8 and 6 return here, while 8 and 12 go
        // on to follow. Level 0 or a level above 3 also follows.
        if ((n == 1 && g >= h1) || (n == 2 && g >= h1 && g >= h2) || (n == 3 && g >= h1 && g >= h2 && g >= h3))
            return;
        chc->followOn(nozzle);
        chc->waitCuttingInPlace(stopRequested, true);
        return;
    }
    if (leapfrog && s->isUseFrogJump()) {
        bufferedMove();
        firstPointAirBlow(layer);
        chc->moveTo(s->constFollowHeight(), s->chcJumpSpeed());
        waitHeightMove("切割停止：空移等待到位时停止");
    } else if (leapfrog) {
        // Goes up to 0 before the XY move and down to the constant height after it, each step
        // waited for.
        chc->moveTo(0, s->chcJumpSpeed());
        waitHeightMove("切割停止：空移等待到位时停止");
        bufferedMove();
        firstPointAirBlow(layer);
        chc->moveTo(s->constFollowHeight(), s->chcJumpSpeed());
        waitHeightMove("切割停止：空移等待到位时停止");
    } else {
        qInfo().noquote() << QStringLiteral("[不跟随只定高时 空移中 不蛙跳直接到位]");
        bufferedMove();
        firstPointAirBlow(layer);
        // Only a track run sets its height here. For a cut on this way, cutUnitStage sets the
        // constant height after piercing.
        if (KCutter::instance()->isRunTrack() && s->isRunTrackFollowOn()) {
            chc->moveTo(s->constFollowHeight(), s->chcJumpSpeed());
            waitHeightMove("切割停止：空移等待到位时停止");
        }
    }
}

// Opens the gas on arrival, ahead of piercing. Track runs and difference measuring move without
// gas.
void KCuttingProcess::firstPointAirBlow(int layer)
{
    KCutter *cutter = KCutter::instance();
    KUserSetting *s = KUserSetting::instance();
    if (cutter->isRunTrack() || m_mode == CuttingModeType::DiffMeasure)
        return;
    if (layerFlag(m_params.isAlwaysOpenAir, layer))
        setAir(true, 0, -1);
    // Takes place once per pass, at the first point reached, and only for a delay of at least 1
    // ms, as the cast drops fractions.
    if (int(s->firstPointAirOnDelay()) > 0 && cutter->firstPointOnece()) {
        // The pressure is set before the valve opens, and the delay starts only when waitGas has
        // returned.
        setAirPressure(layerValue(m_params.airPressure, layer));
        setAir(true, layerInt(m_params.airType, layer), 0);
        waitGas();
        interruptSleep(s->firstPointAirOnDelay());
        // Disarmed only after the full delay; a stop thrown in either wait leaves the blow still
        // due.
        cutter->setFirstPointOnece(false);
    }
}
