#pragma once

// VxInterpolation: smooths 2-D tool paths into the positions a machine
// occupies at every millisecond while it moves along them under a speed,
// acceleration and jerk limit.
//
// A program hands `solve` a list of polylines (points as {x, y}) and gets
// back, for each non-empty polyline, the sequence of tick positions along
// the smoothed path; consecutive positions are 0.001 s apart. Very sharp
// corners bring the motion to rest, milder ones are rounded within the
// tolerance. The result belongs to the caller.

#include <array>
#include <vector>

#if defined(VXINTERPOLATION_BUILD)
#define VXINTERPOLATION_EXPORT __attribute__((visibility("default")))
#else
#define VXINTERPOLATION_EXPORT
#endif

class VXINTERPOLATION_EXPORT KInterpolation
{
public:
    using Point = std::array<double, 2>;
    using Polyline = std::vector<Point>;

    // speedLimit in length units per second and accelLimit per second
    // squared, both kept as given; tolerance clamped to 0.01..0.1; the fourth
    // argument has no effect; the jerk factor is accelLimit x jerkArg / 2500
    // clamped to 1..15 (jerk = jerkFactor x 10 000 units per second cubed).
    KInterpolation(double speedLimit, double accelLimit, double tolerance, double unused, double jerkArg);

    // Both copy the five stored values as they are.
    KInterpolation &operator=(const KInterpolation &other);
    KInterpolation &operator=(KInterpolation &&other);

    // One sequence of tick positions per non-empty polyline (two polylines
    // may share one near the path's end). Empty for a path shorter than the
    // tolerance, an input without points, a cancel flag that is true once the
    // work is done, and for values no motion can be planned with: limits or
    // coordinates that are not finite, a speed or acceleration of zero or
    // less, or a motion of more than 2 x 10^7 ticks.
    std::vector<Polyline> solve(const std::vector<Polyline> &lines) const;
    std::vector<Polyline> solve(const std::vector<Polyline> &lines, const bool &cancel) const;

    double speedLimit;
    double accelLimit;
    double tolerance;
    double halfTolerance;
    double jerkFactor;
};
