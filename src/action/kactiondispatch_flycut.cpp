// The fly-cut commands of the dispatcher: circles, straight edges and
// runways turned into fly-cut groups, the simple fly-cut of rows of circles,
// the check that picks the fly-cut dialog for a selection, and the speed
// curve of a quick fly-cut chain.
//
// Every command works on this dispatcher's document and pushes its change as
// one undo step. The chains carry rebuilt members; the flights between them
// are made by the chain itself when it is cut.

#include "kactiondispatch.h"
#include "kcleanupworkers.h"
#include "kflycutchains.h"
#include "kflycutcircles.h"

#include "document/kdocument.h"
#include "entity/kcutorder.h"
#include "entity/kentities.h"
#include "entity/kentitygroup.h"
#include "entity/kentitylist.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QDebug>

#include <cmath>

namespace {

const char *const kSingleShape = "单个图形不支持飞切!";
const char *const kNothingToCut = "切割图形为空或图形全部设置为不切割!";

KEntityList cutEnabled(const KEntityList &entities)
{
    KEntityList kept;
    for (const KEntityHandle &e : entities)
        if (e && e->isCutEnabled())
            kept.append(e);
    return kept;
}

void tell(const QString &text)
{
    qWarning().noquote() << text;
    emit KDrawingView::instance()->notifyDrawInfo(text);
}

// A setting a fly-cut sweep cannot work with (it would never reach the next
// column or row) is refused with a message.
bool settingRefused(const char *command, const char *name, double value, bool zeroAllowed)
{
    if (std::isfinite(value) && (zeroAllowed ? value >= 0.0 : value > 0.0))
        return false;
    tell(QStringLiteral("%1: %2 = %3, %4")
             .arg(QString::fromLatin1(command), QString::fromLatin1(name), QString::number(value),
                  KActionDispatch::tr("不是有效的值, 已拒绝")));
    return true;
}

void orderCircles(KEntityList &circles)
{
    const bool noReverse = KUserSetting::instance()->sortNoReverse();
    switch (KUserSetting::instance()->circleFlyCutSortType()) {
    case 0: orderNearest(circles, 0, noReverse); break;
    case 1: orderOutToIn(circles, 0, noReverse); break;
    case 2: orderLeftToRight(circles, 0, noReverse); break;
    case 3: orderRightToLeft(circles, 0, noReverse); break;
    case 4: orderTopToBottom(circles, 0, noReverse); break;
    case 5: orderBottomToTop(circles, 0, noReverse); break;
    default: break;
    }
}

} // namespace

// The steps every fly-cut command begins with: the selection in cut order,
// refused when it holds one entity, narrowed to the cut-enabled entities.
// False when the command ends here.
bool KActionDispatch::flyCutSelection(const char *command, KEntityList &kept)
{
    if (editRefused(command, true))
        return false;
    const KEntityList selected = document()->orderedSelectedEntities();
    if (selected.isEmpty())
        return false;
    if (selected.size() == 1) {
        errorPopupInformation(tr(kSingleShape));
        return false;
    }
    kept = cutEnabled(selected);
    if (kept.isEmpty()) {
        errorPopupInformation(tr(kNothingToCut));
        return false;
    }
    return true;
}

void KActionDispatch::circleFlyCut()
{
    KEntityList kept;
    if (!flyCutSelection("circleFlyCut", kept))
        return;
    KUserSetting *s = KUserSetting::instance();
    const bool fuzzy = s->circleFlyCutIsFuzzyRecog();
    const double tol = s->circleFlyCutFuzzyRecogTol();
    KEntityList circles, removed;
    for (const KEntityHandle &e : kept) {
        if (e->type() == CIRCLE) {
            circles.append(e);
            removed.append(e);
            continue;
        }
        QPointF centre;
        double radius = 0;
        if (fuzzy && isLikeCircle(e, centre, radius, tol)) {
            circles.append(makeEntity<KEntityCircle>(centre.x(), centre.y(), radius, 0.7853981633974483, false));
            removed.append(e);
        }
    }
    if (circles.isEmpty())
        return;
    // One circle is no fly-cut: it stays as it is.
    if (circles.size() == 1) {
        errorPopupInformation(tr(kSingleShape));
        return;
    }
    if (s->circleFlyCutIsSort())
        orderCircles(circles);
    const KEntityList sources = cloneEntitys(circles);
    const KEntityList chains = makeCircleFlyCutGroups(circles);
    if (chains.isEmpty())
        return;
    pushOnOwnDocument(new KModifyEntityCommand(removed, KEntityList{makeFlyCutGroup(chains, sources)},
                                               QStringLiteral("circleFlyCut")));
}

