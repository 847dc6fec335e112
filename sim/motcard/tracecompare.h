// Comparison of a traced laser path with the path a test expects: the same
// number of pieces in the same order, each piece within a Hausdorff distance
// of its expected piece, and travelled in the same direction. Header only,
// plain C++, so tests and benchmarks can use it without the card.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mccsim {

struct P {
    double x = 0.0, y = 0.0;
};
using Path = std::vector<P>;

inline double distance(const P &a, const P &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline double distanceToSegment(const P &p, const P &a, const P &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

inline double distanceToPath(const P &p, const Path &path)
{
    if (path.empty())
        return std::numeric_limits<double>::infinity();
    if (path.size() == 1)
        return distance(p, path[0]);
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < path.size(); ++i)
        best = std::min(best, distanceToSegment(p, path[i - 1], path[i]));
    return best;
}

inline double length(const Path &path)
{
    double l = 0;
    for (size_t i = 1; i < path.size(); ++i)
        l += distance(path[i - 1], path[i]);
    return l;
}

// The point at a fraction (0..1) of the path's length.
inline P pointAt(const Path &path, double fraction)
{
    if (path.empty())
        return {};
    const double goal = std::min(1.0, std::max(0.0, fraction)) * length(path);
    double walked = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const double d = distance(path[i - 1], path[i]);
        if (walked + d >= goal && d > 0) {
            const double t = (goal - walked) / d;
            return {path[i - 1].x + t * (path[i].x - path[i - 1].x), path[i - 1].y + t * (path[i].y - path[i - 1].y)};
        }
        walked += d;
    }
    return path.back();
}

// Directed distance: the farthest point of a (its vertices and points along
// each segment, at most 1/64 of the segment apart) from b.
inline double directedHausdorff(const Path &a, const Path &b)
{
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        worst = std::max(worst, distanceToPath(a[i], b));
        if (i + 1 < a.size()) {
            for (int k = 1; k < 64; ++k) {
                const double t = k / 64.0;
                worst = std::max(worst, distanceToPath({a[i].x + t * (a[i + 1].x - a[i].x),
                                                        a[i].y + t * (a[i + 1].y - a[i].y)},
                                                       b));
            }
        }
    }
    return worst;
}

inline double hausdorff(const Path &a, const Path &b)
{
    if (a.empty() || b.empty())
        return a.empty() && b.empty() ? 0.0 : std::numeric_limits<double>::infinity();
    return std::max(directedHausdorff(a, b), directedHausdorff(b, a));
}

// The arc around (cx, cy) of radius r from angle a0 through sweep (radians,
// negative = clockwise), as points at most tolerance off the circle.
inline Path arcPoints(double cx, double cy, double r, double a0, double sweep, double tolerance = 1e-5)
{
    Path out;
    const double step = r > tolerance ? 2.0 * std::acos(1.0 - tolerance / r) : 0.5;
    const int n = std::max(1, std::min(1000000, int(std::ceil(std::fabs(sweep) / step))));
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

struct TraceMatch {
    bool ok = false;
    double worst = 0.0; // largest Hausdorff distance of a piece
    std::string why;    // empty when ok
};

// Compares traced pieces with expected pieces, in order. Each piece must lie
// within tolerance of its expected piece (both ways), start and end within
// tolerance of its ends, and pass the quarter points in the same order (so a
// closed piece travelled backwards is told apart).
inline TraceMatch comparePaths(const std::vector<Path> &actual, const std::vector<Path> &expected, double tolerance)
{
    TraceMatch r;
    if (!(tolerance >= 0) || !std::isfinite(tolerance)) {
        r.why = "bad tolerance";
        return r;
    }
    if (actual.size() != expected.size()) {
        r.why = "pieces: " + std::to_string(actual.size()) + " traced, " + std::to_string(expected.size()) + " expected";
        return r;
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        const Path &a = actual[i];
        const Path &e = expected[i];
        const std::string piece = "piece " + std::to_string(i) + ": ";
        if (a.empty() || e.empty()) {
            r.why = piece + "empty";
            return r;
        }
        const double h = hausdorff(a, e);
        r.worst = std::max(r.worst, h);
        if (!(h <= tolerance)) {
            r.why = piece + "Hausdorff distance " + std::to_string(h);
            return r;
        }
        if (distance(a.front(), e.front()) > tolerance || distance(a.back(), e.back()) > tolerance) {
            r.why = piece + "starts or ends elsewhere";
            return r;
        }
        const double slack = std::max(10 * tolerance, 1e-3 * length(e));
        for (double f : {0.25, 0.5, 0.75}) {
            if (distance(pointAt(a, f), pointAt(e, f)) > slack) {
                r.why = piece + "travelled in the other direction";
                return r;
            }
        }
    }
    r.ok = true;
    return r;
}

// Parses a trace text of the card (one polyline a line, points "x,y"
// separated by blanks). Malformed points are skipped.
inline std::vector<Path> parsePolylines(const std::string &text)
{
    std::vector<Path> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        Path path;
        size_t p = start;
        while (p < end) {
            size_t q = text.find(' ', p);
            if (q == std::string::npos || q > end)
                q = end;
            const std::string token = text.substr(p, q - p);
            const size_t comma = token.find(',');
            if (comma != std::string::npos) {
                char *e1 = nullptr, *e2 = nullptr;
                const std::string xs = token.substr(0, comma), ys = token.substr(comma + 1);
                const double x = std::strtod(xs.c_str(), &e1);
                const double y = std::strtod(ys.c_str(), &e2);
                if (e1 && *e1 == '\0' && e2 && *e2 == '\0' && !xs.empty() && !ys.empty())
                    path.push_back({x, y});
            }
            p = q + 1;
        }
        out.push_back(path);
        start = end + 1;
    }
    return out;
}

} // namespace mccsim
