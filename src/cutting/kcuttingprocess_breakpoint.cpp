// After a stop: locating the breakpoint on the queue, stepping it back and
// forth along the job with the laser off, and continuing the cut from it.
// Also the steam-decoating pass that runs ahead of the cut.
#include "kcuttingprocess.h"

#include "kcutter.h"
#include "kcuttingmanager.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kplcmanager.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QLineF>

#include <cmath>

namespace {

bool isBreakPointMode(int mode)
{
    return mode == CuttingModeType::BreakPointCut || mode == CuttingModeType::NoPunchBreakPointCut;
}

} // namespace

// Refuses NaN and infinite coordinates before anything reaches the motor buffer. The throw ends
// the job like a stop does, so callers that update the unit's progress after this call leave it as
// it was.
void KCuttingProcess::moveHeadTo(const QPointF &p)
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        throw QStringLiteral("断点位置无效");
    KMotorBuffer::instance()->moveToXY(p.x(), p.y(), stopRequested);
}

// Runs the decoating pass as phase 0 and the cut as phase 1. The phase is stored before each pass,
// so when a stop throws out of one, it still tells which pass was interrupted. The steps after the
// cut, from clearing the breakpoint flags to the repeats, are reached when the cut returns without
// a throw.
void KCuttingProcess::breakPointCutFile()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    KPLCManager *plc = KPLCManager::instance();
    cutter->computeCuttingProgress();
    s->setVisibleJogTips(true);
    plc->doProcess(QStringLiteral("文件开始"));
    // A breakpoint in phase 1 means the decoating pass has already been left behind, so the job
    // goes straight on to the cut. A breakpoint in phase 0, or another mode, goes through
    // decoating first.
    if (!(isBreakPointMode(m_mode) && cm->passPhase() == 1)) {
        cm->setPassPhase(0);
        decoatPrePass();
    }
    cm->setPassPhase(1);
    cutFilePass();
    cutter->computeCuttingProgress();
    s->setIsBreakPointLocating(false);
    s->setIsAllowBreakPointCut(false);
    plc->doProcess(QStringLiteral("文件结束（回零前）"));
    if (s->cutAfterAutoReturned())
        returnToPoint();
    // Runs whether or not the head was sent back; the setting above decides just the move.
    plc->doProcess(QStringLiteral("文件结束并回零后"));
    s->setVisibleJogTips(false);
    s->setLockCraft(false);
    if (s->isRepeateCut()) {
        // The rest of the repeats follow as a Cut job in this frame.
        s->setIsClearRepeateCounter(false);
        s->setRemainRepeateCutCount(s->remainRepeateCutCount() + 1);
        m_mode = CuttingModeType::Cut;
        repeatCutLoop();
    }
}

// Finishes the unit holding the breakpoint, then runs the units after it. pierceAtBreakPoint
// applies to that first unit; the following ones are passed pierce as true.
void KCuttingProcess::runUnitsFromBreakPoint(const UnitCallback &callback, bool pierceAtBreakPoint)
{
    KCutPathQuene *q = KCutPathQuene::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    if (q->getBreakPointState(&stopRequested) == 5) {
        q->reset();
        qInfo().noquote() << QStringLiteral("断点继续到末尾");
        return;
    }
    CutUnit &u = q->currentUnit(&stopRequested);
    if (!u.isValid || u.path.isEmpty()) {
        qInfo().noquote() << QStringLiteral("断点继续 错误");
        return;
    }
    qInfo().noquote() << QStringLiteral("[断点继续]");
    // Stays true when the breakpoint lies at the end of its unit, because nothing of that unit is
    // run then. The next unit is in that case the first one cut, and is entered without leapfrog
    // whatever its own flag says.
    bool first = true;
    breakPointLocate_helper(
        [&](const QPointF &) {
            callback(u, u.path, pierceAtBreakPoint, false);
            first = false;
        },
        [](const QPointF &) {},
        [&](const KCutPath &rest, double cutLength) {
            // u refers to the unit itself, so its progress is set to the breakpoint's place before
            // the remainder is run.
            u.cutLength = cutLength;
            callback(u, rest, pierceAtBreakPoint, false);
            first = false;
        },
        [] {});
    q->advanceUnit();
    cm->setBreakPointPosition(u.path.last().endPoint());
    // The cursor moves on after the callback has returned. A stop thrown inside the callback
    // therefore leaves the cursor on the interrupted unit, where a later locate finds it.
    for (CutUnit *v = &q->currentUnit(&stopRequested); v->isValid; v = &q->currentUnit(&stopRequested)) {
        const KCutPath path = cubeCenteredPath(*v);
        callback(*v, path, true, first ? false : v->isFrogJump);
        if (!path.isEmpty())
            cm->setBreakPointPosition(path.first().startPoint());
        first = false;
        q->setUnitCursor(q->unitCursor() + 1);
    }
}

