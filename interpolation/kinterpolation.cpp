#include "kinterpolation.h"

#include "kinterpolation_p.h"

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

    Polyline all;
    for (const Polyline &piece : cornerPass(joined, tolerance)) {
        const Polyline planned = interpolatePiece(presmoothPiece(piece, *this), *this);
        if (double(all.size() + planned.size()) > kMaxTicks)
            return {};
        all.insert(all.end(), planned.begin(), planned.end());
    }
    if (all.empty())
        return {};
    twicingSmooth(all, 50);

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
