#ifndef KBULGEPOLYLINE_H
#define KBULGEPOLYLINE_H

#include <cmath>
#include <cstddef>
#include <vector>

// One vertex of a bulge polyline. bulge = tan(sweep/4) of the arc that runs
// from this vertex to the next one; 0 is a straight segment, a positive bulge
// turns counter-clockwise (centre left of the chord), a negative one clockwise.
struct KBulgeVertex
{
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;

    KBulgeVertex() = default;
    KBulgeVertex(double px, double py, double b = 0.0) : x(px), y(py), bulge(b) {}
};

// A plain 2-D point of the offset engine.
struct KBulgePoint
{
    double x = 0.0;
    double y = 0.0;

    KBulgePoint() = default;
    KBulgePoint(double px, double py) : x(px), y(py) {}
    KBulgePoint(const KBulgeVertex &v) : x(v.x), y(v.y) {}
};

// Tolerances shared by every stage of the offset engine (absolute, drawing units).
namespace KOffsetTolerance {
// Geometric zero: parallel lines, parameters inside [0, 1], tangent circles,
// point-on-arc sign tests, equal intersection points, collapsed arc radius.
constexpr double Geometric = 1e-8;
// Position precision: zero bulge, vertex merging, split points at segment ends.
constexpr double Position = 1e-5;
// Offset tolerance: a point is valid when it lies farther than |d| - 1e-4 from
// the input; also the join threshold of the slice stitching.
constexpr double Offset = 1e-4;
// Shortest path length of a slice that closes on itself.
constexpr double ClosedSliceLength = 0.01;
// Largest coordinate and offset distance the engine takes (a thousand
// kilometres in millimetres): beyond it the absolute tolerances above drown in
// the rounding of the coordinates and squared lengths approach overflow.
constexpr double MaxCoordinate = 1e9;
}

// Polyline of bulge vertices. Segment i runs from vertex i to vertex i+1; a
// closed polyline has one more segment from the last vertex back to the first,
// shaped by the last vertex's bulge. An open polyline ignores its last bulge.
class KBulgePolyline
{
public:
    bool closed = false;
    std::vector<KBulgeVertex> vertices;

    KBulgePolyline() = default;
    explicit KBulgePolyline(bool isClosed) : closed(isClosed) {}

    void addVertex(double x, double y, double bulge) { vertices.emplace_back(x, y, bulge); }
    void appendVertex(const KBulgeVertex &vertex) { vertices.push_back(vertex); }

    // Appends vertex unless it lies on the last vertex within epsilon in both
    // coordinates; then the last vertex keeps its position and takes the new bulge.
    void pushVertexMerged(const KBulgeVertex &vertex, double epsilon)
    {
        if (!vertices.empty()) {
            KBulgeVertex &last = vertices.back();
            if (std::abs(last.x - vertex.x) < epsilon && std::abs(last.y - vertex.y) < epsilon) {
                last.bulge = vertex.bulge;
                return;
            }
        }
        vertices.push_back(vertex);
    }

    // Total path length, the closing segment included when closed.
    double length() const;
    // True when length() < limit. Chords bound arcs from below, so a path
    // whose chords reach the limit is decided without measuring its arcs.
    bool isShorterThan(double limit) const;

    std::size_t size() const { return vertices.size(); }
    bool isEmpty() const { return vertices.empty(); }
    KBulgeVertex &operator[](std::size_t i) { return vertices[i]; }
    const KBulgeVertex &operator[](std::size_t i) const { return vertices[i]; }
    KBulgeVertex &last() { return vertices.back(); }
    const KBulgeVertex &last() const { return vertices.back(); }

    // Number of segments: n-1 for an open polyline, n for a closed one (0 below 2 vertices).
    std::size_t segmentCount() const
    {
        const std::size_t n = vertices.size();
        if (n < 2)
            return 0;
        return closed ? n : n - 1;
    }
    std::size_t nextIndex(std::size_t i) const { return i + 1 == vertices.size() ? 0 : i + 1; }
    std::size_t prevIndex(std::size_t i) const { return i == 0 ? vertices.size() - 1 : i - 1; }
};

#endif // KBULGEPOLYLINE_H
