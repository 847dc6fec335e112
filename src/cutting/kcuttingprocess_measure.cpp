// Measuring runs: finding the sheet's edge and angle with the height
// controller's probes, and tracing the job with the card gathering the axes'
// positions, so that the path actually travelled shows in the drawing.
#include "kcuttingprocess.h"

#include "action/kactiondispatch.h"
#include "device/kheightcontroller.h"
#include "document/kdocument.h"
#include "entity/kentitypolyline.h"
#include "kcutter.h"
#include "kcuttingmanager.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLineF>

#include <cmath>

namespace {

// Status value of the controller's Z over-travel alarm.
constexpr int kOvertravelAlarm = 8;

// Direction from a to b in degrees, counter-clockwise from +x with y
// pointing down, in [0, 360).
double screenAngle(const QPointF &a, const QPointF &b)
{
    // The y difference is negated because y points down: from 0, 0 to 0, -1 the result is 90
    // degrees.
    double deg = std::atan2(-(b.y() - a.y()), b.x() - a.x()) * 180.0 / M_PI;
    if (deg < 0.0)
        deg += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360, which would break the
    // half-open range, so it becomes 0.
    if (deg >= 360.0)
        deg -= 360.0;
    return deg;
}

// The stored index alone does not decide: it counts only while double X or double interpolation is
// enabled.
bool activeSecondX()
{
    const KUserSetting *s = KUserSetting::instance();
    return (s->isEnableDoubleX() || s->enableDoubleInterp()) && s->currentXAxisIndex() != 0;
}

bool activeSecondY()
{
    const KUserSetting *s = KUserSetting::instance();
    return (s->isEnableDoublePlace() || s->enableDoubleInterp()) && s->currentPlatformIndex() != 0;
}

// Counts per mm of a motor, 0 when the configuration gives no number.
double countsPerMm(int motor)
{
    const KDeviceConfig *c = KDeviceConfig::instance();
    // A motor without an entry reads as 0. Together with the zero-denominator check this gives 0,
    // which parseDiffMeasureData refuses as a scale.
    const double num = c->countNumerator().value(motor, 0);
    const double den = c->countDenominator().value(motor, 0);
    const double r = den != 0.0 ? num / den : 0.0;
    return std::isfinite(r) ? r : 0.0;
}

} // namespace

// The first two points lie along the sheet's y side, the last two along its x side. Each pair
// gives the tilt of the sheet and the result is their mean. On false, the output value is left
// untouched.
bool KCuttingProcess::edgeFindingAngle(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4,
                                       double *radians)
{
    for (const QPointF &p : {p1, p2, p3, p4}) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    // Probes that met at one point give no direction.
    if (QLineF(p1, p2).length() < 1e-3 || QLineF(p3, p4).length() < 1e-3)
        return false;
    // A straight y side has p1 above p2, which is 90 degrees and gives 0. For p1 = 0, 0 and p2 =
    // -10, 100 the angle is 84.29 and the tilt 5.71 degrees.
    double a1 = 90.0 - screenAngle(p2, p1);
    if (a1 < -180.0)
        a1 += 360.0;
    double a2 = -screenAngle(p3, p4);
    // Brings the two tilts into the same range before they are averaged. For p3 = 0, 0 and p4 =
    // 100, 10 the angle is 354.29, so a2 is -354.29 and becomes 5.71. Without this step, the mean
    // with a first tilt of 5.71 would be far off.
    if (a2 < -180.0)
        a2 += 360.0;
    *radians = (a1 + a2) / 2.0 * 0.017453292519943295;
    return true;
}

// Returns a copy taken under the lock, so the list can be read while a search runs. It stays empty
// from the start of a search until all four probes have succeeded.
QList<QPointF> KCuttingProcess::edgePoints() const
{
    QMutexLocker lock(&m_messageMutex);
    return m_edgePoints;
}

