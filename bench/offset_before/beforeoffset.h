// The offset engine as it stood before its input cleaning and micro-geometry
// checks, for timing beside the current one. Vertices are given as x, y,
// bulge triples; an input is built once and offset many times.
#pragma once

#include <cstddef>
#include <vector>

struct BeforeOffsetInput;

BeforeOffsetInput *makeBeforeOffsetInput(const std::vector<double> &xyb, bool closed);
void freeBeforeOffsetInput(BeforeOffsetInput *input);
// The number of result polylines and, in *vertices, their vertex count.
std::size_t beforeOffset(const BeforeOffsetInput *input, double distance, std::size_t *vertices);
