// Cost of the run log's message handler for the threads that emit messages:
// messages per second on 1 and 8 threads, and the time one message holds its
// emitting thread (percentiles), with the writer storing everything behind.
//
// Run: bench_log [--benchmark_filter=...]; the database is written in a
// temporary folder that is removed at the end.

#include "log/klogrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void BM_HandlerThroughput(benchmark::State &state)
{
    const int thread = state.thread_index();
    int n = 0;
    for (auto _ : state)
        qWarning("bench thread %d message %d with some text", thread, n++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandlerThroughput)->Threads(1)->Threads(8)->UseRealTime();

// The reference: the same messages through a handler that only does Qt's
// formatting of them (qFormatLogMessage) and drops the text; the run log's
// handler is put back afterwards.
void noOpHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    benchmark::DoNotOptimize(qFormatLogMessage(type, context, message));
}

void BM_NoOpHandlerThroughput(benchmark::State &state)
{
    static QtMessageHandler previous = nullptr;
    if (state.thread_index() == 0)
        previous = qInstallMessageHandler(noOpHandler);
    const int thread = state.thread_index();
    int n = 0;
    for (auto _ : state)
        qWarning("bench thread %d message %d with some text", thread, n++);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        qInstallMessageHandler(previous);
}
BENCHMARK(BM_NoOpHandlerThroughput)->Threads(1)->Threads(8)->UseRealTime();

// Info messages with a receiver connected to the display signal: the
// forwarding to the GUI thread is part of the cost.
void BM_HandlerThroughputForwarded(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state)
        qInfo("bench info %d", n++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandlerThroughputForwarded)->Threads(1)->Threads(8)->UseRealTime();

// Latency of single messages on the emitting thread, as percentiles.
void BM_HandlerLatency(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ns;
    ns.reserve(1 << 20);
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        qWarning("latency %d", n++);
        const auto t1 = Clock::now();
        if (ns.size() < ns.capacity())
            ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return ns[std::min(ns.size() - 1, size_t(q * double(ns.size())))]; };
    state.counters["p50_ns"] = at(0.50);
    state.counters["p99_ns"] = at(0.99);
    state.counters["p999_ns"] = at(0.999);
    state.counters["max_ns"] = ns.back();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandlerLatency)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    KLogRecord *log = KLogRecord::instance();
    // A receiver of the info signal, as the main window has.
    QObject::connect(log, &KLogRecord::notifyMessage, &app, [](const QString &) {});
    log->open();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();

    log->close();
    app.processEvents(); // drop the queued display signals
    return 0;
}
