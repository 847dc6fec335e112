// The projection fit of twenty mark pairs (every four-pair combination, 4845
// of them, solved and evaluated in 2000-bit floats) and of four and five
// pairs, as the vision view fits them before a job.
//
// Run: build/bin/bench_projectionfit [repeats]   (default 5)

#include "kprojectionfit.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

QPointF sheet(const QPointF &p)
{
    const double a = 0.3 * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return QPointF(c * p.x() - s * p.y() + 0.8, s * p.x() + c * p.y() - 0.5);
}

} // namespace

int main(int argc, char **argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 0.002);
    for (int n : {4, 5, 10, 20}) {
        std::vector<QPointF> from, to;
        for (int i = 0; i < n; ++i) {
            from.emplace_back((i % 5) * 300.0 + (i / 5) * 7.0, (i / 5) * 250.0 + (i % 5) * (i % 5) * 11.0);
            to.push_back(sheet(from.back()) + QPointF(noise(rng), noise(rng)));
        }
        KProjectionFit fit;
        int status = -1;
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < repeats; ++r)
            status = fit.fit(n, from.data(), to.data(), 0.1, 2000);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / repeats;
        double worst = 0;
        for (int i = 0; i < n; ++i) {
            double x = 0, y = 0;
            if (fit.mapPoint(from[size_t(i)].x(), from[size_t(i)].y(), x, y))
                worst = std::max(worst, std::hypot(x - to[size_t(i)].x(), y - to[size_t(i)].y()));
        }
        std::printf("%2d pairs: %9.2f ms per fit, status %d, deviation sum %.4f mm, largest residual %.4f mm\n", n,
                    ms, status, fit.bestDeviation(), worst);
    }
    return 0;
}
