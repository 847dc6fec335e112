/*
 * Wraps the engine under the namespace before in plain functions and an opaque input, so callers
 * need none of its types. The caller owns the built input, may offset it repeatedly, and must free
 * it.
 */
#include "beforeoffset.h"

#include "prelude.h"

namespace before {
#include "koffsetengine.h"
} // namespace before

struct BeforeOffsetInput
{
    before::KBulgePolyline polyline;
};

BeforeOffsetInput *makeBeforeOffsetInput(const std::vector<double> &xyb, bool closed)
{
    auto *input = new BeforeOffsetInput;
    input->polyline.closed = closed;
    // An incomplete trailing triple is dropped: 7 numbers give 2 vertices.
    for (std::size_t i = 0; i + 2 < xyb.size(); i += 3)
        input->polyline.addVertex(xyb[i], xyb[i + 1], xyb[i + 2]);
    return input;
}

void freeBeforeOffsetInput(BeforeOffsetInput *input) { delete input; }

std::size_t beforeOffset(const BeforeOffsetInput *input, double distance, std::size_t *vertices)
{
    const std::vector<before::KBulgePolyline> out = before::offsetBulgePolyline(input->polyline, distance);
    std::size_t n = 0;
    for (const before::KBulgePolyline &p : out)
        n += p.size();
    if (vertices)
        *vertices = n;
    return out.size();
}
