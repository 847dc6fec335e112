// Painting one frame of the drawing view and picking and snapping with the
// pointer, on drawings of 10^4, 10^5 and 3 x 10^5 mixed part outlines
// (closed polylines with arcs, circles, lines, arcs, on a grid).
//
//   cmake --build <build> --target bench_view
//   QT_QPA_PLATFORM=offscreen <build>/bin/bench_view --benchmark_counters_tabular=true
//
// Paint: one frame on a 1920 x 1080 image, the view fitted to the drawing or
// zoomed 10 times about its centre, overlays (start points, order numbers,
// jump lines) off or on. The reference in the same run is the plainest frame
// one can paint: every entity's sampled outline handed to QPainter as one
// polyline, with no spatial query, no cut-path runs and no overlays; the
// counter "vsPlain" is the view's time divided by it, "vsGoal16ms" the time
// divided by the goal of 16 ms for a fitted frame of 10^5 entities.
//
// Frames (BM_Frame), at 10^3, 10^4 and 10^5 entities, each frame timed in
// turn with the plain reference frame of the same view (interleaved, so that
// a change of load hits both alike), on a transparent image as the view's
// item gives it:
//   fitted    the fitted view after the selection of one entity changed
//             and was announced (the kept frame is of no use, the kept
//             samplings are);
//   pan       the fitted view moved by one pixel, back and forth;
//   repaint   the fitted view with nothing changed (a repaint request from
//             an interaction state);
//   fresh     the fitted view with the caches off: every frame drawn afresh
//             (the painting before the caches);
//   edited    the fitted view after one entity was replaced by a copy moved
//             by a tenth of a unit and back (a change of the drawing's
//             content, announced: the view reads its items afresh).
// "vsPlain" is the mean frame over the mean reference frame, "vsGoal" the
// mean frame over its goal (16 ms fitted, 8 ms pan). Run pinned:
//   taskset -c 3 <build>/bin/bench_view --benchmark_filter=BM_Frame
//
// Pick and snap at 10^5 entities: pickEntityAt, snapPoint and a click
// select at pointer positions near outlines; the pick is set against the
// reference of a linear scan of every entity's nearest point ("vsLinear")
// and the goal of 1 ms ("vsGoal1ms").

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "view/kdrawingview.h"

#include "bench_parts.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtMath>

#include <chrono>
#include <map>
#include <memory>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;


// One drawing per size, built once.
struct Drawing
{
    KDocument doc;
    QRectF bounds;
    KEntityList list;

    explicit Drawing(int n)
    {
        const int columns = int(std::ceil(std::sqrt(double(n) * kWidth / kHeight)));
        list.reserve(n);
        for (int i = 0; i < n; ++i)
            list.append(makeBenchPart(i, columns));
        doc.addEntities(list, false);
        for (const KEntityHandle &e : list)
            bounds = bounds.united(e->extentsRect());
        doc.orderedEntities();
    }
};

Drawing &drawing(int n)
{
    static std::map<int, std::unique_ptr<Drawing>> cache;
    auto &slot = cache[n];
    if (!slot)
        slot = std::make_unique<Drawing>(n);
    return *slot;
}

