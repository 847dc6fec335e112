/*
 * Builds planar B-splines of any degree, evaluates and samples them, splits them into Bezier
 * pieces and fits a natural cubic through points. With n control points and degree d there are n +
 * d + 1 knots, and the curve lives between knots[d] and knots[n]. An evaluation first finds the
 * non-empty knot span holding the parameter, then runs the de Boor pass over the d + 1 control
 * points of that span. Single points go through blossom(), while the samplers go through
 * walkSamples() and deBoorPair() two parameters at a time. Public operations check first and store
 * their result last, so a failure leaves the caller's output as it was.
 */
#include "kbspline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Returns false in every case, so a caller can report and leave in one statement. A null error
// pointer is allowed and drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Two parameters side by side: every step of the de Boor pass on both lanes
// at once. Each lane is rounded exactly as the step on its own value would
// be; the pair halves the divisions a sampled outline waits for.
typedef double Lanes __attribute__((vector_size(16)));

// The knot and the denominator of every step of the de Boor pass over one
// span, in the order of the pass, worked out once for all the parameters
// sampled in that span (up to degree 64; above it step by step).
class SpanSteps
{
public:
    // Keeps the pointer without copying the knots, so the knot array must outlive this object and
    // stay unchanged while it is in use.
    SpanSteps(const double *knots, int d)
        : m_knots(knots), m_d(d)
    {
        // A pass of degree d has d(d + 1) / 2 steps with two numbers each; degree 3 has 6 steps
        // and takes 12 doubles. Degree 0 has no steps and leaves the table empty, just as a degree
        // above 64 does.
        if (d >= 1 && d <= 64)
            m_steps.resize(size_t(d) * size_t(d + 1));
    }
    // The steps of the span; null when they are worked out in the pass.
    const double *of(int span)
    {
        if (m_steps.empty())
            return nullptr;
        // One span is remembered at a time. The samplers go through rising parameters, so a span
        // is filled once and reused until they leave it; the next fill overwrites what an earlier
        // returned pointer shows.
        if (span != m_span) {
            double *step = m_steps.data();
            for (int r = 1; r <= m_d; ++r) {
                // The passes read this table front to back without indices, so their loops over r
                // and j must keep exactly this order.
                for (int j = m_d; j >= r; --j, step += 2) {
                    const int i = span - m_d + j;
                    step[0] = m_knots[i];
                    // In degree 3, span 3, the first step (r = 1, j = 3) has i = 3 and stores
                    // knots[3] and knots[6] - knots[3].
                    step[1] = m_knots[i + m_d + 1 - r] - m_knots[i];
                }
            }
            m_span = span;
        }
        return m_steps.data();
    }

private:
    const double *m_knots;
    int m_d;
    // No real span is negative, so the first call fills the table.
    int m_span = -1;
    std::vector<double> m_steps;
};

