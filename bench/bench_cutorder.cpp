// Timed driver of the cut order.
//
// 1. Nearest-next chaining of n contours (10^3, 10^4, 10^5 closed squares at
//    random places, chained from the far start) against a brute-force greedy
//    chain with the same tie rule (every remaining entry point measured at
//    every step), in the same run; on 10^3 (and 10^4) both orders must be
//    the same.
// 2. The rapid travel of the nearest-next tour against a 2-opt improvement
//    of the same tour (ratio of the lengths).
// 3. The sweeps, the nearest order, big to small, any angle and inner first
//    on a 3000 x 1500 sheet with 10^4 parts, 10^3 of them plates with 10
//    holes, against a plain sort of the same list by the left edge.
//
//    build/bin/bench_cutorder

#include "entity/kcutorder.h"
#include "entity/kentities.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

KEntityHandle square(double x, double y, double side)
{
    return makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

double seconds(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e9;
}

// The greedy chain by measuring every remaining entry point at every step.
std::vector<int> bruteForceChain(const std::vector<QPointF> &points, QPointF current)
{
    std::vector<int> order;
    std::vector<char> used(points.size(), 0);
    order.reserve(points.size());
    for (std::size_t step = 0; step < points.size(); ++step) {
        const compareDistanceThenAngle before(current);
        int best = -1;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (used[i])
                continue;
            if (best < 0 || before({points[i], {}}, {points[std::size_t(best)], {}}))
                best = int(i);
        }
        used[std::size_t(best)] = 1;
        order.push_back(best);
        current = points[std::size_t(best)];
    }
    return order;
}

double tourLength(const std::vector<QPointF> &tour)
{
    double length = 0.0;
    for (std::size_t i = 1; i < tour.size(); ++i)
        length += QLineF(tour[i - 1], tour[i]).length();
    return length;
}

// 2-opt on an open tour with a fixed first point, until no exchange shortens it.
std::vector<QPointF> twoOpt(std::vector<QPointF> tour)
{
    const std::size_t n = tour.size();
    bool improved = true;
    const auto d = [&tour](std::size_t a, std::size_t b) { return QLineF(tour[a], tour[b]).length(); };
    while (improved) {
        improved = false;
        for (std::size_t i = 0; i + 2 < n; ++i) {
            for (std::size_t k = i + 2; k < n; ++k) {
                const double before = d(i, i + 1) + (k + 1 < n ? d(k, k + 1) : 0.0);
                const double after = d(i, k) + (k + 1 < n ? d(i + 1, k + 1) : 0.0);
                if (after < before - 1e-9) {
                    std::reverse(tour.begin() + long(i) + 1, tour.begin() + long(k) + 1);
                    improved = true;
                }
            }
        }
    }
    return tour;
}

void chaining(int n, bool withOracle, bool withTwoOpt)
{
    QRandomGenerator rng{quint32(n)};
    const double side = std::sqrt(double(n)) * 30.0;
    KEntityList list;
    list.reserve(n);
    std::vector<QPointF> starts;
    for (int i = 0; i < n; ++i) {
        const double x = rng.generateDouble() * side, y = rng.generateDouble() * side;
        list.append(square(x, y, 5.0));
        starts.push_back(QPointF(x, y));
    }
    KEntityList chained = list;
    QPointF c = cutOrderFarStart();
    const double indexTime = seconds([&] { chainNearest(chained, 0, chained.size(), c, false); });
    std::printf("nearest-next, %6d contours: %8.3f s", n, indexTime);
    if (withOracle) {
        std::vector<int> oracle;
        const double bruteTime = seconds([&] { oracle = bruteForceChain(starts, cutOrderFarStart()); });
        int same = 0;
        for (int i = 0; i < n; ++i)
            same += chained.at(i) == list.at(oracle[std::size_t(i)]) ? 1 : 0;
        std::printf("   brute force %8.3f s (ratio %.1f), same order: %s", bruteTime, bruteTime / indexTime,
                    same == n ? "yes" : "NO");
        if (same != n)
            std::printf(" (%d of %d places agree)", same, n);
    }
    std::printf("\n");
    if (withTwoOpt) {
        std::vector<QPointF> tour;
        for (const KEntityHandle &e : chained)
            tour.push_back(e->startPoint());
        const double greedy = tourLength(tour);
        std::vector<QPointF> better;
        const double optTime = seconds([&] { better = twoOpt(tour); });
        const double improved = tourLength(better);
        std::printf("rapid travel, %d contours: nearest-next %.0f mm, 2-opt of it %.0f mm (%.2f s), ratio %.3f\n", n,
                    greedy, improved, optTime, greedy / improved);
    }
}

