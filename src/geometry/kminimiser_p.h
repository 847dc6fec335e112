#ifndef KMINIMISER_P_H
#define KMINIMISER_P_H

// The nearest-point search of parametric pieces (straight segments, Bezier
// segments) over t in [0, 1].

#include <QPointF>
#include <QVector2D>

#include <boost/math/tools/minima.hpp>

#include <cstdint>
#include <limits>

namespace KMinimiser {

inline double squaredDistance(const QPointF& a, const QPointF& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Brent's method over t in [0, 1] at 20 bits, without an iteration cap. The
// objective is evaluated in single precision. The two ends are compared as
// well, so that a foot outside the interval lands exactly on its end.
template <typename PointAt>
inline double minimiseOverUnit(const PointAt& pointAt, const QPointF& p)
{
    auto objective = [&](double t) -> float {
        const QPointF d = pointAt(t) - p;
        return QVector2D(float(d.x()), float(d.y())).lengthSquared();
    };
    std::uintmax_t iterations = std::numeric_limits<std::uintmax_t>::max();
    const double t = boost::math::tools::brent_find_minima(objective, 0.0, 1.0, 20, iterations).first;
    double best = t;
    double bestDistance = squaredDistance(pointAt(t), p);
    for (double end : {0.0, 1.0}) {
        const double d = squaredDistance(pointAt(end), p);
        if (d <= bestDistance) {
            best = end;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace KMinimiser

#endif // KMINIMISER_P_H
