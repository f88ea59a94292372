#!/usr/bin/env bash
# Builds the pages and the native programs into build/ (installs what is missing first).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VORAN_CMAKE_ARGS:-} >/dev/null
cmake --build "$here/build" -j "$(nproc)"
