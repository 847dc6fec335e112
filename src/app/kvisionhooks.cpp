#include "kvisionhooks.h"

#include "action/kactiondispatch.h"
#include "action/kvisionrecordbridge.h"
#include "cutting/kautocuttingprocess.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kheightcontroller.h"
#include "document/kdocument.h"
#include "entity/kentity.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kplcmanager.h"
#include "settings/kusersetting.h"
#include "vision/kmarkmodel.h"
#include "vision/kvisionview.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPolygonF>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

bool finite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Throws the text when the job asked to stop.
void throwIfStopped(const std::atomic<bool> &stop, const char *text)
{
    if (stop.load())
        throw QString::fromUtf8(text);
}

// A stop-aware wait in 20 ms steps.
void sleepUnlessStopped(double ms, const std::atomic<bool> &stop)
{
    if (!std::isfinite(ms) || ms <= 0.0)
        return;
    // A wait longer than a minute is a mistyped setting, not a settle time.
    double remaining = std::min(ms, 60000.0);
    while (remaining > 0.0) {
        throwIfStopped(stop, "等待时停止");
        const double step = std::min(20.0, remaining);
        QThread::usleep(static_cast<unsigned long>(step * 1000.0));
        remaining -= step;
    }
}

// The camera view's recognition record from the one a mark entity carries
// (an entry that is no record gives the empty record).
VisionModelInfo markRecord(const KEntityHandle &entity)
{
    VisionModelInfo v;
    QJsonObject o;
    if (!entity || !visionRecordToJson(entity->userExtension().value(QStringLiteral("vision")), &o))
        return v;
    v.typeIndex = o.value(QLatin1String("typeIndex")).toInt(0);
    v.currentName = o.value(QLatin1String("currentName")).toString();
    v.diameter = o.value(QLatin1String("diameter")).toDouble(v.diameter);
    v.crossSize = o.value(QLatin1String("crossSize")).toDouble(v.crossSize);
    v.lineWidth = o.value(QLatin1String("lineWidth")).toDouble(v.lineWidth);
    v.tolerance = o.value(QLatin1String("tolerance")).toDouble(v.tolerance);
    v.exposure = o.value(QLatin1String("exposure")).toDouble(v.exposure);
    v.gamma = o.value(QLatin1String("gamma")).toDouble(v.gamma);
    v.rangeW = o.value(QLatin1String("rangeW")).toDouble(v.rangeW);
    v.rangeH = o.value(QLatin1String("rangeH")).toDouble(v.rangeH);
    v.isTreePointLocate = o.value(QLatin1String("isTreePointLocate")).toBool(false);
    for (int i = 0; i < 3; ++i)
        v.treePoint[i] = QPointF(o.value(QStringLiteral("pt%1_x").arg(i + 1)).toDouble(0),
                                 o.value(QStringLiteral("pt%1_y").arg(i + 1)).toDouble(0));
    return v;
}

// The mark rows of a group, the mark list first brought up to date with the
// drawing on the GUI thread, which owns both (a changed set of marks starts
// again from the drawn centres; an unchanged one keeps what was measured).
QList<MarkModelNode> groupRows(KMarkModel *model, KDocument *doc, int group, bool selectedOnly)
{
    auto refresh = [model, doc] { model->resetData(doc, false); };
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        refresh();
    else
        QMetaObject::invokeMethod(app, refresh, Qt::BlockingQueuedConnection);
    return model->groupMarks(group, selectedOnly);
}

// Focus for the camera: the height controller or the card's Z axis to the
// view's focus height (other types: no focus move).
void focusCamera(double height, const std::atomic<bool> &stop)
{
    if (!std::isfinite(height))
        return;
    KUserSetting *s = KUserSetting::instance();
    const int type = s->visionConfigClearnessPosType();
    if (type == 1) {
        KMotorBuffer *b = KMotorBuffer::instance();
        b->commitSetZ(height);
        b->waitExcute(stop);
    } else if (type == 0) {
        KHeightController *chc = KHeightController::instance();
        chc->moveTo(height, s->chcJumpSpeed());
        chc->waitMoveFinished(stop, QStringLiteral("切割停止：空移等待到位时停止"));
    }
}

