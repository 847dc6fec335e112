// The lead check of a nested sheet: 2000 parts (40 x 20 mm plates with a
// 10 mm hole each, 2 mm apart), every contour compensated by 0.1 mm with
// square corners and given a 1.5 mm line lead-in and lead-out. One run of
// "Sheet" computes every compensated path, every cut path and the clearance
// test of every lead piece against its neighbours, found through a uniform
// grid over the compensated boxes. "SheetInDocument" does the same work on a
// document: the compensated paths registered in its path index, the
// neighbours found by the lead check's own query of that index.
// Goal: the whole sheet under 1 s. The reference in the same run is the
// plain cut paths of the same sheet without compensation or leads
// ("PlainPaths").
//
//   bench_leadcheck --benchmark_counters_tabular=true

#include "document/kdocument.h"
#include "entity/kcutpathnode.h"
#include "entity/kentities.h"
#include "settings/kusersetting.h"

#include "bench_parts.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QtMath>

#include <cmath>
#include <vector>

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25; // 1000 plates and 1000 holes

struct Grid
{
    double cell = 50.0;
    QHash<QPair<int, int>, KEntityList> cells;
    QHash<const KEntity *, QRectF> boxes;

    void add(const KEntityHandle &e, const QRectF &box)
    {
        boxes.insert(e.data(), box);
        for (int i = int(std::floor(box.left() / cell)); i <= int(std::floor(box.right() / cell)); ++i)
            for (int j = int(std::floor(box.top() / cell)); j <= int(std::floor(box.bottom() / cell)); ++j)
                cells[qMakePair(i, j)].append(e);
    }
    KEntityList query(const QRectF &box) const
    {
        KEntityList hits;
        for (int i = int(std::floor(box.left() / cell)); i <= int(std::floor(box.right() / cell)); ++i)
            for (int j = int(std::floor(box.top() / cell)); j <= int(std::floor(box.bottom() / cell)); ++j)
                for (const KEntityHandle &e : cells.value(qMakePair(i, j)))
                    if (!hits.contains(e) && boxes.value(e.data()).intersects(box))
                        hits.append(e);
        return hits;
    }
};

KEntityList makeSheet(bool withCraft)
{
    KEntityList sheet = makeBenchPlatesAndHoles(kColumns, kRows);
    if (!withCraft)
        return sheet;
    for (const KEntityHandle &e : sheet) {
        CompensateCraftInfo cs;
        cs.l = e->testState(KEntity::NegativeState) ? -0.1 : 0.1;
        e->setCompensate(true, cs);
        LeadCraftInfo lead;
        lead.t = 1;
        lead.a = M_PI_2;
        lead.ll = 1.5;
        e->setLead(true, lead, lead, false);
    }
    return sheet;
}

void Sheet(benchmark::State &state)
{
    KUserSetting::instance()->setStartPointType(1);
    int failing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const KEntityList sheet = makeSheet(true);
        state.ResumeTiming();
        std::vector<KCutPath> compensated(size_t(sheet.size()));
        Grid grid;
        for (int i = 0; i < sheet.size(); ++i) {
            compensated[size_t(i)] = sheet[i]->compensatedContour(0.05);
            sheet[i]->craft.insert(QStringLiteral("compensateCutPath"),
                                   QVariant::fromValue(static_cast<void *>(&compensated[size_t(i)])));
            grid.add(sheet[i], compensated[size_t(i)].boundingRect());
        }
        const KCutPathNode::NeighbourQuery previous = KCutPathNode::setNeighbourQuery(
            [&grid](const QRectF &box, const KEntity *) { return grid.query(box); });
        failing = 0;
        for (const KEntityHandle &e : sheet)
            failing += e->invalidLeadPaths(false).size();
        KCutPathNode::setNeighbourQuery(previous);
        benchmark::DoNotOptimize(failing);
    }
    state.counters["parts"] = double(kRows * kColumns * 2);
    state.counters["failing"] = failing;
}

void SheetInDocument(benchmark::State &state)
{
    KUserSetting::instance()->setStartPointType(1);
    const QString key = QStringLiteral("compensateCutPath");
    int failing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const KEntityList sheet = makeSheet(true);
        KDocument document;
        document.addEntities(sheet, false);
        state.ResumeTiming();
        std::vector<KCutPath> compensated(size_t(sheet.size()));
        size_t next = 0;
        document.rebuildPathIndexWith(
            [&](const KEntityHandle &e) {
                KCutPath &path = compensated[next++];
                path = e->compensatedContour(0.05);
                e->craft.insert(key, QVariant::fromValue(static_cast<void *>(&path)));
                return entityBox(path.boundingRect());
            },
            sheet);
        failing = 0;
        for (const KEntityHandle &e : sheet)
            failing += e->invalidLeadPaths(false).size();
        for (const KEntityHandle &e : sheet)
            e->craft.remove(key);
        benchmark::DoNotOptimize(failing);
    }
    state.counters["parts"] = double(kRows * kColumns * 2);
    state.counters["failing"] = failing;
}

void PlainPaths(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const KEntityList sheet = makeSheet(false);
        state.ResumeTiming();
        size_t edges = 0;
        for (const KEntityHandle &e : sheet)
            edges += size_t(e->cutPath().size());
        benchmark::DoNotOptimize(edges);
    }
}

} // namespace

BENCHMARK(Sheet)->Unit(benchmark::kMillisecond);
BENCHMARK(SheetInDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPaths)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
