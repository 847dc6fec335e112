#!/usr/bin/env bash
# Builds Varnex and starts it on the simulated motion card that is built beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARNEX_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" --target varnex
cd "$build/bin"
# The simulated card brings its own machine: X and Y with origin and limit
# switches on the side the default homing searches, Z with its limits, so
# homing, jogging and cutting work as on a real machine. MOTCARD_SIM_MACHINE
# changes it (entries as in sim/motcard/motcard.h).
exec ./varnex "$@"
