#ifndef RATIOREPORT_H
#define RATIOREPORT_H

// A console reporter that keeps the time of every run and, once all have run,
// prints the ratio of chosen pairs (the median over the repetitions of each,
// wall time) with the machine's load, so that a goal set against a reference
// measured in the same run is read off directly. Run interleaved
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=5) on a
// shared machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_times[r.benchmark_name()].push_back(r.GetAdjustedRealTime() * toMicroseconds(r.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median wall time of the named benchmark in microseconds, NaN when it
    // did not run.
    double median(const std::string &name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return std::nan("");
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2.0;
    }

    // One line: the pair's medians, their ratio and whether it meets the goal
    // (the ratio at most goal). Pairs of which either did not run are left
    // out. Returns the ratio (NaN when left out).
    double printRatio(const std::string &name, const std::string &reference, double goal) const
    {
        const double a = median(name), b = median(reference);
        if (std::isnan(a) || std::isnan(b) || !(b > 0.0))
            return std::nan("");
        const double ratio = a / b;
        std::printf("%-40s %12.2f us / %-36s %12.2f us = %6.3f (goal <= %.2f: %s)\n", name.c_str(), a,
                    reference.c_str(), b, ratio, goal, ratio <= goal ? "met" : "missed");
        return ratio;
    }

    // The one-minute load average, -1 when unknown.
    static double load()
    {
        double l[1] = {0.0};
        return getloadavg(l, 1) == 1 ? l[0] : -1.0;
    }

private:
    static double toMicroseconds(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-3;
        case benchmark::kMicrosecond:
            return 1.0;
        case benchmark::kMillisecond:
            return 1e3;
        case benchmark::kSecond:
            return 1e6;
        }
        return 1.0;
    }

    std::map<std::string, std::vector<double>> m_times;
};

#endif // RATIOREPORT_H
