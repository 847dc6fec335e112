// Cost of running a process hook, per call of doProcess: an empty hook, and a
// hook of 10 actions that do not wait (each writes its action line, as the
// catalogue actions do), on a thread without a job and inside a job's frame.
// Hooks run at every contour, so a job of 10^4 parts calls them some 10^5
// times; the goals are 5 us for the empty hook and 50 us for ten actions.
//
// Messages go to a handler that formats them as the run log does and drops
// them, so the figures are the hooks' own and not the disk's.
//
// Run: bench_plchooks [--benchmark_filter=...]

#include "plc/kplcmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

std::atomic<long> g_sink{0};

void dropMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    benchmark::DoNotOptimize(qFormatLogMessage(type, context, message));
}

void setUpHooks()
{
    KPLCManager *m = KPLCManager::instance();
    m->init(nullptr);
    m->registerAction(QStringLiteral("基准动作"), [] {
        return makeCustomAction(
            QStringLiteral("基准动作"),
            [](double v) {
                qInfo().noquote() << QStringLiteral("   PLC动作：基准动作：%1").arg(v, 0, 'f', 6);
                g_sink.fetch_add(1, std::memory_order_relaxed);
            },
            true);
    });
    QList<CustomActionPtr> ten;
    for (int i = 0; i < 10; ++i) {
        CustomActionPtr a = m->makeAction(QStringLiteral("基准动作"));
        a->param = i;
        ten << a;
    }
    m->process(QStringLiteral("切割前"))->replaceEntries(ten);
    m->process(QStringLiteral("空移前"))->replaceEntries({});
}

void BM_EmptyHook(benchmark::State &state)
{
    KPLCManager *m = KPLCManager::instance();
    const QString stage = QStringLiteral("空移前");
    for (auto _ : state)
        m->doProcess(stage);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyHook);

void BM_EmptyHookInJob(benchmark::State &state)
{
    KPLCManager *m = KPLCManager::instance();
    const QString stage = QStringLiteral("空移前");
    KPLCManager::JobFrame frame;
    for (auto _ : state)
        m->doProcess(stage);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyHookInJob);

void BM_TenActions(benchmark::State &state)
{
    KPLCManager *m = KPLCManager::instance();
    const QString stage = QStringLiteral("切割前");
    for (auto _ : state)
        m->doProcess(stage);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TenActions);

void BM_TenActionsInJob(benchmark::State &state)
{
    KPLCManager *m = KPLCManager::instance();
    const QString stage = QStringLiteral("切割前");
    KPLCManager::JobFrame frame;
    for (auto _ : state)
        m->doProcess(stage);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TenActionsInJob);

// The input hook is posted from the polling thread: the poster's cost.
void BM_PostEmptyInputHook(benchmark::State &state)
{
    KPLCManager *m = KPLCManager::instance();
    const QString stage = QStringLiteral("GPIO输入变化");
    long n = 0;
    for (auto _ : state) {
        m->postProcess(stage);
        if ((++n & 1023) == 0)
            m->waitPosted(60000); // keeps the queue short
    }
    m->waitPosted(60000);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostEmptyInputHook);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    qInstallMessageHandler(dropMessages);
    setUpHooks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KPLCManager::instance()->deInit();
    return 0;
}
