// Building, reading and transforming drawing entities in bulk: 10^5 mixed
// entities (points, lines, polylines with arcs, arcs, circles, splines and
// ellipses, in equal shares), the time per entity and the heap bytes that one
// entity keeps alive (geometry, state, edge chain and empty caches).
//
//   cmake --build <build> --target bench_entity
//   <build>/bin/bench_entity --benchmark_counters_tabular=true
//
// Memory is the growth of the allocator's in-use bytes (glibc mallinfo2,
// mapped blocks included, the node pool's free slots left out) while the
// list is held, divided by the entity count, beside its goal (an
// entity at most 1 KB, a computed cut path at most 1.5 KB) and the load.
// The runs of one kind at a time also print where the bytes of that kind
// go: the object itself, the edges of its chain (the bytes they hold in the
// chain's block) and, once the cut path is computed, its edges.

#include "entity/kentities.h"
#include "geometry/kedgenodepool.h"

#include <benchmark/benchmark.h>

#include <QPainterPath>

#include <malloc.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kKinds = 7;
const char *const kindNames[kKinds] = {"point", "line", "polyline", "arc", "circle", "spline", "ellipse"};

// Entity i of a drawing: kind i % 7, placed on a grid so that no two coincide.
KEntityHandle makeMixed(int i, int kind)
{
    const double x = (i % 300) * 25.0;
    const double y = (i / 300) * 25.0;
    switch (kind) {
    case 0:
        return makeEntity<KEntityPoint>(x, y);
    case 1:
        return makeEntity<KEntityLine>(x, y, x + 12.0, y + 5.0);
    case 2: // closed part outline: four lines and two arcs
        return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
            {x, y, 0}, {x + 15, y, 0.4}, {x + 18, y + 6, 0}, {x + 18, y + 12, 0}, {x + 6, y + 15, -0.3},
            {x, y + 10, 0}, {x, y, 0}});
    case 3:
        return makeEntity<KEntityArc>(x + 5, y + 5, 8.0, 0.3, 2.6);
    case 4:
        return makeEntity<KEntityCircle>(x + 5, y + 5, 4.0 + (i % 5), 0.0, i % 2 == 0);
    case 5: {
        QPainterPath p;
        p.moveTo(x, y);
        p.cubicTo(x + 6, y - 3, x + 12, y + 9, x + 18, y + 4);
        p.cubicTo(x + 14, y + 14, x + 4, y + 12, x, y);
        return makeEntity<KEntitySpline>(p);
    }
    default:
        return makeEntity<KEntityEllipse>(x + 8, y + 8, 8.0, 3.0, 0.5, 0.0, 2 * M_PI);
    }
}

double machineLoad()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Heap bytes held by live objects: the allocator's in-use blocks, its
// large mapped blocks too, less the free slots the cut paths' node pool
// keeps for reuse (a freed node stays in the pool's blocks, which the
// allocator counts as in use).
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd - KEdgeNodePool::figures().idleBytes();
}

// n entities, entity i made by make(i).
template <typename Make>
KEntityList buildList(int n, Make make)
{
    KEntityList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(make(i));
    return list;
}

KEntityList buildMixed(int n)
{
    return buildList(n, [](int i) { return makeMixed(i, i % kKinds); });
}

