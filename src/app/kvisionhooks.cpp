#include "kvisionhooks.h"

#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "document/kdocument.h"
#include "entity/kentity.h"
#include "settings/kusersetting.h"
#include "vision/kvisionview.h"

#include <QDebug>
#include <QPolygonF>

QList<QPointF> visionGroupMarkCentres(const KDocument *doc, int group)
{
    QList<QPointF> centres;
    if (!doc)
        return centres;
    for (const KEntityHandle &e : doc->orderedEntities())
        if (e && e->testState(KEntity::MarkerState) && e->visionGroup() == group)
            centres.append(QPointF((e->minX + e->maxX) / 2.0, (e->minY + e->maxY) / 2.0));
    return centres;
}

void alignVisionGroup(int group)
{
    KVisionView *view = KVisionView::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    KUserSetting *s = KUserSetting::instance();
    cm->clearVisionAlignment();
    const QList<QPointF> drawn = visionGroupMarkCentres(KDocument::currentDocument(), group);
    if (drawn.isEmpty()) {
        qInfo().noquote() << QStringLiteral("视觉分组%1没有mark点").arg(group);
        return;
    }
    s->setIsVisioning(true);
    view->setCanMove(false);
    view->spotOn();
    view->autoMarkLocate(drawn);
    if (view->isAutoMarkLocFail() || !view->isFitValid()) {
        view->setCanMove(true);
        throw QStringLiteral("视觉识别失败，请手动移动相机");
    }
    if (view->isStopRequested())
        throw QStringLiteral("视觉识别中断");
    const QList<QPointF> measured = view->actual();
    for (int i = 0; i < drawn.size() && i < measured.size(); ++i)
        qInfo().noquote() << QStringLiteral("mark点%1识别成功, 理论中心为:(%2,%3)  实际中心为:(%4,%5)")
                                 .arg(i)
                                 .arg(drawn.at(i).x(), 0, 'f', 3)
                                 .arg(drawn.at(i).y(), 0, 'f', 3)
                                 .arg(measured.at(i).x(), 0, 'f', 3)
                                 .arg(measured.at(i).y(), 0, 'f', 3);
    // The expansion from the measured and drawn distances themselves, not
    // from a transform that a two-mark alignment never refits.
    KCuttingManager::checkExpansionRatio(measured, drawn);
    cm->finishVisionAlignment(measured, drawn, view->markTransform());
    s->setIsAlreadyDoVision(true);
    s->setIsVisioning(false);
}

void installVisionHooks()
{
    KVisionView *view = KVisionView::instance();
    KCuttingProcess::CameraHooks &hooks = KCuttingProcess::cameraHooks();
    hooks.offset = [view] { return QPointF(view->offsetX(), view->offsetY()); };
    hooks.focusHeight = [view] { return view->focusHeight(); };
    hooks.drawPath = [view](const QList<QPolygonF> &path) {
        // The view is painted on the GUI thread: hand the outline there.
        QMetaObject::invokeMethod(view, [view, path] { view->drawPath(path); }, Qt::QueuedConnection);
    };
    hooks.alignGroup = alignVisionGroup;
    hooks.groupMarkCount = [](int group, bool) {
        return visionGroupMarkCentres(KDocument::currentDocument(), group).size();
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
    KCuttingManager::projectionMap() = [view](const QPointF &p) {
        QPointF out;
        return view->mapPoint(p, &out) ? out : p;
    };
}
