// Entity list operations against reference implementations, in one run:
// the containment tree of 10^4 contours against Clipper's PolyTree of the
// same outlines,
// cutting an N x N grid of lines at its crossings against CGAL's crossing
// points of the same segments, and overlap removal of 10^4 lines against the
// brute-force reference (the two results must agree).

#include "entity/overlaporacle.h"

#include "entity/kentities.h"
#include "entity/kentityoverlap.h"
#include "entity/kentitysplit.h"
#include "entity/kentitycomponment.h"

#include <polyclipping/clipper.hpp>

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Surface_sweep_2_algorithms.h>

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <random>

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using Segment = Traits::Curve_2;

// Line i of each direction lies at a fixed offset (y = i + 0.5, x = i + 0.25) and reaches 1 past
// the grid on both sides, so each horizontal crosses each vertical away from its ends. That gives
// n * n crossings and, cut at all of them, n + 1 pieces per line: for n = 10, 100 crossings and 2
// * 10 * 11 = 220 pieces.
KEntityList gridLines(int n)
{
    KEntityList lines;
    for (int i = 0; i < n; ++i) {
        lines.append(makeEntity<KEntityLine>(-1.0, i + 0.5, n + 1.0, i + 0.5));
        lines.append(makeEntity<KEntityLine>(i + 0.25, -1.0, i + 0.25, n + 1.0));
    }
    return lines;
}

