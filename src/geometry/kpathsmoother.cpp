/*
 * Plans the motion along polylines and returns points one sample period apart, held to speed,
 * acceleration and jerk limits. solve() runs solveOnce() at falling speeds until the samples pass
 * the checks. solveOnce() joins the lines, rounds or stops at corners, has planPiece() time the
 * pieces, filters the joined samples and cuts them back into lines. planPiece() builds speed
 * breakpoints over the distance along the piece, and Planner changes them in place until the jerk
 * filter moves the samples little enough. The sample period is one static value, read by planning
 * and filters alike.
 */
#include "kpathsmoother.h"

#include "kspeedprofile.h"
#include "kspline.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

// One period for all smoothers: the constructor stores a valid period here, and the free filter
// functions read it from here instead of from the smoother they are given.
std::atomic<double> KPathSmoother::samplePeriod{0.001};

namespace {

// Points closer than this count as one point, and a segment shorter than this has no usable
// direction.
constexpr double kRepeat = 1e-6;
constexpr double kMaxSamples = 4e6; // no plan is made beyond this many samples

// A NaN fails both comparisons and passes through unchanged; isValid() catches it later.
double clampValue(double v, double lo, double hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

double dist(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // The two ends coincide when a closed run of points is simplified; the distance to the point
    // itself avoids dividing by zero.
    if (len2 == 0.0)
        return dist(p, a);
    const double t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0);
    return dist(p, QPointF(a.x() + t * dx, a.y() + t * dy));
}

// Marks in keep the inner points that must stay so that the dropped ones lie within eps of the
// simplified line. The point farthest from the chord is kept if it is beyond eps, and both halves
// are then handled the same way. The caller marks the two ends itself.
void douglasPeucker(const std::vector<QPointF> &pts, int first, int last, double eps, std::vector<char> &keep)
{
    if (last <= first + 1)
        return;
    double best = -1.0;
    int at = -1;
    for (int i = first + 1; i < last; ++i) {
        const double d = segmentDistance(pts[i], pts[first], pts[last]);
        if (d > best) {
            best = d;
            at = i;
        }
    }
    if (best > eps) {
        keep[at] = 1;
        douglasPeucker(pts, first, at, eps, keep);
        douglasPeucker(pts, at, last, eps, keep);
    }
}

std::vector<QPointF> simplify(const std::vector<QPointF> &pts, double eps)
{
    if (pts.size() < 3)
        return pts;
    std::vector<char> keep(pts.size(), 0);
    keep.front() = keep.back() = 1;
    douglasPeucker(pts, 0, int(pts.size()) - 1, eps, keep);
    std::vector<QPointF> out;
    for (size_t i = 0; i < pts.size(); ++i)
        if (keep[i])
            out.push_back(pts[i]);
    // A closed run without an outlying point leaves its two equal ends, which become a single
    // point here.
    if (out.size() == 2 && out[0] == out[1])
        out.pop_back();
    return out;
}

// First index of the lowest value in a range [lo, hi) of a list, by a
// table of the minima of all ranges of a power-of-two length (short lists are
// walked).
class SlowestKnots
{
public:
    // Keeps a reference to v, not a copy: the list must outlive this object and stay unchanged, or
    // the stored indices no longer name the lowest values.
    explicit SlowestKnots(const std::vector<double> &v)
        : m_v(v)
    {
        const size_t n = v.size();
        if (n < 256 || n > (size_t(1) << 24))
            return;
        m_table.emplace_back(n);
        for (size_t i = 0; i < n; ++i)
            m_table[0][i] = uint32_t(i);
        for (size_t len = 2; len <= n; len *= 2) {
            const std::vector<uint32_t> &prev = m_table.back();
            // Entry i of a level is the lowest of the len values from i on, found from two halves
            // of the level before. prev refers into m_table, so it must not be used after the
            // push_back below, which may move the levels.
            std::vector<uint32_t> next(n - len + 1);
            for (size_t i = 0; i + len <= n; ++i)
                next[i] = better(prev[i], prev[i + len / 2]);
            m_table.push_back(std::move(next));
        }
    }

    size_t first(size_t lo, size_t hi) const
    {
        if (m_table.empty()) {
            size_t best = lo;
            for (size_t k = lo + 1; k < hi; ++k)
                if (m_v[k] < m_v[best])
                    best = k;
            return best;
        }
        // The widest power of two that fits the range is laid once at its start and once at its
        // end; the overlap does no harm to a minimum. For lo = 3 and hi = 13 the level is 3, and
        // the windows cover 3 to 10 and 5 to 12. The range must not be empty.
        size_t level = 0;
        while ((size_t(2) << level) <= hi - lo)
            ++level;
        return better(m_table[level][lo], m_table[level][hi - (size_t(1) << level)]);
    }

private:
    uint32_t better(uint32_t a, uint32_t b) const
    {
        // The lower value; of equal ones the earlier knot.
        if (m_v[b] < m_v[a])
            return b;
        if (m_v[a] < m_v[b])
            return a;
        return std::min(a, b);
    }

    const std::vector<double> &m_v;
    std::vector<std::vector<uint32_t>> m_table;
};

// A point of the speed plan. Speed and position belong to the point itself, while the limits and
// sample indices describe the interval that ends at it, from breakpoint j - 1 to j; those of the
// first breakpoint take no part in planning.
struct SpeedBreakpoint
{
    double speed = 0.0;
    double position = 0.0;
    double peakLimit = 0.0;
    double acceleration = 0.0;
    double accJerk = 0.0;
    double decJerk = 0.0;
    int firstSample = 0;
    int endSample = 0;
};

SpeedSegment segmentOf(const std::vector<SpeedBreakpoint> &bps, size_t j, double T)
{
    SpeedSegment seg;
    seg.peakStep = bps[j].peakLimit * T;
    seg.maxIncrement = bps[j].acceleration * T * T;
    seg.accJerkStep = bps[j].accJerk * 1e4 * T * T * T;
    seg.decJerkStep = bps[j].decJerk * 1e4 * T * T * T;
    seg.startStep = bps[j - 1].speed * T;
    seg.endStep = bps[j].speed * T;
    seg.plan(bps[j].position - bps[j - 1].position);
    return seg;
}

// Works on the breakpoint list of planPiece() by reference and changes it in place. Positions are
// distances along the piece, and X and Y turn them into points. The list must hold at least two
// breakpoints, sorted by position.
struct Planner
{
    const KPathSmoother &sm;
    const spline &X;
    const spline &Y;
    std::vector<SpeedBreakpoint> &bps;
    double T;

