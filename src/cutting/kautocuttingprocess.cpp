/*
 * Cuts one zone's share of the drawing on a thread of its own. run() locks the views and takes
 * parameter snapshots, runPlatform() opens the motor buffer and fills the queue, and
 * startStageAndPasses() repeats runUnits() for each pass, which sends unit after unit through
 * cutUnit() to cutPath(). Stops and failures travel up as thrown QString texts, and runPlatform()
 * turns them into the last message and shuts the buffer off. Queue, pass counter and breakpoint
 * outlive a stopped run, and a continuation starts from them, so prepareStart() has to say before
 * the thread starts which kind of run it is.
 */
#include "kautocuttingprocess.h"

#include "kcutterview.h"
#include "kcuttingmanager.h"

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "motion/kcutpathcomputer.h"
#include "motion/kmotorbuffer.h"
#include "plc/kplcmanager.h"
#include "process/kprocessparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"
#include "vision/kvisionview.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineF>
#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// Counts the threads inside run() over all zones, not per object.
std::atomic<int> g_running{0};
// While set, the last thread to end leaves the views read-only. Clearing it does not unlock them
// by itself; that is up to whoever held them.
std::atomic<bool> g_productionHold{false};

QMutex &hookLock()
{
    static QMutex m;
    return m;
}

KAutoCuttingProcess::VisionGroupsHook &hookSlot()
{
    static KAutoCuttingProcess::VisionGroupsHook h;
    return h;
}

// Also serves as a marker: cutPath() compares a caught text with this one to tell a requested stop
// from other failures, so the wording must match exactly.
const QString kStoppedInBuffer = QStringLiteral("电机缓冲停止：执行指令时停止");

// Places the zone's entities must lie in: the cut range of its head (X) and
// its platform (Y).
bool outsideZoneRange(const QList<KEntityHandle> &entities, int zone)
{
    const KDeviceConfig *c = KDeviceConfig::instance();
    const bool x2 = KAutoCuttingProcess::isSecondHeadZone(zone);
    const bool p2 = KAutoCuttingProcess::isSecondPlatformZone(zone);
    const double l = x2 ? c->cutRangeLeft2() : c->cutRangeLeft();
    const double r = x2 ? c->cutRangeRight2() : c->cutRangeRight();
    const double t = p2 ? c->cutRangeTop2() : c->cutRangeTop();
    const double b = p2 ? c->cutRangeBottom2() : c->cutRangeBottom();
    // Limits may be given in either order and count as inside. Two opposite corners are enough for
    // an upright rectangle, and a coordinate that is not finite counts as outside.
    auto inside = [&](const QPointF &p) {
        return std::isfinite(p.x()) && std::isfinite(p.y()) && p.x() >= std::min(l, r) && p.x() <= std::max(l, r)
               && p.y() >= std::min(t, b) && p.y() <= std::max(t, b);
    };
    for (const KEntityHandle &e : entities) {
        const QRectF rect = e->boundingRect();
        if (!inside(rect.topLeft()) || !inside(rect.bottomRight()))
            return true;
    }
    return false;
}

// Rotates and moves each entity as the transform moves the diagonal of its
// extents from (left, top) to (right, bottom).
void transformEntities(QList<KEntityHandle> &list, const QTransform &t)
{
    if (t.isIdentity())
        return;
    for (KEntityHandle &e : list) {
        const QRectF r = e->boundingRect();
        // Only the turn and the shift of the diagonal are used, so a scale in the transform leaves
        // the entity's size alone.
        const QLineF diagonal(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.top()));
        const QLineF mapped = t.map(diagonal);
        const QPointF d = mapped.p1() - diagonal.p1();
        // Turning about the diagonal's first point leaves that point in place, so the shift d then
        // brings it exactly to its image. QLineF::angle() runs against the sense of atan2(dy, dx),
        // hence the minus sign: a direction turned from (1, 0) to (0, 1) goes from 0 to 270
        // degrees and gives -270, the same turn as 90.
        e = e->rotated(diagonal.p1(), -(mapped.angle() - diagonal.angle()))->translated(d.x(), d.y());
    }
}

} // namespace

