#ifndef KEDGECHAIN_H
#define KEDGECHAIN_H

// The edge form of one drawing entity: its contour as an ordered run of line
// and arc edges, with total length, enclosed area and three flags copied from
// the entity's state word. Every entity holds one chain; all craft geometry
// starts from it. Once built, a chain is never rebuilt: entities whose
// geometry changes are new entities with chains of their own.

#include "kchainedges.h"
#include "kcraftmap.h"
#include "kcutpathcraft.h"
#include "kleadrepair.h"
#include "kentitytype.h"

#include "geometry/kcutpath.h"
#include "geometry/kedge.h"
#include "geometry/offset/kbulgepolyline.h"

#include <algorithm>
#include <initializer_list>

#include <QList>
#include <QPointF>
#include <QVector>
#include <QtGlobal>

#include <vector>

class KEdgeChain;

// What the chain reads of the entity it is built from. KEntity implements it;
// the chain lives below the entity classes and knows them only through this.
class KEdgeChainSource
{
public:
    // Bits of the entity's state word that the chain copies or reads.
    enum ChainStateBit : quint32 {
        NegativeBit = 1u << 6,
        ClosedBit = 1u << 10,
        ClockwiseBit = 1u << 11,
        FlyCutGroupBit = 1u << 26
    };
    static constexpr int FlyCutKindShift = 27;
    static constexpr quint32 FlyCutKindMask = 7u << FlyCutKindShift;

    virtual KEntityType type() const = 0;
    virtual QList<double> params() const = 0;
    // A polyline's vertices as it holds them (count set to their number),
    // the numbers params() gives without building the list; nullptr for
    // every other kind.
    virtual const KBulgeVertex *chainVertices(int *count) const
    {
        Q_UNUSED(count)
        return nullptr;
    }
    // The numbers params() gives written to out when they are at most
    // capacity (points, lines, arcs, circles), without building the list:
    // their count; -1 where the kind gives them through params() only.
    virtual int chainNumbers(double *out, int capacity) const
    {
        Q_UNUSED(out)
        Q_UNUSED(capacity)
        return -1;
    }
    virtual QVector<QPointF> toPoints(double tolerance) const = 0;
    // The entity's 32-bit state word.
    virtual quint32 chainStateWord() const = 0;
    // A component's referenced entity (nullptr when there is none).
    virtual const KEdgeChainSource *chainReferencedEntity() const { return nullptr; }
    // A fly-cut group's members joined into one path by the given fly-cut kind
    // (1 to 4); empty for everything else.
    virtual KCutPath chainFlyCutPath(int flyCutKind, double tolerance) const
    {
        Q_UNUSED(flyCutKind)
        Q_UNUSED(tolerance)
        return KCutPath();
    }

protected:
    ~KEdgeChainSource() = default;

protected:
    // What a chainNumbers of a kind with a few numbers returns: the values
    // written to out, their count; -1 when they do not fit.
    static int writeChainNumbers(std::initializer_list<double> values, double *out, int capacity)
    {
        const int n = int(values.size());
        if (n > capacity)
            return -1;
        std::copy(values.begin(), values.end(), out);
        return n;
    }
};

class KEdgeChain
{
public:
    enum Flag : quint8 {
        Clockwise = 1u << 0, // copy of the entity's clockwise bit (state bit 11)
        Negative = 1u << 1,  // copy of the inner-contour bit (state bit 6)
        Closed = 1u << 2     // copy of the closed bit (state bit 10)
    };

    KChainEdges edges;        // empty: not built yet
    double length = 0.0;      // sum of the edge lengths
    double area = 0.0;        // absolute area of the 0.05 discretisation
    quint8 flags = 0;

    bool isBuilt() const { return !edges.empty(); }
    bool isClockwise() const { return flags & Clockwise; }
    bool isNegative() const { return flags & Negative; }
    bool isClosed() const { return flags & Closed; }
    void setFlag(Flag f, bool on) { flags = on ? quint8(flags | f) : quint8(flags & ~f); }

    // Fills the chain from the entity's geometry at the chord tolerance used
    // for splines and ellipses. Does nothing when the chain holds edges already,
    // whatever the tolerance.
    void build(const KEdgeChainSource &entity, double tolerance);

    // A copy with every edge moved; length, area and flags kept.
    KEdgeChain translated(double dx, double dy) const;

    // The edges as a cut path.
    KCutPath toCutPath() const;

    // ---- cut path with craft ----------------------------------------------------
    // The path the machine follows for this contour with every piece of the
    // map's craft applied: compensation, remapping, micro-joint gaps, start
    // point, over-cut / multi-turn / end gap, cooling points, ring cut,
    // lead-in, re-entry leads, lead-out and invalid-lead marks, in that order.
    // Changes the map it is given: "pclead" is removed and the applied
    // lead-in and lead-out are stored back under "li" and "lo" (their arc
    // value possibly lowered). Code that must not see this (anything off the
    // thread that owns the entity) passes a copy.
    // compensationFailed (when given) is set when the map asks for
    // compensation that gives no contour: the path is then made from the
    // plain contour.
    // A shrink that parts the contour (a neck narrower than the kerf, a hole
    // that touches itself) cuts every part: each loop with the joints and
    // cooling points nearest to it, its own start point (the place nearest
    // the one asked), leads and end craft, the loop holding the start first
    // and the others after laser-off moves. contours (when given) receives
    // the contour loops the path was cut from.
    KCutPath craftCutPath(KCraftMap &craft, bool *compensationFailed = nullptr,
                          QList<KCutPath> *contours = nullptr) const;
    // The closed path rotated to begin at ratio x; with "mj" in the map and
    // ends that do not meet, a laser-off closing line is added first.
    void rotateToStart(KCutPath &path, double x, const KCraftMap &craft) const;

