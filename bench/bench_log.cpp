// Cost of the run log's message handler for the threads that emit messages:
// messages per second on 1 and 8 threads, and the time one message holds its
// emitting thread (percentiles), with the writer storing everything behind.
//
// BM_RunLogOverFormatting times both handlers in alternating rounds and
// reports their ratio.
//
// Run: bench_log [--benchmark_filter=...]; the database is written in a
// temporary folder that is removed at the end.

#include "log/klogrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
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

// The two handlers side by side: rounds of the same messages on `threads`
// threads, each round timed once through the run log and once through the
// formatting-only handler (the order alternating), so that both see the same
// load. ratio = run log throughput / formatting-only throughput; stored_pct
// is the share of the run log's messages that went into its queues (the rest
// met the queue's bound while the writer stored what it held).
// Worker threads that live through all rounds (as the program's threads
// do); each round every worker emits its messages, and the round is timed
// from the start signal to the last worker's end.
class Workers
{
public:
    Workers(int threads, int perThread) : m_perThread(perThread)
    {
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this, t] { work(t); });
    }
    ~Workers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            ++m_round;
        }
        m_start.notify_all();
        for (auto &w : m_threads)
            w.join();
    }
    // CPU time the workers spent on their messages, summed over rounds.
    double cpuSeconds() const { return m_cpu; }
    void resetCpu() { m_cpu = 0; }

    double round(QtMessageHandler handler)
    {
        QtMessageHandler previous = handler ? qInstallMessageHandler(handler) : nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_running = int(m_threads.size());
            ++m_round;
        }
        m_start.notify_all();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait(lock, [this] { return m_running == 0; });
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (handler)
            qInstallMessageHandler(previous);
        return std::chrono::duration<double>(t1 - t0).count();
    }

private:
    void work(int t)
    {
        int seen = 0;
        for (int n = 0;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_start.wait(lock, [&] { return m_round != seen; });
                seen = m_round;
                if (m_quit)
                    return;
            }
            const double c0 = threadCpuSeconds();
            for (int i = 0; i < m_perThread; ++i)
                qWarning("bench thread %d message %d with some text", t, n++);
            const double c1 = threadCpuSeconds();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cpu += c1 - c0;
            if (--m_running == 0)
                m_done.notify_all();
        }
    }

    const int m_perThread;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    int m_round = 0;
    int m_running = 0;
    bool m_quit = false;
    double m_cpu = 0;

    static double threadCpuSeconds()
    {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
    }
};

void BM_RunLogOverFormatting(benchmark::State &state)
{
    const int threads = int(state.range(0));
    const int perThread = 20000;
    KLogRecord *log = KLogRecord::instance();
    Workers workers(threads, perThread);
    double logSeconds = 0;
    double formatSeconds = 0;
    double logCpu = 0;
    double formatCpu = 0;
    quint64 sent = 0;
    quint64 unstored = 0;
    int round = 0;
    for (auto _ : state) {
        const quint64 before = log->unstoredCount();
        auto viaLog = [&] {
            workers.resetCpu();
            logSeconds += workers.round(nullptr);
            logCpu += workers.cpuSeconds();
        };
        auto viaFormat = [&] {
            workers.resetCpu();
            formatSeconds += workers.round(noOpHandler);
            formatCpu += workers.cpuSeconds();
        };
        if (round++ % 2 == 0) {
            viaLog();
            viaFormat();
        } else {
            viaFormat();
            viaLog();
        }
        unstored += log->unstoredCount() - before;
        sent += quint64(threads) * quint64(perThread);
    }
    const double messages = double(sent);
    state.counters["log_Mps"] = messages / logSeconds / 1e6;
    state.counters["format_Mps"] = messages / formatSeconds / 1e6;
    state.counters["ratio"] = formatSeconds / logSeconds;
    state.counters["cpu_ratio"] = formatCpu / logCpu;
    state.counters["stored_pct"] = 100.0 * (1.0 - double(unstored) / messages);
}
BENCHMARK(BM_RunLogOverFormatting)->Arg(1)->Arg(8)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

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
