#ifndef KCUTPATHCRAFT_H
#define KCUTPATHCRAFT_H

// The pieces from which the cut path of one contour is assembled
// (KEdgeChain::craftCutPath): the maps that carry micro-joints and cooling
// points as ratios along the contour, the single-edge lead builders, and the
// checks that keep file-borne craft from indexing past the contour.
//
// A ratio is the distance along the contour from its first point divided by
// the contour length L. A micro-joint span covers the ratios from its key to
// key + gap width / L.

#include "kchainedges.h"
#include "kcraftmap.h"

#include "geometry/kedge.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QtGlobal>

#include <vector>

// One micro-joint as a stretch of the contour.
struct MicroJointSpan
{
    double width = 0.0;      // gap width, drawing units
    double lineLength = 0.0; // ll of the re-entry lead
    double arcValue = 0.0;   // al of the re-entry lead
    double angle = 0.0;      // a of the re-entry lead, radians
    quint8 flags = 0;        // bits 0-1 lead type, bit 2 avoid sharp corners

    int leadType() const { return flags & 3; }
    bool avoidsCorners() const { return flags & 4; }
    bool operator==(const MicroJointSpan &o) const
    {
        return width == o.width && lineLength == o.lineLength && arcValue == o.arcValue && angle == o.angle
               && flags == o.flags;
    }
};

// Where a gap starts: the edge index after splitting, and its span.
struct MicroJointSplit
{
    int edgeIndex = 0;
    MicroJointSpan span;
};

using MicroJointSpanMap = QMap<double, MicroJointSpan>;
using CoolPointRatioMap = QMap<double, double>;

// Limits that keep craft read from a file within what a machine can cut.
namespace KCraftLimits {
// Most laps of a multi-turn cut.
constexpr int maxMultiCircleTurns = 100;
// Largest lead length, lead arc value and ring-cut loop size (100 m): beyond
// it the numbers are refused as not meant, and no lead or loop is built.
constexpr double maxLeadSize = 1.0e5;
} // namespace KCraftLimits

bool hasCraftCompensate(const KCraftMap &map);
bool hasCraftEdges(const KCraftMap &map);
bool hasCraftMicroJoint(const KCraftMap &map);

// Ratio of the start point along the edges. An index that names no edge, a
// position that is not a number, or edges of no length give 0; the position
// is clamped to the edge.
double startPointRatio(const StartPointCraftInfo &sp, const std::vector<KEdge> &edges);

// Drops from the map what cannot be placed on a contour of these edges: a
// start point on an edge that does not exist or at a position that is not a
// number in 0..1; edge craft entries of edges that do not exist, and joints
// and cooling points at bad positions; joints whose gap width is not a finite
// number >= 0 (widths beyond the contour length are cut down to it); and
// invalid-lead indices below -2 (the rest are put in the order the marking
// expects: ascending, -2 last, each once). Writes one warning line per kind
// of entry dropped. Returns true when the map was changed.
bool dropUnplaceableCraft(KCraftMap &map, const std::vector<KEdge> &edges);
// The same on a chain's edges, read only when the map holds a start point,
// edge craft or invalid leads.
bool dropUnplaceableCraft(KCraftMap &map, const KChainEdges &edges);

// ---- micro-joints and cooling points as ratios ---------------------------------

MicroJointSpanMap microJointSpans(const CraftEdges &info, const std::vector<KEdge> &edges);
CoolPointRatioMap coolPointRatios(const CraftEdges &info, const std::vector<KEdge> &edges);
// One span for a run of spans: first key, width to the run's end, lead of the
// run's last span.
QPair<double, MicroJointSpan> mergeIntervalRun(const QList<QPair<double, MicroJointSpan>> &run, double runEnd,
                                               double length);
void mergeMicroJointSpans(MicroJointSpanMap &spans, double length);
void wrapLastMicroJoint(MicroJointSpanMap &spans, double length);
void rotateMicroJointSpans(MicroJointSpanMap &spans, double start);
void rotateCoolPointRatios(CoolPointRatioMap &ratios, double start);
void dedupeCoolPointRatios(CoolPointRatioMap &ratios, double length);
// d, or the end of the span holding d; wraps the caller's map first.
double startAfterMicroJoint(double d, MicroJointSpanMap &spans, double length);
// The path's edges split where gaps start, and the splits from the last to
// the first.
QPair<std::vector<KEdge>, QList<MicroJointSplit>> splitAtMicroJoints(const KCutPath &path,
                                                                     const MicroJointSpanMap &spans, double length);
void markMicroJointGap(std::vector<KEdge> &edges, int index, const MicroJointSpan &span, double avoidLength,
                       double avoidAngle, bool inner, bool clockwise);

// ---- single lead edges -------------------------------------------------------------
// Each returns one lead edge (flag Lead, and Link when noLaser). The leads
// lie right of the travel direction when clockwise == inner, else left.

QList<KEdge> lineLeadInEdge(const KEdge &ref, bool clockwise, bool inner, double angle, double length,
                            bool noLaser);
QList<KEdge> lineLeadOutEdge(const KEdge &ref, bool clockwise, bool inner, double angle, double length,
                             bool noLaser);
QList<KEdge> arcLeadInEdge(const KEdge &ref, bool clockwise, bool inner, double angle, double value, bool noLaser,
                           bool chordForm);
QList<KEdge> arcLeadOutEdge(const KEdge &ref, bool clockwise, bool inner, double angle, double value, bool noLaser,
                            bool chordForm);

#endif // KCUTPATHCRAFT_H
