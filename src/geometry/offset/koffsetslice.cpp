#include "koffsetslice.h"

#include "kbulgegeometry.h"
#include "kpolylineintersect.h"

#include <algorithm>
#include <limits>
#include <optional>

using namespace KBulgeMath;

namespace {

constexpr double kEps = KOffsetTolerance::Geometric;
constexpr double kPos = KOffsetTolerance::Position;
constexpr double kTol = KOffsetTolerance::Offset;
// Up to this many segments the scratch lists of the looks stay with the thread.
constexpr std::size_t kKeptSegments = 65536;

// The intersection points of the raw offset, grouped by raw segment (ascending),
// each group ordered by the distance from its segment's start vertex.
class IntersectLookup
{
public:
    explicit IntersectLookup(std::size_t rawCount) : m_rawCount(rawCount) {}

    void add(std::uint64_t segment, const KBulgePoint &p) { m_entries.push_back({segment, p, 0.0}); }
    bool isEmpty() const { return m_entries.empty(); }

    // Orders the points; firstPoint only afterwards.
    void finish(const KBulgePolyline &raw)
    {
        m_groupOf.assign(m_rawCount, -1);
        for (Entry &e : m_entries)
            e.distance = distSq(e.point, raw[e.segment]);
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            if (a.segment != b.segment)
                return a.segment < b.segment;
            return a.distance < b.distance;
        });
        std::size_t i = 0;
        while (i < m_entries.size()) {
            std::size_t j = i + 1;
            while (j < m_entries.size() && m_entries[j].segment == m_entries[i].segment)
                ++j;
            m_groupOf[m_entries[i].segment] = static_cast<std::int64_t>(m_groups.size());
            m_groups.push_back({m_entries[i].segment, i, j});
            i = j;
        }
    }

    struct Group
    {
        std::uint64_t segment;
        std::size_t begin;
        std::size_t end;
    };
    const std::vector<Group> &groups() const { return m_groups; }
    const KBulgePoint &point(std::size_t entry) const { return m_entries[entry].point; }
    // First (nearest) point of the segment's list, or nullptr when it has none.
    const KBulgePoint *firstPoint(std::uint64_t segment) const
    {
        const std::int64_t g = m_groupOf[segment];
        return g < 0 ? nullptr : &m_entries[m_groups[static_cast<std::size_t>(g)].begin].point;
    }

private:
    struct Entry
    {
        std::uint64_t segment;
        KBulgePoint point;
        double distance;
    };
    std::size_t m_rawCount;
    std::vector<Entry> m_entries;
    std::vector<Group> m_groups;
    std::vector<std::int64_t> m_groupOf;
};

// Segment lengths around a query that the slicer's remembered region of the
// input's index reaches.
constexpr double kNearSegments = 3.5;

// The near queries and their tests are a few instructions each and run
// hundreds of times per offset: kept inline.
#if defined(__GNUC__)
#define K_SLICE_INLINE __attribute__((always_inline)) inline
#define K_SLICE_LAMBDA_INLINE __attribute__((always_inline))
#else
#define K_SLICE_INLINE inline
#define K_SLICE_LAMBDA_INLINE
#endif

