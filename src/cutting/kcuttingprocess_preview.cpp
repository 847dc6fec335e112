// The vision-preview run: per vision group, the head takes the camera along
// every contour of the group with the laser off, at the camera's focus
// height, while the camera view draws the outline.
#include "kcuttingprocess.h"

#include "device/kheightcontroller.h"
#include "kcutter.h"
#include "kcuttingmanager.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kplcmanager.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <cmath>
#include <QCoreApplication>

// The one set of hooks is created at the first call and shared by all users. A hook may be unset,
// so each use in this group of methods tests it first.
KCuttingProcess::CameraHooks &KCuttingProcess::cameraHooks()
{
    static CameraHooks hooks;
    return hooks;
}

void KCuttingProcess::visionPreviewGroups()
{
    KUserSetting *s = KUserSetting::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    KPLCManager *plc = KPLCManager::instance();
    const CameraHooks &camera = cameraHooks();
    // A stored group outside the valid range starts the run at group 0; a valid one resumes there.
    if (s->currentVisionGroup() >= s->maxVisionGroup() || s->currentVisionGroup() < 0)
        s->setCurrentVisionGroup(0);
    // The loop advances through the stored setting, not through g. If a group throws, the setting
    // still names that group, and the next run begins with it.
    for (int g = s->currentVisionGroup(); g < s->maxVisionGroup(); g = s->currentVisionGroup()) {
        // A group without an entry in the list counts as not needed.
        if (s->isVisionGroupNeedCut().value(g, false)) {
            if (camera.alignGroup)
                camera.alignGroup(g, stopRequested);
            // In this mode a group is only aligned. A group without marks brings up a message, and
            // the run goes on with the next group.
            if (s->isOnlyDoVisionNotCut()) {
                const int marks = camera.groupMarkCount ? camera.groupMarkCount(g, s->onlyCutSelected()) : 0;
                if (marks == 0)
                    emit notifyErrorPopup(QCoreApplication::translate("KCuttingProcess", "mark点个数为0或者未选择mark图形"));
            } else if (cm->prepareGroupCutData(g)) {
                plc->doProcess(QStringLiteral("文件开始"));
                KCutter::instance()->computeCuttingProgress();
                visionPreviewPass();
            }
        }
        s->setCurrentVisionGroup(g + 1);
    }
    // These closing steps run even when no group was traversed. The return to the point lies
    // between the two PLC processes and must stay there, as the second one belongs after the
    // return.
    plc->doProcess(QStringLiteral("文件结束（回零前）"));
    if (s->cutAfterAutoReturned())
        returnToPoint();
    plc->doProcess(QStringLiteral("文件结束并回零后"));
    s->setCurrentVisionGroup(0);
    s->setCurrentMarkIndex(0);
    cm->clearMarks();
}

void KCuttingProcess::visionPreviewPass()
{
    KUserSetting *s = KUserSetting::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    KHeightController *chc = KHeightController::instance();
    const CameraHooks &camera = cameraHooks();
    applyCutMotionPresets();
    // Without a camera there is no focus height to go to.
    const double focus = camera.focusHeight ? camera.focusHeight() : std::nan("");
    if (std::isfinite(focus)) {
        const int type = s->visionConfigClearnessPosType();
        // Type 0 moves through the height controller and type 1 through the motion buffer. Both
        // wait for the height before the first contour, and any other type leaves the height as it
        // is.
        if (type == 0) {
            chc->moveTo(focus, s->chcJumpSpeed());
            waitHeightMove("切割停止：空移等待到位时停止");
        } else if (type == 1) {
            b->commitSetZ(focus);
            b->waitExcute(stopRequested);
        }
    }
    forEachCutUnit(m_mode, [this](CutUnit &u, const KCutPath &path, bool, bool) { previewUnitStage(u, path); });
    // An empty list removes the last outline from the camera view.
    if (camera.drawPath)
        camera.drawPath({});
    KCutter::instance()->setCuttingMode(CuttingModeType::Idle);
}

void KCuttingProcess::previewUnitStage(CutUnit &u, const KCutPath &path)
{
    if (path.isEmpty())
        return;
    const CameraHooks &camera = cameraHooks();
    if (camera.drawPath) {
        QPolygonF outline;
        const KCutPath fine = path.discretized(0.05);
        // The start of each edge plus the end of the last one gives a closed chain of points: n
        // edges make n + 1 points.
        for (const KEdge &e : fine)
            outline << e.startPoint();
        if (!fine.isEmpty())
            outline << fine.last().endPoint();
        // The view gets the contour in its own place, while the motion below uses the shifted
        // copy.
        camera.drawPath({outline});
    }
    const QPointF offset = camera.offset ? camera.offset() : QPointF();
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        throw QStringLiteral("相机偏移无效");
    // The head is moved back by the offset so that the camera lands on the contour: with an offset
    // of 30, 0 and a point at x = 100 the head goes to 70.
    const KCutPath t = path.translated(-offset.x(), -offset.y());
    emptyMoveTo(u.layer, t.first().startPoint(), false, false);
    KMotorBuffer::instance()->setSpeed(layerValue(m_params.lineSpeed, u.layer, 100.0));
    KCuttingManager::instance()->runUnitMotion(u, t, &stopRequested, false, false, KCutPathComputerHandle());
}

