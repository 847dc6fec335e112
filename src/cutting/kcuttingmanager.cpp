/*
 * Turns the current document into a cutting job and then drives the head along it, unit by unit.
 * Collected entities become two lists: working copies that may be rotated or cloned, and the
 * originals they stand for; startCutData loads both into the cut-path queue and checks the working
 * list against the machine's range. A vision alignment, kept behind m_visionMutex, is computed
 * from mark centres and later applied to a path by transformCutPath. runUnitMotion streams one
 * finished path to the motor buffer, tracks the travelled length and reports failures as thrown
 * QString texts.
 */
#include "kcuttingmanager.h"
#include "device/kconfigtools.h"

#include "device/kdevicejournal.h"
#include "device/kheightcontroller.h"
#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitypoint.h"
#include "action/kactiondispatch.h"
#include "kcutter.h"
#include "kcutterview.h"
#include "view/kdrawingview.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kplcmanager.h"
#include "process/kprocessparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLineF>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

KCuttingManager::KCuttingManager(QObject *parent)
    : QObject(parent)
{
}

KCuttingManager::~KCuttingManager() = default;

// The object is built on the first call, and as a QObject it belongs to the thread that makes that
// call.
KCuttingManager *KCuttingManager::instance()
{
    static KCuttingManager manager;
    return &manager;
}

namespace {
// The null test comes first, so handles can be passed straight from a list. Layer 0 is excluded
// even when its entities are cut-enabled.
bool isCuttable(const KEntityHandle &e)
{
    return e && e->isCutEnabled() && e->layer() != 0;
}
} // namespace

// Works in two stages: top-level entities are filtered, then each survivor is flattened and its
// parts are filtered again, because a part can carry its own layer and enable flag. In DiffMeasure
// mode top-level entities of type 0 are skipped as well. Without a document the list is empty.
QList<KEntityHandle> KCuttingManager::collectCutEntities() const
{
    QList<KEntityHandle> out;
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return out;
    const bool selectedOnly = KUserSetting::instance()->onlyCutSelected();
    const KEntityList ordered = selectedOnly ? doc->orderedSelectedEntities() : doc->orderedEntities();
    const bool diffMeasure = KCutter::instance()->cuttingMode() == CuttingModeType::DiffMeasure;
    for (const KEntityHandle &e : ordered) {
        if (!e || (diffMeasure && e->type() == 0))
            continue;
        // A composite that fails here drops out with its parts, even those that would pass the
        // test themselves.
        if (!isCuttable(e))
            continue;
        for (const KEntityHandle &b : flattenEntity(e, true, false)) {
            if (isCuttable(b))
                out << b;
        }
    }
    return out;
}

QList<KEntityHandle> KCuttingManager::collectGroupCutEntities(int group) const
{
    QList<KEntityHandle> out;
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return out;
    const bool selectedOnly = KUserSetting::instance()->onlyCutSelected();
    const KEntityList ordered = selectedOnly ? doc->orderedSelectedEntities() : doc->orderedEntities();
    for (const KEntityHandle &e : ordered) {
        // The group number sits in bits 18 to 25 of the state, so only 0 to 255 can match: a state
        // of 0xC0000 shifted right by 18 gives group 3. An entity with bit 7 set is left out
        // whatever its group.
        if (!isCuttable(e) || int((e->state >> 18) & 0xffu) != group || (e->state & (1u << 7)))
            continue;
        for (const KEntityHandle &b : flattenEntity(e, true, false)) {
            if (isCuttable(b))
                out << b;
        }
    }
    return out;
}

// The queue works on clones while the originals go along as sources. Unlike prepareCutData, this
// applies no placement rotation. A group without cuttable entities ends in startCutData's false.
bool KCuttingManager::prepareGroupCutData(int group)
{
    KCutPathQuene::instance()->reset();
    const QList<KEntityHandle> sources = collectGroupCutEntities(group);
    QList<KEntityHandle> working;
    for (const KEntityHandle &e : sources) {
        if (KEntityHandle c = e->clone())
            working << c;
    }
    return startCutData(working, sources);
}

// A quick test on the unflattened list that stops at the first hit. It looks neither at the parts
// of a composite nor at the cutting mode, so true does not promise that collectCutEntities returns
// something.
bool KCuttingManager::hasCutEnabledEntities() const
{
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return false;
    const KEntityList list = KUserSetting::instance()->onlyCutSelected() ? doc->selectedEntities() : doc->entities();
    for (const KEntityHandle &e : list) {
        if (isCuttable(e))
            return true;
    }
    return false;
}

