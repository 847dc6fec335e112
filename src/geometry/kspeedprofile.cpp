#include "kspeedprofile.h"

#include <algorithm>
#include <cmath>

namespace speedprofile {

namespace {

constexpr double kSlack = 1e-9;

bool positiveFinite(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// Whole periods needed for x, not counting a rounding error as one more.
double ticksFor(double x)
{
    return std::ceil(x * (1.0 - 1e-12));
}

// Sum of the cumulative fractions of a shape: a ramp of K periods from u by
// gain G has the steps u + G f_i and their sum K u + G F.
double fractionSum(const RampShape &r)
{
    if (r.n <= 0)
        return 0.0;
    const double n = double(r.n), nc = double(r.nc);
    const double rising = n * (n + 1.0) * (n + 2.0) / 6.0;
    const double v1 = n * (n + 1.0) / 2.0;
    const double level = nc * v1 + n * nc * (nc + 1.0) / 2.0;
    const double v2 = v1 + n * nc;
    // n - 1 periods of falling acceleration reach the gain.
    const double falling = (n - 1.0) * v2 + n * (n - 1.0) * n / 2.0 - (n - 1.0) * n * (n + 1.0) / 6.0;
    return (rising + level + falling) / (n * n + n * nc);
}

// The cumulative fractions of a shape, in order, the last one 1.
void fractions(const RampShape &r, std::vector<double> &f)
{
    f.clear();
    if (r.n <= 0)
        return;
    const double g = double(r.n) * double(r.n + r.nc);
    double a = 0.0, cum = 0.0;
    for (long i = 0; i < r.n; ++i) {
        a += 1.0;
        cum += a;
        f.push_back(cum / g);
    }
    for (long i = 0; i < r.nc; ++i) {
        cum += a;
        f.push_back(cum / g);
    }
    for (long i = 1; i < r.n; ++i) {
        a -= 1.0;
        cum += a;
        f.push_back(cum / g);
    }
    f.back() = 1.0;
}

bool within(double value, double limit)
{
    return std::fabs(value) <= limit * (1.0 + kSlack) + 1e-300;
}

} // namespace

RampShape minimalRamp(double gain, double accel, double jerk)
{
    RampShape r;
    const double g = std::fabs(gain);
    if (!positiveFinite(accel) || !positiveFinite(jerk) || !std::isfinite(g)) {
        r.valid = false;
        return r;
    }
    if (g == 0.0)
        return r;
    // Triangular: the acceleration rises and falls without a level part.
    const double nt = std::max(1.0, ticksFor(std::max(std::sqrt(g / jerk), g / accel)));
    double bestTicks = 2.0 * nt, bestN = nt, bestNc = 0.0;
    // With a level part at (close to) the full acceleration.
    const double ratio = accel / jerk;
    for (double n : {std::floor(ratio), std::ceil(ratio)}) {
        if (!(n >= 1.0) || !(n < kMaxTicks))
            continue;
        const double nc = std::max({0.0, ticksFor(g / accel - n), ticksFor(g / (jerk * n) - n)});
        if (2.0 * n + nc < bestTicks) {
            bestTicks = 2.0 * n + nc;
            bestN = n;
            bestNc = nc;
        }
    }
    if (!(bestTicks < kMaxTicks)) {
        r.valid = false;
        return r;
    }
    r.n = long(bestN);
    r.nc = long(bestNc);
    return r;
}

double rampLength(const RampShape &shape, double from, double to)
{
    // Up or down, a ramp covers the same distance: the steps of a ramp down
    // are those of the ramp up between the same speeds, in reverse.
    const double lo = std::min(from, to), hi = std::max(from, to);
    return double(shape.ticks()) * lo + (hi - lo) * fractionSum(shape);
}

double minimalRampLength(double from, double to, double accel, double jerk)
{
    const RampShape r = minimalRamp(to - from, accel, jerk);
    if (!r.valid)
        return HUGE_VAL;
    return rampLength(r, from, to);
}

void appendRamp(std::vector<double> &out, const RampShape &r, double from, double to)
{
    std::vector<double> f;
    fractions(r, f);
    // Speeding up, the step climbs from `from` and ends on `to`; slowing
    // down, the steps are those of the climb from `to` to `from` in reverse,
    // so that the last one is a jerk step above `to`, as the first of a climb
    // is above its start.
    if (to >= from) {
        for (double e : f)
            out.push_back(e == 1.0 ? to : from + (to - from) * e);
    } else {
        for (size_t i = f.size(); i-- > 0;)
            out.push_back(f[i] == 1.0 ? from : to + (from - to) * f[i]);
    }
}

double fitCruise(const Segment &seg)
{
    const double lo0 = std::max(seg.startSpeed, seg.endSpeed);
    auto need = [&](double c) {
        return minimalRampLength(seg.startSpeed, c, seg.accel, seg.jerkUp)
               + minimalRampLength(c, seg.endSpeed, seg.accel, seg.jerkDown) + 2.0 * c;
    };
    if (need(seg.peak) <= seg.length)
        return seg.peak;
    if (!(need(lo0) <= seg.length))
        return lo0;
    double lo = lo0, hi = seg.peak;
    for (int it = 0; it < 100 && hi - lo > 1e-9 * hi; ++it) {
        const double mid = (lo + hi) / 2.0;
        if (need(mid) <= seg.length)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

bool keepsLimits(const Segment &seg, const std::vector<double> &steps)
{
    if (steps.empty())
        return false;
    const double jerk = std::max(seg.jerkUp, seg.jerkDown);
    double prev = seg.startSpeed, prevInc = 0.0, sum = 0.0;
    auto check = [&](double next) {
        const double inc = next - prev;
        if (!within(inc, seg.accel) || !within(inc - prevInc, jerk))
            return false;
        prev = next;
        prevInc = inc;
        return true;
    };
    for (double s : steps) {
        if (!std::isfinite(s) || s < -1e-15 || s > seg.peak * (1.0 + kSlack))
            return false;
        if (!check(s))
            return false;
        sum += s;
    }
    // Handing over to the constant end speed, which keeps that speed.
    if (!check(seg.endSpeed) || !check(seg.endSpeed))
        return false;
    return std::fabs(sum - seg.length) <= 1e-9 * std::max(seg.length, 1e-9);
}

bool plan(const Segment &seg, std::vector<double> &steps)
{
    steps.clear();
    const double v0 = seg.startSpeed, v1 = seg.endSpeed, L = seg.length;
    if (!positiveFinite(L) || !positiveFinite(seg.peak) || !positiveFinite(seg.accel) || !positiveFinite(seg.jerkUp)
        || !positiveFinite(seg.jerkDown) || !std::isfinite(v0) || !std::isfinite(v1) || v0 < 0.0 || v1 < 0.0)
        return false;
    // A start or end above the peak cannot be held to it.
    if (v0 > seg.peak * (1.0 + kSlack) || v1 > seg.peak * (1.0 + kSlack))
        return false;
    // A motion of more periods than any path needs is not planned.
    if (L / std::max(seg.peak, 1e-300) > kMaxTicks)
        return false;
    const double c0 = fitCruise(seg);
    const RampShape up0 = minimalRamp(c0 - v0, seg.accel, seg.jerkUp);
    const RampShape down0 = minimalRamp(c0 - v1, seg.accel, seg.jerkDown);
    if (!up0.valid || !down0.valid)
        return false;
    const double rest = L - rampLength(up0, v0, c0) - rampLength(down0, c0, v1);
    const double m0 = rest > 0.0 && c0 > 0.0 ? std::floor(rest / c0) : 0.0;
    if (!(m0 < kMaxTicks))
        return false;
    // The cruise count with the leftover spread over every step: one more
    // period lowers the cruise (and the ramps with it), one fewer raises it.
    // Both ramps are shaped for the speeds they end up joining, which the
    // solved cruise speed may move a little.
    std::vector<double> trial;
    for (double m : {m0 + 1.0, m0, m0 + 2.0, m0 - 1.0, 0.0}) {
        if (m < 0.0)
            continue;
        RampShape up = up0, down = down0;
        for (int round = 0; round < 4; ++round) {
            // Both ramps cover (ticks x the lower speed + gain x fraction
            // sum); which speed is the lower depends on the cruise speed,
            // so the cruise speed is solved for each side of the ends.
            double c = -1.0;
            for (int side = 0; side < 4 && c < 0.0; ++side) {
                const bool upAbove = side & 1, downAbove = side & 2;
                const double fu = fractionSum(up), fd = fractionSum(down);
                const double ku = double(up.ticks()), kd = double(down.ticks());
                // Sum = a + b c for the cruise speed c.
                double a = 0.0, b = m;
                if (upAbove) {
                    a += ku * v0 - v0 * fu;
                    b += fu;
                } else {
                    a += v0 * fu;
                    b += ku - fu;
                }
                if (downAbove) {
                    a += kd * v1 - v1 * fd;
                    b += fd;
                } else {
                    a += v1 * fd;
                    b += kd - fd;
                }
                if (!(b > 0.0))
                    continue;
                const double cs = (L - a) / b;
                if ((cs >= v0) == upAbove && (cs >= v1) == downAbove)
                    c = cs;
            }
            if (!std::isfinite(c) || c < 0.0)
                break;
            trial.clear();
            trial.reserve(size_t(up.ticks() + m + down.ticks()));
            appendRamp(trial, up, v0, c);
            trial.insert(trial.end(), size_t(m), c);
            appendRamp(trial, down, c, v1);
            if (keepsLimits(seg, trial)) {
                steps.swap(trial);
                return true;
            }
            const RampShape nu = minimalRamp(c - v0, seg.accel, seg.jerkUp);
            const RampShape nd = minimalRamp(c - v1, seg.accel, seg.jerkDown);
            if (!nu.valid || !nd.valid)
                break;
            const RampShape wu{std::max(nu.n, up.n), std::max(nu.nc, up.nc), true};
            const RampShape wd{std::max(nd.n, down.n), std::max(nd.nc, down.nc), true};
            const bool same = wu.n == up.n && wu.nc == up.nc && wd.n == down.n && wd.nc == down.nc;
            if (same)
                break;
            up = wu;
            down = wd;
        }
    }
    // A cruise close to the peak over a length just off a whole number of
    // periods: the leftover as a smooth dip (or rise) over the whole
    // segment, its area the leftover, zero at both joins.
    for (double m : {m0 + 1.0, m0}) {
        trial.clear();
        appendRamp(trial, up0, v0, c0);
        trial.insert(trial.end(), size_t(m), c0);
        appendRamp(trial, down0, c0, v1);
        const size_t N = trial.size();
        if (N == 0)
            continue;
        double sum = 0.0;
        for (double e : trial)
            sum += e;
        const double leftover = L - sum;
        const double w = 2.0 * M_PI / double(N + 1);
        for (size_t i = 0; i < N; ++i)
            trial[i] += leftover * (1.0 - std::cos(w * double(i + 1))) / double(N + 1);
        if (keepsLimits(seg, trial)) {
            steps.swap(trial);
            return true;
        }
    }
    return false;
}

double reachableSpeed(double from, double length, double peak, double accel, double jerk)
{
    if (!std::isfinite(from) || !positiveFinite(peak))
        return 0.0;
    const double start = std::clamp(from, 0.0, peak);
    if (!positiveFinite(length) || !positiveFinite(accel) || !positiveFinite(jerk))
        return start;
    auto fits = [&](double v) { return minimalRampLength(start, v, accel, jerk) + 3.0 * v <= length; };
    if (fits(peak))
        return peak;
    double lo = start, hi = peak;
    for (int it = 0; it < 100 && hi - lo > 1e-9 * hi; ++it) {
        const double mid = (lo + hi) / 2.0;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

} // namespace speedprofile
