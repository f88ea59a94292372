#!/usr/bin/env bash
# Windows tests under Wine, on the cross-build (scripts/build-windows.sh): the core's test programs
# through CTest, then voran-testhost.exe seeding its data folder and answering on loopback.
# Wine runs in a prefix of its own in a temporary folder, removed at the end.
#
#   tests/windows/run.sh [build-windows folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build-windows}"
build="$(cd "$build" && pwd)"

wine=""
for candidate in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$candidate" >/dev/null 2>&1; then wine="$(command -v "$candidate")"; break; fi
done
if [ -z "$wine" ]; then
  echo "Windows tests: Wine is not installed" >&2
  exit 1
fi
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

work="$(mktemp -d /tmp/voran-wine-test.XXXXXX)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "preparing a Wine prefix"
"$wine" wineboot -i >/dev/null 2>&1

echo "== core tests under Wine"
ctest --test-dir "$build" --output-on-failure -j 3

echo "== voran-testhost.exe under Wine"
failures=0
pass() { echo "  ok   $*"; }
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

data="$work/data"
engine_port="$(free_port)"
mobile_port="$(free_port)"
"$wine" "$build/tools/testhost/voran-testhost.exe" --data "$(windows_path "$data")" \
  --engine-port "$engine_port" --mobile-port "$mobile_port" >"$work/testhost.out" 2>&1 &
for _ in $(seq 1 120); do
  grep -q '^ready' "$work/testhost.out" 2>/dev/null && break
  sleep 0.5
done
if grep -q '^ready' "$work/testhost.out"; then pass "prints ready"; else fail "prints ready"; cat "$work/testhost.out"; fi

# Seeding: the built pages byte for byte, the state file, the projects folder.
for product in engine:Voran_Engine.html mobile:Voran_Mobile.html; do
  id="${product%%:*}" page="${product#*:}"
  seeded="$(ls "$data/products/$id"/*/"$page" 2>/dev/null | head -1)"
  if [ -n "$seeded" ] && cmp -s "$seeded" "$build/pages/$page"; then
    pass "seeds $id/$(basename "$(dirname "$seeded")")/$page"
  else
    fail "seeds $page"
  fi
done
if [ -f "$data/products/state.json" ]; then pass "writes products/state.json"; else fail "writes products/state.json"; fi
if [ -d "$data/VORAN/Proyectos" ]; then pass "makes VORAN/Proyectos"; else fail "makes VORAN/Proyectos"; fi

# hello on loopback, with the headers every answer carries.
hello="$(curl -s -D "$work/hello.head" -H "Host: 127.0.0.1:$engine_port" "http://127.0.0.1:$engine_port/__vl/hello" || true)"
if [[ "$hello" =~ ^\{\"vl\":1,\"tok\":\"[0-9a-f]{32}\"\}$ ]]; then pass "answers hello: $hello"; else fail "answers hello: '$hello'"; fi
if grep -qi '^Cache-Control: no-store' "$work/hello.head" && grep -qi '^X-Content-Type-Options: nosniff' "$work/hello.head"; then
  pass "hello carries no-store and nosniff"
else
  fail "hello headers"
fi
# The token is only for the Engine's own origin.
other="$(curl -s -H "Host: example.com" "http://127.0.0.1:$engine_port/__vl/hello" || true)"
if [[ "$other" != *tok* ]]; then pass "another Host gets no token"; else fail "another Host got the token"; fi
status="$(curl -s -o "$work/mobile.html" -w '%{http_code}' -H "Host: 127.0.0.1:$mobile_port" "http://127.0.0.1:$mobile_port/" || true)"
if [ "$status" = 200 ] && cmp -s "$work/mobile.html" "$build/pages/Voran_Mobile.html"; then
  pass "serves the Mobile page"
else
  fail "serves the Mobile page (status $status)"
fi

if [ "$failures" -gt 0 ]; then
  echo "Windows tests: $failures failed"
  exit 1
fi
echo "Windows tests passed"
