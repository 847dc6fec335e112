/*
 * Fits a curve through knots and evaluates it, with a banded linear solver underneath. setPoints
 * checks the knots and turns them into per-interval polynomial coefficients; for a cubic it fills
 * a tridiagonal BandMatrix and takes the curvature terms from luSolve. After that, value and
 * derivative ask findInterval for the interval and evaluate its polynomial in the distance from
 * the left knot, or continue past the end knots. The corner curve at the end stands apart from
 * both.
 */
#include "kspline.h"

#include <algorithm>
#include <cmath>

void BandMatrix::resize(int dim, int nUpper, int nLower)
{
    dim = std::max(dim, 0);
    // Diagonal k above the main one is m_upper[k], and m_lower[k] is the same below, both indexed
    // by row: (2, 3) is m_upper[1][2] and (3, 2) is m_lower[1][3]. The main diagonal lives in
    // m_upper[0], which leaves m_lower[0] free for savedDiag.
    m_upper.assign(std::max(nUpper, 0) + 1, std::vector<double>(dim, 0.0));
    m_lower.assign(std::max(nLower, 0) + 1, std::vector<double>(dim, 0.0));
}

int BandMatrix::dim() const
{
    return m_upper.empty() ? 0 : int(m_upper[0].size());
}

double &BandMatrix::at(int i, int j)
{
    return j >= i ? m_upper[j - i][i] : m_lower[i - j][i];
}

double BandMatrix::at(int i, int j) const
{
    return j >= i ? m_upper[j - i][i] : m_lower[i - j][i];
}

// Factors in place without pivoting, so no pivot may become zero. The spline's rows meet this:
// each inner diagonal is twice the sum of its neighbours.
void BandMatrix::luDecompose()
{
    const int n = dim();
    const int nu = numUpper(), nl = numLower();
    for (int i = 0; i < n; ++i) {
        // Each row is scaled to a unit diagonal first; the factor is kept because lowerSolve must
        // scale the right-hand side alike.
        savedDiag(i) = 1.0 / at(i, i);
        const int j0 = std::max(0, i - nl), j1 = std::min(n - 1, i + nu);
        for (int j = j0; j <= j1; ++j)
            at(i, j) *= savedDiag(i);
        at(i, i) = 1.0;
    }
    for (int k = 0; k < n; ++k) {
        const int i1 = std::min(n - 1, k + nl);
        for (int i = k + 1; i <= i1; ++i) {
            const double q = at(i, k) / at(k, k);
            // The multiplier takes the place of the eliminated element, so the lower bands end up
            // holding L, whose unit diagonal is implied. Elimination creates no elements outside
            // the bands.
            at(i, k) = q;
            const int j1 = std::min(n - 1, k + nu);
            for (int j = k + 1; j <= j1; ++j)
                at(i, j) -= q * at(k, j);
        }
    }
}

std::vector<double> BandMatrix::lowerSolve(const std::vector<double> &b) const
{
    const int n = dim();
    std::vector<double> x(n, 0.0);
    for (int i = 0; i < n && i < int(b.size()); ++i) {
        double sum = 0.0;
        for (int j = std::max(0, i - numLower()); j < i; ++j)
            sum += at(i, j) * x[j];
        x[i] = b[i] * savedDiag(i) - sum;
    }
    return x;
}

std::vector<double> BandMatrix::upperSolve(const std::vector<double> &b) const
{
    const int n = dim();
    std::vector<double> x(n, 0.0);
    for (int i = n - 1; i >= 0; --i) {
        double sum = 0.0;
        for (int j = i + 1; j <= std::min(n - 1, i + numUpper()); ++j)
            sum += at(i, j) * x[j];
        x[i] = ((i < int(b.size()) ? b[i] : 0.0) - sum) / at(i, i);
    }
    return x;
}

std::vector<double> BandMatrix::luSolve(const std::vector<double> &b, bool alreadyDecomposed)
{
    // The matrix holds its factors after the first solve; a further solve must pass true, or the
    // factors would be factored again.
    if (!alreadyDecomposed)
        luDecompose();
    return upperSolve(lowerSolve(b));
}

