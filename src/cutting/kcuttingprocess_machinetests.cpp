// Test figures and drives: the focus ladder, the ball-bar circles and the
// back-and-forth run of one motor.
#include "kcuttingprocess.h"

#include "action/kactiondispatch.h"

#include "device/kairdevice.h"
#include "device/kheightcontroller.h"
#include "device/klaserdevice.h"
#include "entity/kentityline.h"
#include "kcutter.h"
#include "kcutterview.h"
#include "kcuttingmanager.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "view/kviewdispatch.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>

namespace {

// The ladder has one more line than its step count, so this limit on the count allows up to 1001
// lines.
constexpr int kMaxFocusLines = 1000;
constexpr int kMaxBallBarTurns = 100;
// Bounds the step count before any position is built, so a tiny step over a long way cannot fill
// memory.
constexpr int kMaxInterferePositions = 100000;
// Thirty minutes, that is 1,800,000 ms, compared with the elapsed time in waitBallBarContinue.
constexpr qint64 kOperatorWaitMs = 30LL * 60 * 1000;

// With no hook installed this does nothing, so the callers must end the test themselves after it:
// focusTest throws and ballBarTest returns.
void warnSoftLimit()
{
    const auto &hook = KViewDispatch::instance()->hooks().warnSoftLimit;
    if (hook)
        hook();
}

// Numbers the four combinations of X axis and platform: X index 1 on platform index 1 gives 1 + 2
// * 1 = 3. The users of this number take any value other than 1, 2 or 3 as the first zone.
int zoneIndex()
{
    const KUserSetting *s = KUserSetting::instance();
    return s->currentXAxisIndex() + 2 * s->currentPlatformIndex();
}

} // namespace

// ---------------------------------------------------------------- motor interference

QList<double> KCuttingProcess::motorInterferePositions(double c, double d, double step, double startOver,
                                                       double endOver)
{
    // Builds one forward run, with an excursion at each end. For c = 0, d = 10, step = 4,
    // startOver = -1 and endOver = 2 the list is 0, -1, 0, 4, 8, 10, 12, 10. An empty list means
    // refused values, and motorInterfereTest turns that into an error.
    QList<double> p;
    for (double v : {c, d, step, startOver, endOver}) {
        if (!std::isfinite(v))
            return p;
    }
    if (c < d) {
        // The quotient is checked before the loop, which has no other bound than reaching d.
        if (!(step > 0.0) || (d - c) / step > kMaxInterferePositions)
            return p;
        // Each position is computed from k instead of being summed up, so rounding errors do not
        // grow along the way. The end point is left out here and appended exactly once below,
        // which makes the last step shorter when the step does not divide the distance: 0, 4, 8,
        // then 10.
        for (int k = 0;; ++k) {
            const double v = c + k * step;
            if (!(v < d))
                break;
            p << v;
        }
        p << d;
    } else {
        // When c is not below d there are no intermediate steps: c = 10, d = 0, startOver = -1 and
        // endOver = 2 give 0, 9, 10, 2, 0.
        p << d;
    }
    // Both branches leave at least one element, so index 1 is valid here. The excursion comes
    // after the first element and is followed by c again, and the order of the two inserts
    // matters.
    p.insert(1, c + startOver);
    p.insert(2, c);
    p << d + endOver << d;
    return p;
}

