// Speed of the line/arc offset engine against Clipper's offset of the same
// contours with their arcs discretised to a chord error of 0.001 mm.
//
// Contours: a closed outline of n vertices about 1 mm apart (the two long
// sides of a 50 mm wide strip, each carrying a 2 mm wave every 20 vertices),
// and the open run of the same vertices without the last twentieth. "Lines" has straight
// segments only; "Arcs" makes every second segment an arc of bulge 0.2
// (45 degrees, radius about 1.3 mm) bulging outwards. The offset distance is
// 0.1 mm (half a kerf), inwards and outwards for the closed outline, to the
// left for the open one. Clipper gets the same distance with round joins (arc
// tolerance 0.001 mm, 1e6 units per mm; open runs with round ends, Clipper's
// offset of an open path). Building and discretising the inputs is not timed.
//
//   bench_offset --benchmark_counters_tabular=true
//
// "earlier" is the engine as it stood before its input cleaning and
// micro-geometry checks, on the same inputs, and "at42b058d" the engine as it
// stood at commit 42b058d; run interleaved
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=5) for
// a fair ratio. After the run the ratio of the engine to each is printed for
// every contour and size with the machine's load (goal against the earlier
// engine: at most 0.7 on the contours with arcs, at most 1 on the others;
// against the engine of 42b058d: at most 0.7 on the contours with arcs and on
// every contour of 100 vertices, at most 1 on the others).
//
// Engine benchmarks report "vertices" (of their input), Clipper benchmarks
// "points" (of the discretised input); both report the result count.
//
// The self-crossing check that compensation runs before the offset of a
// closed contour, on the same closed outlines (which do not cross
// themselves, so that every pair near each other is tested): through the box
// index, and pair by pair over every segment pair of the prepared contour as
// the reference, up to 10^4 vertices.

#include "offset/koffsetengine.h"
#include "offset/kselfcrossing.h"

#include "offset_42b058d/at42b058d.h"
#include "offset_before/beforeoffset.h"
#include "ratioreport.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1e6;         // Clipper units per mm
constexpr double kChordError = 0.001;  // mm
constexpr double kDistance = 0.1;      // mm

enum Shape { Lines, Arcs };

KBulgePolyline makeOutline(int n, Shape shape)
{
    // Up the right side of a 50 mm wide strip, down the left side: n/2
    // vertices a side, 1 mm apart in y, each side carrying a 2 mm wave every
    // 20 vertices. Counter-clockwise.
    KBulgePolyline p(true);
    p.vertices.reserve(std::size_t(n));
    const int side = n / 2;
    for (int i = 0; i < n; ++i) {
        const bool right = i < side;
        const int k = right ? i : i - side;
        const double y = right ? k : (n - side - 1) - k;
        const double x = (right ? 50.0 : 0.0) + 2.0 * std::sin(2.0 * kPi * k / 20.0);
        const double bulge = shape == Arcs && (i % 2 == 1) ? 0.2 : 0.0;
        p.addVertex(x, y, bulge);
    }
    return p;
}

KBulgePolyline makeOpenRun(int n, Shape shape)
{
    KBulgePolyline p = makeOutline(n + n / 19, shape);
    p.vertices.resize(std::size_t(n));
    p.closed = false;
    return p;
}

ClipperLib::Path discretize(const KBulgePolyline &p)
{
    ClipperLib::Path path;
    auto add = [&](double x, double y) {
        path.emplace_back(ClipperLib::cInt(std::llround(x * kScale)), ClipperLib::cInt(std::llround(y * kScale)));
    };
    const std::size_t n = p.size();
    const std::size_t segments = p.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const KBulgeVertex &a = p[i];
        const KBulgeVertex &b = p[(i + 1) % n];
        add(a.x, a.y);
        if (a.bulge == 0.0)
            continue;
        const double sweep = 4.0 * std::atan(a.bulge);
        const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
        const double r = chord / (2.0 * std::sin(std::abs(sweep) / 2.0));
        const double h = r * std::cos(sweep / 2.0) * (sweep > 0 ? 1.0 : -1.0);
        const double cx = (a.x + b.x) / 2.0 - dy / chord * h, cy = (a.y + b.y) / 2.0 + dx / chord * h;
        const double a0 = std::atan2(a.y - cy, a.x - cx);
        const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - kChordError / r));
        const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / step)));
        for (int k = 1; k < pieces; ++k) {
            const double ang = a0 + sweep * k / pieces;
            add(cx + r * std::cos(ang), cy + r * std::sin(ang));
        }
    }
    if (!p.closed)
        add(p.last().x, p.last().y);
    return path;
}

