#!/usr/bin/env bash
# The desktop scenarios; run by run.sh inside Xvfb and a private D-Bus session.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
launcher="$VORAN_BUILD_DIR/launcher/app/voran-launcher"
pages="$VORAN_BUILD_DIR/pages"
shots="$VORAN_BUILD_DIR/desktop-test"
mkdir -p "$shots"

work="$(mktemp -d /tmp/voran-desktop.XXXXXX)"
export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME/Documentos" "$HOME/Descargas" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat > "$XDG_CONFIG_HOME/user-dirs.dirs" <<DIRS
XDG_DOCUMENTS_DIR="\$HOME/Documentos"
XDG_DOWNLOAD_DIR="\$HOME/Descargas"
DIRS
data="$XDG_DATA_HOME/com.voran.launcher"

started=()
# Ends a process: politely first; one that ignores that must not keep the run waiting for ever.
end_process() {  # end_process PID
  kill "$1" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  for pid in "${started[@]}"; do end_process "$pid"; done
  sleep 0.5
  rm -rf "$work" 2>/dev/null || rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

failures=0
pass() { echo "  ok   $*"; }
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }
check() {  # check "description" command...
  local what="$1"; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
wait_for() {  # wait_for SECONDS command...
  local limit=$(($1 * 10)); shift
  for ((i = 0; i < limit; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

free_port() {
  node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"
}
port_free() {
  node -e "const s=require('net').createServer();s.once('error',()=>process.exit(1));s.listen($1,'127.0.0.1',()=>s.close(()=>process.exit(0)))"
}
inspector_port="$(free_port)"

# Evaluates an expression in the launcher page (through WebKit's remote inspector).
in_page() {
  timeout 60 node --no-warnings --experimental-websocket "$here/inspect.mjs" "127.0.0.1:$inspector_port" voran://app/ "$1"
}
call_command() {  # call_command NAME JSON_ARGS → the answer, or {"rejected": message}
  in_page "invoke('$1', $2).then((v) => v, (e) => ({ rejected: e }))" || true
}

visible_window() {  # the id of the launcher's visible window with exactly this title
  # (by class too: the tray icon's own little window is also called "VORAN Launcher")
  comm -12 <(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | sort) \
    <(xdotool search --onlyvisible --classname '^voran-launcher$' 2>/dev/null | sort) | head -1
}
count_windows() { comm -12 <(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | sort) \
  <(xdotool search --onlyvisible --classname '^voran-launcher$' 2>/dev/null | sort) | wc -l; }
window_hidden() { [ -z "$(visible_window "$1")" ]; }
# The id of a window that is (or becomes, within ten seconds) visible; empty if none. A window
# manager that takes a window over unmaps it for a moment, so a window seen once may be missing
# right after: ask again rather than pass an empty id on (xwininfo and xprop given no id wait
# for a mouse click, which would stall the run).
window_id() {
  local id=""
  for _ in $(seq 100); do
    id="$(visible_window "$1")"
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
window_info() { [ -n "$1" ] && timeout 10 xwininfo -id "$1"; }   # window_info ID
# The Engine window starts as "VORAN Engine · VORAN"; once its page runs, the page sets the title
# itself ("VORAN Engine", or "VORAN Engine — {project}" with " *" while unsaved). A regular expression.
ENGINE_WINDOW='VORAN Engine( · VORAN| — .*)?'
window_shown() { [ -n "$(visible_window "$1")" ]; }

start_launcher() {
  WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$inspector_port" "$launcher" >"$work/launcher.log" 2>&1 &
  launcher_pid=$!
  started+=("$launcher_pid")
}
stop_launcher() {
  end_process "$launcher_pid"
  wait_for 20 port_free 17871
  wait_for 20 port_free 17872
}

http_status() {  # http_status PORT PATH
  node -e "
    const http=require('http');
    http.get({host:'127.0.0.1',port:$1,path:'$2',headers:{host:'127.0.0.1:$1'}},(r)=>{console.log(r.statusCode);r.resume();})
      .on('error',()=>console.log(0));"
}

shot() { import -window root "$shots/$1.png"; }

# Opens the tray menu with a click on the icon and picks its Nth item with the keyboard.
tray_choose() {
  local icon x y
  icon="$(xdotool search --classname '^vl_tray$' 2>/dev/null | head -1)"
  [ -n "$icon" ] || return 1
  x=$(window_info "$icon" | awk '/Absolute upper-left X/ {print $4}')
  y=$(window_info "$icon" | awk '/Absolute upper-left Y/ {print $4}')
  [ -n "$x" ] && [ -n "$y" ] || return 1
  xdotool mousemove $((x + 8)) $((y + 8)) click 1
  sleep 1
  [ "${2:-}" ] && shot "$2"
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
}

# --- wait for the real ports ---------------------------------------------------------------
if ! wait_for 300 port_free 17871 || ! wait_for 300 port_free 17872; then
  echo "desktop tests: ports 17871/17872 stay busy (another run?)" >&2
  exit 1
fi

openbox >"$work/openbox.log" 2>&1 &
started+=($!)
# On a fresh machine the window manager may take a while (font caches are built on its first
# start); a launcher window mapped before it manages windows would be taken over mid-test.
wm_ready() { timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if ! wait_for 120 wm_ready; then
  echo "desktop tests: the window manager (openbox) did not start" >&2
  exit 1
fi
# A notification area for the launcher's tray icon.
trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >"$work/trayer.log" 2>&1 &
started+=($!)
tray_ready() { [ -n "$(xdotool search --onlyvisible --classname '^trayer$' 2>/dev/null)" ]; }
wait_for 60 tray_ready || echo "desktop tests: the notification area (trayer) did not appear" >&2
sleep 0.5

echo "== first start on a fresh account"
start_launcher
check "the Launcher Window appears" wait_for 30 window_shown "VORAN Launcher"
main_window="$(window_id "VORAN Launcher")"
check "the page is reachable through the inspector" wait_for 30 in_page "document.readyState"
check "state.json holds both built-in versions" \
  test "$(cat "$data/products/state.json")" = "$(printf '{\n  "engine": "0.0.1",\n  "mobile": "0.0.1"\n}')"
check "the engine page is the built page" cmp -s "$data/products/engine/0.0.1/Voran_Engine.html" "$pages/Voran_Engine.html"
check "the mobile page is the built page" cmp -s "$data/products/mobile/0.0.1/Voran_Mobile.html" "$pages/Voran_Mobile.html"
check "the projects folder is inside Documents" test -d "$HOME/Documentos/VORAN/Proyectos"
info="$(window_info "$main_window" || true)"
X=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
Y=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
WIDTH=$(echo "$info" | awk '/Width:/ {print $2}')
HEIGHT=$(echo "$info" | awk '/Height:/ {print $2}')
check "the window's inner size is 1040 × 660" test "$WIDTH" = 1040 -a "$HEIGHT" = 660
# The window manager centres the frame; the title bar moves the inner area down a little.
centre_x=$((X + WIDTH / 2)); centre_y=$((Y + HEIGHT / 2))
check "the window is centred on the 1920 × 1080 screen ($centre_x, $centre_y)" \
  test "$centre_x" -ge 955 -a "$centre_x" -le 965 -a "$centre_y" -ge 535 -a "$centre_y" -le 575
listing="$(call_command list_products '{}')"
check "list_products: both installed, not running, no error" \
  test "$(echo "$listing" | node -e "const l=JSON.parse(require('fs').readFileSync(0));console.log(l.map(p=>[p.id,p.version,p.running,p.error].join()).join(';'))")" = "engine,0.0.1,false,;mobile,0.0.1,false,"
installed="$(call_command install_product "{ body: new TextEncoder().encode('<!doctype html>' + 'v'.repeat(8 * 1024 * 1024)), headers: { 'x-vl-id': 'mobile', 'x-vl-ver': '0.0.2' } }")"
check "install_product takes an 8 MiB page through the bridge" test "$installed" = '"0.0.2"'
check "the page is stored whole" test "$(stat -c %s "$data/products/mobile/0.0.2/Voran_Mobile.html" 2>/dev/null)" = $((8 * 1024 * 1024 + 15))
refused="$(call_command install_product "{ body: new Uint8Array(2048), headers: { 'x-vl-id': 'mobile', 'x-vl-ver': '0.0.2' } }")"
check "installing the same version again is refused" \
  test "$refused" = '{"rejected":"La versión 0.0.2 no es más nueva que la instalada (0.0.2)"}'
in_page "localStorage.setItem('vl_desktop_test', 'guardado')" >/dev/null || true
sleep 1
shot launcher-window

echo "== closing the Launcher Window hides it"
wmctrl -i -c "$main_window"
check "the window is hidden" wait_for 10 window_hidden "VORAN Launcher"
check "the launcher keeps running" kill -0 "$launcher_pid"
check "the engine server answers" test "$(http_status 17871 /__vl/hello)" = 200
check "the mobile server answers" test "$(http_status 17872 /)" = 200

echo "== a second start brings the window back"
set +e
timeout 20 "$launcher" extra --arguments >"$work/second.log" 2>&1
second_status=$?
set -e
check "the second process ends with status 0" test "$second_status" = 0
check "the Launcher Window is shown again" wait_for 10 window_shown "VORAN Launcher"
check "still one launcher process" test "$(pgrep -c -f "^$launcher\$")" = 1

echo "== opening the Engine"
answer="$(call_command launch_product '{"id":"engine"}')"
check "launch_product answers null" test "$answer" = null
check "the engine window appears" wait_for 30 window_shown "$ENGINE_WINDOW"
engine_window="$(window_id "$ENGINE_WINDOW")"
check "the engine window is maximised" \
  bash -c "[ -n '$engine_window' ] && timeout 10 xprop -id '$engine_window' _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT"
check "the Launcher Window is hidden" wait_for 10 window_hidden "VORAN Launcher"
check "list_products reports the engine running" \
  bash -c "[ \"\$(timeout 60 node --no-warnings --experimental-websocket '$here/inspect.mjs' 127.0.0.1:$inspector_port voran://app/ \"invoke('list_products').then(l => l[0].running)\")\" = true ]"
sleep 3
shot engine-window

in_engine() {
  timeout 60 node --no-warnings --experimental-websocket "$here/inspect.mjs" "127.0.0.1:$inspector_port" http://127.0.0.1:17871/ "$1" || true
}
check "the engine page cannot reach the Command Bridge" \
  test "$(in_engine "fetch('voran://app/__ipc/list_products',{method:'POST',headers:{'content-type':'application/json'},body:'{}'}).then(r => r.status, () => 'refused')")" != 200
play="fetch('/__vl/hello').then(r => r.json()).then(h => fetch('/__vl/play', {method: 'POST',
  headers: {'x-vl': h.tok, 'x-vl-w': '320', 'x-vl-h': '240', 'x-vl-title': 'Mi%20juego'},
  body: '<!doctype html><title>g</title><body style=\"background:#3a6\">juego</body>'})).then(r => r.status)"
check "the engine page plays a game through its server" test "$(in_engine "$play")" = 200
check "a game window opens" wait_for 20 window_shown "Mi juego"
if window_shown "Mi juego"; then
  eval "$(xdotool getwindowgeometry --shell "$(visible_window "Mi juego")")"
  check "the game window is 1122 × 842 (320 × 240 on a 1920 × 1080 screen)" test "$WIDTH" = 1122 -a "$HEIGHT" = 842
fi
check "a second game replaces the first" test "$(in_engine "$play")" = 200
sleep 2
check "only one game window is open" \
  test "$(count_windows "Mi juego")" = 1
shot game-window
check "the engine title follows the page" wait_for 5 window_shown "VORAN Engine"
download="(() => { const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob(['hola'])); a.download = ' . prueba?.txt'; document.body.append(a); a.click(); return 1; })()"
in_engine "$download" >/dev/null
check "a download asks where to save it" wait_for 10 window_shown "Guardar como…"
shot download-dialog
wmctrl -i -c "$(visible_window "Guardar como…")" || true
check "cancelling the download closes the dialog" wait_for 10 window_hidden "Guardar como…"
check "a cancelled download stores nothing" test -z "$(ls -A "$HOME/Descargas")"
in_engine "$download" >/dev/null
if wait_for 10 window_shown "Guardar como…"; then
  dialog="$(visible_window "Guardar como…")"
  timeout 10 xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$HOME/Documentos/hola.txt"
  xdotool key --clearmodifiers Return
fi
check "an accepted download is saved where the user chose" wait_for 10 \
  bash -c "[ \"\$(cat '$HOME/Documentos/hola.txt' 2>/dev/null)\" = hola ]"

echo "== ▶ Jugar in the editor opens the game in a window of its own"
in_game() {
  timeout 60 node --no-warnings --experimental-websocket "$here/inspect.mjs" "127.0.0.1:$inspector_port" http://127.0.0.1:17871/__game/ "$1" || true
}
clicked() {  # clicked TEXT: clicks the first button of the engine page whose text contains TEXT
  [ "$(in_engine "(() => { const b = [...document.querySelectorAll('button')].find((x) => x.textContent.includes('$1')); if (b) b.click(); return !!b; })()")" = true ]
}
editor_open() { [ "$(in_engine "!!document.getElementById('btn-play')")" = true ]; }
editor_status_is() { [ "$(in_engine "document.getElementById('status')?.textContent ?? null")" = "\"$1\"" ]; }
game_running() { [ "$(in_game "!!window.vRun && window.vRun.clock.tick > 5 && !document.querySelector('.game-splash')")" = true ]; }
wait_for 10 clicked "Plantillas y ejemplos" || true
wait_for 10 clicked "Juego inicial" || true
check "the starter project is open in the editor" wait_for 10 editor_open
in_engine "(() => { document.getElementById('btn-play').click(); return 1; })()" >/dev/null
check "a game window opens, titled after the project" wait_for 20 window_shown "Mi juego — VORAN"
check "the editor says where the game went" wait_for 5 editor_status_is "Juego abierto en otra ventana"
check "the game starts by itself in its window" wait_for 15 game_running
check "the editor is not playing" test "$(in_engine "window.vRun")" = null
check "it replaced the earlier game window" test "$(count_windows "Mi juego")" = 0
sleep 1
shot editor-game-window

echo "== the Engine saves its project to a real file; closing it writes the draft"
project_file="$HOME/Documentos/juego.vrn"
in_engine "(() => { window.vlSaveAs(); return 1; })()" >/dev/null
if wait_for 10 window_shown "Guardar proyecto"; then
  dialog="$(visible_window "Guardar proyecto")"
  timeout 10 xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$project_file"
  xdotool key --clearmodifiers Return
fi
check "«Guardar como…» writes the project to the chosen file" wait_for 10 \
  bash -c "grep -q '\"layouts\"' '$project_file' 2>/dev/null"
check "the window title names the saved project" wait_for 5 window_shown "VORAN Engine — [^*]+"
# An edit, and the window closed at once: the close handshake must write it to the draft.
in_engine "(() => { window.vEd.session.step((doc) => { doc.name = 'Cambiado al cerrar'; }); return 1; })()" >/dev/null
check "the title marks the unsaved edit" wait_for 5 window_shown "VORAN Engine — Cambiado al cerrar \\*"

echo "== closing the Engine brings the launcher back"
wmctrl -i -c "$engine_window"
check "the engine window goes away" wait_for 10 window_hidden "$ENGINE_WINDOW"
check "the game window goes with it" wait_for 10 window_hidden "Mi juego"
check "the editor's game window goes with it" wait_for 10 window_hidden "Mi juego — VORAN"
check "the Launcher Window comes back" wait_for 10 window_shown "VORAN Launcher"

echo "== the Mobile card's open button"
in_page "[...document.querySelectorAll('button')].filter((b) => b.textContent.trim() === 'Abrir')[1].click()" >/dev/null || true
check "the mobile window opens" wait_for 30 window_shown "VORAN Mobile · VORAN"
check "the Launcher Window is hidden" wait_for 10 window_hidden "VORAN Launcher"
sleep 1
shot mobile-window
wmctrl -i -c "$(visible_window "VORAN Mobile · VORAN")"
check "closing it at once brings the launcher back" wait_for 10 window_shown "VORAN Launcher"

echo "== the tray menu"
wmctrl -i -c "$(visible_window "VORAN Launcher")"
wait_for 10 window_hidden "VORAN Launcher"
check "the tray icon is in the notification area" tray_choose 1 tray-menu
check "\"Abrir VORAN Launcher\" brings the window back" wait_for 10 window_shown "VORAN Launcher"
call_command launch_product '{"id":"engine"}' >/dev/null
wait_for 30 window_shown "$ENGINE_WINDOW"

draft_written() {
  [ "$(in_engine "Object.values(JSON.parse(localStorage.getItem('vyn:projects') || '{}')).some((p) => p.vlFile === '$project_file' && p.name === 'Cambiado al cerrar')")" = true ]
}
check "the draft of the closed Engine holds the edit, bound to its file" wait_for 20 draft_written

echo "== the engine window keeps to its own origin (no game window open: one page on 17871)"
engine_at() { [ "$(in_engine "location.href")" = "\"http://127.0.0.1:17871$1\"" ]; }
wait_for 20 engine_at / || true
in_engine "location.href = 'https://127.0.0.1:17871/'; 1" >/dev/null
in_engine "location.href = 'http://localhost:17871/'; 1" >/dev/null
VORAN_USER_GESTURE=1 in_engine "(() => { const a = document.createElement('a'); a.href = '/__vl/hello';
  a.target = '_blank'; document.body.append(a); a.click(); return 1; })()" >/dev/null
sleep 2
check "https, localhost and new-window links leave the engine page in place" engine_at /
in_engine "location.href = '/__vl/hello'; 1" >/dev/null
check "a link to another file of the engine's origin loads" wait_for 10 engine_at /__vl/hello

tray_choose 2
check "\"Salir de VORAN Launcher\" ends the program at once, engine open or not" \
  wait_for 5 bash -c "! kill -0 $launcher_pid"
# A launcher that did not quit would keep this script waiting for ever.
kill -0 "$launcher_pid" 2>/dev/null && kill "$launcher_pid"
wait "$launcher_pid" 2>/dev/null && quit_status=0 || quit_status=$?
check "the program ends with status 0" test "$quit_status" = 0

stop_launcher || { echo "  FAIL the launcher did not release its ports"; exit 1; }

echo "== port 17871 taken by another program"
# Another program holds the port (retrying until it has it, in case a test elsewhere is just
# letting it go).
node -e "
  const net=require('net'),fs=require('fs');
  const take=()=>{const s=net.createServer();s.once('error',()=>setTimeout(take,100));
    s.listen(17871,'127.0.0.1',()=>fs.writeFileSync('$work/blocker-ready',''));};
  take();" &
blocker=$!
started+=("$blocker")
check "another program holds port 17871" wait_for 60 test -f "$work/blocker-ready"
start_launcher
check "the Launcher Window appears" wait_for 30 window_shown "VORAN Launcher"
wait_for 30 in_page "document.readyState" || true
check "the page's local storage outlives a quit" \
  test "$(in_page "localStorage.getItem('vl_desktop_test')")" = '"guardado"'
busy="El puerto 17871 está ocupado por otro programa, así que VORAN Engine no puede abrirse. Cierra ese programa y vuelve a abrir el Launcher. ("
listing="$(call_command list_products '{}')"
check "the engine listing carries the busy-port sentence" \
  bash -c "echo '$listing' | node -e \"const l=JSON.parse(require('fs').readFileSync(0));process.exit(l[0].error.startsWith(process.argv[1]) && l[0].version==='0.0.1' && l[1].error===null ? 0 : 1)\" '$busy'"
answer="$(call_command launch_product '{"id":"engine"}')"
check "launching the engine answers that sentence" \
  bash -c "echo '$answer' | node -e \"const a=JSON.parse(require('fs').readFileSync(0));process.exit(a.rejected && a.rejected.startsWith(process.argv[1]) ? 0 : 1)\" '$busy'"
check "the mobile server still answers" test "$(http_status 17872 /)" = 200
check "the card shows the sentence" wait_for 10 bash -c \
  "timeout 60 node --no-warnings --experimental-websocket '$here/inspect.mjs' 127.0.0.1:$inspector_port voran://app/ 'document.body.innerText' | grep -q 'El puerto 17871 est'"
shot launcher-busy-port
stop_launcher || { echo "  FAIL the launcher did not release its ports"; exit 1; }
kill "$blocker" 2>/dev/null || true

echo "== a data folder that cannot be made ends start-up"
touch "$work/not-a-folder"
set +e
XDG_DATA_HOME="$work/not-a-folder" "$launcher" >"$work/fatal.out" 2>"$work/fatal.err" &
fatal_pid=$!
started+=("$fatal_pid")
wait_for 20 window_shown "VORAN Launcher"   # the error dialog
shot fatal-dialog
xdotool key --clearmodifiers Return 2>/dev/null
dialog_id="$(visible_window "VORAN Launcher")"
[ -n "$dialog_id" ] && timeout 10 xdotool windowactivate --sync "$dialog_id" key Return 2>/dev/null
wait_for 20 bash -c "! kill -0 $fatal_pid" || kill -9 "$fatal_pid" 2>/dev/null
wait "$fatal_pid"
fatal_status=$?
set -e
check "the process ends with status 1" test "$fatal_status" = 1
check "the error is written to standard error" grep -q "^error al iniciar VORAN Launcher" "$work/fatal.err"

source "$here/update_scenario.sh"   # signed updates installed by the launcher built with the test key

echo
if [ "$failures" -gt 0 ]; then
  echo "desktop tests: $failures failed (log: launcher output follows)"
  cat "$work/launcher.log" | tail -20
  exit 1
fi
echo "desktop tests passed"