// After the buffered move (which has ended) the polled head position
// catches up with the card; the measurement adds the camera's finding to it.
// A card whose resolution never reaches the target that closely is waited
// for a second at most.
void waitPolledPosition(const QPointF &target, const std::atomic<bool> &stop)
{
    KMotionManager *m = KMotionManager::instance();
    QElapsedTimer clock;
    clock.start();
    while (std::fabs(m->currentX() - target.x()) + std::fabs(m->currentY() - target.y()) > 0.005) {
        throwIfStopped(stop, "视觉识别中断");
        if (clock.elapsed() > 1000) {
            qInfo().noquote() << QStringLiteral("视觉空移：位置未更新到目标点 (%1, %2)").arg(target.x()).arg(target.y());
            return;
        }
        QThread::msleep(10);
    }
}

} // namespace

QList<QPointF> visionGroupMarkCentres(const KDocument *doc, int group)
{
    QList<QPointF> centres;
    for (const VisionGroupMark &m : visionGroupMarks(doc, group, false))
        centres.append(m.drawn);
    return centres;
}

QList<VisionGroupMark> visionGroupMarks(const KDocument *doc, int group, bool selectedOnly)
{
    QList<VisionGroupMark> marks;
    if (!doc)
        return marks;
    for (const KEntityHandle &e : doc->orderedEntities())
        if (e && e->testState(KEntity::MarkerState) && e->visionGroup() == group && (!selectedOnly || e->isSelected()))
            marks.append({QPointF((e->minX + e->maxX) / 2.0, (e->minY + e->maxY) / 2.0), e});
    return marks;
}

QList<QPointF> intersectMarkLines(const QList<QPointF> &p)
{
    if (p.size() != 8)
        return {};
    QList<QPointF> corners;
    for (int k = 0; k < 8; k += 4) {
        const QPointF &a = p.at(k), &b = p.at(k + 1), &c = p.at(k + 2), &e = p.at(k + 3);
        const double d = (e.x() - c.x()) * (a.y() - b.y()) - (c.y() - e.y()) * (b.x() - a.x());
        if (d == 0.0 || !std::isfinite(d))
            return {};
        const double ab = a.x() * b.y() - a.y() * b.x();
        const double ce = c.x() * e.y() - c.y() * e.x();
        const QPointF corner((ab * (c.x() - e.x()) - (a.x() - b.x()) * ce) / d,
                             (ab * (c.y() - e.y()) - (a.y() - b.y()) * ce) / d);
        if (!finite(corner))
            return {};
        corners.append(corner);
    }
    return corners;
}

