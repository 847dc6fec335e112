// The motion buffer and the cut-path queue:
//  - streaming a long PC-interpolated program (10^4 .. 10^6 pending lines)
//    in the job's pattern (3001 lines, then 1001 per poll), against the same
//    streaming with the superseded-line scan run over the whole pending
//    program at every commit (the reference); counter "x_reference";
//  - making the cut units of 10^3 and 10^4 contours of 20 edges, against
//    computing their cut paths alone (the reference); counter "x_paths";
//  - card-interpolated program lines per metre of contour, against the lines
//    the arcs would take without thinning (counter "x_unthinned").
//
// Run: bench_motorbuffer [--benchmark_filter=...] --benchmark_counters_tabular=true

#include "entity/kentitycircle.h"
#include "entity/kentitypolyline.h"
#include "geometry/kcurvehelpers.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotorbuffer.h"
#include "kusersetting.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Stands in for the card connection: a command ending in "PR" gets a fixed status string, every
// other command gets "OK", and sent lines and warnings are dropped. The benchmarks therefore run
// without a card and without waiting for one.
KMotorBufferLink silentLink()
{
    KMotorBufferLink l;
    l.getResponse = [](const QString &cmd) {
        return cmd.endsWith(QLatin1String("PR")) ? QStringLiteral("0,I,0,0") : QStringLiteral("OK");
    };
    l.sendLine = [](const QString &) {};
    l.warn = [](const QString &, int) {};
    return l;
}

// A PC-interpolated program: micro-steps along a spiral, a laser switch and
// a speed line now and then.
QStringList microProgram(int n)
{
    // A spiral of radius 100 whose centre drifts 1 in x per 1000 steps; one turn takes about 6283
    // steps.
    QStringList lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.001;
        // Tested before the 997 case, so step 0, which divides by both, gives the speed lines. The
        // two follow each other with no motion between them.
        if (i % 5000 == 0)
            lines << QStringLiteral("G06D100.000000") << QStringLiteral("G06D120.000000");
        else if (i % 997 == 0)
            lines << QStringLiteral("M2");
        else
            lines << QString::asprintf("G30X%.3fY%.3f", 100 * std::cos(a) + a, 100 * std::sin(a));
    }
    // Every 5000th step adds two lines, so the list overshoots: n = 10000 makes 10002 lines. The
    // cut restores exactly n.
    lines = lines.mid(0, n);
    return lines;
}

// The reference: the same packets, the scan over the whole pending program
// at every commit.
qint64 streamWholeScan(QStringList program)
{
    // Works on its own copy of the program, which it empties. The character total is returned so
    // that the caller has a result to keep alive.
    qint64 chars = 0;
    int count = 3000;
    while (!program.isEmpty()) {
        // Start index 0 makes each commit scan all that is still pending. If nothing is removed,
        // 10000 lines take 8 scans: 3001 lines, then 7 commits of up to 1001.
        KMotorBuffer::removeSupersededLines(program, 0);
        QString packet = QStringLiteral("$");
        int c = count;
        while (!program.isEmpty()) {
            packet += program.takeFirst();
            packet += QLatin1Char('|');
            if (packet.size() > 1300) {
                chars += packet.size();
                packet = QStringLiteral("$");
            }
            // Tested after a line is taken, so a count of 3000 moves 3001 lines and 1000 moves
            // 1001.
            if (c <= 0)
                break;
            --c;
        }
        chars += packet.size();
        count = 1000;
    }
    return chars;
}

// Seconds per program size, indexed by the benchmark's second argument. The whole-scan run fills a
// slot and the incremental run reads it; 0 means the reference has not run.
double g_streamReferenceSeconds[8] = {};

void BM_StreamWholeScan(benchmark::State &state)
{
    const QStringList program = microProgram(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(streamWholeScan(program));
        g_streamReferenceSeconds[state.range(1)] = t.nsecsElapsed() * 1e-9;
    }
    state.counters["lines"] = double(program.size());
}