    double vmax() const { return sm.speed(); }
    double amax() const { return sm.acceleration(); }
    double Jf() const { return sm.jerkFactor(); }
    double tau() const { return sm.curveTolerance(); }

    std::vector<QPointF> pointsAt(const std::vector<double> &pos) const
    {
        std::vector<QPointF> pts;
        pts.reserve(pos.size());
        for (double s : pos)
            pts.emplace_back(X.value(s), Y.value(s));
        return pts;
    }

    // To be run after any change to speeds, jerks or breakpoints: it brings the speeds back to
    // values that the neighbouring intervals can reach, with rest at both ends.
    void speedPasses()
    {
        neighbourPasses();
        bps.front().speed = 0.0;
        bps.back().speed = 0.0;
        makePlannable();
    }

    // Each inner speed bounded by what its neighbour allows over the interval
    // between them: forward from the start, then backward from the end.
    void neighbourPasses()
    {
        const size_t n = bps.size();
        for (size_t j = 1; j + 1 < n; ++j)
            bps[j].speed = std::min(bps[j].speed,
                                    peakSpeedForLength(bps[j - 1].speed, bps[j].position - bps[j - 1].position,
                                                       bps[j].peakLimit, bps[j].acceleration, bps[j].accJerk, T));
        // Braking from j - 1 to j is the run-up from j to j - 1 played backwards, so the same
        // function serves with the far end as its start and the braking jerk of interval j. Speeds
        // are only lowered here, so what the forward pass allowed is not raised again.
        for (size_t j = n - 1; j >= 2; --j)
            bps[j - 1].speed = std::min(bps[j - 1].speed,
                                        peakSpeedForLength(bps[j].speed, bps[j].position - bps[j - 1].position,
                                                           bps[j].peakLimit, bps[j].acceleration, bps[j].decJerk, T));
    }

    // The passes above bound each speed by what its neighbour allows on one
    // side only; an interval whose end speed still cannot be reached from
    // its start (or its start not brought down to its end) is refused by
    // the segment planner. Its faster inner end comes down until every
    // interval plans; as a last resort every inner breakpoint is at rest,
    // which any interval can plan.
    void makePlannable()
    {
        const size_t n = bps.size();
        for (int round = 0; round < 60; ++round) {
            bool refused = false;
            for (size_t j = 1; j < n; ++j) {
                if (!segmentOf(bps, j, T).unreachable)
                    continue;
                refused = true;
                SpeedBreakpoint &a = bps[j - 1], &b = bps[j];
                // The ends of the path must stay at rest, so the first interval lowers its far end
                // and the last one its near end. In between, the faster of the two comes down.
                const bool lowerEnd = j + 1 < n && (b.speed >= a.speed || j == 1);
                double &v = lowerEnd ? b.speed : a.speed;
                // Below 0.001 the speed drops to 0, so that the rounds can reach rest: from 100,
                // 33 refusals lead to about 0.0008 and the next one to 0.
                v = v > 1e-3 ? v * 0.7 : 0.0;
            }
            if (!refused)
                return;
            neighbourPasses();
        }
        for (size_t j = 1; j + 1 < n; ++j)
            bps[j].speed = 0.0;
    }

    // Returns true when something changed; j is the interval (breakpoints
    // j-1, j), w the offending sample with its neighbours' positions.
    bool ladder(size_t j, int w, double posPrev, double pos, double posNext, size_t *inserted)
    {
        if (inserted)
            *inserted = 0;
        // The sample is braking when the step after it is shorter than the one before: positions
        // 1.0, 2.0 and 2.9 give 3.9 < 4.0. The answer picks which of the interval's two jerks is
        // lowered.
        const bool dec = posPrev + posNext < 2.0 * pos;
        double &jerk = dec ? bps[j].decJerk : bps[j].accJerk;
        // The mildest measure comes first, and a later one is tried when those before it are used
        // up. From the full factor the jerk goes to 0.8 and then 0.64 of it, where this step ends.
        if (jerk > 0.7 * Jf()) {
            jerk *= 0.8;
            return true;
        }
        // More than 50 samples from both ends, the interval is split at the sample instead, and
        // both parts start again with the full jerk. The copy goes in front and ends the first
        // part, so the old breakpoint moves to j + 1, which inserted reports. The insert may move
        // the list in memory: jerk must not be used after it.
        if (bps[j].firstSample + 50 < w && w < bps[j].endSample - 50) {
            bps[j].accJerk = Jf();
            bps[j].decJerk = Jf();
            SpeedBreakpoint copy = bps[j];
            copy.position = pos;
            const double k = parametricCurvature(X, Y, pos, tau());
            // The split point gets the speed at which its curvature uses up the acceleration, v =
            // sqrt(a / k): 1000 and 0.4 give 50. A nearly straight place gets the full speed.
            copy.speed = k <= 1e-6 ? vmax() : std::min(vmax(), std::sqrt(amax() / k));
            bps.insert(bps.begin() + long(j), copy);
            if (inserted)
                *inserted = 1;
            return true;
        }
        if (jerk > Jf() / 5.0) {
            jerk *= 0.5;
            return true;
        }
        // Next the breakpoint nearer to the sample is slowed, down to about 10; a sample exactly
        // in the middle goes on to the last jerk cut.
        const int mid = (bps[j].firstSample + bps[j].endSample) / 2;
        if (w < mid && bps[j - 1].speed > 10.0) {
            bps[j - 1].speed *= 0.8;
            return true;
        }
        if (w > mid && bps[j].speed > 10.0) {
            bps[j].speed *= 0.8;
            return true;
        }
        if (jerk > 0.1) {
            jerk *= 0.3;
            return true;
        }
        // Nothing is left to lower; the callers take this as the sign to leave the sample as it
        // is.
        return false;
    }

