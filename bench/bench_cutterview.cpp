// One 20 ms frame of the cutter view while a job runs, with 10^4, 10^5 and 10^6 travelled
// points already on it and 50 new points since the last frame, on a 1920 x 1080 image.
//
//   cmake --build <build> --target bench_cutterview
//   QT_QPA_PLATFORM=offscreen <build>/bin/bench_cutterview --benchmark_counters_tabular=true
//
// The reference in the same run is the plain frame: the whole travelled polyline handed to
// QPainter at every paint. "vsPlain" is the view's frame time divided by the reference's,
// "vsGoal16ms" the view's time divided by 16 ms.

#include "kcutterview.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <map>

namespace {
const QSize kFrame(1920, 1080);
const KCutterView::Transform kView{0.6, QPointF(40, 1040)};
constexpr int kNewPerFrame = 50;

// A head walking rows of small circles over a 3 x 1.5 m sheet, 0.2 mm apart.
QPointF headAt(long i)
{
    const long perCircle = 300;
    const long circle = i / perCircle;
    const double a = 2 * M_PI * double(i % perCircle) / perCircle;
    const double cx = 20 + 30 * double(circle % 100), cy = 20 + 30 * double((circle / 100) % 50);
    return QPointF(cx + 10 * std::cos(a), cy + 10 * std::sin(a));
}

std::map<long, double> g_plainMs;

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PlainFrame(benchmark::State &state)
{
    const long n = state.range(0);
    QVector<QPointF> pts;
    pts.reserve(int(n + 1000000));
    for (long i = 0; i < n; ++i)
        pts.append(QPointF(kView.factor * headAt(i).x() + kView.offset.x(), kView.offset.y() - kView.factor * headAt(i).y()));
    QImage img(kFrame, QImage::Format_ARGB32_Premultiplied);
    long next = n;
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        for (int k = 0; k < kNewPerFrame; ++k, ++next)
            pts.append(QPointF(kView.factor * headAt(next).x() + kView.offset.x(),
                               kView.offset.y() - kView.factor * headAt(next).y()));
        const auto t0 = std::chrono::steady_clock::now();
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setPen(QPen(Qt::yellow, 2));
        p.drawPolyline(pts.constData(), pts.size());
        p.end();
        total += msSince(t0);
        ++frames;
    }
    g_plainMs[n] = total / double(frames);
    state.counters["frameMs"] = total / double(frames);
}

void BM_CutterViewFrame(benchmark::State &state)
{
    const long n = state.range(0);
    KCutterView view([] { return kView; });
    for (long i = 0; i < n; ++i)
        view.appendCuttedPath(headAt(i), true);
    QImage img(kFrame, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&img); // the first frame fills the cache
        view.paintTo(&p, kFrame);
    }
    long next = n;
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        for (int k = 0; k < kNewPerFrame; ++k, ++next)
            view.appendCuttedPath(headAt(next), true);
        const auto t0 = std::chrono::steady_clock::now();
        img.fill(Qt::transparent);
        QPainter p(&img);
        view.paintTo(&p, kFrame);
        p.end();
        total += msSince(t0);
        ++frames;
    }
    const double ms = total / double(frames);
    state.counters["frameMs"] = ms;
    if (g_plainMs.count(n))
        state.counters["vsPlain"] = ms / g_plainMs[n];
    state.counters["vsGoal16ms"] = ms / 16.0;
}

// The frame after a zoom: the whole path is drawn again into the cache.
void BM_CutterViewAfterZoom(benchmark::State &state)
{
    const long n = state.range(0);
    double factor = kView.factor;
    KCutterView view([&] { return KCutterView::Transform{factor, kView.offset}; });
    for (long i = 0; i < n; ++i)
        view.appendCuttedPath(headAt(i), true);
    QImage img(kFrame, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        factor = factor == kView.factor ? kView.factor * 1.1 : kView.factor;
        const auto t0 = std::chrono::steady_clock::now();
        img.fill(Qt::transparent);
        QPainter p(&img);
        view.paintTo(&p, kFrame);
        p.end();
        total += msSince(t0);
        ++frames;
    }
    const double ms = total / double(frames);
    state.counters["frameMs"] = ms;
    if (g_plainMs.count(n))
        state.counters["vsPlain"] = ms / g_plainMs[n];
}
} // namespace

BENCHMARK(BM_PlainFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CutterViewFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_CutterViewAfterZoom)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
