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

// Every point of the polyline, each piece between two of them divided into
// equal steps of at most `step`; repeated points dropped.
QVector<QPointF> sampleEvenly(const QVector<QPointF> &pts, double step)
{
    QVector<QPointF> out;
    if (pts.isEmpty())
        return out;
    out.append(pts.first());
    for (int i = 1; i < pts.size(); ++i) {
        const QPointF a = out.last();
        const QPointF b = pts[i];
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (len == 0.0)
            continue;
        const int n = std::max(1, int(std::ceil(len / step)));
        for (int k = 1; k < n; ++k) {
            const double t = double(k) / n;
            out.append(QPointF(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y())));
        }
        out.append(b);
    }
    return out;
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
        const QPointF a = e.startPoint(), b = e.endPoint();
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y())
            || !std::isfinite(e.length()) || (e.isArc() && !std::isfinite(e.radius()))) {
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
    if (quick) {
        // Circle fly-cut groups: each run moves on its own points.
        for (const QVector<QPointF> &pts : discretised) {
            const bool pause = pts.size() == 2 && pts[0] == pts[1];
            result.curves.append(pause ? pts : sampleEvenly(pts, step));
        }
        return result;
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
    // equal points.
    std::vector<KPolyline> group;
    auto planGroup = [&]() {
        if (group.empty())
            return true;
        if (group.size() == 1 && group.front().size() == 1) {
            result.curves.append(QVector<QPointF>{group.front().front()});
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
        return true;
    };
    for (const QVector<QPointF> &pts : discretised) {
        const bool pause = pts.size() == 2 && pts[0] == pts[1];
        if (pause) {
            if (!planGroup())
                return KInterpCurse();
            result.curves.append(pts);
        } else {
            group.emplace_back(pts.begin(), pts.end());
        }
    }
    if (!planGroup())
        return KInterpCurse();
    return result;
}
