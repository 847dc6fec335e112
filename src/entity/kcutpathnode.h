#ifndef KCUTPATHNODE_H
#define KCUTPATHNODE_H

// A lead piece of an entity's cut path under the lead check: its lead edges,
// the neighbouring entities near them and the point where the lead meets the
// contour. A lead passes when it crosses no neighbour's compensated cut path
// nor a neighbour's contour, and lies on the scrap side of its own contour
// (outside an outer contour, inside a hole); touching an open contour is only
// allowed at the joint.
//
// During a check every entity's craft map may hold, under
// "compensateCutPath", a QVariant of type void* pointing to that entity's
// compensated cut path (kept alive by the check). Neighbours come from the
// neighbour query: the document library installs one that asks the path
// index of the document holding the owner (the current document when no
// document holds it).

#include "kentity.h"

#include "craft/kleadrepair.h"
#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <list>

class KCutPathNode : public KLeadRepairPiece
{
public:
    int kind = 0;            // -1 lead-in, -2 lead-out, -3 both ends, k >= 0 the k-th inner lead
    bool valid = false;      // result of the last clearance test
    int firstEdgeIndex = 0;  // index of the first lead edge in the source path
    QList<KCutPath::const_iterator> leadEdges; // into the owner's cut path
    KCutPath edges;          // the current lead edges, shortened by shrink
    std::list<KEntityHandle> nearby;
    const KEntity *owner = nullptr;
    QPointF joint;
    const KCutPath *contour = nullptr; // the owner's contour while shrinkUntilValid runs

    // The lead pieces of a path: [lead-out, lead-in, inner pieces...].
    static QList<KCutPathNode> leadNodes(const KCutPath &path, const KEntity *owner, bool endsOnly);
    // One piece of kind -3 holding the lead runs at both ends of the path.
    static KCutPathNode fromLeadEdges(const KCutPath &path, const KEntity *owner);

    // Entities whose indexed boxes meet the given box, near a lead of owner
    // (which may be null).
    using NeighbourQuery = std::function<KEntityList(const QRectF &box, const KEntity *owner)>;
    // Installs the query and gives back the one it replaces, so that whoever
    // installs one for a while can put the previous one back. An empty query:
    // no neighbours. Not thread-safe: install before checks run.
    static NeighbourQuery setNeighbourQuery(NeighbourQuery query);

    void findNearbyEntities();
    bool compensate(const KCutPath &path, bool pruneNearby);
    bool shrink();
    bool shrinkUntilValid(const KCutPath &path, LeadCraftInfo &record) override;
    KCutPath leadEdgePath() const;
    double nearestObstacleDistance() const;

    int pieceKind() const override { return kind; }
    // The contour the lead is checked against (see compensate).
    KCutPath ownContour(const KCutPath &path) const;

private:
    bool isLeadOut() const { return kind == -2; }
    bool singleArc() const { return edges.size() == 1 && edges.first().isArc(); }
    void resetJoint();
};

#endif // KCUTPATHNODE_H
