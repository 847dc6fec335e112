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