// Calls one callback according to the breakpoint's state: 1 and 4 are the start of the unit, 2 its
// end, 3 a place inside it, 5 the tail of the job. Other states, and states 1 to 4 on a unit
// without a path, are just logged. For a start or an end the position is stored before the
// callback, so a throw during the head move does not lose it.
void KCuttingProcess::breakPointLocate_helper(const std::function<void(const QPointF &)> &atStart,
                                              const std::function<void(const QPointF &)> &atEnd,
                                              const std::function<void(const KCutPath &, double)> &inside,
                                              const std::function<void()> &tail)
{
    KCutPathQuene *q = KCutPathQuene::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    CutUnit &u = q->currentUnit(&stopRequested);
    const int state = q->getBreakPointState(&stopRequested);
    const bool hasPath = u.isValid && !u.path.isEmpty();
    if ((state == 1 || state == 4) && hasPath) {
        const QPointF p = u.path.first().startPoint();
        cm->setBreakPointPosition(p);
        qWarning().noquote() << QStringLiteral("breakPointLocate_helper ") << QStringLiteral("起始 ") << u.path.size();
        atStart(p);
    } else if (state == 2 && hasPath) {
        const QPointF p = u.path.last().endPoint();
        cm->setBreakPointPosition(p);
        qWarning().noquote() << QStringLiteral("breakPointLocate_helper ") << QStringLiteral("最后 ") << u.path.size();
        atEnd(p);
    } else if (state == 3 && hasPath) {
        double cutLength = 0.0;
        const KCutPath rest = cm->remainingPathFrom(u, u.cutLength, cm->breakPointPosition(), &cutLength);
        if (!rest.isEmpty()) {
            inside(rest, cutLength);
        } else {
            // No remainder can be found from the breakpoint, so the unit counts as finished: its
            // progress becomes its full length and the breakpoint goes to its end. When continuing
            // a cut, atEnd does nothing and the run goes on with the next unit.
            qInfo().noquote() << QStringLiteral("断点错误，自动进入下一个图形");
            const QPointF p = u.path.last().endPoint();
            cm->setBreakPointPosition(p);
            u.cutLength = u.length;
            atEnd(p);
        }
    } else if (state == 5) {
        qWarning().noquote() << QStringLiteral("breakPointLocate_helper cuttingBackTail");
        tail();
    } else {
        qWarning().noquote() << QStringLiteral("breakPointLocate_helper unre");
    }
}