void alignVisionGroup(int group, const std::atomic<bool> *stopFlag)
{
    static const std::atomic<bool> never{false};
    const std::atomic<bool> &stop = stopFlag ? *stopFlag : never;
    KVisionView *view = KVisionView::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    KUserSetting *s = KUserSetting::instance();
    KActionDispatch *dispatch = KActionDispatch::instance();
    KPLCManager *plc = KPLCManager::instance();
    KMotionManager *motion = KMotionManager::instance();

    view->spotOn();
    s->setIsVisioning(true);
    KCutPathQuene::instance()->reset();
    cm->clearVisionAlignment();
    const bool selectedOnly = s->isSelectCutButVisionAllMark() ? false : s->onlyCutSelected();
    const QList<MarkModelNode> rows = groupRows(KMarkModel::instance(), KDocument::currentDocument(), group, selectedOnly);
    // A resume point beyond this group's marks (marks removed since) starts
    // the group again.
    if (s->currentMarkIndex() < 0 || s->currentMarkIndex() > rows.size()
        || cm->measuredMarks().size() != s->currentMarkIndex()) {
        s->setCurrentMarkIndex(0);
        cm->clearMarks();
    }
    bool handled = false;
    while (s->currentMarkIndex() < rows.size()) {
        const int i = s->currentMarkIndex();
        const MarkModelNode &row = rows.at(i);
        const QPointF drawn(row.xPos, row.yPos);
        handled = true;
        plc->doProcess(QStringLiteral("视觉识别前"));
        view->setCanMove(false);
        const int savedType = view->typeIndex();
        if (!dispatch->isHandVisioning()) {
            view->pushVisionModel();
            if (row.entity && row.entity->userExtension().contains(QStringLiteral("vision"))) {
                sleepUnlessStopped(200, stop);
                view->setVisionModel(markRecord(row.entity));
            }
            plc->doProcess(QStringLiteral("视觉空移"));
            KCuttingProcess::applyManualMovePresets();
            // Where the mark was last found (its drawn centre before that).
            const QPointF target = QPointF(row.realX, row.realY) - QPointF(view->offsetX(), view->offsetY());
            if (!finite(target))
                throw QStringLiteral("视觉空移目标无效");
            KMotorBuffer::instance()->moveToXY(target.x(), target.y(), stop);
            waitPolledPosition(target, stop);
            s->setCurrentReconMarkIndex(i + 1);
            plc->doProcess(QStringLiteral("视觉调焦"));
            focusCamera(view->focusHeight(), stop);
            sleepUnlessStopped(view->visionDelay(), stop);
        }
        if ((view->isFailedAutoChangeType() || view->typeIndex() == 5) && !dispatch->isHandVisioning())
            view->setTypeIndex(savedType);
        QPointF found;
        if (!view->getResult(found, view->visionFaildRepeatCnt(), 50)) {
            view->setCanMove(true);
            emit dispatch->notifyVisionFailed();
            dispatch->setIsHandVisioning(true);
            if (s->isVisionFailedPopMsgBox()) {
                if (view->typeIndex() == 5)
                    emit dispatch->notifyMessageBox(QStringLiteral("请点击mark点进行识别"), QStringLiteral("注意"), 0);
                else
                    emit dispatch->notifyMessageBox(QStringLiteral("识别失败"), QStringLiteral("识别失败"), 0);
            }
            if (view->isFailedAutoChangeType() || view->typeIndex() == 5)
                view->setTypeIndex(3);
            plc->doProcess(QStringLiteral("视觉识别失败"));
            throw QStringLiteral("视觉识别失败，请手动移动相机");
        }
        throwIfStopped(stop, "视觉识别中断");
        view->popVisionModel();
        plc->doProcess(QStringLiteral("视觉识别成功"));
        const QPointF m = found + QPointF(motion->currentX(), motion->currentY()) + QPointF(view->offsetX(), view->offsetY());
        KMarkModel::instance()->setRealPoint(group, i + 1, m);
        cm->appendMark(m, drawn);
        qInfo().noquote() << QString::asprintf("mark点%d识别成功, 理论中心为:(%.3lf,%.3lf)  实际中心为:(%.3lf,%.3lf)", i,
                                               drawn.x(), drawn.y(), m.x(), m.y());
        dispatch->setIsHandVisioning(false);
        s->setCurrentMarkIndex(i + 1);
    }
    s->setCurrentMarkIndex(0);
    QList<QPointF> measured = cm->measuredMarks();
    QList<QPointF> drawn = cm->drawingMarks();
    cm->clearMarks();
    if (s->enableVisionFindEdgeMark()) {
        measured = intersectMarkLines(measured);
        drawn = intersectMarkLines(drawn);
        // Both lists stand for the same corners or for none.
        if (measured.size() != drawn.size())
            measured.clear(), drawn.clear();
    }
    view->setTheory(drawn);
    view->setActual(measured);
    if (measured.size() == 3) {
        measured.removeLast();
        drawn.removeLast();
    }
    if (measured.size() != 2)
        view->calTransFormOrThrow();
    cm->finishVisionAlignment(measured, drawn, view->markTransform());
    s->setIsAlreadyDoVision(true);
    s->setIsVisioning(false);
    // The expansion from the measured and drawn distances themselves, not
    // from a transform that a two-mark alignment never refits.
    if (handled)
        KCuttingManager::checkExpansionRatio(measured, drawn);
}