// The callbacks start as functions that do nothing, so the run can call them without testing
// whether one was set.
KAutoCuttingProcess::KAutoCuttingProcess()
    : startCallback([] {})
    , beforeCutCallback([](const CutUnit &, bool) {})
    , afterCutCallback([](const CutUnit &) {})
    , endCallback([] {})
{
}

KAutoCuttingProcess::~KAutoCuttingProcess()
{
    // The flag has to be set before waiting, since the running thread ends early only when it sees
    // it; the members must not go while run() still uses them.
    stopRequested = true;
    wait();
}

// Call before starting the thread. A fresh run counts its passes from 0, while a continuation
// keeps the count of passes already finished. The stop flag left by the previous run has to be
// cleared, or the new one would stop at its first check.
void KAutoCuttingProcess::prepareStart(bool continueAtBreakpoint)
{
    continueFromBreakpoint = continueAtBreakpoint;
    if (!continueAtBreakpoint)
        m_passCounter = 0;
    stopRequested = false;
}

QPointF KAutoCuttingProcess::breakpointPosition() const
{
    // A point is two doubles; without the lock a reader on another thread could get the new x with
    // the old y.
    QMutexLocker lock(&m_stateLock);
    return m_breakpoint;
}

void KAutoCuttingProcess::setBreakpoint(const QPointF &p)
{
    QMutexLocker lock(&m_stateLock);
    m_breakpoint = p;
}

QString KAutoCuttingProcess::lastMessage() const
{
    QMutexLocker lock(&m_stateLock);
    return m_lastMessage;
}

void KAutoCuttingProcess::setMessage(const QString &m)
{
    QMutexLocker lock(&m_stateLock);
    m_lastMessage = m;
}

QString KAutoCuttingProcess::zoneStageName(int zone, const QString &stage)
{
    // The low bit of the zone is the head and the next one the platform, so zone 2 is X1Y2. Any
    // other number gives an empty name, for which stage() does nothing.
    static const char *const prefix[4] = {"X1Y1", "X2Y1", "X1Y2", "X2Y2"};
    if (zone < 0 || zone > 3)
        return QString();
    return QLatin1String(prefix[zone]) + stage;
}

int KAutoCuttingProcess::runningCount()
{
    return g_running.load();
}

void KAutoCuttingProcess::setProductionHold(bool on)
{
    g_productionHold = on;
}

void KAutoCuttingProcess::setVisionGroupsHook(VisionGroupsHook hook)
{
    QMutexLocker lock(&hookLock());
    hookSlot() = std::move(hook);
}

void KAutoCuttingProcess::stage(const QString &name)
{
    const QString full = zoneStageName(zone, name);
    if (!full.isEmpty())
        KPLCManager::instance()->doProcess(full);
}

void KAutoCuttingProcess::run()
{
    setMessage(QString());
    m_endedInside = false;
    // The views stay read-only until the last zone thread has ended.
    ++g_running;
    KViewDispatch::instance()->setReadOnlyView(true);
    KPLCManager::JobFrame hookFrame;
    try {
        stage(QStringLiteral("切割流程进入"));
        setPriority(QThread::TimeCriticalPriority);
        // Speeds and lobe directions come from this copy for the whole run, so edits made
        // meanwhile do not change a job halfway.
        m_params = KProcessParameter::instance()->snapshot();
        m_curves = KCurseManager::instance()->snapshot();
        removeTemporaryEntities();
        runPlatform();
        // Reached after a stopped job too, because runPlatform() catches what is thrown while
        // cutting and reports it through m_endedInside.
        stage(QStringLiteral("切割流程退出"));
    } catch (const QString &text) {
        // a hook's stop: the platform body has closed its buffer already
        qInfo().noquote() << text;
        setMessage(text);
        m_endedInside = true;
    }
    // The decrement and its result are one atomic step, so when several zones end together exactly
    // one of them sees 0.
    if (--g_running == 0 && !g_productionHold.load())
        KViewDispatch::instance()->setReadOnlyView(false);
}