// The leaves of an index near a run of queries that lie close to each other
// (the groups met by the first query's box grown by a margin, kept while
// later query boxes lie inside it), with the leaves' boxes copied out in pairs, each
// coordinate of a pair side by side, so that the boxes of two leaves are
// tested against a query at once.
class NearLeaves
{
public:
    // Calls visitor(item) for every item whose box meets the query box until
    // the visitor returns false, in no particular order; the leaves met by
    // the query box grown by margin are kept and reused while later query
    // boxes lie inside that grown box.
    template <typename Visitor>
    K_SLICE_INLINE void visit(const KBoxIndex &index, double margin, double qMinX, double qMinY, double qMaxX,
                              double qMaxY, Visitor &&visitor, std::vector<std::uint64_t> &stack)
    {
        if (index.levelCount == 0 || index.position != 4 * index.nodeCount)
            return; // empty or not finished
        if (!(m_valid && qMinX >= m_minX && qMinY >= m_minY && qMaxX <= m_maxX && qMaxY <= m_maxY)) {
            m_minX = qMinX - margin;
            m_minY = qMinY - margin;
            m_maxX = qMaxX + margin;
            m_maxY = qMaxY + margin;
            // A box that does not hold the query box (a margin or coordinate
            // that is not a number) is not kept.
            m_valid = m_minX <= qMinX && m_minY <= qMinY && m_maxX >= qMaxX && m_maxY >= qMaxY;
            if (!m_valid) {
                index.visit(qMinX, qMinY, qMaxX, qMaxY, visitor, stack);
                return;
            }
            collect(index, stack);
        }
        const double *b = m_boxes.data();
        const std::uint64_t *items = m_items.data();
        const std::size_t pairs = m_pairs;
#ifdef __SSE2__
        const __m128d x0 = _mm_set1_pd(qMinX), y0 = _mm_set1_pd(qMinY);
        const __m128d x1 = _mm_set1_pd(qMaxX), y1 = _mm_set1_pd(qMaxY);
        for (std::size_t k = 0; k < pairs; ++k, b += 8) {
            const __m128d low = _mm_and_pd(_mm_cmpge_pd(x1, _mm_loadu_pd(b)), _mm_cmpge_pd(y1, _mm_loadu_pd(b + 2)));
            const __m128d high = _mm_and_pd(_mm_cmple_pd(x0, _mm_loadu_pd(b + 4)), _mm_cmple_pd(y0, _mm_loadu_pd(b + 6)));
            const __m128d meets = _mm_and_pd(low, high);
            const int mask = _mm_movemask_pd(meets);
            if (mask == 0)
                continue;
            if ((mask & 1) && !visitor(items[2 * k]))
                return;
            if ((mask & 2) && !visitor(items[2 * k + 1]))
                return;
        }
#else
        for (std::size_t k = 0; k < pairs; ++k, b += 8) {
            for (int j = 0; j < 2; ++j) {
                if ((qMaxX >= b[j]) & (qMaxY >= b[2 + j]) & (qMinX <= b[4 + j]) & (qMinY <= b[6 + j])
                    && !visitor(items[2 * k + std::size_t(j)]))
                    return;
            }
        }
#endif
    }

private:
    // The leaves of the groups met by the region that meet it themselves,
    // in pairs; an odd one out is paired with a box that meets nothing.
    void collect(const KBoxIndex &index, std::vector<std::uint64_t> &stack)
    {
        index.collectGroups(0, m_minX, m_minY, m_maxX, m_maxY, m_groups, stack);
        const std::size_t most = KBoxIndex::NodeSize * m_groups.size() + 1;
        if (m_boxes.size() < 4 * most + 8) {
            m_boxes.resize(4 * most + 8);
            m_items.resize(most + 1);
        }
        double *out = m_boxes.data();
        std::uint64_t *items = m_items.data();
        const double *b = index.boxes.get();
        const std::uint64_t *indices = index.indices.get();
        const std::uint64_t itemCount = index.itemCount;
#ifdef __SSE2__
        const __m128d lowCorner = _mm_set_pd(m_minY, m_minX), highCorner = _mm_set_pd(m_maxY, m_maxX);
#else
        const double x0 = m_minX, y0 = m_minY, x1 = m_maxX, y1 = m_maxY;
#endif
        std::size_t n = 0;
        for (std::uint64_t g : m_groups) {
            const std::uint64_t from = KBoxIndex::NodeSize * g;
            const std::uint64_t to = std::min<std::uint64_t>(from + KBoxIndex::NodeSize, itemCount);
            for (std::uint64_t h = from; h < to; ++h) {
                const double *box = b + 4 * h;
#ifdef __SSE2__
                const __m128d meets = _mm_and_pd(_mm_cmpge_pd(highCorner, _mm_loadu_pd(box)),
                                                 _mm_cmple_pd(lowCorner, _mm_loadu_pd(box + 2)));
                if (_mm_movemask_pd(meets) != 3)
                    continue;
#else
                if (!((x1 >= box[0]) & (y1 >= box[1]) & (x0 <= box[2]) & (y0 <= box[3])))
                    continue;
#endif
                double *pair = out + 8 * (n / 2) + (n % 2);
                pair[0] = box[0];
                pair[2] = box[1];
                pair[4] = box[2];
                pair[6] = box[3];
                items[n++] = indices[h];
            }
        }
        if (n % 2 != 0) {
            double *pair = out + 8 * (n / 2) + 1;
            pair[0] = pair[2] = pair[4] = pair[6] = std::numeric_limits<double>::quiet_NaN();
            items[n++] = 0;
        }
        m_pairs = n / 2;
    }