// Probes twice along X at two y positions and twice along Y at two x positions, works out the
// sheet's angle and returns to the starting point. Failures and stops are thrown as QString, and
// autoFindEdgeJob then restores speeds and height.
void KCuttingProcess::autoFindEdge()
{
    KUserSetting *s = KUserSetting::instance();
    KHeightController *chc = KHeightController::instance();
    // Without the controller every probe would come back at one point.
    if (!chc->isActive())
        throw QStringLiteral("寻边失败：调高器未启用");
    KMotionManager *mm = KMotionManager::instance();
    mm->getResponse(QStringLiteral("close buffer"));
    const QPointF p0(mm->currentX(), mm->currentY());
    // The ratio sets how far apart two probes of one side lie: a sheet height of 1500 with a ratio
    // of 0.5 puts the second probe 750 from the first.
    const double r = s->findEdgeLongsideRatio();
    const QPointF p1t = p0 + QPointF(0, r * s->placeHeight());
    const QPointF p2t = p0 + QPointF(r * s->placeWidth(), 0);
    for (const QPointF &p : {p0, p1t, p2t}) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            throw QStringLiteral("寻边失败：板材尺寸无效");
    }
    const int xAxis = mm->getXAxisNum() & 0xff;
    const int yAxis = mm->getYAxisNum() & 0xff;
    // The conversion to int drops the fraction of the speed. Z gets a fixed speed of 1 for the
    // whole search.
    auto speeds = [&](double v) {
        mm->setAxisJogSpeed(xAxis, int(v));
        mm->setAxisJogSpeed(yAxis, int(v));
        mm->setAxisJogSpeed(mm->getZAxisNum() & 0xff, 1);
    };
    // Travels to the next place at the search speed, then switches to the low speed before the
    // probe starts. A null target means the probe starts where the head stands.
    auto probe = [&](const char *text, const QPointF *via, int axis) {
        qInfo().noquote() << QString::fromUtf8(text);
        if (via) {
            speeds(s->findEdgeSpeed());
            mm->moveToXYAndWait(*via, stopRequested);
        }
        speeds(s->findEdgeLowSpeed());
        startEdgeFinder();
        return probeEdge(axis, true);
    };
    const QPointF p1 = probe("第一次寻边", nullptr, xAxis);
    const QPointF p2 = probe("第二次寻边", &p1t, xAxis);
    // Goes back to the starting point, because the second probe left the head beside the first
    // side.
    const QPointF p3 = probe("第三次寻边", &p0, yAxis);
    const QPointF p4 = probe("第四次寻边", &p2t, yAxis);
    {
        // Published before the angle is worked out, so the points can still be read when the angle
        // is refused.
        QMutexLocker lock(&m_messageMutex);
        m_edgePoints = {p1, p2, p3, p4};
    }
    double angle = 0.0;
    if (!edgeFindingAngle(p1, p2, p3, p4, &angle))
        throw QStringLiteral("寻边失败：寻边点重合");
    // Written only when the value differs, so an unchanged setting is not set again.
    if (s->isPlaceInit() != 1.0)
        s->setIsPlaceInit(1.0);
    if (s->placeAngle() != angle)
        s->setPlaceAngle(angle);
    emit KActionDispatch::instance()->notifyReset();
    mm->setAxisJogSpeed(xAxis, int(s->jogSpeedX()));
    mm->setAxisJogSpeed(yAxis, int(s->jogSpeedY()));
    mm->setAxisJogSpeed(mm->getZAxisNum() & 0xff, int(s->jogSpeedZ()));
    mm->moveToXYAndWait(p0, stopRequested);
}

// Switches the edge search on and returns once the controller reports that the head is in place
// over the sheet. probeEdge must not start the axis before that.
void KCuttingProcess::startEdgeFinder()
{
    KHeightController *chc = KHeightController::instance();
    KUserSetting *s = KUserSetting::instance();
    // With a disabled controller this returns quietly and probeEdge answers 0, 0. Equal points are
    // then refused by edgeFindingAngle.
    if (!chc->enable())
        return;
    qInfo().noquote() << QStringLiteral("寻边功能开启");
    if (!chc->findEdge(s->findEdgeFollowHeight(), s->findEdgeSensitive(), chc->dockHeight()))
        throw QStringLiteral("寻边失败：寻边未能正常开启");
    qInfo().noquote() << QStringLiteral("寻边功能等待到达版面");
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (stopRequested.load())
            throw tr("寻边停止");
        // The signal read below comes from the controller's status, so the status is refreshed in
        // each round first.
        chc->refreshStatus();
        if (chc->CuttingInPlaceSignal() != 0)
            return;
        // The limit is loaded in every round, so a change to it applies to a wait already running.
        if (waited.elapsed() > m_edgeSearchTimeoutMs.load())
            throw QStringLiteral("寻边失败：等待到达板面超时");
        QThread::msleep(20);
    }
}

