#include "kinterpolation_p.h"

#include <algorithm>
#include <cmath>

namespace vxinterp {

namespace {

// An S-shaped change of speed by dv under acceleration A and jerk J: n ticks
// of rising acceleration (by s a tick), nc ticks at the constant ac, n ticks
// of falling acceleration.
struct Ramp
{
    long n = 0;
    double s = 0.0;
    long nc = 0;
    double ac = 0.0;
};

// No ramp holds more ticks than this; a change of speed that would need more
// is left without transition.
constexpr double kMaxRampTicks = 1e8;

Ramp rampOf(double dv, double A, double J)
{
    Ramp r;
    const double c = 2.0 * std::min(dv / 2.0, A * A / (2.0 * J));
    const double n = std::floor(std::sqrt(c / J));
    if (!(n > 0.0) || !(n < kMaxRampTicks))
        return r;
    r.n = long(n);
    r.s = c / n / n;
    const double nc = std::floor((dv - c) / (n * r.s));
    if (nc > 0.0 && nc < kMaxRampTicks) {
        r.nc = long(nc);
        r.ac = (dv - c) / nc;
    }
    return r;
}

} // namespace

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
    const double dv = peakSpeed - v0;
    if (!(dv > 0.0))
        return out;
    const Ramp r = rampOf(dv, accel, jerkUp);
    out.reserve(size_t(2 * r.n + r.nc));
    double a = 0.0, v = v0;
    for (long i = 0; i < r.n; ++i) {
        a += r.s;
        v += a;
        out.push_back(v);
    }
    for (long i = 0; i < r.nc; ++i) {
        v += r.ac;
        out.push_back(v);
    }
    for (long i = 0; i < r.n; ++i) {
        a -= r.s;
        v += a;
        out.push_back(v);
    }
    return out;
}

std::vector<double> SpeedSegment::decelerationSteps(double v1) const
{
    std::vector<double> out;
    const double dv = peakSpeed - v1;
    if (!(dv > 0.0))
        return out;
    const Ramp r = rampOf(dv, accel, jerkDown);
    out.reserve(size_t(2 * r.n + r.nc));
    double a = 0.0, rest = dv;
    for (long i = 0; i < r.n; ++i) {
        a += r.s;
        rest -= a;
        out.push_back(v1 + rest);
    }
    for (long i = 0; i < r.nc; ++i) {
        rest -= r.ac;
        out.push_back(v1 + rest);
    }
    for (long i = 0; i < r.n; ++i) {
        a -= r.s;
        rest -= a;
        out.push_back(v1 + rest);
    }
    return out;
}

void SpeedSegment::fitPeakSpeed(double d)
{
    double lo = 0.0, hi = peakSpeed;
    for (int it = 0; it < 200; ++it) {
        double sum = 0.0;
        for (double e : accelerationSteps(startSpeed))
            sum += e;
        for (double e : decelerationSteps(endSpeed))
            sum += e;
        if (sum > d)
            hi = peakSpeed;
        else
            lo = peakSpeed;
        peakSpeed = (lo + hi) / 2.0;
        if (!(hi - lo >= 1e-6))
            break;
    }
    peakSpeed = lo;
}

void SpeedSegment::plan(double d)
{
    if (!(d > 0.0) || !(peakSpeed > 0.0))
        return;
    fitPeakSpeed(d);
    const std::vector<double> acc = accelerationSteps(startSpeed);
    const std::vector<double> dec = decelerationSteps(endSpeed);
    double rest = d;
    for (double e : acc)
        rest -= e;
    for (double e : dec)
        rest -= e;
    const double cruise = rest > 0.0 && peakSpeed > 0.0 ? std::floor(rest / peakSpeed) : 0.0;
    if (!(cruise < kMaxRampTicks))
        return;
    const long m = long(cruise);
    const long N = long(acc.size()) + m + long(dec.size());
    if (N == 0)
        return;
    const long base = long(double(N) * 0.25);
    const double e = base > 0 ? (rest - double(m) * peakSpeed) * 0.5 / (double(base) * base * base) : 0.0;
    long k = 0;
    double sigma = 0.0, delta = 0.0;
    auto correction = [&]() {
        if (k >= 4 * base)
            return 0.0;
        if (k < base)
            sigma += e;
        else if (k < 3 * base)
            sigma -= e;
        else
            sigma += e;
        delta += sigma;
        ++k;
        return delta;
    };
    steps.reserve(steps.size() + size_t(N));
    for (double v : acc)
        steps.push_back(v + correction());
    for (long i = 0; i < m; ++i)
        steps.push_back(peakSpeed + correction());
    for (double v : dec)
        steps.push_back(v + correction());
}

double sCurveDistance(double v0, double A, double J, double v)
{
    const double dv = v - v0;
    if (!(dv > 0.0))
        return 0.0;
    const Ramp r = rampOf(dv, A, J);
    double a = 0.0, rest = dv, total = 0.0;
    for (long i = 0; i < r.n; ++i) {
        a += r.s;
        rest -= a;
        total += v0 + rest;
    }
    for (long i = 0; i < r.nc; ++i) {
        rest -= r.ac;
        total += v0 + rest;
    }
    for (long i = 0; i < r.n; ++i) {
        a -= r.s;
        rest -= a;
        total += v0 + rest;
    }
    return total;
}

double solveSCurveSpeed(double vFrom, double d, double peak, double accel, double jerkFactor, double tick)
{
    const double v0 = vFrom * tick;
    double lo = v0, hi = peak * tick;
    const double A = accel * tick * tick;
    const double J = jerkFactor * 10000.0 * tick * tick * tick;
    double mid = (lo + hi) / 2.0;
    for (int it = 0; it < 200; ++it) {
        if (d > sCurveDistance(v0, A, J, mid))
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2.0;
        if (!(hi - lo >= 1e-6))
            break;
    }
    // A start above the peak leaves the peak as the answer.
    return std::min(mid, peak * tick) / tick;
}

} // namespace vxinterp
