#pragma once

// PC-side path smoothing: polylines become a trajectory sampled once per
// period, with rounded corners, a speed profile within the speed,
// acceleration, curvature and jerk limits, and a final jerk filter.

#include <QPointF>

#include <atomic>
#include <vector>

class spline;

using KPolyline = std::vector<QPointF>;

class KPathSmoother
{
public:
    // speed, acceleration, corner precision (clamped 0.01..0.3), curve
    // precision (clamped 0.005..0.1), jerk factor (clamped 1..20, then times
    // sqrt(acceleration / 500)) and the sampling period in seconds.
    KPathSmoother(double speed, double acceleration, double cornerPrecision, double curvePrecision, double factor,
                  double period);

    // False when a value is not finite or the speed, acceleration or period is
    // not positive: such a smoother solves nothing.
    bool isValid() const;

    // One sampled sequence per non-empty input polyline; empty when cancel is
    // set, the input is degenerate or the smoother is not valid. The result
    // never exceeds the speed, acceleration and jerk limits below: where the
    // filtered profile would, the path is planned again at a lower speed.
    std::vector<KPolyline> solve(const std::vector<KPolyline> &lines, const bool &cancel) const;

    KPolyline planPiece(const KPolyline &piece) const;

    // Limits every sample of a solve result keeps, per axis: |first
    // difference| / T (over both axes), |second difference| / T^2 and
    // |third difference| / T^3.
    // |first difference| / T never exceeds speedLimit().
    double speedLimit() const { return 1.005 * m_speed; }
    double accelerationLimit() const { return 1.5 * m_acceleration; }
    double jerkLimit() const { return 1.05 * 10000.0 * m_jerkFactor; }

    double speed() const { return m_speed; }
    double acceleration() const { return m_acceleration; }
    double cornerTolerance() const { return m_cornerTolerance; }
    double curveTolerance() const { return m_curveTolerance; }
    double jerkFactor() const { return m_jerkFactor; }
    double period() const { return m_period; }

    static std::atomic<double> samplePeriod;

private:
    std::vector<KPolyline> solveOnce(const std::vector<KPolyline> &lines) const;

    double m_speed;
    double m_acceleration;
    double m_cornerTolerance;
    double m_curveTolerance;
    double m_jerkFactor;
    double m_period;
};

// Angle in radians (0 straight on, pi a reversal) between p0->p1 and p1->p2;
// 0 when either side is shorter than 1e-6.
double turnAngle(const QPointF &p0, const QPointF &p1, const QPointF &p2);
double parametricCurvature(const spline &x, const spline &y, double s, double h);
// Distance from a corner of turning angle e at which its rounding starts.
double cornerCutDistance(double cornerTolerance, double e);
// Highest speed at a point of curvature kappa under the speed, acceleration
// and jerk-factor limits.
double curvatureSpeedLimit(double speed, double acceleration, double jerkFactor, double kappa);

// Clip second differences to 1.5 a T^2 and third differences to the jerk
// limit, spreading the excess over neighbours; returns how far each point
// moved.
void limitAcceleration(std::vector<QPointF> &points, const KPathSmoother &smoother);
std::vector<double> limitJerk(std::vector<QPointF> &points, const KPathSmoother &smoother, bool markEdges);
// Weight of the inner entries of the jerk kernel (1094/1015).
double jerkKernelWeight();

// Steps of one period each between two speed breakpoints, every value per
// period. A plan keeps the peak, the largest increment and the jerk steps,
// also across its joins to the constant start and end speeds, and its steps
// add up to the length; a segment that cannot be planned so (its end speed
// cannot be reached within the length, say) gets no steps and is marked
// unreachable.
struct SpeedSegment
{
    double peakStep = 0.0;
    double maxIncrement = 0.0;
    double accJerkStep = 0.0;
    double decJerkStep = 0.0;
    double startStep = 0.0;
    double endStep = 0.0;
    std::vector<double> steps;
    bool unreachable = false;

    // The shortest ramp from fromStep up to the peak within the increment
    // and the jerk step; its sum.
    std::vector<double> rampSteps(double fromStep, double jerkStep) const;
    double rampLength(double fromStep, double jerkStep) const;
    // Lowers the peak until both ramps and two peak steps fit the length.
    void fitPeakSpeed(double length);
    void plan(double length);
};

// Highest speed up to peakSpeed that a segment of the length starting at
// fromSpeed can end at (the segment planner's own ramps); physical units.
double peakSpeedForLength(double fromSpeed, double length, double peakSpeed, double acceleration, double jerkFactor,
                          double period);

// Largest distance between consecutive samples.
double maxSampledStep(const std::vector<QPointF> &pts);
// Largest |second difference| / T^2 and |third difference| / T^3 of a sampled
// sequence, per coordinate.
double maxSampledAcceleration(const std::vector<QPointF> &pts, double period);
double maxSampledJerk(const std::vector<QPointF> &pts, double period);
