#!/usr/bin/env bash
# Cross-builds the launcher's core, voran-testhost and the core's tests as Windows programs into
# build-windows/ with Debian's mingw-w64, and with --test runs those tests under Wine.
#
#   scripts/build-windows.sh          build (installs mingw-w64 when missing)
#   scripts/build-windows.sh --test   build, then run the tests under Wine (installs wine64 when missing)
#
# Debian has no Windows builds of the libraries the core uses, so the first run prepares them in
# build-windows/deps (kept for later runs): cpp-httplib's header-only httplib.h from Debian's
# source package `cpp-httplib`, and nlohmann-json's headers. GoogleTest is compiled from
# /usr/src/googletest inside the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${VORAN_WINDOWS_BUILD_DIR:-$here/build-windows}"
run_tests=0
[ "${1:-}" = "--test" ] && run_tests=1

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "Instalando paquetes: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The Linux build's own packages (node for the pages, googletest, nlohmann-json), then mingw-w64.
"$here/scripts/install-deps.sh"
install_missing g++-mingw-w64-x86-64-posix googletest nlohmann-json3-dev dpkg-dev
[ "$run_tests" = 1 ] && install_missing wine64

# --- dependencies, prepared once -------------------------------------------------------------
deps="$out/deps"
prepare_httplib() {
  local work="$deps/src"
  rm -rf "$work" && mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
  # A private source list: the machine's own apt configuration is neither read nor changed.
  local codename
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  cat >"$work/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security $codename-security main
EOF
  local apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
                  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -qq
  # The same version as the Linux build's libcpp-httplib-dev, with Debian's patches applied.
  local version
  version="$(dpkg-query -W -f='${source:Version}' libcpp-httplib-dev)"
  (cd "$work" && apt-get "${apt_opts[@]}" source -qq --download-only "cpp-httplib=$version")
  (cd "$work" && dpkg-source --no-check -x cpp-httplib_*.dsc httplib >/dev/null)
  mkdir -p "$deps/include"
  cp "$work/httplib/httplib.h" "$deps/include/httplib.h"
  echo "$version" >"$deps/include/httplib.version"
  rm -rf "$work"
}
if [ ! -f "$deps/include/httplib.h" ]; then
  echo "== preparing cpp-httplib for Windows"
  prepare_httplib
fi
if [ ! -d "$deps/include/nlohmann" ] || [ /usr/include/nlohmann/json.hpp -nt "$deps/include/nlohmann/json.hpp" ]; then
  rm -rf "$deps/include/nlohmann"
  cp -r /usr/include/nlohmann "$deps/include/nlohmann"
fi

# --- the build -------------------------------------------------------------------------------
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVORAN_WINDOWS_DEPS="$deps" "${launcher[@]}" ${VORAN_CMAKE_ARGS:-} >/dev/null
cmake --build "$out" -j "${VORAN_BUILD_JOBS:-$(nproc)}"
echo "Windows: $out/tools/testhost/voran-testhost.exe"

if [ "$run_tests" = 1 ]; then
  "$here/tests/windows/run.sh" "$out"
fi