void KCuttingManager::rotateByPlacement(QList<KEntityHandle> &entities) const
{
    KUserSetting *s = KUserSetting::instance();
    // An isPlaceInit of 0 or an angle that is no finite number leaves the list as it is.
    if (s->isPlaceInit() == 0.0 || !std::isfinite(s->placeAngle()))
        return;
    // placeAngle is in radians and is converted to degrees for rotated: about 0.5236 becomes 30.
    // The pivot is the current relative zero, so that must be set before the job is prepared.
    const double degrees = s->placeAngle() * 180.0 / M_PI;
    for (KEntityHandle &e : entities) {
        if (KEntityHandle r = e->rotated(s->currentRelativeZero(), degrees))
            e = r;
    }
}

bool KCuttingManager::prepareCutData()
{
    KCutPathQuene::instance()->reset();
    const QList<KEntityHandle> sources = collectCutEntities();
    // Rotation replaces handles in this list only; sources keeps the original entities in the same
    // order, so the two lists still correspond index by index.
    QList<KEntityHandle> working = sources;
    rotateByPlacement(working);
    return startCutData(working, sources);
}

bool KCuttingManager::isInCutRange(const QPointF &p) const
{
    return !isEntityOutofPlace({}, p);
}

bool KCuttingManager::isEntityOutofPlace(const QList<KEntityHandle> &entities) const
{
    // A NaN x stands for "no point given", so only the entities are tested.
    return isEntityOutofPlace(entities, QPointF(std::nan(""), 0));
}

// The head's axis index picks the left and right limits and the platform index the top and bottom
// ones, independently of each other. Points exactly on a limit count as inside.
bool KCuttingManager::isEntityOutofPlace(const QList<KEntityHandle> &entities, const QPointF &point) const
{
    KUserSetting *s = KUserSetting::instance();
    KDeviceConfig *c = KDeviceConfig::instance();
    const bool x2 = s->currentXAxisIndex() != 0;
    const bool p2 = s->currentPlatformIndex() != 0;
    const double left = x2 ? c->cutRangeLeft2() : c->cutRangeLeft();
    const double right = x2 ? c->cutRangeRight2() : c->cutRangeRight();
    const double top = p2 ? c->cutRangeTop2() : c->cutRangeTop();
    const double bottom = p2 ? c->cutRangeBottom2() : c->cutRangeBottom();
    // The limits may be configured in either order, so they are sorted first: top 0 and bottom
    // -1500 give a y range of -1500 to 0.
    const double lo_x = std::min(left, right), hi_x = std::max(left, right);
    const double lo_y = std::min(top, bottom), hi_y = std::max(top, bottom);
    auto inside = [&](const QPointF &p) {
        return std::isfinite(p.x()) && std::isfinite(p.y()) && p.x() >= lo_x && p.x() <= hi_x && p.y() >= lo_y
               && p.y() <= hi_y;
    };
    if (!std::isnan(point.x()) && !inside(point))
        return true;
    for (const KEntityHandle &e : entities) {
        const QRectF r = e->boundingRect();
        // Two opposite corners are enough, since the bounding rectangle is parallel to the axes,
        // as is the range.
        if (!inside(r.topLeft()) || !inside(r.bottomRight()))
            return true;
    }
    return false;
}

// Loads the queue, starts its computation, then checks the range and notes where the job starts
// and ends. The order of working and sources matters: the first and last working entities supply
// the job's end points.
bool KCuttingManager::startCutData(const QList<KEntityHandle> &working, const QList<KEntityHandle> &sources)
{
    KCutPathQuene *queue = KCutPathQuene::instance();
    queue->reset();
    if (working.isEmpty())
        return false;
    const KProcessParameter *pp = KProcessParameter::instance();
    const QList<bool> decoat = pp->isSteamDecoating();
    m_hasSteamDecoating = false;
    // One source on a layer with steam decoating sets the flag for the whole job. A layer beyond
    // the settings list counts as having none.
    for (const KEntityHandle &e : sources)
        m_hasSteamDecoating = m_hasSteamDecoating || decoat.value(e->layer(), false);
    queue->setCutData(working, sources);
    queue->startCompute(KCutter::instance()->cutType());
    QThread::msleep(100);
    // A simulation skips the range check, and the job's start, end and breakpoint keep their
    // earlier values.
    if (KCutter::instance()->cuttingMode() == CuttingModeType::Simulate)
        return true;
    // The working list is tested rather than the sources, because a placement rotation can carry
    // an entity over the limit.
    if (KUserSetting::instance()->softwareLimitation() && isEntityOutofPlace(working)) {
        if (KCutter::instance()->isRunning())
            qInfo().noquote() << tr("超出切割范围，请自行调整！");
        return false;
    }
    const KCutPath first = working.first()->computeCutPath(KUserSetting::instance()->splineToPolylineTol());
    const KCutPath last = working.last()->computeCutPath(KUserSetting::instance()->splineToPolylineTol());
    // The breakpoint begins at the job's start until a stop in runUnitMotion moves it. An empty
    // path leaves the earlier points in place.
    if (!first.isEmpty())
        m_jobStartPoint = m_breakPointPosition = first.first().startPoint();
    if (!last.isEmpty())
        m_jobEndPoint = last.last().endPoint();
    return true;
}

