/*
 * Measures the corner between two neighbouring edges of a closed contour and turns such an angle
 * into a lead angle. contourCornerAngle gives an angle from 0 to 2 pi, and leadAngleForCorner
 * sorts an angle on that scale into flat, near-straight or reflex.
 */
#include "kcornerangle.h"

#include <QLineF>
#include <QVector2D>
#include <QtMath>

#include <algorithm>

double contourCornerAngle(std::vector<KEdge> edges, int i, bool rightSide)
{
    const int n = int(edges.size());
    if (n == 0)
        return M_PI;
    // The remainder keeps the sign of i, hence the shift below: with 4 edges, i = -1 gives -1 and
    // then 3, the last edge.
    int j = i % n;
    if (j < 0)
        j += n;
    const KEdge &prev = edges[size_t(j == 0 ? n - 1 : j - 1)];
    const KEdge &cur = edges[size_t(j)];

    const QLineF back = prev.isArc()
                            ? arcTangentLine(prev, cur.isArc() ? cur.startPoint() : prev.endPoint())
                            : QLineF(prev.endPoint(), prev.startPoint());
    const QLineF forward = cur.isArc() ? arcTangentLine(cur, cur.startPoint())
                                       : QLineF(cur.startPoint(), cur.endPoint());
    // a and b are the two openings between the rays and add up to 2 pi; the turn's sign picks one,
    // so the direction in which angleTo counts does not matter.
    const double a = back.angleTo(forward) / 180.0 * M_PI;
    const double b = 2.0 * M_PI - a;

    QVector2D arriving(float(back.p1().x() - back.p2().x()), float(back.p1().y() - back.p2().y()));
    QVector2D leaving(float(forward.p2().x() - forward.p1().x()), float(forward.p2().y() - forward.p1().y()));
    arriving.normalize();
    leaving.normalize();
    const double turn = double(arriving.x()) * double(leaving.y()) - double(arriving.y()) * double(leaving.x());
    const bool left = turn > 0.0;
    if (rightSide)
        return left ? std::max(a, b) : std::min(a, b);
    return left ? std::min(a, b) : std::max(a, b);
}

double leadAngleForCorner(double a, double d, bool mirrored)
{
    // Written negated so that NaN, which fails every comparison, also lands here.
    if (!(a >= 0.0))
        return d;
    if (a <= kFlatCornerAngle)
        return mirrored ? M_PI - a / 2.0 : 0.0;
    if (a < kReflexCornerAngle)
        return d;
    return mirrored ? 0.0 : a / 2.0;
}
