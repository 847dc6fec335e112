#ifndef KCIRCULARSCALE_P_H
#define KCIRCULARSCALE_P_H

// Angle rules of scaled circles, arcs and ellipses.

#include <cmath>

namespace KCircularScale {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// An angle under a scale that keeps the shape circular: kept, mirrored across
// the vertical (pi - a) or the horizontal (2 pi - a), or turned by a half turn.
inline double circularAngle(double a, double sx, double sy)
{
    if (sx >= 0.0 && sy >= 0.0)
        return a;
    if (sx < 0.0 && sy >= 0.0)
        return kPi - a;
    if (sy < 0.0 && sx >= 0.0)
        return kTwoPi - a;
    return a + kPi;
}

// An ellipse parameter under a scale: the major axis follows the scale, so the
// parameter is kept when both factors have the same sign and mirrored otherwise.
inline double ellipseParameter(double a, double sx, double sy)
{
    return (sx >= 0.0) == (sy >= 0.0) ? a : kTwoPi - a;
}

// |t - 1| < 1e-6: the scale keeps a circle circular.
inline bool isEvenRatio(double t)
{
    return std::abs(t - 1.0) < 1e-6;
}

} // namespace KCircularScale

#endif // KCIRCULARSCALE_P_H
