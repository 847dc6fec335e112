#ifndef KENTITYCONVERT_H
#define KENTITYCONVERT_H

// Entities made from edges and cut paths. The new entities carry default
// properties; edge flags are not carried over.

#include "kentity.h"

#include "geometry/kcutpath.h"
#include "geometry/kedge.h"
#include "geometry/kgeometrytypes.h"

#include <QRectF>
#include <QVector>

#include <boost/geometry/geometries/polygon.hpp>

// A polygon of Boost.Geometry: an outer ring and inner rings.
using KGeoPolygon = boost::geometry::model::polygon<KGeoPoint>;

// An arc entity (centre, radius, start angle, start angle + sweep) for an arc
// edge, a line entity for a line edge.
KEntityHandle edgeToEntity(const KEdge &edge);

// A point entity for a path of one zero-length edge; otherwise a polyline
// through the start points of the path discretised at 0.0005 (arcs become
// chords) and the end point of its last piece. An empty path gives a polyline
// without vertices.
KEntityHandle cutPathToFlatEntity(const KCutPath &path);

// The polyline of a cut path: one vertex per edge start (bulge tan(sweep / 4)
// for an arc, 0 for a line), then the end point of the last edge. An arc of
// more than half a turn gives two vertices, its start and its middle, each
// with half its bulge angle, so that every |bulge| <= 1 (a full circle has no
// finite bulge of its own). The
// polyline's constructor decides whether it is closed. An empty path gives a
// polyline without vertices.
KEntityHandle toPolylineEntity(const KCutPath &path);

// ---- point sequences, cut paths, polylines and polygons ------------------------------

// Union (as QRectF unites rectangles) of the cut-path rectangles of the basic
// entities of the list: every entity flattened with fly-cut groups kept
// whole. An empty list gives a null rectangle. Refreshes the entities' cached
// cut paths, so it runs on the thread that owns them.
QRectF entitysCraftBoundingRect(const KEntityList &entities);

// A polyline with one straight vertex (bulge 0) per point, in order (in
// reverse order when forward is false). A point that is not finite makes the
// polyline refuse its vertices (see KEntityPolyline).
KEntityHandle polylineFromPoints(const QVector<QPointF> &points);
KEntityHandle orientedPolylineFromPoints(const QVector<QPointF> &points, bool forward);

// A polyline of straight segments following the path: the sample points of
// every arc edge (as its arc entity samples them at tolerance, from start to
// end) and the start point of every line edge, then the end point of the last
// edge. A point shared by an arc's end and the next edge's start is listed
// twice. An empty path gives a polyline without vertices.
KEntityHandle flatPolylineFromCutPath(const KCutPath &path, double tolerance);

// The path discretised at a step of at most 0.05, as the outer ring of a
// polygon (no inner ring, the ring not closed explicitly): the start point of
// every piece, then the end point of the last one; backward the same points
// in the opposite order. The tolerance is not used. An empty path gives an
// empty ring.
KGeoPolygon cutPathToPoints(const KCutPath &path, double tolerance, bool forward);

#endif // KENTITYCONVERT_H
