// PC path smoothing, a timed driver over a contour set of the families the
// cutter meets: circles of radius 0.5 to 200 mm (arc points at a 0.001 mm
// chord), rectangles, text outlines (many tiny segments) and spline curves.
//
// Per family it reports:
//  - the real-time factor: machine seconds planned per CPU second of
//    KPathSmoother::solve (goal >= 50);
//  - the planned time against a lower bound for the same path under the same
//    speed limit and the acceleration the samples may use (the smoother's
//    per-axis allowance), computed here by a forward-backward pass over the
//    curvature-limited speed with jerk ignored (goal <= 1.2 on contours
//    longer than 100 mm), with the worst contour of each family and its
//    length; beside it, on the contours longer than 100 mm, the planned time
//    against the same kind of bound on the samples' own path (the corners as
//    rounded), once under that acceleration allowance and once under the
//    plain acceleration the speed planning ramps at, which parts the gap
//    into the rounded corners, the allowance and the jerk
//    (SMOOTHING_DETAIL=1 lists every long contour);
//  - the largest distance of a sample from the input, the largest step over
//    the speed and |second difference| over the acceleration (as a vector),
//    the limit violations (a step above the speed limit, |second
//    difference| / T^2 of an axis above the acceleration limit, |third
//    difference| / T^3 above the jerk limit, a last sample off the path's end)
//    and how often the planner had to plan a contour again slower.
//
// Run: bench_smoothing [speed mm/s, default 100] [acceleration mm/s^2, default 3000]

#include "geometry/kpathsmoother.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

int g_replans = 0;

void countReplans(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (msg.contains(QStringLiteral("降速重算")))
        ++g_replans;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

KPolyline circle(double r, double cx, double cy)
{
    const int n = std::max(8, int(std::ceil(2 * M_PI / (2 * std::acos(1 - 0.001 / r)))));
    KPolyline out;
    for (int k = 0; k <= n; ++k)
        out.emplace_back(cx + r * std::cos(2 * M_PI * k / n), cy + r * std::sin(2 * M_PI * k / n));
    return out;
}

KPolyline rectangle(double w, double h)
{
    return {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h), QPointF(0, 0)};
}

std::vector<KPolyline> textOutlines(double height)
{
    std::vector<KPolyline> out;
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QStringList fams = QFontDatabase::applicationFontFamilies(id);
    QFont font(fams.isEmpty() ? QStringLiteral("Sans") : fams.first());
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, QStringLiteral("Varnex 激光 0123 @&S"));
    const double scale = height / 100.0;
    for (const QPolygonF &poly : path.toSubpathPolygons()) {
        KPolyline line;
        for (const QPointF &p : poly)
            line.emplace_back(p.x() * scale, -p.y() * scale);
        if (line.size() >= 2)
            out.push_back(line);
    }
    return out;
}

// A smooth open curve sampled finely, and a closed cubic blob.
std::vector<KPolyline> splines()
{
    std::vector<KPolyline> out;
    KPolyline wave;
    for (double x = 0; x <= 300; x += 0.2)
        wave.emplace_back(x, 20 * std::sin(x / 15) + 5 * std::sin(x / 4));
    out.push_back(wave);
    KPolyline blob;
    for (int k = 0; k <= 2000; ++k) {
        const double t = 2 * M_PI * k / 2000;
        const double r = 40 + 12 * std::cos(3 * t) + 5 * std::sin(5 * t);
        blob.emplace_back(r * std::cos(t), r * std::sin(t));
    }
    out.push_back(blob);
    KPolyline small;
    for (int k = 0; k <= 400; ++k) {
        const double t = 2 * M_PI * k / 400;
        small.emplace_back(4 * std::cos(t) + std::cos(2 * t), 3 * std::sin(t));
    }
    out.push_back(small);
    return out;
}

double segDist(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x() - a.x() - t * dx, p.y() - a.y() - t * dy);
}

// Largest distance of a sample from the input polyline. The samples move
// forward along the path, so each one is looked up in a window of segments
// around the last match, widened to the whole polyline when nothing near fits.
double maxDeviation(const std::vector<QPointF> &samples, const KPolyline &line, double tol)
{
    if (line.size() < 2)
        return 0;
    double worst = 0;
    size_t at = 0;
    for (const QPointF &p : samples) {
        double best = std::numeric_limits<double>::max();
        size_t bestAt = at;
        const size_t lo = at > 200 ? at - 200 : 0, hi = std::min(line.size() - 1, at + 2000);
        for (size_t i = lo; i < hi; ++i) {
            const double d = segDist(p, line[i], line[i + 1]);
            if (d < best) {
                best = d;
                bestAt = i;
            }
        }
        if (best > tol) {
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                const double d = segDist(p, line[i], line[i + 1]);
                if (d < best) {
                    best = d;
                    bestAt = i;
                }
            }
        }
        at = bestAt;
        worst = std::max(worst, best);
    }
    return worst;
}