// Sends the axis towards the end of its travel and returns the position at which the controller
// reports the edge. Each way out of the first loop stops the axis, since it would otherwise run on
// to the limit.
QPointF KCuttingProcess::probeEdge(int axis, bool towardsNegative)
{
    KHeightController *chc = KHeightController::instance();
    KMotionManager *mm = KMotionManager::instance();
    if (!chc->enable())
        return QPointF(0, 0);
    if (towardsNegative)
        mm->moveToNegativelimit(axis, true);
    else
        mm->moveToPositivelimit(axis, true);
    QElapsedTimer waited;
    waited.start();
    // The axis stops by itself only at the end of its travel: once it was
    // seen moving, standing still again means no edge lay on the way.
    constexpr int kInPosition = 0x10;
    // Right after the command the axis may still report that it is in position, so standing still
    // counts only once a movement was seen. An axis that never starts is caught by the timeout.
    bool moved = false;
    for (;;) {
        if (stopRequested.load()) {
            mm->stopMoving(axis);
            throw tr("寻边停止");
        }
        chc->refreshStatus();
        if (chc->statusValue(kOvertravelAlarm)) {
            mm->stopMoving(axis);
            throw QStringLiteral("寻边失败：z轴超行程报警");
        }
        // Tested before the standstill, so an edge found just as the axis comes to rest counts as
        // found.
        if (chc->EdgeSearchFinish())
            break;
        const bool still = (mm->motorStateGetAt(axis) & kInPosition) != 0;
        if (moved && still) {
            mm->stopMoving(axis);
            throw QStringLiteral("寻边失败：行程内未找到板材边缘");
        }
        moved = moved || !still;
        if (waited.elapsed() > m_edgeSearchTimeoutMs.load()) {
            mm->stopMoving(axis);
            throw QStringLiteral("寻边失败：寻边超时");
        }
        QThread::msleep(5);
    }
    // The position is read before the stop command, because the axis still travels while it
    // brakes.
    const QPointF p(mm->currentX(), mm->currentY());
    mm->stopMoving(axis);
    // The head has to finish docking before the caller moves on. The timer is not restarted, so
    // the search and the docking share one time limit.
    while (!chc->getStatus().DockingFinish) {
        if (stopRequested.load())
            throw tr("寻边停止");
        if (waited.elapsed() > m_edgeSearchTimeoutMs.load())
            throw QStringLiteral("寻边失败：寻边超时");
        QThread::msleep(20);
    }
    return p;
}

// ---------------------------------------------------------------- following error

QList<QPointF> KCuttingProcess::parseDiffMeasureData(const QByteArray &data, double sx, double sy)
{
    // Turns gathered counts into points in mm. With both scales at 1000, a line such as
    // X=12500,0,Y=8000,0 gives the point 12.5, 8: x comes from the first field and y from the
    // third, each without its first two characters. Lines that do not fit are skipped.
    QList<QPointF> out;
    // The scales are divisors below, so zero and non-finite values give an empty list.
    if (!(sx != 0.0) || !(sy != 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
        return out;
    bool havePrevious = false;
    qlonglong px = 0, py = 0;
    for (const QByteArray &line : data.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 4)
            continue;
        bool okX = false, okY = false;
        const qlonglong x = fields[0].mid(2).trimmed().toLongLong(&okX);
        const qlonglong y = fields[2].mid(2).trimmed().toLongLong(&okY);
        if (!okX || !okY)
            continue;
        // Drops repeats while the axes stand still. Only neighbouring samples are compared, as
        // whole counts, so a place visited again later stays in the path.
        if (havePrevious && x == px && y == py)
            continue;
        havePrevious = true;
        px = x;
        py = y;
        out << QPointF(double(x) / sx, double(y) / sy);
    }
    return out;
}

void KCuttingProcess::diffMeasureCollect()
{
    KMotionManager *mm = KMotionManager::instance();
    // Gathering is ended before the data is fetched.
    mm->getResponse(QStringLiteral("endgat"));
    qInfo().noquote() << QStringLiteral(" 分析采集数据中 ");
    const QByteArray data = mm->getDiffMeasure();
    if (data.isEmpty()) {
        qInfo().noquote() << QStringLiteral(" 采集数据空 ");
        return;
    }
    // The scale must belong to the motors that made the path, so the second axis or platform is
    // used when it is active.
    const int xMotor = activeSecondX() ? mm->getXPlatformAxisNum() & 0xff : mm->getXAxisNum() & 0xff;
    const int yMotor = activeSecondY() ? mm->getYPlatformAxisNum() & 0xff : mm->getYAxisNum() & 0xff;
    const QList<QPointF> points = parseDiffMeasureData(data, countsPerMm(xMotor), countsPerMm(yMotor));
    // Fewer than two different positions make no line, so this is reported like empty data.
    if (points.size() < 2) {
        qInfo().noquote() << QStringLiteral(" 采集数据空 ");
        return;
    }
    QList<KBulgeVertex> vertices;
    for (const QPointF &p : points) {
        KBulgeVertex v;
        v.x = p.x();
        v.y = p.y();
        vertices << v;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(vertices);
    e->setLayer(0, false);
    e->setState(KEntity::Bit16State, true);
    // The drawing belongs to the GUI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [e] {
            if (KDocument *doc = KDocument::currentDocument())
                doc->addEntity(e, false);
            if (KDrawingView *view = KDrawingView::instance())
                emit view->notifyUpdate();
        },
        Qt::QueuedConnection);
}

