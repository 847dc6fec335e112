// Geometry made from parameters: the tube section and crossing-tube
// curves, the projection of a flat drawing onto a tube, the focus test
// pattern, and two diagnostics (the PC-interpolated path of one entity with
// its speed curves, and one flat path through the selection joined by Bezier
// jump lines). Each pushes one undo step; parameters that cannot give finite
// geometry are refused with a message and change nothing.

#include "kactiondispatch.h"
#include "kflycutcircles.h"
#include "kpathgenerators.h"

#include "document/kdocument.h"
#include "entity/kcutpathinterpolation.h"
#include "entity/kentities.h"
#include "entity/kentityconvert.h"
#include "entity/kentitylist.h"
#include "entity/kflycut.h"
#include "motion/kmotionmanager.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QDebug>

#include <cmath>

namespace {

// Turns settings or the current selection into new entities by way of generator functions, then
// puts the result on the undo stack. A command first asks editRefused, gathers its input, calls
// its generator and takes an empty result as the sign to stop before a step is pushed; where the
// generator hands back a reason, it goes to both the log and the drawing view. In
// KModifyEntityCommand the first list leaves the drawing and the second enters it, so an empty
// first list adds and a filled one replaces.
void tell(const QString &text)
{
    qWarning().noquote() << text;
    emit KDrawingView::instance()->notifyDrawInfo(text);
}

// A bulge of 0 makes the piece between two neighbouring points straight, so a curve is only as
// smooth as its points are dense.
KEntityHandle polylineThrough(const QVector<QPointF> &points)
{
    QList<KBulgeVertex> v;
    v.reserve(points.size());
    for (const QPointF &p : points)
        v.append(KBulgeVertex(p.x(), p.y(), 0.0));
    return makeEntity<KEntityPolyline>(v);
}

} // namespace

// Adds the curve beside what is already drawn; the selection plays no part.
void KActionDispatch::genSectionPath()
{
    KActionDispatch *main = instance();
    if (main->editRefused("genSectionPath", true))
        return;
    KUserSetting *s = KUserSetting::instance();
    QString reason;
    const QVector<QPointF> points = sectionPathPoints(s->cubeSectionRadius(), s->cubeSectionAngle(), &reason);
    if (points.isEmpty()) {
        tell(QStringLiteral("genSectionPath: ") + reason);
        return;
    }
    main->pushOnOwnDocument(new KModifyEntityCommand(KEntityList(), KEntityList{polylineThrough(points)}, tr("编辑")));
}

// Runs like genSectionPath, with two radii, an angle and an offset as input, and likewise removes
// nothing.
void KActionDispatch::genCrossTubePath()
{
    KActionDispatch *main = instance();
    if (main->editRefused("genCrossTubePath", true))
        return;
    KUserSetting *s = KUserSetting::instance();
    QString reason;
    const QVector<QPointF> points = crossTubePathPoints(s->cubeCrossRadius1(), s->cubeCrossRadius2(),
                                                        s->cubeCrossAngle(), s->cubeCrossOffset(), &reason);
    if (points.isEmpty()) {
        tell(QStringLiteral("genCrossTubePath: ") + reason);
        return;
    }
    main->pushOnOwnDocument(new KModifyEntityCommand(KEntityList(), KEntityList{polylineThrough(points)}, tr("编辑")));
}

// Replaces each selected entity with a polyline whose y values are stretched about the middle of
// the whole selection, while x is kept. The one shared centre gives all the entities the same
// mapping.
void KActionDispatch::projectOnTube()
{
    KActionDispatch *main = instance();
    if (main->editRefused("projectOnTube", true))
        return;
    const KEntityList selected = document()->selectedEntities();
    if (selected.isEmpty())
        return;
    // The height limit keeps y within about 90 of the centre, so the ratio given to asin stays
    // near 0.9 at most. The negated test also turns away a height that is NaN.
    const QRectF extents = entitysBoundingRect(selected);
    // Extents carry a margin of 1e-10 over the geometry.
    if (!(extents.height() <= 180.0 + 1e-9))
        return;
    const double c = extents.center().y();
    KEntityList made;
    for (const KEntityHandle &e : selected) {
        // The mapping is arc length on a radius of 100: a point 50 above the centre gives
        // asin(0.5) = 0.5236 and lands 52.36 above it. The clamp to -1..1 keeps asin inside its
        // domain, outside which it returns NaN.
        QVector<QPointF> points = e->toPoints(0.05);
        for (QPointF &p : points)
            p.setY(100.0 * std::asin(std::max(-1.0, std::min(1.0, (p.y() - c) / 100.0))) + c);
        made.append(polylineThrough(points));
    }
    main->pushOnOwnDocument(new KModifyEntityCommand(selected, made, tr("编辑")));
}