    void refineByInterval()
    {
        // limitJerk() does not filter below this period either, so there would be no deviation to
        // work on.
        if (T < 1e-4)
            return;
        // One pass samples the intervals one by one, stops at the first whose samples the filter
        // moves by more than the curve tolerance, lowers something there and plans the speeds
        // anew. It ends when no interval exceeds the tolerance, when the ladder has nothing left,
        // or after 100 passes.
        for (int pass = 0; pass < 100; ++pass) {
            bool exceeded = false, final = false;
            for (size_t j = 1; j < bps.size(); ++j) {
                const SpeedSegment seg = segmentOf(bps, j, T);
                std::vector<double> pos{bps[j - 1].position};
                for (double st : seg.steps)
                    pos.push_back(pos.back() + st);
                // Here the indices count within the interval's own samples, as w does; ladder()
                // compares them, so both must use the same count.
                bps[j].firstSample = 1;
                bps[j].endSample = int(pos.size());
                std::vector<QPointF> pts = pointsAt(pos);
                const std::vector<double> dev = limitJerk(pts, sm, false);
                const auto it = std::max_element(dev.begin(), dev.end());
                if (it == dev.end() || !(*it > tau()))
                    continue;
                exceeded = true;
                const int w = std::min(int(it - dev.begin()), int(pos.size()) - 1);
                const double p = pos[w];
                const double pp = w > 0 ? pos[w - 1] : p;
                // The last sample has no next one. The made-up position lies one unit beyond an
                // even step, so ladder() takes the sample as speeding up.
                const double pn = w + 1 < int(pos.size()) ? pos[w + 1] : 2.0 * p - pp + 1.0;
                final = !ladder(j, w, pp, p, pn, nullptr);
                break;
            }
            speedPasses();
            if (final || !exceeded)
                break;
        }
    }

    // Samples all intervals in a row, starting with the point at 0, and notes in the breakpoints
    // which samples of the whole path belong to which interval. refineWholePath() needs these
    // indices to be fresh.
    std::vector<double> wholePositions()
    {
        std::vector<double> pos{0.0};
        for (size_t j = 1; j < bps.size(); ++j) {
            bps[j].firstSample = int(pos.size());
            const SpeedSegment seg = segmentOf(bps, j, T);
            for (double st : seg.steps)
                pos.push_back(pos.back() + st);
            // The steps add up to the interval up to rounding; its last
            // sample sits on its end, so that no rounding steps back.
            if (!seg.steps.empty())
                pos.back() = bps[j].position;
            bps[j].endSample = int(pos.size());
        }
        return pos;
    }

    // Repeats the refinement on the samples of the whole piece, where the filter reaches across
    // the breakpoints, which sampling each interval alone cannot show. Within one pass several
    // places may be eased before the speeds are planned again.
    void refineWholePath()
    {
        if (T < 1e-4)
            return;
        for (int pass = 0; pass < 100; ++pass) {
            const std::vector<double> pos = wholePositions();
            if (pos.size() > kMaxSamples)
                return;
            std::vector<QPointF> pts = pointsAt(pos);
            const std::vector<double> dev = limitJerk(pts, sm, true);
            bool changed = false;
            // The sizes differ when limitJerk() declined to filter and gave its two zeros; there
            // is nothing to compare then.
            if (dev.size() >= 3 && dev.size() == pos.size()) {
                size_t f = 1;
                while (f + 1 < dev.size()) {
                    // Only local peaks count, with one percent of slack, so one bump of the
                    // deviation leads to one change and not to one for every sample on its slopes.
                    if (dev[f] > 1.01 * tau() && dev[f] > dev[f - 1] && dev[f] > dev[f + 1]) {
                        // Finds the first breakpoint beyond the sample, which ends the interval it
                        // lies in. The search uses positions, not indices, because earlier changes
                        // of this pass may have inserted breakpoints.
                        size_t lo = 0, hi = bps.size();
                        while (lo < hi) {
                            const size_t m = (lo + hi) / 2;
                            if (bps[m].position > pos[f])
                                hi = m;
                            else
                                lo = m + 1;
                        }
                        size_t j = std::clamp<size_t>(lo, 1, bps.size() - 1);
                        size_t inserted = 0;
                        if (ladder(j, int(f), pos[f - 1], pos[f], pos[f + 1], &inserted)) {
                            changed = true;
                            // The rest of the changed interval is skipped, since its samples were
                            // made from the values before the change. After a split the old
                            // breakpoint, with the end index of the whole interval, is at j + 1.
                            const size_t next = std::max<size_t>(size_t(std::max(bps[j + inserted].endSample, 0)) + 1,
                                                                 f + 1);
                            f = next;
                            continue;
                        }
                    }
                    ++f;
                }
            }
            speedPasses();
            if (!changed)
                break;
        }
    }
};

} // namespace

// Holds the tolerances and the factor within fixed ranges and scales the factor with the root of
// the acceleration: factor 2 at acceleration 2000 gives 2 * sqrt(4) = 4. A negative acceleration
// makes the jerk factor NaN, which isValid() turns down.
KPathSmoother::KPathSmoother(double speed, double acceleration, double cornerPrecision, double curvePrecision,
                             double factor, double period)
    : m_speed(speed)
    , m_acceleration(acceleration)
    , m_cornerTolerance(clampValue(cornerPrecision, 0.01, 0.3))
    , m_curveTolerance(clampValue(curvePrecision, 0.005, 0.1))
    , m_jerkFactor(clampValue(factor, 1.0, 20.0) * std::sqrt(acceleration / 500.0))
    , m_period(period)
{
    if (std::isfinite(period) && period > 0.0)
        samplePeriod.store(period);
}

bool KPathSmoother::isValid() const
{
    for (double v : {m_speed, m_acceleration, m_cornerTolerance, m_curveTolerance, m_jerkFactor, m_period})
        if (!std::isfinite(v))
            return false;
    return m_speed > 0.0 && m_acceleration > 0.0 && m_jerkFactor > 0.0 && m_period > 0.0;
}

// Change of direction at p1, from 0 for straight on to pi for turning back. The angle is taken
// from the size of the dot product and mirrored when that is negative; the bound of 1 keeps
// rounding from making acos() return NaN. A segment too short to have a direction counts as no
// turn.
double turnAngle(const QPointF &p0, const QPointF &p1, const QPointF &p2)
{
    const double ux = p1.x() - p0.x(), uy = p1.y() - p0.y();
    const double wx = p2.x() - p1.x(), wy = p2.y() - p1.y();
    const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
    if (lu < kRepeat || lw < kRepeat)
        return 0.0;
    const double dot = ux * wx + uy * wy;
    const double theta = std::acos(std::min(1.0, std::fabs(dot) / (lu * lw)));
    return dot < 0.0 ? M_PI - theta : theta;
}

