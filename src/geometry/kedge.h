#ifndef KEDGE_H
#define KEDGE_H

// One straight or circular piece of a contour or cut path, held by value.
//
// A line keeps its two end points and its length; an arc keeps its centre,
// radius, start angle and signed sweep (radians, positive counter-clockwise,
// a full circle is +-2pi). A 16-bit flag word records the role of the edge in
// a cut path; bit 0 alone decides whether the numbers are read as line or arc.
//
// An edge owns its start point and not its end point: a point at the joint of
// two edges belongs to the following edge.

#include "kcurvesampling.h"
#include "kedgenodepool.h"
#include "kgeometrytypes.h"

#include <QList>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <list>

class KCutPath;
class KEdge;

// The edge list of a cut path: one pooled node per edge.
using KEdgeList = std::list<KEdge, KEdgeNodeAllocator<KEdge>>;

// Result of projecting a point onto an edge. Not found: found = false and the
// four numbers (distance, ratio, point x, point y) all DBL_MAX.
struct KEdgeProjection
{
    bool found = false;
    double distance;
    double ratio;
    QPointF point;

    KEdgeProjection();
    static KEdgeProjection notFound() { return KEdgeProjection(); }
};

class KEdge
{
public:
    enum Flag : quint16 {
        Arc = 1u << 0,           // the edge is an arc
        Link = 1u << 1,          // travelled with the laser off (gaps, fly-cut and break-up links)
        CoolPoint = 1u << 2,     // zero-length pause where the sheet cools
        Lead = 1u << 3,          // lead-in or lead-out edge
        BezierControl = 1u << 4, // edge of a cubic Bezier control polygon (corner loops)
        Offset = 1u << 5,        // produced by the parallel-offset engine
        InvalidLead = 1u << 6,   // lead edge of a lead that failed the clearance check
        FlyCut = 1u << 7,        // fly-cut edge
        BreakUp = 1u << 8        // edge of the scrap break-up grid
    };

    // A zero line edge with a cleared flag word.
    KEdge() = default;

    static KEdge makeLine(const QPointF& a, const QPointF& b);
    static KEdge makePoint(const QPointF& p);
    static KEdge makeArc(const QPointF& centre, double radius, double startAngle, double sweep);

    // Flag word.
    quint16 flags() const { return m_flags; }
    void setFlags(quint16 flags) { m_flags = flags; }
    bool hasFlag(Flag f) const { return (m_flags & f) != 0; }
    void setFlag(Flag f, bool on = true) { m_flags = on ? quint16(m_flags | f) : quint16(m_flags & ~f); }
    bool isArc() const { return hasFlag(Arc); }

    // Raw fields read as a line.
    double x1() const { return m_a; }
    double y1() const { return m_b; }
    double x2() const { return m_c; }
    double y2() const { return m_d; }
    // Raw fields read as an arc.
    QPointF centre() const { return QPointF(m_a, m_b); }
    double radius() const { return m_c; }
    double startAngle() const { return m_d; }
    double sweep() const { return m_e; }
    double endAngle() const { return m_d + m_e; }

    QPointF startPoint() const;
    QPointF endPoint() const;
    double length() const;
    double startTangentAngle() const;
    double endTangentAngle() const;
    // 0 cool point, 1 lead, 2 Bezier control, 3 fly-cut, 4 offset, 5 none of them.
    int kindIndex() const;
    QRectF boundingRect() const;

    QPointF nearestPoint(const QPointF& p) const;
    KEdgeProjection projectPoint(const QPointF& p, double tolerance) const;
    bool locatePoint(const QPointF& p, double& distance) const;
    KGeoLinestring sampledPoints(double tolerance) const;

    // Returns the head piece up to distance d and keeps the rest in this edge.
    KEdge splitAt(double d);
    KEdge tailFromRatio(double t) const;
    KEdge headToRatio(double t) const;
    KEdge subEdgeByRatio(double t0, double t1) const;
    KEdge extendedAtEnd(double d) const;
    KEdge extendedAtStart(double d) const;
    KEdge reversed() const;
    KEdge translated(double dx, double dy) const;
    KEdge rotated(double cx, double cy, double degrees) const;
    KEdge offsetAlongNormal(double d) const;
    KEdge offsetAgainstNormal(double d) const;
    KEdge offsetLine(double d, bool againstNormal) const;

    KCutPath discretized(double tolerance) const;
    KCutPath discretizedByDivisions(int n) const;
    // The pieces of discretized(tolerance) appended to a list of edges.
    void appendDiscretized(KEdgeList& out, double tolerance) const;
    // The start points of the pieces of discretized(tolerance), and with
    // withEnd the end point of the last piece, appended to a point sequence
    // (anything with emplace_back(x, y)).
    template <typename Points>
    void appendSampledPoints(Points& out, double tolerance, bool withEnd) const;
    // Number of points appendSampledPoints adds.
    int sampledPointCount(double tolerance, bool withEnd) const;

    static QList<QPointF> intersectionPoints(const KEdge& a, const KEdge& b);
    QList<KEdgeProjection> intersections(const KEdge& other) const;

    bool operator==(const KEdge& o) const;
    bool operator!=(const KEdge& o) const { return !(*this == o); }

private:
    double m_a = 0.0; // line: start x   | arc: centre x
    double m_b = 0.0; // line: start y   | arc: centre y
    double m_c = 0.0; // line: end x     | arc: radius
    double m_d = 0.0; // line: end y     | arc: start angle
    double m_e = 0.0; // line: length    | arc: sweep
    quint16 m_flags = 0;
};

template <typename Points>
void KEdge::appendSampledPoints(Points& out, double tolerance, bool withEnd) const
{
    if (!isArc()) {
        out.emplace_back(m_a, m_b);
        if (withEnd)
            out.emplace_back(m_c, m_d);
        return;
    }
    KCurveSampling::forEachArcPoint(m_a, m_b, m_c, m_d, m_d + m_e, tolerance, withEnd,
                                    [&](const QPointF& p) { out.emplace_back(p.x(), p.y()); });
}

// Line from p along the arc's tangent at p to the foot of the arc's middle point.
QLineF arcTangentLine(const KEdge& arc, const QPointF& p);
// Line from p to the edge's end point (to its start point when toStart).
QLineF lineToEdgeEnd(const KEdge& edge, const QPointF& p, bool toStart);

#endif // KEDGE_H
