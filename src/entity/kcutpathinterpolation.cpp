#include "kcutpathinterpolation.h"

#include "geometry/kcurvehelpers.h"
#include "geometry/kpathsmoother.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kArcTolerance = 0.001; // chord tolerance of the arc points
constexpr double kTimeStep = 0.001;     // one point per millisecond
constexpr double kMaxPoints = 2e6;      // refused beyond this many points (over half an hour of steps)

bool finiteEdge(const KEdge &e)
{
    const QPointF a = e.startPoint(), b = e.endPoint();
    return std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y())
           && std::isfinite(e.length()) && (!e.isArc() || std::isfinite(e.radius()));
}

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load();
}

// The points of one run: a zero-length edge gives its start point, an arc the
// points of arcToPolygon, a line its start and end point.
QVector<QPointF> runPoints(const QVector<KEdge> &run)
{
    QVector<QPointF> pts;
    for (const KEdge &e : run) {
        if (e.length() == 0.0) {
            pts.append(e.startPoint());
        } else if (e.isArc()) {
            const QPolygonF arc = arcToPolygon(e.centre().x(), e.centre().y(), e.radius(), e.startAngle(),
                                               e.startAngle() + e.sweep(), kArcTolerance);
            for (const QPointF &p : arc)
                pts.append(p);
        } else {
            pts.append(e.startPoint());
            pts.append(e.endPoint());
        }
    }
    return pts;
}

double polylineLength(const QVector<QPointF> &pts)
{
    double sum = 0.0;
    for (int i = 1; i < pts.size(); ++i)
        sum += std::hypot(pts[i].x() - pts[i - 1].x(), pts[i].y() - pts[i - 1].y());
    return sum;
}

} // namespace

