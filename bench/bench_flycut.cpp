// Fly-cut chains of large drawings: the circle fly-cut of 10^4 holes (a
// 100 x 100 grid in serpentine rows; with and without the safe test of
// every flight) and the line fly-cut of 5 * 10^3 edges (the sides of 1250
// rectangles). Besides the time, the total flight length of the chained
// order (within the chains and from one chain to the next) against a
// nearest-neighbour order of the same shapes: each circle cut from its own
// start point, each line entered at its nearer end.

#include "action/kflycutchains.h"
#include "action/kflycutcircles.h"

#include "entity/kentities.h"
#include "entity/kentitygroup.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QLineF>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// n x n holes in rows, every other row right to left (the order a nearest
// ordering of the grid gives).
KEntityList holeGrid(int n, double pitch, double r)
{
    KEntityList out;
    for (int row = 0; row < n; ++row)
        for (int k = 0; k < n; ++k) {
            const int col = row % 2 == 0 ? k : n - 1 - k;
            out.append(makeEntity<KEntityCircle>(col * pitch, row * pitch, r, 0.0, false));
        }
    return out;
}

KEntityList rectangleEdges(int count, double w, double h, double pitch)
{
    KEntityList out;
    const int row = int(std::ceil(std::sqrt(double(count))));
    for (int k = 0; k < count; ++k) {
        const double x = (k % row) * pitch, y = (k / row) * pitch;
        out.append(makeEntity<KEntityLine>(x, y, x + w, y));
        out.append(makeEntity<KEntityLine>(x + w, y, x + w, y + h));
        out.append(makeEntity<KEntityLine>(x + w, y + h, x, y + h));
        out.append(makeEntity<KEntityLine>(x, y + h, x, y));
    }
    return out;
}

// Members of all chains in cutting order.
KEntityList membersOf(const KEntityList &chains)
{
    KEntityList out;
    for (const KEntityHandle &c : chains) {
        if (c->type() == GROUP)
            out.append(static_cast<const KEntityGroup *>(c.data())->children());
        else
            out.append(c);
    }
    return out;
}

// End of one member to the start of the next, over the whole order.
double flightLength(const KEntityList &members)
{
    double total = 0;
    for (int i = 1; i < members.size(); ++i)
        total += QLineF(members[i - 1]->endPoint(), members[i]->startPoint()).length();
    return total;
}

// Greedy nearest-neighbour tour over the circles as drawn, each cut from
// its own start point back to it: the head moves from start point to start
// point, as far as from centre to centre for circles of one start angle.
double nearestCircleTour(const KEntityList &circles)
{
    const int n = circles.size();
    std::vector<QPointF> c(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        c[size_t(i)] = circles[i]->extentsRect().center();
    }
    std::vector<bool> used(static_cast<size_t>(n), false);
    int at = 0;
    used[0] = true;
    double total = 0;
    for (int step = 1; step < n; ++step) {
        int best = -1;
        double bestD = 0;
        for (int j = 0; j < n; ++j) {
            if (used[size_t(j)])
                continue;
            const double d = QLineF(c[size_t(at)], c[size_t(j)]).length();
            if (best < 0 || d < bestD) {
                best = j;
                bestD = d;
            }
        }
        total += QLineF(circles[at]->startPoint(), circles[best]->startPoint()).length();
        used[size_t(best)] = true;
        at = best;
    }
    return total;
}

// Greedy nearest-neighbour order over the lines, each entered at its nearer end.
double nearestLineTour(const KEntityList &lines)
{
    const int n = lines.size();
    std::vector<QPointF> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        a[size_t(i)] = lines[i]->startPoint();
        b[size_t(i)] = lines[i]->endPoint();
    }
    std::vector<bool> used(static_cast<size_t>(n), false);
    used[0] = true;
    QPointF head = b[0];
    double total = 0;
    for (int step = 1; step < n; ++step) {
        int best = -1;
        bool reversed = false;
        double bestD = 0;
        for (int j = 0; j < n; ++j) {
            if (used[size_t(j)])
                continue;
            const double da = QLineF(head, a[size_t(j)]).length();
            const double db = QLineF(head, b[size_t(j)]).length();
            if (best < 0 || std::min(da, db) < bestD) {
                best = j;
                bestD = std::min(da, db);
                reversed = db < da;
            }
        }
        total += bestD;
        used[size_t(best)] = true;
        head = reversed ? a[size_t(best)] : b[size_t(best)];
    }
    return total;
}

void CircleFlyCut(benchmark::State &state)
{
    const bool safe = state.range(1) != 0;
    KUserSetting *s = KUserSetting::instance();
    s->setCircleFlyCutIsUseQuickInterp(false);
    s->setCircleFlyCutIsDoSafe(safe);
    s->setCircleFlyCutMaxSpacing(15);
    const int side = int(std::lround(std::sqrt(double(state.range(0)))));
    const KEntityList holes = holeGrid(side, 10, 2);
    KEntityList chains;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        chains = makeCircleFlyCutGroups(holes);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const KEntityList members = membersOf(chains);
    if (members.size() != holes.size()) {
        state.SkipWithError("a circle is missing from the chains");
        return;
    }
    state.counters["chains"] = chains.size();
    state.counters["flight_mm"] = flightLength(members);
    state.counters["nearest_mm"] = nearestCircleTour(holes);
}

void LineFlyCut(benchmark::State &state)
{
    KUserSetting::instance()->setRectFlyCutStartType(0);
    const KEntityList edges = rectangleEdges(int(state.range(0)) / 4, 8, 5, 10);
    KEntityList chains;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        chains = chainStraightEdges(edges, 5.0, 1.0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const KEntityList members = membersOf(chains);
    if (members.size() != edges.size()) {
        state.SkipWithError("an edge is missing from the chains");
        return;
    }
    state.counters["chains"] = chains.size();
    state.counters["flight_mm"] = flightLength(members);
    state.counters["nearest_mm"] = nearestLineTour(edges);
}

} // namespace

BENCHMARK(CircleFlyCut)->Args({10000, 0})->Args({10000, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LineFlyCut)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    KMessageService::setScripted({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