// The de Boor pass of the span at u0 and u1 (both in that span) over C
// coordinates per control point, control(j, k) giving coordinate k of the
// span's control point j; the points in out0 and out1. steps, when given,
// are the span's steps of SpanSteps.
template <int C, typename Control>
void deBoorPairAnyDegree(const Control &control, const double *knots, const double *steps, int span, int d,
                         double u0, double u1, double *out0, double *out1)
{
    // Room for 64 control points, which is degree 63. Degree 64 has 65 points and moves to the
    // heap, although SpanSteps still supplies its steps.
    Lanes local[64 * C];
    std::vector<Lanes> heap;
    Lanes *c = local;
    if (d + 1 > 64) {
        heap.resize(size_t(C) * size_t(d + 1));
        c = heap.data();
    }
    for (int j = 0; j <= d; ++j) {
        for (int k = 0; k < C; ++k) {
            // Both lanes start from the same control point; they part at the first alpha, which
            // depends on the parameter.
            const double v = control(j, k);
            c[C * j + k] = Lanes{v, v};
        }
    }
    const Lanes u = {u0, u1};
    const Lanes one = {1.0, 1.0};
    const double *step = steps;
    for (int r = 1; r <= d; ++r) {
        // Runs downwards because point j is overwritten from point j - 1 of the previous round.
        // Upwards, j - 1 would already hold this round's value.
        for (int j = d; j >= r; --j) {
            double knot, denominator;
            if (step) {
                knot = step[0];
                denominator = step[1];
                step += 2;
            } else {
                const int i = span - d + j;
                knot = knots[i];
                denominator = knots[i + d + 1 - r] - knots[i];
            }
            Lanes alpha = {0.0, 0.0};
            // Coinciding knots give a zero denominator; alpha then stays 0 and the left neighbour
            // is taken whole instead of dividing by zero.
            if (denominator > 0.0)
                alpha = (u - Lanes{knot, knot}) / Lanes{denominator, denominator};
            const Lanes rest = one - alpha;
            Lanes *to = c + C * j;
            const Lanes *from = to - C;
            for (int k = 0; k < C; ++k)
                to[k] = from[k] * rest + to[k] * alpha;
        }
    }
    // Each round leaves one point fewer in play, and the curve point ends up in slot d. For degree
    // 1 with knots 0, 0, 1, 1 and u = 0.25, alpha is 0.25 and slot 1 holds 0.75 of the first point
    // plus 0.25 of the second.
    for (int k = 0; k < C; ++k) {
        out0[k] = c[C * d + k][0];
        out1[k] = c[C * d + k][1];
    }
}

// The same pass for a degree known when compiling: the loops unrolled and
// the points held in registers, the same operations in the same order.
template <int C, int D, typename Control>
inline void deBoorPairOfDegree(const Control &control, const double *step, double u0, double u1, double *out0,
                               double *out1)
{
    // Sized by the template arguments, so no heap case is needed. This variant has no fallback for
    // missing steps: step must point at a filled table for the span.
    Lanes c[(D + 1) * C];
#pragma GCC unroll 8
    for (int j = 0; j <= D; ++j) {
#pragma GCC unroll 4
        for (int k = 0; k < C; ++k) {
            const double v = control(j, k);
            c[C * j + k] = Lanes{v, v};
        }
    }
    const Lanes u = {u0, u1};
    const Lanes one = {1.0, 1.0};
#pragma GCC unroll 8
    for (int r = 1; r <= D; ++r) {
#pragma GCC unroll 8
        for (int j = D; j >= r; --j, step += 2) {
            const double knot = step[0], denominator = step[1];
            Lanes alpha = {0.0, 0.0};
            if (denominator > 0.0)
                alpha = (u - Lanes{knot, knot}) / Lanes{denominator, denominator};
            const Lanes rest = one - alpha;
#pragma GCC unroll 4
            for (int k = 0; k < C; ++k)
                c[C * j + k] = c[C * (j - 1) + k] * rest + c[C * j + k] * alpha;
        }
    }
#pragma GCC unroll 4
    for (int k = 0; k < C; ++k) {
        out0[k] = c[C * D + k][0];
        out1[k] = c[C * D + k][1];
    }
}

// Chooses the pass for a degree. Degrees 1 to 5 with a step table take the unrolled variant; the
// rest, including degree 0, where there is no table and the single control point is the result,
// take the general one. Both must compute the same thing, since the choice is invisible to the
// samplers.
template <int C, typename Control>
inline void deBoorPair(const Control &control, const double *knots, const double *steps, int span, int d,
                       double u0, double u1, double *out0, double *out1)
{
    if (steps) {
        switch (d) {
        case 1:
            return deBoorPairOfDegree<C, 1>(control, steps, u0, u1, out0, out1);
        case 2:
            return deBoorPairOfDegree<C, 2>(control, steps, u0, u1, out0, out1);
        case 3:
            return deBoorPairOfDegree<C, 3>(control, steps, u0, u1, out0, out1);
        case 4:
            return deBoorPairOfDegree<C, 4>(control, steps, u0, u1, out0, out1);
        case 5:
            return deBoorPairOfDegree<C, 5>(control, steps, u0, u1, out0, out1);
        default:
            break;
        }
    }
    deBoorPairAnyDegree<C>(control, knots, steps, span, d, u0, u1, out0, out1);
}

} // namespace

