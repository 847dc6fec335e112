#ifndef KCURVESAMPLING_H
#define KCURVESAMPLING_H

// The point sequence of an arc polygon, written straight into any container
// that takes points; arcToPolygon and the sampled forms of cut paths share it
// so that they yield the same points.

#include <QPointF>

#include <cmath>

namespace KCurveSampling {

// Segment count of an arc polygon (at least 2, at most the cap).
int arcSegmentCount(double a0, double a1, double r, double tolerance);

// Calls sink(point) for the n + 1 points of the arc polygon, or for the first
// n of them when withEnd is false. Returns n. (The callable is not named
// "emit": Qt defines that word away as a macro, and every call through it
// would vanish in a file that includes QObject headers first.)
template <typename Sink>
int forEachArcPoint(double cx, double cy, double r, double a0, double a1, double tolerance, bool withEnd,
                    Sink&& sink)
{
    const int n = arcSegmentCount(a0, a1, r, tolerance);
    const double delta = (a1 - a0) / n;
    double a = a0;
    for (int i = 0; i < n; ++i) {
        sink(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
        a += delta;
    }
    if (withEnd)
        sink(QPointF(cx + r * std::cos(a1), cy + r * std::sin(a1)));
    return n;
}

} // namespace KCurveSampling

#endif // KCURVESAMPLING_H