void KCuttingManager::offsetCoord()
{
    KUserSetting *s = KUserSetting::instance();
    // Vision group mode does not run with the floating system (type 0), so the setting itself is
    // switched to 1 before it is read below.
    if (s->isEnableVision() && s->isEnableVisionGroupMode() && s->csType() == 0)
        s->setCsType(1);
    qInfo().noquote() << tr("设置坐标系");
    const int k = s->csType();
    QPointF origin(KMotionManager::instance()->currentX(), KMotionManager::instance()->currentY());
    if (k != 0) {
        const QList<double> xs = KCutter::paddedTagList(s->relativeZerosX());
        const QList<double> ys = KCutter::paddedTagList(s->relativeZerosY());
        // The type is the index into the stored zeros, so type 3 takes entry 3 of both lists. A
        // negative type or one past the end gives the origin (0, 0).
        origin = (k > 0 && k < xs.size()) ? QPointF(xs.at(k), ys.at(k)) : QPointF();
    }
    KActionDispatch::instance()->setRelativeZero(origin);
}

std::function<QPointF(const QPointF &)> &KCuttingManager::projectionMap()
{
    // A single function object shared by the process; callers install a fit by assigning through
    // the returned reference.
    static std::function<QPointF(const QPointF &)> map;
    return map;
}

// Only the first and last marks count. For drawn marks (0,0) and (100,0) measured at (0,0) and
// (0,100), the angle is 90, the centre (50,0) and the offset (-50,50). Turning (100,0) by 90
// degrees from x towards y about that centre gives (50,50), and the offset takes it to (0,100),
// the measured mark.
bool KCuttingManager::computeVisionTransform(const QList<QPointF> &measured, const QList<QPointF> &drawing)
{
    if (measured.size() < 2 || drawing.size() < 2)
        return false;
    const QPointF m0 = measured.first(), m1 = measured.last(), d0 = drawing.first(), d1 = drawing.last();
    for (const QPointF &p : {m0, m1, d0, d1}) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    const double angle = QLineF(m0, m1).angleTo(QLineF(d0, d1));
    const QPointF centre = (d0 + d1) / 2.0;
    const QPointF offset = (m0 + m1) / 2.0 - centre;
    {
        QMutexLocker lock(&m_visionMutex);
        m_visionAngle = std::isfinite(angle) ? angle : 0.0;
        m_visionRotationPoint = centre;
        m_visionOffset = offset;
    }
    qInfo().noquote() << QStringLiteral("视觉偏移：") << offset << QStringLiteral("  视觉旋转角度：") << angle
                      << QStringLiteral("  视觉旋转点：") << centre;
    return true;
}

void KCuttingManager::finishVisionAlignment(const QList<QPointF> &measured, const QList<QPointF> &drawing,
                                            const QTransform &viewTransform)
{
    // This must stay ahead of the lock below: computeVisionTransform takes the same mutex, which
    // is not recursive, and would deadlock inside it.
    if (measured.size() == 2)
        computeVisionTransform(measured, drawing);
    QMutexLocker lock(&m_visionMutex);
    m_visionTransform = viewTransform;
    m_isTwoMarkAlignment = drawing.size() == 2;
    m_isVisionAligned = !drawing.isEmpty();
    m_measuredMarks.clear();
    m_drawingMarks.clear();
}