// Sets up a spline of the given size with all control points at the origin and knots from 0 to 1
// laid out by type. Real points are put in afterwards, through setControlPoints() or directly by
// the members that build a spline here.
bool KBSpline::create(int controlPointCount, int degree, KnotType type, KBSpline *out, QString *error)
{
    if (degree < 0)
        return fail(error, QStringLiteral("degree (%1) < 0").arg(degree));
    if (controlPointCount <= degree)
        return fail(error, QStringLiteral("degree (%1) >= num(control_points) (%2)").arg(degree).arg(controlPointCount));
    // Summed in 64 bits, so that a huge count is refused by the limit instead of overflowing int
    // before the comparison.
    const qint64 knotCount = qint64(controlPointCount) + degree + 1;
    if (knotCount > maxKnots)
        return fail(error, QStringLiteral("num(knots) (%1) > max(knots) (%2)").arg(knotCount).arg(maxKnots));
    const int order = degree + 1;
    if (type == Beziers && controlPointCount % order != 0)
        return fail(error, QStringLiteral("num(control_points) (%1) %% order (%2) != 0").arg(controlPointCount).arg(order));

    KBSpline s;
    s.m_degree = degree;
    s.m_controlPoints = QVector<QPointF>(controlPointCount, QPointF(0.0, 0.0));
    const int n = int(knotCount);
    s.m_knots.resize(n);
    switch (type) {
    // Evenly spaced knots without repeated ends, so the domain is narrower than [0, 1]: 4 points
    // of degree 2 have 7 knots in steps of 1/6 and a domain from 2/6 to 4/6.
    case Opened:
        for (int i = 0; i < n; ++i)
            s.m_knots[i] = double(i) / double(n - 1);
        s.m_knots[n - 1] = 1.0;
        break;
    case Clamped: {
        // For 5 points of degree 3 there are 9 knots and 2 spans: four zeros, then (4 - 3) / 2 =
        // 0.5, then four ones. The repeated ends make the curve start and end on its outer control
        // points.
        const int spans = controlPointCount - degree; // distinct interior steps
        for (int i = 0; i < n; ++i) {
            if (i < order)
                s.m_knots[i] = 0.0;
            else if (i >= n - order)
                s.m_knots[i] = 1.0;
            else
                s.m_knots[i] = double(i - degree) / double(spans);
        }
        break;
    }
    case Beziers: {
        // Each distinct value is repeated order times. 8 points of degree 3 have 12 knots in 3
        // groups: 0, 0.5 and 1, four times each. The checks above guarantee at least two groups,
        // so the divisor is not zero.
        const int groups = n / order;
        for (int i = 0; i < n; ++i)
            s.m_knots[i] = (i / order == groups - 1) ? 1.0 : double(i / order) / double(groups - 1);
        break;
    }
    }
    *out = std::move(s);
    return true;
}

// Reads the layout back from the repetitions in a knot vector. Values are compared exactly, so
// ends that differ by mere rounding count as Opened, as do degree 0 and a vector shorter than the
// order.
KBSpline::KnotType KBSpline::knotTypeFor(int degree, const QVector<double> &knots)
{
    const int m = knots.size();
    if (degree < 1 || m < degree + 1)
        return Opened;
    const int order = degree + 1;
    for (int i = 1; i < order; ++i) {
        if (knots[i] != knots[0] || knots[m - 1 - i] != knots[m - 1])
            return Opened;
    }
    // Eight knots of degree 3 with repeated ends are two full groups, which is a single Bezier
    // piece and is reported as Beziers.
    if (m % order != 0 || m < 2 * order)
        return Clamped;
    for (int i = order + 1; i < 2 * order; ++i) {
        if (knots[i] != knots[order])
            return Clamped;
    }
    return Beziers;
}

