#include "kparalleloffset.h"

#include "kcurvehelpers.h"
#include "koffsetengine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Arcs of more turns than this are refused: no drawing holds them, and the
// pieces of half a turn they would become are counted in an int.
constexpr double kMaxArcTurns = 64.0;

// False when an edge holds a value the engine cannot take: a non-finite
// coordinate, radius, angle or sweep, or a sweep of more than kMaxArcTurns.
bool edgesUsable(const std::vector<KEdge> &edges)
{
    for (const KEdge &e : edges) {
        const QPointF a = e.isArc() ? e.centre() : QPointF(e.x1(), e.y1());
        const QPointF b = e.isArc() ? QPointF(e.radius(), e.startAngle()) : QPointF(e.x2(), e.y2());
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
            return false;
        if (e.isArc() && !(std::abs(e.sweep()) <= 2.0 * kPi * kMaxArcTurns))
            return false;
    }
    return true;
}

} // namespace

KBulgePolyline edgesToBulgePolyline(const std::vector<KEdge> &edges)
{
    KBulgePolyline polyline(false);
    if (edges.empty() || !edgesUsable(edges))
        return polyline;
    polyline.vertices.reserve(edges.size() + 1);
    for (const KEdge &e : edges) {
        if (!e.isArc()) {
            polyline.addVertex(e.x1(), e.y1(), 0.0);
            continue;
        }
        // The bulge of an arc holds at most half a turn for the engine's sweep
        // tests and has no finite value for a full turn: larger arcs become
        // equal pieces of the same circle.
        const double sweep = e.sweep();
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / kPi)));
        const double step = sweep / pieces;
        const double bulge = std::tan(step * 0.25);
        const QPointF c = e.centre();
        const double r = e.radius();
        for (int k = 0; k < pieces; ++k) {
            const double a = e.startAngle() + step * k;
            polyline.addVertex(c.x() + r * std::cos(a), c.y() + r * std::sin(a), bulge);
        }
    }
    const QPointF end = edges.back().endPoint();
    polyline.addVertex(end.x(), end.y(), 0.0);
    return polyline;
}

std::vector<KEdge> bulgePolylineToEdges(const KBulgePolyline &polyline)
{
    std::vector<KEdge> edges;
    const std::size_t n = polyline.size();
    if (n < 2)
        return edges;
    const std::size_t segments = polyline.closed ? n : n - 1;
    edges.reserve(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        const KBulgeVertex &v1 = polyline[i];
        const KBulgeVertex &v2 = polyline[polyline.nextIndex(i)];
        KEdge edge;
        if (v1.bulge == 0.0) {
            edge = KEdge::makeLine(QPointF(v1.x, v1.y), QPointF(v2.x, v2.y));
        } else {
            const KBulgeArc arc = bulgeToArc(v1.x, v1.y, v2.x, v2.y, v1.bulge);
            edge = KEdge::makeArc(QPointF(arc.cx, arc.cy), arc.r, arc.a0, arc.a1 - arc.a0);
        }
        edge.setFlag(KEdge::Offset);
        edges.push_back(edge);
    }
    return edges;
}

bool parallelOffsetEdges(std::vector<KEdge> &edges, double distance, bool side)
{
    const KBulgePolyline polyline = edgesToBulgePolyline(edges);
    std::vector<KBulgePolyline> result;
    if (polyline.size() >= 2)
        result = offsetBulgePolyline(polyline, side ? distance : -distance, false);
    edges.clear();
    if (result.size() != 1)
        return false;
    edges = bulgePolylineToEdges(result.front());
    return true;
}
