// One source of the offset engine as it stood at commit 42b058d, compiled
// under the namespace at42b058d so that bench_offset can time it beside the
// engine as it is now.
#include "prelude.h"

namespace at42b058d {
#include "kbulgegeometry.cpp"
} // namespace at42b058d
