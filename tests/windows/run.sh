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
# The save dialog's answer: a name outside ASCII in the projects folder, without the extension.
projects_win="$(windows_path "$data")\\VORAN\\Proyectos"
printf '%s\r\n' "$projects_win\\Niño ñ" >"$work/answers"
"$wine" "$build/tools/testhost/voran-testhost.exe" --data "$(windows_path "$data")" \
  --dialog-answers "$(windows_path "$work/answers")" \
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

# The project-file API on Windows paths: save as (dialog), save again through a path written with
# "/" (backup of the old bytes), read, list; device names and trailing dots are refused.
token="$(sed -E 's/.*"tok":"([0-9a-f]+)".*/\1/' <<<"$hello")"
encode() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1"; }
fs_call() {  # fs_call endpoint body [header...]: prints the status, the answer goes to $work/answer
  local endpoint="$1" body="$2"; shift 2
  curl -s -o "$work/answer" -w '%{http_code}' -H "Host: 127.0.0.1:$engine_port" -H "x-vl: $token" \
    -H 'sec-fetch-site: same-origin' -H "origin: http://127.0.0.1:$engine_port" "$@" \
    --data-binary "$body" "http://127.0.0.1:$engine_port/__vl/fs/$endpoint" || true
}
project="$data/VORAN/Proyectos/Niño ñ.vrn"
status="$(fs_call saveas '{"v":1}' -H 'x-vl-name: demo')"
if [ "$status" = 200 ] && grep -q 'Niño ñ.vrn' "$work/answer" && [ "$(cat "$project" 2>/dev/null)" = '{"v":1}' ]; then
  pass "save as writes $(basename "$project")"
else
  fail "save as (status $status: $(cat "$work/answer"))"
fi
slashed="$(windows_path "$data" | tr '\\' /)/VORAN//Proyectos/Niño ñ.vrn"
status="$(fs_call save '{"v":2}' -H "x-vl-path: $(encode "$slashed")" -H 'x-vl-bk: 1')"
backup="$(ls "$data/VORAN/Proyectos/backups/"*.vrn 2>/dev/null | head -1)"
if [ "$status" = 200 ] && [ "$(cat "$project")" = '{"v":2}' ] && [ -n "$backup" ] && [ "$(cat "$backup")" = '{"v":1}' ]; then
  pass "save through \"/\" replaces the same file and backs up the old bytes"
else
  fail "save with backup (status $status: $(cat "$work/answer"))"
fi
status="$(fs_call read '' -H "x-vl-path: $(encode "$projects_win\\Niño ñ.vrn")")"
if [ "$status" = 200 ] && [ "$(cat "$work/answer")" = '{"v":2}' ]; then pass "reads it back"; else fail "read (status $status)"; fi
status="$(fs_call list '')"
if [ "$status" = 200 ] && grep -q '"name":"Niño ñ"' "$work/answer"; then pass "lists it"; else fail "list (status $status: $(cat "$work/answer"))"; fi
for refused in "$projects_win\\CON.vrn" "$projects_win\\Niño ñ.vrn." "$projects_win\\Niño ñ.vrn:oculto"; do
  status="$(fs_call save '{"v":3}' -H "x-vl-path: $(encode "$refused")")"
  if [ "$status" = 403 ]; then pass "refuses $(basename "${refused//\\//}")"; else fail "$refused answered $status"; fi
done
if [ "$(cat "$project")" = '{"v":2}' ] && [ "$(ls "$data/VORAN/Proyectos" | sort | tr '\n' ' ')" = "Niño ñ.vrn backups " ]; then
  pass "refused saves wrote nothing"
else
  fail "refused saves changed the folder: $(ls "$data/VORAN/Proyectos")"
fi

# A second test host cannot take the Engine's port (it is claimed exclusively): the first one
# keeps answering with its own token.
"$wine" "$build/tools/testhost/voran-testhost.exe" --data "$(windows_path "$work/data2")" \
  --engine-port "$engine_port" --mobile-port "$(free_port)" >"$work/second.out" 2>&1 &
for _ in $(seq 1 120); do
  grep -q '^ready' "$work/second.out" 2>/dev/null && break
  sleep 0.5
done
again="$(curl -s -H "Host: 127.0.0.1:$engine_port" "http://127.0.0.1:$engine_port/__vl/hello" || true)"
if grep -q '^ready' "$work/second.out" && [ "$again" = "$hello" ]; then
  pass "a second host leaves the Engine's port to the first"
else
  fail "second host on a busy port: '$again' ($(cat "$work/second.out"))"
fi

if [ "$failures" -gt 0 ]; then
  echo "Windows tests: $failures failed"
  exit 1
fi
echo "Windows tests passed"
