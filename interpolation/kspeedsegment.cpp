/*
 * Converts between the per-second values of breakpoints and the per-tick values of the
 * speedprofile functions, which do the ramp and cruise arithmetic. A segment is built from two
 * breakpoints, planned for its length, and then read through its steps or its unreachable mark.
 */
#include "kinterpolation_p.h"

#include "geometry/kspeedprofile.h"

#include <algorithm>
#include <cmath>

namespace vxinterp {

namespace {

speedprofile::Segment profileOf(const SpeedSegment &seg, double d)
{
    speedprofile::Segment p;
    p.length = d;
    p.startSpeed = seg.startSpeed;
    p.endSpeed = seg.endSpeed;
    p.peak = seg.peakSpeed;
    p.accel = seg.accel;
    p.jerkUp = seg.jerkUp;
    p.jerkDown = seg.jerkDown;
    return p;
}

} // namespace

// Limits come from the end breakpoint, the start gives its speed alone. An acceleration of 1500
// becomes 0.0015 per tick squared, a jerk factor of 4 becomes 4e-5 per tick cubed.
SpeedSegment SpeedSegment::between(const SpeedBreakpoint &from, const SpeedBreakpoint &to)
{
    SpeedSegment seg;
    seg.peakSpeed = to.peakSpeed * kTick;
    seg.accel = to.accel * kTick * kTick;
    seg.jerkUp = to.jerkFactorUp * 10000.0 * kTick * kTick * kTick;
    seg.jerkDown = to.jerkFactorDown * 10000.0 * kTick * kTick * kTick;
    seg.startSpeed = from.speed * kTick;
    seg.endSpeed = to.speed * kTick;
    return seg;
}

std::vector<double> SpeedSegment::accelerationSteps(double v0) const
{
    std::vector<double> out;
    // At or above the peak there is nothing to ramp, and the result is empty.
    if (!(peakSpeed - v0 > 0.0))
        return out;
    const speedprofile::RampShape r = speedprofile::minimalRamp(peakSpeed - v0, accel, jerkUp);
    if (r.valid)
        speedprofile::appendRamp(out, r, v0, peakSpeed);
    return out;
}

std::vector<double> SpeedSegment::decelerationSteps(double v1) const
{
    std::vector<double> out;
    if (!(peakSpeed - v1 > 0.0))
        return out;
    const speedprofile::RampShape r = speedprofile::minimalRamp(peakSpeed - v1, accel, jerkDown);
    if (r.valid)
        speedprofile::appendRamp(out, r, peakSpeed, v1);
    return out;
}

void SpeedSegment::fitPeakSpeed(double d)
{
    // Without headroom above both end speeds the peak stays as it is.
    if (peakSpeed > std::max(startSpeed, endSpeed))
        peakSpeed = speedprofile::fitCruise(profileOf(*this, d));
}

void SpeedSegment::plan(double d)
{
    unreachable = !speedprofile::plan(profileOf(*this, d), steps);
}

double sCurveDistance(double v0, double A, double J, double v)
{
    if (!(v - v0 > 0.0))
        return 0.0;
    return speedprofile::minimalRampLength(v, v0, A, J);
}

double solveSCurveSpeed(double vFrom, double d, double peak, double accel, double jerkFactor, double tick)
{
    // Without distance or headroom the speed cannot rise: the start speed is returned, or the peak
    // where that is lower.
    if (!(d > 0.0) || !(peak > vFrom))
        return std::min(vFrom, peak);
    return speedprofile::reachableSpeed(vFrom * tick, d, peak * tick, accel * tick * tick,
                                        jerkFactor * 10000.0 * tick * tick * tick)
           / tick;
}

} // namespace vxinterp
