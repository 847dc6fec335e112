// Mouse-move handling of the extend and select tools over a drawing of 10^4
// mixed part outlines (closed polylines with arcs, circles, lines, arcs, on
// a grid), in a fitted 1920 x 1080 view.
//
//   cmake --build <build> --target bench_editstates
//   QT_QPA_PLATFORM=offscreen <build>/bin/bench_editstates --benchmark_counters_tabular=true
//
// One move is what the front end runs for a mouse move: the view
// dispatcher's mouseMove (snapping, tracking, the tool's move) and the
// repaint of the dispatcher's item with the tool's preview. The goal is 5 ms
// per move ("vsGoal5ms" is the time divided by 5 ms).
//
// Extend: the mouse runs over the ends of the drawing's lines, so every
// preview picks a line and searches the boundary along its ray. The
// reference in the same run ("vsAllCandidates") is the same pick and search
// intersecting every entity whose box the ray crosses, before taking the
// nearest meeting point.
//
// Select: the mouse drags a rubber band over the drawing; the reference
// ("vsInert") is the same move in a tool without a state, that is the
// dispatcher's snapping and repaint alone.

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "view/kcursetools.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include "bench_parts.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCount = 10000;


struct Scene
{
    QList<KEntityHandle> lines;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    Scene()
    {
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        const int columns = int(std::ceil(std::sqrt(double(kCount) * kWidth / kHeight)));
        KEntityList list;
        QRectF bounds;
        for (int i = 0; i < kCount; ++i) {
            list.append(makeBenchPart(i, columns));
            bounds = bounds.united(list.last()->extentsRect());
            if (i % 4 == 2)
                lines.append(list.last());
        }
        doc->addEntities(list, false);
        KDrawingView *view = KDrawingView::instance();
        view->setWidth(kWidth);
        view->setHeight(kHeight);
        view->fitRect(bounds, 1.1);
        // A closer look, as when the operator works on a few parts.
        const QPointF centre(kWidth * 0.5, kHeight * 0.5);
        for (int k = 0; k < 6; ++k)
            view->zoomIn(centre);
    }

    // Screen points near the end of the lines that lie in the view.
    QList<QPointF> lineEnds() const
    {
        QList<QPointF> out;
        const KDrawingView *view = KDrawingView::instance();
        for (const KEntityHandle &l : lines) {
            const QPointF s = view->worldToScreen(l->endPoint() - QPointF(1.0, 0.45));
            if (s.x() > 0 && s.y() > 0 && s.x() < kWidth && s.y() < kHeight)
                out.append(s);
        }
        return out;
    }

    double moveMs(const QPointF &pt)
    {
        const auto start = std::chrono::steady_clock::now();
        KViewDispatch *d = KViewDispatch::instance();
        d->mouseMove(pt, false);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        d->paint(&painter);
        painter.end();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The reference preview: pick, then intersect every candidate of the ray.
    double allCandidatesMs(const QPointF &pt)
    {
        const auto start = std::chrono::steady_clock::now();
        KViewDispatch *d = KViewDispatch::instance();
        KDrawingView *view = KDrawingView::instance();
        d->mouseMove(pt, false);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QPointF q = view->screenToWorld(pt);
        const KDocument *doc = KDocument::currentDocument();
        const KEntityHandle picked = KCurseTools::pickEntityNearCursor(doc, q, 5.0 / view->factor());
        KCurseTools::ExtendChoice choice;
        if (KCurseTools::chooseExtendEnd(picked, q, choice)) {
            const ExtensionBoundary b = KCurseTools::findExtensionBoundary(doc, choice.contour, choice.curve, picked,
                                                                           choice.atStart, false);
            benchmark::DoNotOptimize(b.distance);
            if (b.valid) {
                KCurseTools::paintEdge(&painter, view, b.endEdge, KCurseTools::thickPen());
                KCurseTools::paintEdge(&painter, view, b.extension, KCurseTools::thinPen());
            }
        }
        painter.end();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

Scene &scene()
{
    static Scene s;
    return s;
}

void BM_ExtendMove(benchmark::State &state)
{
    Scene &s = scene();
    KViewDispatch *d = KViewDispatch::instance();
    d->setCachePoints({QPointF(0, 0), QPointF(0, 0)});
    d->setCurrentOperation(QStringLiteral("extendCurse"));
    const QList<QPointF> ends = s.lineEnds();
    if (ends.isEmpty()) {
        state.SkipWithError("no line in view");
        return;
    }
    int i = 0;
    double total = 0.0, reference = 0.0;
    for (auto _ : state) {
        const QPointF pt = ends.at(i++ % ends.size());
        const double ms = s.moveMs(pt);
        total += ms;
        reference += s.allCandidatesMs(pt);
        state.SetIterationTime(ms / 1000.0);
    }
    d->setCurrentOperation(QStringLiteral("select"));
    state.counters["vsAllCandidates"] = total / reference;
    state.counters["vsGoal5ms"] = total / state.iterations() / 5.0;
}

void BM_SelectMove(benchmark::State &state)
{
    Scene &s = scene();
    KViewDispatch *d = KViewDispatch::instance();
    const KDrawingView *view = KDrawingView::instance();
    const QPointF anchor(200, 150);
    int i = 0;
    double total = 0.0, reference = 0.0;
    for (auto _ : state) {
        const QPointF pt(300 + (i * 37) % 1500, 200 + (i * 53) % 800);
        ++i;
        d->setCurrentOperation(QStringLiteral("select"));
        d->setCachePoints({view->screenToWorld(anchor), view->screenToWorld(anchor)});
        const double ms = s.moveMs(pt);
        total += ms;
        d->setCurrentOperation(QStringLiteral("no tool"));
        reference += s.moveMs(pt);
        state.SetIterationTime(ms / 1000.0);
    }
    d->setCurrentOperation(QStringLiteral("select"));
    d->clearCachePoints();
    state.counters["vsInert"] = total / reference;
    state.counters["vsGoal5ms"] = total / state.iterations() / 5.0;
}

} // namespace

BENCHMARK(BM_ExtendMove)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectMove)->UseManualTime()->Unit(benchmark::kMillisecond);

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