void alignZoneMarks(KAutoCuttingProcess &a, int group)
{
    KVisionView *view = KVisionView::instance();
    KUserSetting *s = KUserSetting::instance();
    KActionDispatch *dispatch = KActionDispatch::instance();
    KMotorBuffer *b = a.motorBuffer;
    if (!b)
        throw QStringLiteral("电机缓冲区：未打开异常");
    const std::atomic<bool> &stop = a.stopRequested;
    const bool platformB = KAutoCuttingProcess::isSecondPlatformZone(a.zone);
    view->setCurrentPlatform(a.zone == 2 ? 1 : 0);
    KMarkModel *model = platformB ? KMarkModel::slaveInstance() : KMarkModel::instance();
    auto markIndex = [&] { return platformB ? s->currentMarkIndex2() : s->currentMarkIndex(); };
    auto setMarkIndex = [&](int i) { platformB ? s->setCurrentMarkIndex2(i) : s->setCurrentMarkIndex(i); };
    const QPointF camera = a.zone == 2 ? QPointF(view->offsetX2(), view->offsetY2()) : QPointF(view->offsetX(), view->offsetY());
    if (!finite(camera))
        throw QStringLiteral("相机偏移无效");
    s->setIsVisioning(true);
    a.pathQueue().reset();
    const bool selectedOnly = s->onlyCutSelected() && !s->isSelectCutButVisionAllMark();
    const QList<MarkModelNode> rows = groupRows(model, a.document, group, selectedOnly);
    // The resume point of a run that failed at a mark holds only together
    // with what was measured before it; anything else starts the group again.
    if (markIndex() < 0 || markIndex() > rows.size() || a.actualMarks.size() != markIndex()
        || a.theoryMarks.size() != markIndex()) {
        setMarkIndex(0);
        a.actualMarks.clear();
        a.theoryMarks.clear();
    }
    while (markIndex() < rows.size()) {
        const int i = markIndex();
        const MarkModelNode &row = rows.at(i);
        const QPointF drawn(row.xPos, row.yPos);
        view->setCanMove(false);
        if (!dispatch->isHandVisioning()) {
            view->pushVisionModel();
            if (row.entity && row.entity->userExtension().contains(QStringLiteral("vision")))
                view->setVisionModel(markRecord(row.entity));
            // The camera over where the mark was found last (drawn before that).
            const QPointF target = QPointF(row.realX, row.realY) - camera;
            if (!finite(target))
                throw QStringLiteral("视觉空移目标无效");
            b->moveToXY(target.x(), target.y(), stop);
            throwIfStopped(stop, "视觉识别中断");
            const double focus = view->focusHeight();
            if (std::isfinite(focus) && b->commitSetZ(focus))
                b->waitExcute(stop);
            sleepUnlessStopped(view->visionDelay(), stop);
        }
        QPointF found;
        if (!view->getResult(found, view->visionFaildRepeatCnt(), 100)) {
            view->setCanMove(true);
            emit dispatch->notifyVisionFailed();
            dispatch->setIsHandVisioning(true);
            // The production ends here, the other zone with it, as on a stop:
            // the steps after this zone would take the platform for cut.
            s->setAutoModeIsStoped(true);
            throw QStringLiteral("视觉识别失败，请手动移动相机");
        }
        throwIfStopped(stop, "视觉识别中断");
        view->popVisionModel();
        // The zone's own head, read from the card on the zone's axes.
        const QPointF head = b->realCurrentXY(a.xAxisMotor, a.yAxisMotor);
        const QPointF m = head + found + camera;
        if (!finite(m))
            throw QStringLiteral("视觉识别失败，请手动移动相机");
        model->setRealPoint(group, i + 1, m);
        a.actualMarks.append(m);
        a.theoryMarks.append(drawn);
        qInfo().noquote() << QString::asprintf("mark点%d识别成功, 理论中心为:(%.3lf,%.3lf)  实际中心为:(%.3lf,%.3lf)", i,
                                               drawn.x(), drawn.y(), m.x(), m.y());
        dispatch->setIsHandVisioning(false);
        setMarkIndex(i + 1);
    }
    // The next group starts at its own first mark.
    setMarkIndex(0);
    if (!rows.isEmpty()) {
        // Three marks align on the first two, as in a one-platform job. The
        // zone moves its group by one plane transform, which the projection
        // fit of four and more marks is not: refused before anything is cut.
        if (a.actualMarks.size() == 3) {
            a.actualMarks.removeLast();
            a.theoryMarks.removeLast();
        }
        if (a.actualMarks.size() > 3) {
            a.actualMarks.clear();
            a.theoryMarks.clear();
            s->setIsVisioning(false);
            s->setAutoModeIsStoped(true);
            throw QStringLiteral("区域加工的视觉对位只用两个mark点");
        }
        view->setTheory(a.theoryMarks);
        view->setActual(a.actualMarks);
        a.actualMarks.clear();
        a.theoryMarks.clear();
        view->calTransFormOrThrow();
        a.alignTransform = view->markTransform();
        s->setIsAlreadyDoVision(true);
    }
    s->setIsVisioning(false);
}