bool spline::setPoints(const std::vector<double> &x, const std::vector<double> &y, int type)
{
    // The old fit goes before the checks, so a refused call leaves an empty spline that evaluates
    // to 0.
    m_knots.clear();
    m_values.clear();
    m_slope.clear();
    m_curve.clear();
    m_cubic.clear();
    m_leftCurve = 0.0;
    const size_t n = x.size();
    if (n < 2 || y.size() != n || (type != Linear && type != Cubic))
        return false;
    for (size_t i = 0; i < n; ++i) {
        // The negated comparison also refuses equal knots, which would give a zero interval width
        // below.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || (i > 0 && !(x[i] > x[i - 1])))
            return false;
    }
    m_type = type;
    m_slope.assign(n, 0.0);
    m_curve.assign(n, 0.0);
    m_cubic.assign(n, 0.0);
    if (type == Linear) {
        for (size_t i = 0; i + 1 < n; ++i)
            m_slope[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        // The last knot has no interval of its own; it takes the slope before it so that the line
        // continues.
        m_slope[n - 1] = m_slope[n - 2];
    } else {
        BandMatrix a(int(n), 1, 1);
        std::vector<double> r(n, 0.0);
        // Each inner row makes the first derivative continuous at its knot. The unknowns are the
        // h² coefficients, half the second derivative: for x = 0, 1, 2 and y = 0, 1, 0 the middle
        // row is 4/3 c = -2, so c = -1.5.
        for (size_t i = 1; i + 1 < n; ++i) {
            a.at(int(i), int(i - 1)) = (x[i] - x[i - 1]) / 3.0;
            a.at(int(i), int(i)) = 2.0 * (x[i + 1] - x[i - 1]) / 3.0;
            a.at(int(i), int(i + 1)) = (x[i + 1] - x[i]) / 3.0;
            r[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        }
        // The end rows read 2 c = 0, which makes the spline natural.
        a.at(0, 0) = 2.0;
        a.at(0, 1) = 0.0;
        a.at(int(n - 1), int(n - 1)) = 2.0;
        a.at(int(n - 1), int(n - 2)) = 0.0;
        m_curve = a.luSolve(r);
        for (size_t i = 0; i + 1 < n; ++i) {
            const double h = x[i + 1] - x[i];
            m_cubic[i] = (m_curve[i + 1] - m_curve[i]) / (3.0 * h);
            m_slope[i] = (y[i + 1] - y[i]) / h - (2.0 * m_curve[i] + m_curve[i + 1]) * h / 3.0;
        }
        const double h = x[n - 1] - x[n - 2];
        m_cubic[n - 1] = 0.0;
        // The derivative at the right end of the last interval, from which the curve continues
        // beyond the knots.
        m_slope[n - 1] = 3.0 * m_cubic[n - 2] * h * h + 2.0 * m_curve[n - 2] * h + m_slope[n - 2];
        m_leftCurve = m_curve[0];
    }
    m_knots = x;
    m_values = y;
    return true;
}

int spline::findInterval(double x) const
{
    // The last knot at or below x (0 below the first knot). The search
    // starts at the interval of the last look-up and widens from there in
    // doubling steps, so points that walk along the curve cost a few
    // comparisons each however densely the knots lie.
    if (m_knots.empty())
        return 0;
    const int n = int(m_knots.size());
    const double *k = m_knots.data();
    // The hint only chooses where the search starts, not its result, so relaxed order is enough
    // when threads share a spline.
    const int last = m_hint.interval.load(std::memory_order_relaxed);
    int i = 0;
    // The hint survives setPoints and may lie past a shorter new knot list, hence the range check.
    if (last >= 0 && last < n && k[last] <= x) {
        int lo = last, hi = last + 1, step = 1;
        // From last = 3 the upper bound tried goes 4, 6, 10; if knot 10 is the first above x, only
        // knots 6 to 9 are searched.
        while (hi < n && k[hi] <= x) {
            lo = hi;
            step = std::min(step * 2, n);
            hi = lo + step;
        }
        hi = std::min(hi, n);
        i = int(std::upper_bound(k + lo, k + hi, x) - k) - 1;
    } else if (last >= 0 && last < n && x < k[last]) {
        int hi = last, lo = last - 1, step = 1;
        while (lo >= 0 && k[lo] > x) {
            hi = lo;
            step = std::min(step * 2, n);
            lo = hi - step;
        }
        lo = std::max(lo, 0);
        i = std::max(int(std::upper_bound(k + lo, k + hi, x) - k) - 1, 0);
    } else {
        i = std::max(int(std::upper_bound(k, k + n, x) - k) - 1, 0);
    }
    m_hint.interval.store(i, std::memory_order_relaxed);
    return i;
}

double spline::value(double x) const
{
    if (m_knots.empty())
        return 0.0;
    const size_t n = m_knots.size();
    const int i = findInterval(x);
    const double h = x - m_knots[i];
    // Here h is negative, measured from the first knot.
    if (x < m_knots[0])
        return (m_leftCurve * h + m_slope[0]) * h + m_values[0];
    if (x > m_knots[n - 1])
        return (m_curve[n - 1] * h + m_slope[n - 1]) * h + m_values[n - 1];
    return ((m_cubic[i] * h + m_curve[i]) * h + m_slope[i]) * h + m_values[i];
}

double spline::derivative(int order, double x) const
{
    if (m_knots.empty())
        return 0.0;
    const size_t n = m_knots.size();
    const int i = findInterval(x);
    const double h = x - m_knots[i];
    if (x < m_knots[0] || x > m_knots[n - 1]) {
        const double c = x < m_knots[0] ? m_leftCurve : m_curve[n - 1];
        const double b = x < m_knots[0] ? m_slope[0] : m_slope[n - 1];
        if (order == 1)
            return 2.0 * c * h + b;
        if (order == 2)
            return 2.0 * c;
        return 0.0;
    }
    switch (order) {
    case 1: return (3.0 * m_cubic[i] * h + 2.0 * m_curve[i]) * h + m_slope[i];
    case 2: return 6.0 * m_cubic[i] * h + 2.0 * m_curve[i];
    case 3: return 6.0 * m_cubic[i];
    // Order 0 also gives 0, not the value.
    default: return 0.0;
    }
}

QPointF CornerBezier::pointAt(double t) const
{
    const double u = 1.0 - t;
    // The doubled control point B merges the two middle weights. The weights add up to 1: at t =
    // 0.5 they are 1/8, 3/4 and 1/8.
    const double wa = u * u * u, wb = 3.0 * u * u * t + 3.0 * u * t * t, wc = t * t * t;
    return QPointF(wa * a.x() + wb * b.x() + wc * c.x(), wa * a.y() + wb * b.y() + wc * c.y());
}