    bool m_valid = false;
    double m_minX = 0.0, m_minY = 0.0, m_maxX = 0.0, m_maxY = 0.0;
    std::vector<std::uint64_t> m_groups;
    std::vector<double> m_boxes;
    std::vector<std::uint64_t> m_items;
    std::size_t m_pairs = 0;
};

// True when no input segment comes within abs(distance) - tolerance of p;
// query(x0, y0, x1, y1, visitor) runs the visitor over the input segments
// whose boxes meet the box, until it returns false.
template <typename Query>
bool pointClearWith(const KBulgePolyline &input, double distance, const KBulgePoint &p, double tolerance,
                    Query &&query)
{
    const double r = std::abs(distance) - tolerance;
    // An offset within the tolerance: no point can be closer than that. (A
    // negative half-width would also turn the query box inside out, and
    // which boxes it met would depend on the segments' directions.)
    if (!(r >= 0.0))
        return true;
    const double minSq = r * r;
    bool clear = true;
    query(p.x - r, p.y - r, p.x + r, p.y + r, [&](std::uint64_t i) {
        const KBulgePoint q = nearestPointOnBulgeSegment(input[i], input[input.nextIndex(i)], p);
        clear = distSq(q, p) > minSq;
        return clear;
    });
    return clear;
}

class Slicer
{
public:
    Slicer(const KBulgePolyline &input, const KBulgePolyline &raw, double distance,
           const std::vector<char> *nonOffsetStarts)
        : m_input(input), m_raw(raw), m_distance(distance), m_lookup(raw.size()),
          m_nonOffsetStarts(nonOffsetStarts && nonOffsetStarts->size() == raw.size() ? nonOffsetStarts : nullptr)
    {
    }

    // The raw offset's index, built on first use: a raw offset whose
    // segments provably meet nothing away from their neighbours needs none.
    const KBoxIndex &rawIndex()
    {
        if (!m_rawIndex)
            m_rawIndex.emplace(buildSegmentBoxIndex(m_raw));
        return *m_rawIndex;
    }

    // The raw offset's self-intersections, adjacent then distant, without
    // the index where no pair can cross.
    void selfIntersections(std::vector<KPolylineCrossing> &crossings)
    {
        findAdjacentSelfIntersections(m_raw, crossings);
        if (mayHaveDistantSelfIntersections(m_raw))
            findDistantSelfIntersections(m_raw, rawIndex(), crossings);
    }
    IntersectLookup &lookup() { return m_lookup; }

    // pointClearOfInput through the index's leaves near the last queries; an
    // input segment that lies clearly farther than the clearance from p (its
    // line, or its arc's circle) is passed without its nearest point.
    bool clear(const KBulgePoint &p)
    {
        const KBoxIndex &index = inputIndex();
        const double r = std::abs(m_distance) - kTol;
        if (!(r >= 0.0))
            return true; // as in pointClearWith
        const double minSq = r * r;
        bool clear = true;
        m_near.visit(index, m_nearMargin, p.x - r, p.y - r, p.x + r, p.y + r,
                     [&](std::uint64_t i) K_SLICE_LAMBDA_INLINE {
                         const KBulgeVertex &a = m_input[i];
                         const KBulgeVertex &b = m_input[m_input.nextIndex(i)];
                         if (segmentClearlyFarther(a, b, m_circles[i], p, r))
                             return true;
                         clear = nearestFartherThan(a, b, m_circles[i], p, minSq);
                         return clear;
                     },
                     m_stack);
        return clear;
    }

    // A whole raw segment from v1 (with its bulge) to v2, the part of raw
    // segment seg from v1 on, whose start was found clear before: clear at
    // its end, not crossing the input and, unless it is known to be a
    // sideways move of an input segment or vertex, clear at its middle. The
    // ends alone do not decide a piece that is no such move (a straight
    // connector, the chord that replaces a collapsed arc): it can dip inside
    // the distance between valid ends.
    bool segmentClear(const KBulgeVertex &v1, const KBulgeVertex &v2, std::uint64_t seg)
    {
        if (!clear(v2))
            return false;
        const bool moved = m_nonOffsetStarts && !(*m_nonOffsetStarts)[seg];
        if (!moved && !clear(bulgeSegmentMidpoint(v1, v2)))
            return false;
        return !crossesInput(v1, v2);
    }

