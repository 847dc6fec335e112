/*
 * Builds small edges, chains and lead or joint records as test input, and checks, measures or
 * prints the cut paths that come out. The shape builders all end in chainOf(), which fills in the
 * length. firstBreak() and laserOnLength() work on a flattened copy of the path, while dump()
 * prints the edges as they are.
 */
#include "crafttestsupport.h"

namespace crafttest {

KEdge line(double x1, double y1, double x2, double y2, quint16 flags)
{
    KEdge e = KEdge::makeLine(QPointF(x1, y1), QPointF(x2, y2));
    e.setFlags(flags);
    return e;
}

KEdge arc(double cx, double cy, double r, double start, double sweep)
{
    return KEdge::makeArc(QPointF(cx, cy), r, start, sweep);
}

KEdgeChain chainOf(const std::vector<KEdge> &edges, quint8 flags)
{
    KEdgeChain chain;
    chain.edges = edges;
    chain.flags = flags;
    // The edges are assigned directly, so the matching total length has to be summed here.
    for (const KEdge &e : edges)
        chain.length += e.length();
    return chain;
}

KEdgeChain polygon(const std::vector<QPointF> &points, bool clockwise, bool inner)
{
    std::vector<KEdge> edges;
    // The modulo closes the outline: with four points the last edge runs from point 3 back to
    // point 0. Do not repeat the first point at the end, or a zero-length edge results.
    for (size_t i = 0; i < points.size(); ++i)
        edges.push_back(KEdge::makeLine(points[i], points[(i + 1) % points.size()]));
    quint8 flags = KEdgeChain::Closed;
    // The direction is taken on trust from the caller, not computed from the points, so both must
    // agree.
    if (clockwise)
        flags |= KEdgeChain::Clockwise;
    if (inner)
        flags |= KEdgeChain::Negative;
    return chainOf(edges, flags);
}

KEdgeChain square(double s, bool clockwise, bool inner)
{
    // Both variants start at the origin. For s = 10 the first edge runs to (0, 10) when clockwise,
    // otherwise to (10, 0), with y pointing up.
    if (clockwise)
        return polygon({{0, 0}, {0, s}, {s, s}, {s, 0}}, true, inner);
    return polygon({{0, 0}, {s, 0}, {s, s}, {0, s}}, false, inner);
}

LeadCraftInfo lead(int type, double angle, double lineLength, double arcValue, bool noLaser)
{
    LeadCraftInfo r;
    // Only the two low bits are kept, so a type of 5 is stored as 1.
    r.t = quint8(type & 3);
    r.ot = r.t;
    r.n = noLaser ? 1 : 0;
    r.a = angle;
    r.oa = angle;
    r.ll = lineLength;
    r.al = arcValue;
    return r;
}

EdgeMicroJoint joint(double width, const LeadCraftInfo &ld, bool avoid)
{
    EdgeMicroJoint j;
    j.l = width;
    j.ld = ld;
    j.a = avoid;
    return j;
}

bool near(const QPointF &a, const QPointF &b, double tol)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tol;
}

// Returns the index of the first edge that does not start where the one before it ended, or -1.
// The index counts flattened edges, not those of path. A gap between the last and the first edge
// is not reported.
int firstBreak(const KCutPath &path, double tol)
{
    const KCutPath flat = path.flattenBezierEdges(0.01);
    int i = 0;
    QPointF end;
    for (const KEdge &e : flat) {
        if (i > 0 && !near(end, e.startPoint(), tol))
            return i;
        end = e.endPoint();
        ++i;
    }
    return -1;
}

double laserOnLength(const KCutPath &path)
{
    double sum = 0.0;
    // Edges flagged Link are left out of the sum.
    for (const KEdge &e : path.flattenBezierEdges(0.01))
        if (!e.hasFlag(KEdge::Link))
            sum += e.length();
    return sum;
}

QString str(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 6).arg(p.y(), 0, 'f', 6);
}

QStringList dump(const KCutPath &path)
{
    QStringList lines;
    auto num = [](double v) {
        // No "-0.000000" in the golden text.
        const double r = std::abs(v) < 5e-7 ? 0.0 : v;
        // The limit is half of the last printed digit: -0.0000004 prints as 0.000000, but
        // -0.0000006 still prints as -0.000001.
        return QString::number(r, 'f', 6);
    };
    for (const KEdge &e : path) {
        // Padding to nine binary digits keeps the columns aligned: flags of 5 print as 000000101.
        QString flags = QString::number(e.flags(), 2).rightJustified(9, QLatin1Char('0'));
        if (e.isArc())
            lines << QStringLiteral("arc  %1 c %2 %3 r %4 a %5 s %6")
                         .arg(flags, num(e.centre().x()), num(e.centre().y()), num(e.radius()), num(e.startAngle()),
                              num(e.sweep()));
        else
            lines << QStringLiteral("line %1 %2 %3 -> %4 %5")
                         .arg(flags, num(e.x1()), num(e.y1()), num(e.x2()), num(e.y2()));
    }
    return lines;
}

} // namespace crafttest