// Items processed and the time per entity of a run over n entities per iteration.
void countPerEntity(benchmark::State &state, int n)
{
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["time_per_entity"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The size of the object of each kind (without its heap blocks).
size_t objectSize(int kind)
{
    const size_t sizes[kKinds] = {sizeof(KEntityPoint), sizeof(KEntityLine),   sizeof(KEntityPolyline),
                                  sizeof(KEntityArc),   sizeof(KEntityCircle), sizeof(KEntitySpline),
                                  sizeof(KEntityEllipse)};
    return sizes[kind];
}

// Edges per entity of a list's chains and the bytes the chains' blocks hold.
void countChains(benchmark::State &state, const KEntityList &list)
{
    double edges = 0.0, bytes = 0.0;
    for (const KEntityHandle &e : list) {
        edges += double(e->edgeChain.edges.size());
        bytes += double(e->edgeChain.edges.heapBytes());
    }
    state.counters["chain_edges"] = edges / list.size();
    state.counters["chain_bytes"] = bytes / list.size();
}

// Builds n entities with make(i) per iteration; time and heap bytes per entity.
template <typename Make>
void measureBuild(benchmark::State &state, int n, Make make, int kind = -1)
{
    double bytesPerEntity = 0.0;
    bool counted = false;
    for (auto _ : state) {
        const size_t before = heapInUse();
        KEntityList list = buildList(n, make);
        benchmark::DoNotOptimize(list.constFirst().data());
        state.PauseTiming();
        bytesPerEntity = double(heapInUse() - before) / n;
        if (kind >= 0 && !counted) {
            countChains(state, list);
            counted = true;
        }
        list.clear();
        state.ResumeTiming();
    }
    if (kind >= 0)
        state.counters["object_bytes"] = double(objectSize(kind));
    countPerEntity(state, n);
    state.counters["bytes_per_entity"] = bytesPerEntity;
    state.counters["vsGoal1KB"] = bytesPerEntity / 1024.0;
    state.counters["load"] = machineLoad();
}

// 10^5 mixed entities built from their geometry (each builds its edge chain).
void BM_BuildMixedEntities(benchmark::State &state)
{
    measureBuild(state, int(state.range(0)), [](int i) { return makeMixed(i, i % kKinds); });
}
BENCHMARK(BM_BuildMixedEntities)->Arg(100000)->Unit(benchmark::kMillisecond);

// One kind at a time: 10^4 entities, time and bytes per entity of that kind.
void BM_BuildOneKind(benchmark::State &state)
{
    const int kind = int(state.range(0));
    state.SetLabel(kindNames[kind]);
    measureBuild(
        state, 10000, [kind](int i) { return makeMixed(i, kind); }, kind);
}
BENCHMARK(BM_BuildOneKind)->DenseRange(0, kKinds - 1)->Unit(benchmark::kMillisecond);

// First read of the cut path and the bounds of every entity of a fresh list,
// and the bytes those caches add.
void BM_FirstCutPathAndBounds(benchmark::State &state)
{
    const int n = int(state.range(0));
    double bytesPerEntity = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        KEntityList list = buildMixed(n);
        const size_t before = heapInUse();
        state.ResumeTiming();
        for (const KEntityHandle &e : list)
            benchmark::DoNotOptimize(e->boundingRect());
        state.PauseTiming();
        bytesPerEntity = double(heapInUse() - before) / n;
        list.clear();
        state.ResumeTiming();
    }
    countPerEntity(state, n);
    state.counters["cache_bytes_per_entity"] = bytesPerEntity;
    state.counters["vsGoal1.5KB"] = bytesPerEntity / 1536.0;
    state.counters["load"] = machineLoad();
}
BENCHMARK(BM_FirstCutPathAndBounds)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same for one kind at a time (10^4 entities): which kinds the cut-path
// bytes of the mix come from.
void BM_FirstCutPathOneKind(benchmark::State &state)
{
    const int kind = int(state.range(0));
    state.SetLabel(kindNames[kind]);
    double bytesPerEntity = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        KEntityList list = buildList(10000, [kind](int i) { return makeMixed(i, kind); });
        const size_t before = heapInUse();
        state.ResumeTiming();
        for (const KEntityHandle &e : list)
            benchmark::DoNotOptimize(e->boundingRect());
        state.PauseTiming();
        bytesPerEntity = double(heapInUse() - before) / 10000;
        if (!state.counters.count("cut_path_edges")) {
            double edges = 0.0;
            for (const KEntityHandle &e : list)
                edges += e->cutPathCache.size();
            state.counters["cut_path_edges"] = edges / list.size();
        }
        list.clear();
        state.ResumeTiming();
    }
    countPerEntity(state, 10000);
    state.counters["cache_bytes_per_entity"] = bytesPerEntity;
}
BENCHMARK(BM_FirstCutPathOneKind)->DenseRange(0, kKinds - 1)->Unit(benchmark::kMillisecond);

// Transforms of every entity of a 10^5 list: 0 translate (moves the caches),
// 1 rotate, 2 uneven scale (circles, arcs and arc polylines change kind),
// 3 reverse.
void BM_TransformMixed(benchmark::State &state)
{
    const int n = 100000;
    const int op = int(state.range(0));
    const char *labels[] = {"translate", "rotate 30", "scale (2, 0.5)", "reverse"};
    state.SetLabel(labels[op]);
    KEntityList list = buildMixed(n);
    for (const KEntityHandle &e : list)
        e->boundingRect();
    const QPointF centre(100, 100);
    for (auto _ : state) {
        KEntityList out;
        out.reserve(n);
        for (const KEntityHandle &e : list) {
            switch (op) {
            case 0: out.append(e->translated(3.0, -2.0)); break;
            case 1: out.append(e->rotated(centre, 30.0)); break;
            case 2: out.append(e->scaled(centre, 2.0, 0.5)); break;
            default: out.append(e->reversed()); break;
            }
        }
        benchmark::DoNotOptimize(out.constFirst().data());
        state.PauseTiming();
        out.clear();
        state.ResumeTiming();
    }
    countPerEntity(state, n);
}
BENCHMARK(BM_TransformMixed)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
