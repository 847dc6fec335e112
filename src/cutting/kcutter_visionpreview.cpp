// The vision cut preview: the operator picks a contour and sees in the camera
// picture whether it lies where the sheet needs it.
#include "kcutter.h"

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "kcuttingmanager.h"
#include "kcuttingprocess.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "view/kdrawingview.h"

#include <QDebug>
#include <QPolygonF>

#include <cmath>

namespace {

// The contour nearest the point within five pixels at the current zoom.
KEntityHandle pickEntityAt(const QPointF &pt)
{
    KDocument *doc = KDocument::currentDocument();
    const double factor = KDrawingView::instance()->factor();
    // Written as !(factor > 0) so that a NaN zoom is refused along with zero, since the factor
    // divides the pick distance below.
    if (!doc || !std::isfinite(pt.x()) || !std::isfinite(pt.y()) || !(factor > 0))
        return KEntityHandle();
    const QRectF box(pt.x() - 10, pt.y() - 10, 20, 20);
    KEntityHandle best;
    double bestDistance = 0;
    for (const KEntityHandle &e : doc->entities()) {
        // QRectF::intersects is false for a box without width or height, so the tiny margin keeps
        // horizontal and vertical lines pickable.
        if (!e || !box.intersects(QRectF(QPointF(e->minX, e->minY), QPointF(e->maxX, e->maxY)).normalized().adjusted(-1e-9, -1e-9, 1e-9, 1e-9)))
            continue;
        const QPointF q = e->nearestPoint(pt);
        const double d = std::hypot(q.x() - pt.x(), q.y() - pt.y());
        // The strict comparison keeps the earlier contour when two are equally near.
        if (std::isfinite(d) && (!best || d < bestDistance)) {
            best = e;
            bestDistance = d;
        }
    }
    // Five pixels become drawing units here: at a factor of 2 the contour may lie at most 2.5
    // units away.
    return best && bestDistance <= 5.0 / factor ? best : KEntityHandle();
}

QPointF boxCentre(const KEntity &e) { return QPointF((e.minX + e.maxX) / 2.0, (e.minY + e.maxY) / 2.0); }

} // namespace

// Finds the picked place as a share of the contour's length and takes the same share of the mapped
// contour. A pick at ratio 0.5 on a contour that maps to a length of 402 aims at 201 along it.
void KCutter::visionCutPre(QPointF pt, bool isCancle)
{
    const KCuttingProcess::CameraHooks &camera = KCuttingProcess::cameraHooks();
    if (isCancle) {
        if (camera.drawPath)
            camera.drawPath({});
        return;
    }
    const KEntityHandle picked = pickEntityAt(pt);
    if (!picked)
        return;
    const KCutPath path = picked->computeCutPath(0.01);
    if (path.isEmpty())
        return;
    const KCutPathPosition at = path.nearestPosition(pt);
    if (!at.found)
        return;
    const double fraction = at.pathRatio;
    qInfo().noquote() << QStringLiteral("原始图形中心：") << boxCentre(*picked);
    // An empty text from the hook means go on; any other text is the reason to stop, before
    // anything moves.
    if (camera.fitMarks) {
        const QString refused = camera.fitMarks();
        if (!refused.isEmpty()) {
            qInfo().noquote() << refused;
            return;
        }
    }
    // The contour as the job would cut it under the alignment in force.
    KCuttingManager *cm = KCuttingManager::instance();
    const KCutPath mapped = cm->transformCutPath(path);
    if (mapped.isEmpty())
        return;
    const KCutPath head = mapped.headTo(mapped.length() * fraction);
    // An empty head, as a ratio of 0 can give, falls back to the start of the mapped contour.
    const QPointF p = head.isEmpty() ? mapped.first().startPoint() : head.last().endPoint();
    const QPointF offset = camera.offset ? camera.offset() : QPointF();
    // With p at (300, 200) and an offset of (50, 0) the move goes to (250, 200), and it is this
    // target that the range test judges.
    const QPointF v = p - offset;
    if (!std::isfinite(v.x()) || !std::isfinite(v.y()))
        return;
    qInfo().noquote() << QStringLiteral("视觉点：") << v;
    if (!cm->isInCutRange(v)
        && KMessageService::warning(tr("注意"), tr("该点超过平台，是否强制移动"),
                                    KMessageService::Yes | KMessageService::No, KMessageService::Yes)
               != KMessageService::Yes)
        return;
    KMotionManager::instance()->moveToXY(v, true);
    if (camera.drawPath) {
        QPolygonF outline;
        const KCutPath fine = mapped.discretized(0.05);
        // Start points plus the last end point: n edges give n + 1 outline points.
        for (const KEdge &e : fine)
            outline << e.startPoint();
        if (!fine.isEmpty())
            outline << fine.last().endPoint();
        camera.drawPath({outline});
    }
    emit KActionDispatch::instance()->notifyHandleVisionDialog();
}
