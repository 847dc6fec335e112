// DXF import against a bare dxflib parse of the same file.
//
//   cmake --build <build> --target bench_dxf
//   <build>/bin/bench_dxf --benchmark_counters_tabular=true
//
// The file: 10^5 lines, 10^4 arcs and 10^3 clamped cubic splines of 8
// control points on 19 layers (about 1.1 * 10^5 entities). BareParse is
// dxflib reading it into an adapter that does nothing; Import is the whole
// DXF import of the program from the same bytes (group screen, parse,
// entities, spline conversion, layer numbering, spatial index); Open adds
// reading the file and the encoding detection. Each reports the peak
// resident memory it adds (the kernel's high-water mark is reset first).
// Goal: Import <= 1.5 x BareParse, 10^5 entities under 1 s.
// QuickOpen is the quick import of the same file (recording reader, record
// conversion, centring, index); its counter quick_over_open is its time over
// that of the normal open, both timed in this run.

#include "document/kdocument.h"
#include "document/kdxfimport.h"
#include "entity/kentity.h"

#include <benchmark/benchmark.h>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string number(double v)
{
    std::ostringstream s;
    s.precision(12);
    s << v;
    return s.str();
}

// The mixed drawing at a scale: 10^5 lines, 10^4 arcs and 10^3 splines
// times tenths / 10.
QByteArray mixedDrawing(int tenths)
{
    std::string out = "0\nSECTION\n2\nENTITIES\n";
    auto pair = [&out](int code, const std::string &value) {
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    };
    for (int i = 0; i < 10000 * tenths; ++i) {
        const double x = (i % 300) * 10.0, y = (i / 300) * 10.0;
        pair(0, "LINE");
        pair(8, "L" + std::to_string(i % 10));
        pair(10, number(x));
        pair(20, number(y));
        pair(11, number(x + 6.25));
        pair(21, number(y + 3.5));
    }
    for (int i = 0; i < 1000 * tenths; ++i) {
        pair(0, "ARC");
        pair(8, "A" + std::to_string(i % 5));
        pair(10, number((i % 100) * 20.0));
        pair(20, number(-(i / 100) * 20.0));
        pair(40, number(5.0 + (i % 7)));
        pair(50, number(i % 360));
        pair(51, number((i * 7) % 360));
    }
    for (int i = 0; i < 100 * tenths; ++i) {
        pair(0, "SPLINE");
        pair(8, "S" + std::to_string(i % 4));
        pair(70, "8");
        pair(71, "3");
        pair(72, "12");
        pair(73, "8");
        for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 5.0, 5.0, 5.0})
            pair(40, number(k));
        for (int c = 0; c < 8; ++c) {
            pair(10, number(c * 3.0 + (i % 50) * 30.0));
            pair(20, number(((c * 5) % 7) + (i / 50) * 30.0 + 5000.0));
        }
    }
    out += "0\nENDSEC\n0\nEOF\n";
    return QByteArray::fromStdString(out);
}

