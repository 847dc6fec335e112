/*
 * Turns entities into cut units on a worker thread while a job thread reads them through cursors.
 * A job calls setCutData, then startCompute; for each entity run makes the units, corrects them,
 * marks the frog jumps and appends them. With a non-zero cut type the pierce points of the whole
 * job are published first and the units follow. Readers poll the locked lists, and the two
 * finished flags tell them whether an absent item may still come. reset and rewind wait for the
 * units to be finished before they touch them.
 */
#include "kcutpathquene.h"

#include "craft/kcraftmap.h"
#include "entity/ksquareness.h"
#include "kprocessparameter.h"
#include "kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineF>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// One check costs 10 sleeps of 20 ms, or 200 ms. The 51st failing check throws without sleeping,
// so the wait is 50 times 200 ms, about 10 s.
constexpr int kReadStepMs = 20;
constexpr int kReadStepsPerCheck = 10;
constexpr int kReadChecks = 51;
constexpr int kResetStepMs = 50;

const QString kInterrupted = QStringLiteral("计算中断");

// Stands for "no previous unit": the distance from here to a real start point exceeds any finite
// frog-jump limit.
QPointF farPoint()
{
    return QPointF(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

double sumOfLengths(const KCutPath &path)
{
    double sum = 0.0;
    for (const KEdge &e : path)
        sum += e.length();
    return sum;
}

} // namespace

// ---------------------------------------------------------------- CutUnit

CutUnit::CutUnit(KCutPath p, int layer_, int orderNumber_, bool isEntityEnd_, KEntityHandle entity_, double stopTime_,
                 double laserOffDelay_)
    : path(std::move(p)), layer(layer_), cutLength(0.0), orderNumber(orderNumber_), isEntityEnd(isEntityEnd_),
      isFrogJump(true), entity(std::move(entity_)), stopTime(stopTime_), laserOffDelay(laserOffDelay_),
      isWholeCircle(false), isValid(true)
{
    length = sumOfLengths(path);
}

CutUnit &CutUnit::emptyUnit()
{
    static CutUnit empty(KCutPath(), 0, 0, false, KEntityHandle(), 0.0, 0.0);
    return empty;
}

// ---------------------------------------------------------------- queue

QMutex &KCutPathQuene::cutUnitComputeLock()
{
    static QMutex lock;
    return lock;
}

KCutPathQuene *KCutPathQuene::instance()
{
    static KCutPathQuene queue;
    return &queue;
}

KCutPathQuene::KCutPathQuene() = default;

KCutPathQuene::~KCutPathQuene()
{
    // The worker tests this flag between entities and pieces, so wait can last until the piece of
    // work in hand is done. Destroying a QThread that still runs would abort the program.
    m_isInterrupted = true;
    wait();
}

void KCutPathQuene::setIsChangedEntity(bool value)
{
    if (m_isChangedEntity == value)
        return;
    m_isChangedEntity = value;
    emit isChangedEntityChanged();
}

// Call this only while no computation runs, because the worker reads both lists without a lock.
// They are matched by index; a source list that is too short yields null sources.
void KCutPathQuene::setCutData(const QList<KEntityHandle> &entities, const QList<KEntityHandle> &sourceEntities)
{
    m_entities = entities;
    m_sourceEntities = sourceEntities;
}

void KCutPathQuene::startCompute(int cutType)
{
    wait(); // a computation that has just set its finished flags ends first
    m_cutType = cutType;
    const KUserSetting *s = KUserSetting::instance();
    Options o;
    o.tolerance = s->splineToPolylineTol();
    // A NaN would pass the comparison with 0, hence the separate finite test.
    if (!std::isfinite(o.tolerance) || o.tolerance <= 0.0)
        o.tolerance = 0.01;
    o.microJointFlyCut = s->isMicroJointFlyCut();
    o.microJointFlyCutInfDis = s->isMicroJointFlyCutInfDis();
    o.frogNoJump = s->isFrogNoJump();
    o.frogNoJumpLength = s->frogNoJumpLength();
    o.verticality = s->enableVerticalityCorrection();
    o.correctionType = s->correctionType();
    o.ab = s->abDistance();
    o.ac = s->acDistance();
    o.l1 = s->l1Distance();
    o.l2 = s->l2Distance();
    // Later changes of the process parameters do not reach a computation already started.
    const KProcessParameterData params = KProcessParameter::instance()->snapshot();
    o.stopTime = params.stopTime;
    o.laserOffDelay = params.laserOffDelay;
    m_options = o;

    // A reader coming in before the thread's first step must see a queue
    // that is being computed, not a finished empty one.
    m_cutUnits.clear();
    m_piercePoints.clear();
    m_totalLength = 0.0;
    m_unitCursor = 0;
    m_pierceCursor = 0;
    // Has to be cleared before the start, or the worker's first throwIfInterrupted would end the
    // computation at once.
    m_isInterrupted = false;
    m_isPiercePointsFinished = false;
    m_isUnitsFinished = false;
    start(QThread::InheritPriority);
}

void KCutPathQuene::reset()
{
    // The worker must have finished before the lists are cleared, otherwise it could append units
    // of the old job afterwards. The flag stays set until the next startCompute. With no
    // computation started, the finished flag is already true and the loop ends immediately.
    m_isInterrupted = true;
    while (!m_isUnitsFinished)
        QThread::msleep(kResetStepMs);
    m_piercePoints.clear();
    m_cutUnits.clear();
    m_unitCursor = 0;
    m_pierceCursor = 0;
    m_totalLength = 0.0;
}

void KCutPathQuene::rewind()
{
    // Unlike reset, this lets the computation run to its end and keeps the units, so the same job
    // can be cut again from the start.
    while (!m_isUnitsFinished)
        QThread::msleep(kResetStepMs);
    m_unitCursor = 0;
    m_pierceCursor = 0;
    m_cutUnits.forEach([](CutUnit &u) { u.cutLength = 0.0; });
}

void KCutPathQuene::run()
{
    m_cutUnits.clear();
    m_totalLength = 0.0;
    m_unitCursor = 0;
    m_piercePoints.clear();
    m_pierceCursor = 0;
    m_isUnitsFinished = false;
    m_isPiercePointsFinished = false;
    // No exception may leave a thread's run. After a failure or an interruption the flags below
    // are still set, so readers see the end of the queue instead of waiting for the timeout; units
    // already appended stay in it.
    try {
        computeCutUnits();
    } catch (const QString &text) {
        qInfo().noquote() << text;
    } catch (...) {
        qInfo().noquote() << QCoreApplication::translate("KCutPathQuene", "计算错误");
    }
    m_isPiercePointsFinished = true;
    m_isUnitsFinished = true;
}

void KCutPathQuene::throwIfInterrupted() const
{
    if (m_isInterrupted)
        throw kInterrupted;
}

void KCutPathQuene::computeCutUnits()
{
    QMutexLocker lock(&cutUnitComputeLock());
    m_previousEnd = farPoint();
    m_firstUnit = true;
    const std::clock_t started = std::clock();
    // Any cut type other than 0 selects concentrated piercing.
    const bool concentrated = m_cutType != 0;
    std::vector<CutUnit> kept;
    const int n = m_entities.size();
    for (int i = 0; i < n; ++i) {
        throwIfInterrupted();
        const KEntityHandle e = m_entities.at(i);
        const KEntityHandle s = m_sourceEntities.value(i);
        if (!e)
            continue;
        std::vector<CutUnit> units = makeCutUnits(e, s);
        applyVerticalityCorrection(units);
        if (!concentrated) {
            // The marks must be set before the append, since a reader may take a unit as soon as
            // it is in the list.
            markFrogJumps(units);
            m_cutUnits.append(units);
        } else {
            // The points are taken after the verticality correction, so they lie on the corrected
            // path starts. The units themselves are held back in kept.
            std::vector<PiercePoint> points;
            for (const CutUnit &u : units) {
                const QPointF p = u.path.first().startPoint();
                points.push_back(PiercePoint{p.x(), p.y(), u.layer});
            }
            m_piercePoints.append(points);
            kept.insert(kept.end(), units.begin(), units.end());
        }
    }
    if (concentrated) {
        // Tells readers that the pierce list is complete while the unit list is still empty, so
        // piercing need not wait for the units.
        m_isPiercePointsFinished = true;
        for (CutUnit &u : kept) {
            throwIfInterrupted();
            // One unit at a time gives the same marks as a whole vector, because m_previousEnd and
            // m_firstUnit carry over between calls. It also allows an interruption after each
            // unit.
            std::vector<CutUnit> one{u};
            markFrogJumps(one);
            m_cutUnits.append(one);
        }
    }
    // The two factors of 1000 cancel: 500000 ticks at 1000000 per second give 0.5 s.
    const double seconds = double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC / 1000.0;
    qWarning().noquote() << QStringLiteral("切割段计算时间：") + QString::number(seconds) + QStringLiteral("s");
}

std::vector<CutUnit> KCutPathQuene::makeCutUnits(const KEntityHandle &e, const KEntityHandle &s)
{
    std::vector<CutUnit> units;
    const double tol = m_options.tolerance;
    const int layer = e->layer();
    // A layer without an entry in these lists gets 0.
    const double stopTime = m_options.stopTime.value(layer);
    const double laserOffDelay = m_options.laserOffDelay.value(layer);
    auto add = [&](KCutPath path, bool end) {
        if (path.isEmpty())
            return; // nothing to cut: no unit
        CutUnit u(std::move(path), layer, e->order, end, e, stopTime, laserOffDelay);
        u.sourceEntity = s;
        // The load and the store are two separate steps, which is enough only because the worker
        // is the sole writer during a computation.
        m_totalLength = m_totalLength + u.length;
        units.push_back(std::move(u));
    };

    const KCraftMap &craft = e->craft;
    // A circle without micro joints, cool points or a break-up stays one unit with its edges as
    // computed; any of these crafts sends it through the splitting below.
    if (e->type() == CIRCLE && !craft.contains(KCraftKey::microJoint) && !craft.contains(KCraftKey::coolPoint)
        && !craft.contains(KCraftKey::breakUp)) {
        add(e->computeCutPath(tol), true);
        // The list is empty when add dropped an empty path, and back() on it would be undefined.
        if (!units.empty())
            units.back().isWholeCircle = true;
        return units;
    }
    // A fly-cut group is kept whole as one unit and is not split into curve runs.
    if (e->type() == GROUP && e->testState(KEntity::FlyCutGroupState)) {
        add(e->computeCutPath(tol), true);
        return units;
    }

    KCutPath path = e->computeCutPath(tol).flattenBezierEdges(tol);
    // 6.28 lies just below a full turn (about 6.2832), so this catches a closed circle held as one
    // arc. It becomes two halves: with radius 10 the length is 62.83 and the split comes at 31.42.
    if (path.size() == 1 && path.first().isArc() && path.first().sweep() > 6.28) {
        KEdge rest = path.first();
        const KEdge head = rest.splitAt(rest.length() / 2.0);
        path = KCutPath{head, rest};
    }
    if (craft.contains(KCraftKey::breakUp) && !e->breakUpPath.isEmpty() && !path.isEmpty()) {
        // The break-up path is put first, and a flagged line leads from its end to the start of
        // the contour. The link has to be built before anything is appended, while joined still
        // ends with the break-up path.
        KCutPath joined = e->breakUpPath;
        KEdge link = KEdge::makeLine(joined.last().endPoint(), path.first().startPoint());
        link.setFlags(quint16(KEdge::Link | KEdge::BreakUp));
        joined.append(link);
        joined.append(path);
        path = joined;
    }
    const QList<KCutPath> pieces = path.splitAtCurveRuns(m_options.microJointFlyCut, m_options.microJointFlyCutInfDis);
    for (const KCutPath &piece : pieces) {
        throwIfInterrupted();
        // The end mark cannot be set here, because add skips empty pieces and the last piece may
        // yield no unit. It is set below on the last unit that really exists.
        add(piece, false);
    }
    if (!units.empty())
        units.back().isEntityEnd = true;
    return units;
}

// Runs before the pierce points and frog jumps are derived, so both use corrected coordinates. One
// transform serves all units of the entity.
void KCutPathQuene::applyVerticalityCorrection(std::vector<CutUnit> &units)
{
    if (!m_options.verticality || units.empty())
        return;
    const QTransform t = verticalCorrectionTransform(m_options.correctionType, m_options.ab, m_options.ac,
                                                     m_options.l1, m_options.l2);
    for (CutUnit &u : units)
        u.path = u.path.transformed(t, m_options.tolerance);
}

void KCutPathQuene::markFrogJumps(std::vector<CutUnit> &units)
{
    for (CutUnit &u : units) {
        throwIfInterrupted();
        const QPointF start = u.path.first().startPoint();
        if (m_options.frogNoJump) {
            const double d = QLineF(m_previousEnd, start).length();
            // The 0.001 is a tolerance at the limit. With a limit of 5, a distance of 5.0005 gives
            // 4.9995 and no jump, while 5.002 gives 5.001 and a jump.
            u.isFrogJump = d - 0.001 > m_options.frogNoJumpLength;
        } else {
            u.isFrogJump = true;
        }
        m_previousEnd = u.path.last().endPoint();
    }
    // The first unit of a computation never jumps, whatever the option says. An entity that yields
    // no units leaves m_firstUnit set, so the next one with units takes this role.
    if (m_firstUnit && !units.empty()) {
        units.front().isFrogJump = false;
        m_firstUnit = false;
    }
}

// ---------------------------------------------------------------- reads

template <typename Ready, typename Finished>
void KCutPathQuene::waitFor(Ready ready, Finished finished, const std::atomic<bool> *stop, bool *found)
{
    for (int check = 1;; ++check) {
        // Tested before any sleep, so an item that is already there is returned without delay.
        if (ready()) {
            *found = true;
            return;
        }
        // The worker may append the item and finish between the two tests, so ready is asked once
        // more before the item is reported absent.
        if (finished()) {
            *found = ready(); // made just before the end
            return;
        }
        if (check >= kReadChecks)
            throw QStringLiteral("计算超时");
        // The stop flag is looked at every 20 ms, the item itself only after all ten sleeps.
        for (int k = 0; k < kReadStepsPerCheck; ++k) {
            if (stop && stop->load())
                throw QStringLiteral("计算时停止");
            QThread::msleep(kReadStepMs);
        }
    }
}

CutUnit &KCutPathQuene::unitAt(int i, const std::atomic<bool> *stop)
{
    bool found = false;
    // A negative index skips the wait, as no computation can ever supply it.
    if (i >= 0)
        waitFor([&] { return m_cutUnits.isValidIndex(i); }, [&] { return bool(m_isUnitsFinished); }, stop, &found);
    return lockedUnitAt(m_cutUnits, found ? i : -1);
}

CutUnit &KCutPathQuene::currentUnit(const std::atomic<bool> *stop)
{
    return unitAt(m_unitCursor, stop);
}

CutUnit &KCutPathQuene::nextUnit(const std::atomic<bool> *stop)
{
    // The cursor moves before the wait. If the wait throws, it already stands on the new unit, so
    // a retry belongs to currentUnit; calling nextUnit again would skip one.
    return unitAt(++m_unitCursor, stop);
}

CutUnit &KCutPathQuene::previousUnit(const std::atomic<bool> *stop)
{
    // At the first unit the cursor stays where it is. Otherwise the unit exists already, so the
    // read below does not have to wait.
    if (m_cutUnits.isValidIndex(m_unitCursor - 1)) {
        --m_unitCursor;
        return unitAt(m_unitCursor, stop);
    }
    return lockedUnitAt(m_cutUnits, -1);
}

PiercePoint KCutPathQuene::piercePointAt(int i, const std::atomic<bool> *stop)
{
    bool found = false;
    if (i >= 0)
        waitFor([&] { return m_piercePoints.isValidIndex(i); }, [&] { return bool(m_isPiercePointsFinished); },
                stop, &found);
    return found ? lockedPiercePointAt(m_piercePoints, i) : PiercePoint::null();
}

PiercePoint KCutPathQuene::currentPiercePoint(const std::atomic<bool> *stop)
{
    // A point that has not been made yet gives the null point at once, without waiting.
    // isPiercePointsFinished tells whether more points may follow.
    if (!m_piercePoints.isValidIndex(m_pierceCursor))
        return PiercePoint::null();
    return piercePointAt(m_pierceCursor, stop);
}

PiercePoint KCutPathQuene::nextPiercePoint(const std::atomic<bool> *stop)
{
    ++m_pierceCursor;
    return currentPiercePoint(stop);
}

PiercePoint KCutPathQuene::previousPiercePoint(const std::atomic<bool> *stop)
{
    // The cursor is clamped into the list: with 5 points, 7 goes to 4 and 0 stays 0. An empty list
    // gives -1, which piercePointAt answers with the null point.
    int c = m_pierceCursor - 1;
    if (c < 0)
        c = 0;
    const int count = m_piercePoints.size();
    if (c >= count)
        c = count - 1;
    m_pierceCursor = c;
    return piercePointAt(c, stop);
}

// Tells where a stopped cut stands: 4 at the very start, 1 at the start of a later unit, 2 at a
// unit's end, 3 inside a unit, 0 when the unit is not made yet, 5 past the last unit, 6 for a
// negative cursor. It is not a plain query: it snaps cutLength to the nearby end and may move the
// cursor.
int KCutPathQuene::getBreakPointState(const std::atomic<bool> *stop)
{
    const int c = m_unitCursor;
    if (m_cutUnits.isValidIndex(c)) {
        CutUnit &u = unitAt(c, stop);
        if (c <= 0 && u.cutLength < 0.001) {
            m_unitCursor = 0;
            u.cutLength = 0.0;
            return 4;
        }
        if (u.cutLength < 0.001) {
            u.cutLength = 0.0;
            return 1;
        }
        // With a length of 50, a cutLength of 49.9995 reaches 49.999, so it is set to 50 and the
        // unit counts as done.
        if (u.cutLength >= u.length - 0.001) {
            u.cutLength = u.length;
            return 2;
        }
        return 3;
    }
    if (!m_isUnitsFinished)
        return 0;
    if (c < 0) {
        qInfo().noquote() << QCoreApplication::translate("KCutPathQuene", "getBreakPointState 错误");
        return 6;
    }
    const int count = m_cutUnits.size();
    // Steps back from past the end onto the last unit, marked as fully cut: with 8 units, cursor 8
    // becomes 7.
    m_unitCursor = count - 1;
    CutUnit &u = lockedUnitAt(m_cutUnits, count - 1);
    u.cutLength = u.length;
    return 5;
}

int KCutPathQuene::getPiercePointState() const
{
    const int c = m_pierceCursor;
    if (!m_piercePoints.isValidIndex(c))
        return m_isPiercePointsFinished ? 4 : 0;
    // Tested before the last-point case, so a job with a single point reports 1 and not 3.
    if (c == 0)
        return 1;
    // While points are still being made, the last one so far reports 2, because another may
    // follow.
    if (m_isPiercePointsFinished && c == m_piercePoints.size() - 1)
        return 3;
    return 2;
}

double KCutPathQuene::cuttingProgress() const
{
    const int n = m_cutUnits.size();
    if (n == 0)
        return 0.0;
    const int c = m_unitCursor;
    const CutUnit *u = m_cutUnits.find(c);
    // A cursor just past the last unit gives n / n = 1, and a negative one is raised to 0.
    if (!u)
        return std::max(0.0, double(c) / n);
    const double fraction = u->length > 0.0 ? u->cutLength / u->length : 0.0;
    // Each unit counts equally, whatever its length: cursor 3 of 10 units, half cut, gives 0.3 +
    // 0.05 = 0.35. As n grows during a computation, the value can fall.
    return double(c) / n + fraction / n;
}
