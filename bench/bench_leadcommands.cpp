// The lead commands on a nested sheet in the program's document: 2000 parts
// (40 x 20 mm plates with a 10 mm hole each, 2 mm apart), compensated by
// 0.1 mm. "CheckLeadwire" runs the whole lead check of the dispatcher
// (compensated contours and path index, the clearance test of every lead,
// the pass box answered by script); "LeadSelectedChecked" puts checked
// leads on every part by like shapes, with the lead check setting on.
// Goal: each under 1 s for the sheet. The reference in the same run
// ("PlainPaths") computes the plain cut paths of the same sheet, without
// compensation or leads; "vsPlain" is the ratio to it.
//
//   QT_QPA_PLATFORM=offscreen <build>/bin/bench_leadcommands --benchmark_counters_tabular=true

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"

#include "bench_parts.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QtMath>

#include <chrono>

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double g_plainMs = 0;

KEntityList makeSheet(bool withCraft)
{
    KEntityList sheet = makeBenchPlatesAndHoles(kColumns, kRows);
    for (const KEntityHandle &e : sheet) {
        e->setLayer(1, true);
        e->setState(KEntity::SelectedState, true);
        if (withCraft) {
            CompensateCraftInfo cs;
            cs.l = e->testState(KEntity::NegativeState) ? -0.1 : 0.1;
            e->setCompensate(true, cs);
        }
    }
    return sheet;
}

void settingsForSheet()
{
    KUserSetting *s = KUserSetting::instance();
    s->setStartPointType(1);
    s->setReferenceInType(1);
    s->setReferenceInAngle(90);
    s->setReferenceInLength(1.5);
    s->setLeadOutType(1);
    s->setLeadOutAngle(90);
    s->setLeadOutLength(1.5);
}

void loadSheet(bool withLeads)
{
    KDocument *doc = KDocument::currentDocument();
    KActionDispatch::instance()->clear();
    doc->clear(false);
    const KEntityList sheet = makeSheet(true);
    if (withLeads) {
        LeadCraftInfo lead;
        lead.t = 1;
        lead.a = M_PI_2;
        lead.ll = 1.5;
        for (const KEntityHandle &e : sheet)
            e->setLead(true, lead, lead, false);
    }
    doc->addEntities(sheet, false);
}

void PlainPaths(benchmark::State &state)
{
    for (auto _ : state) {
        const KEntityList sheet = makeSheet(false);
        const auto start = Clock::now();
        size_t edges = 0;
        for (const KEntityHandle &e : sheet)
            edges += size_t(e->cutPath().size());
        benchmark::DoNotOptimize(edges);
        g_plainMs = msSince(start);
        state.SetIterationTime(g_plainMs / 1000.0);
    }
}

void CheckLeadwire(benchmark::State &state)
{
    settingsForSheet();
    double ms = 0;
    for (auto _ : state) {
        loadSheet(true);
        KMessageService::setScripted({});
        const auto start = Clock::now();
        KActionDispatch::instance()->checkLeadwire();
        ms = msSince(start);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["parts"] = double(kRows * kColumns * 2);
    state.counters["passed"] = KMessageService::asked().size() == 1
                                       && KMessageService::asked().first().text == QStringLiteral("引线检查通过！ ")
                                   ? 1
                                   : 0;
    state.counters["vsPlain"] = g_plainMs > 0 ? ms / g_plainMs : 0;
    state.counters["vsGoal1s"] = ms / 1000.0;
}

void LeadSelectedChecked(benchmark::State &state)
{
    settingsForSheet();
    KUserSetting::instance()->setPreLeadCheck(true);
    double ms = 0;
    for (auto _ : state) {
        loadSheet(false);
        const auto start = Clock::now();
        KActionDispatch::instance()->leadSelected(true);
        ms = msSince(start);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["parts"] = double(kRows * kColumns * 2);
    state.counters["vsPlain"] = g_plainMs > 0 ? ms / g_plainMs : 0;
    state.counters["vsGoal1s"] = ms / 1000.0;
}

} // namespace

BENCHMARK(PlainPaths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CheckLeadwire)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LeadSelectedChecked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    KMessageService::setScripted({});
    KDrawingView *view = KDrawingView::instance();
    view->setWidth(400);
    view->setHeight(400);
    view->setFactor(1.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
