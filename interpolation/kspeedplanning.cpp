/*
 * Turns one piece of path into positions along it, in two passes that share their steps. Arc
 * length is tabulated, cubic splines give the curvature and from it a speed bound per point, and
 * breakpoints go where that bound is low or changes quickly. The breakpoints are settled on local
 * minima and their speeds lowered until the segment planner accepts the segments, whose ticks are
 * then read back as points. The first pass uses fixed limits, then smooths and thins its points;
 * the second takes such points, applies the limits of the object and replans where the sampled
 * jerk is too high.
 */
#include "kinterpolation_p.h"

#include "geometry/kspline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vxinterp {

namespace {

// Presmoothing pass: fixed moderate limits.
constexpr double kPreSpeed = 200.0;
// Bounds the speed in a curve by sqrt(1500 / curvature): a radius of 6 gives sqrt(9000), about 95
// units per second, and from a radius of about 26.7 on kPreSpeed is the lower bound.
constexpr double kPreAccel = 1500.0;
// A jerk factor, not a jerk: SpeedSegment::between multiplies it by 10 000, so 4 means 40 000
// units per second cubed.
constexpr double kPreJerk = 4.0;

// Parallel columns of equal length: arc length S and the point found there. S starts at 0 and
// grows by at least 1e-6 per entry; the binary searches depend on that order.
struct Table
{
    std::vector<double> S, X, Y;
    size_t size() const { return S.size(); }
};

// Distances are taken from the last point kept, not the last one read, so a run of tiny steps adds
// up until it counts. The points (0,0), (0,0), (3,4) give S = 0, 5.
Table arcLengthTable(const Polyline &piece)
{
    Table t;
    for (const Point &p : piece) {
        if (t.S.empty()) {
            t.S.push_back(0.0);
        } else {
            const double d = std::hypot(p[0] - t.X.back(), p[1] - t.Y.back());
            // Written as a negation so that a distance that is not a number is dropped as well.
            if (!(d >= 1e-6))
                continue;
            t.S.push_back(t.S.back() + d);
        }
        t.X.push_back(p[0]);
        t.Y.push_back(p[1]);
    }
    return t;
}

// Returns the table size when s lies beyond the last entry, so callers have to test the index
// before using it.
size_t firstAtOrAfter(const Table &t, double s)
{
    return size_t(std::lower_bound(t.S.begin(), t.S.end(), s) - t.S.begin());
}

// Reciprocal of the radius at arc length s. Where both first derivatives vanish the quotient is
// 0/0, and the callers' test against 1e-6 then takes the point as straight.
double curvature(const spline &X, const spline &Y, double s)
{
    const double x1 = X.derivative(1, s), y1 = Y.derivative(1, s);
    const double x2 = X.derivative(2, s), y2 = Y.derivative(2, s);
    return std::fabs((x1 * y2 - y1 * x2) / std::pow(x1 * x1 + y1 * y1, 1.5));
}

// Peak, acceleration and jerk factors stored in a breakpoint belong to the segment that ends
// there, because SpeedSegment::between reads them from its second argument.
SpeedBreakpoint breakpoint(double speed, double position, double peak, double accel, double jerk)
{
    SpeedBreakpoint b;
    b.speed = speed;
    b.position = position;
    b.peakSpeed = peak;
    b.accel = accel;
    b.jerkFactorUp = jerk;
    b.jerkFactorDown = jerk;
    return b;
}

// Moves every breakpoint to the slowest entry within a tenth of its speed
// around it, then drops breakpoints that landed on one place, until none do.
void settle(std::vector<SpeedBreakpoint> &B, const Table &t, const std::vector<double> &V)
{
    for (;;) {
        for (SpeedBreakpoint &b : B) {
            // Copies, so that the window stays centred on the old place while b moves: speed 50 at
            // position 20 searches 15 to 25. An inner breakpoint with an end of the piece in its
            // window finds speed 0 there and merges with that end.
            const double v = b.speed, p = b.position;
            const size_t from = size_t(std::lower_bound(t.S.begin(), t.S.end(), p - 0.1 * v) - t.S.begin());
            for (size_t j = from; j < t.size(); ++j) {
                if (t.S[j] > p + 0.1 * v)
                    break;
                if (V[j] < b.speed) {
                    b.speed = V[j];
                    b.position = t.S[j];
                }
            }
        }
        std::stable_sort(B.begin(), B.end(), [](const SpeedBreakpoint &l, const SpeedBreakpoint &r) {
            return l.position < r.position;
        });
        const size_t before = B.size();
        B.erase(std::unique(B.begin(), B.end(),
                            [](const SpeedBreakpoint &l, const SpeedBreakpoint &r) {
                                // Exact comparison works because positions are copied from the
                                // table. Which duplicate survives makes no difference: at this
                                // stage they agree in all their values.
                                return l.position == r.position;
                            }),
                B.end());
        if (B.size() == before)
            return;
    }
}

// The forward sweep limits each inner speed to what can be reached from the breakpoint before it;
// the backward sweep treats braking as acceleration seen from the far end. Speeds only go down,
// and the first and last breakpoint are not touched. B must hold at least both ends.
void speedPasses(std::vector<SpeedBreakpoint> &B)
{
    for (size_t j = 1; j + 1 < B.size(); ++j)
        B[j].speed = std::min(B[j].speed, solveSCurveSpeed(B[j - 1].speed, B[j].position - B[j - 1].position,
                                                           B[j].peakSpeed, B[j].accel,
                                                           std::min(B[j].jerkFactorUp, B[j].jerkFactorDown), kTick));
    for (size_t j = B.size() - 1; j >= 2; --j)
        B[j - 1].speed = std::min(B[j - 1].speed,
                                  solveSCurveSpeed(B[j].speed, B[j].position - B[j - 1].position, B[j].peakSpeed,
                                                   B[j].accel, std::min(B[j].jerkFactorUp, B[j].jerkFactorDown),
                                                   kTick));
}

// The speed passes bound each speed by one neighbour at a time; a segment
// whose end speed still cannot be reached from its start (or its start not
// brought down to its end) is refused by the segment planner. Its faster
// inner end comes down, and the passes run again, until every segment
// plans; as a last resort every inner breakpoint is at rest.
void makePlannable(std::vector<SpeedBreakpoint> &B)
{
    const size_t n = B.size();
    for (int round = 0; round < 60; ++round) {
        bool refused = false;
        for (size_t k = 1; k < n; ++k) {
            SpeedSegment seg = SpeedSegment::between(B[k - 1], B[k]);
            seg.plan(B[k].position - B[k - 1].position);
            if (!seg.unreachable)
                continue;
            refused = true;
            // The last breakpoint is never the one lowered, and in the first segment the inner end
            // gives way, since the start is already at rest. Elsewhere the faster end gives way.
            const bool lowerEnd = k + 1 < n && (B[k].speed >= B[k - 1].speed || k == 1);
            double &v = lowerEnd ? B[k].speed : B[k - 1].speed;
            // Cuts by 30 percent, 100 to 70 to 49, and snaps to rest at 1e-3 or below so that the
            // shrinking comes to an end.
            v = v > 1e-3 ? v * 0.7 : 0.0;
        }
        if (!refused)
            return;
        speedPasses(B);
    }
    for (size_t k = 1; k + 1 < n; ++k)
        B[k].speed = 0.0;
}

// Running sum of the tick steps, starting at arc length 0. A refused segment adds no ticks and
// would shift what follows it, so makePlannable has to run first.
std::vector<double> plannedPositions(const std::vector<SpeedBreakpoint> &B)
{
    std::vector<double> T{0.0};
    for (size_t k = 1; k < B.size(); ++k) {
        SpeedSegment seg = SpeedSegment::between(B[k - 1], B[k]);
        seg.plan(B[k].position - B[k - 1].position);
        for (double st : seg.steps)
            T.push_back(T.back() + st);
    }
    return T;
}

// Compares per axis: (3, -4) gives 4, not the length 5.
double maxAbs(const Point &p)
{
    return std::max(std::fabs(p[0]), std::fabs(p[1]));
}

Polyline sampleByTime(const KInterpolation &o, const spline &X, const spline &Y, std::vector<SpeedBreakpoint> &B,
                      const Table &t)
{
    // Accepted jerk per tick cubed, looser than the planned one: a jerk factor of 4 gives 6.8 x 10
    // 000 x 1e-9 = 6.8e-5, against 4e-5 in the plan.
    const double q = (o.jerkFactor * 1.2 + 2.0) * 10000.0 * kTick * kTick * kTick;
    const double jf8 = o.jerkFactor * 0.8;
    makePlannable(B);
    for (int pass = 0; pass < 30; ++pass) {
        bool converged = true;
        for (size_t k = 1; k < B.size(); ++k) {
            SpeedSegment seg = SpeedSegment::between(B[k - 1], B[k]);
            seg.plan(B[k].position - B[k - 1].position);
            Polyline P;
            P.reserve(seg.steps.size());
            double w = B[k - 1].position;
            for (double st : seg.steps) {
                w += st;
                P.push_back({X.value(w), Y.value(w)});
            }
            const size_t m = P.size();
            if (m < 2)
                continue;
            // Smooths a throwaway copy to judge the jerk that remains after smoothing; the points
            // returned are sampled afresh from the splines.
            movingAverageSmooth(P, 20);
            std::vector<Point> D1(m), D2(m), D3(m);
            // Repeats the first step, so that a segment entered at speed does not show a false
            // jump from standstill.
            D1[0] = {P[1][0] - P[0][0], P[1][1] - P[0][1]};
            for (size_t i = 1; i < m; ++i)
                D1[i] = {P[i][0] - P[i - 1][0], P[i][1] - P[i - 1][1]};
            D2[0] = {0.0, 0.0};
            for (size_t i = 1; i < m; ++i)
                D2[i] = {D1[i][0] - D1[i - 1][0], D1[i][1] - D1[i - 1][1]};
            D3[0] = {0.0, 0.0};
            for (size_t i = 1; i < m; ++i)
                D3[i] = {D2[i][0] - D2[i - 1][0], D2[i][1] - D2[i - 1][1]};
            size_t best = 1;
            if (m > 3) {
                double top = -1.0;
                for (size_t i = 1; i + 1 < m; ++i) {
                    if (maxAbs(D3[i]) > top) {
                        top = maxAbs(D3[i]);
                        best = i;
                    }
                }
            }
            if (!(maxAbs(D3[best]) > q))
                continue;
            bool changed = false;
            // A peak within ten ticks of an end is blamed on the speed at that breakpoint, which
            // loses a tenth. The bound of 2 keeps the resting ends of the piece out of this.
            if (best < 10 && B[k - 1].speed > 2.0) {
                B[k - 1].speed *= 0.9;
                changed = true;
            } else if (m >= 10 && best > m - 10 && B[k].speed > 2.0) {
                B[k].speed *= 0.9;
                changed = true;
            } else if (80 < best && best + 80 < m) {
                // A peak more than 80 ticks from both ends splits the segment there, at 80 percent
                // of the local speed: a step of 0.1 per tick gives 0.1 x 0.8 / 0.001 = 80 per
                // second. The copy carries over the peak and acceleration of the segment being
                // split.
                SpeedBreakpoint nb = B[k];
                nb.speed = std::hypot(D1[best][0], D1[best][1]) * 0.8 / kTick;
                nb.jerkFactorUp = nb.jerkFactorDown = jf8;
                double along = 0.0;
                for (size_t i = 0; i < best; ++i)
                    along += seg.steps[i];
                nb.position = B[k - 1].position + along;
                B[k - 1].jerkFactorDown = jf8;
                B[k].jerkFactorUp = jf8;
                B.insert(B.begin() + long(k), nb);
                changed = true;
                --k; // the new, shorter segment k is examined again
            } else if (best >= 100) {
                // A late peak is put down to braking, an earlier one to speeding up; the matching
                // jerk factor drops by 30 percent, 4 to 2.8, until it is at 0.1 or below.
                if (B[k].jerkFactorDown > 0.1) {
                    B[k].jerkFactorDown *= 0.7;
                    changed = true;
                }
            } else if (B[k].jerkFactorUp > 0.1) {
                B[k].jerkFactorUp *= 0.7;
                changed = true;
            }
            if (changed)
                converged = false;
        }
        // Lowered speeds and new breakpoints can make neighbouring segments unreachable, so both
        // are restored before the next pass measures or the final ticks are laid.
        speedPasses(B);
        makePlannable(B);
        if (converged)
            break;
    }
    std::vector<double> T = plannedPositions(B);
    // The running sum can miss the end by rounding; the repeated last position closes the piece
    // exactly on its end, at rest.
    T.insert(T.end(), 3, t.S.back());
    Polyline out;
    out.reserve(T.size());
    for (double s : T)
        out.push_back({X.value(s), Y.value(s)});
    return out;
}

} // namespace