void BM_StreamIncremental(benchmark::State &state)
{
    // The same program as the reference, fed through the buffer's own append calls. Filling
    // happens with the timing paused, so the figures cover the commits alone.
    const QStringList program = microProgram(int(state.range(0)));
    std::unique_ptr<KMotorBuffer> b(KMotorBuffer::create(0, silentLink()));
    b->openBuffer();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b->closeBuffer();
        b->openBuffer();
        b->resetUnitState();
        for (int i = 0; i < program.size(); ++i) {
            const QString &l = program.at(i);
            // Both "G06D" and "G30X" are four characters, hence the offset 4. Adding the index
            // makes the speeds differ: 100 and 121 at the start, then 5101 and 5122 at indexes
            // 5001 and 5002.
            if (l.startsWith(QLatin1String("G06")))
                b->setSpeed(l.mid(4).toDouble() + i); // a setting line: goes through the card at once
            else if (l == QLatin1String("M2"))
                b->appendM2(-1);
            else
                b->appendMicroStepTo(l.mid(4, l.indexOf(QLatin1Char('Y')) - 4).toDouble(),
                                     l.mid(l.indexOf(QLatin1Char('Y')) + 1).toDouble());
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // The same counts as the reference: 3000 first, then 1000 until nothing is pending. The
        // loop relies on each commit shrinking the pending count.
        b->commitProgram(3000);
        while (b->pendingLineCount() > 0)
            b->commitProgram(1000);
        seconds = t.nsecsElapsed() * 1e-9;
    }
    state.counters["lines"] = double(program.size());
    const double ref = g_streamReferenceSeconds[state.range(1)];
    // Left out when a filter skipped the reference. Above 1 means the incremental commit is
    // faster.
    if (ref > 0 && seconds > 0)
        state.counters["x_reference"] = ref / seconds;
}

// Registered ahead of the incremental benchmark so that its times are there to compare with. The
// second argument is the slot and must match between the two registrations.
BENCHMARK(BM_StreamWholeScan)->Args({10000, 0})->Args({100000, 1})->Args({1000000, 2})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamIncremental)->Args({10000, 0})->Args({100000, 1})->Args({1000000, 2})->Iterations(1)->Unit(benchmark::kMillisecond);

// Contours of 20 edges (closed 19-gons with one arc), spread over a sheet.
QList<KEntityHandle> contours(int n)
{
    QList<KEntityHandle> out;
    for (int k = 0; k < n; ++k) {
        // A grid of 100 per row at pitch 30, so contours of radius 10 stay apart. Contour 250 is
        // centred at (1500, 60).
        const double cx = (k % 100) * 30.0, cy = (k / 100) * 30.0;
        QList<KBulgeVertex> v;
        // 21 vertices, the last equal to the first through i % 20, close the ring with 20 edges.
        for (int i = 0; i <= 20; ++i) {
            const double a = 2 * M_PI * (i % 20) / 20.0;
            KBulgeVertex b;
            b.x = cx + 10 * std::cos(a);
            b.y = cy + 10 * std::sin(a);
            b.bulge = i == 3 ? 0.2 : 0.0;
            v << b;
        }
        KEntityHandle e = makeEntity<KEntityPolyline>(v);
        e->setLayer(1, false);
        out << e;
    }
    return out;
}

// Cut-path seconds per contour count, shared by slot in the same way as the streaming times.
double g_pathSeconds[4] = {};

void BM_CutPathsOnly(benchmark::State &state)
{
    const QList<KEntityHandle> list = contours(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (const KEntityHandle &e : list)
            benchmark::DoNotOptimize(e->computeCutPath(0.01).size());
        g_pathSeconds[state.range(1)] = t.nsecsElapsed() * 1e-9;
    }
    state.counters["contours"] = double(list.size());
}

