/*
 * Builds an entity's contour as a chain of edges, and measures, copies and moves that chain.
 * build() copies the state bits, chooses by entity type how the edges are made, and finishes with
 * measure(), except where chords are measured as they are made or a component hands over to the
 * entity it refers to. Input that yields no edges leaves the chain empty, which also means not
 * built, so a later build() tries again. Length and area are stored, so code that changes the
 * edges must renew them.
 */
#include "kedgechain.h"

#include "geometry/kcurvehelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Edges shorter than this are not kept in a polyline's chain.
constexpr double kShortestPolylineEdge = 1e-4;
// Sampled curves drop edges between points closer than this.
constexpr double kShortestSampledEdge = 1e-8;

// The edges of a polyline's vertices: vertex(k) gives x, y and bulge of vertex k.
template <typename Edges, typename Vertex>
void appendPolylineEdges(Edges &edges, int n, Vertex vertex)
{
    if (n < 2)
        return;
    edges.reserve(size_t(n - 1));
    const KBulgeVertex v0 = vertex(0);
    QPointF start(v0.x, v0.y);
    double bulge = v0.bulge;
    for (int k = 1; k < n; ++k) {
        const KBulgeVertex v = vertex(k);
        const QPointF point(v.x, v.y);
        KEdge edge;
        if (bulge != 0.0) {
            const KBulgeArc arc = bulgeToArc(start.x(), start.y(), point.x(), point.y(), bulge);
            edge = KEdge::makeArc(QPointF(arc.cx, arc.cy), arc.r, arc.a0, arc.a1 - arc.a0);
        } else {
            edge = KEdge::makeLine(start, point);
        }
        // A dropped edge leaves start where it was, so the chain gets no gap: with vertices at x =
        // 0, 0.00005 and 10 the first edge is dropped and the next runs from 0 to 10. It takes the
        // bulge of the middle vertex, because bulge moves on either way.
        if (edge.length() > kShortestPolylineEdge) {
            edges.push_back(edge);
            start = point;
        }
        bulge = v.bulge;
    }
}

// The first (at most) five numbers of params() in p, through the kind's
// chainNumbers where it gives them; their count.
int shortParams(const KEdgeChainSource &entity, double *p)
{
    constexpr int capacity = 5;
    const int given = entity.chainNumbers(p, capacity);
    if (given >= 0)
        return given;
    // At most five values are copied, and entries of p past the returned count stay unset, so
    // callers test the count before reading.
    const QList<double> values = entity.params();
    const int n = std::min(int(values.size()), capacity);
    for (int i = 0; i < n; ++i)
        p[i] = values[i];
    return n;
}

} // namespace

void KEdgeChain::build(const KEdgeChainSource &entity, double tolerance)
{
    if (!edges.empty())
        return;

    const quint32 state = entity.chainStateWord();
    flags = 0;
    setFlag(Clockwise, state & KEdgeChainSource::ClockwiseBit);
    setFlag(Negative, state & KEdgeChainSource::NegativeBit);
    setFlag(Closed, state & KEdgeChainSource::ClosedBit);

    switch (entity.type()) {
    case POINT: {
        double p[5];
        if (shortParams(entity, p) >= 2)
            edges.push_back(KEdge::makePoint(QPointF(p[0], p[1])));
        break;
    }
    case LINE: {
        double p[5];
        if (shortParams(entity, p) >= 4)
            edges.push_back(KEdge::makeLine(QPointF(p[0], p[1]), QPointF(p[2], p[3])));
        break;
    }
    case POLYLINE: {
        int count = 0;
        if (const KBulgeVertex *vertices = entity.chainVertices(&count)) {
            appendPolylineEdges(edges, count, [vertices](int k) { return vertices[k]; });
        } else {
            const QList<double> p = entity.params();
            appendPolylineEdges(edges, p.size() / 3, [&p](int k) {
                return KBulgeVertex(p[3 * k], p[3 * k + 1], p[3 * k + 2]);
            });
        }
        break;
    }
    case SPLINE:
    case ELLIPSE: {
        // A chord run: measured on the chords as they are made.
        const std::vector<KEdge> chords = edges.assignChords(entity.toPoints(tolerance), kShortestSampledEdge);
        length = 0.0;
        for (const KEdge &e : chords)
            length += e.length();
        area = chords.empty() ? 0.0 : KCutPath::areaOf(chords);
        return;
    }
    case ARC:
    case CIRCLE: {
        double p[5];
        // The fourth and fifth numbers are start and end angle, while makeArc is given the signed
        // difference: 2.0 to 0.5 gives -1.5.
        if (shortParams(entity, p) >= 5)
            edges.push_back(KEdge::makeArc(QPointF(p[0], p[1]), p[2], p[3], p[4] - p[3]));
        break;
    }
    case GROUP:
        if (state & KEdgeChainSource::FlyCutGroupBit) {
            setFlag(Closed, false);
            // The three kind bits can hold 0 to 7; a value outside 1 to 4 adds no edges.
            const int kind = int((state & KEdgeChainSource::FlyCutKindMask) >> KEdgeChainSource::FlyCutKindShift);
            if (kind >= 1 && kind <= 4) {
                const KCutPath joined = entity.chainFlyCutPath(kind, tolerance);
                edges.assign(joined.begin(), joined.end());
            }
        }
        break;
    case COMPONMENT:
        // The edges are still empty here, so the nested call does not return early. It also resets
        // the flags, and the chain ends up with the referenced entity's bits instead of the
        // component's.
        if (const KEdgeChainSource *referenced = entity.chainReferencedEntity())
            build(*referenced, tolerance);
        return;
    default:
        // Images, texts, barcodes and hatches have no contour of their own.
        return;
    }

    edges.shrink_to_fit();
    measure();
}

void KEdgeChain::measure()
{
    if (edges.isRun()) {
        // A run is unpacked once into a plain vector, which then serves both the length and the
        // area.
        const std::vector<KEdge> all = edges;
        length = 0.0;
        for (const KEdge &e : all)
            length += e.length();
        area = all.empty() ? 0.0 : KCutPath::areaOf(all);
        return;
    }
    const KEdge *all = edges.edgeArray();
    length = 0.0;
    for (std::size_t i = 0; i < edges.size(); ++i)
        length += all[i].length();
    area = KCutPath::areaOf(all, edges.size());
}

KCutPath KEdgeChain::toCutPath() const
{
    KCutPath path;
    path.edges().assign(edges.begin(), edges.end());
    return path;
}

KEdgeChain KEdgeChain::translated(double dx, double dy) const
{
    KEdgeChain moved;
    moved.edges = edges.translated(dx, dy);
    // Moving changes neither length nor area, so both are copied instead of measured again.
    moved.length = length;
    moved.area = area;
    moved.flags = quint8(flags & (Clockwise | Negative | Closed));
    return moved;
}
