// Editing commands on a drawing of 10^5 mixed part outlines: select all,
// translate the selection (one undo step replacing every entity) and undo it.
//
//   cmake --build <build> --target bench_editing
//   QT_QPA_PLATFORM=offscreen <build>/bin/bench_editing --benchmark_counters_tabular=true
//
// The goals: select all 200 ms, translate 150 ms, undo 50 ms ("vsGoal..."
// is the time divided by the goal; "load" the machine's load). The reference in the same run ("vsDirect") is the same change of
// the document made directly, without the dispatcher and its undo command:
// setting the selected bit on every entity for select all; building the
// moved copies and swapping them into the document for translate and undo.
// The drawing is measured as the program holds it once its parts have been
// drawn: every cut path and its bounds computed. BM_TranslateUncomputed
// times the first translate of a drawing whose cut paths nobody computed
// yet (the translate computes them on the way), for comparison; undo's
// "redoMs" is the redo after the undo; translate's "cpuMs" the processor
// time of the translate alone (the wall time less any wait for a core),
// "faults" its page faults (pages of memory touched for the first time).
// BM_ReplaceSome measures where the document's one-step replacement turns
// from updating its index in place to rebuilding it.
//
// BM_DocumentMemory: the allocator's in-use bytes (glibc mallinfo2, mapped
// blocks included, the cut-path node pool's free slots left out) that the
// 10^5 parts keep alive in the document, minus the empty document, per
// entity (goal at most 1 KB), and what computing every cut path and its
// bounds adds per entity (goal at most 1.5 KB).

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "geometry/kedgenodepool.h"
#include "view/kdrawingview.h"

#include "bench_parts.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kCount = 100000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The calling thread's processor time in milliseconds: on a shared machine
// it leaves out the time the thread waited for a core.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Page faults the calling thread has taken so far (a first touch of memory
// the heap took from the system counts as one per page).
long threadFaults()
{
    rusage usage{};
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : 0;
}

KDocument *doc() { return KDocument::currentDocument(); }

bool filled = false;

KEntityList makeParts()
{
    const int columns = int(std::ceil(std::sqrt(double(kCount))));
    KEntityList list;
    list.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        list.append(makeBenchPart(i, columns));
    return list;
}

// Every cut path and its bounds, as the first drawing of the parts computes them.
void computePaths()
{
    for (const KEntityHandle &e : doc()->entities())
        benchmark::DoNotOptimize(e->boundingRect());
}

void fill()
{
    if (filled)
        return;
    filled = true;
    doc()->clear(false);
    doc()->addEntities(makeParts(), false);
    computePaths();
}

double machineLoad()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// The allocator's in-use and mapped bytes, less the free slots the cut
// paths' node pool keeps for reuse (counted by the allocator as in use).
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd - KEdgeNodePool::figures().idleBytes();
}

void BM_DocumentMemory(benchmark::State &state)
{
    double entityBytes = 0.0, cutPathBytes = 0.0;
    for (auto _ : state) {
        KActionDispatch::instance()->clear();
        doc()->clear(false);
        filled = false;
        malloc_trim(0);
        const std::size_t empty = heapInUse();
        doc()->addEntities(makeParts(), false);
        const std::size_t held = heapInUse();
        for (const KEntityHandle &e : doc()->entities())
            benchmark::DoNotOptimize(e->boundingRect());
        const std::size_t withPaths = heapInUse();
        entityBytes = (double(held) - double(empty)) / kCount;
        cutPathBytes = (double(withPaths) - double(held)) / kCount;
        state.SetIterationTime(1e-3);
        doc()->clear(false);
    }
    state.counters["load"] = machineLoad();
    state.counters["entityBytes"] = entityBytes;
    state.counters["entityVsGoal1KB"] = entityBytes / 1024.0;
    state.counters["cutPathBytes"] = cutPathBytes;
    state.counters["cutPathVsGoal1.5KB"] = cutPathBytes / 1536.0;
}

void clearSelection()
{
    for (const KEntityHandle &e : doc()->entities())
        e->setState(KEntity::SelectedState, false);
}

// The direct form of a translate: moved copies in, the old entities out.
double directMoveMs(double dx)
{
    const auto start = Clock::now();
    const KEntityList all = doc()->entities();
    KEntityList moved;
    moved.reserve(all.size());
    for (const KEntityHandle &e : all)
        moved.append(e->translated(dx, 0));
    for (const KEntityHandle &e : all)
        doc()->removeEntity(e, true);
    for (const KEntityHandle &e : moved)
        doc()->addEntity(e, true);
    return msSince(start);
}

