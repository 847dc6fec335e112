#ifndef KENTITYCONVERT_H
#define KENTITYCONVERT_H

// Entities made from edges and cut paths. The new entities carry default
// properties; edge flags are not carried over.

#include "kentity.h"

#include "geometry/kcutpath.h"
#include "geometry/kedge.h"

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

#endif // KENTITYCONVERT_H