// Inputs are built once per (closed, shape, n) and kept for every repetition.
const KBulgePolyline &input(bool closed, Shape shape, int n)
{
    static std::map<std::tuple<bool, int, int>, KBulgePolyline> cache;
    const auto key = std::make_tuple(closed, int(shape), n);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, closed ? makeOutline(n, shape) : makeOpenRun(n, shape)).first;
    return it->second;
}

const ClipperLib::Path &discretized(bool closed, Shape shape, int n)
{
    static std::map<std::tuple<bool, int, int>, ClipperLib::Path> cache;
    const auto key = std::make_tuple(closed, int(shape), n);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, discretize(input(closed, shape, n))).first;
    return it->second;
}

// The outline runs counter-clockwise: a positive engine distance moves it
// inwards, a negative Clipper delta shrinks it.
void engine(benchmark::State &state, bool closed, Shape shape, double distance)
{
    const KBulgePolyline &p = input(closed, shape, int(state.range(0)));
    std::size_t results = 0;
    for (auto _ : state) {
        std::vector<KBulgePolyline> out = offsetBulgePolyline(p, distance);
        results = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = double(p.size());
    state.counters["results"] = double(results);
}

// The same offset through the engine as it stood before its input cleaning
// and micro-geometry checks (its sources under bench/offset_before, in the
// namespace before), the reference the current engine must not fall behind.
void earlier(benchmark::State &state, bool closed, Shape shape, double distance)
{
    const KBulgePolyline &p = input(closed, shape, int(state.range(0)));
    std::vector<double> xyb;
    xyb.reserve(3 * p.size());
    for (const KBulgeVertex &v : p.vertices) {
        xyb.push_back(v.x);
        xyb.push_back(v.y);
        xyb.push_back(v.bulge);
    }
    BeforeOffsetInput *in = makeBeforeOffsetInput(xyb, p.closed);
    std::size_t results = 0, vertices = 0;
    for (auto _ : state) {
        results = beforeOffset(in, distance, &vertices);
        benchmark::DoNotOptimize(vertices);
    }
    freeBeforeOffsetInput(in);
    state.counters["vertices"] = double(p.size());
    state.counters["results"] = double(results);
}

// The same offset through the engine as it stood at commit 42b058d (its
// sources under bench/offset_42b058d, in the namespace at42b058d).
void at42b058d(benchmark::State &state, bool closed, Shape shape, double distance)
{
    const KBulgePolyline &p = input(closed, shape, int(state.range(0)));
    std::vector<double> xyb;
    xyb.reserve(3 * p.size());
    for (const KBulgeVertex &v : p.vertices) {
        xyb.push_back(v.x);
        xyb.push_back(v.y);
        xyb.push_back(v.bulge);
    }
    At42b058dOffsetInput *in = makeAt42b058dOffsetInput(xyb, p.closed);
    std::size_t results = 0, vertices = 0;
    for (auto _ : state) {
        results = at42b058dOffset(in, distance, &vertices);
        benchmark::DoNotOptimize(vertices);
    }
    freeAt42b058dOffsetInput(in);
    state.counters["vertices"] = double(p.size());
    state.counters["results"] = double(results);
}

void clipper(benchmark::State &state, bool closed, Shape shape, double delta)
{
    const ClipperLib::Path &path = discretized(closed, shape, int(state.range(0)));
    std::size_t results = 0;
    for (auto _ : state) {
        ClipperLib::ClipperOffset offset;
        offset.ArcTolerance = kChordError * kScale;
        offset.AddPath(path, ClipperLib::jtRound, closed ? ClipperLib::etClosedPolygon : ClipperLib::etOpenRound);
        ClipperLib::Paths solution;
        offset.Execute(solution, delta * kScale);
        results = solution.size();
        benchmark::DoNotOptimize(solution.data());
    }
    state.counters["points"] = double(path.size());
    state.counters["results"] = double(results);
}

void selfCrossingCheck(benchmark::State &state, Shape shape)
{
    const KBulgePolyline &p = input(true, shape, int(state.range(0)));
    KSelfCrossing result = KSelfCrossing::Refused;
    for (auto _ : state) {
        result = checkSelfCrossing(p);
        benchmark::DoNotOptimize(result);
    }
    state.counters["vertices"] = double(p.size());
    state.counters["meets"] = result == KSelfCrossing::Meets ? 1.0 : 0.0;
}

void selfCrossingPairByPair(benchmark::State &state, Shape shape)
{
    const KBulgePolyline &p = input(true, shape, int(state.range(0)));
    bool meets = false;
    for (auto _ : state) {
        const KSelfCrossingInput in = prepareSelfCrossingCheck(p);
        const KBulgePolyline &q = in.polyline;
        const std::size_t m = q.segmentCount();
        meets = false;
        for (std::size_t i = 0; i < m && !meets; ++i)
            for (std::size_t h = i + 1; h < m && !meets; ++h)
                meets = segmentsMeetAwayFromJoints(q, i, h);
        benchmark::DoNotOptimize(meets);
    }
    state.counters["vertices"] = double(p.size());
    state.counters["meets"] = meets ? 1.0 : 0.0;
}

void checkSizes(benchmark::internal::Benchmark *b)
{
    for (int n : {10, 100, 1000, 10000, 100000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

void pairSizes(benchmark::internal::Benchmark *b)
{
    for (int n : {10, 100, 1000, 10000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {100, 1000, 10000, 100000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK_CAPTURE(engine, ClosedLinesInwards, true, Lines, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(earlier, ClosedLinesInwards, true, Lines, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(at42b058d, ClosedLinesInwards, true, Lines, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(clipper, ClosedLinesInwards, true, Lines, -kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(engine, ClosedLinesOutwards, true, Lines, -kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(earlier, ClosedLinesOutwards, true, Lines, -kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(at42b058d, ClosedLinesOutwards, true, Lines, -kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(clipper, ClosedLinesOutwards, true, Lines, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(engine, ClosedArcsInwards, true, Arcs, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(earlier, ClosedArcsInwards, true, Arcs, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(at42b058d, ClosedArcsInwards, true, Arcs, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(clipper, ClosedArcsInwards, true, Arcs, -kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(engine, ClosedArcsOutwards, true, Arcs, -kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(earlier, ClosedArcsOutwards, true, Arcs, -kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(at42b058d, ClosedArcsOutwards, true, Arcs, -kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(clipper, ClosedArcsOutwards, true, Arcs, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(engine, OpenLines, false, Lines, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(earlier, OpenLines, false, Lines, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(at42b058d, OpenLines, false, Lines, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(clipper, OpenLines, false, Lines, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(engine, OpenArcs, false, Arcs, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(earlier, OpenArcs, false, Arcs, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(at42b058d, OpenArcs, false, Arcs, kDistance)->Apply(sizes);
BENCHMARK_CAPTURE(clipper, OpenArcs, false, Arcs, kDistance)->Apply(sizes);

BENCHMARK_CAPTURE(selfCrossingCheck, ClosedLines, Lines)->Apply(checkSizes);
BENCHMARK_CAPTURE(selfCrossingPairByPair, ClosedLines, Lines)->Apply(pairSizes);
BENCHMARK_CAPTURE(selfCrossingCheck, ClosedArcs, Arcs)->Apply(checkSizes);
BENCHMARK_CAPTURE(selfCrossingPairByPair, ClosedArcs, Arcs)->Apply(pairSizes);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThe engine against the earlier engine on the same contours, machine load %.1f:\n",
                RatioReporter::load());
    for (const char *family : {"ClosedLinesInwards", "ClosedLinesOutwards", "ClosedArcsInwards", "ClosedArcsOutwards",
                               "OpenLines", "OpenArcs"}) {
        const double goal = std::string(family).find("Arcs") != std::string::npos ? 0.7 : 1.0;
        for (int n : {100, 1000, 10000, 100000}) {
            const std::string tail = std::string("/") + family + "/" + std::to_string(n);
            reporter.printRatio("engine" + tail, "earlier" + tail, goal);
        }
    }
    std::printf("\nThe engine against the engine of commit 42b058d on the same contours, machine load %.1f:\n",
                RatioReporter::load());
    for (const char *family : {"ClosedLinesInwards", "ClosedLinesOutwards", "ClosedArcsInwards", "ClosedArcsOutwards",
                               "OpenLines", "OpenArcs"}) {
        const bool arcs = std::string(family).find("Arcs") != std::string::npos;
        for (int n : {100, 1000, 10000, 100000}) {
            const std::string tail = std::string("/") + family + "/" + std::to_string(n);
            reporter.printRatio("engine" + tail, "at42b058d" + tail, arcs || n == 100 ? 0.7 : 1.0);
        }
    }
    benchmark::Shutdown();
    return 0;
}
