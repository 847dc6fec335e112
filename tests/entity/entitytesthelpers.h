#ifndef ENTITYTESTHELPERS_H
#define ENTITYTESTHELPERS_H

// Small helpers shared by the entity tests.

#include "entity/kentities.h"

#include <QMetaType>
#include <QPointF>
#include <QTransform>
#include <QVector>

Q_DECLARE_METATYPE(KBulgeVertex)

namespace EntityTest {

// Distance from p to the polyline through points (to the point when it has one).
double distanceToPolyline(const QPointF &p, const QVector<QPointF> &points);
// Largest distance from a point of either polyline to the other polyline.
double polylineDistance(const QVector<QPointF> &a, const QVector<QPointF> &b);
// Every point mapped about the centre: T(q) + (c - T(c)).
QVector<QPointF> mappedAbout(const QTransform &t, const QPointF &centre, const QVector<QPointF> &points);
// A closed square polyline of the given side with its first vertex at origin.
KEntityHandle square(double side, bool clockwise, const QPointF &origin = QPointF());
bool fuzzyEqual(double a, double b, double tolerance = 1e-9);
bool fuzzyEqual(const QPointF &a, const QPointF &b, double tolerance = 1e-9);
bool paramsEqual(const QList<double> &a, const QList<double> &b, double tolerance = 1e-9);
// A line lead record (type 1, also as the operator's choice) of the given
// length leaving at the given angle.
LeadCraftInfo lineLead(double length, double angle = 1.5707963267948966);

} // namespace EntityTest

#endif // ENTITYTESTHELPERS_H