    // True when the segment v1-v2 meets any input segment.
    bool crossesInput(const KBulgeVertex &v1, const KBulgeVertex &v2)
    {
        const KSegmentBounds bb = bulgeSegmentBounds(v1, v2);
        bool crossing = false;
        m_near.visit(inputIndex(), m_nearMargin, bb.minX, bb.minY, bb.maxX, bb.maxY,
                     [&](std::uint64_t i) {
                         const KBulgeVertex &a = m_input[i];
                         const KBulgeVertex &b = m_input[m_input.nextIndex(i)];
                         crossing = intersectBulgeSegments(v1, v2, a, b).kind != KSegmentIntersection::None;
                         return !crossing;
                     },
                     m_stack);
        return crossing;
    }

    // Step A: no intersection at all, the raw offset is kept whole when it is
    // clear. One point is tested against every input segment directly (the
    // same test as through the index, which is not worth building for it).
    void wholeRawOffset(std::vector<KOffsetSlice> &out)
    {
        if (!clearOfEverySegment(m_raw[0]))
            return;
        KOffsetSlice slice;
        slice.startIndex = KOffsetSlice::WholeRawOffset;
        slice.polyline.closed = false;
        slice.polyline.vertices.reserve(m_raw.size() + 1);
        slice.polyline.vertices = m_raw.vertices;
        if (m_input.closed)
            slice.polyline.addVertex(m_raw[0].x, m_raw[0].y, 0.0);
        out.push_back(std::move(slice));
    }

    // Step C for one key segment: the pieces between its intersection points,
    // then the run after the last one.
    void sliceKey(const IntersectLookup::Group &g, bool wrapAtEnd, bool closedSliceCheck,
                  std::vector<KOffsetSlice> &out)
    {
        const std::uint64_t s = g.segment;
        const std::size_t n = m_raw.size();
        const KBulgeVertex &start = m_raw[s];
        const KBulgeVertex &end = m_raw[m_raw.nextIndex(s)];

        if (g.end - g.begin > 1) {
            KBulgeVertex prev = splitBulgeSegment(start, end, m_lookup.point(g.begin)).splitVertex;
            for (std::size_t k = g.begin + 1; k < g.end; ++k) {
                const KSegmentSplit t = splitBulgeSegment(prev, end, m_lookup.point(k));
                prev = t.splitVertex;
                if (fuzzyEqual(t.updatedStart, t.splitVertex, kPos))
                    continue;
                if (!clear(t.updatedStart) || !clear(t.splitVertex)
                    || !clear(bulgeSegmentMidpoint(t.updatedStart, t.splitVertex)))
                    continue;
                if (crossesInput(t.updatedStart, t.splitVertex))
                    continue;
                KOffsetSlice slice;
                slice.startIndex = s;
                slice.polyline.appendVertex(t.updatedStart);
                slice.polyline.appendVertex(t.splitVertex);
                out.push_back(std::move(slice));
            }
        }

        const KBulgePoint &lastPoint = m_lookup.point(g.end - 1);
        if (!clear(lastPoint))
            return;
        KBulgePolyline current;
        // The run ends at the next key segment (or comes round to this one):
        // its start, the vertices up to that segment and the point there.
        const IntersectLookup::Group *next = &g + 1;
        if (next == m_lookup.groups().data() + m_lookup.groups().size())
            next = m_lookup.groups().data();
        const std::size_t steps = next->segment > s ? next->segment - s : n - s + next->segment;
        current.vertices.reserve(std::min(steps, n) + 2);
        current.appendVertex(splitBulgeSegment(start, end, lastPoint).splitVertex);
        std::uint64_t index = m_raw.nextIndex(s);
        bool valid = true;
        for (std::size_t rep = 0; rep < n + 1; ++rep) {
            const KBulgeVertex &v = m_raw[index];
            if (!segmentClear(current.last(), v, m_raw.prevIndex(index))) {
                valid = false;
                break;
            }
            current.pushVertexMerged(v, kPos);
            if (const KBulgePoint *q = m_lookup.firstPoint(index)) {
                if (!clear(*q)) {
                    valid = false;
                    break;
                }
                const KSegmentSplit u = splitBulgeSegment(current.last(), m_raw[m_raw.nextIndex(index)], *q);
                if (!clear(bulgeSegmentMidpoint(u.updatedStart, *q))) {
                    valid = false;
                    break;
                }
                current.last() = u.updatedStart;
                current.pushVertexMerged(KBulgeVertex(q->x, q->y, 0.0), kPos);
                break;
            }
            if (index + 1 == n) {
                if (!wrapAtEnd)
                    break;
                index = 0;
            } else {
                ++index;
            }
        }
        if (!valid || current.size() < 2)
            return;
        if (closedSliceCheck && fuzzyEqual(current[0], current.last(), kEps)
            && !(current.length() > KOffsetTolerance::ClosedSliceLength))
            return;
        KOffsetSlice slice;
        slice.startIndex = s;
        slice.polyline = std::move(current);
        out.push_back(std::move(slice));
    }