KInterpCurse interpolateCutPath(bool isCut, const KCutPath &path, const std::atomic<bool> *stop, double speed, double acc,
                                bool quick, double lowFreq)
{
    KInterpCurse result;
    if (path.size() == 1 && path.first().length() == 0.0) {
        result.laserOff.append(false);
        return result;
    }
    if (!std::isfinite(speed) || speed <= 0.0 || !std::isfinite(acc) || !std::isfinite(lowFreq)) {
        qWarning().noquote() << QStringLiteral("插补参数无效，不插补: 速度 %1 加速度 %2 系数 %3")
                                    .arg(speed)
                                    .arg(acc)
                                    .arg(lowFreq);
        return result;
    }

    for (const KEdge &e : path) {
        if (!finiteEdge(e)) {
            qWarning().noquote() << QStringLiteral("插补路径含无效数值，不插补");
            return result;
        }
    }

    // Runs where the laser state changes, a cooling point a run of its own.
    QVector<QVector<KEdge>> runs;
    QVector<KEdge> run;
    bool off = path.isEmpty() ? false : path.first().hasFlag(KEdge::Link);
    auto close = [&](bool flag) {
        runs.append(run);
        result.laserOff.append(flag);
        run.clear();
    };
    for (const KEdge &e : path) {
        if (stopped(stop))
            break;
        if (e.hasFlag(KEdge::CoolPoint)) {
            if (!run.isEmpty())
                close(isCut ? off : true);
            run.append(e);
            run.append(e);
            close(true);
            off = true;
            continue;
        }
        const bool link = e.hasFlag(KEdge::Link);
        if (link != off && !run.isEmpty())
            close(isCut ? off : true);
        run.append(e);
        off = link;
    }
    if (!run.isEmpty())
        close(isCut ? off : true);

    QVector<QVector<QPointF>> discretised;
    for (const QVector<KEdge> &r : runs) {
        if (stopped(stop))
            break;
        discretised.append(runPoints(r));
    }
    for (int i = 1; i < discretised.size(); ++i) {
        if (!discretised[i].isEmpty())
            result.laserSwitchPoints.append(discretised[i].first());
    }

    const double step = speed * kTimeStep;
    double total = 0.0;
    for (const QVector<QPointF> &pts : discretised)
        total += polylineLength(pts);
    if (total / step > kMaxPoints) {
        qWarning().noquote() << QStringLiteral("插补点数过多，不插补: 长度 %1 速度 %2").arg(total).arg(speed);
        return KInterpCurse();
    }
    KUserSetting *settings = KUserSetting::instance();
    // A move whose acceleration was never set (or set beyond any machine)
    // is planned with the cutting acceleration of the settings.
    if (!(acc > 0.0) || acc > 1e9)
        acc = settings->cutAcc();
    const KPathSmoother smoother(speed, acc, settings->cornerCtrlPrecision(), settings->curseCtrlPrecision(), lowFreq,
                                 kTimeStep);
    if (!smoother.isValid()) {
        qWarning().noquote() << QStringLiteral("插补参数无效，不插补: 速度 %1 加速度 %2 系数 %3")
                                    .arg(speed)
                                    .arg(acc)
                                    .arg(lowFreq);
        return KInterpCurse();
    }
    // Runs between cooling pauses are smoothed together; a pause stays two
    // equal points. In quick mode (circle fly-cut groups) each group's own
    // edges are sampled at the quick speed instead, so that a path with
    // cooling pauses is travelled once.
    std::vector<KPolyline> group;
    QVector<int> groupRuns;
    auto planGroup = [&]() {
        if (group.empty())
            return true;
        if (group.size() == 1 && group.front().size() == 1) {
            result.curves.append(QVector<QPointF>{group.front().front()});
        } else if (quick) {
            KCutPath own;
            for (int r : groupRuns)
                for (const KEdge &e : runs[r])
                    own.append(e);
            const QVector<QVector<QPointF>> sampled = sampleCutPathPoints(own, speed, acc, settings->cutLowFreq(),
                                                                          kTimeStep);
            if (sampled.isEmpty())
                return false;
            result.curves += sampled;
        } else {
            const bool cancel = false;
            const std::vector<KPolyline> planned = smoother.solve(group, cancel);
            if (planned.size() == group.size()) {
                for (const KPolyline &line : planned)
                    result.curves.append(QVector<QPointF>(line.begin(), line.end()));
            } else {
                // Nothing to move along (all points within a micron): each
                // run stays where it ends. Anything else was refused.
                double span = 0.0;
                for (const KPolyline &line : group)
                    for (const QPointF &q : line)
                        span = std::max(span, std::hypot(q.x() - group.front().front().x(),
                                                         q.y() - group.front().front().y()));
                if (span > 1e-5)
                    return false;
                for (const KPolyline &line : group)
                    result.curves.append(QVector<QPointF>{line.back()});
            }
        }
        group.clear();
        groupRuns.clear();
        return true;
    };
    for (int r = 0; r < discretised.size(); ++r) {
        const QVector<QPointF> &pts = discretised[r];
        const bool pause = pts.size() == 2 && pts[0] == pts[1];
        if (pause) {
            if (!planGroup())
                return KInterpCurse();
            result.curves.append(pts);
        } else {
            group.emplace_back(pts.begin(), pts.end());
            groupRuns.append(r);
        }
    }
    if (!planGroup())
        return KInterpCurse();
    return result;
}

namespace {

struct StepRamp
{
    long m = 0;
    double g = 0.0;
    long n = 0;
    double inc = 0.0;
};

StepRamp stepRamp(double dv, double accStep, double jerk);
// The ramp's steps for a speed change of dv with the phase lengths of r
// (g and inc scaled to dv): rising speeds v0 + v, or with falling set the
// falling speeds v1 + w from v1 + dv down to v1.
void appendRamp(std::vector<double> &out, const StepRamp &r, double dv, double from, bool falling);

} // namespace

bool KSpeedStepPlanner::plan(double L)
{
    if (!(L > 0.0))
        return false;
    // A join faster than the cruise is beyond the speed limit itself.
    if (!(startStep >= 0.0) || !(endStep >= 0.0) || startStep > maxStep * (1.0 + 1e-12)
        || endStep > maxStep * (1.0 + 1e-12))
        return false;
    startStep = std::min(startStep, maxStep);
    endStep = std::min(endStep, maxStep);
    fitCruiseStep(L);
    const double floorStep = std::max(startStep, endStep);
    const size_t before = steps.size();
    for (int attempt = 0; attempt <= 60; ++attempt) {
        if (planAtCruise(L, false))
            return steps.size() > before;
        if (!(maxStep > floorStep))
            break;
        maxStep = std::max(maxStep * 0.9, floorStep);
    }
    return false;
}

