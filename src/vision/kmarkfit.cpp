/*
 * Fits a turn and a shift from two marks and applies them to single points. fit() leaves its
 * result in m_transform, m_valid and m_status, and mapPoint() works from the first two. An object
 * never fitted maps by the identity.
 */
#include "kmarkfit.h"

#include <QtMath>

#include <cmath>

namespace {

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Marks closer than this cannot give a direction.
constexpr double kMinSpan = 1e-6;

} // namespace

QString KMarkFit::statusText(Status status)
{
    switch (status) {
    case Ok:
        return QStringLiteral("正常");
    case TooFew:
        return QStringLiteral("数据太少");
    case TooMany:
        return QStringLiteral("数据太多");
    case Collinear:
        return QStringLiteral("三点共线");
    case Deviation:
        return QStringLiteral("偏差超限");
    case NeedsProjection:
        return QStringLiteral("需要投影拟合");
    case BadInput:
        break;
    }
    return QStringLiteral("标记点数据无效");
}

KMarkFit::Status KMarkFit::fit(const QList<QPointF> &theory, const QList<QPointF> &actual)
{
    // Reset first, so that each early return leaves the identity and not the result of an earlier
    // fit.
    m_transform = QTransform();
    m_valid = false;
    if (theory.size() != actual.size()) {
        m_status = BadInput;
        return m_status;
    }
    for (int i = 0; i < theory.size(); ++i) {
        if (!finite(theory.at(i)) || !finite(actual.at(i))) {
            m_status = BadInput;
            return m_status;
        }
    }
    if (actual.size() <= 1) {
        m_valid = true;
        m_status = Ok;
        return m_status;
    }
    if (actual.size() > 2) {
        m_status = actual.size() == 3 ? TooFew : NeedsProjection;
        return m_status;
    }
    const QPointF t0 = theory.first(), tN = theory.last();
    const QPointF a0 = actual.first(), aN = actual.last();
    const QPointF dt = tN - t0, da = aN - a0;
    if (std::hypot(dt.x(), dt.y()) < kMinSpan || std::hypot(da.x(), da.y()) < kMinSpan) {
        m_status = BadInput;
        return m_status;
    }
    const double angle = std::atan2(da.y(), da.x()) - std::atan2(dt.y(), dt.x());
    QTransform t;
    // The call made last acts first on a point: t0 goes to the origin, the turn follows, then the
    // shift to a0. Marks (0, 0) and (10, 0) found at (5, 5) and (5, 15) give 90 degrees, and (10,
    // 0) maps to (5, 15). No scale is fitted, so a difference in length remains as an error at the
    // second mark.
    t.translate(a0.x(), a0.y());
    t.rotateRadians(angle);
    t.translate(-t0.x(), -t0.y());
    m_transform = t;
    m_valid = true;
    m_status = Ok;
    return m_status;
}

void KMarkFit::fitOrThrow(const QList<QPointF> &theory, const QList<QPointF> &actual)
{
    const Status s = fit(theory, actual);
    if (s != Ok)
        throw statusText(s);
}

bool KMarkFit::mapPoint(const QPointF &in, QPointF *out) const
{
    if (!m_valid || !out || !finite(in))
        return false;
    const QPointF p = m_transform.map(in);
    if (!finite(p))
        return false;
    *out = p;
    return true;
}