// Errors and stops leave this method as a thrown QString, so the caller has to catch them. A stop
// during a move is noticed by waitAxis.
void KCuttingProcess::motorInterfereTest()
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    const int axis = s->motorInterfereCurrentAxis();
    const QList<double> p = motorInterferePositions(s->motorInterfereStartPos(), s->motorInterfereDesPos(),
                                                    s->motorInterfereStep(), s->motorInterfereStartOverDis(),
                                                    s->motorInterfereEndOverDis());
    // Checked before the first command to the axis, so refused settings change neither its speed
    // nor its position.
    if (p.isEmpty() || axis < 1 || axis > 12)
        throw QStringLiteral("电机干涉测试参数无效");
    mm->setAxisJogSpeed(axis, s->motorInterfereSpeed());
    const double dwell = s->motorInterfereStepDelayTime();
    auto visit = [&](double position) {
        if (!mm->moveTo(axis, position))
            throw QStringLiteral("电机干涉测试：运动指令被拒绝");
        // A failed wait has two causes. The stop flag is looked at first, so a stop by the
        // operator is not reported as an axis that missed its position.
        if (!mm->waitAxis(axis, stopRequested)) {
            if (stopRequested.load())
                throw QStringLiteral("等待时停止");
            throw QStringLiteral("电机干涉测试：轴未到位");
        }
        interruptSleep(dwell);
    };
    // The count is read again before each round. With a count of 0 the speed has been set but the
    // axis does not move.
    for (int n = 0; n < s->motorInterfereRepeatTime(); ++n) {
        for (double position : p)
            visit(position);
        // The forward run ends on d, so the way back skips the last three entries (d, the
        // excursion, d) and goes down to index 2, the second c. With the eight entries 0, -1, 0,
        // 4, 8, 10, 12, 10 it visits indices 4, 3 and 2: positions 8, 4, 0. In the five-entry list
        // it visits nothing.
        for (int i = p.size() - 4; i >= 2; --i)
            visit(p[i]);
    }
}

// ---------------------------------------------------------------- focus test

void KCuttingProcess::focusTestJob()
{
    KUserSetting *s = KUserSetting::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    KMotionManager *mm = KMotionManager::instance();
    KProcessParameter *pp = KProcessParameter::instance();
    const bool zones = s->enableDoubleInterp();
    const int zone = zoneIndex();
    // The list is kept twice because the job's parameters and the live process parameters are
    // separate stores. Both copies are taken before the ladder starts, from the zone active now.
    const QList<double> kept = zones ? (zone == 1   ? m_params.focusHeight_platfrom2
                                        : zone == 2 ? m_params.focusHeight_platfrom3
                                        : zone == 3 ? m_params.focusHeight_platfrom4
                                                    : m_params.focusHeight_platfrom1)
                                     : m_params.focusHeight;
    const QList<double> keptLive = zones ? (zone == 1   ? pp->focusHeight_platfrom2()
                                            : zone == 2 ? pp->focusHeight_platfrom3()
                                            : zone == 3 ? pp->focusHeight_platfrom4()
                                                        : pp->focusHeight_platfrom1())
                                         : pp->focusHeight();
    // The second function does the restoring. runOwnFrame calls it after catching whatever the
    // body threw, so a stopped or failed ladder puts the focus list back too.
    runOwnFrame(
        [this, b] {
            b->setFoucsDebug_cutModel(16);
            focusTest();
        },
        [&] {
            // The ladder changed the job's focus list line by line: put it back.
            setFocusList(kept);
            if (zones) {
                // The call goes through the event loop of pp's thread when this runs on another
                // one. It may then run after this method has returned, so pp, zone and the list
                // are captured by value.
                QMetaObject::invokeMethod(pp, [pp, zone, keptLive] {
                    if (zone == 1)
                        pp->setFocusHeight_platfrom2(keptLive);
                    else if (zone == 2)
                        pp->setFocusHeight_platfrom3(keptLive);
                    else if (zone == 3)
                        pp->setFocusHeight_platfrom4(keptLive);
                    else
                        pp->setFocusHeight_platfrom1(keptLive);
                });
            } else if (pp->focusHeight() != keptLive) {
                QMetaObject::invokeMethod(pp, [pp, keptLive] { pp->setFocusHeight(keptLive); });
            }
            // The buffer is closed and the laser is off by the time this runs. The remembered air
            // and power states are set along with it, so that they do not keep the values of the
            // last ladder line.
            KAirDevice::instance()->airOff(true);
            lastAirOn = false;
            lastPower = 0.0;
            // The Z axis to raise is that of the head in use. A nonzero X index counts only while
            // one of the two double modes is enabled.
            const bool secondHead = (s->isEnableDoubleX() || s->enableDoubleInterp()) && s->currentXAxisIndex() != 0;
            mm->moveTo((secondHead ? mm->getZPlatformAxisNum() : mm->getZAxisNum()) & 0xff, 0);
        });
}

