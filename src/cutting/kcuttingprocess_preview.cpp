// The vision-preview run: per vision group, the head takes the camera along
// every contour of the group with the laser off, at the camera's focus
// height, while the camera view draws the outline.
#include "kcuttingprocess.h"

#include "device/kheightcontroller.h"
#include "kcutter.h"
#include "kcuttingmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kplcmanager.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <cmath>
#include <QCoreApplication>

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
    if (s->currentVisionGroup() >= s->maxVisionGroup() || s->currentVisionGroup() < 0)
        s->setCurrentVisionGroup(0);
    for (int g = s->currentVisionGroup(); g < s->maxVisionGroup(); g = s->currentVisionGroup()) {
        if (s->isVisionGroupNeedCut().value(g, false)) {
            if (camera.alignGroup)
                camera.alignGroup(g, stopRequested);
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
        if (type == 0) {
            chc->moveTo(focus, s->chcJumpSpeed());
            waitHeightMove("切割停止：空移等待到位时停止");
        } else if (type == 1) {
            b->commitSetZ(focus);
            b->waitExcute(stopRequested);
        }
    }
    forEachCutUnit(m_mode, [this](CutUnit &u, const KCutPath &path, bool, bool) { previewUnitStage(u, path); });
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
        for (const KEdge &e : fine)
            outline << e.startPoint();
        if (!fine.isEmpty())
            outline << fine.last().endPoint();
        camera.drawPath({outline});
    }
    const QPointF offset = camera.offset ? camera.offset() : QPointF();
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        throw QStringLiteral("相机偏移无效");
    const KCutPath t = path.translated(-offset.x(), -offset.y());
    emptyMoveTo(u.layer, t.first().startPoint(), false, false);
    KMotorBuffer::instance()->setSpeed(layerValue(m_params.lineSpeed, u.layer, 100.0));
    KCuttingManager::instance()->runUnitMotion(u, t, &stopRequested, false, false, KCutPathComputerHandle());
}
