// The three common-edge workers on grids of touching 10 x 10 rectangles
// (10^2, 10^3 and 10^4 parts) and on 100 rounded rectangles touching along
// their straight sides, beside a Clipper union of the same parts (their
// outlines sampled at 0.01, 10^7 units per mm) as the reference. Prints the
// median time of each and the growth exponent from one size to the next
// (log of the time ratio over log of the size ratio).
//
//   build/bin/bench_commonedge [repetitions]

#include "action/kcommonedgeworkers.h"

#include "entity/kentities.h"
#include "entity/kentitycomponment.h"
#include "entity/kentitycomposite.h"

#include <QCoreApplication>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds a grid of touching parts, runs each worker over it and prints a table of times and result
// counts. Each worker is wrapped as a Work function from a part list to a number, so main can send
// all four through medianMs in the same way. medianMs makes a new grid for each repetition and
// keeps that step off the clock. For the three common-edge workers the number is a count of
// entities, for Clipper it is a count of output paths, so the two kinds of count are not directly
// comparable.
KEntityHandle rectangle(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}, {x, y, 0}});
}

// A 10 x 10 rectangle with corners rounded at radius 1.
KEntityHandle rounded(double x, double y)
{
    // A bulge is the tangent of a quarter of the arc's angle, so a 90 degree corner needs
    // tan(22.5°), about 0.414. It stands on the vertex where the arc begins: the one at (x + 9, y)
    // bends the piece up to (x + 10, y + 1).
    const double b = std::tan(M_PI / 8);
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x + 1, y, 0},
                                                           {x + 9, y, b},
                                                           {x + 10, y + 1, 0},
                                                           {x + 10, y + 9, b},
                                                           {x + 9, y + 10, 0},
                                                           {x + 1, y + 10, b},
                                                           {x, y + 9, 0},
                                                           {x, y + 1, b},
                                                           {x + 1, y, 0}});
}

KEntityList grid(int n, bool curved)
{
    // Rounded to the nearest whole number, so the grid need not be square: 1000 parts give 32
    // columns, 31 full rows and a last row of 8.
    const int row = std::max(1, int(std::lround(std::sqrt(double(n)))));
    KEntityList out;
    for (int k = 0; k < n; ++k) {
        // The step equals the part size, so neighbouring rectangles share a full side of 10, and
        // rounded parts share the straight 8 in the middle.
        const double x = 10.0 * (k % row), y = 10.0 * (k / row);
        KEntityHandle e = curved ? rounded(x, y) : rectangle(x, y, 10, 10);
        e->order = k + 1;
        out.append(e);
    }
    return out;
}

// Returns the number of paths in the union, where a hole counts as a path of its own. With rounded
// parts, the gap left where four corners meet is such a hole.
std::size_t clipperUnion(const KEntityList &parts)
{
    // Clipper works on integers. At 10^7 units per mm the 1000 mm grid of 10^4 parts reaches
    // 10^10, which needs coordinates wider than 32 bits.
    ClipperLib::Paths subjects;
    for (const KEntityHandle &e : parts) {
        ClipperLib::Path path;
        for (const QPointF &p : e->toPoints(0.01))
            path.emplace_back(ClipperLib::cInt(std::llround(p.x() * 1e7)), ClipperLib::cInt(std::llround(p.y() * 1e7)));
        subjects.push_back(path);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out.size();
}

// Counts the flattened list rather than the top-level one, so results nested to different depths
// can share one column.
int countOf(const KEntityList &made) { return int(flattenEntitys(made, true, false).size()); }

using Work = std::function<int(const KEntityList &)>;

// result is overwritten on each repetition and ends up holding the last count. reps must be at
// least 1, or there is no time to pick.
double medianMs(const Work &work, int n, bool curved, int reps, int &result)
{
    std::vector<double> times;
    for (int r = 0; r < reps; ++r) {
        const KEntityList parts = grid(n, curved); // fresh entities: no cached cut paths
        const auto t0 = std::chrono::steady_clock::now();
        // The clock covers the whole lambda, so building the entity tree and counting the result
        // are part of the printed time.
        result = work(parts);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    // For an even number of repetitions this is the upper of the two middle times: with 4 it is
    // the third smallest.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::vector<std::pair<std::string, Work>> works = {
        {"togetherSide",
         [](const KEntityList &parts) {
             KEntityList rest;
             return countOf(cutCommonEdges(parts, rest));
         }},
        {"togSide", [](const KEntityList &parts) { return countOf(togSideLevel(buildEntityTree(parts))); }},
        {"ctogSide",
         [](const KEntityList &parts) {
             return countOf(ctogSideLevel(makeEntity<KEntityComponment>(buildEntityTree(parts))));
         }},
        {"Clipper union", [](const KEntityList &parts) { return int(clipperUnion(parts)); }},
    };
    std::printf("%-14s %-22s %10s %10s %9s\n", "worker", "parts", "time (ms)", "entities", "exponent");
    for (const auto &w : works) {
        double previous = 0;
        int previousN = 0;
        for (int n : {100, 1000, 10000}) {
            int made = 0;
            // The largest size runs once whatever the argument says, so its median is that single
            // time.
            const double ms = medianMs(w.second, n, false, n >= 10000 ? 1 : reps, made);
            char exponent[32] = "";
            // If 100 parts take 2 ms and 1000 take 20 ms, this is log 10 / log 10 = 1.00, linear
            // growth; 200 ms would give 2.00, quadratic. The first size has no predecessor and
            // leaves the column blank.
            if (previous > 0)
                std::snprintf(exponent, sizeof exponent, "%.2f", std::log(ms / previous) / std::log(double(n) / previousN));
            std::printf("%-14s %-22s %10.1f %10d %9s\n", w.first.c_str(), (std::to_string(n) + " rectangles").c_str(), ms,
                        made, exponent);
            // Shows the row at once, before the next and longer size starts.
            std::fflush(stdout);
            previous = ms;
            previousN = n;
        }
        int made = 0;
        const double ms = medianMs(w.second, 100, true, reps, made);
        std::printf("%-14s %-22s %10.1f %10d %9s\n", w.first.c_str(), "100 rounded rectangles", ms, made, "");
    }
    return 0;
}