// Takes the smaller of two estimates: the exact curvature at s, for cubic splines only, and one
// from the slopes h before and after s, which evens out very local bends. On a polyline the second
// stands alone: a right angle with h = 0.05 gives about 28.3. h must not be 0.
double parametricCurvature(const spline &X, const spline &Y, double s, double h)
{
    double ka = std::numeric_limits<double>::max();
    if (X.type() == spline::Cubic && Y.type() == spline::Cubic) {
        const double x1 = X.derivative(1, s), y1 = Y.derivative(1, s);
        const double x2 = X.derivative(2, s), y2 = Y.derivative(2, s);
        const double k = std::fabs(y2 * x1 - x2 * y1) / std::pow(x1 * x1 + y1 * y1, 1.5);
        if (k < ka)
            ka = k;
    }
    const double xp = X.derivative(1, s + h), xm = X.derivative(1, s - h);
    const double yp = Y.derivative(1, s + h), ym = Y.derivative(1, s - h);
    const double x1 = (xp + xm) / 2.0, y1 = (yp + ym) / 2.0;
    const double x2 = (xp - xm) / (2.0 * h), y2 = (yp - ym) / (2.0 * h);
    const double kn = std::fabs(y2 * x1 - x2 * y1) / std::pow(x1 * x1 + y1 * y1, 1.5);
    // The slopes may cancel to a zero speed and give 0 / 0; the first estimate is returned then,
    // or the largest double if there was none.
    if (std::isnan(kn))
        return ka;
    return std::min(ka, kn);
}

// How far from the corner its rounding starts, for a turn of e radians. A right angle with
// tolerance 0.1 gives 0.1 * 3 / 0.707, about 0.42. An angle of 0 would divide by zero; solveOnce()
// asks only for turns above 0.2.
double cornerCutDistance(double tol, double e)
{
    const double k = e > 2.0 ? 4.0 : (e > 1.0 ? 3.0 : 2.0);
    return tol * k / std::sin(e / 2.0);
}

// Speed on a bend of curvature kap, where the sideways acceleration is bounded by amax and, on
// tight bends, by a lower value from the jerk factor. With amax 1000, factor 1 and a high vmax,
// curvature 0.1 gives sqrt(1000 / 0.1) = 100, while curvature 4 lowers the acceleration to 500 and
// gives about 11.2. A NaN curvature counts as straight.
double curvatureSpeedLimit(double vmax, double amax, double Jf, double kap)
{
    if (!(kap > 1e-6))
        return vmax;
    return std::min(vmax, std::sqrt(std::min(amax, std::sqrt(Jf * 1e6 / kap)) / kap));
}

// Finds the weight K of the correction in limitJerk(), once per process. One half of that
// correction is four samples of -1 followed by fourteen of K, summed three times into a position;
// the bisection seeks the K, about 1.078, for which the residual vanishes. With it, a correction
// leaves the positions beyond its window where they were. The counts 4 and 14 must match the loops
// there.
double jerkKernelWeight()
{
    static const double K = [] {
        auto residual = [](double k) {
            double a = 0, v = 0, p = 0;
            for (int i = 0; i < 18; ++i) {
                a += i < 4 ? -1.0 : k;
                v += a;
                p += v;
            }
            return p - v / 2.0;
        };
        double k = 1.0, lo = 0.0, hi = 2.0;
        for (int it = 0; it < 200; ++it) {
            const double r = residual(k);
            if (std::fabs(r) < 1e-8)
                break;
            if (r < 0)
                lo = k;
            else
                hi = k;
            k = (lo + hi) / 2.0;
        }
        return k;
    }();
    return K;
}

// Lowers second differences above 1.5 times the acceleration limit, separately in x and y, by
// spreading the excess over the neighbours, and rebuilds the points from the sums. With 21 points
// or fewer nothing is corrected.
void limitAcceleration(std::vector<QPointF> &P, const KPathSmoother &sm)
{
    const size_t n = P.size();
    if (n < 2)
        return;
    const double T = KPathSmoother::samplePeriod.load();
    const double amax = 1.5 * sm.acceleration() * T * T;
    std::vector<double> v[2], a[2];
    for (int c = 0; c < 2; ++c) {
        auto coord = [&](size_t k) { return c == 0 ? P[k].x() : P[k].y(); };
        v[c].resize(n);
        a[c].resize(n);
        // The first difference is doubled up, which makes the accelerations at 0 and 1 zero; the
        // rebuild further down starts from this speed and the unmoved first point.
        v[c][0] = coord(1) - coord(0);
        for (size_t k = 1; k < n; ++k)
            v[c][k] = coord(k) - coord(k - 1);
        a[c][0] = v[c][1] - v[c][0];
        for (size_t k = 1; k < n; ++k)
            a[c][k] = v[c][k] - v[c][k - 1];
    }
    if (n > 21) {
        for (int pass = 0; pass < 10; ++pass) {
            bool changed = false;
            for (size_t k = 21; k < n; ++k) {
                // The centre trails k by 10, so the window of ten samples on either side stays
                // within the list and clear of sample 0.
                const size_t cc = k - 10;
                for (int c = 0; c < 2; ++c) {
                    double &ac = a[c][cc];
                    if (ac > amax || ac < -amax) {
                        // The excess over 0.9 of the limit goes in equal parts to the twenty
                        // neighbours: with a limit of 1, a value of 2.9 becomes 0.9 and each
                        // neighbour gains 0.1. The sum and the symmetry are kept, so speed and
                        // position after the window do not change. The neighbours may now exceed
                        // the limit, hence the passes.
                        const double o = ac > 0 ? 0.9 * amax : -0.9 * amax;
                        const double s = (ac - o) * 0.5 / 10.0;
                        for (size_t i = cc - 10; i <= cc + 10; ++i)
                            a[c][i] += s;
                        a[c][cc] = o;
                        changed = true;
                    }
                }
            }
            if (!changed)
                break;
        }
    }
    for (int c = 0; c < 2; ++c) {
        for (size_t k = 1; k < n; ++k)
            v[c][k] = v[c][k - 1] + a[c][k];
    }
    for (size_t k = 1; k < n; ++k)
        P[k] = QPointF(P[k - 1].x() + v[0][k], P[k - 1].y() + v[1][k]);
}

