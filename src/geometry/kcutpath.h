#ifndef KCUTPATH_H
#define KCUTPATH_H

// An ordered run of edges forming one contour or cut path. Each edge starts
// where the previous one ends; a closed contour is one whose last end point
// meets its first start point. The path keeps no closed flag, direction or
// compensation of its own. Every operation that builds a new path leaves this
// one unchanged.

#include "kedge.h"

#include <QList>
#include <QLineF>
#include <QMetaType>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <atomic>
#include <initializer_list>
#include <list>
#include <memory>
#include <vector>

class KCutPath;

// A position on one particular path. edgeIt refers into the path it was
// computed on and is valid only while that path lives unchanged.
struct KCutPathPosition
{
    bool found = false;
    QPointF point;
    int edgeIndex = 0;
    double edgeRatio = 0.0;
    double pathRatio = 0.0;
    KEdge edge;
    KEdgeList::const_iterator edgeIt{};
};

class KCutPath
{
public:
    using EdgeList = KEdgeList;
    using iterator = EdgeList::iterator;
    using const_iterator = EdgeList::const_iterator;

    KCutPath() = default;
    KCutPath(std::initializer_list<KEdge> edges) : m_edges(edges) {}
    explicit KCutPath(const EdgeList& edges) : m_edges(edges) {}
    explicit KCutPath(const std::vector<KEdge>& edges) : m_edges(edges.begin(), edges.end()) {}
    // Copies and moves take the edges only: a kept query index belongs to
    // the path it was built on.
    KCutPath(const KCutPath& o) : m_edges(o.m_edges) {}
    KCutPath(KCutPath&& o) noexcept : m_edges(std::move(o.m_edges)) { o.dropQueryIndex(); }
    KCutPath& operator=(const KCutPath& o)
    {
        if (this != &o) {
            dropQueryIndex();
            m_edges = o.m_edges;
        }
        return *this;
    }
    KCutPath& operator=(KCutPath&& o) noexcept
    {
        if (this != &o) {
            dropQueryIndex();
            o.dropQueryIndex();
            m_edges = std::move(o.m_edges);
        }
        return *this;
    }
    ~KCutPath() = default;

    // Container access. Every writable accessor drops the index that repeated
    // nearest-position queries keep: a reference or iterator it hands out is
    // for changing the path right away; after a later position query, take
    // it again before changing the path through it.
    const EdgeList& edges() const { return m_edges; }
    EdgeList& edges() { dropQueryIndex(); return m_edges; }
    int size() const { return int(m_edges.size()); }
    bool isEmpty() const { return m_edges.empty(); }
    void append(const KEdge& e) { dropQueryIndex(); m_edges.push_back(e); }
    void append(const KCutPath& other)
    {
        dropQueryIndex();
        m_edges.insert(m_edges.end(), other.m_edges.begin(), other.m_edges.end());
    }
    void prepend(const KEdge& e) { dropQueryIndex(); m_edges.push_front(e); }
    void clear() { dropQueryIndex(); m_edges.clear(); }
    const KEdge& first() const { return m_edges.front(); }
    const KEdge& last() const { return m_edges.back(); }
    KEdge& first() { dropQueryIndex(); return m_edges.front(); }
    KEdge& last() { dropQueryIndex(); return m_edges.back(); }
    iterator begin() { dropQueryIndex(); return m_edges.begin(); }
    iterator end() { dropQueryIndex(); return m_edges.end(); }
    const_iterator begin() const { return m_edges.begin(); }
    const_iterator end() const { return m_edges.end(); }
    const_iterator cbegin() const { return m_edges.cbegin(); }
    const_iterator cend() const { return m_edges.cend(); }
    QPointF startPoint() const;
    QPointF endPoint() const;
    // Last end point within the given distance of the first start point.
    bool isClosed(double tolerance = 0.001) const;

    bool operator==(const KCutPath& o) const { return m_edges == o.m_edges; }
    bool operator!=(const KCutPath& o) const { return !(*this == o); }

    // Measures and conversions.
    double length() const;
    double area() const;
    // The same measure of edges held in a vector (no path built for it).
    static double areaOf(const std::vector<KEdge>& edges);
    static double areaOf(const KEdge* edges, std::size_t count);
    QRectF boundingRect() const;
    KCutPath discretized(double tolerance) const;
    KCutPath discretizedByDivisions(int n) const;
    static KCutPath fromPolyline(const QVector<QPointF>& points);
    KGeoLinestring sampledLinestring(double tolerance) const;
    KGeoRing sampledRing(double tolerance) const;
    KCutPath mergeCollinearLines() const;
    QLineF startTangentLine(double d) const;
    QLineF endTangentLine(double d) const;

    // Pieces.
    KCutPath tailFrom(double d) const;
    KCutPath headTo(double d) const;
    KCutPath extendedAtEnd(double d) const;
    KCutPath extendedAtStart(double d) const;
    KCutPath extendedAtBothEnds(double a, double b) const;
    KCutPath stepAlong(int& edgeIndex, double& offset, double s) const;

