#ifndef KBOXINDEX_H
#define KBOXINDEX_H

#include "kbulgepolyline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Static packed R-tree of axis-aligned boxes: items are added once, the index
// is finished (items ordered along a Hilbert curve and packed into nodes of up
// to 16 children) and then queried. Queries walk the tree with a stack that
// the caller owns and reuses.
class KBoxIndex
{
public:
    static constexpr std::uint64_t NodeSize = 16;
    // Item numbers travel in 32 bits through the ordering in finish.
    static constexpr std::uint64_t MaxItems = 0xFFFFFFFFu;

    // Allocates the index for exactly itemCount items. Zero items give an
    // empty index (queries find nothing); more than MaxItems throw
    // std::length_error.
    explicit KBoxIndex(std::uint64_t itemCount);
    KBoxIndex(KBoxIndex &&) noexcept = default;
    KBoxIndex &operator=(KBoxIndex &&) noexcept = default;
    KBoxIndex(const KBoxIndex &) = delete;
    KBoxIndex &operator=(const KBoxIndex &) = delete;

    // Adds beyond itemCount are ignored.
    void add(double x0, double y0, double x1, double y1)
    {
        if (position >= 4 * itemCount)
            return;
        const std::uint64_t slot = position / 4;
        indices[slot] = slot;
        double *b = boxes.get() + position;
        b[0] = x0;
        b[1] = y0;
        b[2] = x1;
        b[3] = y1;
        position += 4;
        if (x0 < minX)
            minX = x0;
        if (y0 < minY)
            minY = y0;
        if (x1 > maxX)
            maxX = x1;
        if (y1 > maxY)
            maxY = y1;
    }

    // Orders the items and builds the inner levels; no add afterwards. An
    // index not given all its items is left unfinished: queries find nothing.
    void finish();
    // The same without ordering the items: the leaves stay in the order they
    // were added. For items added in an order that keeps near ones together
    // (the segments of a contour along it) and for queries whose answer does
    // not depend on the order in which items are met.
    void finishInInsertionOrder();

    // Calls visitor(item) for every item whose box meets the query box (touching
    // counts) until the visitor returns false.
    template <typename Visitor>
    void visit(double qMinX, double qMinY, double qMaxX, double qMaxY, Visitor &&visitor,
               std::vector<std::uint64_t> &stack) const
    {
        visitFrom(0, qMinX, qMinY, qMaxX, qMaxY, std::forward<Visitor>(visitor), stack);
    }

    // As visit, for the leaves from position firstLeaf on in the stored leaf
    // order (the leaf at position q holds item indices[q]). The packing is
    // regular: a node k levels above the leaves, m-th of its level, covers the
    // leaves m*16^k to (m+1)*16^k - 1, so subtrees wholly before firstLeaf are
    // never opened.
    template <typename Visitor>
    void visitFrom(std::uint64_t firstLeaf, double qMinX, double qMinY, double qMaxX, double qMaxY,
                   Visitor &&visitor, std::vector<std::uint64_t> &stack) const
    {
        static_assert(NodeSize == 16, "the leaf ranges below are in powers of 16 (shifts by 4 bits)");
        stack.clear();
        if (levelCount == 0 || position != 4 * nodeCount)
            return; // empty or not finished
        std::uint64_t node = 4 * nodeCount - 4;
        std::uint64_t level = levelCount - 1;
        const double *b = boxes.get();
        const QueryBox qMin = makeQueryBox(qMinX, qMinY);
        const QueryBox qMax = makeQueryBox(qMaxX, qMaxY);
        for (;;) {
            const std::uint64_t levelStart = level == 0 ? 0 : levelBounds[level - 1];
            const std::uint64_t end = std::min<std::uint64_t>(node + 4 * NodeSize, levelBounds[level]);
            const std::uint64_t skipTo = levelStart + 4 * (firstLeaf >> (4 * level));
            const bool leaf = level == 0;
            for (std::uint64_t p = std::max(node, skipTo); p < end; p += 4) {
                if (!boxMeets(b + p, qMin, qMax))
                    continue;
                if (leaf) {
                    if (!visitor(indices[p / 4]))
                        return;
                } else {
                    stack.push_back(indices[p / 4]);
                    stack.push_back(level - 1);
                }
            }
            if (stack.size() < 2)
                return;
            level = stack.back();
            stack.pop_back();
            node = stack.back();
            stack.pop_back();
        }
    }