// A drawing of n entities, either the easy mix above (90 % lines, 9 % arcs,
// 1 % cubic splines) or one with splines of every kind a CAD program writes:
// of each 100 entities 84 lines, 9 arcs, 3 clamped cubic splines of 8
// control points, 2 rational cubic splines (weights 0.5 to 2, as conics
// come) and 2 splines of degree 5 (10 control points).
QByteArray drawingOf(int n, bool splines)
{
    std::string out = "0\nSECTION\n2\nENTITIES\n";
    auto pair = [&out](int code, const std::string &value) {
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    };
    auto spline = [&](int i, int degree, int points, bool rational) {
        const int knots = points + degree + 1;
        pair(0, "SPLINE");
        pair(8, "S" + std::to_string(i % 4));
        pair(70, rational ? "12" : "8");
        pair(71, std::to_string(degree));
        pair(72, std::to_string(knots));
        pair(73, std::to_string(points));
        for (int k = 0; k < knots; ++k)
            pair(40, number(std::min(std::max(k - degree, 0), points - degree)));
        const double x0 = (i % 50) * 30.0, y0 = (i / 50) * 30.0 + 5000.0;
        for (int c = 0; c < points; ++c) {
            pair(10, number(x0 + c * 3.0));
            pair(20, number(y0 + ((c * 5) % 7)));
            if (rational)
                pair(41, number(c % 3 == 1 ? 2.0 : c % 3 == 2 ? 0.5 : 1.0));
        }
    };
    for (int i = 0; i < n; ++i) {
        const int j = i % 100;
        const int kind = splines ? (j < 84 ? 0 : j < 93 ? 6 : j < 96 ? 7 : j < 98 ? 8 : 9)
                                 : (j < 90 ? 0 : j < 99 ? 6 : 7);
        const int k = i / 7;
        if (kind < 6) {
            const double x = (i % 300) * 10.0, y = (i / 300) * 10.0;
            pair(0, "LINE");
            pair(8, "L" + std::to_string(i % 10));
            pair(10, number(x));
            pair(20, number(y));
            pair(11, number(x + 6.25));
            pair(21, number(y + 3.5));
        } else if (kind == 6) {
            pair(0, "ARC");
            pair(8, "A" + std::to_string(k % 5));
            pair(10, number((k % 100) * 20.0));
            pair(20, number(-(k / 100) * 20.0));
            pair(40, number(5.0 + (k % 7)));
            pair(50, number(k % 360));
            pair(51, number((k * 7) % 360));
        } else if (kind == 7) {
            spline(k, 3, 8, false);
        } else if (kind == 8) {
            spline(k, 3, 8, true);
        } else {
            spline(k, 5, 10, false);
        }
    }
    out += "0\nENDSEC\n0\nEOF\n";
    return QByteArray::fromStdString(out);
}

const QByteArray &drawing()
{
    static const QByteArray content = mixedDrawing(10);
    return content;
}

long statusKb(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size() + 1));
    return 0;
}

// A digest of the imported drawing: every entity's kind, layer, order,
// extents and parameters and every edge of its chain, bit for bit, so that
// two builds can be compared on the same file.
quint64 drawingDigest(const KDocument &document)
{
    quint64 h = 1469598103934665603ull;
    auto mix = [&h](quint64 v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    auto mixDouble = [&mix](double d) {
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        mix(bits);
    };
    for (const KEntityHandle &e : document.entities()) {
        mix(quint64(e->type()));
        mix(quint64(e->state));
        mix(quint64(e->order));
        for (double v : {e->minX, e->minY, e->maxX, e->maxY})
            mixDouble(v);
        for (double v : e->params())
            mixDouble(v);
        for (const KEdge &edge : e->edgeChain.edges) {
            mix(edge.flags());
            for (double v : {edge.x1(), edge.y1(), edge.x2(), edge.y2(), edge.sweep()})
                mixDouble(v);
        }
    }
    return h;
}

double loadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0.0;
    file >> load;
    return load;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// run() is timed; done() (the drawing thrown away again) is not.
template <typename Run, typename Done>
void measured(benchmark::State &state, Run run, Done done)
{
    drawing(); // built before the first measured run
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const long before = statusKb("VmRSS");
        state.ResumeTiming();
        run();
        state.PauseTiming();
        peakKb = std::max(peakKb, statusKb("VmHWM") - before);
        done();
        state.ResumeTiming();
    }
    state.counters["peak_added_MB"] = double(peakKb) / 1024.0;
    state.counters["file_MB"] = double(drawing().size()) / (1024.0 * 1024.0);
}