// 3000 x 1500 sheet: 10^3 plates (40 x 30) with 10 round holes each, and
// 9000 small parts between them.
KEntityList sheet()
{
    KEntityList list;
    QRandomGenerator rng(7);
    for (int i = 0; i < 1000; ++i) {
        const double x = (i % 50) * 60.0, y = (i / 50) * 45.0;
        list.append(square(x, y, 40.0));
        for (int h = 0; h < 10; ++h)
            list.append(makeEntity<KEntityCircle>(x + 4 + (h % 5) * 8.0, y + 10 + (h / 5) * 20.0, 2.0, 0.0, true));
    }
    for (int i = 0; i < 9000; ++i) {
        const double x = (i % 150) * 20.0, y = 910.0 + (i / 150) * 9.8;
        if (i % 3 == 0)
            list.append(makeEntity<KEntityLine>(x, y, x + 12.0, y + 5.0));
        else
            list.append(square(x, y, 6.0));
    }
    // Shuffled, so that no order starts from the order of making.
    for (int i = list.size() - 1; i > 0; --i)
        list.swapItemsAt(i, int(rng.bounded(i + 1)));
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    KUserSetting::instance()->setSortByLayer(false);

    chaining(1000, true, true);
    chaining(10000, true, false);
    chaining(100000, false, false);

    const KEntityList base = sheet();
    std::printf("sheet 3000 x 1500: %d entities (10^3 plates with 10 holes, 9000 parts)\n", base.size());
    KEntityList plain = base;
    const double reference = seconds([&] {
        std::stable_sort(plain.begin(), plain.end(),
                         [](const KEntityHandle &a, const KEntityHandle &b) { return a->minX < b->minX; });
    });
    std::printf("  %-14s %8.3f s\n", "sort by left", reference);
    const QList<QPair<const char *, std::function<void(KEntityList &)>>> orders = {
        {"left to right", [](KEntityList &l) { orderLeftToRight(l, 0, false); }},
        {"right to left", [](KEntityList &l) { orderRightToLeft(l, 0, false); }},
        {"top to bottom", [](KEntityList &l) { orderTopToBottom(l, 0, false); }},
        {"bottom to top", [](KEntityList &l) { orderBottomToTop(l, 0, false); }},
        {"inside out", [](KEntityList &l) { orderInToOut(l, 0, false); }},
        {"outside in", [](KEntityList &l) { orderOutToIn(l, 0, false); }},
        {"grid", [](KEntityList &l) { orderByGrid(l, 0, false); }},
        {"nearest", [](KEntityList &l) { orderNearest(l, 0, false); }},
        {"big to small", [](KEntityList &l) { orderBigToSmall(l, 0, false); }},
        {"small to big", [](KEntityList &l) { orderSmallToBig(l, 0, false); }},
        {"any angle", [](KEntityList &l) { orderAnyAngle(l, QLineF(0, 0, 50, 87), false); }},
        {"inner first", [](KEntityList &l) { orderInnerFirst(l); }},
    };
    for (const auto &order : orders) {
        KEntityList list = base;
        const double t = seconds([&] { order.second(list); });
        std::printf("  %-14s %8.3f s  (%.0f x the sort by left)%s\n", order.first, t, t / reference,
                    list.size() == base.size() ? "" : "  LOST ENTITIES");
    }
    return 0;
}