double KCuttingManager::expansionRatio(const QList<QPointF> &measured, const QList<QPointF> &drawing)
{
    if (measured.size() != drawing.size())
        return std::numeric_limits<double>::quiet_NaN();
    for (const QList<QPointF> *list : {&measured, &drawing})
        for (const QPointF &p : *list)
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return std::numeric_limits<double>::quiet_NaN();
    double worst = 0.0;
    for (int i = 0; i < drawing.size(); ++i) {
        for (int j = i + 1; j < drawing.size(); ++j) {
            const double drawn = QLineF(drawing.at(i), drawing.at(j)).length();
            // Marks drawn at the same place have no usable distance and would divide by zero, so
            // the pair is skipped.
            if (!(drawn > 1e-9))
                continue;
            // Shrinking and stretching count alike: 100 drawn and 100.2 measured gives 0.002, as
            // does 99.8 measured.
            const double ratio = std::fabs(QLineF(measured.at(i), measured.at(j)).length() / drawn - 1.0);
            // The explicit return is needed because std::max(worst, NaN) would keep worst and hide
            // the bad value.
            if (!std::isfinite(ratio))
                return std::numeric_limits<double>::quiet_NaN();
            worst = std::max(worst, ratio);
        }
    }
    return worst;
}

void KCuttingManager::checkExpansionRatio(const QList<QPointF> &measured, const QList<QPointF> &drawing)
{
    const double s = expansionRatio(measured, drawing);
    qInfo().noquote() << tr("涨缩比为") + QString::number(s * 100) + QStringLiteral("％");
    // Written as "within the limit, return" so that NaN, which fails the comparison, goes on to
    // the question instead of passing.
    if (s <= KUserSetting::instance()->visionAllowScale())
        return;
    qInfo().noquote() << tr("涨缩错误");
    // The signal's return value is the answer. With no receiver connected it is false, so the job
    // ends.
    if (!emit KActionDispatch::instance()->notifyVisionScaleFailedEnsureContinue())
        throw QStringLiteral("涨缩比错误,切割退出");
}

void KCuttingManager::clearVisionAlignment()
{
    QMutexLocker lock(&m_visionMutex);
    // Only the flag is dropped; the angle, offset and rotation point keep their old values until
    // another alignment stores new ones.
    m_isVisionAligned = false;
}

bool KCuttingManager::isVisionAligned() const
{
    QMutexLocker lock(&m_visionMutex);
    return m_isVisionAligned;
}

bool KCuttingManager::isTwoMarkAlignment() const
{
    QMutexLocker lock(&m_visionMutex);
    return m_isTwoMarkAlignment;
}

// Each getter locks on its own, so two calls in a row may see different alignments. Code that
// needs matching values should copy them under one lock, as transformCutPath does.
QPointF KCuttingManager::visionOffset() const
{
    QMutexLocker lock(&m_visionMutex);
    return m_visionOffset;
}

double KCuttingManager::visionAngle() const
{
    QMutexLocker lock(&m_visionMutex);
    return m_visionAngle;
}

QPointF KCuttingManager::visionRotationPoint() const
{
    QMutexLocker lock(&m_visionMutex);
    return m_visionRotationPoint;
}

KCutPath KCuttingManager::transformCutPath(const KCutPath &path) const
{
    bool twoMark = false;
    QPointF offset, centre;
    double angle = 0.0;
    {
        QMutexLocker lock(&m_visionMutex);
        // Without an alignment in force the path comes back unchanged, with its curves not broken
        // into lines.
        if (!KUserSetting::instance()->isEnableVision() || !m_isVisionAligned)
            return path;
        twoMark = m_isTwoMarkAlignment;
        offset = m_visionOffset;
        centre = m_visionRotationPoint;
        angle = m_visionAngle;
    }
    const std::function<QPointF(const QPointF &)> fit = projectionMap();
    auto map = [&](const QPointF &p) -> QPointF {
        // With other than two drawing marks the projection fit moves the point; if none is
        // installed the point stays, though the path is still split into lines.
        if (!twoMark)
            return fit ? fit(p) : p;
        const KEntityHandle point = makeEntity<KEntityPoint>(p.x(), p.y());
        const KEntityHandle moved = point->rotated(centre, angle)->translated(offset.x(), offset.y());
        const auto *q = static_cast<const KEntityPoint *>(moved.data());
        return QPointF(q->x(), q->y());
    };
    KCutPath out;
    // The mapping works on single points, so curves are first split within the spline tolerance
    // and only line ends are mapped. The flags are copied by hand because makeLine creates a new
    // edge.
    for (const KEdge &e : path.discretized(KUserSetting::instance()->splineToPolylineTol())) {
        KEdge line = KEdge::makeLine(map(e.startPoint()), map(e.endPoint()));
        line.setFlags(e.flags());
        out.append(line);
    }
    return out;
}

