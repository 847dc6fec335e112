// Cut-path sampling, relate tests, nearest positions and intersections on
// closed contours of 10^2 .. 10^5 edges. The nearest-position and
// intersection queries are run against their full-scan reference (every
// edge measured for every point) in the same run.
//
//   cmake --build <build> --target bench_geometry
//   <build>/bin/bench_geometry --benchmark_counters_tabular=true

#include "kcurvehelpers.h"
#include "kcutpath.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cmath>
#include <vector>

namespace {

// Closed contour of n edges (n even) around a circle whose size grows with n
// so that every edge is about 10 mm long: lines alternate with outward arcs
// of bulge 0.2 (about 46 degrees of sweep).
KCutPath gearContour(int n)
{
    const double radius = n * 10.0 / (2.0 * M_PI);
    KCutPath path;
    QPointF prev(radius, 0.0);
    for (int i = 1; i <= n; ++i) {
        const double a = 2.0 * M_PI * (i % n) / n;
        const QPointF next(radius * std::cos(a), radius * std::sin(a));
        if (i % 2 == 0) {
            path.append(KEdge::makeLine(prev, next));
        } else {
            const KBulgeArc arc = bulgeToArc(prev.x(), prev.y(), next.x(), next.y(), -0.2);
            path.append(KEdge::makeArc(QPointF(arc.cx, arc.cy), arc.r, arc.a0, arc.a1 - arc.a0));
        }
        prev = next;
    }
    return path;
}

// A lead from the contour's first point towards its centre, 20 mm long.
KCutPath inwardLead(const KCutPath& contour)
{
    const QPointF s = contour.startPoint();
    return KCutPath{KEdge::makeLine(s, s - QPointF(20.0, 0.0))};
}

void setCounters(benchmark::State& state, const KCutPath& contour)
{
    state.SetItemsProcessed(state.iterations() * contour.size());
    state.counters["edges"] = contour.size();
    state.counters["points"] = double(contour.sampledLinestring(0.05).size());
}

void BM_Discretized(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(contour.discretized(0.05));
    setCounters(state, contour);
}

void BM_SampledRing(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(contour.sampledRing(0.05));
    setCounters(state, contour);
}

void BM_Area(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(contour.area());
    setCounters(state, contour);
}

void BM_RelateInside(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    const KCutPath lead = inwardLead(contour);
    for (auto _ : state)
        benchmark::DoNotOptimize(KCutPath::relate(contour, "1*****F**", lead, 0.05, 0.05));
    setCounters(state, contour);
}

void BM_RelateReversed(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0))).reversed();
    const KCutPath lead = inwardLead(contour);
    for (auto _ : state)
        benchmark::DoNotOptimize(KCutPath::relate(contour, "F*2******", lead, 0.05, 0.05));
    setCounters(state, contour);
}

void BM_Intersects(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    const KCutPath other = contour.translated(3.0, 0.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(KCutPath::intersects(contour, other, false));
    setCounters(state, contour);
}

void BM_ContainsPoint(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(contour.containsPoint(QPointF(0.0, 0.0)));
    setCounters(state, contour);
}

void BM_NearestPosition(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    const QPointF p = contour.startPoint() * 1.01;
    for (auto _ : state)
        benchmark::DoNotOptimize(contour.nearestPosition(p));
    setCounters(state, contour);
}

// The reference for the nearest-position queries: every edge measured, the
// first one at the smallest distance chosen (what the queries did before
// they pruned with edge boxes).
int nearestEdgeByFullScan(const KCutPath& path, const QPointF& p)
{
    int index = 0, best = -1;
    double bestDistance = 0.0;
    for (const KEdge& e : path) {
        const QPointF q = e.nearestPoint(p);
        const double d = std::hypot(q.x() - p.x(), q.y() - p.y());
        if (best < 0 || d < bestDistance) {
            best = index;
            bestDistance = d;
        }
        ++index;
    }
    return best;
}

void BM_NearestPositionFullScan(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    const QPointF p = contour.startPoint() * 1.01;
    for (auto _ : state)
        benchmark::DoNotOptimize(nearestEdgeByFullScan(contour, p));
    setCounters(state, contour);
}

// Random points over the contour's box (a few of them far outside), the
// same 1024 for the query and its full-scan reference.
std::vector<QPointF> randomPoints(const KCutPath& contour)
{
    QRandomGenerator rng(7u);
    const QRectF box = contour.boundingRect();
    std::vector<QPointF> points;
    for (int i = 0; i < 1024; ++i) {
        const double spread = i % 16 == 0 ? 3.0 : 1.1;
        points.emplace_back(box.center().x() + (rng.generateDouble() - 0.5) * spread * box.width(),
                            box.center().y() + (rng.generateDouble() - 0.5) * spread * box.height());
    }
    return points;
}

// Repeated queries at random points on one unchanged path (the path keeps
// its edge-box index between them).
void BM_NearestPositionRandom(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    const std::vector<QPointF> points = randomPoints(contour);
    size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(contour.nearestPosition(points[k++ & 1023]));
    setCounters(state, contour);
}

void BM_NearestPositionRandomFullScan(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    const std::vector<QPointF> points = randomPoints(contour);
    size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nearestEdgeByFullScan(contour, points[k++ & 1023]));
    setCounters(state, contour);
}

// A copy turned by half an edge crosses the contour near every edge.
KCutPath turnedCopy(const KCutPath& contour)
{
    return contour.rotated(0.0, 0.0, 180.0 / contour.size());
}

void BM_IntersectionsWith(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    const KCutPath other = turnedCopy(contour);
    size_t found = 0;
    for (auto _ : state) {
        const QList<KCutPathPosition> positions = contour.intersectionsWith(other);
        found = size_t(positions.size());
        benchmark::DoNotOptimize(found);
    }
    setCounters(state, contour);
    state.counters["intersections"] = double(found);
}

void BM_IntersectionsWithFullScan(benchmark::State& state)
{
    const KCutPath contour = gearContour(int(state.range(0)));
    const KCutPath other = turnedCopy(contour);
    size_t found = 0;
    for (auto _ : state) {
        const QList<QPointF> points = KCutPath::intersectionPoints(contour, other);
        int sum = 0;
        for (const QPointF& p : points)
            sum += nearestEdgeByFullScan(contour, p);
        found = size_t(points.size());
        benchmark::DoNotOptimize(sum);
    }
    setCounters(state, contour);
    state.counters["intersections"] = double(found);
}

#define VX_SIZES RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_Discretized)->VX_SIZES;
BENCHMARK(BM_SampledRing)->VX_SIZES;
BENCHMARK(BM_Area)->VX_SIZES;
BENCHMARK(BM_RelateInside)->VX_SIZES;
BENCHMARK(BM_RelateReversed)->VX_SIZES;
BENCHMARK(BM_Intersects)->VX_SIZES;
BENCHMARK(BM_ContainsPoint)->VX_SIZES;
BENCHMARK(BM_NearestPosition)->VX_SIZES;
BENCHMARK(BM_NearestPositionFullScan)->VX_SIZES;
BENCHMARK(BM_NearestPositionRandom)->VX_SIZES;
BENCHMARK(BM_NearestPositionRandomFullScan)->VX_SIZES;
BENCHMARK(BM_IntersectionsWith)->VX_SIZES;
// The full scan is quadratic: up to 10^4 edges.
BENCHMARK(BM_IntersectionsWithFullScan)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
