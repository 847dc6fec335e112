#pragma once
// Cubic spline of one variable through knots with strictly ascending x, with
// its own band-matrix solver. Three fitting types (linear, cubic with two
// continuous derivatives, cubic Hermite with finite-difference slopes) and two
// kinds of end condition (prescribed first or second derivative).
//
// Fitting input that cannot give a finite spline (fewer than two knots, x not
// strictly ascending, a value that is not finite, vectors of unequal length,
// an unknown type) is refused: setPoints returns false and the spline then
// evaluates as the constant of its single knot, or 0 without knots.

#include <cstddef>
#include <vector>

namespace nx {

class BandMatrix
{
public:
    BandMatrix() = default;
    BandMatrix(int dim, int nUpper, int nLower) { resize(dim, nUpper, nLower); }

    void resize(int dim, int nUpper, int nLower);
    int dim() const { return m_upper.empty() ? 0 : int(m_upper.front().size()); }
    int numUpper() const { return int(m_upper.size()) - 1; }
    int numLower() const { return int(m_lower.size()) - 1; }

    // Element (i, j) within the band.
    double &at(int i, int j);
    double at(int i, int j) const;
    // The reciprocal of diagonal element i saved by the decomposition.
    double &savedDiag(int i) { return m_lower[0][std::size_t(i)]; }
    double savedDiag(int i) const { return m_lower[0][std::size_t(i)]; }

    void luDecompose();
    std::vector<double> lowerSolve(const std::vector<double> &b) const;
    std::vector<double> upperSolve(const std::vector<double> &b) const;
    std::vector<double> luSolve(const std::vector<double> &b, bool isLuDecomposed = false);

private:
    std::vector<std::vector<double>> m_upper; // band k: element (i, i + k) at index i
    std::vector<std::vector<double>> m_lower; // band k: element (i, i - k) at index i
};

class spline
{
public:
    enum SplineType { linear = 10, cubic = 30, cubicHermite = 31 };
    enum BoundaryType { firstDerivative = 1, secondDerivative = 2 };

    spline() = default;

    // End conditions used by the next setPoints.
    void setBoundary(BoundaryType left, double leftValue, BoundaryType right, double rightValue);
    // Fits the spline; false (and an empty spline) when the input is refused.
    bool setPoints(const std::vector<double> &x, const std::vector<double> &y, SplineType type = cubic);
    double value(double x) const;
    // c and d of every piece from the knots and the slopes b (Hermite type).
    void setCoefficients();

    const std::vector<double> &b() const { return m_b; }
    const std::vector<double> &c() const { return m_c; }
    const std::vector<double> &d() const { return m_d; }
    SplineType type() const { return m_type; }

private:
    int findClosest(double x) const;

    std::vector<double> m_x, m_y;
    std::vector<double> m_b, m_c, m_d;
    double m_c0 = 0.0;
    SplineType m_type = cubic;
    BoundaryType m_left = secondDerivative;
    BoundaryType m_right = secondDerivative;
    double m_leftValue = 0.0;
    double m_rightValue = 0.0;
};

} // namespace nx
