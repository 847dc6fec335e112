// Timed driver of the cut order.
//
// 1. Nearest-next chaining of n contours (10^3, 10^4, 10^5 closed squares at
//    random places, chained from the far start) against a brute-force greedy
//    chain with the same tie rule (every remaining entry point measured at
//    every step), in the same run; on 10^3 (and 10^4) both orders must be
//    the same.
// 2. The rapid travel of the nearest-next tour against a 2-opt improvement
//    of the same tour (ratio of the lengths).
// 3. Holes first: the nearest order (chaining, then every entity after the
//    entities nested inside it) of 10^4 and 10^5 contours on plates with
//    round holes and a nested part in a large hole, with the growth exponent
//    from 10^4 to 10^5 (goal: under 1 s at 10^5, exponent at most 1.15);
//    its rapid travel against a 2-opt of the same start points that keeps
//    every hole before its contour, in the same run.
// 4. The dispatcher's sortNearest (the nearest order of the document's cut
//    order, numbered and pushed as one undo step) on the same plates at
//    10^4 and 10^5 contours, beside the holes-first order of the same list in
//    the same run; the document's new order must be that order.
// 5. The sweeps, the nearest order, big to small, any angle and inner first
//    on a 3000 x 1500 sheet with 10^4 parts, 10^3 of them plates with 10
//    holes, against a plain sort of the same list by the left edge.
//
//    build/bin/bench_cutorder            (all of it)
//    build/bin/bench_cutorder holes      (only the holes-first part;
//        CUTORDER_PARTS=1 adds the chaining, the containment tree and the
//        inner-first pass timed apart)
//    build/bin/bench_cutorder dispatcher (only the dispatcher's sortNearest)

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kcutorder.h"
#include "entity/kentities.h"
#include "settings/kusersetting.h"

#include <QGuiApplication>
#include <QHash>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Plates of 10 contours: the plate, six round holes, a large square hole,
// a part nested in it and the part's own hole. parent[i] is the position of
// the contour that directly holds entity i (-1 for a plate).
KEntityList platesWithHoles(int n, std::vector<int> &parent)
{
    KEntityList list;
    std::vector<int> made;
    QRandomGenerator rng{quint32(n + 1)};
    const int plates = n / 10;
    const int columns = int(std::ceil(std::sqrt(double(plates))));
    for (int p = 0; p < plates; ++p) {
        const double x = (p % columns) * 70.0, y = (p / columns) * 55.0;
        const int plate = list.size();
        list.append(square(x, y, 50.0));
        made.push_back(-1);
        for (int h = 0; h < 6; ++h) {
            list.append(makeEntity<KEntityCircle>(x + 6 + (h % 3) * 10.0, y + 6 + (h / 3) * 10.0, 3.0, 0.0, true));
            made.push_back(plate);
        }
        const int big = list.size();
        list.append(square(x + 22, y + 22, 24.0));
        made.push_back(plate);
        const int part = list.size();
        list.append(square(x + 26, y + 26, 14.0));
        made.push_back(big);
        list.append(makeEntity<KEntityCircle>(x + 33, y + 33, 3.0, 0.0, true));
        made.push_back(part);
    }
    // Shuffled: the order of making says nothing.
    std::vector<int> position(made.size());
    for (std::size_t i = 0; i < position.size(); ++i)
        position[i] = int(i);
    for (int i = list.size() - 1; i > 0; --i) {
        const int j = int(rng.bounded(i + 1));
        list.swapItemsAt(i, j);
        std::swap(position[std::size_t(i)], position[std::size_t(j)]);
    }
    // position[k] = made index standing at k
    std::vector<int> at(made.size());
    for (std::size_t k = 0; k < position.size(); ++k)
        at[std::size_t(position[k])] = int(k);
    parent.assign(made.size(), -1);
    for (std::size_t k = 0; k < position.size(); ++k) {
        const int m = made[std::size_t(position[k])];
        parent[k] = m < 0 ? -1 : at[std::size_t(m)];
    }
    return list;
}

// 2-opt on an open tour with a fixed first point that keeps every entity
// before the contour holding it: a segment may be reversed only when it does
// not hold both an entity and its direct holder. Exchanges within a window
// of positions, until none shortens the tour.
double precedenceTwoOpt(std::vector<QPointF> tour, std::vector<int> holder)
{
    const std::size_t n = tour.size();
    const std::size_t window = 60;
    std::vector<std::size_t> place(n);
    const auto d = [&tour](std::size_t a, std::size_t b) { return QLineF(tour[a], tour[b]).length(); };
    bool improved = true;
    for (int pass = 0; improved && pass < 20; ++pass) {
        improved = false;
        for (std::size_t i = 0; i + 2 < n; ++i) {
            for (std::size_t k = i + 2; k < n && k <= i + window; ++k) {
                const double before = d(i, i + 1) + (k + 1 < n ? d(k, k + 1) : 0.0);
                const double after = d(i, k) + (k + 1 < n ? d(i + 1, k + 1) : 0.0);
                if (!(after < before - 1e-9))
                    continue;
                bool keeps = true;
                for (std::size_t m = i + 1; m <= k && keeps; ++m)
                    keeps = !(holder[m] > int(i) && holder[m] <= int(k));
                if (!keeps)
                    continue;
                // holder[] holds tour positions: remap the reversed segment
                for (std::size_t m = 0; m < n; ++m)
                    place[m] = m;
                for (std::size_t m = i + 1; m <= k; ++m)
                    place[m] = i + 1 + k - m;
                std::reverse(tour.begin() + long(i) + 1, tour.begin() + long(k) + 1);
                std::reverse(holder.begin() + long(i) + 1, holder.begin() + long(k) + 1);
                for (std::size_t m = 0; m < n; ++m)
                    if (holder[m] > int(i) && holder[m] <= int(k))
                        holder[m] = int(place[std::size_t(holder[m])]);
                improved = true;
            }
        }
    }
    return tourLength(tour);
}