void BM_SelectAll(benchmark::State &state)
{
    fill();
    KActionDispatch *act = KActionDispatch::instance();
    double total = 0.0, reference = 0.0;
    for (auto _ : state) {
        clearSelection();
        auto start = Clock::now();
        act->selectAll();
        const double ms = msSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);

        clearSelection();
        start = Clock::now();
        for (const KEntityHandle &e : doc()->entities())
            e->setState(KEntity::SelectedState, true);
        reference += msSince(start);
    }
    if (doc()->selectedCount() != kCount)
        state.SkipWithError("not everything selected");
    state.counters["entities"] = kCount;
    state.counters["vsDirect"] = total / reference;
    state.counters["vsGoal200ms"] = total / state.iterations() / 200.0;
}

void BM_TranslateSelected(benchmark::State &state)
{
    fill();
    KActionDispatch *act = KActionDispatch::instance();
    act->selectAll();
    double total = 0.0, reference = 0.0, cpu = 0.0, faults = 0.0;
    for (auto _ : state) {
        const long faultsStart = threadFaults();
        const double cpuStart = threadCpuMs();
        auto start = Clock::now();
        act->tanslateSelected(1.0, 0.0);
        const double ms = msSince(start);
        cpu += threadCpuMs() - cpuStart;
        faults += double(threadFaults() - faultsStart);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        reference += directMoveMs(-1.0);
        act->clear();
    }
    if (doc()->entityCount() != kCount)
        state.SkipWithError("entities lost");
    state.counters["vsDirect"] = total / reference;
    state.counters["vsGoal150ms"] = total / state.iterations() / 150.0;
    state.counters["cpuMs"] = cpu / state.iterations();
    state.counters["faults"] = faults / state.iterations();
    state.counters["load"] = machineLoad();
}

// The first translate of a drawing whose cut paths were never computed.
void BM_TranslateUncomputed(benchmark::State &state)
{
    KActionDispatch *act = KActionDispatch::instance();
    double total = 0.0;
    for (auto _ : state) {
        act->clear();
        doc()->clear(false);
        doc()->addEntities(makeParts(), false);
        act->selectAll();
        const auto start = Clock::now();
        act->tanslateSelected(1.0, 0.0);
        const double ms = msSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        act->clear();
    }
    if (doc()->entityCount() != kCount)
        state.SkipWithError("entities lost");
    filled = false;
    state.counters["vsGoal150ms"] = total / state.iterations() / 150.0;
    state.counters["load"] = machineLoad();
}

void BM_UndoTranslate(benchmark::State &state)
{
    fill();
    KActionDispatch *act = KActionDispatch::instance();
    act->selectAll();
    double total = 0.0, reference = 0.0, redo = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        act->tanslateSelected(1.0, 0.0);
        state.ResumeTiming();
        auto start = Clock::now();
        act->undo();
        const double ms = msSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        start = Clock::now();
        act->redo();
        redo += msSince(start);
        act->undo();
        act->clear();
        // the direct move there and back; the way back is the reference
        directMoveMs(1.0);
        reference += directMoveMs(-1.0);
    }
    if (doc()->entityCount() != kCount)
        state.SkipWithError("entities lost");
    state.counters["vsDirect"] = total / reference;
    state.counters["vsGoal50ms"] = total / state.iterations() / 50.0;
    state.counters["redoMs"] = redo / state.iterations();
    state.counters["load"] = machineLoad();
}

// Replacing k of the 10^5 entities by moved copies through the document's
// one-step replacement (which rebuilds the index packed once k reaches an
// eighth of it) against removing and adding them entry by entry
// ("vsSingle" is the one-step time divided by the entry-by-entry time).
void BM_ReplaceSome(benchmark::State &state)
{
    fill();
    const int k = int(state.range(0));
    double total = 0.0, reference = 0.0;
    for (auto _ : state) {
        const KEntityList part = doc()->entities().mid(0, k);
        KEntityList moved, back;
        moved.reserve(k);
        for (const KEntityHandle &e : part)
            moved.append(e->translated(1.0, 0));
        auto start = Clock::now();
        doc()->replaceEntities(part, moved, true);
        const double ms = msSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);

        back.reserve(k);
        for (const KEntityHandle &e : moved)
            back.append(e->translated(-1.0, 0));
        start = Clock::now();
        for (const KEntityHandle &e : moved)
            doc()->removeEntity(e, true);
        for (const KEntityHandle &e : back)
            doc()->addEntity(e, true);
        reference += msSince(start);
    }
    if (doc()->entityCount() != kCount)
        state.SkipWithError("entities lost");
    state.counters["packed"] = KDocument::bulkRebuildAt(std::size_t(2 * k), std::size_t(kCount)) ? 1 : 0;
    state.counters["vsSingle"] = total / reference;
}

} // namespace

BENCHMARK(BM_DocumentMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SelectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TranslateSelected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UndoTranslate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TranslateUncomputed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceSome)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(6000)
    ->Arg(12500)
    ->Arg(25000);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