    // Positions.
    KCutPathPosition nearestPosition(const QPointF& p) const;
    QList<KCutPathPosition> nearestPositions(const QList<QPointF>& points) const;
    KCutPathPosition longestEdgeMidpoint() const;
    KCutPathPosition positionAtRatio(double t) const;
    QList<KCutPathPosition> positionsAtRatios(const QList<double>& fractions) const;

    // Corner angle of two edges in degrees, [0, 360].
    static double edgeCornerAngle(bool f1, bool f2, const KEdge& e1, const KEdge& e2);

    // Intersections and relate tests (sampled at 0.05 unless a tolerance is given).
    static QList<QPointF> intersectionPoints(const KCutPath& a, const KCutPath& b);
    // The same with a already sampled by intersectionLine(a).
    static KGeoLinestring intersectionLine(const KCutPath& a);
    static QList<QPointF> intersectionPoints(const KGeoLinestring& la, const KCutPath& b);
    QList<QPointF> intersectionPoints(const KCutPath& other) const;
    QList<KCutPathPosition> intersectionsWith(const KCutPath& other) const;
    QList<KCutPathPosition> intersectionsWithArc(const KEdge& arc) const;
    static bool relate(const KCutPath& a, const char* mask, const KCutPath& b, double tolA, double tolB);
    // The same test against an area already sampled by relateRing(a, tolA),
    // for callers that test several paths against one area.
    static KGeoRing relateRing(const KCutPath& a, double tolA);
    static bool relate(const KGeoRing& ring, const char* mask, const KCutPath& b, double tolB);
    // Whether b, sampled at tolB, meets the ring at all (the relate test
    // above is true whatever its mask when it does not).
    static bool relateMeets(const KGeoRing& ring, const KCutPath& b, double tolB);
    static bool intersects(const KCutPath& a, const KCutPath& b, bool boundaries);
    bool intersectsEdge(const KEdge& e, bool boundaries) const;
    static bool within(const KCutPath& a, const KCutPath& b);
    bool containsPoint(const QPointF& p) const;
    // The same with the path already sampled by containmentRing().
    KGeoRing containmentRing() const;
    static bool containsPoint(const KGeoRing& ring, const QPointF& p);
    KCutPath convexHull() const;

    // Conversions, transforms and splitting.
    KCutPath flattenBezierEdges(double tolerance) const;
    KCutPath withoutLeadEdges() const;
    KCutPath reversed() const;
    KCutPath rotated(double cx, double cy, double degrees) const;
    KCutPath translated(double dx, double dy) const;
    KCutPath transformed(const QTransform& transform, double step) const;
    QPolygonF toPolygon(double step) const;
    std::vector<KEdge> toEdgeVector() const;
    // Pieces between micro-joint gap runs. With flyOverJoints a run is
    // crossed instead when its chord turns less than 5 degrees from the end
    // of the edge before it and from the start of the edge after it (within
    // 10 mm unless unlimitedLength).
    QList<KCutPath> splitAtCurveRuns(bool flyOverJoints, bool unlimitedLength) const;
    QList<KCutPath> splitAtGaps(double minimumGap) const;
    QList<KCutPath> splitByKind() const;

private:
    class NearestEdgeIndex;
    KCutPathPosition findNearestPosition(const QPointF& p) const;
    KCutPathPosition findNearestPosition(const QPointF& p, const NearestEdgeIndex& index) const;
    // The rest of the nearest-position rule once the nearest edge is chosen:
    // the edge at index with iterator chosen, q its nearest point to p,
    // preceding the length of the edges before it, total the path's length.
    KCutPathPosition nearestPositionOnEdge(const QPointF& p, const_iterator chosen, const QPointF& q, int index,
                                           double preceding, double total) const;

    // The edge-box index repeated nearest-position queries share: built at
    // the second query on an unchanged path, dropped by every change.
    std::shared_ptr<const NearestEdgeIndex> keptQueryIndex() const;
    void dropQueryIndex()
    {
        if (m_hasQueryIndex.load(std::memory_order_acquire) || m_queryCount.load(std::memory_order_relaxed)) {
            std::atomic_store(&m_queryIndex, std::shared_ptr<const NearestEdgeIndex>());
            m_hasQueryIndex.store(false, std::memory_order_release);
            m_queryCount.store(0, std::memory_order_relaxed);
        }
    }

    EdgeList m_edges;
    mutable std::shared_ptr<const NearestEdgeIndex> m_queryIndex; // read and written atomically
    mutable std::atomic<bool> m_hasQueryIndex{false};
    mutable std::atomic<int> m_queryCount{0}; // queries since the last change
};

Q_DECLARE_METATYPE(KCutPath)

// Extent of a path: a single zero-length edge gives a 1e-5 square at its
// point; otherwise the union of the exact edge rectangles (no margin).
QRectF cutPathExtent(const KCutPath& path);

// Cuts an edge down to its head of length d (d <= 0: a head of 0.001).
void keepEdgeHead(KEdge& edge, double d);
// Drops the first d of an edge; d at or beyond its length keeps its last 0.001
// and returns false.
bool dropEdgeHead(KEdge& edge, double d);

#endif // KCUTPATH_H