double length(const KPolyline &l)
{
    double s = 0;
    for (size_t i = 1; i < l.size(); ++i)
        s += std::hypot(l[i].x() - l[i - 1].x(), l[i].y() - l[i - 1].y());
    return s;
}

// Lower bound on the time along the polyline from rest to rest. At every
// vertex the speed the curvature allows (v^2 <= a / kappa, at most the speed
// limit): corners the smoother rounds count as the widest arc that stays
// within the corner tolerance, reversals as stops, and elsewhere the smaller
// of the curvature through the vertex and its neighbours and the mean
// curvature (turn over length) of the 1 mm around it, since a path within
// tolerance may straighten small wiggles. Then the forward and backward passes
// under the acceleration limit (jerk ignored), and per segment the fastest
// motion between its end speeds: accelerate, cruise, brake.
double lowerBoundTime(const KPolyline &raw, double vmax, double amax, double cornerTol)
{
    KPolyline p;
    for (const QPointF &q : raw)
        if (p.empty() || std::hypot(q.x() - p.back().x(), q.y() - p.back().y()) >= 1e-6)
            p.push_back(q);
    const size_t n = p.size();
    if (n < 2)
        return 0;
    std::vector<double> ds(n, 0), cum(n, 0), turn(n, 0);
    for (size_t i = 1; i < n; ++i) {
        ds[i] = std::hypot(p[i].x() - p[i - 1].x(), p[i].y() - p[i - 1].y());
        cum[i] = cum[i - 1] + ds[i];
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        const QPointF u = p[i] - p[i - 1], w = p[i + 1] - p[i];
        turn[i] = std::atan2(u.x() * w.y() - u.y() * w.x(), u.x() * w.x() + u.y() * w.y());
    }
    std::vector<double> v(n, vmax);
    v.front() = v.back() = 0;
    size_t lo = 1, hi = 1;
    double window = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        while (hi + 1 < n && cum[hi] <= cum[i] + 0.5)
            window += turn[hi++];
        while (lo < i && cum[lo] < cum[i] - 0.5)
            window -= turn[lo++];
        const double e = turnAngle(p[i - 1], p[i], p[i + 1]);
        double kappa = 0;
        if (e > 2.95) {
            v[i] = 0;
            continue;
        }
        if (e > 0.2) {
            const double c = std::cos(e / 2);
            kappa = (1 - c) / (cornerTol * c);
        } else {
            const double chord = std::hypot(p[i + 1].x() - p[i - 1].x(), p[i + 1].y() - p[i - 1].y());
            kappa = chord > 0 ? 2 * std::sin(e) / chord : 0;
            const double span = cum[hi - 1] - cum[lo - 1];
            if (span > 0)
                kappa = std::min(kappa, std::fabs(window) / span);
        }
        if (kappa > 0)
            v[i] = std::min(vmax, std::sqrt(amax / kappa));
    }
    for (size_t i = 1; i < n; ++i)
        v[i] = std::min(v[i], std::sqrt(v[i - 1] * v[i - 1] + 2 * amax * ds[i]));
    for (size_t i = n - 1; i-- > 0;)
        v[i] = std::min(v[i], std::sqrt(v[i + 1] * v[i + 1] + 2 * amax * ds[i + 1]));
    double t = 0;
    for (size_t i = 1; i < n; ++i) {
        const double v0 = v[i - 1], v1 = v[i];
        const double peak = std::min(vmax, std::sqrt((2 * amax * ds[i] + v0 * v0 + v1 * v1) / 2));
        if (!(peak > 0))
            continue;
        const double ramps = (2 * peak * peak - v0 * v0 - v1 * v1) / (2 * amax);
        t += (peak - v0) / amax + (peak - v1) / amax + std::max(0.0, ds[i] - ramps) / peak;
    }
    return t;
}