    // Calls visitor(itemQ, itemH) for every pair of leaves q < h (positions in
    // the stored leaf order) where the box of h meets the box of q grown by
    // grow on every side, until the visitor returns false: q ascending and,
    // for each q, h in the order visitFrom(q + 1, grown box of q) gives them
    // (the leaf groups of 16 in descending order, each group's leaves in
    // ascending order). The same pairs in the same order as one such query per
    // leaf, but the tree is walked once per group of 16 leaves, for the groups
    // that can hold a partner of one of its leaves, not once per leaf. groups
    // is the caller's scratch list.
    template <typename Visitor>
    void visitLeafPairs(double grow, Visitor &&visitor, std::vector<std::uint64_t> &stack,
                        std::vector<std::uint64_t> &groups) const
    {
        if (levelCount == 0 || position != 4 * nodeCount)
            return; // empty or not finished
        const double *b = boxes.get();
        const std::uint64_t groupStart = levelBounds[0];
        const std::uint64_t groupCount = (levelBounds[1] - groupStart) / 4;
        for (std::uint64_t g = 0; g < groupCount; ++g) {
            const std::uint64_t firstLeaf = NodeSize * g;
            const std::uint64_t endLeaf = std::min<std::uint64_t>(firstLeaf + NodeSize, itemCount);
            const double *gb = b + groupStart + 4 * g;
            if (!(gb[0] <= gb[2] && gb[1] <= gb[3])) {
                // A group box that bounds nothing (a coordinate that is not a
                // number): its leaves are queried one by one.
                for (std::uint64_t q = firstLeaf; q < endLeaf; ++q) {
                    const double *lb = b + 4 * q;
                    const std::uint64_t itemQ = indices[q];
                    bool goOn = true;
                    visitFrom(q + 1, lb[0] - grow, lb[1] - grow, lb[2] + grow, lb[3] + grow,
                              [&](std::uint64_t itemH) { return goOn = visitor(itemQ, itemH); }, stack);
                    if (!goOn)
                        return;
                }
                continue;
            }
            // Every box that meets a grown leaf box of this group meets the
            // grown group box, which holds them all.
            collectGroups(firstLeaf, gb[0] - grow, gb[1] - grow, gb[2] + grow, gb[3] + grow, groups, stack);
            for (std::uint64_t q = firstLeaf; q < endLeaf; ++q) {
                const double *lb = b + 4 * q;
                const std::uint64_t itemQ = indices[q];
                bool goOn = true;
                visitInGroups(groups, q + 1, lb[0] - grow, lb[1] - grow, lb[2] + grow, lb[3] + grow,
                              [&](std::uint64_t itemH) { return goOn = visitor(itemQ, itemH); });
                if (!goOn)
                    return;
            }
        }
    }

    // The leaves (positions in the stored leaf order) from firstLeaf on of
    // the given leaf groups whose boxes meet the query box, into leaves, in
    // the order visitInGroups gives them. For every query box inside this
    // one, visitLeaves over the list gives what visitInGroups over the
    // groups gives: a leaf that meets the inner box meets this one, and so
    // does its group's box.
    void collectLeavesInGroups(const std::vector<std::uint64_t> &groups, std::uint64_t firstLeaf, double qMinX,
                               double qMinY, double qMaxX, double qMaxY, std::vector<std::uint64_t> &leaves) const
    {
        leaves.clear();
        const double *b = boxes.get();
        const QueryBox qMin = makeQueryBox(qMinX, qMinY);
        const QueryBox qMax = makeQueryBox(qMaxX, qMaxY);
        for (std::uint64_t g : groups) {
            const std::uint64_t from = std::max<std::uint64_t>(NodeSize * g, firstLeaf);
            const std::uint64_t to = std::min<std::uint64_t>(NodeSize * g + NodeSize, itemCount);
            for (std::uint64_t h = from; h < to; ++h) {
                if (boxMeets(b + 4 * h, qMin, qMax))
                    leaves.push_back(h);
            }
        }
    }