// Writes only the job's own parameters, not the live ones. The zone is looked up at each call, so
// the active X axis and platform must stay the same between saving a list and putting it back.
void KCuttingProcess::setFocusList(const QList<double> &list)
{
    if (!KUserSetting::instance()->enableDoubleInterp()) {
        m_params.focusHeight = list;
        return;
    }
    switch (zoneIndex()) {
    case 1: m_params.focusHeight_platfrom2 = list; break;
    case 2: m_params.focusHeight_platfrom3 = list; break;
    case 3: m_params.focusHeight_platfrom4 = list; break;
    default: m_params.focusHeight_platfrom1 = list; break;
    }
}

// Lays out horizontal lines with one focus each. For start = -2, end = 1, spacing = 1 and a line
// spacing of 5, n is 3 and four lines come out, with focus -2, -1, 0, 1 at 20, 15, 10, 5 above the
// origin's y value. Refused values give an empty list.
QList<KCuttingProcess::FocusLine> KCuttingProcess::focusTestLines(const QPointF &origin, double start, double end,
                                                                  double spacing, double lineLength,
                                                                  double lineSpacing)
{
    QList<FocusLine> out;
    for (double v : {origin.x(), origin.y(), start, end, spacing, lineLength, lineSpacing}) {
        if (!std::isfinite(v))
            return out;
    }
    if (!(lineLength > 0.0))
        return out;
    int n = 0;
    // Equal start and end give a single line at that focus, and the spacing is then not looked at.
    if (start != end) {
        if (!(spacing > 0.0))
            return out;
        // Rounding up makes the ladder reach the end value or pass it by less than one step: from
        // 0 to 1 in steps of 0.3 the focuses are 0, 0.3, 0.6, 0.9 and 1.2.
        const double count = std::ceil(std::fabs(end - start) / spacing);
        // Compared as a double before the conversion, because a count too large for int, or an
        // infinite one, must not reach the cast.
        if (!(count <= kMaxFocusLines))
            return out;
        n = int(count);
    }
    for (int k = 0; k <= n; ++k) {
        FocusLine l;
        const double y = origin.y() + (n + 1 - k) * lineSpacing;
        l.from = QPointF(origin.x(), y);
        l.to = QPointF(origin.x() + lineLength, y);
        // The spacing is a positive amount, so the direction comes from comparing the two ends.
        l.focus = end > start ? start + k * spacing : start - k * spacing;
        out << l;
    }
    return out;
}

