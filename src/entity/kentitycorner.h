#ifndef KENTITYCORNER_H
#define KENTITYCORNER_H

// Corner treatments at a vertex of a polyline, of radius
// KUserSetting::releaseOrReverseAngle: the release angle loops around the
// vertex on a circle centred on it, the reverse angle rounds the corner with
// the arc tangent to both edges. On success the handle refers to a new
// polyline carrying the old one's properties and its craft renumbered for
// the inserted edge; on refusal (not a polyline, vertex out of range, a
// curved edge at the vertex, an edge too short, a corner that cannot be
// rounded, a radius that is not a positive number) the handle is left as it
// was and the result is false.

#include "kentity.h"

bool releaseAngleAtVertex(KEntityHandle &entity, int n);
bool reverseAngleAtVertex(KEntityHandle &entity, int n);

#endif // KENTITYCORNER_H