    // Calls visitor(item) for the leaves of the list (from
    // collectLeavesInGroups) whose boxes meet the query box, in the list's
    // order, until the visitor returns false.
    template <typename Visitor>
    void visitLeaves(const std::vector<std::uint64_t> &leaves, double qMinX, double qMinY, double qMaxX,
                     double qMaxY, Visitor &&visitor) const
    {
        const double *b = boxes.get();
        const QueryBox qMin = makeQueryBox(qMinX, qMinY);
        const QueryBox qMax = makeQueryBox(qMaxX, qMaxY);
        for (std::uint64_t h : leaves) {
            if (boxMeets(b + 4 * h, qMin, qMax) && !visitor(indices[h]))
                return;
        }
    }

    // The numbers of the leaf groups (nodes one level above the leaves, group
    // g holding the leaves 16g to 16g + 15) from group firstLeaf / 16 on whose
    // boxes meet the query box, into groups, in descending order: the order in
    // which a walk down to the leaves opens them.
    void collectGroups(std::uint64_t firstLeaf, double qMinX, double qMinY, double qMaxX, double qMaxY,
                       std::vector<std::uint64_t> &groups, std::vector<std::uint64_t> &stack) const
    {
        groups.clear();
        stack.clear();
        if (levelCount == 0 || position != 4 * nodeCount)
            return; // empty or not finished
        std::uint64_t node = 4 * nodeCount - 4;
        std::uint64_t level = levelCount - 1;
        const double *b = boxes.get();
        const QueryBox qMin = makeQueryBox(qMinX, qMinY);
        const QueryBox qMax = makeQueryBox(qMaxX, qMaxY);
        for (;;) {
            const std::uint64_t levelStart = levelBounds[level - 1];
            const std::uint64_t end = std::min<std::uint64_t>(node + 4 * NodeSize, levelBounds[level]);
            const std::uint64_t skipTo = levelStart + 4 * (firstLeaf >> (4 * level));
            const bool groupLevel = level == 1;
            // Groups under one node come in ascending order and are put in
            // place in reverse; nodes are opened last first.
            const std::size_t mark = groups.size();
            for (std::uint64_t p = std::max(node, skipTo); p < end; p += 4) {
                if (!boxMeets(b + p, qMin, qMax))
                    continue;
                if (groupLevel) {
                    groups.push_back((p - levelStart) / 4);
                } else {
                    stack.push_back(indices[p / 4]);
                    stack.push_back(level - 1);
                }
            }
            if (groupLevel)
                std::reverse(groups.begin() + std::ptrdiff_t(mark), groups.end());
            if (stack.size() < 2)
                return;
            level = stack.back();
            stack.pop_back();
            node = stack.back();
            stack.pop_back();
        }
    }

    // visitFrom (firstLeaf, query box) over the groups that collectGroups
    // found for a box holding the query box, from a first leaf at or before
    // this one: the same items in the same order, without the walk down.
    template <typename Visitor>
    void visitInGroups(const std::vector<std::uint64_t> &groups, std::uint64_t firstLeaf, double qMinX,
                       double qMinY, double qMaxX, double qMaxY, Visitor &&visitor) const
    {
        const double *b = boxes.get();
        const std::uint64_t groupStart = levelCount == 0 ? 0 : levelBounds[0];
        const QueryBox qMin = makeQueryBox(qMinX, qMinY);
        const QueryBox qMax = makeQueryBox(qMaxX, qMaxY);
        for (std::uint64_t g : groups) {
            if (!boxMeets(b + groupStart + 4 * g, qMin, qMax))
                continue;
            const std::uint64_t from = std::max<std::uint64_t>(NodeSize * g, firstLeaf);
            const std::uint64_t to = std::min<std::uint64_t>(NodeSize * g + NodeSize, itemCount);
            for (std::uint64_t h = from; h < to; ++h) {
                if (boxMeets(b + 4 * h, qMin, qMax) && !visitor(indices[h]))
                    return;
            }
        }
    }