// ---------------------------------------------------------------- camera test figure

KCutPath KCuttingProcess::visionLogFigure(int type, const QPointF &centre, double length)
{
    // Builds a cross, a circle or a square around the centre, with the length as its full size.
    // Bad values and unknown types give an empty path, which cutVisionLogPattern refuses.
    KCutPath path;
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()) || !std::isfinite(length) || !(length > 0.0)
        || length > 1000.0)
        return path;
    const double x = centre.x(), y = centre.y(), h = length / 2.0;
    // Connects separate parts of a figure with an edge flagged as a link, which sets it apart from
    // the figure's own edges.
    auto link = [](const QPointF &a, const QPointF &b) {
        KEdge e = KEdge::makeLine(a, b);
        e.setFlag(KEdge::Link);
        return e;
    };
    switch (type) {
    case 0:
        // With the centre at 0, 0 and a length of 10, the cross runs from -5, 0 to 5, 0, links to
        // 0, -5 and goes on to 0, 5.
        path.append(KEdge::makeLine(QPointF(x - h, y), QPointF(x + h, y)));
        path.append(link(QPointF(x + h, y), QPointF(x, y - h)));
        path.append(KEdge::makeLine(QPointF(x, y - h), QPointF(x, y + h)));
        break;
    case 1: {
        // The circle is two half turns from 45 degrees, 45 to 225 and on to 405, reached by a link
        // from the centre.
        const KEdge first = KEdge::makeArc(centre, h, M_PI / 4.0, M_PI);
        path.append(link(centre, first.startPoint()));
        path.append(first);
        path.append(KEdge::makeArc(centre, h, 5.0 * M_PI / 4.0, M_PI));
        break;
    }
    case 2: {
        // The first corner is repeated at the end, so five points give the four sides of a closed
        // square.
        const QPointF corners[] = {{x - h, y - h}, {x - h, y + h}, {x + h, y + h}, {x + h, y - h}, {x - h, y - h}};
        for (int i = 0; i + 1 < 5; ++i)
            path.append(KEdge::makeLine(corners[i], corners[i + 1]));
        break;
    }
    default:
        return path;
    }
    // Each figure ends at its centre, which for the test cut is where the head stood before.
    path.append(link(path.last().endPoint(), centre));
    return path;
}

void KCuttingProcess::cutVisionLogPattern()
{
    const CameraHooks &camera = cameraHooks();
    const VisionLogParams v = camera.testCutParams ? camera.testCutParams() : VisionLogParams();
    KMotionManager *mm = KMotionManager::instance();
    const QPointF head(mm->currentX(), mm->currentY());
    const KCutPath figure = visionLogFigure(v.type, head, v.length);
    // Every value reaches the card or the laser as it stands: refuse the
    // ones that would give no figure, no pulse or a division by nothing.
    const bool valid = !figure.isEmpty() && std::isfinite(v.speed) && v.speed > 0.0 && std::isfinite(v.frequency)
                       && v.frequency > 0.0 && std::isfinite(v.duty) && v.duty >= 0.0 && v.duty <= 100.0
                       && std::isfinite(v.power) && v.power >= 0.0 && v.power <= 100.0 && std::isfinite(v.airPressure)
                       && v.airPressure >= 0.0 && std::isfinite(v.focusHeight);
    if (!valid)
        throw QStringLiteral("标定图形参数无效");
    startParameterStage();
    CutUnit unit(figure, 1, -1, false, KEntityHandle(), 0.0, 0.0);
    emptyMoveTo(1, figure.first().startPoint(), false, true);
    KMotorBuffer *b = KMotorBuffer::instance();
    b->setSpeed(v.speed);
    setPower(v.power);
    // With a frequency of 5000 and a duty of 40 the period is 200, split into 80 on and 120 off.
    // The check above keeps the divisor above zero and the off time from going negative.
    const double period = 1000000.0 / v.frequency;
    const double on = period * v.duty / 100.0;
    b->setPWM(on, period - on);
    setAirPressure(v.airPressure);
    setAir(true, 0, 0);
    const int type = KUserSetting::instance()->visionConfigClearnessPosType();
    // Air is already on at this point, so both branches can wait for the gas before the cut. Type
    // 0 also waits until the height controller reports its place.
    if (type == 0) {
        KHeightController *chc = KHeightController::instance();
        chc->followOn(v.focusHeight);
        waitGas();
        chc->waitCuttingInPlace(stopRequested, true);
    } else if (type == 1) {
        b->setZ(v.focusHeight);
        waitGas();
    }
    KCuttingManager::instance()->runUnitMotion(unit, figure, &stopRequested, true, false, KCutPathComputerHandle());
    b->laserOff(-1);
    endParameterStage();
}