void BM_CutUnits(benchmark::State &state)
{
    const QList<KEntityHandle> list = contours(int(state.range(0)));
    // The same tolerance as the 0.01 passed to computeCutPath in the reference; change both
    // together or x_paths compares different work.
    KUserSetting::instance()->setSplineToPolylineTol(0.01);
    KCutPathQuene q;
    double seconds = 0;
    int units = 0;
    for (auto _ : state) {
        q.reset();
        q.setCutData(list, list);
        // Started after the reset and the data hand-over, and read after wait() returns, so
        // x_paths leaves out the setup that the benchmark's own time includes.
        QElapsedTimer t;
        t.start();
        q.startCompute(0);
        q.wait();
        seconds = t.nsecsElapsed() * 1e-9;
        units = q.unitCount();
    }
    state.counters["contours"] = double(list.size());
    state.counters["units"] = units;
    state.counters["seconds"] = seconds;
    if (g_pathSeconds[state.range(1)] > 0)
        state.counters["x_paths"] = seconds / g_pathSeconds[state.range(1)];
}

BENCHMARK(BM_CutPathsOnly)->Args({1000, 0})->Args({10000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutUnits)->Args({1000, 0})->Args({10000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

// Program lines per metre of contour when the card interpolates.
void BM_CardLinesPerMetre(benchmark::State &state)
{
    const int kind = int(state.range(0)); // 0 circles r = 0.5..200, 1 squares, 2 mixed arcs and lines
    std::unique_ptr<KMotorBuffer> b(KMotorBuffer::create(0, silentLink()));
    b->openBuffer();
    // Changes the shared settings object and is not restored afterwards.
    KUserSetting::instance()->setUpperInterpolartion(false);
    QList<KCutPath> paths;
    for (int i = 0; i < 40; ++i) {
        const double r = 0.5 + i * 5.0;
        if (kind == 0) {
            paths << KCutPath{KEdge::makeArc(QPointF(0, 0), r, 0, M_PI), KEdge::makeArc(QPointF(0, 0), r, M_PI, M_PI)};
        } else if (kind == 1) {
            // The side r runs 0.5, 5.5 and so on to 195.5, so the 40 squares total 15.68 m.
            paths << KCutPath{KEdge::makeLine(QPointF(0, 0), QPointF(r, 0)), KEdge::makeLine(QPointF(r, 0), QPointF(r, r)),
                              KEdge::makeLine(QPointF(r, r), QPointF(0, r)), KEdge::makeLine(QPointF(0, r), QPointF(0, 0))};
        } else {
            // The negative sweep takes the half circle clockwise from (0, 0) over the top to (r,
            // 0), where the next line begins.
            paths << KCutPath{KEdge::makeLine(QPointF(-r, 0), QPointF(0, 0)), KEdge::makeArc(QPointF(r / 2, 0), r / 2, M_PI, -M_PI),
                              KEdge::makeLine(QPointF(r, 0), QPointF(r, r))};
        }
    }
    double metres = 0, lines = 0, unthinned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b->closeBuffer();
        b->openBuffer();
        state.ResumeTiming();
        // Cleared on each pass so that the ratios describe one pass.
        metres = lines = unthinned = 0;
        for (const KCutPath &p : paths) {
            CutUnit u(p, 1, 1, true, KEntityHandle(), 0, 0);
            b->resetUnitState();
            b->buildCutPathProgram_downner(p, true, u);
            metres += p.length() / 1000.0;
            // Each arc counts the points of its polygon and each straight edge counts 2, so a
            // square adds 8.
            for (const KEdge &e : p)
                unthinned += e.isArc() ? arcToPolygon(e.centre().x(), e.centre().y(), e.radius(), e.startAngle(),
                                                      e.endAngle(), 0.001)
                                             .size()
                                       : 2;
        }
        // Counts G01 lines after all paths are built; other program lines do not enter the ratios.
        for (const QString &l : b->program())
            lines += l.startsWith(QLatin1String("G01")) ? 1 : 0;
    }
    state.counters["lines_per_m"] = lines / metres;
    state.counters["x_unthinned"] = unthinned / lines;
}
BENCHMARK(BM_CardLinesPerMetre)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Created before the benchmarks run, so it exists for all the Qt code they call.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
