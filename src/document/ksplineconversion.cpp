/*
 * Converts spline records into drawable outlines in two routes. Records with knots are checked,
 * loaded into a KBSpline and turned into Bezier segments or sampled points; records with fit
 * points are interpolated first and then split into Bezier segments. Both routes meet in
 * KSplineOutline, from which entityOf builds an entity and outlineBounds a box, so the two uses
 * agree on the shape. Failures travel as text in the outline's error, and an estimate of the work
 * is checked before any KBSpline is built.
 */
#include "ksplineconversion.h"

#include "kbspline.h"

#include "entity/kentitygroup.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityspline.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Bezier pieces of degree d (d + 1 points each, joints repeated) as a path.
QPainterPath bezierPath(const QVector<QPointF> &p, int d)
{
    // Each piece repeats the joint as its first point, so the loops step by d + 1 and skip that
    // point. Eight cubic points give two segments, from points 1 to 3 and 5 to 7, point 4 being
    // the joint again. For degree 1 the repeated joint is a line to the current point, which
    // QPainterPath drops.
    QPainterPath path;
    const int m = p.size();
    if (m == 0 || d < 1)
        return path;
    path.moveTo(p[0]);
    if (d == 1) {
        for (int k = 1; k < m; ++k)
            path.lineTo(p[k]);
    } else if (d == 2) {
        for (int k = 2; k < m; k += 3)
            path.quadTo(p[k - 1], p[k]);
    } else if (d == 3) {
        for (int k = 3; k < m; k += 4)
            path.cubicTo(p[k - 2], p[k - 1], p[k]);
    }
    return path;
}

QRectF pointsBounds(const QVector<QPointF> &points)
{
    if (points.isEmpty())
        return QRectF();
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPointF &p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QRectF outlineBounds(const KSplineOutline &outline)
{
    if (outline.isEmpty())
        return QRectF();
    if (outline.path.elementCount() >= 2)
        return outline.path.boundingRect();
    return pointsBounds(outline.points);
}

qint64 defaultSamples(const KSplineRecord &record)
{
    // Thirty samples for each knot span: 10 control points of degree 3 have 7 spans and give 210.
    // With no more control points than the degree the count is 0.
    return std::max<qint64>(qint64(record.controlPoints.size()) - record.degree, 0) * 30;
}

} // namespace

qint64 outlineCost(const KEntityHandle &entity)
{
    if (!entity)
        return 0;
    if (entity->type() == GROUP) {
        // Members are summed recursively, so nested groups count with all their contents; an empty
        // group still costs 1.
        qint64 cost = 0;
        for (const KEntityHandle &member : static_cast<const KEntityGroup *>(entity.data())->children())
            cost += outlineCost(member);
        return std::max<qint64>(cost, 1);
    }
    // A copy made by a transform may carry its cut path before its chain.
    return std::max<qint64>({qint64(entity->edgeChain.edges.size()), qint64(entity->cutPathCache.size()), 1});
}

bool isRational(const KSplineRecord &record)
{
    // The comparison is exact, and no weights at all means not rational. Equal weights cancel out
    // of the rational formula, so such a spline can take the cheaper Bezier route.
    for (double w : record.weights)
        if (w != record.weights.first())
            return true;
    return false;
}

qint64 splineWork(const KSplineRecord &record)
{
    // The cost grows with the order, degree + 1. A plain cubic with 100 control points costs 100 *
    // 4 * 4 * 4 = 6400; degree 5 with 100 points costs 95 * 30 * 36 = 102600, and twice that when
    // rational.
    const qint64 order = qint64(std::max(record.degree, 0)) + 1;
    if (record.degree > maxSplineDegree)
        return 0; // refused before any work
    if (record.knots.isEmpty())
        return qint64(record.fitPoints.size()) * 16;
    if (record.degree >= 4 || isRational(record))
        return defaultSamples(record) * order * order * (isRational(record) ? 2 : 1);
    return qint64(record.controlPoints.size()) * order * order * order;
}