void KCuttingProcess::focusTest()
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // The work origin docks at the head first; the drawing belongs to the
    // GUI thread, and the origin read below must be the docked one.
    KActionDispatch *d = KActionDispatch::instance();
    const int docked = s->dockedType();
    // A blocking queued call to the thread it is made from would deadlock, so on the GUI thread
    // the method is called directly.
    if (QThread::currentThread() == d->thread())
        d->setRelativeDocked(docked);
    else
        QMetaObject::invokeMethod(d, [d, docked] { d->setRelativeDocked(docked); }, Qt::BlockingQueuedConnection);
    // Coordinate system 0 takes the head's position as origin, the others their stored zero. A
    // missing zero becomes NaN, which focusTestLines refuses with an empty list.
    QPointF origin(mm->currentX(), mm->currentY());
    const int cs = s->csType();
    if (cs != 0)
        origin = QPointF(s->relativeZerosX().value(cs, std::nan("")), s->relativeZerosY().value(cs, std::nan("")));
    const QList<FocusLine> lines =
        focusTestLines(origin, s->focusTestFocusStartPos(), s->focusTestFocusEndPos(), s->focusTestFocusSpacing(),
                       s->focusTestLineLength(), s->focusTestLineSpacing());
    if (lines.isEmpty())
        throw QStringLiteral("焦点测试参数无效");
    const int n = lines.size() - 1;
    // The area runs one line spacing beyond the farthest line: with n = 3 and a spacing of 5 the
    // lines lie at 5 to 20 and the area is 25 high.
    const QRectF area(origin, QSizeF(s->focusTestLineLength(), (n + 2) * s->focusTestLineSpacing()));
    KCuttingManager *cm = KCuttingManager::instance();
    // Two opposite corners stand for the whole rectangle. The check comes before
    // startParameterStage, so a refused ladder starts no cutting stage.
    if (s->softwareLimitation() && (!cm->isInCutRange(area.topLeft()) || !cm->isInCutRange(area.bottomRight()))) {
        warnSoftLimit();
        throw QStringLiteral("焦点测试超过切割范围");
    }
    startParameterStage();
    bool first = true;
    for (int k = 0; k < lines.size(); ++k) {
        const FocusLine &l = lines[k];
        KEntityHandle line = makeEntity<KEntityLine>(l.from.x(), l.from.y(), l.to.x(), l.to.y());
        KCutPath path = line->computeCutPath(s->splineToPolylineTol());
        // Keeps the path non-empty, since first() is called on it below.
        if (path.isEmpty())
            path = KCutPath{KEdge::makeLine(l.from, l.to)};
        CutUnit u(path, 1, k, false, line, 0.0, 0.0);
        // Read again for every line, as the round before has rewritten it. Only entry 1 changes
        // and the others are carried along.
        QList<double> focus = s->enableDoubleInterp() ? QList<double>() : m_params.focusHeight;
        if (s->enableDoubleInterp()) {
            const int z = zoneIndex();
            focus = z == 1 ? m_params.focusHeight_platfrom2
                    : z == 2 ? m_params.focusHeight_platfrom3
                    : z == 3 ? m_params.focusHeight_platfrom4
                             : m_params.focusHeight_platfrom1;
        }
        // The write to index 1 needs two entries, so a shorter list is filled up with zeros.
        while (focus.size() < 2)
            focus << 0.0;
        focus[1] = l.focus;
        // The list must be in place before the move and the parameter stage of this line, or they
        // would run with the focus of the line before.
        setFocusList(focus);
        emptyMoveTo(1, u.path.first().startPoint(), !first, true);
        beforeCutParameterStage(u, first, false);
        cm->runUnitMotion(u, u.path, &stopRequested, true, false, KCutPathComputerHandle());
        afterCutParameterStage(u);
        first = false;
    }
    endParameterStage();
}

// ---------------------------------------------------------------- ball bar

KCutPath KCuttingProcess::ballBarCirclePath(const QPointF &centre, double radius, int turns, int type, bool reversed)
{
    // Values that give no circle yield an empty path, which ballBarTest reports as invalid
    // parameters.
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()) || !(radius > 0.0) || !std::isfinite(radius)
        || turns < 1 || turns > kMaxBallBarTurns)
        return KCutPath();
    // The type picks the point where the circle starts: 0 degrees by default, 180 for type 1, 90
    // for type 2 and 270 for type 3. Reversing changes only the sign of the sweep, so both
    // directions start and end at the same point.
    const double start = type == 1 ? M_PI : type == 2 ? M_PI / 2 : type == 3 ? 3 * M_PI / 2 : 0.0;
    const double half = reversed ? -M_PI : M_PI;
    KCutPath path;
    // Half circles: an arc line of the card never turns a whole circle.
    for (int k = 0; k < 2 * turns; ++k)
        path.append(KEdge::makeArc(centre, radius, start + k * half, half));
    return path;
}

