#pragma once

// Outlines the path planners are measured on: random turns, text-like glyphs
// (strokes of tiny segments and small arcs with sharp corners between them)
// and zig-zags. Points are QPointF.

#include <QPointF>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace outlines {

using Line = std::vector<QPointF>;

inline Line randomTurns(QRandomGenerator &rng)
{
    Line l{QPointF(rng.bounded(20.0), rng.bounded(20.0))};
    double heading = rng.bounded(2 * M_PI);
    const int n = 4 + int(rng.bounded(20));
    for (int i = 0; i < n; ++i) {
        heading += rng.bounded(2 * M_PI) - M_PI;
        const double len = rng.bounded(4) == 0 ? 0.1 + rng.bounded(0.5) : 0.5 + rng.bounded(15.0);
        l.push_back(l.back() + QPointF(len * std::cos(heading), len * std::sin(heading)));
    }
    return l;
}

// A glyph of height h: strokes of straight runs and small arcs made of tiny
// segments, with sharp corners between the strokes, closed.
inline Line glyph(QRandomGenerator &rng, double h)
{
    Line l{QPointF(0, 0)};
    double heading = M_PI / 2;
    const int strokes = 3 + int(rng.bounded(6));
    for (int s = 0; s < strokes; ++s) {
        if (rng.bounded(2) == 0) {
            const double len = h * (0.1 + rng.bounded(0.6));
            const int pieces = 1 + int(rng.bounded(3));
            for (int k = 0; k < pieces; ++k)
                l.push_back(l.back() + QPointF(len / pieces * std::cos(heading), len / pieces * std::sin(heading)));
        } else {
            const double r = h * (0.05 + rng.bounded(0.3));
            const double sweep = (rng.bounded(2) ? 1 : -1) * (0.5 + rng.bounded(3.0));
            const double chord = 0.01 + rng.bounded(0.08);
            const int pieces = std::max(3, int(std::fabs(sweep) * r / chord));
            for (int k = 0; k < pieces; ++k) {
                heading += sweep / pieces;
                const double step = std::fabs(sweep) * r / pieces;
                l.push_back(l.back() + QPointF(step * std::cos(heading), step * std::sin(heading)));
            }
        }
        heading += (rng.bounded(2) ? 1 : -1) * (0.3 + rng.bounded(2.6)); // a corner
    }
    l.push_back(l.front());
    return l;
}

inline Line zigzag(double pitch, double height, int teeth)
{
    Line l;
    for (int i = 0; i <= teeth; ++i)
        l.emplace_back(i * pitch, i % 2 ? height : 0.0);
    return l;
}

} // namespace outlines