bool KSpeedStepPlanner::planAtCruise(double L, bool force)
{
    const double upDv = maxStep - startStep, downDv = maxStep - endStep;
    const StepRamp up = upDv > 0.0 && jerkUp > 0.0 ? stepRamp(upDv, accStep, jerkUp) : StepRamp();
    const StepRamp down = downDv > 0.0 && jerkDown > 0.0 ? stepRamp(downDv, accStep, jerkDown) : StepRamp();
    std::vector<double> A, D;
    appendRamp(A, up, upDv, startStep, false);
    appendRamp(D, down, downDv, endStep, true);
    double rest = L;
    for (double e : A)
        rest -= e;
    for (double e : D)
        rest -= e;
    if (rest < 0.0)
        rest = 0.0;
    const double whole = maxStep > 0.0 ? std::ceil(rest / maxStep) : 0.0;
    if (!(whole < kMaxPoints))
        return false; // beyond the point cap
    long c = long(whole);
    double cruise = maxStep;
    double deficit = maxStep > 0.0 ? double(c) * maxStep - rest : 0.0;
    bool solved = false;
    if (!A.empty() && !D.empty()) {
        // With both ramps the whole profile is planned a little slower so
        // that the ramps (their phase lengths kept) and the c cruise steps
        // add up to the length exactly: the sums are linear in the cruise.
        c = std::max(c, 1L);
        std::vector<double> unitA, unitD;
        appendRamp(unitA, up, 1.0, 0.0, false);
        appendRamp(unitD, down, 1.0, 0.0, true);
        double sigmaA = 0.0, sigmaD = 0.0;
        for (double e : unitA)
            sigmaA += e;
        for (double e : unitD)
            sigmaD += e;
        const double nA = double(unitA.size()), nD = double(unitD.size());
        const double v = (L - nA * startStep - nD * endStep + startStep * sigmaA + endStep * sigmaD)
                         / (sigmaA + sigmaD + double(c));
        if (std::isfinite(v) && v <= maxStep && v > startStep && v > endStep) {
            solved = true;
            cruise = v;
            deficit = 0.0;
            A.clear();
            D.clear();
            appendRamp(A, up, v - startStep, startStep, false);
            appendRamp(D, down, v - endStep, endStep, true);
        }
    }
    // Otherwise the distance the whole cruise steps leave over is taken
    // back by a smooth dip of the speed over the cruise (it never rises
    // above the cruise), when the dip keeps the limits.
    const long base = c / 4;
    const double dip = base > 0 ? deficit * 0.5 / (double(base) * base * base) : 0.0;
    const bool fits = solved || deficit <= 1e-12 * std::max(L, 1.0)
                      || (base > 0 && dip <= std::min(jerkUp, jerkDown) && dip * double(base) <= accStep);
    if (!fits && !force)
        return false;
    const long N = long(A.size()) + c + long(D.size());
    if (N == 0)
        return false;
    steps.reserve(steps.size() + size_t(N));
    for (double s : A)
        steps.push_back(s);
    long k = 0;
    double v = 0.0, e = 0.0;
    for (long i = 0; i < c; ++i) {
        if (base == 0) {
            e = -deficit / double(c);
        } else if (k < 4 * base) {
            v += (k < base || k >= 3 * base) ? -dip : dip;
            e += v;
            ++k;
        } else {
            e = 0.0;
        }
        steps.push_back(cruise + e);
    }
    for (double s : D)
        steps.push_back(s);
    return true;
}

void KSpeedStepPlanner::fitCruiseStep(double L)
{
    const double configured = maxStep;
    double low = 0.0, high = configured;
    double candidate = configured;
    for (int it = 0; it < 200; ++it) {
        maxStep = candidate;
        double sum = 0.0;
        for (double s : accelerationSteps(startStep))
            sum += s;
        for (double s : decelerationSteps(endStep))
            sum += s;
        if (sum <= L)
            low = candidate;
        else
            high = candidate;
        // Within 1e-5 of the cruise that fits; a length too short for even
        // that much keeps halving, so that it still gets a (tiny) profile.
        if (high - low < 1e-5 && (low > 0.0 || high < 1e-12))
            break;
        candidate = (low + high) / 2.0;
    }
    maxStep = low;
}

