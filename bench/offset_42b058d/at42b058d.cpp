/*
 * Wraps an offset engine behind plain functions that trade in vectors of doubles. The engine's
 * header is included inside a namespace, so its types can stand beside others of the same names. A
 * caller builds an input, passes it to either offset function as often as needed, and frees it at
 * the end.
 */
#include "at42b058d.h"

#include "prelude.h"

namespace at42b058d {
#include "koffsetengine.h"
} // namespace at42b058d

struct At42b058dOffsetInput
{
    at42b058d::KBulgePolyline polyline;
};

// The caller owns the result and releases it with freeAt42b058dOffsetInput. An incomplete last
// triple is dropped: 7 values give 2 vertices.
At42b058dOffsetInput *makeAt42b058dOffsetInput(const std::vector<double> &xyb, bool closed)
{
    auto *input = new At42b058dOffsetInput;
    input->polyline.closed = closed;
    for (std::size_t i = 0; i + 2 < xyb.size(); i += 3)
        input->polyline.addVertex(xyb[i], xyb[i + 1], xyb[i + 2]);
    return input;
}

void freeAt42b058dOffsetInput(At42b058dOffsetInput *input) { delete input; }

std::size_t at42b058dOffset(const At42b058dOffsetInput *input, double distance, std::size_t *vertices)
{
    const std::vector<at42b058d::KBulgePolyline> out = at42b058d::offsetBulgePolyline(input->polyline, distance);
    std::size_t n = 0;
    for (const at42b058d::KBulgePolyline &p : out)
        n += p.size();
    // The vertex count is optional; null skips it.
    if (vertices)
        *vertices = n;
    return out.size();
}

std::vector<At42b058dOffsetResult> at42b058dOffsetResult(const At42b058dOffsetInput *input, double distance,
                                                         bool hasSelfIntersections)
{
    const std::vector<at42b058d::KBulgePolyline> out =
        at42b058d::offsetBulgePolyline(input->polyline, distance, hasSelfIntersections);
    // Results keep the engine's order of polylines and vertices.
    std::vector<At42b058dOffsetResult> results(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        results[i].closed = out[i].closed;
        results[i].xyb.reserve(3 * out[i].size());
        for (const at42b058d::KBulgeVertex &v : out[i].vertices) {
            results[i].xyb.push_back(v.x);
            results[i].xyb.push_back(v.y);
            results[i].xyb.push_back(v.bulge);
        }
    }
    return results;
}
