// Drawing clean-up against brute-force references, in one run:
// joining loose line segments into polylines (10^3 and 10^5 segments: the
// outlines of squares, shuffled, half of them drawn backwards, with gaps
// below the join tolerance) against a greedy join that searches every
// remaining segment at each step (10^3), and finding duplicate shapes in a
// drawing of 10^4 entities (a fifth of them drawn twice) against comparing
// every pair (10^3). Each reference must give the same result as the
// command's worker; the run stops when it does not.

#include "action/kcleanupworkers.h"

#include "entity/kentities.h"

#include <benchmark/benchmark.h>

#include <QLineF>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr double kTol = 0.01;

// n segments: the sides of n / 4 squares of side 8 on a grid, each side
// starting 0.004 past the corner it leaves, shuffled, every other one reversed.
KEntityList looseSquares(int n)
{
    std::mt19937 rng(12345);
    KEntityList out;
    const int squares = n / 4;
    const int row = std::max(1, int(std::sqrt(double(squares))));
    for (int k = 0; k < squares; ++k) {
        const double x = 10.0 * (k % row), y = 10.0 * (k / row);
        const QPointF c[4] = {{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}};
        for (int i = 0; i < 4; ++i) {
            const QPointF a = c[i], b = c[(i + 1) % 4];
            const QPointF dir = (b - a) / 8.0;
            QPointF s = a + dir * 0.004, e = b;
            if (rng() % 2)
                std::swap(s, e);
            out.append(makeEntity<KEntityLine>(s.x(), s.y(), e.x(), e.y()));
        }
    }
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}

struct JoinSummary
{
    int chains = 0;
    int closed = 0;
    bool operator==(const JoinSummary &o) const { return chains == o.chains && closed == o.closed; }
};

JoinSummary summaryOf(const KEntityList &list)
{
    JoinSummary s;
    for (const KEntityHandle &e : list) {
        ++s.chains;
        s.closed += e->isClosed() ? 1 : 0;
    }
    return s;
}

// The reference join: grow a chain from the first unused segment, at each
// step scanning every unused segment for an end within the tolerance of the
// chain's end; close the chain when its ends meet within the tolerance.
JoinSummary bruteForceJoin(const KEntityList &segments)
{
    struct Seg
    {
        QPointF a, b;
        bool used = false;
    };
    std::vector<Seg> segs;
    for (const KEntityHandle &e : segments)
        segs.push_back({e->startPoint(), e->endPoint()});
    JoinSummary s;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].used)
            continue;
        segs[i].used = true;
        const QPointF start = segs[i].a;
        QPointF end = segs[i].b;
        int pieces = 1;
        for (bool grown = true; grown;) {
            grown = false;
            for (Seg &t : segs) {
                if (t.used)
                    continue;
                if (QLineF(t.a, end).length() < kTol) {
                    end = t.b;
                } else if (QLineF(t.b, end).length() < kTol) {
                    end = t.a;
                } else {
                    continue;
                }
                t.used = true;
                ++pieces;
                grown = true;
                break;
            }
        }
        ++s.chains;
        s.closed += (pieces > 1 && QLineF(start, end).length() < kTol) ? 1 : 0;
    }
    return s;
}

void BM_JoinSegments(benchmark::State &state)
{
    const KEntityList segments = looseSquares(int(state.range(0)));
    JoinSummary got;
    for (auto _ : state) {
        const KEntityList out = mergeConnectedEntities(segments, kTol);
        got = summaryOf(out);
        benchmark::DoNotOptimize(got.chains);
    }
    if (got.closed != segments.size() / 4) {
        std::fprintf(stderr, "join: %d of %d squares closed\n", got.closed, int(segments.size() / 4));
        std::abort();
    }
    state.counters["closed"] = got.closed;
}

void BM_JoinBruteForce(benchmark::State &state)
{
    const KEntityList segments = looseSquares(int(state.range(0)));
    JoinSummary ref;
    for (auto _ : state) {
        ref = bruteForceJoin(segments);
        benchmark::DoNotOptimize(ref.chains);
    }
    if (!(ref == summaryOf(mergeConnectedEntities(segments, kTol)))) {
        std::fprintf(stderr, "join: the reference disagrees\n");
        std::abort();
    }
    state.counters["closed"] = ref.closed;
}

// n entities: squares, circles and lines on a grid; every fifth one is
// followed by a copy of itself (the line copy drawn backwards), and a
// turned rectangle on the same centre stays.
KEntityList drawingWithDuplicates(int n)
{
    KEntityList out;
    for (int k = 0; out.size() < n; ++k) {
        const double x = 20.0 * (k % 100), y = 20.0 * (k / 100);
        KEntityHandle e, copy;
        switch (k % 4) {
        case 0:
            e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + 10, y}, {x + 10, y + 5}, {x, y + 5}, {x, y}});
            copy = makeEntity<KEntityPolyline>(
                QList<KBulgeVertex>{{x + 2.5, y - 2.5}, {x + 7.5, y - 2.5}, {x + 7.5, y + 7.5}, {x + 2.5, y + 7.5}, {x + 2.5, y - 2.5}});
            break;
        case 1:
            e = makeEntity<KEntityCircle>(x + 5, y + 5, 4.0, 0.0, false);
            copy = makeEntity<KEntityCircle>(x + 5, y + 5, 4.0, 0.0, false);
            break;
        case 2:
            e = makeEntity<KEntityLine>(x, y, x + 10, y + 10);
            copy = makeEntity<KEntityLine>(x + 10, y + 10, x, y);
            break;
        default:
            e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + 8, y}, {x + 8, y + 2}, {x + 2, y + 2}, {x + 2, y + 8}, {x, y + 8}, {x, y}});
            copy = e->clone();
        }
        out.append(e);
        if (k % 5 == 0 && out.size() < n)
            out.append(copy);
    }
    return out;
}

int bruteForceDuplicates(const KEntityList &list)
{
    std::vector<char> gone(std::size_t(list.size()), 0);
    int count = 0;
    for (int i = 0; i < list.size(); ++i)
        for (int j = i + 1; j < list.size(); ++j)
            if (!gone[std::size_t(j)] && isDuplicateShape(list.at(i), list.at(j))) {
                gone[std::size_t(j)] = 1;
                ++count;
            }
    return count;
}

void BM_Duplicates(benchmark::State &state)
{
    const KEntityList drawing = drawingWithDuplicates(int(state.range(0)));
    int found = 0;
    for (auto _ : state) {
        found = findDuplicateShapes(drawing).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["duplicates"] = found;
}

void BM_DuplicatesBruteForce(benchmark::State &state)
{
    const KEntityList drawing = drawingWithDuplicates(int(state.range(0)));
    int found = 0;
    for (auto _ : state) {
        found = bruteForceDuplicates(drawing);
        benchmark::DoNotOptimize(found);
    }
    if (found != findDuplicateShapes(drawing).size()) {
        std::fprintf(stderr, "duplicates: the reference disagrees\n");
        std::abort();
    }
    state.counters["duplicates"] = found;
}

} // namespace

BENCHMARK(BM_JoinSegments)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinBruteForce)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Duplicates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicatesBruteForce)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
