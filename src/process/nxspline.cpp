/*
 * Fits a piecewise polynomial through ascending knots and evaluates it, using a small band-matrix
 * LU solver for the cubic type. setBoundary stores the end conditions, setPoints turns them and
 * the knots into coefficients, and value picks the piece and evaluates it. With h measured from
 * knot i, piece i is y + b*h + c*h^2 + d*h^3, so c is half the second derivative at its left knot.
 * The last knot's coefficients belong to no inner piece and serve extrapolation to the right, as
 * m_c0 does to the left.
 */
#include "nxspline.h"

#include <algorithm>
#include <cmath>

namespace nx {

void BandMatrix::resize(int dim, int nUpper, int nLower)
{
    dim = std::max(dim, 0);
    m_upper.assign(size_t(std::max(nUpper, 0) + 1), std::vector<double>(size_t(dim), 0.0));
    m_lower.assign(size_t(std::max(nLower, 0) + 1), std::vector<double>(size_t(dim), 0.0));
}

double &BandMatrix::at(int i, int j)
{
    // The diagonal (k = 0) lives in m_upper[0], which leaves m_lower[0] free for savedDiag.
    // Indices outside the band are not checked.
    const int k = j - i;
    return k >= 0 ? m_upper[size_t(k)][size_t(i)] : m_lower[size_t(-k)][size_t(i)];
}

double BandMatrix::at(int i, int j) const
{
    const int k = j - i;
    return k >= 0 ? m_upper[size_t(k)][size_t(i)] : m_lower[size_t(-k)][size_t(i)];
}

// Overwrites the matrix with its factors: U in the upper bands, the multipliers of a unit-diagonal
// L below. Without pivoting, no diagonal element may be or become zero.
void BandMatrix::luDecompose()
{
    const int n = dim(), nu = numUpper(), nl = numLower();
    // Scale every row by the reciprocal of its diagonal element.
    for (int i = 0; i < n; ++i) {
        // Must be saved before the loop below scales the diagonal itself; lowerSolve needs it to
        // scale the right-hand side the same way.
        savedDiag(i) = 1.0 / at(i, i);
        const int jMin = std::max(0, i - nl), jMax = std::min(n - 1, i + nu);
        for (int j = jMin; j <= jMax; ++j)
            at(i, j) *= savedDiag(i);
        at(i, i) = 1.0;
    }
    // Gaussian elimination without pivoting.
    for (int k = 0; k < n; ++k) {
        const int iMax = std::min(n - 1, k + nl);
        for (int i = k + 1; i <= iMax; ++i) {
            const double f = -at(i, k) / at(k, k);
            at(i, k) = -f;
            // Row k ends at k + nu, and the rows below it reach at least as far, so elimination
            // creates no element outside the band.
            const int jMax = std::min(n - 1, k + nu);
            for (int j = k + 1; j <= jMax; ++j)
                at(i, j) += f * at(k, j);
        }
    }
}

std::vector<double> BandMatrix::lowerSolve(const std::vector<double> &b) const
{
    const int n = dim(), nl = numLower();
    std::vector<double> x(size_t(n), 0.0);
    for (int i = 0; i < n && i < int(b.size()); ++i) {
        double sum = 0.0;
        for (int j = std::max(0, i - nl); j < i; ++j)
            sum += at(i, j) * x[size_t(j)];
        // No division is needed, as L has ones on its diagonal.
        x[size_t(i)] = b[size_t(i)] * savedDiag(i) - sum;
    }
    return x;
}

std::vector<double> BandMatrix::upperSolve(const std::vector<double> &b) const
{
    const int n = dim(), nu = numUpper();
    std::vector<double> x(size_t(n), 0.0);
    // Runs backwards because each unknown depends on those after it.
    for (int i = std::min(n, int(b.size())) - 1; i >= 0; --i) {
        double sum = 0.0;
        for (int j = i + 1; j <= std::min(n - 1, i + nu); ++j)
            sum += at(i, j) * x[size_t(j)];
        x[size_t(i)] = (b[size_t(i)] - sum) / at(i, i);
    }
    return x;
}

std::vector<double> BandMatrix::luSolve(const std::vector<double> &b, bool isLuDecomposed)
{
    // Pass true for a further solve with the same matrix, since decomposing the stored factors
    // again would give wrong results.
    if (!isLuDecomposed)
        luDecompose();
    return upperSolve(lowerSolve(b));
}

void spline::setBoundary(BoundaryType left, double leftValue, BoundaryType right, double rightValue)
{
    m_left = left;
    m_right = right;
    m_leftValue = leftValue;
    m_rightValue = rightValue;
}

bool spline::setPoints(const std::vector<double> &x, const std::vector<double> &y, SplineType type)
{
    // Cleared before validation so that refused input cannot leave an earlier fit behind.
    m_x.clear();
    m_y.clear();
    m_b.clear();
    m_c.clear();
    m_d.clear();
    m_c0 = 0.0;
    const size_t n = x.size();
    bool ok = n >= 2 && y.size() == n && (type == linear || type == cubic || type == cubicHermite)
              && std::isfinite(m_leftValue) && std::isfinite(m_rightValue)
              && (m_left == firstDerivative || m_left == secondDerivative)
              && (m_right == firstDerivative || m_right == secondDerivative);
    // Strictly ascending x keeps every knot distance used as a divisor above zero.
    for (size_t i = 0; ok && i < n; ++i)
        ok = std::isfinite(x[i]) && std::isfinite(y[i]) && (i == 0 || x[i] > x[i - 1]);
    if (!ok) {
        // Keep a single finite knot as a constant.
        if (n == 1 && y.size() == 1 && std::isfinite(x[0]) && std::isfinite(y[0])) {
            m_x = x;
            m_y = y;
            m_b.assign(1, 0.0);
            m_c.assign(1, 0.0);
            m_d.assign(1, 0.0);
        }
        return false;
    }
    m_type = type;
    m_x = x;
    m_y = y;
    m_b.assign(n, 0.0);
    m_c.assign(n, 0.0);
    m_d.assign(n, 0.0);

    if (type == linear) {
        for (size_t i = 0; i + 1 < n; ++i)
            m_b[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        // Repeats the last slope so that values past the last knot continue the final segment.
        m_b[n - 1] = m_b[n - 2];
    } else if (type == cubic) {
        BandMatrix A(int(n), 1, 1);
        std::vector<double> r(n, 0.0);
        // Each inner row makes the slopes of the two adjoining pieces agree at knot i, with c as
        // the unknowns. For x = 0, 1, 2, y = 0, 1, 0 and zero second derivatives at the ends, the
        // row gives 4/3 * c[1] = -2, so c[1] = -1.5.
        for (size_t i = 1; i + 1 < n; ++i) {
            const int k = int(i);
            A.at(k, k - 1) = (x[i] - x[i - 1]) / 3.0;
            A.at(k, k) = 2.0 * (x[i + 1] - x[i - 1]) / 3.0;
            A.at(k, k + 1) = (x[i + 1] - x[i]) / 3.0;
            r[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        }
        if (m_left == secondDerivative) {
            // The second derivative at a knot is 2c, hence the factor 2.
            A.at(0, 0) = 2.0;
            A.at(0, 1) = 0.0;
            r[0] = m_leftValue;
        } else {
            // This is b[0] = m_leftValue with b[0] written in terms of c[0] and c[1], multiplied
            // by 3.
            A.at(0, 0) = 2.0 * (x[1] - x[0]);
            A.at(0, 1) = x[1] - x[0];
            r[0] = 3.0 * ((y[1] - y[0]) / (x[1] - x[0]) - m_leftValue);
        }
        const int last = int(n) - 1;
        if (m_right == secondDerivative) {
            A.at(last, last) = 2.0;
            A.at(last, last - 1) = 0.0;
            r[n - 1] = m_rightValue;
        } else {
            A.at(last, last) = 2.0 * (x[n - 1] - x[n - 2]);
            A.at(last, last - 1) = x[n - 1] - x[n - 2];
            r[n - 1] = 3.0 * (m_rightValue - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
        }
        m_c = A.luSolve(r);
        for (size_t i = 0; i + 1 < n; ++i) {
            const double h = x[i + 1] - x[i];
            // In the example above, d[0] = -0.5 and b[0] = 1 + 0.5 = 1.5.
            m_d[i] = (m_c[i + 1] - m_c[i]) / (3.0 * h);
            m_b[i] = (y[i + 1] - y[i]) / h - (2.0 * m_c[i] + m_c[i + 1]) * h / 3.0;
        }
        const double h = x[n - 1] - x[n - 2];
        m_d[n - 1] = 0.0;
        // Slope of the last piece at its right end, so extrapolation joins without a kink.
        m_b[n - 1] = 3.0 * m_d[n - 2] * h * h + 2.0 * m_c[n - 2] * h + m_b[n - 2];
        // Makes the right extrapolation a straight line. It has to follow the loop, which still
        // needs the solved value for d[n - 2].
        if (m_right == firstDerivative)
            m_c[n - 1] = 0.0;
    } else {
        for (size_t i = 1; i + 1 < n; ++i) {
            const double h = x[i + 1] - x[i], hl = x[i] - x[i - 1];
            // Slope at knot i of the parabola through it and its two neighbours; with equal
            // spacing this becomes (y[i + 1] - y[i - 1]) / (2h).
            m_b[i] = -h / (hl * (hl + h)) * y[i - 1] + (h - hl) / (hl * h) * y[i] + hl / (h * (hl + h)) * y[i + 1];
        }
        if (m_left == firstDerivative) {
            m_b[0] = m_leftValue;
        } else {
            const double h = x[1] - x[0];
            m_b[0] = 0.5 * (-m_b[1] - 0.5 * m_leftValue * h + 3.0 * (y[1] - y[0]) / h);
        }
        if (m_right == firstDerivative) {
            m_b[n - 1] = m_rightValue;
            m_c[n - 1] = 0.0;
        } else {
            const double h = x[n - 1] - x[n - 2];
            m_b[n - 1] = 0.5 * (-m_b[n - 2] + 0.5 * m_rightValue * h + 3.0 * (y[n - 1] - y[n - 2]) / h);
            m_c[n - 1] = 0.5 * m_rightValue;
        }
        m_d[n - 1] = 0.0;
        // Needs the end slopes as well as the inner ones, so it runs last; it leaves the final c
        // and d as set above.
        setCoefficients();
    }
    // Kept apart from m_c[0], which the first piece still needs, so a prescribed slope can extend
    // as a straight line to the left.
    m_c0 = m_left == firstDerivative ? 0.0 : m_c[0];
    return true;
}

// Chooses c and d so that each piece meets both its knots' values and slopes. With h = 1, y going
// from 0 to 1 and zero slopes, c = 3 and d = -2.
void spline::setCoefficients()
{
    const size_t n = m_x.size();
    if (m_b.size() != n || m_c.size() != n || m_d.size() != n)
        return;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double h = m_x[i + 1] - m_x[i];
        m_c[i] = (3.0 * (m_y[i + 1] - m_y[i]) / h - (2.0 * m_b[i] + m_b[i + 1])) / h;
        m_d[i] = ((m_b[i + 1] - m_b[i]) / (3.0 * h) - (2.0 / 3.0) * m_c[i]) / h;
    }
}

int spline::findClosest(double x) const
{
    // Finds the last knot not above x: for knots 0, 1, 2, x = 1 gives 1 and x = 2.5 gives 2. Below
    // the first knot the result is held at 0.
    const auto it = std::upper_bound(m_x.begin(), m_x.end(), x);
    return std::max(int(it - m_x.begin()) - 1, 0);
}

double spline::value(double x) const
{
    const size_t n = m_x.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return m_y[0];
    const int i = findClosest(x);
    const double h = x - m_x[size_t(i)];
    // Here h is negative and measured from the first knot; the cubic term is dropped outside the
    // knots on both sides.
    if (x < m_x[0])
        return (m_c0 * h + m_b[0]) * h + m_y[0];
    if (x > m_x[n - 1])
        return (m_c[n - 1] * h + m_b[n - 1]) * h + m_y[n - 1];
    // At exactly the last knot h is 0, so the result is its y.
    const size_t k = size_t(i);
    return ((m_d[k] * h + m_c[k]) * h + m_b[k]) * h + m_y[k];
}

} // namespace nx
