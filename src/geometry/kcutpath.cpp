#include "kcutpath.h"

#include "klinehelpers.h"
#include "offset/kboxindex.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <limits>
#include <optional>
#include <vector>

namespace {

double distanceBetween(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

[[maybe_unused]] const int kMetaTypeId = qRegisterMetaType<KCutPath>("KCutPath");

// Start point of every piece of the discretisation, then the end point of
// the last piece, without building the pieces. out takes reserve(n) and
// emplace_back(x, y).
template <typename Points>
void appendSampledPath(const KCutPath& path, double tolerance, Points& out)
{
    if (path.isEmpty())
        return;
    const KEdge* last = &path.last();
    size_t count = 0;
    for (const KEdge& e : path)
        count += size_t(e.sampledPointCount(tolerance, &e == last));
    out.reserve(count);
    for (const KEdge& e : path)
        e.appendSampledPoints(out, tolerance, &e == last);
}

template <typename Sequence>
Sequence sampledSequence(const KCutPath& path, double tolerance)
{
    Sequence points;
    appendSampledPath(path, tolerance, points);
    return points;
}

// QPolygonF with the reserve(n) and emplace_back(x, y) the sampler writes through.
struct PolygonSink
{
    QPolygonF& polygon;
    void reserve(size_t n) { polygon.reserve(int(n)); }
    void emplace_back(double x, double y) { polygon.append(QPointF(x, y)); }
};

} // namespace

QPointF KCutPath::startPoint() const
{
    return m_edges.empty() ? QPointF() : m_edges.front().startPoint();
}

QPointF KCutPath::endPoint() const
{
    return m_edges.empty() ? QPointF() : m_edges.back().endPoint();
}

bool KCutPath::isClosed(double tolerance) const
{
    return !m_edges.empty() && distanceBetween(endPoint(), startPoint()) < tolerance;
}

double KCutPath::length() const
{
    double total = 0.0;
    for (const KEdge& e : m_edges)
        total += e.length();
    return total;
}

namespace {

template <typename Edges>
double enclosedArea(const Edges& edges)
{
    // The enclosed area |integral of x dy| along the path, in closed form for
    // lines and arcs. A path too short to enclose anything (fewer than four
    // points where it is sampled at 0.05) has none.
    if (edges.empty())
        return 0.0;
    const KEdge* last = &edges.back();
    long long points = 0;
    for (const KEdge& e : edges) {
        points += e.sampledPointCount(0.05, &e == last);
        if (points >= 4)
            break;
    }
    if (points < 4)
        return 0.0;
    double sum = 0.0;
    for (const KEdge& e : edges) {
        if (!e.isArc()) {
            sum += 0.5 * (e.x1() + e.x2()) * (e.y2() - e.y1());
            continue;
        }
        const double r = e.radius();
        const double a0 = e.startAngle();
        const double a1 = e.endAngle();
        sum += e.centre().x() * r * (std::sin(a1) - std::sin(a0))
               + 0.5 * r * r * (e.sweep() + 0.5 * (std::sin(2.0 * a1) - std::sin(2.0 * a0)));
    }
    return std::fabs(sum);
}

} // namespace

double KCutPath::area() const
{
    return enclosedArea(m_edges);
}

double KCutPath::areaOf(const std::vector<KEdge>& edges)
{
    return enclosedArea(edges);
}

namespace {

// An array of edges read as a container.
struct EdgeArray
{
    const KEdge* first;
    const KEdge* last;
    bool empty() const { return first == last; }
    const KEdge& back() const { return *(last - 1); }
    const KEdge* begin() const { return first; }
    const KEdge* end() const { return last; }
};

} // namespace

double KCutPath::areaOf(const KEdge* edges, std::size_t count)
{
    return count == 0 ? 0.0 : enclosedArea(EdgeArray{edges, edges + count});
}

QRectF KCutPath::boundingRect() const
{
    QRectF rect;
    for (const KEdge& e : m_edges)
        rect = rect.united(e.boundingRect());
    return rect;
}

KCutPath KCutPath::discretized(double tolerance) const
{
    KCutPath result;
    for (const KEdge& e : m_edges)
        e.appendDiscretized(result.m_edges, tolerance);
    return result;
}

KCutPath KCutPath::discretizedByDivisions(int n) const
{
    KCutPath result;
    for (const KEdge& e : m_edges)
        result.m_edges.splice(result.m_edges.end(), e.discretizedByDivisions(n).m_edges);
    return result;
}

KCutPath KCutPath::fromPolyline(const QVector<QPointF>& points)
{
    KCutPath path;
    for (int i = 1; i < points.size(); ++i)
        path.append(KEdge::makeLine(points[i - 1], points[i]));
    return path;
}

KGeoLinestring KCutPath::sampledLinestring(double tolerance) const
{
    return sampledSequence<KGeoLinestring>(*this, tolerance);
}

KGeoRing KCutPath::sampledRing(double tolerance) const
{
    return sampledSequence<KGeoRing>(*this, tolerance);
}

QPolygonF KCutPath::toPolygon(double step) const
{
    QPolygonF polygon;
    PolygonSink sink{polygon};
    appendSampledPath(*this, step, sink);
    return polygon;
}

KCutPath KCutPath::mergeCollinearLines() const
{
    KCutPath result;
    bool inRun = false;
    bool firstRemoved = false;
    QPointF runStart;
    float runDx = 0.0f;
    float runDy = 0.0f;
    iterator runFirst;

    auto startRun = [&](const KEdge& e) {
        result.m_edges.push_back(e);
        runFirst = std::prev(result.m_edges.end());
        runStart = e.startPoint();
        runDx = float(e.x2() - e.x1());
        runDy = float(e.y2() - e.y1());
        inRun = true;
        firstRemoved = false;
    };

    const auto lastIt = m_edges.empty() ? m_edges.end() : std::prev(m_edges.end());
    for (auto it = m_edges.begin(); it != m_edges.end(); ++it) {
        const KEdge& e = *it;
        if (e.isArc()) {
            if (inRun && firstRemoved)
                result.m_edges.push_back(KEdge::makeLine(runStart, e.startPoint()));
            result.m_edges.push_back(e);
            inRun = false;
            continue;
        }
        if (inRun) {
            const float dx = float(e.x2() - e.x1());
            const float dy = float(e.y2() - e.y1());
            const float cross = dy * runDx - dx * runDy;
            if (std::fabs(cross) < 1e-4f) {
                if (!firstRemoved) {
                    result.m_edges.erase(runFirst);
                    firstRemoved = true;
                }
                if (it == lastIt)
                    result.m_edges.push_back(KEdge::makeLine(runStart, e.endPoint()));
                continue;
            }
            if (firstRemoved)
                result.m_edges.push_back(KEdge::makeLine(runStart, e.startPoint()));
        }
        startRun(e);
    }
    return result;
}

QLineF KCutPath::startTangentLine(double d) const
{
    if (m_edges.empty())
        return QLineF();
    const QPointF p = m_edges.front().startPoint();
    const double a = m_edges.front().startTangentAngle();
    return QLineF(p - d * QPointF(std::cos(a), std::sin(a)), p);
}

QLineF KCutPath::endTangentLine(double d) const
{
    if (m_edges.empty())
        return QLineF();
    const QPointF p = m_edges.back().endPoint();
    const double a = m_edges.back().endTangentAngle();
    return QLineF(p, p + d * QPointF(std::cos(a), std::sin(a)));
}

KCutPath KCutPath::tailFrom(double d) const
{
    KCutPath result;
    auto it = m_edges.begin();
    for (; it != m_edges.end(); ++it) {
        const double len = it->length();
        if (d >= len) {
            d -= len;
            continue;
        }
        KEdge e = *it;
        if (d > 0.001)
            e.splitAt(d);
        result.m_edges.push_back(e);
        ++it;
        break;
    }
    result.m_edges.insert(result.m_edges.end(), it, m_edges.end());
    return result;
}

KCutPath KCutPath::headTo(double d) const
{
    KCutPath result;
    for (const KEdge& e : m_edges) {
        const double len = e.length();
        if (d >= len) {
            result.m_edges.push_back(e);
            d -= len;
            continue;
        }
        KEdge copy = e;
        result.m_edges.push_back(copy.splitAt(d));
        break;
    }
    return result;
}

KCutPath KCutPath::extendedAtEnd(double d) const
{
    KCutPath result = *this;
    if (!result.isEmpty())
        result.last() = result.last().extendedAtEnd(d);
    return result;
}

KCutPath KCutPath::extendedAtStart(double d) const
{
    KCutPath result = *this;
    if (!result.isEmpty())
        result.first() = result.first().extendedAtStart(d);
    return result;
}

KCutPath KCutPath::extendedAtBothEnds(double a, double b) const
{
    KCutPath result = extendedAtStart(a);
    if (!result.isEmpty())
        result.last() = result.last().extendedAtEnd(b);
    return result;
}

void keepEdgeHead(KEdge& edge, double d)
{
    const double len = edge.length();
    if (d <= 0.0) {
        edge = edge.splitAt(std::min(0.001, len));
        return;
    }
    if (d >= len)
        return;
    edge = edge.splitAt(d);
}

bool dropEdgeHead(KEdge& edge, double d)
{
    if (d <= 0.0)
        return true;
    const double len = edge.length();
    if (d >= len) {
        edge.splitAt(std::max(0.0, len - 0.001));
        return false;
    }
    edge.splitAt(d);
    return true;
}

KCutPath KCutPath::stepAlong(int& edgeIndex, double& offset, double s) const
{
    const int count = size();
    if (count == 0 || edgeIndex < 0 || edgeIndex >= count)
        return KCutPath();
    const int i = edgeIndex;
    const double o = offset;
    double before = 0.0;
    double total = 0.0;
    int k = 0;
    for (const KEdge& e : m_edges) {
        if (k++ < i)
            before += e.length();
        total += e.length();
    }
    if (total < before + o)
        return KCutPath();

    double t = std::max(0.0, std::min(total, before + o + s));
    int n = 0;
    for (const KEdge& e : m_edges) {
        const double len = e.length();
        if (t > len) {
            t -= len;
            ++n;
        } else {
            break;
        }
    }
    if (n >= count) {
        if (s > 0.0) {
            n = count - 1;
            t = m_edges.back().length();
        } else {
            n = 0;
            t = 0.0;
        }
    }

    const int lo = std::min(i, n);
    const int hi = std::max(i, n);
    auto first = std::next(m_edges.begin(), lo);
    auto last = std::next(first, hi - lo + 1);
    KCutPath run(EdgeList(first, last));
    if (s > 0.0) {
        keepEdgeHead(run.last(), t);
        if (o > 0.0)
            dropEdgeHead(run.first(), o);
    } else {
        keepEdgeHead(run.last(), o);
        if (t > 0.0)
            dropEdgeHead(run.first(), t);
        run = run.reversed();
    }
    edgeIndex = n;
    offset = t;
    return run;
}

namespace {

// A lower bound of the distance from p to the point nearestPoint gives on
// the edge, cheap to take: for a line the distance to the box of its ends,
// for an arc the distance to its circle. It is shrunk a little so that
// rounding never lifts it above the distance measured to that point.
double nearestDistanceBound(const KEdge& e, const QPointF& p)
{
    double d;
    double scale; // size of the numbers: the measured distance is as exact as they are
    if (e.isArc()) {
        d = std::abs(std::hypot(p.x() - e.centre().x(), p.y() - e.centre().y()) - e.radius());
        scale = std::abs(e.centre().x()) + std::abs(e.centre().y()) + e.radius();
    } else {
        const double dx = std::max({std::min(e.x1(), e.x2()) - p.x(), 0.0, p.x() - std::max(e.x1(), e.x2())});
        const double dy = std::max({std::min(e.y1(), e.y2()) - p.y(), 0.0, p.y() - std::max(e.y1(), e.y2())});
        d = std::hypot(dx, dy);
        scale = std::abs(e.x1()) + std::abs(e.y1()) + std::abs(e.x2()) + std::abs(e.y2());
    }
    scale += std::abs(p.x()) + std::abs(p.y());
    return d - 1e-9 * (d + scale) - 1e-12;
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// The edges of a path in a box index, for many nearest-position queries on
// one path: each query walks the boxes nearest first and measures only the
// edges whose boxes come nearer than the best edge so far, and picks the same
// edge as the scan over all of them (the first one at the smallest distance).
class KCutPath::NearestEdgeIndex
{
public:
    explicit NearestEdgeIndex(const KCutPath& path)
    {
        const int n = path.size();
        edges.reserve(size_t(n));
        preceding.reserve(size_t(n));
        double sum = 0.0;
        std::vector<QRectF> boxes;
        boxes.reserve(size_t(n));
        for (auto it = path.m_edges.begin(); it != path.m_edges.end(); ++it) {
            edges.push_back(it);
            preceding.push_back(sum);
            sum += it->length();
            const QRectF b = it->isArc() ? it->boundingRect()
                                         : QRectF(QPointF(std::min(it->x1(), it->x2()), std::min(it->y1(), it->y2())),
                                                  QPointF(std::max(it->x1(), it->x2()), std::max(it->y1(), it->y2())));
            if (!finitePoint(b.topLeft()) || !finitePoint(b.bottomRight()))
                usable = false;
            boxes.push_back(b);
        }
        total = sum;
        if (!usable || n == 0)
            return;
        index.emplace(std::uint64_t(n));
        for (const QRectF& b : boxes) {
            // A small margin: an arc's box is taken from its angles.
            const double m = 1e-9 * (1.0 + std::abs(b.left()) + std::abs(b.top()) + b.width() + b.height());
            index->add(b.left() - m, b.top() - m, b.right() + m, b.bottom() + m);
        }
        index->finish();
    }

    bool usable = true;
    std::vector<const_iterator> edges;
    std::vector<double> preceding;
    double total = 0.0;
    std::optional<KBoxIndex> index;
};

namespace {
// Single queries on paths this short scan them: a kept index would not pay
// for its memory.
constexpr int kIndexedPathEdges = 256;
} // namespace

std::shared_ptr<const KCutPath::NearestEdgeIndex> KCutPath::keptQueryIndex() const
{
    if (m_hasQueryIndex.load(std::memory_order_acquire))
        return std::atomic_load(&m_queryIndex);
    if (int(m_edges.size()) < kIndexedPathEdges)
        return nullptr;
    // The first query on an unchanged path scans; the second builds the index.
    if (m_queryCount.fetch_add(1, std::memory_order_relaxed) < 1)
        return nullptr;
    auto built = std::make_shared<const NearestEdgeIndex>(*this);
    std::atomic_store(&m_queryIndex, std::shared_ptr<const NearestEdgeIndex>(built));
    m_hasQueryIndex.store(true, std::memory_order_release);
    return built;
}

KCutPathPosition KCutPath::findNearestPosition(const QPointF& p) const
{
    KCutPathPosition notFound;
    if (m_edges.empty())
        return notFound;

    int index = 0;
    double preceding = 0.0;
    const_iterator chosen = m_edges.end();
    QPointF q; // nearest point of the chosen edge
    int bestIndex = 0;
    double bestPreceding = 0.0;
    double bestDistance = 0.0;
    for (auto it = m_edges.begin(); it != m_edges.end(); ++it, ++index) {
        // An edge that cannot come nearer than the best one so far is not
        // measured: it would not be chosen (the first edge at the smallest
        // distance wins).
        if (chosen == m_edges.end() || !(nearestDistanceBound(*it, p) >= bestDistance)) {
            const QPointF candidate = it->nearestPoint(p);
            const double d = distanceBetween(p, candidate);
            if (chosen == m_edges.end() || d < bestDistance) {
                chosen = it;
                q = candidate;
                bestIndex = index;
                bestPreceding = preceding;
                bestDistance = d;
            }
        }
        preceding += it->length();
    }
    return nearestPositionOnEdge(p, chosen, q, bestIndex, bestPreceding, preceding);
}

KCutPathPosition KCutPath::findNearestPosition(const QPointF& p, const NearestEdgeIndex& nx) const
{
    if (m_edges.empty())
        return KCutPathPosition();
    if (!nx.usable || !nx.index || !finitePoint(p))
        return findNearestPosition(p);
    const KBoxIndex& bi = *nx.index;
    if (bi.levelCount == 0 || bi.position != 4 * bi.nodeCount)
        return findNearestPosition(p);
    // Best first through the tree: nodes in the order of their distance from
    // p, until the nearest one left is farther than the best edge so far.
    // Distances carry the slack of the size of the numbers, so that no edge
    // the scan would choose is passed over; among edges at the same distance
    // the first on the path wins, as in the scan.
    const double slack = 1e-9 * (std::abs(p.x()) + std::abs(p.y()) + std::abs(bi.minX) + std::abs(bi.minY)
                                 + std::abs(bi.maxX) + std::abs(bi.maxY))
                         + 1e-12;
    const double* boxes = bi.boxes.get();
    auto boxDistance = [&](std::uint64_t pos) {
        const double* b = boxes + pos;
        const double dx = std::max({b[0] - p.x(), 0.0, p.x() - b[2]});
        const double dy = std::max({b[1] - p.y(), 0.0, p.y() - b[3]});
        return std::hypot(dx, dy) - slack;
    };
    struct Entry
    {
        double distance;
        std::uint64_t pos;
        std::uint64_t level;
        bool operator<(const Entry& o) const { return distance > o.distance; } // nearest on top
    };
    thread_local std::vector<Entry> heap;
    heap.clear();
    heap.push_back({boxDistance(4 * bi.nodeCount - 4), 4 * bi.nodeCount - 4, bi.levelCount - 1});
    bool any = false;
    std::uint64_t best = 0;
    QPointF q;
    double bestDistance = std::numeric_limits<double>::infinity();
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end());
        const Entry e = heap.back();
        heap.pop_back();
        if (any && e.distance > bestDistance)
            break;
        if (e.level == 0) {
            // The root is a leaf: a path of one edge.
            const std::uint64_t item = bi.indices[e.pos / 4];
            const QPointF candidate = nx.edges[size_t(item)]->nearestPoint(p);
            const double d = distanceBetween(p, candidate);
            if (!any || d < bestDistance || (d == bestDistance && item < best)) {
                any = true;
                best = item;
                q = candidate;
                bestDistance = d;
            }
            continue;
        }
        const std::uint64_t first = bi.indices[e.pos / 4];
        const std::uint64_t end = std::min<std::uint64_t>(first + 4 * KBoxIndex::NodeSize, bi.levelBounds[e.level - 1]);
        for (std::uint64_t c = first; c < end; c += 4) {
            const double lower = boxDistance(c);
            if (any && lower > bestDistance)
                continue;
            if (e.level - 1 > 0) {
                heap.push_back({lower, c, e.level - 1});
                std::push_heap(heap.begin(), heap.end());
                continue;
            }
            const std::uint64_t item = bi.indices[c / 4];
            const QPointF candidate = nx.edges[size_t(item)]->nearestPoint(p);
            const double d = distanceBetween(p, candidate);
            if (!any || d < bestDistance || (d == bestDistance && item < best)) {
                any = true;
                best = item;
                q = candidate;
                bestDistance = d;
            }
        }
    }
    if (!any || !std::isfinite(bestDistance))
        return findNearestPosition(p);
    return nearestPositionOnEdge(p, nx.edges[best], q, int(best), nx.preceding[best], nx.total);
}

KCutPathPosition KCutPath::nearestPositionOnEdge(const QPointF& p, const_iterator chosen, const QPointF& q,
                                                 int bestIndex, double bestPreceding, double total) const
{
    KCutPathPosition notFound;
    const const_iterator nearestEdge = chosen;

    // Moves the choice on to the following edge, from the last back to the first.
    auto stepToNextEdge = [&]() {
        const auto next = std::next(chosen);
        if (next == m_edges.end()) {
            chosen = m_edges.begin();
            bestIndex = 0;
            bestPreceding = 0.0;
        } else {
            ++bestIndex;
            bestPreceding += chosen->length();
            chosen = next;
        }
    };

    KEdgeProjection proj = chosen->projectPoint(q, 0.001);
    if (!proj.found) {
        // q is the end point of an arc, which belongs to the next edge.
        stepToNextEdge();
        if (distanceBetween(chosen->startPoint(), q) >= 1e-6)
            return notFound;
        proj = chosen->projectPoint(q, 0.001);
        if (!proj.found)
            return notFound;
    }
    if (proj.ratio == 1.0 && isClosed(0.001))
        stepToNextEdge();

    const QPointF q2 = chosen == nearestEdge ? q : chosen->nearestPoint(p);
    const KEdgeProjection pr = chosen->projectPoint(q2, 0.001);
    if (!pr.found)
        return notFound;
    KCutPathPosition pos;
    pos.found = true;
    pos.edgeIndex = bestIndex;
    pos.edgeIt = chosen;
    pos.edge = *chosen;
    pos.point = pr.point;
    pos.edgeRatio = pr.ratio;
    pos.pathRatio = total > 0.0 ? (chosen->length() * pr.ratio + bestPreceding) / total : 0.0;
    return pos;
}

KCutPathPosition KCutPath::nearestPosition(const QPointF& p) const
{
    if (const std::shared_ptr<const NearestEdgeIndex> index = keptQueryIndex())
        return findNearestPosition(p, *index);
    return findNearestPosition(p);
}

QList<KCutPathPosition> KCutPath::nearestPositions(const QList<QPointF>& points) const
{
    QList<KCutPathPosition> result;
    result.reserve(points.size());
    // One index for all the points pays from a few points on.
    if (points.size() < 4 || m_edges.size() < 32) {
        for (const QPointF& p : points)
            result.append(findNearestPosition(p));
        return result;
    }
    std::shared_ptr<const NearestEdgeIndex> index = keptQueryIndex();
    if (!index) {
        // Many points on one path: an index pays at once (kept on long paths).
        index = std::make_shared<const NearestEdgeIndex>(*this);
        if (int(m_edges.size()) >= kIndexedPathEdges) {
            std::atomic_store(&m_queryIndex, index);
            m_hasQueryIndex.store(true, std::memory_order_release);
        }
    }
    for (const QPointF& p : points)
        result.append(findNearestPosition(p, *index));
    return result;
}

KCutPathPosition KCutPath::longestEdgeMidpoint() const
{
    KCutPathPosition pos;
    pos.edgeRatio = 0.5;
    if (m_edges.empty())
        return pos;
    const double total = length();
    double preceding = 0.0;
    double bestPreceding = 0.0;
    double bestLength = -1.0;
    int index = 0;
    for (auto it = m_edges.begin(); it != m_edges.end(); ++it, ++index) {
        const double len = it->length();
        if (len > bestLength) {
            bestLength = len;
            bestPreceding = preceding;
            pos.edgeIndex = index;
            pos.edgeIt = it;
        }
        preceding += len;
    }
    pos.found = true;
    pos.edge = *pos.edgeIt;
    pos.point = pos.edge.headToRatio(0.5).endPoint();
    pos.pathRatio = total > 0.0 ? (bestLength / 2.0 + bestPreceding) / total : 0.0;
    return pos;
}

double KCutPath::edgeCornerAngle(bool f1, bool f2, const KEdge& e1, const KEdge& e2)
{
    if (e1.length() < 0.001 || e2.length() < 0.001)
        return 180.0;
    const QLineF c1(e1.startPoint(), e1.endPoint());
    const QLineF c2(e2.startPoint(), e2.endPoint());
    const double c = c1.angleTo(c2);
    double result = f1 == f2 ? 180.0 + c : 180.0 - c;
    if (result > 360.0)
        result -= 360.0;
    else if (result < 0.0)
        result += 360.0;
    return result;
}

QRectF cutPathExtent(const KCutPath& path)
{
    if (path.size() == 1 && path.first().length() == 0.0) {
        const QPointF p = path.first().startPoint();
        return QRectF(p.x(), p.y(), 1e-5, 1e-5);
    }
    QRectF rect;
    for (const KEdge& e : path) {
        // The edge's own rectangle for an arc; a line's without the margin
        // the edge adds.
        rect = rect.united(e.isArc() ? e.boundingRect() : lineBoundingRect(e.x1(), e.y1(), e.x2(), e.y2()));
    }
    return rect;
}