    // The leading slice of an open input: the start of the raw offset up to its
    // first intersection point.
    void leadingSlice(std::vector<KOffsetSlice> &out)
    {
        KBulgePolyline first;
        const std::size_t n = m_raw.size();
        const std::vector<IntersectLookup::Group> &groups = m_lookup.groups();
        first.vertices.reserve((groups.empty() ? n : std::min<std::size_t>(groups.front().segment + 1, n)) + 1);
        for (std::uint64_t index = 0; index < n; ++index) {
            // The whole raw segment that leads to this vertex is part of the
            // slice, also when the slice ends on the segment after it.
            const KBulgeVertex &v = m_raw[index];
            if (index == 0 ? !clear(v) : !segmentClear(first.last(), v, index - 1))
                return;
            first.pushVertexMerged(v, kPos);
            if (const KBulgePoint *q = m_lookup.firstPoint(index)) {
                if (index + 1 >= n || !clear(*q))
                    return;
                const KSegmentSplit u = splitBulgeSegment(m_raw[index], m_raw[index + 1], *q);
                if (!clear(bulgeSegmentMidpoint(u.updatedStart, *q)))
                    return;
                if (crossesInput(u.updatedStart, KBulgeVertex(q->x, q->y, 0.0)))
                    return;
                first.last() = u.updatedStart;
                first.pushVertexMerged(KBulgeVertex(q->x, q->y, 0.0), kPos);
                KOffsetSlice slice;
                slice.startIndex = 0;
                slice.polyline = std::move(first);
                out.push_back(std::move(slice));
                return;
            }
        }
    }

private:
    // The input's index, built on first use, its segments left in their
    // order along a coherent input (the tests below only ask whether any
    // segment is near or crosses). The clearance and crossing tests of a slice walk along
    // the raw offset, so each query lies near the one before: they share the
    // index's groups near a few segments' lengths around the last query.
    K_SLICE_INLINE const KBoxIndex &inputIndex()
    {
        if (!m_inputIndex)
            buildInputIndex();
        return *m_inputIndex;
    }

    void buildInputIndex()
    {
        m_inputIndex.emplace(buildSegmentBoxIndexForNearQueries(m_input));
        m_nearMargin = kNearSegments * m_inputIndex->meanLeafExtent();
        // The walk list of the index's near queries (a whole raw offset kept
        // as it is asks none).
        m_stack.reserve(8);
        // The arcs' circles for segmentClearlyFarther.
        const std::size_t segments = m_input.segmentCount();
        m_circles.resize(segments);
        for (std::size_t i = 0; i < segments; ++i) {
            const KBulgeVertex &a = m_input[i];
            if (!isStraight(a))
                m_circles[i] = bulgeArcCircle(a, m_input[m_input.nextIndex(i)]);
        }
    }

    bool clearOfEverySegment(const KBulgePoint &p) const
    {
        const double r = std::abs(m_distance) - kTol;
        if (r < 0.0)
            return true; // the query box of the index test is empty
        const double minSq = r * r;
        const std::size_t segments = m_input.segmentCount();
        for (std::size_t i = 0; i < segments; ++i) {
            const KBulgeVertex &a = m_input[i];
            const KBulgeVertex &b = m_input[m_input.nextIndex(i)];
            // A segment that lies well beyond the distance, told from its
            // chord, cannot come near.
            if (segmentChordClearlyFarther(a, b, p, r))
                continue;
            const KBulgePoint q = nearestPointOnBulgeSegment(a, b, p);
            if (!(distSq(q, p) > minSq))
                return false;
        }
        return true;
    }

    const KBulgePolyline &m_input;
    const KBulgePolyline &m_raw;
    double m_distance;
    std::optional<KBoxIndex> m_inputIndex;
    NearLeaves m_near;
    std::vector<KBulgeCircle> m_circles;
    double m_nearMargin = 0.0;
    std::optional<KBoxIndex> m_rawIndex;
    IntersectLookup m_lookup;
    const std::vector<char> *m_nonOffsetStarts;
    std::vector<std::uint64_t> m_stack;
};

} // namespace