namespace {

// The three phases of a speed change dv (StepRamp): m steps of rising
// acceleration (by g a step), n at the constant inc, m of falling
// acceleration.

// The ramp of dv in whole steps within both limits: each jerk phase takes
// m steps of at most jerk, the constant phase n steps at m g (the peak,
// at most accStep), and g is chosen so that the phases add up to dv exactly:
// g m^2 + n m g = dv.
StepRamp stepRamp(double dv, double accStep, double jerk)
{
    StepRamp r;
    if (!(dv > 0.0) || !(accStep > 0.0) || !(jerk > 0.0))
        return r;
    // A whole number of steps within a rounding of the limits stays whole.
    const double slack = 1e-9;
    const double m = std::max(std::ceil(std::min(accStep / jerk, std::sqrt(dv / jerk)) - slack), 1.0);
    const double n = std::max(std::ceil(dv / accStep - m - slack), 0.0);
    if (!(m < kMaxPoints) || !(n < kMaxPoints))
        return r;
    r.m = long(m);
    r.n = long(n);
    r.g = dv / (m * (m + n));
    r.inc = m * r.g;
    return r;
}


void appendRamp(std::vector<double> &out, const StepRamp &r, double dv, double from, bool falling)
{
    if (r.m <= 0)
        return;
    // The phase lengths of r, the increments scaled to dv.
    const double total = r.g * double(r.m) * double(r.m + r.n);
    const double scale = total > 0.0 ? dv / total : 0.0;
    const double g = r.g * scale, inc = r.inc * scale;
    double a = 0.0, v = 0.0;
    auto push = [&]() { out.push_back(falling ? from + (dv - v) : from + v); };
    for (long i = 0; i < r.m; ++i) {
        a += g;
        v += a;
        push();
    }
    for (long i = 0; i < r.n; ++i) {
        v += inc;
        push();
    }
    for (long i = 0; i < r.m; ++i) {
        a -= g;
        v += a;
        push();
    }
}

} // namespace

std::vector<double> KSpeedStepPlanner::accelerationSteps(double v0)
{
    std::vector<double> out;
    const double dv = maxStep - v0;
    speedDelta = dv;
    if (!(dv > 0.0) || !(jerkUp > 0.0))
        return out;
    appendRamp(out, stepRamp(dv, accStep, jerkUp), dv, v0, false);
    return out;
}

std::vector<double> KSpeedStepPlanner::decelerationSteps(double v1)
{
    std::vector<double> out;
    const double dv = maxStep - v1;
    speedDelta = dv;
    if (!(dv > 0.0) || !(jerkDown > 0.0))
        return out;
    appendRamp(out, stepRamp(dv, accStep, jerkDown), dv, v1, true);
    return out;
}

QList<KCutPath> splitCutPathByLinkFlag(const KCutPath &path)
{
    QList<KCutPath> out;
    bool link = false;
    for (const KEdge &e : path) {
        const bool l = e.hasFlag(KEdge::Link);
        if (out.isEmpty() || l != link)
            out.append(KCutPath());
        out.last().append(e);
        link = l;
    }
    return out;
}

QVector<QPointF> sampleLineEdge(const KEdge &edge, double speed, double acc, double startSpeed, double endSpeed,
                                double lowFreq, double timeStep)
{
    QVector<QPointF> out;
    const double L = edge.length();
    if (!(L > 0.0) || !std::isfinite(L))
        return out;
    // A profile needs positive finite limits and join speeds of zero or more.
    auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    auto nonNegative = [](double v) { return std::isfinite(v) && v >= 0.0; };
    if (!positive(speed) || !positive(acc) || !positive(lowFreq) || !positive(timeStep) || !nonNegative(startSpeed)
        || !nonNegative(endSpeed))
        return out;
    KSpeedStepPlanner planner;
    planner.maxStep = speed * timeStep;
    planner.accStep = acc * timeStep * timeStep;
    planner.jerkUp = planner.jerkDown = lowFreq * 10000.0 * timeStep * timeStep * timeStep;
    planner.startStep = startSpeed * timeStep;
    planner.endStep = endSpeed * timeStep;
    if (!planner.plan(L))
        return out;
    const std::vector<double> &S = planner.steps;
    if (S.size() < 2)
        return out;
    const QPointF a = edge.startPoint(), b = edge.endPoint();
    // One point at the start of every step: the last step ends on the
    // edge's end, the next edge's first point.
    out.reserve(int(S.size()));
    double s = 0.0;
    for (size_t k = 0; k < S.size(); ++k) {
        out.append(a + (s / L) * (b - a));
        s += S[k];
    }
    return out;
}

