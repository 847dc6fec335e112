#pragma once
// Workers of the bridge link and of the three common-edge commands.
//
// Bridge link: a band of material along a drawn line unites the parts it
// crosses, or a gap of the band's width is cut through them (Boost.Geometry
// overlay of polygons with holes).
//
// Common-edge cutting, three ways:
// - togetherSide: facing axis-aligned sides of the compensated contours of
//   touching polylines are cut once as lines, fly-cut chained; the rest of
//   the contours is joined again.
// - togSide: every cluster of parts touching along long straight edges is
//   cut as the outline of its union (Clipper on integer coordinates) plus
//   the shared stretches as open paths.
// - ctogSide: walking a cluster from left to right, each part gives up the
//   stretches it shares with the parts after it; the last one stays closed.
//
// None of these change the entities they are given; what they return are
// the same handles (entities passed through) or new entities.

#include "document/kentityindex.h"
#include "entity/kentity.h"
#include "entity/kentitycomponment.h"
#include "entity/kentityconvert.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <cmath>

#include <memory>
#include <set>
#include <vector>

// ---- bridge link ------------------------------------------------------------------------------

// The rectangle of width w centred on the line: side A (the line moved by
// w/2 along its normal (dy, -dx)), the line from A's end to B's end, side B
// reversed, the line from B's start to A's start. A line of zero length or
// with a coordinate or width that is not finite gives an empty path.
KCutPath bridgeBand(const QLineF &line, double width);

// Whether the areas of the band and of a closed contour overlap (the
// interiors meet; touching alone does not count). Empty paths never overlap.
bool bandOverlapsContour(const KCutPath &band, const KCutPath &contour);

// Whether the entity, or one of its basic entities, carries a lead-in; the
// first such record is copied to out (out is left alone otherwise).
bool firstLeadIn(const KEntityHandle &entity, LeadCraftInfo &out);

// The result of one overlay of a part polygon with the band: closed
// polylines, outer rings first (in reverse order of the result polygons),
// then the inner rings in order. Outer-ring polylines carry a cleared
// inner-contour mark, inner-ring polylines a set one: holes stay holes.
KEntityList overlayWithBand(const KGeoPolygon &part, const KCutPath &band, bool unite);

// The new contours that replace the crossed ones: every part group (an
// outer contour and its holes among the crossed contours) united with the
// band when the start point lies on material, or cut by it otherwise. Every
// new contour carries the first lead-in of the crossed contours, or none,
// and no lead-out.
KEntityList bridgeLinkEntities(const KEntityList &kept, const KCutPath &band, const QPointF &start);

// ---- togSide and ctogSide ---------------------------------------------------------------------

// Integer scale of the union: units per millimetre.
constexpr double commonEdgeIntScale = 1e7;

// Closed, at most 5000 cut-path edges, and a straight edge longer than 1/40
// of the cut path's length.
bool isCommonEdgeCandidate(const KEntityHandle &entity);
// Some long edge (longer than 1/40 of its contour) of a's compensated
// contour overlaps, chord against chord, a long edge of b's.
bool sharesLongEdge(const KEntityHandle &a, const KEntityHandle &b);

using KCommonEdgeIndex = KEntityIndex;
KCommonEdgeIndex commonEdgeExtentIndex(const KEntityList &entities);
// Entries within 0.01 of the entity's box that share a long edge with it,
// in query order (the entity itself among them).
KEntityList sharedEdgeNeighbours(const KCommonEdgeIndex &index, const KEntityHandle &entity);
// The cluster grown from the seed, sorted by order number.
KEntityList growSharedEdgeCluster(const KCommonEdgeIndex &index, const KEntityHandle &seed);
// Siblings split into clusters linked by shared long edges; every sibling
// lands in exactly one cluster (null handles are left out).
QList<KEntityList> clusterBySharedEdges(const KEntityList &siblings);