// Replaces the knots after checking the whole vector, so a refused vector leaves the old one in
// place. The control points stay, hence the fixed length.
bool KBSpline::setKnots(const QVector<double> &knots, QString *error)
{
    if (isNull())
        return fail(error, QStringLiteral("spline has no control points"));
    const int expected = m_controlPoints.size() + m_degree + 1;
    if (knots.size() != expected)
        return fail(error, QStringLiteral("num(knots) (%1) != num(control_points) + order (%2)").arg(knots.size()).arg(expected));
    // Length of the current run of equal knots. Neighbours suffice for counting because the order
    // check comes first and makes equal values adjacent.
    int multiplicity = 1;
    for (int i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]))
            return fail(error, QStringLiteral("knot %1 is not finite").arg(i));
        if (i == 0)
            continue;
        if (knots[i - 1] > knots[i])
            return fail(error, QStringLiteral("decreasing knot vector at index: %1 (%2 > %3)").arg(i).arg(knots[i - 1]).arg(knots[i]));
        multiplicity = knots[i - 1] == knots[i] ? multiplicity + 1 : 1;
        if (multiplicity > order())
            return fail(error, QStringLiteral("mult(%1) (%2) > order (%3)").arg(knots[i]).arg(multiplicity).arg(order()));
    }
    // A vector can rise and still have no domain: with 3 points of degree 2, the knots 0, 1, 2, 2,
    // 3, 4 give [2, 2]. Refusing it guarantees that at least one non-empty span exists for
    // spanFor() and toBeziers().
    if (!(knots[m_degree] < knots[m_controlPoints.size()]))
        return fail(error, QStringLiteral("empty domain [%1, %2]").arg(knots[m_degree]).arg(knots[m_controlPoints.size()]));
    m_knots = knots;
    return true;
}

// The number of points is fixed by create(), because the knot count depends on it; only the
// positions change here.
bool KBSpline::setControlPoints(const QVector<QPointF> &points, QString *error)
{
    if (points.size() != m_controlPoints.size())
        return fail(error, QStringLiteral("num(control_points) (%1) != %2").arg(points.size()).arg(m_controlPoints.size()));
    for (int i = 0; i < points.size(); ++i) {
        if (!finitePoint(points[i]))
            return fail(error, QStringLiteral("control point %1 is not finite").arg(i));
    }
    m_controlPoints = points;
    return true;
}

int KBSpline::spanFor(double u) const
{
    // The non-empty span [t_k, t_k+1) holding u, with k in [degree, n - 1];
    // the domain end belongs to the last non-empty span.
    const int n = m_controlPoints.size();
    const auto begin = m_knots.constBegin();
    // Steps back over repeated end knots. With knots 0, 0, 0, 0, 0.5, 1, 1, 1, 1 and n = 5, u = 1
    // gives k = 4, the span from 0.5 to 1.
    if (u >= m_knots[n]) {
        int k = n - 1;
        while (k > m_degree && !(m_knots[k] < m_knots[k + 1]))
            --k;
        return k;
    }
    // The first knot above u, minus one: with those same knots u = 0.2 gives span 3 and u = 0.5
    // gives span 4. A u below the domain yields degree - 1, which the next line lifts to the first
    // span. Callers must keep NaN out, since it would give n, one past the last span.
    int k = int(std::upper_bound(begin + m_degree, begin + n + 1, u) - begin) - 1;
    return std::max(k, m_degree);
}

// The de Boor pass with its own argument in each round. With all d arguments equal to u it gives
// the curve point at u; with span ends mixed in it gives the Bezier points that toBeziers() needs.
// The span must lie in [d, n - 1], as the control points span - d to span are read. Degree 0 reads
// no argument.
QPointF KBSpline::blossom(int span, const double *arguments) const
{
    const int d = m_degree;
    // Coordinates apart, so that nothing of the buffer is initialised first.
    double localX[64], localY[64];
    std::vector<double> heap;
    double *cx = localX, *cy = localY;
    if (d + 1 > 64) {
        // One block serves both coordinates: x in the first half, y in the second.
        heap.resize(2 * size_t(d + 1));
        cx = heap.data();
        cy = cx + d + 1;
    }
    const QPointF *control = m_controlPoints.constData() + (span - d);
    for (int j = 0; j <= d; ++j) {
        cx[j] = control[j].x();
        cy[j] = control[j].y();
    }
    const double *knots = m_knots.constData();
    for (int r = 1; r <= d; ++r) {
        const double u = arguments[r - 1];
        for (int j = d; j >= r; --j) {
            const int i = span - d + j;
            // The same formula and order of operations as in the paired passes. A change here has
            // to be made there as well, or evaluate() and sample() would disagree.
            const double denominator = knots[i + d + 1 - r] - knots[i];
            const double alpha = denominator > 0.0 ? (u - knots[i]) / denominator : 0.0;
            cx[j] = cx[j - 1] * (1.0 - alpha) + cx[j] * alpha;
            cy[j] = cy[j - 1] * (1.0 - alpha) + cy[j] * alpha;
        }
    }
    return QPointF(cx[d], cy[d]);
}