bool pointClearOfInput(const KBulgePolyline &input, double distance, const KBoxIndex &inputIndex,
                       const KBulgePoint &p, std::vector<std::uint64_t> &stack, double tolerance)
{
    return pointClearWith(input, distance, p, tolerance, [&](double x0, double y0, double x1, double y1, auto &&visitor) {
        inputIndex.visit(x0, y0, x1, y1, visitor, stack);
    });
}

std::vector<KOffsetSlice> sliceAtSelfIntersections(const KBulgePolyline &input, const KBulgePolyline &raw,
                                                   double distance, const std::vector<char> *nonOffsetStarts)
{
    std::vector<KOffsetSlice> out;
    if (raw.size() < 2 || input.size() < 2)
        return out;
    Slicer slicer(input, raw, distance, nonOffsetStarts);
    std::vector<KPolylineCrossing> crossings;
    slicer.selfIntersections(crossings);
    if (crossings.empty()) {
        slicer.wholeRawOffset(out);
        return out;
    }
    IntersectLookup &lookup = slicer.lookup();
    for (const KPolylineCrossing &c : crossings) {
        lookup.add(c.segment1, c.position);
        lookup.add(c.segment2, c.position);
    }
    lookup.finish(raw);
    for (const IntersectLookup::Group &g : lookup.groups())
        slicer.sliceKey(g, true, true, out);
    return out;
}

std::vector<KOffsetSlice> sliceAgainstDualOffset(const KBulgePolyline &input, const KBulgePolyline &raw,
                                                 const KBulgePolyline &dual, double distance,
                                                 const std::vector<char> *nonOffsetStarts)
{
    std::vector<KOffsetSlice> out;
    if (raw.size() < 2 || input.size() < 2)
        return out;
    Slicer slicer(input, raw, distance, nonOffsetStarts);
    // The raw offset's box index serves the searches below; it is built only
    // for those that a look without it cannot settle: a search that the
    // look finds nothing for would find nothing either, and end-circle hits
    // on one segment come in the same order without it.
    thread_local std::vector<double> rawBoxes, dualBoxes;
    struct Scratch
    {
        ~Scratch()
        {
            if (rawBoxes.capacity() > 8 * kKeptSegments)
                std::vector<double>().swap(rawBoxes);
            if (dualBoxes.capacity() > 8 * kKeptSegments)
                std::vector<double>().swap(dualBoxes);
        }
    } scratch;
    const KSegmentBoxTree rawTree = buildSegmentBoxTree(raw, KCrossLookMargin, rawBoxes);
    std::vector<KPolylineCrossing> selfCrossings;
    findAdjacentSelfIntersections(raw, selfCrossings);
    if (mayHaveDistantSelfIntersections(raw, rawTree))
        findDistantSelfIntersections(raw, slicer.rawIndex(), selfCrossings);
    std::vector<KPolylineCrossing> dualCrossings;
    std::vector<KPolylineOverlap> dualOverlaps;
    if (mayHaveCrossIntersections(raw, rawTree, dual, buildSegmentBoxTree(dual, KCrossLookMargin, dualBoxes)))
        findCrossIntersections(raw, dual, slicer.rawIndex(), dualCrossings, dualOverlaps);

    IntersectLookup &lookup = slicer.lookup();
    if (!input.closed) {
        std::vector<KEndCircleHit> hits;
        for (const KBulgePoint &end : {KBulgePoint(input[0]), KBulgePoint(input.last())}) {
            if (!findEndCircleHitsOnOneSegment(raw, distance, end, rawTree, hits))
                findEndCircleHits(raw, distance, end, slicer.rawIndex(), hits);
        }
        for (const KEndCircleHit &h : hits)
            lookup.add(h.segment, h.point);
    }
    for (const KPolylineCrossing &c : selfCrossings) {
        lookup.add(c.segment1, c.position);
        lookup.add(c.segment2, c.position);
    }
    for (const KPolylineCrossing &c : dualCrossings)
        lookup.add(c.segment1, c.position);
    for (const KPolylineOverlap &o : dualOverlaps) {
        lookup.add(o.segment1, o.point1);
        lookup.add(o.segment1, o.point2);
    }
    if (lookup.isEmpty()) {
        slicer.wholeRawOffset(out);
        return out;
    }
    lookup.finish(raw);
    if (!input.closed)
        slicer.leadingSlice(out);
    for (const IntersectLookup::Group &g : lookup.groups())
        slicer.sliceKey(g, input.closed, false, out);
    return out;
}
