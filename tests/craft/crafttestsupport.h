#ifndef CRAFTTESTSUPPORT_H
#define CRAFTTESTSUPPORT_H

// Chains, craft records and path checks shared by the cut-path tests.

#include "craft/kedgechain.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

namespace crafttest {

KEdge line(double x1, double y1, double x2, double y2, quint16 flags = 0);
KEdge arc(double cx, double cy, double r, double start, double sweep);

// A chain of the given edges with the given flag bits; length summed.
KEdgeChain chainOf(const std::vector<KEdge> &edges, quint8 flags);
// Closed axis-aligned square of side s from (0, 0): counter-clockwise
// (0,0) (s,0) (s,s) (0,s), or clockwise (0,0) (0,s) (s,s) (s,0).
KEdgeChain square(double s, bool clockwise = false, bool inner = false);
// Closed chain through the points (last joined to first).
KEdgeChain polygon(const std::vector<QPointF> &points, bool clockwise, bool inner);

LeadCraftInfo lead(int type, double angle, double lineLength, double arcValue, bool noLaser = false);
EdgeMicroJoint joint(double width, const LeadCraftInfo &ld = LeadCraftInfo(), bool avoid = false);

bool near(const QPointF &a, const QPointF &b, double tol = 1e-9);
// Index of the first edge that does not start where the one before ended
// (Bezier control pairs flattened first), or -1 when the path is continuous.
int firstBreak(const KCutPath &path, double tol = 1e-9);
// Length of the edges cut with the laser on (no Link flag), control
// polygons flattened.
double laserOnLength(const KCutPath &path);
// One line per edge: kind, flags, numbers at 6 decimals.
QStringList dump(const KCutPath &path);
QString str(const QPointF &p);

} // namespace crafttest

#endif // CRAFTTESTSUPPORT_H
