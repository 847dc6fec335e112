#pragma once

// Jerk-limited speed profile of one segment, in steps of one sampling
// period: the distance travelled in each period. Every quantity is per
// period: speeds are lengths per period, the acceleration the largest change
// of a step from one period to the next, the jerk the largest change of that
// change. Both path planners (the program's smoother and the interpolation
// library) plan their segments with it.
//
// A plan starts from a constant motion at the start speed and hands over to
// a constant motion at the end speed, so the joins count: the first step is
// within one jerk step of the start speed, the last within one jerk step of
// the end speed, and the acceleration and jerk across both joins stay within
// the limits. The steps add up to the length. When no such profile exists
// (an end speed that cannot be reached within the length, a cruise that
// cannot absorb its leftover without breaking the jerk) the segment is
// refused instead.

#include <vector>

namespace speedprofile {

// An S-shaped change of speed: n periods of rising acceleration, nc periods
// at the reached acceleration, n - 1 periods of falling acceleration, after
// which the acceleration is back at zero. The acceleration climbs by
// gain / (n (n + nc)) a period.
struct RampShape
{
    long n = 0;
    long nc = 0;
    bool valid = true;
    long ticks() const { return n > 0 ? 2 * n + nc - 1 : 0; }
};

// Shortest shape that changes the speed by |gain| within the acceleration
// and jerk; empty for a gain of zero; not valid for limits that are not
// positive and finite or when it would need an absurd number of periods.
RampShape minimalRamp(double gain, double accel, double jerk);

// Sum of the steps of a ramp of the shape from speed `from` to speed `to`.
double rampLength(const RampShape &shape, double from, double to);
// Sum of the steps of the shortest ramp between the two speeds.
double minimalRampLength(double from, double to, double accel, double jerk);

// Appends the steps of a ramp of the shape from `from` to `to`: speeding up
// the last step is `to`, slowing down the last step is one jerk step above
// `to` (the climb from `to` reversed); the acceleration rises from zero and
// falls back to zero across both joins.
void appendRamp(std::vector<double> &out, const RampShape &shape, double from, double to);

struct Segment
{
    double length = 0.0;
    double startSpeed = 0.0;
    double endSpeed = 0.0;
    double peak = 0.0;
    double accel = 0.0;
    double jerkUp = 0.0;   // jerk of the first ramp (and the cruise join)
    double jerkDown = 0.0; // jerk of the last ramp
};

// Highest cruise speed, between the larger end speed and the peak, whose two
// shortest ramps and two periods at that speed fit into the length; the
// larger end speed when even that does not fit.
double fitCruise(const Segment &seg);

// Plans the segment into `steps` (replacing what it held). Returns false and
// leaves `steps` empty when the segment is refused.
bool plan(const Segment &seg, std::vector<double> &steps);

// True when the steps keep every limit of the segment (to a relative 1e-9),
// joins included, and add up to its length.
bool keepsLimits(const Segment &seg, const std::vector<double> &steps);

// Highest speed, from `from` up to `peak`, that a segment of the length can
// end at when it starts at `from`: its shortest ramp and three periods at
// that speed fit into the length. At least `from` (capped at the peak).
double reachableSpeed(double from, double length, double peak, double accel, double jerk);

// No plan holds more periods than this.
constexpr double kMaxTicks = 1e7;

} // namespace speedprofile