Polyline presmoothPiece(const Polyline &piece, const KInterpolation &o)
{
    const Table t = arcLengthTable(piece);
    const size_t n = t.size();
    if (n < 2)
        return piece.empty() ? Polyline() : Polyline{piece.front()};
    spline X, Y;
    X.setPoints(t.S, t.X, spline::Cubic);
    Y.setPoints(t.S, t.Y, spline::Cubic);
    // The entries at both ends stay 0: a piece starts and stops at rest.
    std::vector<double> V(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double k = curvature(X, Y, t.S[i]);
        V[i] = k > 1e-6 ? std::min(kPreSpeed, std::sqrt(kPreAccel / k)) : kPreSpeed;
    }
    std::vector<SpeedBreakpoint> B{breakpoint(0.0, 0.0, kPreSpeed, kPreAccel, kPreJerk)};
    for (size_t i = 1; i + 1 < n; ++i) {
        // The permitted change of speed grows with the distance between points: over 0.5 the bound
        // is 75, so a jump of 9 (81) sets a breakpoint and one of 8 (64) does not.
        const double dv = V[i] - V[i - 1];
        if (V[i] < 3.0 || dv * dv > (t.S[i] - t.S[i - 1]) * 150.0)
            B.push_back(breakpoint(V[i], t.S[i], kPreSpeed, kPreAccel, kPreJerk));
    }
    B.push_back(breakpoint(0.0, t.S[n - 1], kPreSpeed, kPreAccel, kPreJerk));
    settle(B, t, V);
    for (size_t k = 0; k + 1 < B.size(); ++k) {
        double M = 0.0;
        // Leaves out 0.5 at both ends, where the slow points of the breakpoints themselves lie.
        // The highest bound in between becomes the peak of the segment, and neither end may exceed
        // it.
        for (size_t j = firstAtOrAfter(t, B[k].position + 0.5); j < n && t.S[j] <= B[k + 1].position - 0.5; ++j)
            M = std::max(M, V[j]);
        if (M == 0.0)
            M = kPreSpeed;
        B[k + 1].peakSpeed = M;
        B[k].speed = std::min(B[k].speed, M);
        B[k + 1].speed = std::min(B[k + 1].speed, M);
    }
    // The cubic form served for the curvature; positions are read from straight chords, so the
    // sampling itself cannot swing away from the points.
    X.setPoints(t.S, t.X, spline::Linear);
    Y.setPoints(t.S, t.Y, spline::Linear);
    makePlannable(B);
    std::vector<double> T = plannedPositions(B);
    T.push_back(t.S[n - 1]);
    Polyline points;
    points.reserve(T.size());
    for (double s : T)
        points.push_back({X.value(s), Y.value(s)});
    // The number of passes follows the tolerance: a halfTolerance of 0.05 gives 250 passes, and 0
    // switches the smoothing off.
    twicingSmooth(points, int(o.halfTolerance * 5000.0));
    simplifyPolyline(points);
    return points;
}

