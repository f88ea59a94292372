#!/usr/bin/env bash
# Package tests: builds the Debian packages from VORAN_BUILD_DIR, checks their contents, the menu
# entry and the AppStream metainfo, installs them on this machine with apt, starts the installed
# /usr/bin/voran-launcher under Xvfb (window and both servers up), removes the packages and checks
# that the user's data stays. Needs root (apt). Uses the real ports 17871/17872, like the desktop
# tests, under the same lock.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${VORAN_BUILD_DIR:-$here/../../build}"
build="$(cd "$build" && pwd)"
if [ "$(id -u)" != 0 ]; then
  echo "package tests: need root to install packages; skipped" >&2
  exit 0
fi

echo "building the packages"
rm -f "$build"/packages/*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1)
launcher_deb="$(ls "$build"/packages/voran-launcher_*.deb)"
relay_deb="$(ls "$build"/packages/voran-relay_*.deb 2>/dev/null || true)"

work="$(mktemp -d /tmp/voran-package-test.XXXXXX)"
failures=0
pass() { echo "  ok   $*"; }
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }
check() {  # check "description" command...
  local what="$1"; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
apt_locked() { flock /tmp/voran-apt.lock env DEBIAN_FRONTEND=noninteractive apt-get "$@" >>"$work/apt.log" 2>&1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
cleanup() {
  # Never leave the packages installed on the machine, whatever failed.
  for p in voran-launcher voran-relay; do
    if installed "$p"; then apt_locked purge -y -qq "$p" || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

echo "contents"
has_files() {  # has_files DEB PATH... — every PATH is in the package
  local listing; listing="$(dpkg-deb -c "$1" | awk '{print $6}')"; shift
  for f in "$@"; do grep -qx "./$f" <<<"$listing" || { echo "    missing $f"; return 1; }; done
}
check "voran-launcher holds the program, its GTK module, menu entry, icons and metainfo" has_files "$launcher_deb" \
  usr/bin/voran-launcher usr/lib/voran-launcher/voran-launcher-gtk.so \
  usr/share/applications/com.voran.launcher.desktop \
  usr/share/icons/hicolor/scalable/apps/com.voran.launcher.svg \
  usr/share/icons/hicolor/48x48/apps/com.voran.launcher.png \
  usr/share/icons/hicolor/256x256/apps/com.voran.launcher.png \
  usr/share/metainfo/com.voran.launcher.metainfo.xml
check "voran-launcher depends on the libraries dpkg-shlibdeps found" \
  bash -c "dpkg-deb -f '$launcher_deb' Depends | grep -q 'libwebkit2gtk-4.1-0' && dpkg-deb -f '$launcher_deb' Depends | grep -q 'libgtk-3-0'"
check "nothing else is packaged (no tests, no tools)" \
  bash -c "[ \"\$(dpkg-deb -c '$launcher_deb' | awk '{print \$6}' | grep -c '^./usr/bin/')\" = 2 ]"

dpkg-deb -x "$launcher_deb" "$work/tree"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate accepts the menu entry" \
    desktop-file-validate "$work/tree/usr/share/applications/com.voran.launcher.desktop"
fi
if command -v appstreamcli >/dev/null; then
  check "appstreamcli accepts the metainfo" \
    appstreamcli validate --no-net "$work/tree/usr/share/metainfo/com.voran.launcher.metainfo.xml"
fi

echo "install, start, remove"
check "apt installs voran-launcher" apt_locked install -y -qq --no-install-recommends "$launcher_deb"
check "the program is /usr/bin/voran-launcher" test -x /usr/bin/voran-launcher
# The installed program, not the build folder's, under Xvfb with its own session bus and HOME.
if flock --timeout 900 /tmp/voran-desktop-tests.lock timeout --kill-after=30 600 \
  xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  dbus-run-session -- bash "$here/start_installed.sh" "$work" 2>"$work/session.log"; then
  pass "the installed launcher opens its window and serves both products"
else
  fail "the installed launcher opens its window and serves both products"
  cat "$work/session.log"
fi
check "apt removes voran-launcher" apt_locked remove -y -qq voran-launcher
check "the program is gone" test ! -e /usr/bin/voran-launcher
check "the user's data stays after removal" test -s "$work/home/.local/share/com.voran.launcher/products/state.json"
check "the user's projects stay after removal" test -s "$work/home/Documents/VORAN/Proyectos/kept.vrn"

if [ -n "$relay_deb" ]; then
  echo "relay package"
  check "voran-relay holds the program, its unit and its settings" has_files "$relay_deb" \
    usr/bin/voran-relay lib/systemd/system/voran-relay.service etc/default/voran-relay
  check "apt installs voran-relay" apt_locked install -y -qq --no-install-recommends "$relay_deb"
  check "voran-relay has its own system user" bash -c 'id -u voran-relay >/dev/null'
  check "its data folder belongs to that user" test "$(stat -c %U /var/lib/voran-relay 2>/dev/null)" = voran-relay
  check "the installed relay starts as that user on its data folder" bash -c "
    runuser -u voran-relay -- timeout 3 /usr/bin/voran-relay --port 0 --data /var/lib/voran-relay >'$work/relay.out' || true
    grep -qx ready '$work/relay.out'"
  touch /var/lib/voran-relay/room-data
  check "apt removes voran-relay, keeping its rooms" \
    bash -c "flock /tmp/voran-apt.lock apt-get remove -y -qq voran-relay >>'$work/apt.log' 2>&1 && test -e /var/lib/voran-relay/room-data"
  check "purging voran-relay deletes its rooms" \
    bash -c "flock /tmp/voran-apt.lock apt-get purge -y -qq voran-relay >>'$work/apt.log' 2>&1 && test ! -e /var/lib/voran-relay"
fi

if [ "$failures" -gt 0 ]; then
  echo "package tests: $failures failed"; tail -20 "$work/apt.log"
  exit 1
fi
echo "package tests passed"
