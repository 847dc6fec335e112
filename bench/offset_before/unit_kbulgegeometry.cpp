// One source of the offset engine as it stood before its input cleaning and
// micro-geometry checks, compiled under the namespace before so that
// bench_offset can time both engines in one run.
#include "prelude.h"

namespace before {
#include "kbulgegeometry.cpp"
} // namespace before
