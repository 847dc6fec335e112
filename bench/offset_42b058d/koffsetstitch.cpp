#include "koffsetstitch.h"

#include "kbulgegeometry.h"

#include <algorithm>

using namespace KBulgeMath;

namespace {

// The end e joins the start s: their boxes of half-width t meet.
inline bool joins(const KBulgePoint &e, const KBulgePoint &s, double t)
{
    return std::abs(e.x - s.x) <= 2.0 * t && std::abs(e.y - s.y) <= 2.0 * t;
}

// Marks as visited (dropped) every slice shorter than the join threshold that
// sits in a joint which the slices around it bridge without it: some other
// slice A ends where it starts, some other slice B starts where it ends, and
// A's end joins B's start. Such a sliver, cut off between two intersection
// points that lie within the join threshold of each other, would otherwise
// open a chain whose end then misses the chain's start by the sliver's
// length, and a closed contour would come back open.
void dropBridgedSlivers(const std::vector<KOffsetSlice> &slices, const KBoxIndex &startIndex, double t,
                        std::vector<char> &dropped, std::vector<std::uint64_t> &stack)
{
    std::vector<std::size_t> slivers;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (slices[i].polyline.size() < 2 || slices[i].polyline.isShorterThan(t))
            slivers.push_back(i);
    }
    if (slivers.empty())
        return;
    KBoxIndex endIndex(slices.size());
    for (const KOffsetSlice &s : slices) {
        const KBulgeVertex &v = s.polyline.last();
        endIndex.add(v.x - t, v.y - t, v.x + t, v.y + t);
    }
    endIndex.finish();
    std::vector<std::uint64_t> before, after;
    for (std::size_t i : slivers) {
        const KBulgeVertex &s0 = slices[i].polyline[0];
        const KBulgeVertex &s1 = slices[i].polyline.last();
        before.clear();
        after.clear();
        endIndex.collect(s0.x - t, s0.y - t, s0.x + t, s0.y + t, before, stack);
        startIndex.collect(s1.x - t, s1.y - t, s1.x + t, s1.y + t, after, stack);
        bool bridged = false;
        for (std::uint64_t a : before) {
            if (a == i || dropped[a])
                continue;
            for (std::uint64_t b : after) {
                if (b != i && !dropped[b] && joins(slices[a].polyline.last(), slices[b].polyline[0], t)) {
                    bridged = true;
                    break;
                }
            }
            if (bridged)
                break;
        }
        if (bridged)
            dropped[i] = 1;
    }
}

} // namespace

std::vector<KBulgePolyline> stitchOffsetSlices(const std::vector<KOffsetSlice> &slices, bool closed,
                                               std::uint64_t maxIndex, double t)
{
    std::vector<KBulgePolyline> result;
    if (slices.empty())
        return result;

    if (slices.size() == 1) {
        KBulgePolyline copy = slices[0].polyline;
        if (closed && copy.size() > 0 && fuzzyEqual(copy[0], copy.last(), t)) {
            copy.vertices.pop_back();
            copy.closed = true;
        }
        result.push_back(std::move(copy));
        return result;
    }

    KBoxIndex index(slices.size());
    for (const KOffsetSlice &s : slices) {
        const KBulgeVertex &v = s.polyline[0];
        index.add(v.x - t, v.y - t, v.x + t, v.y + t);
    }
    index.finish();

    std::vector<char> visited(slices.size(), 0);
    std::vector<std::uint64_t> stack;
    stack.reserve(8);
    std::vector<std::uint64_t> candidates;
    dropBridgedSlivers(slices, index, t, visited, stack);

    // Chains open at slices that no other slice leads into, so that a piece
    // of the offset is never cut in two because a slice in its middle comes
    // first in slice order; slices on loops follow, in slice order.
    std::vector<char> hasPredecessor(slices.size(), 0);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (visited[i])
            continue;
        const KBulgeVertex &e = slices[i].polyline.last();
        candidates.clear();
        index.collect(e.x - t, e.y - t, e.x + t, e.y + t, candidates, stack);
        for (std::uint64_t c : candidates) {
            if (c != i)
                hasPredecessor[c] = 1;
        }
    }
    std::vector<std::size_t> order;
    order.reserve(slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (!hasPredecessor[i])
            order.push_back(i);
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (hasPredecessor[i])
            order.push_back(i);
    }

    for (std::size_t i : order) {
        if (visited[i])
            continue;
        visited[i] = 1;
        KBulgePolyline current;
        std::size_t k = i;
        const KBulgePoint initialStart(slices[i].polyline[0]);
        for (;;) {
            const KOffsetSlice &slice = slices[k];
            current.vertices.insert(current.vertices.end(), slice.polyline.vertices.begin(),
                                    slice.polyline.vertices.end());
            const std::uint64_t loopStart = slice.startIndex;
            const KBulgeVertex &e = slice.polyline.last();

            candidates.clear();
            index.collect(e.x - t, e.y - t, e.x + t, e.y + t, candidates, stack);
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [&](std::uint64_t c) { return visited[c] != 0; }),
                             candidates.end());

            if (candidates.empty()) {
                if (current.size() >= 2) {
                    if (closed && fuzzyEqual(current[0], current.last(), KOffsetTolerance::Position)) {
                        current.vertices.pop_back();
                        current.closed = true;
                    }
                    result.push_back(std::move(current));
                }
                break;
            }

            auto dist = [&](std::uint64_t c) -> std::uint64_t {
                const std::uint64_t s = slices[c].startIndex;
                return s >= loopStart ? s - loopStart : maxIndex - loopStart + s;
            };
            auto closes = [&](std::uint64_t c) {
                return fuzzyEqual(slices[c].polyline.last(), initialStart, KOffsetTolerance::Position);
            };
            const auto best = std::min_element(candidates.begin(), candidates.end(),
                                               [&](std::uint64_t a, std::uint64_t b) {
                                                   const std::uint64_t da = dist(a), db = dist(b);
                                                   if (da != db)
                                                       return da < db;
                                                   return !closes(a) && closes(b);
                                               });
            const std::uint64_t next = *best;
            visited[next] = 1;
            current.vertices.pop_back();
            k = next;
        }
    }
    return result;
}
