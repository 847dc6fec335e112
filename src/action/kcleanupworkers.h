#pragma once
// Workers of the drawing clean-up and conversion commands: joining loose
// pieces into polylines, recognising circles and ellipses in dense point
// runs, reducing such runs to their significant points, telling inner from
// outer contours, finding shapes that lie exactly over each other, and the
// helpers of the crossing micro-joints and the break-up.
//
// None of them changes the entities it is given: what they return are the
// same handles (entities passed through) or new entities.

#include "document/kentityindex.h"
#include "entity/kentity.h"

#include <QLineF>
#include <QList>
#include <QPointF>

// ---- joining ------------------------------------------------------------------------------

// Joins the open lines, arcs and polylines of the list into polylines where
// their ends lie strictly closer than tolerance (distances taken in single
// precision). Result: every closed input entity (same handle, input order),
// then one new polyline per chain in the order the chains were finished, on
// the layer of the piece that started it. A chain of joined pieces whose two
// ends come strictly closer than tolerance is closed. Open inputs are read
// only; their leads are not carried over. A tolerance that is not a positive
// finite number joins nothing (every open entity becomes its own polyline).
KEntityList mergeConnectedEntities(const KEntityList &entities, double tolerance);

// The sort key of a join candidate: the clockwise turn (degrees, [0, 360))
// from the reference direction to the candidate direction, 0 for straight on
// and for a zero-length line; a key above 359.999999 counts as 0.
double joinAngleKey(const QLineF &reference, const QLineF &candidate);

// ---- fitting ------------------------------------------------------------------------------

QPointF pointsCentroid(const QList<QPointF> &points);
// Drops a closing duplicate from points. Fails for fewer than three points,
// a spread of the distances to the centroid not strictly below tolerance, or
// a midpoint of consecutive points farther than 0.01 from the radius.
bool fitCircleToPoints(QList<QPointF> &points, double tolerance, QPointF &centre, double &radius);
// Principal-axes ellipse; succeeds when the mean residual and the residuals
// of at least 95 % of the points are strictly below tolerance.
bool fitEllipseToPoints(QList<QPointF> &points, double tolerance, QPointF &centre, double &semiMajor,
                        double &semiMinor, double &ratio, double &angle);
// Corners (turns above 15 degrees) kept, Douglas-Peucker between them; runs
// whose ends are closer than 2 keep every point.
QList<QPointF> simplifyPolylinePoints(const QList<QPointF> &points, double tolerance, bool closed);

// ---- recognition and clean-up --------------------------------------------------------------

// Fewest edges a closed polyline needs to be taken for a circle.
constexpr int likeCircleMinEdges = 12;
// Largest deviation of a chord midpoint from the circle, as a share of the
// radius (a regular polygon of 16 sides or more passes, 12 sides do not).
constexpr double likeCircleMaxChordDeviation = 0.02;
// A closed polyline whose contour (discretised at 0.01) has at least
// likeCircleMinEdges edges, every edge end and every chord midpoint lying
// strictly within tolerance of one radius about the centre of its extents,
// and no chord midpoint farther from it than likeCircleMaxChordDeviation
// times the radius.
bool isLikeCircle(const KEntityHandle &entity, QPointF &centre, double &radius, double tolerance);

// Whether b lies over a: extents equal within 1e-6, like shapes, and every
// sampled point (vertices and chord midpoints) of either contour within
// tolerance of the other's contour.
bool sameGeometry(const KEntityHandle &a, const KEntityHandle &b, double tolerance);

// The entities of the list that lie over an earlier one (circles by centre
// and radius within 1e-6, everything else by sameGeometry at 0.001), each
// found once, in the order found. Compares only entities whose extents meet.
KEntityList findDuplicateShapes(const KEntityList &entities);
// The same by comparing every pair: the reference findDuplicateShapes is
// checked against.
bool isDuplicateShape(const KEntityHandle &a, const KEntityHandle &b);

// Onion peeling: clones of the closed entities with the inner bit set to
// their nesting parity (groups are returned themselves, with the bit set in
// place), level by level from the outermost.
KEntityList identifyInnerContours(const KEntityList &entities);

// The inner-bit value identifyInnerContours gives each entity, without
// cloning anything (same order as the input; groups by their extents).
QList<bool> innerContourParity(const KEntityList &entities);

// ---- crossing micro-joints and break-up --------------------------------------------------------

// Horizontal (start tangent within 45 degrees of the x axis, bounds
// inclusive) and vertical single-edge entities, as clones.
void sortLinesByDirection(const KEntityList &entities, KEntityList &horizontal, KEntityList &vertical);
// Micro-joints of length len centred on the crossings of target's contour
// with other's cut path (ends lengthened by 0.01); true when one was placed.
bool microJointsAtCrossings(const KEntityHandle &target, const KEntityHandle &other, double len);
// The path with its first edge lengthened backwards and its last edge
// forwards by d (arcs at the ends become their lengthened chords). An
// empty path is returned as it is.
KCutPath extendPathEnds(const KCutPath &path, double d);
// A closed inner contour (no group) with no contour of unlike shape inside it.
bool isBreakUpCandidate(const KEntityIndex &index, const KEntityHandle &entity);