// The chord of p against the chord of q: the overlap when the chords lie on
// one line, a null line otherwise or when the overlap is 1e-4 or shorter.
QLineF edgeChordOverlap(const KEdge &p, const KEdge &q);
QLineF collinearOverlap(const QLineF &p, const QLineF &q);
bool isCollinear(const QLineF &p, const QLineF &q);
// The non-null chord overlaps of every ordered pair (i, j), i != j, in the
// order i outer, j inner. The pairs are found through a box index of the
// chords: only pairs that can overlap are compared.
std::vector<QLineF> collinearOverlaps(const std::vector<KEdge> &edges);
// Lines with a key not seen before, in order.
std::vector<QLineF> uniqueLines(const std::vector<QLineF> &lines);
QString lineKey(const QLineF &line);
// When some entity's cut path has two edges starting within 1e-4 of each
// other, every entity as single line and arc entities; else the input.
KEntityList explodeIfSelfTouching(const KEntityList &entities);

// One closed polyline per integer path, (x / scale + origin.x, y / scale +
// origin.y), in path order. A path of fewer than three points or a scale
// that is not a positive finite number gives nothing.
template <typename Paths>
KEntityList intPathsToPolylines(const Paths &paths, const QPointF &origin, double scale);

KEntityList togSideCluster(const KEntityList &cluster);
KEntityList togSideLevel(const EntityTreeNode &node);

// ctogSide's pieces.
bool edgesOverlapCollinearly(const KEdge &m, const KEdge &n);
QList<QLineF> subtractCollinearSegment(const QLineF &p, const QLineF &q);
QList<QLineF> subtractOverlap(const KEdge &m, const KEdge &n);
// The own edges that no neighbour edge covers: untouched edges first in
// order, cut remainders after them.
std::vector<KEdge> removeSharedEdges(const std::vector<KEdge> &own, const std::vector<KEdge> &neighbours);
KEntityList edgesToMergedEntities(const std::vector<KEdge> &edges);
KEntityHandle ctogSideLastContour(const KCommonEdgeIndex &full, const KEntityHandle &last);
KEntityList ctogSideCluster(const KEntityList &cluster);
KEntityList ctogSideLevel(const KEntityHandle &component);

// ---- togetherSide -----------------------------------------------------------------------------

struct ContourEdgeRecord
{
    using EdgeRef = KCutPath::EdgeList::iterator;
    enum Side { MinX = 0, MaxX = 1, MinY = 2, MaxY = 3 };

    KEntityHandle entity;
    KCutPath contour;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<EdgeRef> sides[4];
    std::vector<EdgeRef> common[4];
    std::set<const KEdge *> commonSet[4];
};
using ContourEdgeRecordHandle = std::shared_ptr<ContourEdgeRecord>;

// The records of the polylines that have an edge on a side of their box,
// in input order; everything else is appended to passThrough.
std::vector<ContourEdgeRecordHandle> buildContourEdgeIndex(const KEntityList &polylines, KEntityList &passThrough);
bool overlapsAlongY(const KEdge &e, const KEdge &f, double tol);
bool overlapsAlongX(const KEdge &e, const KEdge &f, double tol);
// The straight pieces of e split at f's ends, and which of them is shared.
QList<QLineF> splitAtOverlap(const KEdge &e, const KEdge &f, double tol, int &sharedIndex);
void findCommonEdges(std::vector<ContourEdgeRecordHandle> &records, double tol);
// 1 min-x, 2 max-x, 3 min-y, 4 max-y common piece, else 0.
int commonPieceKind(const ContourEdgeRecord &record, const KEdge &edge);
void splitContourAtCommonPieces(const ContourEdgeRecord &record, QList<KCutPath> &openPaths,
                                QList<KEdge> &sharedEdges);
void extractCommonEdgePieces(const std::vector<ContourEdgeRecordHandle> &records, KEntityList &pieces,
                             KEntityList &shared);
// The new entities in cutting order: inner contours, the fly-cut chains of
// the shared lines, outer contours.
KEntityList cutCommonEdges(const KEntityList &polylines, KEntityList &passThrough);

// ---- template ---------------------------------------------------------------------------------

template <typename Paths>
KEntityList intPathsToPolylines(const Paths &paths, const QPointF &origin, double scale)
{
    KEntityList out;
    if (!(scale > 0) || !std::isfinite(scale))
        return out;
    for (const auto &path : paths) {
        if (path.size() < 3)
            continue;
        QVector<QPointF> points;
        points.reserve(int(path.size()) + 1);
        for (const auto &p : path)
            points.append(QPointF(double(p.X) / scale + origin.x(), double(p.Y) / scale + origin.y()));
        points.append(points.first());
        out.append(polylineFromPoints(points));
    }
    return out;
}
