#!/usr/bin/env bash
# Builds everything and runs every test: native (CTest), page units (vitest), browser (Chromium)
# and desktop (the real launcher under Xvfb).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
echo "== native tests"
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)"
echo "== page tests"
(cd "$here/pages" && npx tsc --noEmit -p . && npx tsc --noEmit -p tsconfig.pure.json && npx vitest run)
echo "== browser tests"
(cd "$here/pages" && VORAN_BUILD_DIR="$here/build" node --test --test-concurrency=1 --test-timeout=600000 e2e/)
if [ -d "$here/tests/desktop" ]; then
  echo "== desktop tests"
  VORAN_BUILD_DIR="$here/build" "$here/tests/desktop/run.sh"
fi
if [ -d "$here/tests/packaging" ]; then
  echo "== package tests"
  VORAN_BUILD_DIR="$here/build" "$here/tests/packaging/run.sh"
fi
# The Windows cross-build and its tests under Wine run only where mingw-w64 and Wine are
# already installed (scripts/build-windows.sh --test installs them); the test command never
# installs them itself.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 &&
   { command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ]; }; then
  echo "== Windows tests (mingw-w64 build under Wine)"
  "$here/scripts/build-windows.sh" --test
else
  echo "== Windows tests: skipped (mingw-w64 or wine64 not installed; scripts/build-windows.sh --test runs them)"
fi
echo "all tests passed"
