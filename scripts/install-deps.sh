#!/usr/bin/env bash
# Installs what building, running and testing VORAN Launcher needs on Debian 12.
# Only packages that are missing are installed; npm packages come from the lock file.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  build-essential cmake pkg-config git
  libcpp-httplib-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev zlib1g-dev openssl
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  chromium
  xvfb xauth xdotool dbus dbus-x11 imagemagick x11-utils openbox wmctrl trayer
  wrk nginx-light
  libboost-dev libsqlite3-dev sqlite3 libhiredis-dev redis-server rapidjson-dev
  dpkg-dev librsvg2-bin desktop-file-utils appstream curl
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js may come from elsewhere on the machine; Debian's is used only when there is none.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Instalando paquetes: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d "$here/pages/node_modules" ] || [ "$here/pages/package-lock.json" -nt "$here/pages/node_modules/.package-lock.json" ]; then
  (cd "$here/pages" && npm ci --no-audit --no-fund)
fi