bool KBSpline::evaluate(double u, QPointF *point, QString *error) const
{
    if (isNull())
        return fail(error, QStringLiteral("spline has no control points"));
    // Tested before the clamp, because min and max let a NaN in u through. Infinite parameters are
    // fine and end up at an end of the domain.
    if (std::isnan(u))
        return fail(error, QStringLiteral("parameter is not a number"));
    u = std::min(std::max(u, domainMin()), domainMax());
    const int span = spanFor(u);
    double local[64];
    std::vector<double> heap;
    double *arguments = local;
    if (m_degree > 64) {
        heap.resize(size_t(m_degree));
        arguments = heap.data();
    }
    std::fill(arguments, arguments + std::max(m_degree, 1), u);
    const QPointF p = blossom(span, arguments);
    // Finite input does not settle this: knots at -1e308 and 1e308 differ by infinity, and
    // infinity over infinity is NaN.
    if (!finitePoint(p))
        return fail(error, QStringLiteral("evaluated point is not finite"));
    *point = p;
    return true;
}

// Counts the knots equal to the one at index by walking both ways from it, which is enough because
// the knots never decrease. The knot itself is counted by the first loop.
int KBSpline::multiplicityAt(int index) const
{
    const double value = m_knots[index];
    int count = 0;
    for (int i = index; i >= 0 && m_knots[i] == value; --i)
        ++count;
    for (int i = index + 1; i < m_knots.size() && m_knots[i] == value; ++i)
        ++count;
    return count;
}

// Rewrites the curve as one Bezier piece per non-empty span, keeping the original parameter
// values. A clamped cubic of 5 points with knots 0, 0.5 and 1 becomes 2 pieces with 8 points and
// 12 knots.
bool KBSpline::toBeziers(KBSpline *out, QString *error) const
{
    if (isNull())
        return fail(error, QStringLiteral("spline has no control points"));
    const int d = m_degree;
    const int n = m_controlPoints.size();
    int pieces = 0;
    for (int k = d; k < n; ++k)
        pieces += m_knots[k] < m_knots[k + 1] ? 1 : 0;
    const qint64 pointCount = qint64(pieces) * (d + 1);
    if (pointCount + d + 1 > maxKnots)
        return fail(error, QStringLiteral("num(knots) (%1) > max(knots) (%2)").arg(pointCount + d + 1).arg(maxKnots));

    KBSpline result;
    // Used for its limits and its sizes; the knots and points it lays out are replaced below.
    if (!create(int(pointCount), d, Beziers, &result, error))
        return false;
    QVector<double> arguments(std::max(d, 1));
    QVector<QPointF> points;
    points.reserve(int(pointCount));
    QVector<double> knots;
    knots.reserve(int(pointCount) + d + 1);
    for (int k = d; k < n; ++k) {
        const double a = m_knots[k];
        const double b = m_knots[k + 1];
        if (!(a < b))
            continue;
        // For a cubic the four points take the arguments (a, a, a), (a, a, b), (a, b, b) and (b,
        // b, b).
        for (int i = 0; i <= d; ++i) {
            // b_i = blossom(a^(d - i), b^i)
            for (int r = 0; r < d; ++r)
                arguments[r] = r < d - i ? a : b;
            QPointF p = blossom(k, arguments.constData());
            // Computed from two spans, a joint could differ in its last digits, so the earlier
            // point is copied. At a knot repeated d + 1 times the curve may jump, and both points
            // are kept.
            if (i == 0 && !points.isEmpty() && multiplicityAt(k) <= d)
                p = points.last(); // a continuous joint is one point
            if (!finitePoint(p))
                return fail(error, QStringLiteral("Bezier control point is not finite"));
            points.append(p);
        }
        for (int i = 0; i <= d; ++i)
            knots.append(a);
    }
    // The pieces wrote their start knots; this last group closes the final piece and brings the
    // count to points + d + 1.
    for (int i = 0; i <= d; ++i)
        knots.append(domainMax());
    result.m_controlPoints = points;
    result.m_knots = knots;
    *out = std::move(result);
    return true;
}