void KCuttingProcess::breakPointLocate(bool move)
{
    KUserSetting *s = KUserSetting::instance();
    KCutPathQuene *q = KCutPathQuene::instance();
    bool located = false;
    // With a cut type other than 0 the breakpoint may still be in the list of pierce points.
    // States 1 to 3 are places in that list; 4 means the list is behind and the place is looked up
    // on the path below.
    if (KCutter::instance()->cutType() != 0) {
        const PiercePoint p = q->currentPiercePoint(&stopRequested);
        const int state = q->getPiercePointState();
        if (state == 0) {
            s->setIsAllowBreakPointCut(true);
            s->setIsBreakPointLocating(false);
            qInfo().noquote() << QStringLiteral("断点定位 未计算完成");
            return;
        }
        if (state >= 1 && state <= 3) {
            if (move && !p.isNull())
                moveHeadTo(QPointF(p.x, p.y));
            located = true;
        } else if (state != 4) {
            return;
        }
    }
    if (!located) {
        bool atTail = false;
        // Without move the breakpoint is still settled by the helper, but the head stays where it
        // is.
        auto moveThere = [&](const QPointF &p) {
            if (move)
                moveHeadTo(p);
        };
        breakPointLocate_helper(moveThere, moveThere,
                                [&](const KCutPath &rest, double) { moveThere(rest.first().startPoint()); },
                                [&] {
                                    q->reset();
                                    qInfo().noquote() << QStringLiteral("断点定位到末尾");
                                    s->setVisibleJogTips(false);
                                    atTail = true;
                                });
        // At the tail the queue has been reset and there is nothing to step through, so the
        // locating flags stay untouched, except in double platform mode.
        if (atTail && !s->isDoublePlatformMode())
            return;
    }
    s->setIsAllowBreakPointCut(false);
    s->setIsBreakPointLocating(true);
}

// Moves the head one step along the unit and returns false when the step length is not a positive
// finite number, the unit is invalid or no piece of path is found. breakPointWalk turns that false
// into a thrown error.
bool KCuttingProcess::breakPointStep(bool forward, CutUnit &u)
{
    KCuttingManager *cm = KCuttingManager::instance();
    const double step = KUserSetting::instance()->frontBackStepLength();
    if (!std::isfinite(step) || step <= 0.0 || !u.isValid)
        return false;
    const double d = forward ? step : -step;
    double at = 0.0;
    const KCutPath piece = cm->stepPathFrom(u, u.cutLength, cm->breakPointPosition(), d, &at);
    if (piece.isEmpty())
        return false;
    moveHeadTo(piece.first().startPoint());
    // Progress is held within the unit. With a length of 100 and a step of 10, a step forward from
    // 95 gives 105, kept as 100; a step back from 4 gives -6, kept as 0.
    double cutLength = at + d;
    cutLength = forward ? std::min(cutLength, u.length) : std::max(cutLength, 0.0);
    cm->runUnitMotion(u, piece, &stopRequested, false, !forward, KCutPathComputerHandle());
    // The breakpoint is taken from where the head really stands after the motion, while the
    // progress comes from the calculated length.
    cm->setBreakPointPosition(KMotionManager::instance()->realCurrentXY());
    u.cutLength = cutLength;
    return true;
}

// While cutting with a pierce list, steps back through the list first: state 1 is its first point,
// where the walk stops, and 2 and 3 have a point before them. In state 4 the list is entered again
// from the very start of the drawing; elsewhere the step is an ordinary one along the path.
void KCuttingProcess::breakPointBack()
{
    KCutPathQuene *q = KCutPathQuene::instance();
    if (KCuttingManager::instance()->passPhase() == 1 && KCutter::instance()->cutType() != 0) {
        q->currentPiercePoint(&stopRequested);
        const int state = q->getPiercePointState();
        if (state == 0)
            throw QStringLiteral("集中穿孔后退未知错误：未计算完成");
        if (state == 1) {
            qInfo().noquote() << QStringLiteral("断点后退 到最后");
            return;
        }
        if (state == 2 || state == 3) {
            const PiercePoint p = q->previousPiercePoint(&stopRequested);
            if (p.isNull())
                throw QStringLiteral("集中穿孔未知错误：后退时计算失误");
            moveHeadTo(QPointF(p.x, p.y));
            return;
        }
        if (state != 4)
            return;
        if (q->getBreakPointState(&stopRequested) == 4) {
            const PiercePoint p = q->previousPiercePoint(&stopRequested);
            if (p.isNull()) {
                q->nextUnit(&stopRequested);
                throw QStringLiteral("集中穿孔未知错误：后退时计算失误");
            }
            moveHeadTo(QPointF(p.x, p.y));
            return;
        }
    }
    breakPointWalk(false);
}

