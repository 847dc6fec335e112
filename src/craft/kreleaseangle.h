#ifndef KRELEASEANGLE_H
#define KRELEASEANGLE_H

// Corner treatments at the line-line corners of a contour: the release angle
// ("释放角"), where the path leaves the first edge r before the corner,
// loops round the corner point on the outside along a circle of radius r
// about it and joins the second edge r after the corner; and the reverse
// angle ("倒圆角"), a fillet of radius r tangent to both edges.
// KEdgeChain::withReleaseAngles and withReverseAngles apply them to a chain.

#include "geometry/kedge.h"

// The angle at the corner from the incoming edge a to the outgoing edge b on
// the material side (inside an outer contour, outside a hole), degrees 0 to
// 360; a straight continuation gives 180, and so does a corner with an edge
// shorter than 0.001. inner and clockwise are the chain's flags.
double cornerAngleDegrees(bool inner, bool clockwise, const KEdge &a, const KEdge &b);

// Shortens a at its end and b at its start by r and makes the release loop
// between them. False (nothing changed) when r is not a positive number or
// longer than either edge.
bool releaseCorner(double r, KEdge &a, KEdge &b, KEdge &release);

// Shortens a and b to the tangent points of a fillet of radius r and makes
// the fillet arc. False (nothing changed) for a corner within 0.01 degrees
// of straight or wider than 179 degrees, a tangent distance longer than
// either edge, or an r that is not a positive number.
bool filletCorner(double r, KEdge &a, KEdge &b, KEdge &fillet);

#endif // KRELEASEANGLE_H