void KAutoCuttingProcess::removeTemporaryEntities()
{
    KDocument *doc = document;
    if (!doc)
        return;
    // Measured curves of an earlier run leave this thread's own drawing; the
    // drawing belongs to the GUI thread.
    auto remove = [doc] {
        for (const KEntityHandle &e : doc->entities()) {
            if (e && e->testState(KEntity::Bit16State))
                doc->removeEntity(e, true);
        }
    };
    QObject *app = QCoreApplication::instance();
    // A blocking queued call to the thread it is made from would wait for itself forever, so on
    // the application's own thread the work is done directly.
    if (app && app->thread() != QThread::currentThread())
        QMetaObject::invokeMethod(app, remove, Qt::BlockingQueuedConnection);
    else
        remove();
}

void KAutoCuttingProcess::runPlatform()
{
    KMotorBuffer *b = motorBuffer;
    if (!b) {
        setMessage(QStringLiteral("电机缓冲区：未打开异常"));
        return;
    }
    KUserSetting *s = KUserSetting::instance();
    bool stoppedInside = false;
    try {
        b->setStopFlag(&stopRequested);
        b->openBuffer(xAxisMotor, yAxisMotor, thirdAxisMotor);
        b->bufferRun();
        b->setAcc(s->cutAcc(), s->cutAcc());
        b->setMixParam(0, 0);
        VisionGroupsHook vision;
        {
            QMutexLocker lock(&hookLock());
            // The hook is copied under the lock and called after its release; otherwise
            // setVisionGroupsHook() would block for the length of a whole job.
            vision = hookSlot();
        }
        // The hook takes the place of both preparing the zone and running its passes. A
        // continuation bypasses it and goes on with the queue already there.
        if (useVision && s->isEnableVisionGroupMode() && !continueFromBreakpoint && vision) {
            vision(*this);
        } else {
            // Preparing again would reset the queue and lose the cursor and cut lengths the
            // continuation needs.
            if (!continueFromBreakpoint)
                prepareZone();
            QThread::msleep(100);
            startStageAndPasses();
        }
        b->commitProgram(5000000);
        b->waitExcute(stopRequested);
    } catch (const QString &text) {
        qInfo().noquote() << text;
        setMessage(text);
        stoppedInside = true;
    } catch (...) {
        const QString text =
            QCoreApplication::translate("KAutoCuttingProcess", "切割过程中存在未处理异常，请联系官方人员，已退出");
        qInfo().noquote() << text;
        setMessage(text);
        stoppedInside = true;
    }
    // A run that ended inside a unit leaves the zone's laser power at 0 as a
    // finished unit does.
    if (stoppedInside) {
        // A text thrown by the callback is only logged here, so that the buffer is still shut off
        // below.
        try {
            afterCutCallback(CutUnit());
        } catch (const QString &text) {
            qInfo().noquote() << text;
        }
    }
    if (stoppedInside) {
        m_endedInside = true;
        b->shutOff();
    } else {
        b->closeBuffer();
    }
    // The buffer is not owned here and may outlive this object, so it must not keep the address of
    // stopRequested.
    b->setStopFlag(nullptr);
    if (cutterView) {
        emit cutterView->notifyClearCuttedPath();
        emit cutterView->notifyUpdate();
    }
}

bool KAutoCuttingProcess::prepareZone()
{
    return prepareEntities(-1);
}

bool KAutoCuttingProcess::prepareVisionGroup(int group)
{
    // A negative number would mean the whole zone to prepareEntities().
    if (group < 0)
        return false;
    return prepareEntities(group);
}