// A fingerprint of an order (the start points in their places), to compare
// the order of one build with that of another.
quint64 orderFingerprint(const KEntityList &list)
{
    quint64 h = 1469598103934665603ull;
    for (const KEntityHandle &e : list) {
        const QPointF p = e->startPoint();
        for (const double v : {p.x(), p.y()}) {
            quint64 bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    }
    return h;
}

double holesFirst(int n, bool withTwoOpt)
{
    std::vector<int> parent;
    const KEntityList base = platesWithHoles(n, parent);
    KEntityList list = base;
    const double t = seconds([&] { orderNearest(list, 0, false); });
    if (qEnvironmentVariableIsSet("CUTORDER_PARTS")) {
        KEntityList again = base;
        QPointF c = cutOrderFarStart();
        const double chain = seconds([&] { chainNearest(again, 0, again.size(), c, false); });
        const double tree = seconds([&] { EntityTreeNode root = buildEntityTree(again); });
        const double inner = seconds([&] { orderInnerFirst(again); });
        std::printf("  parts: chaining %.3f s, containment tree %.3f s, inner first %.3f s\n", chain, tree, inner);
    }
    // Every entity after its holder?
    QHash<const KEntity *, int> at;
    for (int i = 0; i < list.size(); ++i)
        at.insert(list.at(i).data(), i);
    bool holesFirstKept = list.size() == base.size();
    std::vector<int> holder(std::size_t(list.size()), -1);
    for (int i = 0; i < base.size() && holesFirstKept; ++i) {
        const int p = parent[std::size_t(i)];
        const int here = at.value(base.at(i).data(), -1);
        if (here < 0) {
            holesFirstKept = false;
            break;
        }
        if (p >= 0) {
            const int there = at.value(base.at(p).data(), -1);
            holesFirstKept = there > here;
            holder[std::size_t(here)] = there;
        }
    }
    std::printf("holes first, %6d contours: %8.3f s, every hole before its contour: %s, order %016llx\n",
                list.size(), t, holesFirstKept ? "yes" : "NO", static_cast<unsigned long long>(orderFingerprint(list)));
    if (withTwoOpt && holesFirstKept) {
        std::vector<QPointF> tour;
        tour.push_back(cutOrderFarStart());
        holder.insert(holder.begin(), -1);
        for (int &h : holder)
            h = h < 0 ? -1 : h + 1;
        for (const KEntityHandle &e : list)
            tour.push_back(e->startPoint());
        // the far start is a point of the tour, not travel
        tour[0] = tour[1];
        const double ours = tourLength(tour);
        std::vector<QPointF> better;
        double opt = 0.0;
        const double optTime = seconds([&] { opt = precedenceTwoOpt(tour, holder); });
        std::printf("  rapid travel: holes-first nearest %.0f mm, 2-opt keeping holes first %.0f mm (%.2f s), "
                    "ratio %.3f\n",
                    ours, opt, optTime, ours / opt);
    }
    return t;
}

// The dispatcher's sortNearest on the document holding the plates, against
// the holes-first nearest order of the same list in the same run.
double dispatcherNearest(int n)
{
    std::vector<int> parent;
    KEntityList base = platesWithHoles(n, parent);
    for (int i = 0; i < base.size(); ++i) {
        base.at(i)->setLayer(1, false);
        base.at(i)->order = i + 1;
    }
    KDocument *doc = KDocument::currentDocument();
    KActionDispatch *act = KActionDispatch::instance();
    doc->clear(false);
    act->clear();
    doc->addEntities(base, false);
    KEntityList direct = doc->orderedEntities();
    const double reference = seconds([&] { orderNearest(direct, 0, false); });
    const double t = seconds([&] { act->sortNearest(); });
    const KEntityList sorted = doc->orderedEntities();
    int same = 0;
    for (int i = 0; i < std::min(sorted.size(), direct.size()); ++i)
        same += sorted.at(i) == direct.at(i) ? 1 : 0;
    std::printf("sortNearest (dispatcher), %6d contours: %8.3f s, holes-first order %8.3f s, ratio %.2f, "
                "same order: %s\n",
                base.size(), t, reference, t / reference,
                same == base.size() && sorted.size() == base.size() ? "yes" : "NO");
    act->clear();
    doc->clear(false);
    return t;
}

void dispatcherNearestGrowth()
{
    const double small = dispatcherNearest(10000);
    const double large = dispatcherNearest(100000);
    std::printf("  sortNearest 10^4 to 10^5: exponent %.2f (goal at most 1.15), 10^5 at %.2f of the 1 s goal\n",
                std::log10(large / small), large);
}

double machineLoad()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    KUserSetting::instance()->setSortByLayer(false);

    if (argc > 1 && QByteArray(argv[1]) == "dispatcher") {
        std::printf("machine load %.1f\n", machineLoad());
        dispatcherNearestGrowth();
        return 0;
    }

    // "holes": only the holes-first part (for profiling).
    const bool holesOnly = argc > 1 && QByteArray(argv[1]) == "holes";
    if (!holesOnly) {
        chaining(1000, true, true);
        chaining(10000, true, false);
        chaining(100000, false, false);
    }

    std::printf("machine load %.1f\n", machineLoad());
    const double small = holesFirst(10000, true);
    const double large = holesFirst(100000, false);
    std::printf("  10^4 to 10^5: exponent %.2f (goal at most 1.15), 10^5 at %.2f of the 1 s goal\n",
                std::log10(large / small), large);
    if (holesOnly)
        return 0;
    dispatcherNearestGrowth();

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
