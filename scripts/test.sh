#!/usr/bin/env bash
# Builds everything and runs the whole test suite (headless).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARNEX_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
cd "$build"
# A test that fails is run once more before the run fails: a few tests wait
# on simulated hardware and can miss a deadline on a heavily loaded machine.
ctest --output-on-failure --parallel "$(nproc)" --repeat until-pass:2 "$@"
