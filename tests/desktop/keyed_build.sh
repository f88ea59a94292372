#!/usr/bin/env bash
# Builds the voran-launcher of the desktop update scenario: the same sources with a public key made
# for the tests compiled in. The launcher trusts only its compiled-in key, so a build that knows
# the matching private key is the only way to have the real program install a release signed here.
#
# Key pair and build live in $VORAN_BUILD_DIR/desktop-keyed (key/private.pem, key/public.pem) and
# are reused: the first run compiles the launcher (a few minutes), later runs only what changed.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
keyed="$(realpath -m -- "${VORAN_BUILD_DIR:?}/desktop-keyed")"
key="$keyed/key"

if [ ! -s "$key/private.pem" ]; then
  ( umask 077
    mkdir -p "$key"
    openssl genpkey -algorithm ed25519 -out "$key/private.pem.tmp"
    mv "$key/private.pem.tmp" "$key/private.pem" )
  rm -f "$key/public.pem"
fi
[ -s "$key/public.pem" ] || openssl pkey -in "$key/private.pem" -pubout -out "$key/public.pem"

log="$keyed.log"
if ! grep -qxF "VORAN_PUBKEY_FILE:FILEPATH=$key/public.pem" "$keyed/CMakeCache.txt" 2>/dev/null; then
  echo "desktop tests: configuring the launcher with the test key in $keyed"
  if ! cmake -S "$repo" -B "$keyed" "-DVORAN_PUBKEY_FILE=$key/public.pem" -DBUILD_TESTING=OFF >"$log" 2>&1; then
    tail -30 "$log" >&2
    echo "desktop tests: configuring $keyed failed (log: $log)" >&2
    exit 1
  fi
fi
echo "desktop tests: building the launcher with the test key (the first run takes a few minutes)"
if ! cmake --build "$keyed" --target voran-launcher -j2 >"$log" 2>&1; then
  tail -30 "$log" >&2
  echo "desktop tests: building $keyed failed (log: $log)" >&2
  exit 1
fi
