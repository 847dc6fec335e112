#ifndef KCORNERANGLE_H
#define KCORNERANGLE_H

// The angle of a closed contour at one of its vertices, as the start-point
// and lead rules read it.

#include "geometry/kedge.h"

#include <vector>

// Angle in [0, 2 pi] at vertex i (the start of edge i mod n; vertex 0 joins
// the last edge to the first) between the ray back along the arriving edge
// and the ray forward along the leaving one, measured on the left of the
// travel direction, or on the right when rightSide is set. A straight joint
// gives pi; a left turn of 90 degrees gives pi/2 on the left, 3 pi/2 on the
// right. Arcs are followed by their tangents at the vertex. No edges give pi.
double contourCornerAngle(std::vector<KEdge> edges, int i, bool rightSide);

// Corner angles of 171 degrees and more count as flat; up to 189 degrees the
// default lead angle is kept.
constexpr double kFlatCornerAngle = 2.9845130209103035;   // 171 degrees
constexpr double kReflexCornerAngle = 3.2986722862692828; // 189 degrees

// The lead angle for a start at a corner of the given angle (negative: no
// corner taken, the default is kept): on an outer contour 0 up to 171
// degrees and half the angle from 189 degrees; on an inner one (mirrored)
// pi - a/2 up to 171 degrees and 0 from 189; the default in between. An
// angle that is not a number keeps the default.
double leadAngleForCorner(double cornerAngle, double defaultAngle, bool mirrored);

#endif // KCORNERANGLE_H
