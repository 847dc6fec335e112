#include "kcutpathinterpolation.h"

#include "geometry/kcurvehelpers.h"
#include "geometry/kpathsmoother.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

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

void KSpeedStepPlanner::plan(double L)
{
    if (!(L > 0.0))
        return;
    fitCruiseStep(L);
    const double floorStep = std::max(startStep, endStep);
    for (int attempt = 0;; ++attempt) {
        // The last try (the cruise at the faster join) takes what it gets.
        const bool last = attempt >= 60 || !(maxStep > floorStep);
        if (planAtCruise(L, last) || last)
            return;
        maxStep = std::max(maxStep * 0.9, floorStep);
    }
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
        return true; // nothing planned: beyond the point cap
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
        return true;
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
        if (high - low < 1e-5)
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
    planner.plan(L);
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
    bool firstEdge = true;
    for (int s = 0; s < subs.size(); ++s) {
        QVector<QPointF> pts;
        for (const KEdge &e : subs[s]) {
            if (e.isArc()) {
                const double L = e.length(), r = e.radius(), sweep = e.sweep();
                const double n = std::floor(L / (quickSpeed * timeStep));
                if (!(n >= 1.0) || !(r > 0.0)) {
                    pts.append(e.startPoint());
                } else {
                    const double step = (L / n) / r;
                    const double dir = sweep < 0.0 ? -1.0 : 1.0;
                    for (long k = 0; double(k) * step < std::fabs(sweep) - 1e-5; ++k) {
                        const double a = e.startAngle() + dir * double(k) * step;
                        pts.append(e.centre() + QPointF(r * std::cos(a), r * std::sin(a)));
                    }
                }
            } else {
                const double startSpeed = firstEdge ? 0.0 : quickSpeed;
                const double endSpeed = s == subs.size() - 1 ? 0.0 : quickSpeed;
                pts += sampleLineEdge(e, speed, acc, startSpeed, endSpeed, lowFreq, timeStep);
            }
            firstEdge = false;
        }
        out.append(pts);
    }
    return out;
}
