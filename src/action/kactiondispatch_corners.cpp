// The automatic corner commands of the dispatcher: release angles ("自动释放角")
// and reverse angles ("自动倒圆角") at every qualifying corner of the selected
// polylines, each command one undo step.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentityconvert.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QDebug>

#include <cmath>

namespace {

// Every selected polyline rebuilt from its path with the corners treated,
// its craft carried onto the new edges; the other entities are left alone.
void treatCorners(KActionDispatch *dispatch, const char *command, bool release)
{
    KDocument *doc = dispatch->document();
    KUserSetting *s = KUserSetting::instance();
    const double r = s->releaseOrReverseAngle();
    const double lo = s->autoReleaseOrReverseMinAngle(), hi = s->autoReleaseOrReverseMaxAngle();
    if (!(r > 0.0) || !std::isfinite(r) || std::isnan(lo) || std::isnan(hi)) {
        qWarning("%s: a radius that is not a positive number, or a corner window that is no number, is refused",
                 command);
        return;
    }
    const bool skipStart = s->startNotAutoReleaseOrReverse();
    KEntityList removed, added;
    for (const KEntityHandle &e : doc->selectedEntities()) {
        if (e->type() != POLYLINE)
            continue;
        e->buildEdgeChain();
        const KEdgeChain &chain = e->edgeChain;
        const KCutPath path = release ? chain.withReleaseAngles(r, lo, hi, skipStart)
                                      : chain.withReverseAngles(r, lo, hi, skipStart);
        const KEntityHandle made = toPolylineEntity(path);
        if (!made || !KDocument::canHold(made))
            continue;
        const std::vector<KEdge> edges(path.begin(), path.end());
        const KCraftMap craft = chain.remapCraft(edges, e->craft, true, true, true);
        // The rebuilt polyline keeps the layer, flags and place in the cut
        // order of the one it replaces.
        const quint32 shapeBits = made->state & (KEntity::ClosedState | KEntity::ClockwiseState);
        e->copyPropertiesTo(made);
        made->state = (made->state & ~(KEntity::ClosedState | KEntity::ClockwiseState)) | shapeBits;
        made->setCraftMap(craft);
        made->setState(KEntity::CutPathDirtyState | KEntity::BoundsDirtyState, true);
        made->order = e->order;
        removed.append(e);
        added.append(made);
    }
    if (removed.isEmpty())
        return;
    dispatch->push(new KModifyEntityCommand(removed, added, QString::fromLatin1(command)));
}

} // namespace

void KActionDispatch::selectReleaseAngle()
{
    if (editRefused("selectReleaseAngle"))
        return;
    treatCorners(this, "selectReleaseAngle", true);
}

void KActionDispatch::selectReverseAngle()
{
    if (editRefused("selectReverseAngle"))
        return;
    treatCorners(this, "selectReverseAngle", false);
}