// Settles how many samples are taken. A count of 0 asks for 30 per knot interval of the domain,
// empty ones included: 5 points of degree 3 give 60. The range check also covers negative counts
// and comes before the samplers size their result by an int.
bool KBSpline::sampleCount(int count, qint64 *wanted, QString *error) const
{
    if (isNull())
        return fail(error, QStringLiteral("spline has no control points"));
    *wanted = count;
    if (count == 0)
        *wanted = qint64(controlPointCount() - m_degree) * 30;
    if (*wanted < 0 || *wanted > maxSamples)
        return fail(error, QStringLiteral("num(samples) (%1) out of range").arg(*wanted));
    return true;
}

template <typename Pass>
bool KBSpline::walkSamples(qint64 wanted, const Pass &pass, QString *error) const
{
    // Parameter i of wanted evenly spread over the domain (the ends exact),
    // clamped into it, with its span: from the span of the one before (the
    // parameters rise, so a few knots further at most), else found afresh.
    // Handed to pass two at a time where two neighbours share a span
    // (pass(span, u0, u1, pair, index)).
    const double *knots = m_knots.constData();
    const int d = m_degree;
    const int n = m_controlPoints.size();
    const double a = knots[d], b = knots[n];
    const double last = double(wanted - 1);
    // The last parameter is set to b outright, since the formula could miss it by rounding, and a
    // single sample sits at a, which avoids dividing by zero. Five samples over [0, 1] fall at 0,
    // 0.25, 0.5, 0.75 and 1.
    auto parameter = [&](qint64 i) { return wanted <= 1 ? a : (i == wanted - 1) ? b : a + (b - a) * (double(i) / last); };
    auto spanAt = [&](double u, int previous) {
        // The starting value -1, the domain end and a parameter below the previous span go to the
        // full search, which also knows how to step back at the end.
        if (previous < d || previous >= n || !(u < knots[n]) || u < knots[previous])
            return spanFor(u);
        int k = previous;
        // Passes over empty spans as well and stops with knots[k] <= u < knots[k + 1], the same
        // span spanFor() would give.
        while (k + 1 < n && knots[k + 1] <= u)
            ++k;
        return k;
    };
    int span = -1;
    for (qint64 i = 0; i < wanted;) {
        const double v0 = parameter(i);
        // Possible even with finite knots: when b - a overflows to infinity, multiplying it by 0
        // for the first sample is NaN.
        if (std::isnan(v0))
            return fail(error, QStringLiteral("parameter is not a number"));
        const double u0 = std::min(std::max(v0, a), b);
        span = spanAt(u0, span);
        double u1 = u0;
        bool pair = false;
        if (i + 1 < wanted) {
            const double v1 = parameter(i + 1);
            if (!std::isnan(v1)) { // else refused when its turn comes
                const double next = std::min(std::max(v1, a), b);
                // A neighbour in another span is not consumed; it leads the next round. The lone
                // sample then fills both lanes, and pair tells the pass to ignore the second.
                if (spanAt(next, span) == span) {
                    u1 = next;
                    pair = true;
                }
            }
        }
        // The pass has already written the error text when it returns false.
        if (!pass(span, u0, u1, pair, i))
            return false;
        i += pair ? 2 : 1;
    }
    return true;
}

