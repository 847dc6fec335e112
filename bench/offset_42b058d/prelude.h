// Every library header the engine's sources of commit 42b058d include,
// included here first and outside the namespace at42b058d, so that their
// include guards keep them out of it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>
#include <emmintrin.h>
