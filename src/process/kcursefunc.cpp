/*
 * Turns control points into a drawn polygon or a single y value. NxSplineFunc::setPoints filters
 * the points, builds the knots and stores a new spline; sample and value read those two members,
 * so it has to run first. Between control points both go through splineBetween, which stops the
 * cubic from overshooting its neighbours. curseToPolygon fits the function it is given, while
 * curseValueAt expects one already fitted to the same points.
 */
#include "kcursefunc.h"

#include <algorithm>
#include <cmath>
#include <vector>

AbstractCurseFunc::~AbstractCurseFunc() = default;
NxSplineFunc::~NxSplineFunc() = default;

namespace {

// Keeps the finite points whose x lies more than knotGap beyond the last kept one.
QList<QPointF> usablePoints(const QList<QPointF> &points)
{
    QList<QPointF> out;
    for (const QPointF &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        if (!out.isEmpty() && p.x() <= out.last().x() + NxSplineFunc::knotGap)
            continue;
        out.append(p);
    }
    return out;
}

bool allFinite(const QList<QPointF> &points)
{
    return std::all_of(points.cbegin(), points.cend(),
                       [](const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
}

double clampBetween(double v, double a, double b)
{
    return std::min(std::max(v, std::min(a, b)), std::max(a, b));
}

// The straight line between a and b at x (a's y for an x that is not a
// number or a pair without width), weighted so that it cannot overflow.
double lineBetween(const QPointF &a, const QPointF &b, double x)
{
    if (!(b.x() > a.x()) || std::isnan(x))
        return a.y();
    const double t = std::min(std::max((x - a.x()) / (b.x() - a.x()), 0.0), 1.0);
    return (1.0 - t) * a.y() + t * b.y();
}

} // namespace

void NxSplineFunc::setPoints(const QList<QPointF> &points)
{
    m_points = usablePoints(points);
    auto s = std::make_shared<nx::spline>();
    const int n = m_points.size();
    std::vector<double> x, y;
    if (n >= 2) {
        x.push_back(m_points.first().x());
        y.push_back(m_points.first().y());
        // Repeating the end y one knotGap further on makes the fit almost flat there. Points at
        // 0.2 and 0.8 give knots 0.2, 0.20001, 0.8 and 0.80001. They stay strictly ascending
        // because usablePoints left more than knotGap between neighbours.
        x.push_back(m_points.first().x() + knotGap);
        y.push_back(m_points.first().y());
        for (int i = 1; i + 1 < n; ++i) {
            x.push_back(m_points.at(i).x());
            y.push_back(m_points.at(i).y());
        }
        x.push_back(m_points.last().x());
        y.push_back(m_points.last().y());
        x.push_back(m_points.last().x() + knotGap);
        y.push_back(m_points.last().y());
    } else if (n == 1) {
        x.push_back(m_points.first().x());
        y.push_back(m_points.first().y());
    }
    s->setPoints(x, y, nx::spline::cubic);
    m_spline = s;
}

void NxSplineFunc::sample(int count, double, double, QList<QPointF> &out) const
{
    const int n = m_points.size();
    if (n == 0 || !m_spline)
        return;
    count = std::min(std::max(count, 0), maxSamples);
    // Shared out per point, not per segment: 100 samples over 4 points give k = 25, so three
    // segments add 75 points and the last control point makes 76.
    const int k = std::max(count / n, 1);
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF a = m_points.at(i), b = m_points.at(i + 1);
        if (!(a.x() < b.x()))
            continue;
        const double step = (b.x() - a.x()) / k;
        for (int j = 0; j < k; ++j) {
            const double x = a.x() + j * step;
            if (!(x < b.x()))
                break;
            out.append(QPointF(x, splineBetween(i, x)));
        }
    }
    out.append(m_points.last());
}

double NxSplineFunc::value(double x) const
{
    if (!m_spline || m_points.isEmpty())
        return 0.0;
    const int i = findSegment(m_points, x);
    // No pair to clamp against: -1 stands for a single point, n - 1 for an x at or past the last
    // point or NaN. An x left of the first point gets index 0 and is clamped to the first pair.
    if (i < 0 || i >= m_points.size() - 1) {
        const double v = m_spline->value(x);
        return std::isfinite(v) ? v : m_points.last().y();
    }
    return splineBetween(i, x);
}

double NxSplineFunc::splineBetween(int i, double x) const
{
    const QPointF a = m_points.at(i), b = m_points.at(i + 1);
    const double v = m_spline->value(x);
    // Control values so large that the fit overflows: the straight line.
    if (!std::isfinite(v))
        return lineBetween(a, b, x);
    return clampBetween(v, a.y(), b.y());
}

int NxSplineFunc::findSegment(const QList<QPointF> &points, double x)
{
    const int n = points.size();
    if (n < 2)
        return -1;
    if (x < points.first().x())
        return 0;
    if (x > points.last().x() || std::isnan(x))
        return n - 1;
    int lo = 0, hi = n - 1;
    // Holds points[lo].x <= x throughout, so the points must ascend in x. With 0.2, 0.5, 0.8, an x
    // of 0.5 gives 1, and an x of 0.8 gives 2 through the test after the loop.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (points.at(mid).x() <= x)
            lo = mid;
        else
            hi = mid;
    }
    if (x == points.at(hi).x() && x != points.at(lo).x())
        return hi;
    return lo;
}

QPolygonF curseToPolygon(int sampleCount, const QList<QPointF> &points, std::shared_ptr<AbstractCurseFunc> func,
                         int type)
{
    QPolygonF out;
    if (points.size() < 2 || !allFinite(points))
        return out;
    switch (type) {
    case 0:
        // The added corner makes the riser vertical: (0.2, 0.2) and (0.8, 0.8) become (0.2, 0.2),
        // (0.8, 0.2), (0.8, 0.8).
        for (int i = 0; i < points.size(); ++i) {
            out.append(points.at(i));
            if (i + 1 < points.size())
                out.append(QPointF(points.at(i + 1).x(), points.at(i).y()));
        }
        break;
    case 1:
        for (const QPointF &p : points)
            out.append(p);
        break;
    case 2:
        if (func) {
            QList<QPointF> sampled;
            func->setPoints(points);
            func->sample(sampleCount, points.first().x(), points.last().x(), sampled);
            for (const QPointF &p : sampled)
                out.append(p);
        }
        break;
    default:
        break;
    }
    func.reset();
    if (!out.isEmpty()) {
        out.prepend(QPointF(0.0, out.first().y()));
        out.append(QPointF(1.0, out.last().y()));
    }
    return out;
}

double curseValueAt(double x, const QList<QPointF> &points, std::shared_ptr<AbstractCurseFunc> func, int type)
{
    // The range tests are negated so that a NaN x, which fails every comparison, is refused as
    // well.
    if (points.isEmpty() || !(x >= points.first().x()) || !(x <= points.last().x()) || !allFinite(points))
        return -1.0;
    if (type != 0 && type != 1) {
        if (!func)
            return -1.0;
        return func->value(x);
    }
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points.at(i), b = points.at(i + 1);
        // Both ends count, so at a shared x the earlier pair answers: steps through (0.2, 0.2),
        // (0.5, 0.6), (0.8, 0.8) still give 0.2 at x = 0.5.
        if (a.x() <= x && x <= b.x()) {
            if (type == 1 && b.x() > a.x()) {
                // Weighted so that no step can overflow, whatever the y values.
                const double t = (x - a.x()) / (b.x() - a.x());
                return (1.0 - t) * a.y() + t * b.y();
            }
            return a.y(); // steps, and a pair of equal x (no slope to divide by)
        }
    }
    return -1.0;
}
