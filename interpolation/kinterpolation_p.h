#pragma once

// Inner routines of the interpolation library: the corner pass and point
// filters, the two planning passes over a piece, and the speed segment
// planner. Nothing here is exported.

#include "kinterpolation.h"

#include <vector>

namespace vxinterp {

using Point = KInterpolation::Point;
using Polyline = KInterpolation::Polyline;

constexpr double kTick = 0.001;

// Angle between b - a and c - b: 0 straight on, pi a full reversal; not a
// number for collinear points whose cosine ratio rounds above 1 or for a
// zero-length side, which every threshold then takes as straight.
double turnAngle(const Point &a, const Point &b, const Point &c);

// Splits the joined path at corners turning more than 2.8 rad and rounds
// those turning more than 0.2 rad within the tolerance. A reach scale below 1
// rounds over a shorter stretch (and with closer points) on both sides.
std::vector<Polyline> cornerPass(const Polyline &path, double tolerance, double reachScale = 1.0);

void movingAverageSmooth(Polyline &points, int passes);
void twicingSmooth(Polyline &points, int passes);
// Douglas-Peucker at 0.001.
void simplifyPolyline(Polyline &points);

// The two passes every piece goes through.
Polyline presmoothPiece(const Polyline &piece, const KInterpolation &object);
Polyline interpolatePiece(const Polyline &piece, const KInterpolation &object);

struct SpeedBreakpoint
{
    double speed = 0.0;
    double position = 0.0;
    double peakSpeed = 0.0;
    double accel = 0.0;
    double jerkFactorUp = 0.0;
    double jerkFactorDown = 0.0;
};

// One segment between two speed breakpoints, planned in ticks of 0.001 s;
// every value per tick. A plan keeps the peak, the acceleration and both
// jerks, also across its joins to the constant start and end speeds, and
// adds up to the length; a segment that cannot be planned so gets no ticks
// and is marked unreachable.
struct SpeedSegment
{
    double peakSpeed = 0.0;
    double accel = 0.0;
    double jerkUp = 0.0;
    double jerkDown = 0.0;
    double startSpeed = 0.0;
    double endSpeed = 0.0;
    std::vector<double> steps;
    bool unreachable = false;

    static SpeedSegment between(const SpeedBreakpoint &from, const SpeedBreakpoint &to);

    std::vector<double> accelerationSteps(double v0) const;
    std::vector<double> decelerationSteps(double v1) const;
    void fitPeakSpeed(double d);
    void plan(double d);
};

// Length of the shortest jerk-limited change of speed between v0 and v (per
// tick), the ramp the segment planner lays.
double sCurveDistance(double v0, double A, double J, double v);
// Highest speed up to peak that a segment of length d starting at vFrom can
// end at (per second).
double solveSCurveSpeed(double vFrom, double d, double peak, double accel, double jerkFactor, double tick);

} // namespace vxinterp