KSplineOutline controlSplineOutline(const KSplineRecord &record)
{
    KSplineOutline outline;
    const int d = record.degree;
    if (d > maxSplineDegree) {
        outline.error = QStringLiteral("degree (%1) > max(degree) (%2)").arg(d).arg(maxSplineDegree);
        return outline;
    }
    const bool rational = isRational(record);
    if (!record.weights.isEmpty()) {
        if (record.weights.size() != record.controlPoints.size()) {
            outline.error = QStringLiteral("num(weights) (%1) != num(control_points) (%2)")
                                .arg(record.weights.size())
                                .arg(record.controlPoints.size());
            return outline;
        }
        for (double w : record.weights) {
            // The negated test also catches NaN. Positive weights keep the denominator of the
            // rational curve from reaching zero.
            if (!(w > 0.0) || !std::isfinite(w)) {
                outline.error = QStringLiteral("weight (%1) is not a positive number").arg(w);
                return outline;
            }
        }
    }
    if (splineWork(record) > maxSplineWork) {
        outline.error = QStringLiteral("outline needs %1 steps > max (%2)").arg(splineWork(record)).arg(maxSplineWork);
        return outline;
    }
    KBSpline spline;
    if (!KBSpline::create(record.controlPoints.size(), d, KBSpline::knotTypeFor(d, record.knots), &spline,
                          &outline.error))
        return outline;
    const int expected = record.controlPoints.size() + d + 1;
    if (record.knots.size() != expected) {
        outline.error = QStringLiteral("num(knots) (%1) != num(control_points) + degree + 1 (%2)")
                            .arg(record.knots.size())
                            .arg(expected);
        return outline;
    }
    // The reason is kept apart from outline.error on purpose: refused knots do not fail the
    // conversion, whereas an entry in outline.error would report it as broken.
    QString refused;
    if (!spline.setKnots(record.knots, &refused)) // the generated knots stay
        qDebug().noquote() << "spline knots refused, generated knots used:" << refused;
    if (!spline.setControlPoints(record.controlPoints, &outline.error))
        return outline;
    // Degree 0 leaves with neither outline nor error, which callers read as a spline without a
    // shape.
    if (d < 1)
        return outline;
    // This test comes before the degree test because the curves of QPainterPath are polynomial: a
    // rational spline of degree 2 or 3 has to be sampled too.
    if (rational) {
        spline.sampleRational(record.weights, 0, &outline.points, &outline.error);
        return outline;
    }
    if (d <= 3) {
        KBSpline beziers;
        if (!spline.toBeziers(&beziers, &outline.error))
            return outline;
        outline.path = bezierPath(beziers.controlPoints(), d);
        return outline;
    }
    spline.sample(0, &outline.points, &outline.error);
    return outline;
}

KSplineOutline fitSplineOutline(const KSplineRecord &record)
{
    KSplineOutline outline;
    if (splineWork(record) > maxSplineWork) {
        outline.error = QStringLiteral("outline needs %1 steps > max (%2)").arg(splineWork(record)).arg(maxSplineWork);
        return outline;
    }
    KBSpline spline;
    if (!KBSpline::interpolateCubicNatural(record.fitPoints, &spline, &outline.error)) {
        qDebug().noquote() << "error:" << -1;
        qDebug().noquote() << "status error:" << -1;
        qDebug().noquote() << "status info:" << outline.error;
        return outline;
    }
    KBSpline beziers;
    if (!spline.toBeziers(&beziers, &outline.error))
        return outline;
    // The interpolated spline is cubic whatever degree the record names, hence the fixed 3.
    outline.path = bezierPath(beziers.controlPoints(), 3);
    return outline;
}

static KSplineResult entityOf(const KSplineOutline &outline)
{
    KSplineResult result;
    result.error = outline.error;
    // A lone move or a single point draws nothing, so the entity stays null. Sampled points become
    // vertices with bulge 0, that is straight segments.
    if (outline.path.elementCount() > 1) {
        result.entity = makeEntity<KEntitySpline>(outline.path);
    } else if (outline.points.size() > 1) {
        QVector<KBulgeVertex> vertices;
        vertices.reserve(outline.points.size());
        for (const QPointF &p : outline.points)
            vertices.append(KBulgeVertex(p.x(), p.y(), 0.0));
        result.entity = makeEntity<KEntityPolyline>(std::move(vertices));
    }
    return result;
}

KSplineResult splineFromControlPoints(const KSplineRecord &record)
{
    return entityOf(controlSplineOutline(record));
}

KSplineResult splineFromFitPoints(const KSplineRecord &record)
{
    return entityOf(fitSplineOutline(record));
}

QRectF controlSplineBounds(const KSplineRecord &record, QString *error)
{
    const KSplineOutline outline = controlSplineOutline(record);
    // The caller's string is overwritten on success as well, so no message from an earlier call
    // remains in it.
    if (error)
        *error = outline.error;
    return outlineBounds(outline);
}

QRectF fitSplineBounds(const KSplineRecord &record, QString *error)
{
    const KSplineOutline outline = fitSplineOutline(record);
    if (error)
        *error = outline.error;
    return outlineBounds(outline);
}
