#!/usr/bin/env bash
# Inside Xvfb and a private session bus: starts /usr/bin/voran-launcher for a fresh user in
# WORK/home, waits for its window and both servers, leaves a project file in Documents, stops it.
set -euo pipefail
work="$1"
export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$XDG_CONFIG_HOME/user-dirs.dirs"

port_answers() {  # port_answers PORT PATH — the server answers 200 (with the Host it expects)
  [ "$(curl -s -m 5 -o /dev/null -w '%{http_code}' -H "Host: 127.0.0.1:$1" "http://127.0.0.1:$1$2")" = 200 ]
}
wait_for() {  # wait_for SECONDS command...
  local limit=$(($1 * 10)); shift
  for ((i = 0; i < limit; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
window_up() { xdotool search --onlyvisible --name '^VORAN Launcher$' >/dev/null; }

for p in 17871 17872; do
  wait_for 300 bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null" || { echo "port $p stays busy" >&2; exit 1; }
done
/usr/bin/voran-launcher >"$work/launcher.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; timeout 10 tail --pid=$pid -f /dev/null || kill -9 $pid 2>/dev/null || true' EXIT
ok=0
wait_for 30 port_answers 17871 /__vl/hello || { echo "    the Engine server does not answer" >&2; ok=1; }
wait_for 30 port_answers 17872 / || { echo "    the Mobile server does not answer" >&2; ok=1; }
wait_for 30 window_up || { echo "    no window \"VORAN Launcher\"" >&2; ok=1; }
wait_for 10 test -s "$XDG_DATA_HOME/com.voran.launcher/products/state.json" || { echo "    no state.json" >&2; ok=1; }
mkdir -p "$HOME/Documents/VORAN/Proyectos"
echo '{"kept":true}' >"$HOME/Documents/VORAN/Proyectos/kept.vrn"
[ "$ok" = 0 ] || cat "$work/launcher.log" >&2
exit "$ok"