namespace {

// One edge of the quick sampler's chain: the speed it may reach and the
// acceleration and jerk its own speed changes may use. Lines use the whole
// limits; arcs leave half the jerk and part of the acceleration to the
// turning of the head along them.
struct ChainEdge
{
    const KEdge *edge = nullptr;
    int sub = 0; // the sub-path it belongs to
    double length = 0.0;
    double cruise = 0.0; // mm/s
    double acc = 0.0;
    double jerk = 0.0;
    double curvature = 0.0; // signed, 1/mm; 0 on lines
};

QPointF startDirection(const KEdge &e)
{
    if (e.isArc()) {
        const double s = e.sweep() < 0.0 ? -1.0 : 1.0, a = e.startAngle();
        return QPointF(-s * std::sin(a), s * std::cos(a));
    }
    const QPointF d = e.endPoint() - e.startPoint();
    return d / std::hypot(d.x(), d.y());
}

QPointF endDirection(const KEdge &e)
{
    if (e.isArc()) {
        const double s = e.sweep() < 0.0 ? -1.0 : 1.0, a = e.endAngle();
        return QPointF(-s * std::sin(a), s * std::cos(a));
    }
    return startDirection(e);
}

QPointF pointAlong(const KEdge &e, double along, double length)
{
    if (e.isArc()) {
        const double a = e.startAngle() + (e.sweep() < 0.0 ? -1.0 : 1.0) * along / e.radius();
        return e.centre() + QPointF(e.radius() * std::cos(a), e.radius() * std::sin(a));
    }
    return e.startPoint() + (along / length) * (e.endPoint() - e.startPoint());
}

// An arc runs at the quick speed in equal steps (the smallest spacing of at
// least the quick speed that divides it into whole steps) unless that is
// faster than the cutting speed or than its radius allows: the pull towards
// the centre within acc / sqrt(2) (the rest for speed changes along it) and
// the turning of that pull within half the jerk. Then it takes the fewest
// equal steps within those.
void arcChainEdge(ChainEdge &c, double speed, double acc, double jerk, double quickSpeed, double T)
{
    const KEdge &e = *c.edge;
    const double r = e.radius(), L = c.length;
    c.acc = acc / std::sqrt(2.0);
    c.jerk = jerk / 2.0;
    c.curvature = (e.sweep() < 0.0 ? -1.0 : 1.0) / r;
    double cap = std::min(speed, std::sqrt(c.acc * r));
    auto turning = [&](double v) { return v * v * v / (r * r) + 3.0 * v * c.acc / r; };
    if (turning(cap) > c.jerk) {
        double lo = 0.0, hi = cap;
        for (int it = 0; it < 100; ++it) {
            const double mid = (lo + hi) / 2.0;
            (turning(mid) > c.jerk ? hi : lo) = mid;
        }
        cap = lo;
    }
    const double n = std::floor(L / (quickSpeed * T));
    double v = n >= 1.0 ? L / (n * T) : std::numeric_limits<double>::infinity();
    if (!(v <= cap))
        v = cap > 0.0 ? L / (std::ceil(L / (cap * T)) * T) : 0.0;
    c.cruise = v;
}

// The shortest distance in which the speed can change from v0 to v1 under
// the acceleration and jerk (a continuous profile).
double shortestChange(double v0, double v1, double acc, double jerk)
{
    const double dv = std::fabs(v1 - v0);
    const double time = dv >= acc * acc / jerk ? dv / acc + acc / jerk : 2.0 * std::sqrt(dv / jerk);
    return (v0 + v1) / 2.0 * time;
}

// The highest speed up to vmax that a continuous profile reaches from v0
// within most of the length: the first guess of a join speed.
double reachableSpeed(double v0, double L, double vmax, double acc, double jerk)
{
    const double room = 0.8 * L;
    if (!(vmax > v0) || shortestChange(v0, vmax, acc, jerk) <= room)
        return vmax;
    double lo = v0, hi = vmax;
    for (int it = 0; it < 60; ++it) {
        const double mid = (lo + hi) / 2.0;
        (shortestChange(v0, mid, acc, jerk) <= room ? lo : hi) = mid;
    }
    return lo;
}

bool planChainEdge(const ChainEdge &c, double v0, double v1, double T, std::vector<double> *steps)
{
    KSpeedStepPlanner p;
    p.maxStep = c.cruise * T;
    p.accStep = c.acc * T * T;
    p.jerkUp = p.jerkDown = c.jerk * T * T * T;
    p.startStep = v0 * T;
    p.endStep = v1 * T;
    if (!p.plan(c.length))
        return false;
    if (steps)
        *steps = std::move(p.steps);
    return true;
}

// Join speeds over the whole chain, so that every edge can change between
// the speeds at its two ends within its limits: the path starts and ends at
// rest; a join is at most the cruise of both edges; a corner (a change of
// direction beyond a rounding) is passed at a speed at which the turn costs
// no more than a ten-millionth of the jerk, so in practice at rest; a change
// of curvature (a line into an arc) at a speed at which the sudden pull
// takes at most half the jerk. A forward and a backward pass lower the
// joins to what the lengths reach; then every edge is planned in whole
// steps and, where that fails, the faster of its joins is lowered and its
// neighbours planned again. False when even joins at rest do not fit.
// Speed changes next to a change of curvature get half the jerk and
// acc / sqrt(2), the rest being the pull's.
bool planChain(std::vector<ChainEdge> &chain, double acc, double jerk, double T, std::vector<std::vector<double>> &planned)
{
    const size_t n = chain.size();
    // The speed changes next to a change of curvature leave half the jerk
    // and part of the acceleration to the sudden pull there, as arcs do.
    for (size_t j = 1; j < n; ++j) {
        if (chain[j - 1].curvature != chain[j].curvature) {
            for (ChainEdge *c : {&chain[j - 1], &chain[j]}) {
                c->jerk = std::min(c->jerk, jerk / 2.0);
                c->acc = std::min(c->acc, acc / std::sqrt(2.0));
            }
        }
    }
    planned.assign(n, std::vector<double>());
    if (n == 0)
        return true;
    std::vector<double> v(n + 1, 0.0);
    for (size_t j = 1; j < n; ++j) {
        const ChainEdge &a = chain[j - 1], &b = chain[j];
        double cap = std::min(a.cruise, b.cruise);
        const QPointF gap = b.edge->startPoint() - a.edge->endPoint();
        if (std::hypot(gap.x(), gap.y()) > 1e-6)
            cap = 0.0;
        const QPointF turn = startDirection(*b.edge) - endDirection(*a.edge);
        const double t = std::hypot(turn.x(), turn.y());
        if (t > 0.0)
            cap = std::min(cap, 1e-7 * jerk * T * T / t);
        const double dk = std::fabs(a.curvature - b.curvature);
        if (dk > 0.0)
            cap = std::min(cap, std::sqrt(jerk * T / (2.0 * dk)));
        v[j] = std::isfinite(cap) && cap > 0.0 ? cap : 0.0;
    }
    for (size_t j = 1; j < n; ++j) {
        const ChainEdge &c = chain[j - 1];
        v[j] = std::min(v[j], reachableSpeed(v[j - 1], c.length, c.cruise, c.acc, c.jerk));
    }
    for (size_t j = n - 1; j >= 1; --j) {
        const ChainEdge &c = chain[j];
        v[j] = std::min(v[j], reachableSpeed(v[j + 1], c.length, c.cruise, c.acc, c.jerk));
    }
    // A speed this low is taken as rest: one lowering less than a
    // micrometre per second above it.
    const double crawl = 1e-6;
    std::vector<char> queued(n, 1);
    std::vector<size_t> queue(n);
    for (size_t i = 0; i < n; ++i)
        queue[i] = n - 1 - i;
    while (!queue.empty()) {
        const size_t i = queue.back();
        queue.pop_back();
        queued[i] = 0;
        if (planChainEdge(chain[i], v[i], v[i + 1], T, nullptr))
            continue;
        bool lowered = false;
        auto lower = [&](size_t j) {
            if (!(v[j] > 0.0))
                return;
            v[j] = v[j] * 0.7 < crawl ? 0.0 : v[j] * 0.7;
            lowered = true;
            auto requeue = [&](size_t k) {
                if (!queued[k]) {
                    queued[k] = 1;
                    queue.push_back(k);
                }
            };
            // Join j ends edge j - 1 and starts edge j.
            if (j >= 1)
                requeue(j - 1);
            if (j < n)
                requeue(j);
        };
        const double a = v[i], b = v[i + 1];
        if (a >= b)
            lower(i);
        if (b >= a)
            lower(i + 1);
        if (!lowered)
            return false;
        if (!queued[i]) {
            queued[i] = 1;
            queue.push_back(i);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (!planChainEdge(chain[i], v[i], v[i + 1], T, &planned[i]))
            return false;
    }
    return true;
}

} // namespace

QVector<QVector<QPointF>> sampleCutPathPoints(const KCutPath &path, double speed, double acc, double lowFreq,
                                              double timeStep)
{
    QVector<QVector<QPointF>> out;
    const double quickSpeed = KUserSetting::instance()->circleFlyCutUseQuickInterpSpeed();
    const bool usable = std::isfinite(speed) && speed > 0.0 && std::isfinite(acc) && acc > 0.0
                        && std::isfinite(lowFreq) && lowFreq > 0.0 && std::isfinite(timeStep) && timeStep > 0.0
                        && std::isfinite(quickSpeed) && quickSpeed > 0.0;
    if (!usable) {
        qWarning().noquote() << QStringLiteral("快速插补参数无效，不插补: 速度 %1 加速度 %2 系数 %3 快速速度 %4")
                                    .arg(speed)
                                    .arg(acc)
                                    .arg(lowFreq)
                                    .arg(quickSpeed);
        return out;
    }
    double length = 0.0;
    for (const KEdge &e : path) {
        if (!finiteEdge(e)) {
            qWarning().noquote() << QStringLiteral("插补路径含无效数值，不插补");
            return out;
        }
        length += e.length();
    }
    // Steps of the slowest motion: the lines' cruise or the arcs' quick
    // speed, and the ramps up to the cruise speed.
    const double steps = length / (std::min(speed, quickSpeed) * timeStep) + 4.0 * speed / (acc * timeStep);
    if (!(steps <= kMaxPoints)) {
        qWarning().noquote() << QStringLiteral("插补点数过多，不插补: 长度 %1 速度 %2").arg(length).arg(speed);
        return out;
    }
    const QList<KCutPath> subs = splitCutPathByLinkFlag(path);
    const double jerk = lowFreq * 10000.0;
    std::vector<ChainEdge> chain;
    for (int s = 0; s < subs.size(); ++s) {
        for (const KEdge &e : subs[s]) {
            const double L = e.length();
            if (!(L > 0.0) || (e.isArc() && !(e.radius() > 0.0)))
                continue; // nothing to travel
            ChainEdge c;
            c.edge = &e;
            c.sub = s;
            c.length = L;
            if (e.isArc())
                arcChainEdge(c, speed, acc, jerk, quickSpeed, timeStep);
            else {
                c.cruise = speed;
                c.acc = acc;
                c.jerk = jerk;
            }
            chain.push_back(c);
        }
    }
    std::vector<std::vector<double>> planned;
    if (!planChain(chain, acc, jerk, timeStep, planned)) {
        qWarning().noquote() << QStringLiteral("快速插补无法在速度、加速度和加加速度限制内规划，不插补");
        return out;
    }
    out.resize(subs.size());
    size_t total = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        const KEdge &e = *chain[i].edge;
        QVector<QPointF> &pts = out[chain[i].sub];
        total += planned[i].size();
        if (double(total) > kMaxPoints) {
            qWarning().noquote() << QStringLiteral("插补点数过多，不插补: 长度 %1 速度 %2").arg(length).arg(speed);
            return QVector<QVector<QPointF>>();
        }
        pts.reserve(pts.size() + int(planned[i].size()));
        double along = 0.0;
        for (double step : planned[i]) {
            pts.append(pointAlong(e, along, chain[i].length));
            along += step;
        }
    }
    return out;
}