// Lower bound on the time along the samples' own path (the corners as the
// smoother rounded them) under the same speed limit and acceleration, jerk
// ignored: the curvature through every three successive distinct samples
// limits the speed there, then the same passes and per-segment motion as
// above. Against it the planned time shows what the speed planning along
// the rounded path loses; the rest of the gap to the bound on the input
// lies in the rounded corners themselves.
double ownPathBoundTime(const std::vector<QPointF> &samples, double vmax, double amax)
{
    KPolyline p;
    for (const QPointF &q : samples)
        if (p.empty() || std::hypot(q.x() - p.back().x(), q.y() - p.back().y()) >= 1e-7)
            p.push_back(q);
    const size_t n = p.size();
    if (n < 2)
        return 0;
    std::vector<double> ds(n, 0);
    for (size_t i = 1; i < n; ++i)
        ds[i] = std::hypot(p[i].x() - p[i - 1].x(), p[i].y() - p[i - 1].y());
    std::vector<double> v(n, vmax);
    v.front() = v.back() = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        const double e = turnAngle(p[i - 1], p[i], p[i + 1]);
        if (e > 2.95) {
            v[i] = 0;
            continue;
        }
        const double chord = std::hypot(p[i + 1].x() - p[i - 1].x(), p[i + 1].y() - p[i - 1].y());
        const double kappa = chord > 0 ? 2 * std::sin(e) / chord : 0;
        if (kappa > 0)
            v[i] = std::min(vmax, std::sqrt(amax / kappa));
    }
    for (size_t i = 1; i < n; ++i)
        v[i] = std::min(v[i], std::sqrt(v[i - 1] * v[i - 1] + 2 * amax * ds[i]));
    for (size_t i = n - 1; i-- > 0;)
        v[i] = std::min(v[i], std::sqrt(v[i + 1] * v[i + 1] + 2 * amax * ds[i + 1]));
    double t = 0;
    for (size_t i = 1; i < n; ++i) {
        const double v0 = v[i - 1], v1 = v[i];
        const double peak = std::min(vmax, std::sqrt((2 * amax * ds[i] + v0 * v0 + v1 * v1) / 2));
        if (!(peak > 0))
            continue;
        const double ramps = (2 * peak * peak - v0 * v0 - v1 * v1) / (2 * amax);
        t += (peak - v0) / amax + (peak - v1) / amax + std::max(0.0, ds[i] - ramps) / peak;
    }
    return t;
}

struct Figures
{
    double ownLong = 0;
    double ownPlainLong = 0;
    int contours = 0;
    double cpu = 0;
    double machine = 0;
    double boundLong = 0;
    double machineLong = 0;
    double bound = 0;
    double worstRatio = 0;
    double deviation = 0;
    double worstAll = 0;
    double worstLength = 0;
    double step = 0;
    double vectorAcc = 0;
    int violations = 0;
    int replans = 0;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double speed = argc > 1 ? std::atof(argv[1]) : 100.0;
    const double acc = argc > 2 ? std::atof(argv[2]) : 3000.0;
    // The cutter's defaults: corner precision 0.05, curve precision 100 and
    // low-frequency factor 100 (both clamped by the smoother).
    const KPathSmoother smoother(speed, acc, 0.05, 100, 100, 0.001);
    const double T = 0.001;

