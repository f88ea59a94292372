#!/usr/bin/env bash
# Builds the Debian packages voran-launcher and voran-relay with CPack into BUILD/packages/.
#
#   scripts/package.sh                  # uses build/ (the folder scripts/build.sh fills)
#   VORAN_PACKAGE_BUILD_DIR=dist-build VORAN_CMAKE_ARGS=-DVORAN_PUBKEY_FILE=$HOME/key.pem \
#     scripts/package.sh                # a separate release build that trusts a signing key
#
# A launcher built without VORAN_PUBKEY_FILE installs no product updates (its cards say so).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORAN_PACKAGE_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VORAN_CMAKE_ARGS:-} >/dev/null
targets=(voran-launcher voran-relay)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
# Icons exist only where rsvg-convert does (Packaging.cmake says so when it is missing).
if cmake --build "$build" --target help | grep -q voran-package-icons; then
  cmake --build "$build" --target voran-package-icons
fi
rm -f "$build"/packages/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/packages/*.deb