Polyline interpolatePiece(const Polyline &piece, const KInterpolation &o)
{
    const Table t = arcLengthTable(piece);
    const size_t n = t.size();
    if (n < 2)
        return piece.empty() ? Polyline() : Polyline{piece.front()};
    const double J = o.jerkFactor * 10000.0;
    spline X, Y;
    X.setPoints(t.S, t.X, spline::Cubic);
    Y.setPoints(t.S, t.Y, spline::Cubic);
    std::vector<double> V(n, 0.0), kappa(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        kappa[i] = curvature(X, Y, t.S[i]);
        // Curvature caps the acceleration through the jerk first, then the speed. With curvature
        // 0.25, J = 40 000 and accelLimit 1000: sqrt(160 000) = 400 is the lower acceleration, and
        // sqrt(400 / 0.25) = 40 is the speed.
        V[i] = kappa[i] > 1e-6
                   ? std::min(o.speedLimit, std::sqrt(std::min(o.accelLimit, std::sqrt(J / kappa[i])) / kappa[i]))
                   : o.speedLimit;
    }
    std::vector<SpeedBreakpoint> B{breakpoint(0.0, 0.0, o.speedLimit, o.accelLimit, o.jerkFactor)};
    for (size_t i = 1; i + 1 < n; ++i) {
        const double dv = V[i] - V[i - 1];
        if (V[i] < 3.0 || dv * dv > (t.S[i] - t.S[i - 1]) * (o.accelLimit * 0.1))
            B.push_back(breakpoint(V[i], t.S[i], o.speedLimit, o.accelLimit, o.jerkFactor));
    }
    B.push_back(breakpoint(0.0, t.S[n - 1], o.speedLimit, o.accelLimit, o.jerkFactor));
    settle(B, t, V);
    for (size_t k = 1; k < B.size(); ++k) {
        double u = 0.0, top = 0.0;
        // Only curved points count, at 70 percent of the acceleration; a segment without such
        // points may run at the full speed limit.
        for (size_t j = firstAtOrAfter(t, B[k - 1].position + 0.5); j < n && t.S[j] <= B[k].position - 0.5; ++j) {
            if (kappa[j] > 1e-6) {
                u = std::max(u, std::min(o.speedLimit, std::sqrt(0.7 * o.accelLimit / kappa[j])));
                top = std::max(top, std::sqrt(J / kappa[j]));
            }
        }
        if (u == 0.0)
            u = o.speedLimit;
        B[k].peakSpeed = u;
        // A segment held back by curves gets gentler ramps, leaving part of the limits to the
        // turning. The next segment's upward jerk drops too, so with two such segments in a row
        // the second has 0.8 x 0.8 = 0.64 upwards but 0.8 downwards.
        if (5.0 < u && u < o.speedLimit) {
            B[k].jerkFactorUp *= 0.8;
            B[k].jerkFactorDown *= 0.8;
            if (k + 1 < B.size())
                B[k + 1].jerkFactorUp *= 0.8;
            B[k].accel = std::min(top, 0.7 * o.accelLimit);
        }
        B[k - 1].speed = std::min(B[k - 1].speed, u);
        B[k].speed = std::min(B[k].speed, u);
    }
    X.setPoints(t.S, t.X, spline::Linear);
    Y.setPoints(t.S, t.Y, spline::Linear);
    return sampleByTime(o, X, Y, B, t);
}

} // namespace vxinterp