// Bends the points so that their third differences stay near the jerk limit and returns how far
// each one was moved, acceleration step included. For a very short period or fewer than three
// points it leaves P alone and returns two zeros, so the result need not have the size of P.
std::vector<double> limitJerk(std::vector<QPointF> &P, const KPathSmoother &sm, bool markEdges)
{
    const double T = KPathSmoother::samplePeriod.load();
    const size_t n = P.size();
    if (T < 1e-4 || n < 3)
        return {0.0, 0.0};
    const double K = jerkKernelWeight();
    // Half of what the neighbours gain in total: fourteen times K less four, on each side of the
    // centre.
    const double W = 14.0 * K - 4.0;
    const double jmax = 1.05 * 10000.0 * sm.jerkFactor() * T * T * T;
    const std::vector<QPointF> before = P;
    limitAcceleration(P, sm);
    std::vector<double> v[2], a[2], j[2];
    for (int c = 0; c < 2; ++c) {
        auto coord = [&](size_t k) { return c == 0 ? P[k].x() : P[k].y(); };
        v[c].resize(n);
        a[c].resize(n);
        j[c].resize(n);
        v[c][0] = coord(1) - coord(0);
        for (size_t k = 1; k < n; ++k)
            v[c][k] = coord(k) - coord(k - 1);
        a[c][0] = v[c][1] - v[c][0];
        for (size_t k = 1; k < n; ++k)
            a[c][k] = v[c][k] - v[c][k - 1];
        j[c][0] = a[c][1] - a[c][0];
        for (size_t k = 1; k < n; ++k)
            j[c][k] = a[c][k] - a[c][k - 1];
    }
    if (n > 38) {
        for (int pass = 0; pass < 100; ++pass) {
            bool changed = false;
            for (size_t k = 38; k < n; ++k) {
                // The correction reaches 18 samples to each side, so its centre runs from 19 to n
                // - 20. Samples nearer to the ends are never centres, which is why markEdges
                // exists.
                const size_t cc = k - 19;
                for (int c = 0; c < 2; ++c) {
                    std::vector<double> &J = j[c];
                    if (J[cc] > jmax || J[cc] < -jmax) {
                        // With a limit of 1, a value of 2 becomes 0.95 and s is about 0.047. The
                        // near fourteen on each side gain 0.051 and the outer four lose 0.047,
                        // which together is the 1.05 taken from the centre.
                        const double t = J[cc] > 0 ? 0.95 * jmax : -0.95 * jmax;
                        const double s = (J[cc] - t) * 0.5 / W;
                        for (size_t d = 15; d <= 18; ++d) {
                            J[cc - d] -= s;
                            J[cc + d] -= s;
                        }
                        J[cc] = t;
                        for (size_t d = 1; d <= 14; ++d) {
                            J[cc - d] += s * K;
                            J[cc + d] += s * K;
                        }
                        changed = true;
                    }
                }
            }
            if (!changed)
                break;
        }
    }
    for (int c = 0; c < 2; ++c) {
        for (size_t k = 1; k < n; ++k)
            a[c][k] = a[c][k - 1] + j[c][k];
        for (size_t k = 1; k < n; ++k)
            v[c][k] = v[c][k - 1] + a[c][k];
    }
    for (size_t k = 1; k < n; ++k)
        P[k] = QPointF(P[k - 1].x() + v[0][k], P[k - 1].y() + v[1][k]);
    std::vector<double> dev(n);
    for (size_t k = 0; k < n; ++k)
        dev[k] = dist(P[k], before[k]);
    // A jerk that stays too high near an end barely shows in the deviation, as the filter cannot
    // centre on it. It is reported as ten times the curve tolerance, so that refineWholePath()
    // sees a peak there. The start is 3, the first third difference made of four real points, and
    // one sample is marked per end.
    if (markEdges) {
        auto outside = [&](size_t i) {
            return std::fabs(j[0][i]) > jmax || std::fabs(j[1][i]) > jmax;
        };
        for (size_t i = 3; i <= 19 && i < n; ++i)
            if (outside(i)) {
                dev[i] = 10.0 * sm.curveTolerance();
                break;
            }
        for (size_t i = n > 20 ? n - 20 : 0; i + 2 <= n - 1 + 1 && i <= n - 2; ++i)
            if (outside(i)) {
                dev[i] = 10.0 * sm.curveTolerance();
                break;
            }
    }
    return dev;
}

namespace {

speedprofile::Segment profileOf(const SpeedSegment &seg, double length)
{
    speedprofile::Segment p;
    p.length = length;
    p.startSpeed = seg.startStep;
    p.endSpeed = seg.endStep;
    p.peak = seg.peakStep;
    p.accel = seg.maxIncrement;
    p.jerkUp = seg.accJerkStep;
    p.jerkDown = seg.decJerkStep;
    return p;
}

} // namespace

// Returns no steps when the peak does not lie above the starting step or the ramp is not valid;
// rampLength() gives 0 for the first case.
std::vector<double> SpeedSegment::rampSteps(double from, double b) const
{
    std::vector<double> out;
    if (!(peakStep - from > 0.0))
        return out;
    const speedprofile::RampShape r = speedprofile::minimalRamp(peakStep - from, maxIncrement, b);
    if (r.valid)
        speedprofile::appendRamp(out, r, from, peakStep);
    return out;
}

double SpeedSegment::rampLength(double from, double b) const
{
    if (!(peakStep - from > 0.0))
        return 0.0;
    return speedprofile::minimalRampLength(from, peakStep, maxIncrement, b);
}

// The peak is changed only when it lies above both end steps; otherwise there is no cruise to fit.
void SpeedSegment::fitPeakSpeed(double L)
{
    const speedprofile::Segment p = profileOf(*this, L);
    if (peakStep > std::max(startStep, endStep))
        peakStep = speedprofile::fitCruise(p);
}

// A failed plan is recorded in unreachable instead of being reported otherwise; makePlannable()
// reads the flag and lowers speeds until it is clear.
void SpeedSegment::plan(double L)
{
    unreachable = !speedprofile::plan(profileOf(*this, L), steps);
}

// Converts to steps per sample for the calculation and back to a speed at the end; L is a distance
// and needs no conversion. Without any length the speed stays v0, and where the peak is not above
// v0 the peak itself is the answer, so a neighbour is slowed to it.
double peakSpeedForLength(double v0, double L, double vPeak, double a, double Jf, double T)
{
    if (!(L > 0.0))
        return v0;
    if (!(vPeak > v0))
        return std::min(v0, vPeak);
    return speedprofile::reachableSpeed(v0 * T, L, vPeak * T, a * T * T, Jf * 1e4 * T * T * T) / T;
}