void KCuttingProcess::diffMeasureUnitStage(CutUnit &u, const KCutPath &path)
{
    if (path.isEmpty())
        return;
    KUserSetting *s = KUserSetting::instance();
    const double speed = layerValue(m_params.lineSpeed, u.layer, 100.0);
    // The handle stays empty when upper interpolation is off, and runUnitMotion is called without
    // a computer.
    KCutPathComputerHandle computer;
    if (s->upperInterpolartion())
        computer.reset(new KCutPathComputer(false, path, &stopRequested, speed, s->cutAcc(), false));
    emptyMoveTo(u.layer, path.first().startPoint(), false, false);
    KMotorBuffer::instance()->setSpeed(speed);
    // Sent after the empty move, so the gathering belongs to the contour and not to the way there.
    KMotionManager::instance()->getResponse(QStringLiteral("gatgat"));
    // A stopped or failed contour is still collected, so the part already travelled shows in the
    // drawing, and then the error goes on to the caller.
    try {
        KCuttingManager::instance()->runUnitMotion(u, path, &stopRequested, false, false, computer);
    } catch (const QString &) {
        diffMeasureCollect();
        throw;
    }
    diffMeasureCollect();
}

void KCuttingProcess::diffMeasureJob()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    if (!KCuttingManager::instance()->prepareCutData())
        throw QStringLiteral("初始化切割数据失败");
    s->setVisibleJogTips(true);
    cutter->computeCuttingProgress();
    applyCutMotionPresets();
    // Each unit is gathered and drawn by itself, so every contour becomes its own polyline. The
    // two flags passed along are not needed here.
    forEachCutUnit(m_mode,
                   [this](CutUnit &u, const KCutPath &path, bool, bool) { diffMeasureUnitStage(u, path); });
    cutter->computeCuttingProgress();
    if (s->cutAfterAutoReturned())
        returnToPoint();
    s->setVisibleJogTips(false);
    s->setLockCraft(false);
}

// Clears the old points first, so that a failed search does not leave the results of an earlier
// one. Messages thrown by autoFindEdge end here: they are logged and kept as the last message.
void KCuttingProcess::autoFindEdgeJob()
{
    {
        QMutexLocker lock(&m_messageMutex);
        m_edgePoints.clear();
    }
    try {
        autoFindEdge();
    } catch (const QString &text) {
        qInfo().noquote() << text;
        {
            QMutexLocker lock(&m_messageMutex);
            m_lastMessage = text;
        }
        // A search that did not end leaves the head down over the sheet.
        KHeightController *chc = KHeightController::instance();
        if (chc->isActive())
            chc->followOff(KUserSetting::instance()->chcJumpSpeed());
    }
    // Whatever happened: the jog speeds from the settings, X and Y stopped.
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    const int x = (activeSecondX() ? mm->getXPlatformAxisNum() : mm->getXAxisNum()) & 0xff;
    const int z = (activeSecondX() ? mm->getZPlatformAxisNum() : mm->getZAxisNum()) & 0xff;
    const int y = (activeSecondY() ? mm->getYPlatformAxisNum() : mm->getYAxisNum()) & 0xff;
    mm->setAxisJogSpeed(x, int(s->jogSpeedX()));
    mm->setAxisJogSpeed(y, int(s->jogSpeedY()));
    mm->setAxisJogSpeed(z, int(s->jogSpeedZ()));
    mm->stopMoving(x);
    mm->stopMoving(y);
}