void runZoneVisionGroups(KAutoCuttingProcess &a)
{
    KUserSetting *s = KUserSetting::instance();
    const bool platformB = KAutoCuttingProcess::isSecondPlatformZone(a.zone);
    auto group = [&] { return platformB ? s->currentVisionGroup2() : s->currentVisionGroup(); };
    auto setGroup = [&](int g) { platformB ? s->setCurrentVisionGroup2(g) : s->setCurrentVisionGroup(g); };
    if (group() < 0 || group() >= s->maxVisionGroup())
        setGroup(0);
    for (int g = group(); g < s->maxVisionGroup(); g = group()) {
        if (s->isVisionGroupNeedCut().value(g, false)) {
            alignZoneMarks(a, g);
            if (!s->isOnlyDoVisionNotCut() && a.prepareVisionGroup(g)) {
                sleepUnlessStopped(100, a.stopRequested);
                a.startStageAndPasses();
            }
        }
        setGroup(g + 1);
    }
    platformB ? s->setCurrentMarkIndex2(0) : s->setCurrentMarkIndex(0);
    setGroup(0);
    a.actualMarks.clear();
    a.theoryMarks.clear();
}

void installVisionHooks()
{
    KAutoCuttingProcess::setVisionGroupsHook(runZoneVisionGroups);
    KVisionView *view = KVisionView::instance();
    KCuttingProcess::CameraHooks &hooks = KCuttingProcess::cameraHooks();
    hooks.offset = [view] { return QPointF(view->offsetX(), view->offsetY()); };
    hooks.focusHeight = [view] { return view->focusHeight(); };
    hooks.drawPath = [view](const QList<QPolygonF> &path) {
        // The view is painted on the GUI thread: hand the outline there.
        QMetaObject::invokeMethod(view, [view, path] { view->drawPath(path); }, Qt::QueuedConnection);
    };
    hooks.alignGroup = [](int group, const std::atomic<bool> &stop) { alignVisionGroup(group, &stop); };
    hooks.groupMarkCount = [](int group, bool selectedOnly) {
        return KMarkModel::instance()->groupMarks(group, selectedOnly).size();
    };
    hooks.fitMarks = [view]() -> QString {
        // The drawing's marks and where the camera last found them (the
        // drawn centres for marks not measured yet).
        const QList<QPointF> theory = view->markCenters();
        QList<QPointF> actual = view->actual();
        if (actual.size() != theory.size())
            actual = theory;
        view->setTheory(theory);
        view->setActual(actual);
        if (theory.size() != 2) {
            const QString refused = view->calTransForm();
            if (!refused.isEmpty())
                return refused;
        }
        KCuttingManager::instance()->finishVisionAlignment(actual, theory, view->markTransform());
        return QString();
    };
    hooks.testCutParams = [view] {
        KCuttingProcess::VisionLogParams v;
        v.type = view->cutLogType();
        v.speed = view->cutSpeed();
        v.length = view->cutEntityLength();
        v.focusHeight = view->cutFocusHeight();
        v.frequency = view->cutFreq();
        v.duty = view->cutDuty();
        v.power = view->cutPower();
        v.airPressure = view->cutAirPower();
        return v;
    };
    KCuttingManager::projectionMap() = [view](const QPointF &p) {
        QPointF out;
        return view->mapPoint(p, &out) ? out : p;
    };
}