struct Frame
{
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

void fitView(KDrawingView &view, Drawing &d, int zoom)
{
    view.setWidth(kWidth);
    view.setHeight(kHeight);
    view.fitRect(d.bounds, 1.1);
    const QPointF centre(kWidth * 0.5, kHeight * 0.5);
    if (zoom > 1) {
        const double target = view.factor() * zoom;
        while (view.factor() < target * 0.999)
            view.zoomIn(centre);
    }
}

// The reference frame: every entity's sampled outline as one polyline.
double plainFrameMs(Drawing &d, const KDrawingView &view, Frame &frame)
{
    const double f = view.factor();
    const QPointF o = view.offset();
    const auto start = std::chrono::steady_clock::now();
    frame.image.fill(Qt::black);
    QPainter painter(&frame.image);
    painter.setWorldTransform(QTransform(f, 0, 0, -f, o.x(), o.y()));
    painter.setPen(QPen(Qt::green, 0));
    for (const KEntityHandle &e : d.list) {
        const QVector<QPointF> points = e->toPoints(1.0 / f);
        painter.drawPolyline(points.constData(), points.size());
    }
    painter.end();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_Paint(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int zoom = int(state.range(1));
    const bool overlays = state.range(2) != 0;
    Drawing &d = drawing(n);
    KDrawingView view([&d] { return &d.doc; }, [] { return QPointF(0, 0); });
    fitView(view, d, zoom);
    view.setStartPointVisible(overlays);
    view.setOrderVisible(overlays);
    view.setJumplineVisible(overlays);
    Frame frame;
    double plain = 1e300;
    for (int i = 0; i < 3; ++i)
        plain = std::min(plain, plainFrameMs(d, view, frame));
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame.image.fill(Qt::black);
        QPainter painter(&frame.image);
        view.paint(&painter);
        painter.end();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double mean = total / double(state.iterations());
    state.counters["plainMs"] = plain;
    state.counters["vsPlain"] = mean / plain;
    state.counters["vsGoal16ms"] = mean / 16.0;
}

enum FrameKind { Fitted, Pan, Repaint, Fresh, Edited };

void BM_Frame(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto kind = FrameKind(state.range(1));
    Drawing &d = drawing(n);
    KDrawingView view([&d] { return &d.doc; }, [] { return QPointF(0, 0); });
    fitView(view, d, 1);
    KDrawingView::setPaintCaches(kind != Fresh);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    Frame plainFrame;
    const auto frame = [&] {
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paint(&painter);
        painter.end();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    // The view's first frame at this zoom samples every entity once.
    frame();
    frame();
    const KEntityHandle toggled = d.list.at(d.list.size() / 2);
    KEntityHandle placed = toggled;
    double total = 0.0, plain = 0.0;
    int i = 0;
    for (auto _ : state) {
        switch (kind) {
        case Fitted:
            // A click selection as the program makes it: the state word,
            // then the repaint request.
            toggled->setState(KEntity::SelectedState, !toggled->testState(KEntity::SelectedState));
            emit view.notifyUpdate();
            break;
        case Pan: view.move(QPointF((i & 1) ? -1.0 : 1.0, 0.0)); break;
        case Edited: {
            // A move of one part as the program makes it: the entity
            // replaced by a moved copy, then the repaint request.
            const KEntityHandle next = (i & 1) ? toggled : toggled->translated(0.1, 0.0);
            d.doc.replaceEntities({placed}, {next}, false);
            placed = next;
            emit view.notifyUpdate();
            break;
        }
        default: break;
        }
        ++i;
        const double ms = frame();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        plain += plainFrameMs(d, view, plainFrame);
    }
    toggled->setState(KEntity::SelectedState, false);
    if (placed != toggled)
        d.doc.replaceEntities({placed}, {toggled}, false);
    KDrawingView::setPaintCaches(true);
    const double mean = total / double(state.iterations());
    const double plainMean = plain / double(state.iterations());
    state.counters["plainMs"] = plainMean;
    state.counters["vsPlain"] = mean / plainMean;
    state.counters["vsGoal"] = mean / (kind == Pan ? 8.0 : 16.0);
}

void setPickView(Drawing &d)
{
    KDrawingView *view = KDrawingView::instance();
    fitView(*view, d, 10);
}

QVector<QPointF> pointerPositions(Drawing &d, int count)
{
    QRandomGenerator rng(5);
    QVector<QPointF> out;
    for (int i = 0; i < count; ++i) {
        const KEntityHandle &e = d.list.at(int(rng.bounded(d.list.size())));
        // On or near an outline: the start point moved by up to 3 pixels.
        const double jitter = 3.0 / KDrawingView::instance()->factor();
        out.append(e->startPoint() + QPointF(rng.bounded(2.0 * jitter) - jitter, rng.bounded(2.0 * jitter) - jitter));
    }
    return out;
}

void BM_Snap(benchmark::State &state)
{
    Drawing &d = drawing(int(state.range(0)));
    setPickView(d);
    const QVector<QPointF> points = pointerPositions(d, 1024);
    KDrawingView *view = KDrawingView::instance();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.doc.snapPoint(view->worldToScreen(points.at(i++ & 1023))));
}

void BM_ClickSelect(benchmark::State &state)
{
    Drawing &d = drawing(int(state.range(0)));
    setPickView(d);
    const QVector<QPointF> points = pointerPositions(d, 1024);
    KDrawingView *view = KDrawingView::instance();
    int i = 0;
    for (auto _ : state) {
        const QPointF s = view->worldToScreen(points.at(i++ & 1023));
        d.doc.select(s, s, true);
    }
}

// The reference: the nearest entity by a scan of every entity's nearest point.
double linearPickMs(Drawing &d, const QPointF &p)
{
    const auto start = std::chrono::steady_clock::now();
    double best = 1e300;
    KEntity *nearest = nullptr;
    for (const KEntityHandle &e : d.list) {
        const double dd = (e->nearestPoint(p) - p).manhattanLength();
        if (dd < best) {
            best = dd;
            nearest = e.data();
        }
    }
    benchmark::DoNotOptimize(nearest);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_PickAgainstLinearScan(benchmark::State &state)
{
    Drawing &d = drawing(int(state.range(0)));
    setPickView(d);
    const QVector<QPointF> points = pointerPositions(d, 1024);
    const double linear = linearPickMs(d, points.first());
    int i = 0;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        KCutPathPosition pos;
        benchmark::DoNotOptimize(d.doc.pickEntityAt(points.at(i++ & 1023), pos));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double mean = total / double(state.iterations());
    state.counters["linearMs"] = linear;
    state.counters["vsLinear"] = mean / linear;
    state.counters["vsGoal1ms"] = mean / 1.0;
}

} // namespace

BENCHMARK(BM_Paint)
    ->ArgNames({"n", "zoom", "overlays"})
    ->ArgsProduct({{10000, 100000, 300000}, {1, 10}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->ArgNames({"n", "kind"})
    ->ArgsProduct({{1000, 10000, 100000}, {Fitted, Pan, Repaint, Fresh, Edited}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickAgainstLinearScan)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snap)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickSelect)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
