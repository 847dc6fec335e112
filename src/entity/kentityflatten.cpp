// Flattening of composite entities into the basic ones they stand for.

#include "kentitycomposite.h"
#include "kentitygroup.h"

namespace {

// Nesting deeper than this (only a hostile job file builds it) is left out.
constexpr int kMaxFlattenDepth = 64;

// Walks depth first and appends to out, so the basic entities come out in member order and nothing
// already in the list is touched. The top entity has depth 0; a member at depth 64 is still taken,
// one at 65 is dropped with a warning while its siblings go on.
void flattenInto(const KEntityHandle &e, bool includeFlyCutGroups, bool useFlyCutSources, int depth,
                 KEntityList &out)
{
    if (!e)
        return;
    if (depth > kMaxFlattenDepth) {
        qWarning("flattenEntity: members nested deeper than %d levels are left out", kMaxFlattenDepth);
        return;
    }
    switch (e->type()) {
    case GROUP: {
        // Members are walked with includeFlyCutGroups false, so the caller's flag opens only the
        // entity handed in; a fly-cut group nested inside another group stays whole.
        if (e->testState(KEntity::FlyCutGroupState) && !includeFlyCutGroups) {
            out.append(e);
            return;
        }
        const KEntityGroup *group = static_cast<const KEntityGroup *>(e.data());
        // A pattern group without originals falls back to its children, so it never vanishes from
        // the result.
        const bool sources = useFlyCutSources && e->testState(KEntity::FlyCutPatternState)
            && !group->originals().isEmpty();
        const KEntityList members = sources ? group->originals() : group->children();
        for (const KEntityHandle &m : members)
            flattenInto(m, false, useFlyCutSources, depth + 1, out);
        return;
    }
    case HATCH:
        // Both flags are dropped here, so a pattern group among the cut entities yields its
        // children, not its originals.
        for (const KEntityHandle &m : static_cast<KEntityHatch *>(e.data())->cutEntities())
            flattenInto(m, false, false, depth + 1, out);
        return;
    case TEXT:
        for (const KEntityHandle &m : static_cast<KEntityText *>(e.data())->cutEntities())
            flattenInto(m, false, false, depth + 1, out);
        return;
    case BARCODE:
        for (const KEntityHandle &m : static_cast<KEntityBarcode *>(e.data())->cutEntities())
            flattenInto(m, false, false, depth + 1, out);
        return;
    default:
        out.append(e);
        return;
    }
}

} // namespace

KEntityList flattenEntity(const KEntityHandle &entity, bool includeFlyCutGroups, bool useFlyCutSources)
{
    KEntityList out;
    flattenInto(entity, includeFlyCutGroups, useFlyCutSources, 0, out);
    return out;
}

KEntityList flattenEntitys(const KEntityList &entities, bool includeFlyCutGroups, bool useFlyCutSources)
{
    KEntityList out;
    for (const KEntityHandle &e : entities)
        flattenInto(e, includeFlyCutGroups, useFlyCutSources, 0, out);
    return out;
}

// The group shares the outline handles, so the two setters below change the caller's outlines in
// place.
KEntityHandle makeTextOutlineGroup(const KEntityList &outlines, const KEntity &source)
{
    const KEntityHandle group = makeEntity<KEntityGroup>(outlines, KEntityList());
    group->setLayer(source.layer(), true);
    group->setCutEnabled(source.isCutEnabled());
    return group;
}