void BM_SplitGrid(benchmark::State &state)
{
    const int n = int(state.range(0));
    const KEntityList lines = gridLines(n);
    qint64 pieces = 0;
    for (auto _ : state) {
        // The list is built before the loop; the time covers the split and the release of its
        // result.
        const KEntityList out = splitIntersectEntitys(lines, 0.001);
        pieces = out.size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = double(pieces);
}

// The coordinates repeat those of gridLines and must change together with them, or the two timings
// no longer describe the same grid. Only crossing points are gathered here, no pieces are built,
// so for n = 10 the counter reads 100 beside the 220 pieces of BM_SplitGrid.
void BM_SplitGridCgalPoints(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<Segment> segments;
    for (int i = 0; i < n; ++i) {
        segments.emplace_back(Kernel::Point_2(-1.0, i + 0.5), Kernel::Point_2(n + 1.0, i + 0.5));
        segments.emplace_back(Kernel::Point_2(i + 0.25, -1.0), Kernel::Point_2(i + 0.25, n + 1.0));
    }
    size_t points = 0;
    for (auto _ : state) {
        // The sweep appends through the back inserter, so a fresh vector per iteration keeps
        // points from adding up.
        std::vector<Kernel::Point_2> found;
        CGAL::compute_intersection_points(segments.begin(), segments.end(), std::back_inserter(found));
        points = found.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}

// The fixed seed gives both overlap benchmarks the same drawing, so their times and kept counts
// can be compared.
std::vector<OverlapOracle::Line> overlapDrawing()
{
    std::mt19937 random(2026);
    return OverlapOracle::randomDrawing(random, 10000, 400);
}

void BM_DropOverlap(benchmark::State &state)
{
    const std::vector<OverlapOracle::Line> drawing = overlapDrawing();
    KEntityList lines;
    for (const auto &l : drawing)
        lines.append(makeEntity<KEntityLine>(l[0], l[1], l[2], l[3]));
    const std::vector<OverlapOracle::Line> expected = OverlapOracle::dropOverlap(drawing);
    // Declared outside the loop so that the last result is still there for the comparison below.
    KEntityList out;
    for (auto _ : state) {
        out = dropOverlapEntitys(lines, 0.01);
        benchmark::DoNotOptimize(out.size());
    }
    // The size test comes first because the loop indexes expected by the positions of out. The
    // match is by position: the same lines, in the same order and with the same end first, each
    // coordinate within 1e-6.
    bool agree = out.size() == int(expected.size());
    for (int i = 0; agree && i < out.size(); ++i) {
        const QList<double> p = out[i]->params();
        for (int k = 0; k < 4; ++k)
            agree = agree && std::abs(p[k] - expected[size_t(i)][size_t(k)]) < 1e-6;
    }
    if (!agree)
        state.SkipWithError("result differs from the brute-force reference");
    state.counters["kept"] = double(out.size());
}

void BM_DropOverlapBruteForce(benchmark::State &state)
{
    const std::vector<OverlapOracle::Line> drawing = overlapDrawing();
    size_t kept = 0;
    for (auto _ : state) {
        kept = OverlapOracle::dropOverlap(drawing).size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = double(kept);
}

// 5000 squares in a grid, each holding a circle: 10^4 contours.
KEntityList nestedParts()
{
    KEntityList parts;
    for (int i = 0; i < 5000; ++i) {
        const double x = (i % 100) * 12.0;
        const double y = (i / 100) * 12.0;
        // Squares of side 10 at a pitch of 12 leave gaps of 2, and the circle spans 2 to 8 inside
        // its square, so no outlines touch. Part 123, for example, starts at x = 23 * 12 = 276, y
        // = 12.
        parts.append(makeEntity<KEntityPolyline>(
            QList<KBulgeVertex>{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}}));
        parts.append(makeEntity<KEntityCircle>(x + 5, y + 5, 3, 0, false));
    }
    return parts;
}

// Counts the nodes below the given one, leaving it out itself. A root with 5000 squares, each
// holding one circle, gives 5000 * (1 + 1) = 10000.
int treeNodes(const EntityTreeNode &node)
{
    int n = 0;
    for (auto it = node.children.cbegin(); it != node.children.cend(); ++it)
        n += 1 + treeNodes(it.value());
    return n;
}

void BM_ContainmentTree(benchmark::State &state)
{
    const KEntityList parts = nestedParts();
    for (const KEntityHandle &e : parts)
        e->cutPath(); // the cut paths are cached in a drawing
    int topLevel = 0;
    int nodes = 0;
    for (auto _ : state) {
        const EntityTreeNode root = buildEntityTree(parts);
        topLevel = root.children.size();
        // The walk runs inside the loop, so its time is part of the measurement.
        nodes = treeNodes(root);
        benchmark::DoNotOptimize(topLevel);
    }
    state.counters["top"] = topLevel;
    state.counters["nodes"] = nodes;
}

void BM_ContainmentClipperPolyTree(benchmark::State &state)
{
    // The same outlines as integer polygons (micrometres), circles sampled at 0.05 mm.
    const KEntityList parts = nestedParts();
    ClipperLib::Paths paths;
    for (const KEntityHandle &e : parts) {
        ClipperLib::Path path;
        // Sampling and scaling happen before the loop, so only Clipper's own work is timed.
        // Rounding to the nearest integer, not truncating, keeps each coordinate within half a
        // unit.
        for (const QPointF &p : e->toPoints(0.05))
            path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p.x() * 1000)),
                                                ClipperLib::cInt(std::llround(p.y() * 1000))));
        paths.push_back(path);
    }
    int topLevel = 0;
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::PolyTree tree;
        // With the even-odd rule a circle inside a square becomes a hole whatever its direction,
        // so it hangs below its square and ChildCount, which counts direct children only, sees
        // just the squares.
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        topLevel = tree.ChildCount();
        benchmark::DoNotOptimize(topLevel);
    }
    state.counters["top"] = topLevel;
    // This is the number of input outlines, not a count of the tree's nodes.
    state.counters["nodes"] = double(paths.size());
}

} // namespace

BENCHMARK(BM_ContainmentTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainmentClipperPolyTree)->Unit(benchmark::kMillisecond);
// Both grid benchmarks take the same sizes so that their rows pair up; 300 means 90000 crossings.
BENCHMARK(BM_SplitGrid)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitGridCgalPoints)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropOverlap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropOverlapBruteForce)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
