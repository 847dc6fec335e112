// How fast the simulated card executes program lines: lines per second of
// CPU for programs of card-interpolated polylines, PC-interpolated
// micro-steps, small arcs and a cutting job with laser switching and dwells,
// each sent as packets, run on the card's manual clock to the end. The same
// run times the parsing and queueing alone (the buffer not started) as the
// reference, and reports the ratio to the target of 10^5 lines per second.
//
// Run: build/bin/bench_motcard [lines]   (default 200000 per program)

#include "motcard.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kTarget = 1e5; // lines per second of CPU

double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::string ask(const std::string &cmd)
{
    char answer[256];
    if (mcc_get_response(1, cmd.c_str(), answer, sizeof answer) != 0)
        return "<failed>";
    return answer;
}

void openCard()
{
    mccsim_reset("buffer.capacity=2000000");
    mccsim_set_clock(0);
    mcc_config(1, 1, 5000, "192.168.0.10");
    mcc_open(1);
    for (const char *c : {"#1->1000J", "#2->1000J", "#1j/", "#2j/", "CSD1X1000#1Y1000#2Z1000#0", "open buffer"})
        ask(c);
}

// sends the lines as packets of the program's form; false on a refusal
bool sendPackets(const std::vector<std::string> &lines)
{
    std::string p = "$";
    for (const std::string &l : lines) {
        p += l;
        p += '|';
        if (p.size() > 1300) {
            if (ask(p) != "OK")
                return false;
            p = "$";
        }
    }
    return p.size() <= 1 || ask(p) == "OK";
}

bool idle()
{
    const std::string pr = ask("PR");
    return pr.size() > 2 && pr.compare(0, 2, "0,") == 0 && pr.find(",I,") != std::string::npos;
}

struct Result {
    double parseSeconds = 0;
    double totalSeconds = 0;
    double cardMs = 0;
    bool ok = false;
};

Result run(const std::vector<std::string> &lines)
{
    Result r;
    openCard();
    const double c0 = cpuSeconds();
    const bool sent = sendPackets(lines);
    r.parseSeconds = cpuSeconds() - c0;
    const double t0 = mccsim_time_ms();
    ask("RS");
    for (int guard = 0; guard < 10000000 && !idle(); ++guard)
        mccsim_advance(100);
    r.totalSeconds = cpuSeconds() - c0;
    r.cardMs = mccsim_time_ms() - t0;
    char pr[64];
    mccsim_query("PR", pr, sizeof pr);
    r.ok = sent && std::atoi(pr) == 0 && std::strstr(pr, (",I," + std::to_string(lines.size())).c_str());
    ask("close buffer");
    return r;
}

std::string fmt(const char *f, double a, double b)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

} // namespace

int main(int argc, char **argv)
{
    const long n = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 200000L;
    struct Program {
        const char *name;
        std::function<std::string(long)> line;
    };
    const std::vector<Program> programs = {
        {"polyline (G01, 0.05 mm)",
         [](long i) { return "G01X" + fmt("%.6fY%.6f", 0.05 * i, std::sin(i * 0.01)); }},
        {"micro-steps (G30, 1 ms)", [](long i) { return "G30X" + fmt("%.3fY%.3f", 0.05 * i, 0.0); }},
        {"small arcs (G02/G03, r 0.05 mm)",
         [](long i) { return std::string(i % 2 ? "G02" : "G03") + fmt("X%.6fY0.000000I0.050000J0.000000", 0.1 * (i + 1), 0); }},
        {"job (lines, laser switches, dwells)",
         [](long i) {
             switch (i % 8) {
             case 0:
                 return std::string("M1");
             case 1:
                 return std::string("G04D0.100000");
             case 6:
                 return "G01" + fmt("X%.6fY%.6fM2D0S1", 0.2 * i, 1.0);
             case 7:
                 return std::string("G04D0");
             default:
                 return "G01" + fmt("X%.6fY%.6f", 0.2 * i, (i % 2) * 1.0);
             }
         }},
    };
    std::printf("program lines executed per second of CPU (target %.0f), %ld lines each\n\n", kTarget, n);
    std::printf("%-38s %12s %12s %12s %10s %8s\n", "program", "parse (s)", "total (s)", "lines/s", "/ target",
                "card (s)");
    bool allOk = true;
    for (const Program &p : programs) {
        std::vector<std::string> lines;
        lines.reserve(size_t(n));
        for (long i = 0; i < n; ++i)
            lines.push_back(p.line(i));
        const Result r = run(lines);
        const double rate = double(n) / r.totalSeconds;
        std::printf("%-38s %12.3f %12.3f %12.0f %10.2f %8.1f%s\n", p.name, r.parseSeconds, r.totalSeconds, rate,
                    rate / kTarget, r.cardMs / 1000.0, r.ok ? "" : "  (did not run to its end)");
        allOk = allOk && r.ok;
    }
    return allOk ? 0 : 1;
}