void KCuttingManager::runUnitMotion(CutUnit &unit, const KCutPath &path, const std::atomic<bool> *stop, bool isCut,
                                    bool isReverse, const KCutPathComputerHandle &handle)
{
    // Stands in for a null stop pointer, so that the wait and the catch block can use the flag
    // without a test.
    static const std::atomic<bool> neverStop{false};
    const std::atomic<bool> &stopFlag = stop ? *stop : neverStop;
    KPLCManager::instance()->doProcess(QStringLiteral("切割前"));
    qInfo().noquote() << tr("[切割中]");
    KDeviceJournal::record(QStringLiteral("motion"));
    KMotorBuffer *b = KMotorBuffer::instance();
    KMotionManager *mm = KMotionManager::instance();
    b->resetUnitState();
    if (!KUserSetting::instance()->upperInterpolartion())
        b->setDataHunger(true);

    // Only a real cut marks its part cut: a traced unit (track run,
    // breakpoint step, measuring or preview run) leaves the mark alone, so
    // "已加工" and a later cut of the uncut parts see what was really cut.
    auto closing = [&] {
        if (isCut && unit.isEntityEnd) {
            if (unit.sourceEntity)
                unit.sourceEntity->setState(KEntity::CutDoneState, true);
            if (unit.entity)
                unit.entity->setState(KEntity::CutDoneState, true);
        }
    };
    try {
        b->bufferStop();
        // The parallel builder needs both the setting and a computer handle; without a handle the
        // ordinary builder is used even with the setting on.
        if (KUserSetting::instance()->upperInterpolartion() && handle)
            b->buildCutPathProgramParall(path, isCut, handle, unit);
        else
            b->buildCutPathProgram(path, isCut, unit);
        // A first portion is committed before the buffer runs, so the motion has data from the
        // start. The wait callback below adds more while the buffer count is under 30000.
        b->commitProgram(3000);
        b->bufferRun();
        QPointF previous = mm->realCurrentXY();
        // The window sees the head travel: the cutter view takes each new
        // position, the progress is refreshed every 100 ms.
        KCutterView *view = KCutterView::instance();
        QElapsedTimer progressClock;
        progressClock.start();
        b->waitExcute(stopFlag, -1, [&] {
            const QPointF now = mm->realCurrentXY();
            if (now != previous)
                emit view->notifyAppendCuttedPath(now, true, true);
            if (progressClock.elapsed() >= 100) {
                progressClock.restart();
                KCutter::instance()->computeCuttingProgress();
            }
            const float dx = float(now.x() - previous.x());
            const float dy = float(now.y() - previous.y());
            // Travel is summed from straight steps between polled positions: a move of 3 by 4 adds
            // 5, or takes off 5 on a reverse run. A step that is not finite is kept out of
            // cutLength.
            const double d = std::sqrt(dx * dx + dy * dy);
            if (std::isfinite(d))
                unit.cutLength += isReverse ? -d : d;
            AutoLubricate::addCutDistance(d);
            previous = now;
            KHeightController::instance()->checkLimitTrigger();
            if (b->getBufferCount() < 30000)
                b->commitProgram(1000);
        });
    } catch (const QString &text) {
        // Both the flag and the exact text must match for the breakpoint to move, so other
        // failures leave it alone. Changing the text where it is thrown would break resuming from
        // the stop position.
        if (stopFlag.load() && text == QStringLiteral("电机缓冲停止：执行指令时停止")) {
            m_breakPointPosition = mm->realCurrentXY();
            // The polled steps can add up to slightly more than the unit, so the length is capped
            // at the unit's own.
            unit.cutLength = std::min(unit.cutLength, unit.length);
        }
        emit KCutterView::instance()->notifyClearCuttedPath();
        emit KCutterView::instance()->notifyUpdate();
        // A unit that did not reach its end leaves its entity unmarked.
        throw;
    }
    emit KCutterView::instance()->notifyClearCuttedPath();
    closing();
    // The callback refreshes progress at most every 100 ms, so one more update is needed to take
    // in the last stretch.
    KCutter::instance()->computeCuttingProgress();
    emit KDrawingView::instance()->notifyUpdate();
}
