/*
 * Fits a plane transform to pairs of points and then maps further points through it. fit() checks
 * and copies the pairs. Two pairs go to solveRigid(), four to twenty through a search in which
 * solveCandidate() fills m_candidate from four pairs and evaluateCandidate() copies it to m_best
 * when it lowers the deviation over the whole set. mapPoint() works from what the last fit left
 * behind and refuses while m_valid is false, so a successful fit has to come first. The
 * perspective path uses GMP floats whose precision fit() sets before solving.
 */
#include "kprojectionfit.h"

#include <algorithm>
#include <cmath>

namespace {

// Magnitudes below 0.0001 become exactly zero: 0.00005 is stored as 0, 0.0001 stays. The
// elimination in solveCandidate() compares its pivots with exact zero.
double stored(double v)
{
    return std::fabs(v) < 0.0001 ? 0.0 : v;
}

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

KProjectionFit::KProjectionFit()
{
    for (int i = 0; i < 8; ++i) {
        m_best[i] = 0;
        m_candidate[i] = 0;
    }
}

// Compares the longest side with the sum of the other two. Sides 1, 2 and 3 give 3 - 1 - 2 = 0,
// collinear; sides 3, 4 and 5 give -2, a real triangle. Two coincident points give sides 0, L and
// L and so count as collinear too.
bool KProjectionFit::isCollinear(const QPointF &a, const QPointF &b, const QPointF &c)
{
    double d[3] = {std::hypot(a.x() - b.x(), a.y() - b.y()), std::hypot(b.x() - c.x(), b.y() - c.y()),
                   std::hypot(c.x() - a.x(), c.y() - a.y())};
    std::sort(d, d + 3);
    return std::fabs(d[2] - d[0] - d[1]) < 1e-6;
}

int KProjectionFit::fit(int count, const QPointF *from, const QPointF *to, double deviationLimit, int precisionBits)
{
    m_status = Fitted;
    m_usable = false;
    m_valid = false;
    m_precision = std::min(kMaxPrecision, std::max(kMinPrecision, precisionBits));
    m_count = count;
    m_from.clear();
    m_to.clear();
    if (count == 2) {
        m_rigid = true;
    } else {
        // The limit seeds the running best, so a candidate has to come strictly below it. NaN
        // becomes 0, which no sum of distances can undercut, and the fit ends as Deviation.
        m_bestDeviation = std::isnan(deviationLimit) ? 0.0 : deviationLimit;
        m_rigid = false;
        m_improvements = 0;
        for (int i = 0; i < 8; ++i) {
            // Assigning to a GMP float keeps the precision of the target, so it is set before
            // values are copied in.
            m_best[i].set_prec(mp_bitcnt_t(m_precision));
            m_best[i] = 0;
            m_candidate[i].set_prec(mp_bitcnt_t(m_precision));
            m_candidate[i] = 0;
        }
        // The count is judged before the pointers, so a bad count reports TooFew or TooMany even
        // with null point data.
        if (count < 4) {
            m_status = TooFew;
            return m_status;
        }
        if (count > kMaxPairs) {
            m_status = TooMany;
            return m_status;
        }
    }
    if (!from || !to) {
        m_status = BadInput;
        return m_status;
    }
    for (int i = 0; i < count; ++i) {
        // GMP floats cannot hold NaN or infinity, so one such coordinate rejects the whole set and
        // drops the pairs already copied.
        if (!finite(from[i]) || !finite(to[i])) {
            m_from.clear();
            m_to.clear();
            m_status = BadInput;
            return m_status;
        }
        m_from.emplace_back(stored(from[i].x()), stored(from[i].y()));
        m_to.emplace_back(stored(to[i].x()), stored(to[i].y()));
    }
    if (count == 2) {
        m_status = solveRigid() ? Fitted : TooFew;
        m_valid = m_status == Fitted;
        return m_status;
    }
    int idx[4];
    // Strictly rising indices visit each combination once: 5 pairs give 5 combinations, 20 pairs
    // give 4845.
    for (idx[0] = 0; idx[0] < count; ++idx[0])
        for (idx[1] = idx[0] + 1; idx[1] < count; ++idx[1])
            for (idx[2] = idx[1] + 1; idx[2] < count; ++idx[2])
                for (idx[3] = idx[2] + 1; idx[3] < count; ++idx[3]) {
                    bool collinear = false;
                    for (const std::vector<QPointF> *set : {&m_from, &m_to}) {
                        const std::vector<QPointF> &p = *set;
                        // The wrapping index covers the four triples 012, 123, 230 and 301. One
                        // collinear triple, on either side of the pairs, rules the combination out
                        // because its equations would be degenerate.
                        for (int t = 0; t < 4 && !collinear; ++t)
                            collinear = isCollinear(p[size_t(idx[t])], p[size_t(idx[(t + 1) % 4])],
                                                    p[size_t(idx[(t + 2) % 4])]);
                    }
                    if (collinear) {
                        // Collinear is reported only while no combination has been usable; a later
                        // degenerate one must not hide an earlier result.
                        if (!m_usable)
                            m_status = Collinear;
                        continue;
                    }
                    m_usable = true;
                    if (solveCandidate(idx))
                        evaluateCandidate();
                    // Judged by the improvement counter, not by this combination alone, so a later
                    // poor or singular one does not undo a fit already found.
                    m_status = m_improvements > 0 ? Fitted : Deviation;
                }
    m_valid = m_status == Fitted;
    return m_status;
}

bool KProjectionFit::solveRigid()
{
    const QPointF p0 = m_from[0], p1 = m_from[1], q0 = m_to[0], q1 = m_to[1];
    if (p0 == p1 || q0 == q1)
        return false;
    // With atan2(dx, dy) the direction is measured from the y axis, so from minus to gives the
    // counter-clockwise turn. From (1,0) to (0,1) it is pi/2 - 0 = pi/2, and the rotation below
    // does take (1,0) to (0,1).
    double t = std::atan2(p1.x() - p0.x(), p1.y() - p0.y()) - std::atan2(q1.x() - q0.x(), q1.y() - q0.y());
    if (t > M_PI)
        t -= 2 * M_PI;
    if (t < -M_PI)
        t += 2 * M_PI;
    const double c = std::cos(t), s = std::sin(t);
    m_rigidAngle = t;
    // Each point asks for its own offset and the mean is taken, which splits a difference in
    // length evenly. Points at 0 and 10 measured at 0 and 12 ask for 0 and 2, get 1, and land on 1
    // and 11.
    m_offsetX = ((q0.x() - (p0.x() * c - p0.y() * s)) + (q1.x() - (p1.x() * c - p1.y() * s))) / 2;
    m_offsetY = ((q0.y() - (p0.x() * s + p0.y() * c)) + (q1.y() - (p1.x() * s + p1.y() * c))) / 2;
    return true;
}

bool KProjectionFit::solveCandidate(const int idx[4])
{
    const mp_bitcnt_t prec = mp_bitcnt_t(m_precision);
    mpf_class a[8][8], b[8];
    for (int r = 0; r < 8; ++r) {
        b[r].set_prec(prec);
        for (int c = 0; c < 8; ++c)
            a[r][c].set_prec(prec);
    }
    for (int k = 0; k < 4; ++k) {
        const double x = m_from[size_t(idx[k])].x(), y = m_from[size_t(idx[k])].y();
        const double X = m_to[size_t(idx[k])].x(), Y = m_to[size_t(idx[k])].y();
        const double rowX[8] = {x, y, 1, 0, 0, 0, -x * X, -y * X};
        const double rowY[8] = {0, 0, 0, x, y, 1, -x * Y, -y * Y};
        for (int c = 0; c < 8; ++c) {
            a[k][c] = rowX[c];
            a[k + 4][c] = rowY[c];
        }
        b[k] = X;
        b[k + 4] = Y;
    }
    mpf_class factor(0, prec), tmp(0, prec);
    for (int c = 0; c < 8; ++c) {
        // Rows are swapped only when the pivot is exactly zero. The right-hand side must move with
        // its row; the order of the unknowns does not change.
        if (a[c][c] == 0) {
            for (int r = 7; r > c; --r) {
                if (a[r][c] != 0) {
                    for (int k = 0; k < 8; ++k)
                        swap(a[r][k], a[c][k]);
                    swap(b[r], b[c]);
                    break;
                }
            }
        }
        if (a[c][c] == 0)
            return false;
        for (int r = c + 1; r < 8; ++r) {
            if (a[r][c] == 0)
                continue;
            factor = a[r][c] / a[c][c];
            for (int k = 0; k < 8; ++k) {
                tmp = factor * a[c][k];
                a[r][k] -= tmp;
            }
            tmp = factor * b[c];
            b[r] -= tmp;
        }
    }
    // Back substitution reads only the diagonal and what lies right of it, so rounding residue
    // left below the diagonal has no effect.
    for (int r = 7; r >= 0; --r) {
        mpf_class sum(b[r], prec);
        for (int k = r + 1; k < 8; ++k) {
            tmp = a[r][k] * m_candidate[k];
            sum -= tmp;
        }
        m_candidate[r] = sum / a[r][r];
    }
    return true;
}

void KProjectionFit::evaluateCandidate()
{
    const mp_bitcnt_t prec = mp_bitcnt_t(m_precision);
    mpf_class sum(0, prec), x(0, prec), y(0, prec), den(0, prec), X(0, prec), Y(0, prec), d(0, prec);
    const mpf_class *h = m_candidate;
    // The sum runs over all stored pairs, not just the four solved for. Those four fit almost
    // exactly by construction, so the remaining pairs tell the candidates apart.
    for (size_t i = 0; i < m_from.size(); ++i) {
        x = m_from[i].x();
        y = m_from[i].y();
        den = h[6] * x + h[7] * y + 1;
        if (den == 0)
            return; // the transform sends a mark to infinity: no candidate
        X = (h[0] * x + h[1] * y + h[2]) / den;
        Y = (h[3] * x + h[4] * y + h[5]) / den;
        X -= m_to[i].x();
        Y -= m_to[i].y();
        d = sqrt(X * X + Y * Y);
        sum += d;
    }
    const double total = sum.get_d();
    // Strictly smaller, so the first of equal candidates is kept.
    if (total < m_bestDeviation) {
        m_bestDeviation = total;
        ++m_improvements;
        for (int i = 0; i < 8; ++i)
            m_best[i] = m_candidate[i];
    }
}

bool KProjectionFit::mapPoint(double x, double y, double &X, double &Y) const
{
    if (!m_valid || !std::isfinite(x) || !std::isfinite(y))
        return false;
    double outX, outY;
    if (m_rigid) {
        const double c = std::cos(m_rigidAngle), s = std::sin(m_rigidAngle);
        outX = x * c - y * s + m_offsetX;
        outY = x * s + y * c + m_offsetY;
    } else {
        const mp_bitcnt_t prec = mp_bitcnt_t(m_precision);
        mpf_class px(x, prec), py(y, prec), den(0, prec), mx(0, prec), my(0, prec);
        den = m_best[6] * px + m_best[7] * py + 1;
        if (den == 0)
            return false;
        mx = (m_best[0] * px + m_best[1] * py + m_best[2]) / den;
        my = (m_best[3] * px + m_best[4] * py + m_best[5]) / den;
        outX = mx.get_d();
        outY = my.get_d();
    }
    // X and Y are written only after both results pass, so a caller never sees half a point.
    if (!std::isfinite(outX) || !std::isfinite(outY))
        return false;
    X = outX;
    Y = outY;
    return true;
}

std::vector<double> KProjectionFit::coefficients() const
{
    std::vector<double> out;
    for (const mpf_class &h : m_best)
        out.push_back(h.get_d());
    return out;
}

KCProjection *KCProjection::instance()
{
    // Created on the first call and kept until the program ends; callers must not delete it.
    static KCProjection projection;
    return &projection;
}