void KActionDispatch::lineFlyCut()
{
    KEntityList kept;
    if (!flyCutSelection("lineFlyCut", kept))
        return;
    KUserSetting *s = KUserSetting::instance();
    if (settingRefused("lineFlyCut", "rectFlyCutDisTol", s->rectFlyCutDisTol(), true)
        || settingRefused("lineFlyCut", "rectFlyCutCornerJoinTol", s->rectFlyCutCornerJoinTol(), true))
        return;
    KEntityList candidates;
    for (const KEntityHandle &e : kept)
        if (isStraightEdged(e))
            candidates.append(e);
    if (candidates.isEmpty())
        return;
    // The order may turn open lines round (new entities): the drawing's own
    // entities are the ones the step removes.
    KEntityList ordered = candidates;
    orderTopToBottom(ordered, 0, s->sortNoReverse());
    const KEntityList sources = cloneEntitys(ordered);
    const KEntityList chains = chainStraightEdges(ordered, s->rectFlyCutCornerJoinTol(), s->rectFlyCutDisTol());
    if (chains.isEmpty())
        return;
    pushOnOwnDocument(new KModifyEntityCommand(candidates, KEntityList{makeFlyCutGroup(chains, sources)},
                                               QStringLiteral("lineFlyCut")));
}

void KActionDispatch::runwayFlyCut()
{
    KEntityList kept;
    if (!flyCutSelection("runwayFlyCut", kept))
        return;
    KUserSetting *s = KUserSetting::instance();
    if (settingRefused("runwayFlyCut", "rectFlyCutDisTol", s->rectFlyCutDisTol(), false))
        return;
    KEntityList candidates;
    for (const KEntityHandle &e : kept)
        if (isRunway(e))
            candidates.append(e);
    if (candidates.isEmpty())
        return;
    const KEntityList sources = cloneEntitys(candidates);
    const KEntityList children = makeRunwayChains(candidates);
    if (children.isEmpty())
        return;
    pushOnOwnDocument(new KModifyEntityCommand(candidates, KEntityList{makeFlyCutGroup(children, sources)},
                                               QStringLiteral("runwayFlyCut")));
}

void KActionDispatch::flyCut()
{
    if (editRefused("flyCut", true))
        return;
    const KEntityList selected = document()->orderedSelectedEntities();
    if (selected.isEmpty())
        return;
    KEntityList kept = cutEnabled(selected);
    if (kept.isEmpty()) {
        errorPopupInformation(tr(kNothingToCut));
        return;
    }
    // Entities without a finite width cannot become circles; they stay.
    KEntityList usable;
    for (const KEntityHandle &e : kept)
        if (std::isfinite(e->minX) && std::isfinite(e->minY) && std::isfinite(e->maxX) && std::isfinite(e->maxY)
            && e->maxX - e->minX > 0)
            usable.append(e);
    if (usable.isEmpty())
        return;
    // The chains join their circles with Bezier flights (kind 1), so that
    // every circle of a row is cut.
    KEntityList rows;
    for (const KEntityList &row : flyCutRows(cloneEntitys(usable)))
        rows.append(makeFlyCutChain(row, 1));
    pushOnOwnDocument(new KModifyEntityCommand(usable, rows, QStringLiteral("genBesizerJumpLine")));
}

int KActionDispatch::checkFlyCutType()
{
    const KEntityList selected = document()->orderedSelectedEntities();
    if (selected.size() < 2)
        return 4;
    KEntityList circles, straight, runways;
    for (const KEntityHandle &e : selected) {
        if (e->type() == CIRCLE)
            circles.append(e);
        else if (isStraightEdged(e))
            straight.append(e);
        else if (isRunway(e))
            runways.append(e);
    }
    if (circles.isEmpty() && straight.isEmpty() && runways.isEmpty())
        return 4;
    for (const KEntityHandle &e : selected)
        e->setState(KEntity::SelectedState, false);
    int code = 2;
    const KEntityList *chosen = &runways;
    if (straight.size() >= circles.size() && straight.size() >= runways.size()) {
        code = 0;
        chosen = &straight;
    } else if (circles.size() >= runways.size()) {
        code = 1;
        chosen = &circles;
    }
    for (const KEntityHandle &e : *chosen)
        e->setState(KEntity::SelectedState, true);
    emit KDrawingView::instance()->notifyUpdate();
    selectionChanged();
    return code;
}

void KActionDispatch::genFlycutCurse()
{
    if (editRefused("genFlycutCurse", true))
        return;
    const KEntityList selected = document()->selectedEntities();
    if (selected.size() != 1 || selected.first()->type() != GROUP)
        return;
    const KEntityList &children = static_cast<const KEntityGroup *>(selected.first().data())->children();
    if (children.isEmpty())
        return;
    const KEntityHandle first = children.first();
    if (!first->testState(KEntity::FlyCutGroupState) || first->flyCutKind() != 4)
        return;
    const KEntityList curves = flyCutSpeedCurves(first);
    if (curves.isEmpty())
        return;
    pushOnOwnDocument(new KModifyEntityCommand(KEntityList(), curves, QStringLiteral("genFlycutCurse")));
}
