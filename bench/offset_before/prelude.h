// Every library header the earlier engine's sources include, included here
// first and outside the namespace before, so that their include guards keep
// them out of it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <emmintrin.h>
