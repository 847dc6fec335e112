/*
 * Lets the geometry tests write edges and paths as bare numbers and compare points within a
 * distance. The builders pass their arguments on to the KEdge and KCutPath factories and then set
 * the flags.
 */
#ifndef GEOMETRY_TEST_SUPPORT_H
#define GEOMETRY_TEST_SUPPORT_H

// Small builders and comparisons shared by the geometry tests.

#include "kcutpath.h"
#include "kedge.h"

#include <QPointF>
#include <QString>
#include <QVector>

#include <cmath>
#include <initializer_list>

namespace geomtest {

inline bool near(const QPointF& a, const QPointF& b, double tol = 1e-9)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tol;
}

inline QString str(const QPointF& p)
{
    // Seventeen significant digits tell any two doubles apart, so a failure message shows even a
    // last-bit difference.
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
}

inline KEdge line(double x1, double y1, double x2, double y2, quint16 flags = 0)
{
    KEdge e = KEdge::makeLine(QPointF(x1, y1), QPointF(x2, y2));
    e.setFlags(flags);
    return e;
}

inline KEdge arc(double cx, double cy, double r, double start, double sweep, quint16 flags = KEdge::Arc)
{
    KEdge e = KEdge::makeArc(QPointF(cx, cy), r, start, sweep);
    e.setFlags(flags);
    return e;
}

inline KCutPath polyline(std::initializer_list<QPointF> pts)
{
    return KCutPath::fromPolyline(QVector<QPointF>(pts));
}

} // namespace geomtest

#endif // GEOMETRY_TEST_SUPPORT_H