    // Compensated edges for the record: a closed contour grows by a positive
    // l and shrinks by a negative one; an open one moves to the left of its
    // drawing direction (an arc away from its centre). Empty when the
    // compensation fails: a circle whose radius would reach 0, a shrink the
    // shape cannot take, an offset engine that gives no loop, an l that is
    // not a number or beyond a metre either way.
    std::vector<KEdge> compensated(const CompensateCraftInfo &info, double tolerance) const;
    // Every loop of the compensation that keeps the kerf: more than one only
    // where a shrink parts the contour; one for every other compensation;
    // none where it fails. compensated() is the largest of them.
    std::vector<std::vector<KEdge>> compensatedLoops(const CompensateCraftInfo &info, double tolerance) const;
    // The compensated contour for the map's "cs", or the plain contour.
    KCutPath compensatedPath(const KCraftMap &craft, double tolerance) const;
    // A place on this chain's edges found again on new edges: the nearest
    // new edge to the old point (on a tie the later edge with round corners,
    // the earlier with square ones) and the position on it; a vertex stays a
    // vertex. An index past the old edges wraps; no edges leave it as it is.
    EdgePosition remapPosition(const std::vector<KEdge> &newEdges, const EdgePosition &pos,
                               const CompensateCraftInfo &cs) const;
    // The same for a start point: on a convex corner of a contour grown with
    // square corners it goes to the mitred corner of the grown outline.
    EdgePosition remapStartPoint(const std::vector<KEdge> &newEdges, const EdgePosition &pos,
                                 const CompensateCraftInfo &cs, const StartPointCraftInfo &sp) const;
    // The map with its edge-indexed craft carried over onto new edges.
    KCraftMap remapCraft(const std::vector<KEdge> &newEdges, const KCraftMap &craft, bool startPoint,
                         bool microJoints, bool coolPoints) const;

    // ---- corner treatments (kedgechain_release.cpp) -------------------------------
    // The chain's edges as a path in which every corner between two straight
    // edges whose angle on the material side lies strictly between the
    // minimum and the maximum (degrees) gets a release loop, resp. a fillet,
    // of radius r; the closing corner of a closed chain too unless skipStart.
    // Shortened edges keep their flags; the new arcs carry the arc bit only.
    // A corner that cannot take the radius stays sharp.
    KCutPath withReleaseAngles(double r, double minAngle, double maxAngle, bool skipStart) const;
    KCutPath withReverseAngles(double r, double minAngle, double maxAngle, bool skipStart) const;

    // ---- lead repair -------------------------------------------------------------
    // For each candidate start point in order (closed chains only): the
    // lead-in and lead-out built on the compensated contour with its
    // micro-joint gaps, handed to the callback until it accepts one.
    // Candidates on a vertex without a corner angle get it filled in.
    void forEachLeadCandidate(const KCraftMap &craft, QList<StartPointCraftInfo> &candidates,
                              const KLeadCandidateCallback &callback) const;
    // Shortens the re-entry leads of the micro-joints that the invalid pieces
    // belong to and writes the shortened records into the map's "edgeInfo".
    // Returns the indices (into pieces) of the micro-joint pieces that stay
    // invalid; lead-in and lead-out pieces are passed over.
    QList<int> cutPathNodes(KCraftMap &craft, const QList<KLeadRepairPiece *> &pieces, const KCutPath &path) const;

    // ---- leads ---------------------------------------------------------------------
    QList<KEdge> leadInEdges(const KEdge &ref, LeadCraftInfo &lead, bool innerArcLimit) const;
    QList<KEdge> leadOutEdges(const KEdge &ref, LeadCraftInfo &lead, bool innerArcLimit) const;
    void applyLeadIn(KCutPath &path, LeadCraftInfo &lead, bool innerArcLimit) const;
    void applyLeadOut(KCutPath &path, LeadCraftInfo &lead, bool innerArcLimit) const;
    // -1 the lead-in run, -2 the lead-out run, n >= 0 the n-th lead run inside.
    void markInvalidLeads(KCutPath &path, const QList<qint32> &indices) const;

    // ---- edge craft ------------------------------------------------------------------
    void applyMicroJointGaps(KCutPath &path, MicroJointSpanMap &spans, double avoidAngle, double avoidLength) const;
    void applyMicroJointLeads(KCutPath &path, const MicroJointSpanMap &spans) const;
    void applyCoolPoints(KCutPath &path, const CoolPointRatioMap &ratios, double length) const;

    // ---- ends and corners --------------------------------------------------------------
    void applyMultiCircle(KCutPath &path, int count) const;
    void applyOverCut(KCutPath &path, double length) const;
    void applyEndGap(KCutPath &path, double length) const;
    void applyRingCut(KCutPath &path, bool noLaser, double size, double greatestOpening) const;

private:
    // length and area of the edges.
    void measure();
    // Steps after the compensation for one contour loop and its craft:
    // micro-joint gaps, start point, end craft, cooling points, ring cut and
    // leads (no invalid-lead marks). The applied leads are stored back into
    // store when it is given.
    KCutPath loopCutPath(const std::vector<KEdge> &contour, const KCraftMap &work, bool innerArcLimit,
                         KCraftMap *store) const;

public:
    bool operator==(const KEdgeChain &o) const
    {
        return edges == o.edges && length == o.length && area == o.area && flags == o.flags;
    }
    bool operator!=(const KEdgeChain &o) const { return !(*this == o); }
};

// The corner of the outline grown by |l| with mitred corners at vertex k of
// the edges (the start of edge k; vertex 0 joins the last edge to the first).
QPointF mitreCornerPoint(const std::vector<KEdge> &edges, double l, int k);

#endif // KEDGECHAIN_H
