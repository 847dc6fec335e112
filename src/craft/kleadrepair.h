#ifndef KLEADREPAIR_H
#define KLEADREPAIR_H

// The craft side of the lead check's repairs: trying other start points for
// the lead-in and lead-out, and shortening the re-entry leads of micro-joints.
// The lead pieces themselves (with their neighbours and clearance test) live
// with the entities; the craft code sees them through KLeadRepairPiece.

#include "kcraftmap.h"
#include "kcutpathcraft.h"

#include "geometry/kcutpath.h"

#include <QList>
#include <QPointF>

#include <functional>

class KEdgeChain;

// One lead piece of a cut path under repair.
class KLeadRepairPiece
{
public:
    // -1 lead-in, -2 lead-out, -3 both, k >= 0 the k-th lead run inside the
    // path counted from its start.
    virtual int pieceKind() const = 0;
    // Shortens the lead until it runs clear; on success the shortened record
    // is written to record.
    virtual bool shrinkUntilValid(const KCutPath &path, LeadCraftInfo &record) = 0;

protected:
    ~KLeadRepairPiece() = default;
};

// Judges one candidate start point: (candidate, lead edges, joint point,
// rotated path). Returns false to accept it (the walk ends), true for the next.
using KLeadCandidateCallback =
    std::function<bool(StartPointCraftInfo &, QList<KEdge> &, QPointF &, const KCutPath &)>;

// The micro-joint spans of the compensated contour of the chain.
MicroJointSpanMap compensatedMicroJointSpans(const KEdgeChain &chain, const KCraftMap &craft);

#endif // KLEADREPAIR_H