// Fills the queue with the flattened, cuttable entities of one vision group, or of the whole zone
// when group is negative. Gives false without a document or when nothing is left to cut, and
// throws a text for an invalid head offset or a place outside the cut range.
bool KAutoCuttingProcess::prepareEntities(int group)
{
    m_queue.reset();
    if (!document)
        return false;
    KUserSetting *s = KUserSetting::instance();
    QList<KEntityHandle> list;
    QList<KEntityHandle> ordered;
    // The document's order is renumbered on the GUI thread.
    auto collect = [&] {
        ordered = s->onlyCutSelected() ? document->orderedSelectedEntities() : document->orderedEntities();
    };
    QObject *app = QCoreApplication::instance();
    if (app && app->thread() != QThread::currentThread())
        QMetaObject::invokeMethod(app, collect, Qt::BlockingQueuedConnection);
    else
        collect();
    auto cuttable = [](const KEntityHandle &e) {
        return e && e->isCutEnabled() && e->layer() != 0 && !e->testState(KEntity::MarkerState);
    };
    for (const KEntityHandle &e : ordered) {
        if (!cuttable(e) || (group >= 0 && (!e || e->visionGroup() != group)))
            continue;
        for (const KEntityHandle &f : flattenEntity(e, true, false)) {
            // The parts are tested again, because a composite that may be cut can hold parts on
            // layer 0, switched off or set as markers.
            if (cuttable(f))
                list << f;
        }
    }
    if (list.isEmpty())
        return false;
    // Alignment comes before the head offset; the other way round the offset would be turned along
    // with the drawing.
    transformEntities(list, alignTransform);
    // The second head cuts its zones shifted by its own offset from the first.
    if (group < 0 && isSecondHeadZone(zone)) {
        const KVisionView *v = KVisionView::instance();
        const QPointF offset = zone == 1 ? QPointF(v->offsetX3(), v->offsetY3()) : QPointF(v->offsetX4(), v->offsetY4());
        if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()) || std::abs(offset.x()) > 1e6
            || std::abs(offset.y()) > 1e6)
            throw QStringLiteral("X2偏移无效");
        if (!offset.isNull()) {
            for (KEntityHandle &e : list)
                e = e->translated(offset.x(), offset.y());
        }
    }
    m_queue.setCutData(list, list);
    m_queue.startCompute(0);
    // Checked after alignment and offset, so that it judges the places the head would really go
    // to. The throw ends the run before any path is cut.
    if (s->softwareLimitation() && outsideZoneRange(list, zone)) {
        emit KActionDispatch::instance()->notifyWarningSoftLimit();
        const QString text = QCoreApplication::translate("KAutoCuttingProcess", "超出切割范围，请自行调整！");
        qInfo().noquote() << text;
        s->setAutoModeIsStoped(true);
        throw text;
    }
    const KCutPath first = list.first()->cutPath();
    const KCutPath last = list.last()->cutPath();
    if (!first.isEmpty())
        m_firstStartPoint = first.first().startPoint();
    if (!last.isEmpty())
        m_lastEndPoint = last.last().endPoint();
    setBreakpoint(m_firstStartPoint);
    return true;
}

void KAutoCuttingProcess::startStageAndPasses()
{
    KUserSetting *s = KUserSetting::instance();
    stage(QStringLiteral("起始参数设置"));
    startCallback();
    // Read anew before each pass, so a changed setting takes effect during the run.
    auto limit = [&] { return isSecondHeadZone(zone) ? s->doubleInterpLobeCount() : s->doubleInterpCutCount(); };
    if (m_passCounter >= limit())
        m_passCounter = 0;
    // The interrupted pass is finished first and counted once. With a limit of 3 and a stop in the
    // second pass the counter stands at 1; the continuation raises it to 2 and the loop below cuts
    // one more pass.
    if (continueFromBreakpoint) {
        runUnits(true);
        continueFromBreakpoint = false;
        ++m_passCounter;
    } else {
        m_passCounter = 0;
    }
    while (m_passCounter < limit()) {
        if (stopRequested)
            throw kStoppedInBuffer;
        m_queue.rewind();
        runUnits(false);
        ++m_passCounter;
    }
    endCallback();
}

