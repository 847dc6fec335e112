#ifndef KLINEHELPERS_H
#define KLINEHELPERS_H

// Small helpers on angles and straight segments. Radians unless named.

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>

// True when a, shifted by whole turns, lies strictly between min(b, c) and max(b, c).
bool angleInRange(double a, double b, double c);

// Unsigned difference of two angles folded into [0, pi].
double angleDifference(double a, double b);

// Normalised rectangle spanned by two points.
QRectF lineBoundingRect(double x1, double y1, double x2, double y2);

// Point of the segment (x1, y1)-(x2, y2) nearest to p.
QPointF projectPointOnLine(double x1, double y1, double x2, double y2, const QPointF& p);

// Exact distance from p to the segment (x1, y1)-(x2, y2), by the closed-form
// projection (a lower bound of what an iterative nearest-point search finds).
double segmentDistance(double x1, double y1, double x2, double y2, const QPointF& p);

// Splits two crossing lines (x1, y1, x2, y2 each) at their crossing. On success
// lineA receives the pieces of both lines, four values per line; lineB is not
// changed. Returns false, leaving lineA as it was, when neither line was split.
bool splitLinesAtIntersection(QList<double>& lineA, const QList<double>& lineB, double tolerance);

// Bucket of an angle in degrees in units of 0.0001 degree: (k, min(k + 1, 1800000)).
QPair<int, int> angleKeyRange(double degrees);

#endif // KLINEHELPERS_H
