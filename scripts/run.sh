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
# The plain run's laser: the default laser source is the serial one on COM0,
# so the simulated serial laser answers there on a pseudo-terminal, unless
# VARNEX_COM0 already names a device. It ends when the program does: its
# standard input is a pipe whose writing end only the program holds.
if [ -z "${VARNEX_COM0:-}" ] && [ -x ./seriallaser ]; then
  laser_dir="$(mktemp -d)"
  exec {laser_in}> >(exec ./seriallaser --quiet >"$laser_dir/port")
  for _ in $(seq 100); do
    [ -s "$laser_dir/port" ] && break
    sleep 0.05
  done
  VARNEX_COM0="$(head -n 1 "$laser_dir/port")"
  rm -rf "$laser_dir"
  if [ -n "$VARNEX_COM0" ]; then export VARNEX_COM0; else unset VARNEX_COM0; fi
fi
exec ./varnex "$@"