void KAutoCuttingProcess::runUnits(bool continueMode)
{
    bool first = true;
    if (continueMode) {
        if (m_queue.getBreakPointState(&stopRequested) == 5) {
            m_queue.reset();
            qInfo().noquote() << QStringLiteral("断点继续到末尾");
            return;
        }
        CutUnit &u = m_queue.currentUnit(&stopRequested);
        if (!u.isValid || u.path.isEmpty()) {
            qInfo().noquote() << QStringLiteral("断点继续 错误");
            return;
        }
        qInfo().noquote() << QStringLiteral("[断点继续]");
        if (continueAtBreakpoint(u))
            first = false;
        // The interrupted unit is dealt with, so the loop below has to begin at the one after it.
        m_queue.advanceUnit();
        setBreakpoint(u.path.last().endPoint());
    } else {
        m_queue.setUnitCursor(0);
    }
    for (;;) {
        const int i = m_queue.unitCursor();
        CutUnit &u = m_queue.unitAt(i, &stopRequested);
        if (!u.isValid)
            break;
        if (!u.path.isEmpty()) {
            cutUnit(u, u.path, true);
            setBreakpoint(u.path.first().startPoint());
        }
        first = false;
        // The cursor moves on only after the unit is finished. A stop thrown out of cutUnit()
        // leaves it on the interrupted unit, where currentUnit() finds it for the continuation.
        m_queue.setUnitCursor(i + 1);
    }
    Q_UNUSED(first)
}

// Finishes the interrupted unit and tells whether anything was cut. States 1 and 4 cut the current
// way from its start, state 2 has only a missing way back to cut, and state 3 cuts the rest from
// the breakpoint on. None of them asks for piercing.
bool KAutoCuttingProcess::continueAtBreakpoint(CutUnit &u)
{
    const int state = m_queue.getBreakPointState(&stopRequested);
    // A stop on the way back continues along the way back; one at the very
    // end of the way forwards still has the whole way back to cut.
    const bool back = cutsBack(u) && u.backPassUnderWay;
    switch (state) {
    case 1:
    case 4:
        if (back) {
            const KCutPath way = u.path.reversed();
            setBreakpoint(way.first().startPoint());
            cutUnit(u, way, false, true);
        } else {
            setBreakpoint(u.path.first().startPoint());
            cutUnit(u, u.path, false);
        }
        return true;
    case 2:
        if (cutsBack(u) && !u.backPassUnderWay) {
            const KCutPath way = u.path.reversed();
            // The length is measured along the way being cut, so the way back counts from 0.
            u.cutLength = 0.0;
            setBreakpoint(way.first().startPoint());
            cutUnit(u, way, false, true);
            return true;
        }
        setBreakpoint(u.path.last().endPoint());
        return false;
    case 3: {
        double found = 0.0;
        // The search runs on a copy, so that a reversed path does not replace the unit's own,
        // which cutUnit() and later passes still need.
        CutUnit along = u;
        if (back)
            along.path = u.path.reversed();
        const KCutPath rest =
            KCuttingManager::instance()->remainingPathFrom(along, u.cutLength, breakpointPosition(), &found);
        if (rest.isEmpty())
            throw QStringLiteral("breakPointLocate error");
        // The located length replaces the measured one, and cutPath() goes on adding to it.
        u.cutLength = found;
        cutUnit(u, rest, false, back);
        return true;
    }
    default:
        return false;
    }
}

// A layer without an entry is cut one way only, as is everything in a zone of the first head.
bool KAutoCuttingProcess::cutsBack(const CutUnit &u) const
{
    return m_params.isReverseLobe.value(u.layer, false) && isSecondHeadZone(zone);
}

