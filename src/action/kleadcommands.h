#pragma once
// The workers of the lead commands of the editing dispatcher: putting leads
// on contours, with or without checking them against the neighbouring parts,
// and the compensated contours the check measures the leads against.
//
// While a checking command runs, every entity of the document carries its
// compensated contour under the craft key "compensateCutPath" (a void*
// pointing to a KCutPath) and the document's path index is keyed by the
// boxes of those contours. The contours belong to one KCompensatedPaths
// store: the craft entries only point into it, so an entry that an undo
// step's craft map replaces leaves nothing behind, and the store frees every
// contour when it goes, also when a command leaves early.
//
// Everything here runs on the GUI thread.

#include "document/kentityindex.h"
#include "entity/kentity.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class KActionDispatch;
class KDocument;

// The craft key of the compensated contour during a check.
extern const QString kCompensateCutPathKey; // "compensateCutPath"

class KCompensatedPaths
{
public:
    KCompensatedPaths() = default;
    KCompensatedPaths(const KCompensatedPaths &) = delete;
    KCompensatedPaths &operator=(const KCompensatedPaths &) = delete;
    // Takes the entries off every entity that still carries one of this
    // store's contours, then frees them.
    ~KCompensatedPaths();

    // The box function of the path index: the entity's compensated contour at
    // 0.005 mm is stored under "compensateCutPath" unless an entry is there
    // already (that one is kept), and the box of the stored contour is
    // returned. An entity without a contour (texts' frames, images) or whose
    // contour has no finite box gives a non-finite box, which the path index
    // leaves out.
    KEntityBox compensatedPathBox(const KEntityHandle &entity);
    // Every entity of the list given to the document's path index, keyed by
    // compensatedPathBox.
    void rebuildPathIndex(KDocument *document, const KEntityList &entities);
    // Removes "compensateCutPath" from each entity (writing the craft map back
    // only where it changed) and marks its cut path for recomputation.
    void clearCompensateCutPaths(const KEntityList &entities);

    int size() const { return int(m_paths.size()); }

private:
    std::vector<std::unique_ptr<KCutPath>> m_paths;
    // Entities that got an entry from this store, to be cleared at the end.
    KEntityList m_marked;
};

// The lead-in and lead-out records built from the lead settings; withCheck
// selects the variant of the checking path (the lead-out also gets the
// 90 degree rule of the long-edge start).
void leadRecordsFromSettings(bool withCheck, LeadCraftInfo &leadIn, LeadCraftInfo &leadOut);

// Shape key: round(length x 10) / 10 x round(area x 10) / 10 x edge count of
// the entity's contour; equal keys mark like shapes.
double leadShapeKey(const KEntity &entity);

// The entities, their craft before and their craft after, for one undo step.
struct KCraftChangeLists
{
    KEntityList entities;
    QList<KCraftMap> oldCrafts;
    QList<KCraftMap> newCrafts;
};

// Puts (add) or removes the leads of each entity without checking them;
// progress on and the "lead" undo step pushed onto the dispatcher. Whole
// craft maps are recorded.
void leadEntities(KActionDispatch *dispatch, bool add, const KEntityList &entities);
// Checked leads by groups of like shapes; progress on and one "lead" undo
// step pushed onto the dispatcher.
void leadByShapeGroups(KActionDispatch *dispatch, const KEntityList &entities);
// One group of like shapes (column sweep and representatives), recorded into
// the lists (craft keys only).
void leadShapeGroup(const KEntityList &group, KCraftChangeLists &changes);
// The representative's lead, checked and shortened on a clone, given to
// every entity of the list.
void applyRepresentativeLead(const KEntityHandle &representative, const KEntityList &entities,
                             KCraftChangeLists &changes);
