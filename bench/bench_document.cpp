// The drawing document and the job file.
//
//   cmake --build <build> --target bench_document
//   <build>/bin/bench_document --benchmark_counters_tabular=true
//
// Document: adding 10^4, 10^5 and 10^6 entities one by one and in bulk,
// querying a 5-pixel box (at a zoom of one pixel per millimetre) against a
// linear scan of the same entities as the reference, and clearing.
// Job file: saving and opening a job of 10^5 mixed entities (lines, closed
// polylines with arcs, circles, arcs and splines) with the time against the
// goal of one second each, the file size and the peak resident memory the
// operation adds (the kernel's high-water mark is reset before each run).

#include "document/kdocument.h"
#include "document/kjobfile.h"
#include "entity/kentities.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

namespace {

// Entity i of a drawing of n: placed on a square grid of 10 mm cells.
KEntityHandle makeGridEntity(int i, int n, bool mixed)
{
    // The side is rounded up so that n entities fit in the square. For n = 100000 it is 317, and
    // entity 1000 lands in column 49, row 3, at x = 490, y = 30.
    const int side = int(std::ceil(std::sqrt(double(n))));
    const double x = (i % side) * 10.0;
    const double y = (i / side) * 10.0;
    // Each line spans 6 x 3 mm of its 10 mm cell, so the extents of neighbours never touch and the
    // hits of a box query stay predictable.
    if (!mixed)
        return makeEntity<KEntityLine>(x, y, x + 6.0, y + 3.0);
    switch (i % 5) {
    case 0:
        return makeEntity<KEntityLine>(x, y, x + 6.0, y + 3.0);
    case 1:
        // The last vertex repeats the first, which closes the contour.
        return makeEntity<KEntityPolyline>(
            QList<KBulgeVertex>{{x, y, 0}, {x + 6, y, 0.4}, {x + 7, y + 4, 0}, {x + 2, y + 6, -0.3}, {x, y, 0}});
    case 2:
        // Only i = 2, 7, 12, 17 and so on arrive here, so the parity test alternates the flag from
        // one circle to the next.
        return makeEntity<KEntityCircle>(x + 4, y + 4, 3.0, 0.0, i % 2 == 0);
    case 3:
        return makeEntity<KEntityArc>(x + 4, y + 4, 3.5, 0.3, 2.6);
    default: {
        QPainterPath p;
        p.moveTo(x, y);
        p.cubicTo(x + 2, y - 1, x + 5, y + 4, x + 8, y + 2);
        return makeEntity<KEntitySpline>(p);
    }
    }
}

// One prepared entity list per size, built once.
const KEntityList &gridEntities(int n, bool mixed = false)
{
    // The lists live until the process ends, and a std::map does not move its values on insertion,
    // so a returned reference stays valid when another size is built later. The documents of all
    // benchmarks are filled with these same handles.
    static std::map<std::pair<int, bool>, KEntityList> lists;
    KEntityList &list = lists[{n, mixed}];
    if (list.isEmpty()) {
        list.reserve(n);
        for (int i = 0; i < n; ++i) {
            list.append(makeGridEntity(i, n, mixed));
            // The numbers fall from n to 1 along the list, so entities are added in the reverse of
            // their order numbers.
            list.last()->order = n - i;
        }
    }
    return list;
}

// Returns the number after the field name, which the kernel gives in kB; stol skips the blanks
// before it and stops at the unit. The result is 0 when the field is not found or the file cannot
// be opened.
long statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void resetPeak()
{
    // The temporary stream is flushed and closed at the end of this statement, so the reset has
    // been requested before the caller takes its first reading. A failed write goes unreported.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_AddOneByOne(benchmark::State &state)
{
    const KEntityList &entities = gridEntities(int(state.range(0)));
    for (auto _ : state) {
        KDocument doc;
        for (const KEntityHandle &e : entities)
            doc.addEntity(e, false);
        benchmark::DoNotOptimize(doc.entityCount());
        state.PauseTiming();
        // The document is emptied while the clock stands, because its destructor runs at the end
        // of the loop body, after timing has resumed.
        doc.clear(false);
        state.ResumeTiming();
    }
    // The inverted rate is time divided by entities times iterations, in seconds. At 20 ms for
    // 100000 entities it is 2e-7, which the console shows as 200n.
    state.counters["ns_per_entity"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddBulk(benchmark::State &state)
{
    const KEntityList &entities = gridEntities(int(state.range(0)));
    for (auto _ : state) {
        KDocument doc;
        doc.addEntities(entities, false);
        benchmark::DoNotOptimize(doc.entityCount());
        state.PauseTiming();
        doc.clear(false);
        state.ResumeTiming();
    }
    state.counters["ns_per_entity"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One document serves all iterations: each untimed refill relies on the timed clear before it
// having left the document empty. Bulk selects the way of filling, so clearing is measured after
// both.
template <bool Bulk>
void BM_Clear(benchmark::State &state)
{
    const KEntityList &entities = gridEntities(int(state.range(0)));
    KDocument doc;
    for (auto _ : state) {
        state.PauseTiming();
        if (Bulk)
            doc.addEntities(entities, false);
        else
            for (const KEntityHandle &e : entities)
                doc.addEntity(e, false);
        state.ResumeTiming();
        doc.clear(false);
    }
}

// Query centres spread over the drawing.
QVector<QPointF> queryCentres(int n)
{
    // This must match the grid of makeGridEntity, or centres would fall outside the drawing. For n
    // = 10000 both are 1000 mm wide.
    const double extent = std::ceil(std::sqrt(double(n))) * 10.0;
    // The fixed seed gives the indexed query and the linear scan the same sequence of boxes.
    QRandomGenerator rng(5);
    QVector<QPointF> centres(1024);
    for (QPointF &c : centres)
        c = QPointF(rng.bounded(extent), rng.bounded(extent));
    return centres;
}

template <bool Bulk>
void BM_Query5px(benchmark::State &state)
{
    const int n = int(state.range(0));
    KDocument doc;
    if (Bulk)
        doc.addEntities(gridEntities(n), false);
    else
        for (const KEntityHandle &e : gridEntities(n))
            doc.addEntity(e, false);
    const QVector<QPointF> centres = queryCentres(n);
    int k = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        // The mask wraps the counter over the 1024 centres, so their number must stay a power of
        // two equal to the mask plus one.
        const QPointF c = centres[k++ & 1023];
        const auto found = doc.queryEntities(QRectF(c.x() - 2.5, c.y() - 2.5, 5.0, 5.0));
        hits += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits_per_query"] = double(hits) / double(state.iterations());
}

// Reference: the same boxes found by a scan of every entity's extents.
void BM_Query5pxLinearScan(benchmark::State &state)
{
    const int n = int(state.range(0));
    const KEntityList &entities = gridEntities(n);
    const QVector<QPointF> centres = queryCentres(n);
    int k = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        const QPointF c = centres[k++ & 1023];
        const double x0 = c.x() - 2.5, y0 = c.y() - 2.5, x1 = c.x() + 2.5, y1 = c.y() + 2.5;
        std::vector<KEntityHandle> found;
        // Touching extents count as a hit. A 6 x 3 mm line meets a 5 mm box for centres within an
        // 11 x 8 mm area of its 100 mm² cell, so about 0.88 hits per query are expected, slightly
        // fewer because of the drawing's border.
        for (const KEntityHandle &e : entities)
            if (e->minX <= x1 && e->maxX >= x0 && e->minY <= y1 && e->maxY >= y0)
                found.push_back(e);
        hits += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits_per_query"] = double(hits) / double(state.iterations());
}

QString jobPath()
{
    // The directory is made on the first call and removed with the job file at exit, so every call
    // yields the same path and each save overwrites the last.
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("bench.vxc"));
}

void BM_SaveJob(benchmark::State &state)
{
    const int n = int(state.range(0));
    KDocument doc;
    doc.addEntities(gridEntities(n, true), false);
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        // Read after the reset, so that the peak minus this value is only what the operation adds:
        // 200000 kB before and a peak of 251200 kB give 50 MB.
        const long before = statusKb("VmRSS");
        state.ResumeTiming();
        if (!doc.writeJobFile(jobPath()))
            state.SkipWithError("save failed");
        state.PauseTiming();
        // The largest growth of all iterations is kept, not the mean.
        peakKb = std::max(peakKb, statusKb("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["peak_added_MB"] = double(peakKb) / 1024.0;
    state.counters["file_MB"] = double(QFile(jobPath()).size()) / (1024.0 * 1024.0);
    state.counters["entities"] = double(n);
}

void BM_OpenJob(benchmark::State &state)
{
    const int n = int(state.range(0));
    {
        // The file is written here so that this benchmark can run without BM_SaveJob, and the
        // scope destroys the writing document before memory is measured.
        KDocument doc;
        doc.addEntities(gridEntities(n, true), false);
        doc.writeJobFile(jobPath());
    }
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KDocument doc;
        resetPeak();
        const long before = statusKb("VmRSS");
        state.ResumeTiming();
        // The entity count is checked too, so a read that reports success but yields a different
        // number of entities is not taken for a valid timing.
        if (!doc.readJobFile(jobPath(), true, false) || doc.entityCount() != n)
            state.SkipWithError("open failed");
        state.PauseTiming();
        peakKb = std::max(peakKb, statusKb("VmHWM") - before);
        doc.clear(false);
        state.ResumeTiming();
    }
    state.counters["peak_added_MB"] = double(peakKb) / 1024.0;
    state.counters["entities"] = double(n);
}

} // namespace

BENCHMARK(BM_AddOneByOne)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddBulk)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Query5px, false)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_Query5px, true)->Arg(10000)->Arg(100000)->Arg(1000000);
// This scan reports microseconds, while BM_Query5px keeps the default of nanoseconds; convert
// before comparing the two.
BENCHMARK(BM_Query5pxLinearScan)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Clear, false)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Clear, true)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJob)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenJob)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The generated main creates no Qt application object, so whatever is measured here has to work
// without one.
BENCHMARK_MAIN();