bool KBSpline::sample(int count, QVector<QPointF> *points, QString *error) const
{
    qint64 wanted = 0;
    if (!sampleCount(count, &wanted, error))
        return false;
    const QPointF *controlPoints = m_controlPoints.constData();
    const int d = m_degree;
    // Sized up front and filled by index, because the pass delivers one or two points per call.
    QVector<QPointF> result(static_cast<int>(wanted));
    QPointF *out = result.data();
    // The points of evaluate(), two at a time where two neighbours share a span.
    SpanSteps steps(m_knots.constData(), d);
    const bool done = walkSamples(
        wanted,
        [&](int span, double u0, double u1, bool pair, qint64 i) {
            const QPointF *control = controlPoints + (span - d);
            auto coordinate = [control](int j, int k) { return k == 0 ? control[j].x() : control[j].y(); };
            double p0[2], p1[2];
            deBoorPair<2>(coordinate, m_knots.constData(), steps.of(span), span, d, u0, u1, p0, p1);
            const QPointF first(p0[0], p0[1]);
            if (!finitePoint(first))
                return fail(error, QStringLiteral("evaluated point is not finite"));
            out[i] = first;
            // Without a pair the second lane repeats u0, and i + 1 may lie past the end of the
            // result.
            if (pair) {
                const QPointF second(p1[0], p1[1]);
                if (!finitePoint(second))
                    return fail(error, QStringLiteral("evaluated point is not finite"));
                out[i + 1] = second;
            }
            return true;
        },
        error);
    if (!done)
        return false;
    *points = std::move(result);
    return true;
}

// Samples the curve with a weight per control point, pulling it towards the heavier ones. The
// weights belong to the call and are not stored in the spline.
bool KBSpline::sampleRational(const QVector<double> &weights, int count, QVector<QPointF> *points,
                              QString *error) const
{
    qint64 wanted = 0;
    if (!sampleCount(count, &wanted, error))
        return false;
    const int n = m_controlPoints.size();
    if (weights.size() != n)
        return fail(error, QStringLiteral("num(weights) (%1) != num(control_points) (%2)").arg(weights.size()).arg(n));
    // The curve in homogeneous coordinates (w x, w y, w): one de Boor pass
    // gives the weighted point and the weight sum at the same parameter.
    std::vector<double> homogeneous(3 * size_t(n));
    // With degree 1, points (0, 0) and (3, 0) and weights 1 and 2, the stored triples are (0, 0,
    // 1) and (6, 0, 2). Halfway the pass gives (3, 0, 1.5), hence x = 2 instead of 1.5.
    for (int i = 0; i < n; ++i) {
        const double x = m_controlPoints[i].x() * weights[i], y = m_controlPoints[i].y() * weights[i];
        // Catches a bad weight too: NaN or infinity times a finite coordinate is not finite, even
        // for a coordinate of 0.
        if (!std::isfinite(x) || !std::isfinite(y))
            return fail(error, QStringLiteral("control point %1 is not finite").arg(i));
        homogeneous[3 * size_t(i)] = x;
        homogeneous[3 * size_t(i) + 1] = y;
        homogeneous[3 * size_t(i) + 2] = weights[i];
    }
    const int d = m_degree;
    QVector<QPointF> result(static_cast<int>(wanted));
    QPointF *out = result.data();
    // The first sample without a usable quotient. It is reported after the walk, so a pass that
    // yields a non-finite value at any later sample takes precedence in the error text.
    qint64 firstBad = -1;
    SpanSteps steps(m_knots.constData(), d);
    const bool done = walkSamples(
        wanted,
        [&](int span, double u0, double u1, bool pair, qint64 s) {
            const double *control = homogeneous.data() + 3 * size_t(span - d);
            auto coordinate = [control](int j, int k) { return control[3 * j + k]; };
            double top0[3], top1[3];
            deBoorPair<3>(coordinate, m_knots.constData(), steps.of(span), span, d, u0, u1, top0, top1);
            for (int lane = 0; lane < (pair ? 2 : 1); ++lane) {
                const double *top = lane == 0 ? top0 : top1;
                if (!std::isfinite(top[0]) || !std::isfinite(top[1]) || !std::isfinite(top[2]))
                    return fail(error, QStringLiteral("evaluated point is not finite"));
                const double w = top[2];
                const QPointF p(top[0] / w, top[1] / w);
                // A weight sum of zero or below is refused even where the division gives finite
                // numbers; the negated comparison would cover NaN as well.
                if (firstBad < 0 && (!(w > 0.0) || !std::isfinite(p.x()) || !std::isfinite(p.y())))
                    firstBad = s + lane;
                out[s + lane] = p;
            }
            return true;
        },
        error);
    if (!done)
        return false;
    if (firstBad >= 0)
        return fail(error, QStringLiteral("rational point %1 is not finite").arg(firstBad));
    *points = std::move(result);
    return true;
}

