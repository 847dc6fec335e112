#ifndef KFLYCUT_H
#define KFLYCUT_H

// Fly-cut paths: a row of small contours cut as one continuous motion, the
// members joined by links the laser crosses switched off (Link | FlyCut
// edges), with optional over-cut stretches of laser-on travel.

#include "kentity.h"

// Member cut paths joined by flattened Bezier links with handles of half the gap.
KCutPath joinCutPathsWithBezier(const KEntityList &members);
// The same with the link chosen by the gap g: none for g = 0, one line edge
// for g < 1e-6, otherwise a Bezier link with handles of g / 3.
KCutPath joinCutPathsWithBezierOrLine(const KEntityList &members);
// Line edges (Link | FlyCut) along the cubic that leaves a along its last
// direction and enters b along its first, handles of length h; empty when a
// or b is empty.
KCutPath bezierLinkPath(const KCutPath &a, const KCutPath &b, double h);

// The quick fly-cut path of a row of circles: lead-in, each circle, the
// stretch of it travelled again up to its exit and the link to the next
// circle's entry, lead-out. Empty for no members or when a link cannot be
// built (logged).
KCutPath quickFlyCutPath(const KEntityList &members);
// The end part of u up to its exit point and the link to v's entry point; v
// is replaced by a circle starting at the entry point. Empty on failure (then
// v is left as it was).
KCutPath quickFlyCutLink(const KEntityHandle &u, KEntityHandle &v);

// The path a fly-cut group of the given kind (state bits 27-29) cuts over its
// members: 1 and 3 Bezier links, 2 Bezier or line links, 4 the quick path;
// 0 and 5-7 none. A quick path that fails for a non-empty row falls back to
// the Bezier links with a warning, so that the group still cuts its circles.
KCutPath flyCutPathForKind(int kind, const KEntityList &members);

// Merges line b into line a (x1, y1, x2, y2 each) when the two are parallel
// and overlap by more than the tolerance (at least 1e-6): a then spans both.
// False, a unchanged, otherwise (also for lists that are not four values).
bool mergeOverlappingLines(QList<double> &a, const QList<double> &b, double tolerance);

#endif // KFLYCUT_H