// The drawing as a file in dir; its path.
QString writtenDrawing(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("bench.dxf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(drawing());
    return path;
}

void BM_BareParse(benchmark::State &state)
{
    measured(
        state,
        [] {
            DL_CreationAdapter empty;
            std::istringstream stream(drawing().toStdString());
            DL_Dxf().in(stream, &empty);
        },
        [] {});
}

void BM_Import(benchmark::State &state)
{
    int entities = 0;
    KDocument document;
    measured(
        state,
        [&] {
            KDxfImport importer;
            importer.setCodec("UTF-8");
            importer.readContent(drawing());
            importer.addToDocument(&document, true);
            entities = document.entityCount();
        },
        [&] { document.clear(false); });
    state.counters["entities"] = entities;
}

void BM_Open(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writtenDrawing(dir);
    int entities = 0;
    KDocument document;
    measured(
        state,
        [&] {
            document.open(path, true, false);
            entities = document.entityCount();
        },
        [&] { document.clear(false); });
    state.counters["entities"] = entities;
}

void BM_QuickOpen(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writtenDrawing(dir);
    KDocument document;
    // The reference: the normal open of the same file, best of three.
    qint64 normalNs = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        document.open(path, true, false);
        const qint64 ns = timer.nsecsElapsed();
        normalNs = i == 0 ? ns : std::min(normalNs, ns);
        document.clear(false);
    }
    int entities = 0;
    qint64 quickNs = 0;
    measured(
        state,
        [&] {
            QElapsedTimer timer;
            timer.start();
            document.openDxfQuick(path, true);
            const qint64 ns = timer.nsecsElapsed();
            quickNs = quickNs == 0 ? ns : std::min(quickNs, ns);
            entities = document.entityCount();
        },
        [&] { document.clear(false); });
    state.counters["entities"] = entities;
    state.counters["quick_over_open"] = normalNs > 0 ? double(quickNs) / double(normalNs) : 0.0;
}

// The import against the bare parse of the same bytes for range(0)
// entities of the easy mix (range(1) 0) or of the mix with splines (1),
// the two timed one after the other in every iteration, the pair's order
// swapped every iteration; the counters are the medians and the median of
// the pairs' ratios.
void BM_ImportOverBareParse(benchmark::State &state)
{
    const QByteArray content = drawingOf(int(state.range(0)), state.range(1) != 0);
    // Small files are read several times over in each timed run.
    const int repeats = std::max(1, 20000 / int(state.range(0)));
    std::vector<double> bare, import, ratio;
    int entities = 0;
    auto bareParse = [&] {
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < repeats; ++r) {
            DL_CreationAdapter empty;
            std::istringstream stream(content.toStdString());
            DL_Dxf().in(stream, &empty);
        }
        return timer.nsecsElapsed() / 1e6 / repeats;
    };
    for (auto _ : state) {
        const bool bareFirst = bare.size() % 2 == 0;
        double bareMs = bareFirst ? bareParse() : 0.0;
        double importMs = 0.0;
        KDocument document;
        for (int r = 0; r < repeats; ++r) {
            if (r > 0) {
                state.PauseTiming();
                document.clear(false);
                state.ResumeTiming();
            }
            QElapsedTimer timer;
            timer.start();
            {
                KDxfImport importer;
                importer.setCodec("UTF-8");
                importer.readContent(content);
                importer.addToDocument(&document, true);
            }
            importMs += timer.nsecsElapsed() / 1e6 / repeats;
            entities = document.entityCount();
        }
        if (bare.empty()) {
            std::printf("digest %d/%d %016llx\n", int(state.range(0)), int(state.range(1)),
                        (unsigned long long)drawingDigest(document));
            std::fflush(stdout);
        }
        state.PauseTiming();
        document.clear(false);
        state.ResumeTiming();
        if (!bareFirst)
            bareMs = bareParse();
        bare.push_back(bareMs);
        import.push_back(importMs);
        ratio.push_back(bareMs > 0 ? importMs / bareMs : 0.0);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["entities"] = entities;
    state.counters["bare_ms"] = median(bare);
    state.counters["import_ms"] = median(import);
    state.counters["import_over_bare"] = median(ratio);
    state.counters["load"] = loadAverage();
}

} // namespace

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QuickOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
// Iterations enough for a median of many pairs at the small sizes.
BENCHMARK(BM_ImportOverBareParse)
    ->Args({100, 0})->Args({1000, 0})->Args({10000, 0})->Args({100000, 0})
    ->Args({100, 1})->Args({1000, 1})->Args({10000, 1})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

BENCHMARK_MAIN();
