#ifndef OVERLAPORACLE_H
#define OVERLAPORACLE_H

// Brute-force reference of overlap removal for drawings of open lines: every
// line, in order, is measured against all others that are still there (the
// earlier ones in their trimmed form); the covered stretches at its two ends,
// found from the collinear lines' intervals along it, are cut away, and a line
// covered from end to end is dropped. Lines of zero length are not expected.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace OverlapOracle {

using Line = std::array<double, 4>;

inline std::vector<Line> dropOverlap(const std::vector<Line> &input)
{
    std::vector<Line> lines = input;
    std::vector<bool> alive(lines.size(), true);
    constexpr double eps = 1e-9;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line d = lines[k];
        const double dx = d[2] - d[0];
        const double dy = d[3] - d[1];
        const double length = std::hypot(dx, dy);
        const double ux = dx / length;
        const double uy = dy / length;
        std::vector<std::pair<double, double>> cover;
        for (size_t j = 0; j < lines.size(); ++j) {
            if (j == k || !alive[j])
                continue;
            const Line &o = lines[j];
            auto along = [&](double x, double y) { return (x - d[0]) * ux + (y - d[1]) * uy; };
            auto across = [&](double x, double y) { return std::abs((x - d[0]) * uy - (y - d[1]) * ux); };
            if (across(o[0], o[1]) > 1e-7 || across(o[2], o[3]) > 1e-7)
                continue;
            const double a = along(o[0], o[1]);
            const double b = along(o[2], o[3]);
            if (std::abs(a - b) < 1e-7)
                continue;
            cover.emplace_back(std::min(a, b), std::max(a, b));
        }
        double t = 0.0;
        for (bool moved = true; moved && t < length - eps;) {
            moved = false;
            for (const auto &c : cover) {
                if (c.first <= t + eps && c.second > t + eps) {
                    t = c.second;
                    moved = true;
                }
            }
        }
        if (t >= length - eps) {
            alive[k] = false;
            continue;
        }
        double e = length;
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto &c : cover) {
                if (c.first < e - eps && c.second >= e - eps) {
                    e = c.first;
                    moved = true;
                }
            }
        }
        lines[k] = {d[0] + ux * t, d[1] + uy * t, d[0] + ux * e, d[1] + uy * e};
    }
    std::vector<Line> kept;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (alive[k])
            kept.push_back(lines[k]);
    }
    return kept;
}

// A random drawing of lines on an integer grid (horizontal, vertical and
// diagonal), about a third of them lying on earlier ones: exact or reversed
// copies, pieces of them and stretches running past their ends.
template <typename Random>
std::vector<Line> randomDrawing(Random &random, int count, int gridSize)
{
    std::vector<Line> lines;
    const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (int n = 0; n < count; ++n) {
        if (!lines.empty() && random() % 10 < 3) {
            const Line &src = lines[random() % lines.size()];
            const double sx = src[2] - src[0];
            const double sy = src[3] - src[1];
            const int steps = int(std::max(std::abs(sx), std::abs(sy)));
            const double ux = sx / steps;
            const double uy = sy / steps;
            const int kind = int(random() % 4);
            Line copy = src;
            if (kind == 1) {
                copy = {src[2], src[3], src[0], src[1]};
            } else if (kind == 2 && steps > 1) {
                const int a = int(random() % steps);
                const int b = a + 1 + int(random() % (steps - a));
                copy = {src[0] + ux * a, src[1] + uy * a, src[0] + ux * b, src[1] + uy * b};
            } else if (kind == 3) {
                const int a = int(random() % (steps + 1)) - 2;
                const int b = a + 1 + int(random() % (steps + 3));
                copy = {src[0] + ux * a, src[1] + uy * a, src[0] + ux * b, src[1] + uy * b};
            }
            if (random() % 2)
                copy = {copy[2], copy[3], copy[0], copy[1]};
            lines.push_back(copy);
            continue;
        }
        const int *dir = dirs[random() % 4];
        const int x = int(random() % gridSize);
        const int y = int(random() % gridSize);
        const int len = 1 + int(random() % 8);
        lines.push_back({double(x), double(y), double(x + dir[0] * len), double(y + dir[1] * len)});
    }
    return lines;
}

} // namespace OverlapOracle

#endif // OVERLAPORACLE_H
