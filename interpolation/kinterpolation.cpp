#include "kinterpolation.h"

#include "kinterpolation_p.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vxinterp;

namespace {

// Beyond this many ticks (about five and a half hours of motion) no motion is
// planned.
constexpr double kMaxTicks = 2e7;

double clampTo(double v, double lo, double hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

struct EndMark
{
    double length;
    Point end;
};

double dist(const Point &a, const Point &b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

double dist2(const Point &a, const Point &b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

bool plannable(const KInterpolation &o)
{
    for (double v : {o.speedLimit, o.accelLimit, o.tolerance, o.halfTolerance, o.jerkFactor})
        if (!std::isfinite(v))
            return false;
    return o.speedLimit > 0.0 && o.accelLimit > 0.0;
}

double segmentDistance(const Point &p, const Point &a, const Point &b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0.0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

// What the ticks ask of the machine: the largest distance per tick, change
// of it and change of that, as vectors per second (squared, cubed), and the
// largest distance of a tick from the path. The ticks move forward along the
// path, so each is measured against a window of segments around the one the
// previous tick was nearest to, and against the whole path when that window
// holds nothing within the tolerance.
struct Demands
{
    double speed = 0.0, accel = 0.0, jerk = 0.0, deviation = 0.0;
};

Demands demandsOf(const Polyline &ticks, const Polyline &path, double tolerance)
{
    Demands d;
    const double T = kTick;
    size_t at = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const Point &p = ticks[i];
        if (i >= 1)
            d.speed = std::max(d.speed, dist(p, ticks[i - 1]) / T);
        if (i >= 2)
            d.accel = std::max(d.accel, std::hypot(p[0] - 2 * ticks[i - 1][0] + ticks[i - 2][0],
                                                   p[1] - 2 * ticks[i - 1][1] + ticks[i - 2][1])
                                            / (T * T));
        if (i >= 3)
            d.jerk = std::max(d.jerk,
                              std::hypot(p[0] - 3 * ticks[i - 1][0] + 3 * ticks[i - 2][0] - ticks[i - 3][0],
                                         p[1] - 3 * ticks[i - 1][1] + 3 * ticks[i - 2][1] - ticks[i - 3][1])
                                  / (T * T * T));
        double best = path.size() == 1 ? dist(p, path[0]) : std::numeric_limits<double>::max();
        const size_t lo = at > 50 ? at - 50 : 0, hi = std::min(path.size() - 1, at + 500);
        for (size_t k = lo; k < hi; ++k) {
            const double e = segmentDistance(p, path[k], path[k + 1]);
            if (e < best) {
                best = e;
                at = k;
            }
        }
        // Off the window (a tick that ran ahead of it, or one truly off the
        // path): the whole path decides.
        if (best > tolerance) {
            for (size_t k = 0; k + 1 < path.size(); ++k) {
                const double e = segmentDistance(p, path[k], path[k + 1]);
                if (e < best) {
                    best = e;
                    at = k;
                }
            }
        }
        d.deviation = std::max(d.deviation, best);
    }
    return d;
}

// The corner pass, both planning passes per piece and the final smoothing,
// with the limits and smoothing of the object given.
bool planJoined(const Polyline &joined, const KInterpolation &o, double tolerance, double reachScale, int finalPasses,
                Polyline *all)
{
    all->clear();
    for (const Polyline &piece : cornerPass(joined, tolerance, reachScale)) {
        const Polyline planned = interpolatePiece(presmoothPiece(piece, o), o);
        if (double(all->size() + planned.size()) > kMaxTicks)
            return false;
        all->insert(all->end(), planned.begin(), planned.end());
    }
    twicingSmooth(*all, finalPasses);
    return true;
}

} // namespace

KInterpolation::KInterpolation(double speed, double accel, double tol, double, double jerkArg)
    : speedLimit(speed)
    , accelLimit(accel)
    , tolerance(clampTo(tol, 0.01, 0.1))
    , halfTolerance(tolerance * 0.5)
    , jerkFactor(clampTo(accel / ((1000.0 / jerkArg) * 0.25) / 10.0, 1.0, 15.0))
{
}

KInterpolation &KInterpolation::operator=(const KInterpolation &other)
{
    speedLimit = other.speedLimit;
    accelLimit = other.accelLimit;
    tolerance = other.tolerance;
    halfTolerance = other.halfTolerance;
    jerkFactor = other.jerkFactor;
    return *this;
}

KInterpolation &KInterpolation::operator=(KInterpolation &&other)
{
    speedLimit = other.speedLimit;
    accelLimit = other.accelLimit;
    tolerance = other.tolerance;
    halfTolerance = other.halfTolerance;
    jerkFactor = other.jerkFactor;
    return *this;
}

std::vector<KInterpolation::Polyline> KInterpolation::solve(const std::vector<Polyline> &lines) const
{
    const bool cancel = false;
    return solve(lines, cancel);
}

std::vector<KInterpolation::Polyline> KInterpolation::solve(const std::vector<Polyline> &lines,
                                                            const bool &cancel) const
{
    if (!plannable(*this))
        return {};
    for (const Polyline &line : lines)
        for (const Point &p : line)
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
                return {};

    // Joining: the jump from one polyline's end to the next one's start
    // counts as length and becomes a segment of the joined path.
    Polyline joined;
    std::vector<EndMark> marks;
    double running = 0.0;
    for (const Polyline &line : lines) {
        if (line.empty())
            continue;
        if (joined.empty())
            joined.push_back(line.front());
        for (const Point &p : line) {
            const double d = dist(p, joined.back());
            if (d > 1e-6)
                joined.push_back(p);
            running += d;
        }
        marks.push_back({running, joined.back()});
    }
    if (joined.empty() || running < tolerance || !std::isfinite(running))
        return {};
    if ((running / speedLimit + 2.0 * speedLimit / accelLimit) / kTick > kMaxTicks)
        return {};
    marks.back().length = std::numeric_limits<double>::max();

    // The smoothing after each planning pass bends the planned ticks: it can
    // cut a corner beyond the tolerance and overshoot the speed, the
    // acceleration or the jerk the plan kept. The result is measured, and
    // where it asks too much the path is planned again, with less smoothing
    // and shorter corner roundings for a deviation and lower limits for the
    // rest, a few times at most.
    const double jerk = jerkFactor * 10000.0;
    KInterpolation trial(speedLimit, accelLimit, tolerance, 0.0, 1.0);
    trial = *this;
    const int finalPasses = 50;
    double reachScale = 1.0;
    Polyline all;
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!planJoined(joined, trial, tolerance, reachScale, finalPasses, &all))
            return {};
        if (all.empty())
            return {};
        const Demands d = demandsOf(all, joined, tolerance + 0.005);
        bool within = true;
        if (d.deviation > tolerance + 0.005) {
            within = false;
            trial.halfTolerance *= 0.5;
            reachScale *= 0.6;
        }
        if (d.jerk > jerk) {
            within = false;
            const double r = d.jerk / jerk;
            // The jerk of a turn grows with the cube of the speed.
            trial.jerkFactor /= r * 1.02;
            trial.speedLimit /= std::cbrt(r) * 1.01;
        }
        if (d.accel > accelLimit) {
            within = false;
            const double r = d.accel / accelLimit;
            trial.accelLimit /= r * 1.01;
            trial.speedLimit /= std::sqrt(r) * 1.005;
        }
        if (d.speed > speedLimit) {
            within = false;
            trial.speedLimit /= d.speed / speedLimit * 1.001;
        }
        if (within)
            break;
    }

    std::vector<Polyline> out;
    Polyline current{all.front()};
    size_t mark = 0;
    double travelled = 0.0;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        const Point &p = all[i], &q = all[i + 1];
        travelled += dist(p, q);
        if (mark < marks.size() && travelled > marks[mark].length - 1.0
            && dist2(q, marks[mark].end) > dist2(p, marks[mark].end)) {
            out.push_back(std::move(current));
            current.clear();
            ++mark;
        }
        current.push_back(q);
    }
    out.push_back(std::move(current));

    if (cancel)
        return {};
    return out;
}