// Replaces the whole drawing, not just the selection, with the pattern; undoing the single step
// brings the old entities back.
void KActionDispatch::genFocusTestEntitys()
{
    if (editRefused("genFocusTestEntitys", true))
        return;
    KUserSetting *s = KUserSetting::instance();
    KFocusTestParams p;
    const int cs = s->csType();
    if (cs == 0) {
        p.origin = QPointF(KMotionManager::instance()->currentX(), KMotionManager::instance()->currentY());
    } else {
        const QList<double> &xs = s->relativeZerosX();
        const QList<double> &ys = s->relativeZerosY();
        // The number is used directly as the index, so 2 reads the third entry. Both lists are
        // checked because they may differ in length, and at() must not be called out of range.
        if (cs < 0 || cs >= xs.size() || cs >= ys.size()) {
            tell(QStringLiteral("genFocusTestEntitys: ") + tr("坐标系不存在"));
            return;
        }
        p.origin = QPointF(xs.at(cs), ys.at(cs));
    }
    p.start = s->focusTestFocusStartPos();
    p.end = s->focusTestFocusEndPos();
    p.spacing = s->focusTestFocusSpacing();
    p.lineLength = s->focusTestLineLength();
    p.lineSpacing = s->focusTestLineSpacing();
    p.borderWidth = s->focusTestBorderWidth();
    QString reason;
    const KEntityList pattern = focusTestPattern(p, &reason);
    if (pattern.isEmpty()) {
        tell(QStringLiteral("genFocusTestEntitys: ") + reason);
        return;
    }
    pushOnOwnDocument(new KModifyEntityCommand(document()->entities(), pattern, QStringLiteral("genFocusTestEntitys")));
}

// A single selected entity is accepted too. The pieces are joined in cut order, and one flat
// entity takes the place of the whole selection.
void KActionDispatch::genBesizerJumpLine()
{
    if (editRefused("genBesizerJumpLine", true))
        return;
    const KEntityList selected = document()->orderedSelectedEntities();
    if (selected.isEmpty())
        return;
    const KCutPath joined = joinCutPathsWithBezier(selected);
    if (joined.isEmpty())
        return;
    const KEntityHandle flat = cutPathToFlatEntity(joined);
    if (!flat)
        return;
    pushOnOwnDocument(new KModifyEntityCommand(selected, KEntityList{flat->clone()}, QStringLiteral("genBesizerJumpLine")));
}

// Needs exactly one selected entity, which stays in the drawing; the curves are added to it.
void KActionDispatch::genInterpCurse()
{
    KActionDispatch *main = instance();
    if (main->editRefused("genInterpCurse", true))
        return;
    KDocument *current = KDocument::currentDocument();
    if (!current)
        return;
    const KEntityList selected = current->orderedSelectedEntities();
    if (selected.size() != 1)
        return;
    const KEntityList curves = interpolationCurves(selected.first());
    if (curves.isEmpty())
        return;
    // The first curve is left out of the count. The cast is unchecked, so every curve after the
    // first has to be a KEntityPolyline; the log line reads their total vertex count as
    // milliseconds.
    int pairs = 0;
    for (int i = 1; i < curves.size(); ++i)
        pairs += static_cast<const KEntityPolyline *>(curves.at(i).data())->vertexCount();
    qInfo().noquote() << "使用" << pairs << "ms";
    main->pushOnOwnDocument(new KModifyEntityCommand(KEntityList(), curves, QStringLiteral("genInterpCurse")));
}
