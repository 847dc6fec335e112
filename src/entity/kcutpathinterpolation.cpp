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

void KSpeedStepPlanner::plan(double L)
{
    if (!(L > 0.0))
        return;
    fitCruiseStep(L);
    const std::vector<double> A = accelerationSteps(startStep);
    const std::vector<double> D = decelerationSteps(endStep);
    double rest = L;
    for (double e : A)
        rest -= e;
    for (double e : D)
        rest -= e;
    const double cruise = rest > 0.0 && maxStep > 0.0 ? std::floor(rest / maxStep) : 0.0;
    if (!(cruise < kMaxPoints))
        return;
    const long c = long(cruise);
    const long N = long(A.size()) + c + long(D.size());
    if (N == 0)
        return;
    const long base = long(double(N) * 0.25);
    const double bump = base > 0 ? (rest - double(c) * maxStep) * 0.5 / (double(base) * base * base) : 0.0;
    long k = 0;
    double v = 0.0, e = 0.0;
    auto extra = [&]() {
        if (k >= 4 * base)
            return 0.0;
        v += (k < base || k >= 3 * base) ? bump : -bump;
        e += v;
        ++k;
        return e;
    };
    steps.reserve(steps.size() + size_t(N));
    for (double s : A)
        steps.push_back(s + extra());
    for (long i = 0; i < c; ++i)
        steps.push_back(maxStep + extra());
    for (double s : D)
        steps.push_back(s + extra());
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

// The three phases of a speed change dv: m steps of rising acceleration (by
// g a step), n at the constant inc, m of falling acceleration.
struct StepRamp
{
    long m = 0;
    double g = 0.0;
    long n = 0;
    double inc = 0.0;
};

StepRamp stepRamp(double dv, double accStep, double jerk)
{
    StepRamp r;
    const double vj = accStep * accStep * 0.5 / jerk;
    const double d = 2.0 * std::min(vj, dv / 2.0);
    const double m = std::floor(std::max(std::sqrt(d / jerk), 1.0));
    if (!(m < kMaxPoints))
        return r;
    r.m = long(m);
    r.g = d / (m * m);
    const double rest = dv - d;
    const double n = r.g > 0.0 ? std::floor(rest / (m * r.g)) : 0.0;
    if (n >= 1.0 && n < kMaxPoints) {
        r.n = long(n);
        r.inc = rest / n;
    }
    return r;
}

} // namespace

std::vector<double> KSpeedStepPlanner::accelerationSteps(double v0)
{
    std::vector<double> out;
    const double dv = maxStep - v0;
    speedDelta = dv;
    if (!(dv > 0.0) || !(jerkUp > 0.0))
        return out;
    const StepRamp r = stepRamp(dv, accStep, jerkUp);
    double a = 0.0, v = 0.0;
    for (long i = 0; i < r.m; ++i) {
        a += r.g;
        v += a;
        out.push_back(v0 + v);
    }
    for (long i = 0; i < r.n; ++i) {
        v += r.inc;
        out.push_back(v0 + v);
    }
    for (long i = 0; i < r.m; ++i) {
        a -= r.g;
        v += a;
        out.push_back(v0 + v);
    }
    return out;
}

std::vector<double> KSpeedStepPlanner::decelerationSteps(double v1)
{
    std::vector<double> out;
    const double dv = maxStep - v1;
    speedDelta = dv;
    if (!(dv > 0.0) || !(jerkDown > 0.0))
        return out;
    const StepRamp r = stepRamp(dv, accStep, jerkDown);
    double s = 0.0, w = dv;
    for (long i = 0; i < r.m; ++i) {
        s += r.g;
        w -= s;
        out.push_back(w + v1);
    }
    for (long i = 0; i < r.n; ++i) {
        w -= r.inc;
        out.push_back(w + v1);
    }
    for (long i = 0; i < r.m; ++i) {
        s -= r.g;
        w -= s;
        out.push_back(w + v1);
    }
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
    if (!(L > 0.0))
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
    out.reserve(int(S.size()) - 1);
    double s = 0.0;
    for (size_t k = 0; k + 1 < S.size(); ++k) {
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