// Times one piece from rest to rest and returns its samples, or nothing if it has a non-finite
// point, fewer than two distinct points or too many samples. Curvature is taken from cubic splines
// first, and the samples are then laid on the straight segments.
KPolyline KPathSmoother::planPiece(const KPolyline &piece) const
{
    const double T = samplePeriod.load();
    std::vector<double> s, x, y;
    for (const QPointF &p : piece) {
        if (!finitePoint(p))
            return {};
        if (s.empty()) {
            s.push_back(0.0);
        } else {
            const double d = std::hypot(p.x() - x.back(), p.y() - y.back());
            // Skipping repeated points keeps the distances in s strictly rising, as the splines
            // and the searches by position need.
            if (!(d >= kRepeat))
                continue;
            s.push_back(s.back() + d);
        }
        x.push_back(p.x());
        y.push_back(p.y());
    }
    if (s.size() < 2)
        return {};
    // A single segment gets its midpoint as a third knot, so that the cubic spline has an inner
    // one.
    if (s.size() == 2) {
        s.insert(s.begin() + 1, (s[0] + s[1]) / 2.0);
        x.insert(x.begin() + 1, (x[0] + x[1]) / 2.0);
        y.insert(y.begin() + 1, (y[0] + y[1]) / 2.0);
    }
    // A lower bound of the sample count, as if the whole piece ran at full speed: at 100 with T =
    // 0.001 a sample covers 0.1, so 4e6 samples are reached at a length of 400000. It stops
    // hopeless pieces before any work is done.
    if (s.back() / (m_speed * T) > kMaxSamples)
        return {};
    spline X, Y;
    if (!X.setPoints(s, x, spline::Cubic) || !Y.setPoints(s, y, spline::Cubic))
        return {};
    const size_t K = s.size();
    const double vmax = m_speed, amax = m_acceleration, Jf = m_jerkFactor, tau = m_curveTolerance;
    std::vector<double> vlim(K, vmax);
    vlim.front() = vlim.back() = 0.0;
    for (size_t k = 1; k + 1 < K; ++k) {
        const double kap = parametricCurvature(X, Y, s[k], tau);
        vlim[k] = curvatureSpeedLimit(vmax, amax, Jf, kap);
    }
    auto make = [&](double speed, double pos) {
        SpeedBreakpoint b;
        b.speed = speed;
        b.position = pos;
        b.peakLimit = vmax;
        b.acceleration = amax;
        b.accJerk = b.decJerk = Jf;
        return b;
    };
    std::vector<SpeedBreakpoint> bps{make(0.0, 0.0)};
    // A knot becomes a breakpoint if the distance from the knot before is too short to change
    // between their speed limits. With acceleration 1000 and a distance of 1, going from 60 to 30
    // needs 2700 where 2000 is available.
    for (size_t k = 1; k + 1 < K; ++k) {
        if (vlim[k] != vmax && vlim[k - 1] != vmax
            && 2.0 * amax * (s[k] - s[k - 1]) <= std::fabs(vlim[k] * vlim[k] - vlim[k - 1] * vlim[k - 1]))
            bps.push_back(make(vlim[k], s[k]));
    }
    // Knots at the bottom of a dip in the limits are added too, with the limits falling towards
    // them over three knots and rising over the next three. This may repeat a knot already in the
    // list and leaves it unsorted; the sorting and merging below settle both.
    for (size_t k = 3; k + 5 <= K - 1 && K >= 8; ++k) {
        if (vlim[k - 2] <= vlim[k - 3] && vlim[k - 2] >= vlim[k - 1] && vlim[k - 1] > vlim[k] + 0.001
            && vlim[k] + 0.001 < vlim[k + 1] && vlim[k + 1] <= vlim[k + 2] && vlim[k + 2] <= vlim[k + 3])
            bps.push_back(make(vlim[k], s[k]));
    }
    bps.push_back(make(0.0, s.back()));
    // Walking a window in order and moving to every lower limit ends on the
    // first knot of the window's lowest limit: with many knots the lowest
    // limit of a range is looked up in a table of range minima instead.
    const SlowestKnots slowest(vlim);
    // Breakpoints slide to the slowest knot close by, and those that meet are merged, until a pass
    // merges none. The two ends have speed 0, which no limit undercuts, so they do not move.
    for (int pass = 0; pass < 30; ++pass) {
        for (SpeedBreakpoint &b : bps) {
            const double v = b.speed, p = b.position;
            // Twice the braking distance v * v / (2 * a), plus a little: speed 100 and
            // acceleration 1000 look 10.1 to either side.
            const double w = v * v / amax + 0.1;
            // The knots are sorted: the window runs from the first knot not
            // before p - w to the last one not after p + w.
            const size_t lo = size_t(std::lower_bound(s.begin(), s.end(), p - w) - s.begin());
            const size_t hi = size_t(std::upper_bound(s.begin(), s.end(), p + w) - s.begin());
            if (lo >= hi)
                continue;
            const size_t k = slowest.first(lo, hi);
            if (vlim[k] < b.speed) {
                b.position = s[k];
                b.speed = vlim[k];
            }
        }
        std::stable_sort(bps.begin(), bps.end(),
                         [](const SpeedBreakpoint &l, const SpeedBreakpoint &r) { return l.position < r.position; });
        const size_t before = bps.size();
        bps.erase(std::unique(bps.begin(), bps.end(),
                              [](const SpeedBreakpoint &l, const SpeedBreakpoint &r) {
                                  return l.position == r.position;
                              }),
                  bps.end());
        if (bps.size() == before)
            break;
    }
    if (bps.size() < 2)
        return {};
    bps.front().speed = 0.0;
    bps.back().speed = 0.0;
    // Sets the cruising limit of each interval from the curvature at eight places in its middle
    // part, 5/17 to 12/17 of the way. The least curved place decides, as the ends have speeds of
    // their own, and both end speeds are brought down to the limit.
    for (size_t j = 1; j < bps.size(); ++j) {
        double kmin = std::numeric_limits<double>::max(), kmax = 0.0;
        for (int i = 5; i <= 12; ++i) {
            const double at = (1.0 - i / 17.0) * bps[j - 1].position + (i / 17.0) * bps[j].position;
            const double kap = parametricCurvature(X, Y, at, tau);
            kmin = std::min(kmin, kap);
            kmax = std::max(kmax, kap);
        }
        double cap = vmax;
        if (kmin > 0.001) {
            double G = amax;
            // A spread below one percent is treated as an arc: the jerk factors are halved and the
            // acceleration is bounded as well. Curvature 0.1 with factor 1 and acceleration 2000
            // allows sqrt(1e5 / 0.1) = 1000, hence a speed of 100.
            if ((kmax - kmin) / kmin < 0.01) {
                G = std::min(amax, std::sqrt(Jf * 1e5 / kmin));
                bps[j].accJerk /= 2.0;
                bps[j].decJerk /= 2.0;
            }
            cap = std::min(vmax, std::sqrt(G / kmin));
        }
        bps[j].peakLimit = cap;
        bps[j - 1].speed = std::min(bps[j - 1].speed, cap);
        bps[j].speed = std::min(bps[j].speed, cap);
    }
    // From here on the polyline itself is followed. Its knots are spaced by their distances, so a
    // step in position is the distance travelled. This must come after the last use of the cubic
    // curvature above, and Planner refers to these same objects.
    X.setPoints(s, x, spline::Linear);
    Y.setPoints(s, y, spline::Linear);
    Planner pl{*this, X, Y, bps, T};
    pl.speedPasses();
    pl.refineByInterval();
    pl.refineWholePath();
    // Sampled again, because the last refinement may have changed the speeds after its own
    // sampling.
    const std::vector<double> pos = pl.wholePositions();
    if (pos.size() > kMaxSamples)
        return {};
    KPolyline out = pl.pointsAt(pos);
    // The piece ends on its last point whatever the rounding of the steps.
    if (!out.empty())
        out.back() = QPointF(x.back(), y.back());
    return out;
}