void KCuttingProcess::breakPointFront()
{
    KCutPathQuene *q = KCutPathQuene::instance();
    if (KCuttingManager::instance()->passPhase() == 1 && KCutter::instance()->cutType() != 0) {
        q->currentPiercePoint(&stopRequested);
        const int state = q->getPiercePointState();
        if (state == 0)
            throw QStringLiteral("集中穿孔前进未知错误：未计算完成");
        if (state == 1 || state == 2) {
            const PiercePoint p = q->nextPiercePoint(&stopRequested);
            if (p.isNull()) {
                // Takes back the advance just made, before the error is thrown.
                q->previousPiercePoint(&stopRequested);
                throw QStringLiteral("集中穿孔未知错误：前进时计算失误");
            }
            moveHeadTo(QPointF(p.x, p.y));
            return;
        }
        if (state == 3) {
            // From the last pierce point to where cutting starts: the pierce
            // list is left behind.
            const PiercePoint p = q->piercePointAt(0, &stopRequested);
            q->nextPiercePoint(&stopRequested);
            if (!p.isNull())
                moveHeadTo(QPointF(p.x, p.y));
            return;
        }
        if (state != 4)
            return;
    }
    breakPointWalk(true);
}

// In the cut, and after skipping untreated units in the decoating pass, one call does one of two
// things: at the unit's edge it jumps to the neighbour's entry, elsewhere it moves one step along
// the path.
void KCuttingProcess::breakPointWalk(bool forward)
{
    KUserSetting *s = KUserSetting::instance();
    KCutPathQuene *q = KCutPathQuene::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    // The breakpoint states seen from the walking direction: at the unit's
    // edge towards the neighbour it steps to, or at the end of the drawing.
    const int atEdge = forward ? 2 : 1;
    const int atEnd = forward ? 5 : 4;
    const QString name = forward ? QStringLiteral("断点前进") : QStringLiteral("断点后退");
    auto say = [&name](const char *what) { qInfo().noquote() << name + QLatin1Char(' ') + QString::fromUtf8(what); };
    // Where a unit is entered from the walking direction.
    auto entry = [forward](const CutUnit &unit) {
        return forward ? unit.path.first().startPoint() : unit.path.last().endPoint();
    };

    CutUnit *u = nullptr;
    int state = 0;
    if (cm->passPhase() == 1) {
        u = &q->currentUnit(&stopRequested);
        state = q->getBreakPointState(&stopRequested);
    } else {
        // In the decoating pass the walk skips the units it does not treat.
        const QList<bool> decoat = m_params.isSteamDecoating;
        u = &q->unitAt(q->unitCursor(), &stopRequested);
        state = q->getBreakPointState(&stopRequested);
        bool walked = false;
        for (;;) {
            if (!u->isValid || state == atEnd)
                return;
            // A treated unit ends the search unless the breakpoint is already at its edge in the
            // walking direction; then it is passed over like an untreated one.
            if (decoat.value(u->layer, false) && state != atEdge)
                break;
            u->cutLength = 0.0;
            q->setUnitCursor(q->unitCursor() + (forward ? 1 : -1));
            walked = true;
            state = q->getBreakPointState(&stopRequested);
            u = &q->unitAt(q->unitCursor(), &stopRequested);
        }
        // The breakpoint still lies on the unit the walk started from, so it is moved to the entry
        // of the unit found and the state is read again for that place.
        if (walked && !u->path.isEmpty()) {
            cm->setBreakPointPosition(entry(*u));
            state = q->getBreakPointState(&stopRequested);
        }
    }
    KMotorBuffer::instance()->setSpeed(s->frontBackSpeed());
    if (state == atEdge) {
        CutUnit &neighbour = forward ? q->nextUnit(&stopRequested) : q->previousUnit(&stopRequested);
        if (neighbour.isValid && !neighbour.path.isEmpty()) {
            const QPointF p = entry(neighbour);
            cm->setBreakPointPosition(p);
            // Later steps count from the side entered. Going back into a unit of length 80 starts
            // at 80, and a step of 10 then leaves 70.
            neighbour.cutLength = forward ? 0.0 : neighbour.length;
            moveHeadTo(p);
            return;
        }
        // No unit after this one: the cursor stays on the last unit.
        if (forward && !neighbour.isValid && q->unitCursor() > 0)
            q->setUnitCursor(q->unitCursor() - 1);
        const int again = q->getBreakPointState(&stopRequested);
        if (again == 2 || again == atEnd)
            say("到最后");
        else if (again == 0)
            say("正在计算");
        else if (again == 6)
            say("未知错误");
        return;
    }
    switch (state) {
    case 0:
        say("正在计算");
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        // The unit's edge was handled above, so forward steps start from states 1, 3 and 4, and
        // backward steps from 2, 3 and 5.
        if (state == atEnd) {
            say("到最后");
        } else if (!breakPointStep(forward, *u)) {
            throw forward ? QStringLiteral("breakPointFront error") : QStringLiteral("breakPointBack error");
        }
        break;
    case 6:
        say("未知错误");
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- decoating

void KCuttingProcess::decoatPrePass()
{
    KCuttingManager *cm = KCuttingManager::instance();
    if (!cm->hasSteamDecoating())
        return;
    startParameterStage();
    bool decoated = false;
    bool gasDelay = true;
    // Both flags are shared by all units of the pass: decoated tells afterwards whether any unit
    // was treated, and gasDelay carries over from one unit to the next.
    forEachCutUnit(m_mode, [this, &decoated, &gasDelay](CutUnit &u, const KCutPath &path, bool, bool leapfrog) {
        decoatUnitStage(u, path, leapfrog, decoated, gasDelay);
    });
    if (decoated)
        endParameterStage();
    // Puts the queue back for the cut that follows. A stop throws past this line, so the cursor
    // keeps its place for the breakpoint.
    KCutPathQuene::instance()->rewind();
}

// Runs the unit with the parameters of layer 18 on a copy, so the unit keeps its own layer for the
// cut. Progress is recorded on the original.
void KCuttingProcess::decoatUnitStage(CutUnit &u, const KCutPath &path, bool leapfrog, bool &decoated,
                                      bool &gasDelay)
{
    constexpr int kDecoatLayer = 18;
    if (!layerFlag(m_params.isSteamDecoating, u.layer) || path.isEmpty())
        return;
    KUserSetting *s = KUserSetting::instance();
    decoated = true;
    CutUnit d = u;
    d.layer = kDecoatLayer;
    KCutPathComputerHandle computer;
    if (s->upperInterpolartion()) {
        bool flyQuick = false;
        if (d.sourceEntity) {
            const quint32 st = d.sourceEntity->state;
            // Needs bit 26 set and the three bits from 27 to 29 to hold 4. A state of 0x24000000
            // passes; 0x2C000000 does not, because the field then holds 5.
            flyQuick = (st & (1u << 26)) && ((st >> 27) & 7u) == 4u;
        }
        computer.reset(new KCutPathComputer(true, path, &stopRequested,
                                            layerValue(m_params.lineSpeed, kDecoatLayer, 100.0), s->cutAcc(),
                                            flyQuick));
    }
    qInfo().noquote() << (leapfrog ? QStringLiteral(" 蛙跳") : QStringLiteral(" 不蛙跳")) << QStringLiteral(" 不穿孔");
    const QPointF start = path.first().startPoint();
    // A start point more than 0.1 from the head is treated as a leap even when the unit is not
    // flagged for one. The distance has to be measured before the empty move changes the head's
    // position.
    const bool leap = leapfrog || QLineF(start, KMotionManager::instance()->realCurrentXY()).length() > 0.1;
    emptyMoveTo(kDecoatLayer, start, leap, true);
    applyLayerGas(gasDelay, kDecoatLayer);
    // The gas was set for layer 18 just above, so this stage is told to leave it out.
    beforeCutParameterStage(d, gasDelay, false);
    const double before = u.cutLength;
    try {
        KCuttingManager::instance()->runUnitMotion(d, path, &stopRequested, true, false, computer);
    } catch (const QString &) {
        // A stopped run leaves the unit's progress as it was before, and the text is thrown on so
        // that the job still ends as stopped.
        u.cutLength = before;
        throw;
    }
    afterCutParameterStage(d);
    u.cutLength = u.length;
}