// Fits a curve through the points in order, with n - 1 cubic Bezier pieces of equal parameter
// length. Two points give a straight line, as there is nothing to solve.
bool KBSpline::interpolateCubicNatural(const QVector<QPointF> &points, KBSpline *out, QString *error)
{
    const int n = points.size();
    if (n < 2)
        return fail(error, QStringLiteral("num(points) (%1) < 2").arg(n));
    for (int i = 0; i < n; ++i) {
        if (!finitePoint(points[i]))
            return fail(error, QStringLiteral("point %1 is not finite").arg(i));
    }
    const qint64 controlCount = qint64(n - 1) * 4;
    if (controlCount + 4 > maxKnots)
        return fail(error, QStringLiteral("num(knots) (%1) > max(knots) (%2)").arg(controlCount + 4).arg(maxKnots));

    // B-spline points d_i of the uniform natural spline: d_0 = p_0,
    // d_n-1 = p_n-1, d_i-1 + 4 d_i + d_i+1 = 6 p_i inside (Thomas algorithm).
    QVector<QPointF> deBoor(n);
    deBoor[0] = points[0];
    deBoor[n - 1] = points[n - 1];
    if (n > 2) {
        const int m = n - 2;
        QVector<double> c(m);
        QVector<QPointF> rhs(m);
        for (int i = 0; i < m; ++i)
            rhs[i] = 6.0 * points[i + 1];
        // The end values are known, so they move to the right-hand side. With three points both
        // land in the same entry: heights 0, 1, 0 give 6 - 0 - 0, and dividing by 4 makes the
        // middle value 1.5.
        rhs[0] -= points[0];
        rhs[m - 1] -= points[n - 1];
        double beta = 4.0;
        c[0] = 1.0 / beta;
        rhs[0] /= beta;
        for (int i = 1; i < m; ++i) {
            // The pivots run 4, 3.75, 3.733 and stay above 3, so the division is sound without
            // exchanging rows.
            beta = 4.0 - c[i - 1];
            c[i] = 1.0 / beta;
            rhs[i] = (rhs[i] - rhs[i - 1]) / beta;
        }
        // The last unknown is already final, so substitution runs from the one before it back to
        // the first.
        for (int i = m - 2; i >= 0; --i)
            rhs[i] -= c[i] * rhs[i + 1];
        for (int i = 0; i < m; ++i)
            deBoor[i + 1] = rhs[i];
    }

    KBSpline result;
    if (!create(int(controlCount), 3, Beziers, &result, error))
        return false;
    QVector<QPointF> bezier;
    bezier.reserve(int(controlCount));
    for (int i = 0; i + 1 < n; ++i) {
        // Joints are copied from the input rather than computed, so the curve meets the points
        // exactly. For heights 0, 1, 0 with middle value 1.5 the pieces are 0, 0.5, 1, 1 and 1, 1,
        // 0.5, 0.
        bezier.append(points[i]);
        bezier.append((2.0 * deBoor[i] + deBoor[i + 1]) / 3.0);
        bezier.append((deBoor[i] + 2.0 * deBoor[i + 1]) / 3.0);
        bezier.append(points[i + 1]);
    }
    // Finite input can still overflow on the way: a coordinate of 1e308 times 6 is infinite.
    for (const QPointF &p : bezier) {
        if (!finitePoint(p))
            return fail(error, QStringLiteral("interpolated control point is not finite"));
    }
    result.m_controlPoints = bezier;
    *out = std::move(result);
    return true;
}
