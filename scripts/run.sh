#!/usr/bin/env bash
# Builds Varnex and starts it on the simulated motion card that is built beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARNEX_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" --target varnex
cd "$build/bin"
# The simulated machine of a plain run: X and Y with origin switches and limit
# switches over a 3000 x 1500 bed, Z with its limits, so homing, jogging and
# cutting work as on a real machine. Set MOTCARD_SIM_MACHINE to describe another.
: "${MOTCARD_SIM_MACHINE:=motor1.origin=-21;motor1.originwindow=20;motor1.neglimit=-45;motor1.poslimit=3100;motor1.enabled=1;motor2.origin=-22;motor2.originwindow=20;motor2.neglimit=-46;motor2.poslimit=1600;motor2.enabled=1;motor3.neglimit=-46;motor3.poslimit=400;motor3.enabled=1;motor4.enabled=1}"
export MOTCARD_SIM_MACHINE
exec ./varnex "$@"
