#pragma once

// Piecewise polynomial of one variable through knots (x_i, y_i): straight
// segments or a natural cubic spline (second derivative 0 at both ends),
// continued as a straight line beyond the knots. Also the small band-matrix
// solver the cubic fit uses and the corner curve of the path smoothing.

#include <QPointF>

#include <atomic>
#include <vector>

class BandMatrix
{
public:
    BandMatrix() = default;
    BandMatrix(int dim, int nUpper, int nLower) { resize(dim, nUpper, nLower); }

    void resize(int dim, int nUpper, int nLower);
    int dim() const;
    int numUpper() const { return int(m_upper.size()) - 1; }
    int numLower() const { return int(m_lower.size()) - 1; }

    // Element (i, j); only elements inside the bands exist.
    double &at(int i, int j);
    double at(int i, int j) const;
    double savedDiag(int i) const { return m_lower[0][i]; }
    double &savedDiag(int i) { return m_lower[0][i]; }

    void luDecompose();
    std::vector<double> lowerSolve(const std::vector<double> &b) const;
    std::vector<double> upperSolve(const std::vector<double> &b) const;
    std::vector<double> luSolve(const std::vector<double> &b, bool alreadyDecomposed = false);

private:
    std::vector<std::vector<double>> m_upper;
    std::vector<std::vector<double>> m_lower;
};

class spline
{
public:
    enum Type { Linear = 10, Cubic = 30 };

    // x strictly increasing, x and y of one length n >= 2, all finite; type
    // Linear or Cubic. Returns false (and keeps no fit) otherwise.
    bool setPoints(const std::vector<double> &x, const std::vector<double> &y, int type = Cubic);

    double value(double x) const;
    double derivative(int order, double x) const;
    int findInterval(double x) const;

    bool isValid() const { return m_knots.size() >= 2; }
    int type() const { return m_type; }
    const std::vector<double> &curveCoefficients() const { return m_curve; }
    const std::vector<double> &slopeCoefficients() const { return m_slope; }
    const std::vector<double> &cubicCoefficients() const { return m_cubic; }

private:
    std::vector<double> m_knots;
    std::vector<double> m_values;
    std::vector<double> m_slope;
    std::vector<double> m_curve;
    std::vector<double> m_cubic;
    double m_leftCurve = 0.0;
    int m_type = Cubic;
    // The interval of the last look-up: samples walk along the curve, so the
    // next one mostly lies in it or the next. A copy starts afresh.
    struct Hint
    {
        mutable std::atomic<int> interval{0};
        Hint() = default;
        Hint(const Hint &) {}
        Hint &operator=(const Hint &)
        {
            interval.store(0, std::memory_order_relaxed);
            return *this;
        }
    };
    Hint m_hint;
};

// Cubic Bezier curve with control points A, B, B, C laid into the corner B.
struct CornerBezier
{
    QPointF a, b, c;
    QPointF pointAt(double t) const;
};
