/*
 * Compares angles, measures and projects onto straight segments, splits crossing lines and turns
 * an angle into an integer key. The functions share no state and do not call one another;
 * splitLinesAtIntersection() alone writes to an argument.
 */
#include "klinehelpers.h"

#include "kangles_p.h"
#include "kminimiser_p.h"

#include <QLineF>
#include <QVector2D>

#include <algorithm>
#include <climits>
#include <cmath>

bool angleInRange(double a, double b, double c)
{
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return false;
    const double lo = std::min(b, c);
    const double hi = std::max(b, c);
    a = KAngles::raiseTo(a, lo);
    a = KAngles::lowerTo(a, hi);
    return lo < a && a < hi;
}

double angleDifference(double a, double b)
{
    double d = std::fabs(a - b);
    if (!std::isfinite(d))
        return d;
    d = KAngles::lowerBelow(d, KAngles::kTwoPi);
    // Folds the long way round into the short one: 1.5 pi comes back as 0.5 pi.
    return d > M_PI ? KAngles::kTwoPi - d : d;
}

QRectF lineBoundingRect(double x1, double y1, double x2, double y2)
{
    return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
}

QPointF projectPointOnLine(double x1, double y1, double x2, double y2, const QPointF& p)
{
    auto pointAt = [&](double t) { return QPointF(x1 + t * (x2 - x1), y1 + t * (y2 - y1)); };
    return pointAt(KMinimiser::minimiseOverUnit(pointAt, p));
}

double segmentDistance(double x1, double y1, double x2, double y2, const QPointF& p)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    // A segment without length has no direction, so t stays 0 and the distance is taken to its
    // first end.
    double t = len2 > 0.0 ? ((p.x() - x1) * dx + (p.y() - y1) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - (x1 + t * dx), p.y() - (y1 + t * dy));
}

bool splitLinesAtIntersection(QList<double>& lineA, const QList<double>& lineB, double tolerance)
{
    const double tol = tolerance > 1e-6 ? tolerance : 1e-6;
    if (lineA.size() != 4 || lineB.size() != 4)
        return false;
    const QLineF a(lineA[0], lineA[1], lineA[2], lineA[3]);
    const QLineF b(lineB[0], lineB[1], lineB[2], lineB[3]);
    QPointF x;
    if (a.intersects(b, &x) != QLineF::BoundedIntersection)
        return false;
    // A crossing within tol of an end does not split that line, since one piece would be next to
    // nothing; the other line may still be split there.
    auto farFrom = [&](const QPointF& end) {
        const QPointF d = x - end;
        return QVector2D(float(d.x()), float(d.y())).length() > float(tol);
    };
    auto piecesOf = [&](const QLineF& line, bool& split) {
        split = farFrom(line.p1()) && farFrom(line.p2());
        if (!split)
            return QList<double>{line.x1(), line.y1(), line.x2(), line.y2()};
        return QList<double>{line.x1(), line.y1(), x.x(), x.y(), x.x(), x.y(), line.x2(), line.y2()};
    };
    bool splitA = false;
    bool splitB = false;
    const QList<double> piecesA = piecesOf(a, splitA);
    const QList<double> piecesB = piecesOf(b, splitB);
    if (!splitA && !splitB)
        return false;
    lineA = piecesA + piecesB;
    return true;
}

QPair<int, int> angleKeyRange(double degrees)
{
    // The small addition lifts a value that rounding left just under a bucket's edge:
    // 0.29999999999 gives 3000.0000999 and so 3000, not 2999.
    const double scaled = std::trunc((degrees + 1e-8) * 10000.0);
    // A value outside the int range (or not a number) cannot be a bucket of a
    // real angle; it is held at the ends of the range.
    int k = 0;
    if (scaled >= double(INT_MAX))
        k = INT_MAX;
    else if (scaled <= double(INT_MIN))
        k = INT_MIN;
    else if (std::isfinite(scaled))
        k = int(scaled);
    // Holding the upper value at 1800000 also keeps k + 1 from overflowing when k is INT_MAX: 180
    // degrees gives (1800000, 1800000).
    const int upper = k >= 1800000 ? 1800000 : k + 1;
    return qMakePair(k, upper);
}