    std::map<std::string, std::vector<KPolyline>> set;
    for (double r : {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0})
        set["circles"].push_back(circle(r, r, 0));
    for (auto wh : {std::pair<double, double>(5, 3), {20, 10}, {100, 50}, {300, 200}})
        set["rectangles"].push_back(rectangle(wh.first, wh.second));
    for (double h : {3.0, 10.0, 40.0})
        for (const KPolyline &l : textOutlines(h))
            set["text"].push_back(l);
    set["splines"] = splines();
    // The same curves from a fine spline sampler: a point every 0.01 mm.
    for (const KPolyline &l : splines()) {
        KPolyline dense{l.front()};
        for (size_t i = 1; i < l.size(); ++i) {
            const QPointF a = l[i - 1], b = l[i];
            const int n = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / 0.01)));
            for (int k = 1; k <= n; ++k)
                dense.push_back(a + (b - a) * (double(k) / n));
        }
        set["splines dense"].push_back(dense);
    }

    qInstallMessageHandler(countReplans);
    double load = -1;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    std::printf("speed %.0f mm/s, acceleration %.0f mm/s^2, jerk factor %.2f, corner tolerance %.3f, load %.2f\n\n",
                speed, acc, smoother.jerkFactor(), smoother.cornerTolerance(), load);
    std::printf("%-14s %8s %10s %9s %8s %11s %9s %8s %16s %8s %8s %8s %8s %9s %8s\n", "family", "contours", "machine s",
                "cpu s", "RT x", "time/bound", ">100mm", "worst", "worst contour", "max dev", "v/vmax", "|a|/amax",
                "viol/re", "own path", "own, a");
    Figures all;
    for (const auto &fam : set) {
        Figures f;
        for (const KPolyline &line : fam.second) {
            const bool cancel = false;
            const int before = g_replans;
            const double t0 = cpuSeconds();
            const std::vector<KPolyline> out = smoother.solve({line}, cancel);
            const double t1 = cpuSeconds();
            f.replans += g_replans - before;
            std::vector<QPointF> samples;
            for (const KPolyline &l : out)
                samples.insert(samples.end(), l.begin(), l.end());
            const double planned = samples.size() > 1 ? double(samples.size() - 1) * T : 0.0;
            // The bound may use the acceleration the samples are allowed
            // (per axis), so that no plan can beat it.
            const double bound = lowerBoundTime(line, speed, smoother.accelerationLimit(), smoother.cornerTolerance());
            ++f.contours;
            f.cpu += t1 - t0;
            f.machine += planned;
            f.bound += bound;
            if (bound > 0 && planned / bound > f.worstAll) {
                f.worstAll = planned / bound;
                f.worstLength = length(line);
            }
            if (length(line) > 100) {
                f.machineLong += planned;
                f.boundLong += bound;
                const double own = ownPathBoundTime(samples, speed, smoother.accelerationLimit());
                const double ownPlain = ownPathBoundTime(samples, speed, acc);
                f.ownLong += own;
                f.ownPlainLong += ownPlain;
                // SMOOTHING_DETAIL=1 lists every long contour.
                if (qEnvironmentVariableIsSet("SMOOTHING_DETAIL"))
                    std::printf("  %-12s %7.1f mm, %5zu points: planned %.3f s, / bound %.3f, / own path %.3f, "
                                "/ own path at the plain acceleration %.3f, replans %d\n",
                                fam.first.c_str(), length(line), line.size(), planned, planned / bound, planned / own,
                                planned / ownPlain, g_replans - before);
                if (bound > 0)
                    f.worstRatio = std::max(f.worstRatio, planned / bound);
            }
            if (samples.empty()) {
                ++f.violations;
                continue;
            }
            f.deviation = std::max(f.deviation, maxDeviation(samples, line, smoother.cornerTolerance()));
            f.step = std::max(f.step, maxSampledStep(samples) / (speed * T));
            for (size_t k = 2; k < samples.size(); ++k) {
                const QPointF d = samples[k] - 2 * samples[k - 1] + samples[k - 2];
                f.vectorAcc = std::max(f.vectorAcc, std::hypot(d.x(), d.y()) / (T * T * acc));
            }
            if (maxSampledStep(samples) > smoother.speedLimit() * T)
                ++f.violations;
            if (maxSampledAcceleration(samples, T) > smoother.accelerationLimit() * (1 + 1e-9))
                ++f.violations;
            if (maxSampledJerk(samples, T) > smoother.jerkLimit() * (1 + 1e-9))
                ++f.violations;
            if (samples.back() != line.back())
                ++f.violations;
        }
        std::printf("%-14s %8d %10.2f %9.3f %8.0f %11.3f %9s %8s %7.3f %5.0f mm %8.4f %8.4f %8.3f %5d/%d %9s %8s\n",
                    fam.first.c_str(), f.contours, f.machine, f.cpu, f.cpu > 0 ? f.machine / f.cpu : 0.0,
                    f.bound > 0 ? f.machine / f.bound : 0.0,
                    f.boundLong > 0 ? QByteArray::number(f.machineLong / f.boundLong, 'f', 3).constData() : "-",
                    f.worstRatio > 0 ? QByteArray::number(f.worstRatio, 'f', 3).constData() : "-", f.worstAll,
                    f.worstLength, f.deviation, f.step, f.vectorAcc, f.violations, f.replans,
                    f.ownLong > 0 ? QByteArray::number(f.machineLong / f.ownLong, 'f', 3).constData() : "-",
                    f.ownPlainLong > 0 ? QByteArray::number(f.machineLong / f.ownPlainLong, 'f', 3).constData() : "-");
        all.contours += f.contours;
        all.cpu += f.cpu;
        all.machine += f.machine;
        all.bound += f.bound;
        all.machineLong += f.machineLong;
        all.boundLong += f.boundLong;
        all.ownLong += f.ownLong;
        all.ownPlainLong += f.ownPlainLong;
        all.worstRatio = std::max(all.worstRatio, f.worstRatio);
        if (f.worstAll > all.worstAll) {
            all.worstAll = f.worstAll;
            all.worstLength = f.worstLength;
        }
        all.step = std::max(all.step, f.step);
        all.vectorAcc = std::max(all.vectorAcc, f.vectorAcc);
        all.deviation = std::max(all.deviation, f.deviation);
        all.violations += f.violations;
        all.replans += f.replans;
    }
    std::printf("%-14s %8d %10.2f %9.3f %8.0f %11.3f %9.3f %8.3f %7.3f %5.0f mm %8.4f %8.4f %8.3f %5d/%d %9.3f %8.3f\n", "all",
                all.contours, all.machine, all.cpu, all.cpu > 0 ? all.machine / all.cpu : 0.0,
                all.bound > 0 ? all.machine / all.bound : 0.0, all.boundLong > 0 ? all.machineLong / all.boundLong : 0.0,
                all.worstRatio, all.worstAll, all.worstLength, all.deviation, all.step, all.vectorAcc, all.violations,
                all.replans, all.ownLong > 0 ? all.machineLong / all.ownLong : 0.0,
                all.ownPlainLong > 0 ? all.machineLong / all.ownPlainLong : 0.0);
    return 0;
}