void KCuttingProcess::sendBallBarArc(bool clockwise, double i, double j, double x, double y)
{
    KMotionManager::instance()->getResponse(
        QString::asprintf("G0%dX%fY%fI%fJ%fM2D0", clockwise ? 2 : 3, x, y, i, j));
}

// A stop returns false, so the test ends without a message, while the timeout throws and is
// reported. The caller must clear the flag before announcing the wait, or an earlier confirmation
// would end it at once.
bool KCuttingProcess::waitBallBarContinue()
{
    KUserSetting *s = KUserSetting::instance();
    QElapsedTimer waited;
    waited.start();
    while (!s->ballBarIsContinue()) {
        if (stopRequested.load())
            return false;
        if (waited.elapsed() > kOperatorWaitMs)
            throw QStringLiteral("球杆仪测试：等待继续指令超时");
        QThread::msleep(200);
    }
    return true;
}

void KCuttingProcess::runBallBarCircle(const KCutPath &path)
{
    KUserSetting *s = KUserSetting::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    KMotionManager *mm = KMotionManager::instance();
    b->setSpeed(s->ballBarCircleSpeed());
    // The buffer is halted while the arcs are filled in and started once all of them are there, so
    // the circle does not have to wait for the next line to arrive.
    b->bufferStop();
    for (const KEdge &e : path) {
        const QPointF c = e.centre(), from = e.startPoint(), to = e.endPoint();
        // A negative sweep is the clockwise case. The centre is turned into an offset from the
        // start of this half circle, so it changes sign from one half to the next.
        sendBallBarArc(e.sweep() < 0, c.x() - from.x(), c.y() - from.y(), to.x(), to.y());
    }
    mm->getResponse(QStringLiteral("M2"));
    b->bufferRun();
    b->waitExcute(stopRequested, -1,
                  [mm] { emit KCutterView::instance()->notifyAppendCuttedPath(mm->realCurrentXY(), true, true); });
}

