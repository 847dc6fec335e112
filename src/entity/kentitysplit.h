#ifndef KENTITYSPLIT_H
#define KENTITYSPLIT_H

// Editing operations that cut entity lists apart: polylines into their
// segments, lines at their mutual crossings, and lines grouped by direction
// for the line fly-cut. Each returns new lists and never touches a document.

#include "kentity.h"

#include <QMap>

// Every polyline replaced by its segments (lines and arcs in order, on the
// polyline's layer); every other entity kept with the same handle.
KEntityList splitPolylineEntitys(const KEntityList &entities);

// The entities with every line cut at its crossings with the other lines.
// Entities that are not lines come first, unchanged and in input order, then
// the lines as the search settled them. A line that was cut (or rebuilt for
// its partner) is a new entity carrying the layer and cut flag of the line it
// came from. Lines that only touch at an end within the tolerance, overlap or
// run parallel are not cut; lines with coordinates that are not finite (or
// whose geometry was refused) pass through unchanged.
KEntityList splitIntersectEntitys(const KEntityList &entities, double tolerance);

// New line entities (start to end point, an arc's chord) keyed by direction:
// the integer part of (angle + 1e-8) * 10000, angle in degrees in [0, 180)
// after turning lines of 180 degrees or more around. Pieces smaller than 1e-4
// in both directions, and pieces with coordinates that are not finite, are
// left out.
QMap<int, KEntityList> groupLinesByAngle(const KEntityList &entities);

#endif // KENTITYSPLIT_H
