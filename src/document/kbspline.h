#pragma once

// KBSpline: a non-rational B-spline curve in the plane, the arithmetic behind
// imported DXF splines. Every operation that can fail returns false and puts a
// short English reason into *error (when given); a failed call leaves the
// object it was called on unchanged.
//
// Knot vectors hold controlPointCount() + degree() + 1 values; the curve's
// domain is [knot(degree), knot(controlPointCount)]. A spline never holds more
// than maxKnots knots.

#include <QPointF>
#include <QString>
#include <QVector>

class KBSpline
{
public:
    // How create() lays out the generated knots on [0, 1]:
    // Opened   - uniform over the whole vector;
    // Clamped  - the first and the last degree + 1 knots at 0 and 1, the rest uniform;
    // Beziers  - every distinct value repeated degree + 1 times (one Bezier
    //            piece per group; needs controlPointCount divisible by degree + 1).
    enum KnotType { Opened, Clamped, Beziers };

    static constexpr int maxKnots = 100000;

    KBSpline() = default;

    // A spline with controlPointCount control points at the origin and
    // generated knots. Fails when the degree is negative or not below the
    // control-point count, when it would need more than maxKnots knots, or for
    // Beziers when the count is not a multiple of degree + 1.
    static bool create(int controlPointCount, int degree, KnotType type, KBSpline *out, QString *error = nullptr);

    // The knot type a DXF knot vector asks for: Opened when degree < 1 or the
    // ends are not clamped; Clamped when the first and the last degree + 1
    // knots are equal (exactly); Beziers when, moreover, the count is a multiple
    // of degree + 1 and the degree + 1 knots after the first group are equal.
    static KnotType knotTypeFor(int degree, const QVector<double> &knots);

    bool isNull() const { return m_controlPoints.isEmpty(); }
    int degree() const { return m_degree; }
    int order() const { return m_degree + 1; }
    int controlPointCount() const { return m_controlPoints.size(); }
    const QVector<QPointF> &controlPoints() const { return m_controlPoints; }
    const QVector<double> &knots() const { return m_knots; }
    double domainMin() const { return isNull() ? 0.0 : m_knots[m_degree]; }
    double domainMax() const { return isNull() ? 0.0 : m_knots[m_controlPoints.size()]; }

    // Replaces the knots. Refused (old knots kept) when the count differs from
    // controlPointCount() + degree() + 1, a value is not finite, the vector
    // decreases, a value repeats more often than the order, or the domain is
    // empty.
    bool setKnots(const QVector<double> &knots, QString *error = nullptr);
    // Replaces the control points; refused for another count or a non-finite value.
    bool setControlPoints(const QVector<QPointF> &points, QString *error = nullptr);

    // The curve point at u (de Boor); u is clamped into the domain.
    bool evaluate(double u, QPointF *point, QString *error = nullptr) const;

    // The same curve as a sequence of Bezier pieces: degree + 1 control points
    // per non-empty knot span of the domain; where the curve is continuous a
    // piece starts at the exact point where the previous one ended (a knot
    // repeated order times breaks the curve). Knot type of the result: Beziers.
    bool toBeziers(KBSpline *out, QString *error = nullptr) const;

    // count points at parameters evenly spread over the domain, the first at
    // its start and the last at its end, both evaluated at the exact end
    // values. count 0 takes the default (controlPointCount - degree) * 30.
    // Fails for a null spline, for more than maxSamples points or when a
    // result is not finite.
    static constexpr int maxSamples = 10000000;
    bool sample(int count, QVector<QPointF> *points, QString *error = nullptr) const;
    // The same parameters on the rational curve of these weights (one per
    // control point): sum(N_i w_i P_i) / sum(N_i w_i). Fails as sample()
    // does, for a weight count other than the control-point count, and when
    // a weighted control point, a weight sum that is not above 0 or a
    // resulting point is not finite.
    bool sampleRational(const QVector<double> &weights, int count, QVector<QPointF> *points,
                        QString *error = nullptr) const;

    // The natural cubic spline (zero second derivative at both ends, uniform
    // parameter steps) through the points, in Bezier form: 4 control points
    // per gap between consecutive points. Fails for fewer than two points, a
    // non-finite coordinate or too many points for maxKnots.
    static bool interpolateCubicNatural(const QVector<QPointF> &points, KBSpline *out, QString *error = nullptr);

private:
    // The blossom of the span [knot(span), knot(span + 1)] at the given
    // arguments (degree of them).
    QPointF blossom(int span, const double *arguments) const;
    // The parameters of sample(): count 0 is the default; false past maxSamples.
    bool sampleCount(int count, qint64 *wanted, QString *error) const;
    // The parameters of a sampling of wanted points in order, two at a time
    // where neighbours share a span; false when pass or a parameter fails.
    template <typename Pass>
    bool walkSamples(qint64 wanted, const Pass &pass, QString *error) const;
    int spanFor(double u) const;
    int multiplicityAt(int index) const;

    int m_degree = 0;
    QVector<QPointF> m_controlPoints;
    QVector<double> m_knots;
};
