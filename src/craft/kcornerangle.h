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

#endif // KCORNERANGLE_H