// Runs the circle once in each direction, between a mounting point outside the circle and its
// start point. Two waits for the operator come first: one at the centre and one at the mounting
// point.
void KCuttingProcess::ballBarTest()
{
    KUserSetting *s = KUserSetting::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    KMotionManager *mm = KMotionManager::instance();
    KHeightController *chc = KHeightController::instance();
    const QPointF centre(s->ballBarCircleX(), s->ballBarCircleY());
    const int type = s->ballBarCircleType();
    const KCutPath a = ballBarCirclePath(centre, s->ballBarCircleRadius(), s->ballBarDoCircleCount(), type, false);
    const KCutPath r = ballBarCirclePath(centre, s->ballBarCircleRadius(), s->ballBarDoCircleCount(), type, true);
    const double spacing = s->ballBarSpacing();
    if (a.isEmpty() || r.isEmpty() || !std::isfinite(spacing))
        throw QStringLiteral("球杆仪测试参数无效");
    const QPointF start = a.first().startPoint();
    // The mounting point lies on the line from the centre through the start point, farther out by
    // the spacing. With centre 100, 100, radius 50, type 0 and spacing 5 the start is 150, 100 and
    // the mounting point 155, 100.
    const QPointF mount = start
                          + (type == 1   ? QPointF(-spacing, 0)
                             : type == 2 ? QPointF(0, spacing)
                             : type == 3 ? QPointF(0, -spacing)
                                         : QPointF(spacing, 0));
    KCuttingManager *cm = KCuttingManager::instance();
    const QRectF box = a.boundingRect();
    // The path with the other direction covers the same circle, so one bounding box is enough.
    // Leaving by return means the message is only logged and not kept as the job's last message.
    if (s->softwareLimitation()
        && (!cm->isInCutRange(mount) || !cm->isInCutRange(box.topLeft()) || !cm->isInCutRange(box.bottomRight()))) {
        warnSoftLimit();
        qInfo().noquote() << QStringLiteral("超出切割范围，请自行调整！");
        return;
    }
    const double z = s->ballBarChcZ();
    const double zSpeed = s->ballBarChcZSpeed();
    auto step = [s](int i) { s->setBallBarCurrentIndex(i); };
    auto xySpeed = [&] {
        mm->setAxisJogSpeed(mm->getXAxisNum() & 0xff, s->ballBarXYSpeed());
        mm->setAxisJogSpeed(mm->getYAxisNum() & 0xff, s->ballBarXYSpeed());
    };
    step(0);
    xySpeed();
    b->moveToXY(centre.x(), centre.y(), stopRequested);
    step(1);
    chc->moveTo(z, zSpeed);
    // Cleared before step 2 is announced, so that only a confirmation given from now on ends the
    // wait.
    s->setBallBarIsContinue(0);
    step(2);
    if (!waitBallBarContinue())
        return;
    step(3);
    chc->followOff(s->chcJumpSpeed());
    step(4);
    xySpeed();
    b->moveToXY(mount.x(), mount.y(), stopRequested);
    step(5);
    chc->moveTo(z, zSpeed);
    s->setBallBarIsContinue(0);
    step(6);
    if (!waitBallBarContinue())
        return;
    step(7);
    b->moveToXY(start.x(), start.y(), stopRequested);
    step(8);
    runBallBarCircle(a);
    step(9);
    // The circle ends where it began, so this short move leads straight back out to the mounting
    // point before the pause and the reversed circle.
    chc->moveTo(z, zSpeed);
    b->moveToXY(mount.x(), mount.y(), stopRequested);
    step(10);
    interruptSleep(s->ballBarSpacingTime());
    step(11);
    b->moveToXY(start.x(), start.y(), stopRequested);
    step(12);
    runBallBarCircle(r);
    step(13);
    chc->moveTo(z, zSpeed);
    b->moveToXY(mount.x(), mount.y(), stopRequested);
    step(14);
    emit KCutterView::instance()->notifyClearCuttedPath();
    emit KCutterView::instance()->notifyUpdate();
}

void KCuttingProcess::ballBarJob()
{
    // There is nothing to put back afterwards, so the second function is left empty and
    // runOwnFrame skips it.
    runOwnFrame([this] { ballBarTest(); }, {});
}

// Runs a test inside its own open motion buffer and does the same closing steps whether the body
// finishes, stops or throws. The body reports a stop or an error by throwing a QString.
void KCuttingProcess::runOwnFrame(const std::function<void()> &body, const std::function<void()> &after)
{
    KMotorBuffer *b = KMotorBuffer::instance();
    QString message;
    try {
        b->setCoordinateSystem(false);
        b->openBuffer();
        b->bufferRun();
        body();
        // The wait is inside the try block, so a stop or an error while the buffer empties is
        // handled like one from the body.
        b->waitExcute(stopRequested);
    } catch (const QString &text) {
        message = text;
    } catch (...) {
        message = tr("切割过程中存在未处理异常，请联系官方人员，已退出");
    }
    if (!message.isEmpty()) {
        qInfo().noquote() << message;
        // The lock guards m_lastMessage, which is shared under this mutex with the other runs.
        QMutexLocker lock(&m_messageMutex);
        m_lastMessage = message;
    }
    // Closing has its own try block, so a QString thrown here cannot skip switching the laser off
    // and the clean-up below.
    try {
        b->closeBuffer();
    } catch (const QString &text) {
        qWarning().noquote() << text;
    }
    KLaserDevice::instance()->laserOff(0);
    // Called outside any try block: whatever this function throws goes on to the caller and skips
    // the two view signals.
    if (after)
        after();
    emit KCutterView::instance()->notifyClearCuttedPath();
    emit KCutterView::instance()->notifyUpdate();
}
