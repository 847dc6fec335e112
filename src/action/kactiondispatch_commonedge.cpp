// The bridge link and the common-edge commands of the dispatcher. Each works
// on this dispatcher's document and pushes its change as one undo step onto
// this dispatcher, bound to that document: undo and redo act on the document
// that was changed, whichever is current then.

#include "kactiondispatch.h"
#include "kcommonedgeworkers.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentitycomposite.h"
#include "settings/kusersetting.h"
#include "view/kundocommand.h"

#include <QDebug>

#include <exception>

// Closed entities whose contour the band overlaps are replaced by what bridgeLinkEntities makes of
// them. Every early return gives false with no step pushed; true means a step was pushed.
bool KActionDispatch::bridgeLink(QLineF line)
{
    if (editRefused("bridgeLink", true))
        return false;
    KUserSetting *s = KUserSetting::instance();
    // A stored length of exactly 0.0 is replaced by 0.1 and written back, so later calls see 0.1
    // too.
    if (s->bridgeLinklength() == 0.0)
        s->setBridgeLinklength(0.1);
    const KCutPath band = bridgeBand(line, s->bridgeLinklength());
    if (band.isEmpty())
        return false;
    KDocument *doc = document();
    KEntityList kept;
    // The query by bounding box only narrows the search; the overlap test against each contour
    // decides.
    for (const KEntityIndexEntry &hit : doc->queryEntities(band.boundingRect())) {
        const KEntityHandle &e = hit.second;
        if (e && e->isClosed() && bandOverlapsContour(band, e->contour(0.01)))
            kept.append(e);
    }
    if (kept.isEmpty())
        return false;
    KEntityList made;
    try {
        made = bridgeLinkEntities(kept, band, line.p1());
    } catch (const std::exception &error) {
        // A contour the overlay cannot take (one that crosses itself): the
        // drawing stays as it is.
        qWarning() << "bridgeLink: overlay refused:" << error.what();
        return false;
    }
    pushOnOwnDocument(new KModifyEntityCommand(kept, made, QStringLiteral("bridgeLink")));
    return true;
}

void KActionDispatch::togetherSide()
{
    if (editRefused("togetherSide", true))
        return;
    const KEntityList selected = document()->selectedEntities();
    KEntityList polylines, groupParts, others;
    for (const KEntityHandle &e : selected) {
        if (!e)
            continue;
        if (e->type() == POLYLINE) {
            polylines.append(e);
        } else if (e->type() == GROUP) {
            // Groups are opened one level deep: polyline children join the cut, and any other
            // child, a nested group included, goes into groupParts as it is.
            for (const KEntityHandle &child : static_cast<const KEntityGroup *>(e.data())->children())
                (child->type() == POLYLINE ? polylines : groupParts).append(child);
        } else {
            others.append(e);
        }
    }
    // A common edge needs two polylines, so with fewer the selection stays untouched.
    if (polylines.size() <= 1)
        return;
    const KEntityList result = cutCommonEdges(polylines, others);
    if (result.isEmpty())
        return;
    // The step removes the whole selection, groups included. What took no part in the cut must
    // therefore be added back here, or it would vanish from the drawing; former group members come
    // back loose, and the cut result comes back as one group.
    KEntityList added = others + groupParts;
    added.append(makeEntity<KEntityGroup>(result, KEntityList()));
    pushOnOwnDocument(new KModifyEntityCommand(selected, added, QStringLiteral("togetherSide")));
}

void KActionDispatch::togSide()
{
    if (editRefused("togSide", true))
        return;
    const KEntityList old = document()->orderedSelectedEntities();
    // The tree is built from the flattened selection, taken in its order, while the step removes
    // the unflattened entities in old.
    const EntityTreeNode root = buildEntityTree(flattenEntitys(old, false, false));
    const KEntityList made = togSideLevel(root);
    pushOnOwnDocument(new KModifyEntityCommand(old, made, QStringLiteral("togSide")));
}

void KActionDispatch::ctogSide()
{
    if (editRefused("ctogSide", true))
        return;
    const KEntityList old = document()->orderedSelectedEntities();
    const EntityTreeNode root = buildEntityTree(flattenEntitys(old, false, false));
    // Unlike togSide, which hands over the bare root node, this level function takes the root
    // wrapped in a component entity.
    const KEntityList made = ctogSideLevel(makeEntity<KEntityComponment>(root));
    pushOnOwnDocument(new KModifyEntityCommand(old, made, QStringLiteral("ctogSide")));
}
