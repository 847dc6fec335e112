#!/usr/bin/env bash
# Builds Varnex and starts it on the simulated motion card that is built beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARNEX_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" --target varnex
cd "$build/bin"
exec ./varnex "$@"
