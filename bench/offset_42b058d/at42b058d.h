// The offset engine as it stood at commit 42b058d, for timing beside the
// current one. Vertices are given as x, y, bulge triples; an input is built
// once and offset many times.
#pragma once

#include <cstddef>
#include <vector>

struct At42b058dOffsetInput;

At42b058dOffsetInput *makeAt42b058dOffsetInput(const std::vector<double> &xyb, bool closed);
void freeAt42b058dOffsetInput(At42b058dOffsetInput *input);
// The number of result polylines and, in *vertices, their vertex count.
std::size_t at42b058dOffset(const At42b058dOffsetInput *input, double distance, std::size_t *vertices);

// One result polyline of that engine: its closed flag and its vertices as x,
// y, bulge triples.
struct At42b058dOffsetResult
{
    bool closed = false;
    std::vector<double> xyb;
};

// The whole result of that engine, for comparing the current one with it
// vertex for vertex.
std::vector<At42b058dOffsetResult> at42b058dOffsetResult(const At42b058dOffsetInput *input, double distance,
                                                         bool hasSelfIntersections);