    // The mean of the leaf boxes' widths and heights (0 when empty or not a
    // finite number): a length scale for the margin of near queries.
    double meanLeafExtent() const
    {
        if (itemCount == 0 || position != 4 * nodeCount)
            return 0.0;
        const double *b = boxes.get();
        double sum = 0.0;
        for (std::uint64_t q = 0; q < itemCount; ++q)
            sum += (b[4 * q + 2] - b[4 * q]) + (b[4 * q + 3] - b[4 * q + 1]);
        const double mean = sum / double(2 * itemCount);
        return std::isfinite(mean) && mean > 0.0 ? mean : 0.0;
    }

    // Appends every item whose box meets the query box to results (not cleared).
    void collect(double qMinX, double qMinY, double qMaxX, double qMaxY, std::vector<std::uint64_t> &results,
                 std::vector<std::uint64_t> &stack) const
    {
        visit(qMinX, qMinY, qMaxX, qMaxY,
              [&results](std::uint64_t item) {
                  results.push_back(item);
                  return true;
              },
              stack);
    }

    // Quicksort of the Hilbert values (with their boxes and indices) between
    // left and right, refining a range only while left/16 < right/16.
    static void sortItems(std::uint32_t *values, double *boxes, std::uint64_t *indices, std::uint64_t left,
                          std::uint64_t right);

private:
    // The inner levels over the leaves as they stand.
    void buildLevels();

    // A node box (minX, minY, maxX, maxY) meets the query box when it is not
    // wholly beside it; touching counts. One branch per box: the comparisons
    // are combined without short-circuit jumps, which mispredict here.
#ifdef __SSE2__
    using QueryBox = __m128d;
    static QueryBox makeQueryBox(double x, double y) { return _mm_set_pd(y, x); }
    static bool boxMeets(const double *box, QueryBox qMin, QueryBox qMax)
    {
        const __m128d lo = _mm_loadu_pd(box);
        const __m128d hi = _mm_loadu_pd(box + 2);
        return _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(qMax, lo), _mm_cmple_pd(qMin, hi))) == 3;
    }
#else
    struct QueryBox
    {
        double x, y;
    };
    static QueryBox makeQueryBox(double x, double y) { return {x, y}; }
    static bool boxMeets(const double *box, QueryBox qMin, QueryBox qMax)
    {
        return (qMax.x >= box[0]) & (qMax.y >= box[1]) & (qMin.x <= box[2]) & (qMin.y <= box[3]);
    }
#endif

public:
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    std::uint64_t itemCount = 0;
    std::uint64_t levelCount = 0;
    // The end of each level in boxes (times 4), the leaves first; levels
    // past levelCount are unused. 16^8 leaves already fill the item range.
    std::array<std::uint64_t, 12> levelBounds{};
    std::uint64_t nodeCount = 0;
    std::unique_ptr<double[]> boxes;
    std::unique_ptr<std::uint64_t[]> indices;
    std::uint64_t position = 0;
};

// Index of the cell (x, y) on the order-16 Hilbert curve over a 65536 x 65536
// grid, entering at (0, 0) and leaving at (65535, 0).
std::uint32_t hilbertIndex(std::uint32_t x, std::uint32_t y);

// The bucket sort of the box index (KBoxIndex::sortItems under its own name).
void hilbertBucketSort(std::uint32_t *values, double *boxes, std::uint64_t *indices, std::uint64_t left,
                       std::uint64_t right);

// One item per segment of the polyline (at least 2 vertices); item number =
// index of the segment's start vertex.
KBoxIndex buildSegmentBoxIndex(const KBulgePolyline &polyline);
// The same for yes/no queries (is any item near, does any cross), which meet
// the same items in
// any order: a polyline whose runs of sixteen segments span a small part of
// its extent keeps its segments in their order along it
// (finishInInsertionOrder), others are ordered as by buildSegmentBoxIndex.
KBoxIndex buildSegmentBoxIndexForNearQueries(const KBulgePolyline &polyline);

#endif // KBOXINDEX_H