// Travels to the start of path, sets the parameters, cuts, and adds the way back where the layer
// asks for one. With backOnly, path must already be the reversed way or the rest of it.
void KAutoCuttingProcess::cutUnit(CutUnit &u, const KCutPath &path, bool pierce, bool backOnly)
{
    KMotorBuffer *b = motorBuffer;
    stage(QStringLiteral("空移前"));
    const QPointF start = path.first().startPoint();
    b->moveToXY(start.x(), start.y(), stopRequested);
    // The travel may have ended because of the stop; without this test the cutting parameters
    // would be set with the head short of the start.
    if (stopRequested)
        throw kStoppedInBuffer;
    stage(QStringLiteral("切割前设置参数"));
    beforeCutCallback(CutUnit(u), pierce);
    stage(QStringLiteral("切割前"));
    if (!backOnly) {
        u.backPassUnderWay = false;
        cutPath(u, path);
    }
    if (cutsBack(u)) {
        // The lobe goes back along the unit's whole path (also after a
        // continuation that cut only the rest of the way forwards). Only
        // this unit starts its cut length again: the units before it stay
        // finished, so a stop in here continues at this unit, on the way back.
        if (!backOnly)
            u.cutLength = 0.0;
        // A stop thrown from the next call leaves this flag set, and that is how
        // continueAtBreakpoint() knows which way was being cut.
        u.backPassUnderWay = true;
        cutPath(u, backOnly ? path : u.path.reversed());
        u.backPassUnderWay = false;
    }
    stage(QStringLiteral("切割后设置参数"));
    afterCutCallback(CutUnit(u));
}

void KAutoCuttingProcess::cutPath(CutUnit &u, const KCutPath &path)
{
    KMotorBuffer *b = motorBuffer;
    KUserSetting *s = KUserSetting::instance();
    const bool pc = s->upperInterpolartion();
    KCutPathComputerHandle computer;
    if (pc) {
        const double speed = m_params.lineSpeed.value(u.layer, 100.0);
        computer.reset(new KCutPathComputer(true, path, &stopRequested, speed, s->cutAcc(), false));
    }
    b->resetUnitState();
    if (!pc)
        b->setDataHunger(true);
    b->setCurrentLaser(isSecondHeadZone(zone) ? 1 : 0);
    try {
        b->bufferStop();
        if (pc && computer)
            b->buildCutPathProgramParall(path, true, computer, u);
        else
            b->buildCutPathProgram(path, true, u);
        b->commitProgram(3000);
        b->bufferRun();
        QPointF previous = b->realCurrentXY(xAxisMotor, yAxisMotor);
        // While waiting, the cut length is summed from the straight distances between sampled
        // positions: a move from (0, 0) to (3, 4) adds 5. On curves the sum is therefore an
        // approximation.
        b->waitExcute(stopRequested, -1, [&] {
            const QPointF now = b->realCurrentXY(xAxisMotor, yAxisMotor);
            const float dx = float(now.x() - previous.x());
            const float dy = float(now.y() - previous.y());
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (std::isfinite(d))
                u.cutLength += d;
            if (cutterView && now != previous)
                emit cutterView->notifyAppendCuttedPath(now, false, true);
            previous = now;
            // Long paths are handed over in portions; topping up here keeps the motion supplied
            // while the earlier part runs.
            if (b->getBufferCount() < 30000)
                b->commitProgram(1000);
        });
    } catch (const QString &text) {
        if (cutterView)
            emit cutterView->notifyClearCuttedPath();
        // Only a requested stop records a place to continue from; other failures leave the
        // breakpoint as it was.
        if (stopRequested && text == kStoppedInBuffer) {
            setBreakpoint(b->realCurrentXY(xAxisMotor, yAxisMotor));
            // The sampled sum can exceed the path's real length, and a breakpoint must not lie
            // beyond the unit's end.
            u.cutLength = std::min(u.cutLength, u.length);
        }
        throw;
    }
    if (cutterView)
        emit cutterView->notifyClearCuttedPath();
    // An entity may be spread over several units, so it is marked as done with its last one.
    if (u.isEntityEnd) {
        if (u.sourceEntity)
            u.sourceEntity->setState(KEntity::CutDoneState, true);
        if (u.entity)
            u.entity->setState(KEntity::CutDoneState, true);
        if (drawingView)
            emit drawingView->notifyUpdate();
    }
}