namespace {

// The motion starts from rest, and the jerk filter cannot reach its first
// 19 samples: a kink of the polyline there, crossed while the head speeds up,
// would stay a jerk far above the limit (and a filter reaching that far would
// pull the head back behind its start). So the first 2 mm of the path are
// laid on a smoothed copy: resampled every 5 microns and averaged over a
// window of up to 50 microns each side, narrower towards both ends of the
// stretch, whose points stay. Small kinks are rounded within a few microns.
void easeStart(KPolyline &piece)
{
    constexpr double kStretch = 2.0, kSpacing = 0.005;
    constexpr int kWindow = 10, kRounds = 2;
    if (piece.size() < 3)
        return;
    KPolyline dense{piece.front()};
    double along = 0.0;
    size_t next = 1;
    while (next < piece.size() && along < kStretch) {
        const QPointF a = dense.back(), b = piece[next];
        const double len = dist(a, b);
        // Share of the segment that still lies in the stretch: with 1.5 behind and a length of 2,
        // a quarter is used. A segment of no length gives 1 and is not divided by.
        const double t = along + len <= kStretch ? 1.0 : (kStretch - along) / len;
        const QPointF end = a + (b - a) * t;
        const int n = std::max(1, int(std::ceil(len * t / kSpacing)));
        for (int k = 1; k <= n; ++k)
            dense.push_back(a + (end - a) * (double(k) / n));
        if (t < 1.0) {
            along = kStretch; // the stretch ends inside this segment
        } else {
            along += len;
            ++next;
        }
    }
    const int m = int(dense.size());
    if (m < 3)
        return;
    for (int round = 0; round < kRounds; ++round) {
        // The averages read the points of the round before; reading dense itself would mix in
        // points already moved.
        const KPolyline copy = dense;
        for (int i = 1; i + 1 < m; ++i) {
            // The window shrinks to the distance from the nearer end: point 3 averages the seven
            // points 0 to 6, and the end points are not touched.
            const int w = std::min({kWindow, i, m - 1 - i});
            QPointF sum(0, 0);
            for (int k = i - w; k <= i + w; ++k)
                sum += copy[k];
            dense[i] = sum / double(2 * w + 1);
        }
    }
    // Continues with the first point not yet covered. If the stretch ended inside a segment, next
    // still names that segment's end, so nothing is lost.
    dense.insert(dense.end(), piece.begin() + long(next), piece.end());
    piece.swap(dense);
}

// The jerk filter over the whole sampled motion. One run of it can leave a
// second difference a little outside the limit where it had to move a third
// difference back in, so it runs again while a limit is exceeded, a few
// times at most.
void filterSamples(std::vector<QPointF> &P, const KPathSmoother &sm)
{
    // P must not be empty. The ends are put back after each run because the filter's sums can
    // shift the last point, and the limits are checked with them in place.
    const QPointF first = P.front(), last = P.back();
    const double T = KPathSmoother::samplePeriod.load();
    for (int round = 0; round < 4; ++round) {
        limitJerk(P, sm, true);
        P.front() = first;
        P.back() = last;
        if (maxSampledAcceleration(P, T) <= sm.accelerationLimit() && maxSampledJerk(P, T) <= sm.jerkLimit())
            return;
    }
}

} // namespace

// One attempt at the current speed. The result has one run of samples for each non-empty input
// line, in order, or is empty if there is no path or it needs too many samples.
std::vector<KPolyline> KPathSmoother::solveOnce(const std::vector<KPolyline> &lines) const
{
    struct Split
    {
        double length;
        QPointF end;
    };
    std::vector<QPointF> joined;
    std::vector<Split> splits;
    for (const KPolyline &line : lines) {
        if (line.empty())
            continue;
        if (joined.empty())
            joined.push_back(line.front());
        double length = 0.0;
        // The length is measured from the last point kept, so a gap between two lines counts
        // towards the later one. It is used below to find where that line's samples end.
        for (const QPointF &p : line) {
            const double d = dist(p, joined.back());
            if (d > kRepeat)
                joined.push_back(p);
            length += d;
        }
        splits.push_back({length, joined.back()});
    }
    // The last line ends with the path itself and needs no cut.
    if (!splits.empty())
        splits.pop_back();
    if (joined.size() < 2)
        return {};

    std::vector<KPolyline> pieces;
    KPolyline cur{joined.front()};
    const size_t n = joined.size();
    for (size_t i = 2; i < n; ++i) {
        const QPointF &B = joined[i - 1];
        const double E = turnAngle(joined[i - 2], B, joined[i]);
        // Nearly a reversal cannot be rounded: the piece ends at the corner and a new one starts
        // there, so the head comes to rest. Turns up to 0.2 stay as they are, and those in between
        // are replaced by a curve.
        if (E > 2.95) {
            cur.push_back(B);
            pieces.push_back(cur);
            cur = KPolyline{B};
        } else if (!(E > 0.2)) {
            cur.push_back(B);
        } else {
            const double d = cornerCutDistance(m_cornerTolerance, E);
            const QPointF A = cur.back(), C = joined[i];
            const double la = dist(A, B), lc = dist(C, B);
            // The curve starts and ends d from the corner, or at the neighbouring point if that is
            // nearer. A is the last point laid so far, often the end of the corner before, so two
            // curves on a short segment do not overlap.
            const QPointF a2 = la > d ? B + (A - B) * (d / la) : A;
            const QPointF c2 = lc > d ? B + (C - B) * (d / lc) : C;
            const CornerBezier bez{a2, B, c2};
            std::vector<QPointF> curve;
            // The curve's own ends at 0 and 1 are left out; the 29 points between them are thinned
            // to those that matter at 1e-5.
            for (int j = 1; j <= 29; ++j)
                curve.push_back(bez.pointAt(j / 30.0));
            for (const QPointF &p : simplify(curve, 1e-5))
                cur.push_back(p);
        }
    }
    cur.push_back(joined.back());
    pieces.push_back(cur);
    // The motion starts at the first piece's start and ends at the last
    // piece's end (the same stretch taken from its end).
    easeStart(pieces.front());
    std::reverse(pieces.back().begin(), pieces.back().end());
    easeStart(pieces.back());
    std::reverse(pieces.back().begin(), pieces.back().end());

    std::vector<QPointF> P;
    // A piece starts on the point where the one before it ended, so that point is sampled twice
    // while the head rests.
    for (const KPolyline &piece : pieces) {
        const KPolyline s = planPiece(piece);
        if (P.size() + s.size() > kMaxSamples)
            return {};
        P.insert(P.end(), s.begin(), s.end());
    }
    if (P.empty())
        return {};
    filterSamples(P, *this);
    // The motion ends at rest on the path's end; the filter's sums leave the
    // samples of that rest a rounding error off it, which would step back.
    for (size_t k = P.size(); k-- > 0 && dist(P[k], joined.back()) < 1e-9;)
        P[k] = joined.back();
    P.back() = joined.back();

    const size_t np = P.size();
    std::vector<double> cum(np, 0.0);
    for (size_t k = 1; k < np; ++k)
        cum[k] = cum[k - 1] + dist(P[k], P[k - 1]);
    std::vector<size_t> bounds{0};
    // Rounding and filtering change the length, so the distance gives only a rough place for the
    // end of a line. The sample nearest to the true end is then sought within 100 samples around
    // it. At least one sample after the previous cut is taken, as long as samples remain.
    for (const Split &sp : splits) {
        const size_t b = bounds.back();
        const double target = (b < np ? cum[b] : cum.back()) + sp.length;
        const size_t idx = size_t(std::upper_bound(cum.begin(), cum.end(), target) - cum.begin());
        const size_t lo = idx > 100 ? idx - 100 : 0, hi = std::min(idx + 100, np);
        size_t best = lo;
        double bestD = std::numeric_limits<double>::max();
        for (size_t k = lo; k < hi; ++k) {
            const double dx = P[k].x() - sp.end.x(), dy = P[k].y() - sp.end.y();
            const double d2 = dx * dx + dy * dy;
            if (d2 < bestD) {
                bestD = d2;
                best = k;
            }
        }
        bounds.push_back(std::min(std::max(b + 1, best), np));
    }
    bounds.push_back(np);
    std::vector<KPolyline> out;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        // The sample at a cut belongs to the later line, so no sample appears in two lines.
        const size_t b0 = std::min(bounds[i], np), b1 = std::max(b0, std::min(bounds[i + 1], np));
        out.emplace_back(P.begin() + long(b0), P.begin() + long(b1));
    }
    return out;
}

// Returns nothing for invalid settings, non-finite coordinates or when twelve attempts do not meet
// the limits. cancel is a reference that is read when a result is about to be returned, and a set
// flag discards that result.
std::vector<KPolyline> KPathSmoother::solve(const std::vector<KPolyline> &lines, const bool &cancel) const
{
    if (!isValid()) {
        qWarning().noquote() << QStringLiteral("路径平滑参数无效，不插补: 速度 %1 加速度 %2 系数 %3")
                                    .arg(m_speed)
                                    .arg(m_acceleration)
                                    .arg(m_jerkFactor);
        return {};
    }
    for (const KPolyline &line : lines)
        for (const QPointF &p : line)
            if (!finitePoint(p)) {
                qWarning().noquote() << QStringLiteral("路径含无效坐标，不插补");
                return {};
            }
    const double T = samplePeriod.load();
    // The slight slack lets a value that sits on the limit up to rounding pass.
    const double amax = accelerationLimit() * (1.0 + 1e-9), jmax = jerkLimit() * (1.0 + 1e-9);
    // Only the copy is slowed; the speed check below still uses this object's own limit. The
    // reductions add up from attempt to attempt.
    KPathSmoother trial = *this;
    for (int attempt = 0; attempt < 12; ++attempt) {
        std::vector<KPolyline> out = trial.solveOnce(lines);
        std::vector<QPointF> all;
        for (const KPolyline &l : out)
            all.insert(all.end(), l.begin(), l.end());
        if (all.empty())
            return cancel ? std::vector<KPolyline>() : out;
        if (!(maxSampledAcceleration(all, T) <= amax && maxSampledJerk(all, T) <= jmax)) {
            trial.m_speed *= 0.5;
            qWarning().noquote()
                << QStringLiteral("平滑结果超出加速度或加加速度限制，降速重算: 速度 %1").arg(trial.m_speed);
            continue;
        }
        // The jerk filter bends the planned steps; where it lengthened them
        // beyond the speed the head would run too fast, so the path is
        // planned again slower by the excess.
        const double over = maxSampledStep(all) / (speedLimit() * T);
        if (over <= 1.0)
            return cancel ? std::vector<KPolyline>() : out;
        trial.m_speed *= 0.999 / over;
        qWarning().noquote() << QStringLiteral("平滑结果超出速度限制，降速重算: 速度 %1").arg(trial.m_speed);
    }
    qWarning().noquote() << QStringLiteral("平滑结果无法满足加速度和加加速度限制，不插补");
    return {};
}

double maxSampledStep(const std::vector<QPointF> &p)
{
    double m = 0.0;
    for (size_t k = 1; k < p.size(); ++k)
        m = std::max(m, dist(p[k], p[k - 1]));
    return m;
}

// Largest second difference of x or of y, not of their combined length, matching the per-axis
// filter. Positions 0, 0.001 and 0.003 at T = 0.001 give 0.001 / 1e-6 = 1000. Fewer than three
// points give 0.
double maxSampledAcceleration(const std::vector<QPointF> &p, double T)
{
    double m = 0.0;
    for (size_t k = 2; k < p.size(); ++k) {
        const double ax = p[k].x() - 2.0 * p[k - 1].x() + p[k - 2].x();
        const double ay = p[k].y() - 2.0 * p[k - 1].y() + p[k - 2].y();
        m = std::max({m, std::fabs(ax), std::fabs(ay)});
    }
    return m / (T * T);
}

// The same per-axis measure with third differences over four samples: 0, 0, 0 and 0.00001 at T =
// 0.001 give 10000. Fewer than four points give 0.
double maxSampledJerk(const std::vector<QPointF> &p, double T)
{
    double m = 0.0;
    for (size_t k = 3; k < p.size(); ++k) {
        const double jx = p[k].x() - 3.0 * p[k - 1].x() + 3.0 * p[k - 2].x() - p[k - 3].x();
        const double jy = p[k].y() - 3.0 * p[k - 1].y() + 3.0 * p[k - 2].y() - p[k - 3].y();
        m = std::max({m, std::fabs(jx), std::fabs(jy)});
    }
    return m / (T * T * T);
}
