# The update scenario, sourced by scenarios.sh (it uses its helpers: check, wait_for, in_page,
# start_launcher, stop_launcher, shot…). The launcher built by keyed_build.sh, which trusts a key
# made for the tests, finds a signed Engine release on a loopback update server and installs it
# while the Launcher Window is open; the Engine then opens on the new page. A second release found
# while the Engine is open waits, is announced inside the Engine and installs once it is closed.

echo "== an update installs while the launcher is open"
keyed="$VORAN_BUILD_DIR/desktop-keyed"
publisher="$VORAN_BUILD_DIR/tools/publish/voran-publish"
upd="$work/updates"
saved_env=("$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$launcher" "$data")

# A fresh account, so the launcher starts from its built-in pages.
export HOME="$work/upd-home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$upd/site"
data="$XDG_DATA_HOME/com.voran.launcher"
launcher="$keyed/launcher/app/voran-launcher"

upd_page() {  # upd_page JS → the expression's value in the launcher page, as JSON
  in_page "$1" 2>/dev/null || true
}
upd_engine() {  # the same in the Engine's window
  timeout 60 node --no-warnings --experimental-websocket "$here/inspect.mjs" "127.0.0.1:$inspector_port" \
    http://127.0.0.1:17871/ "$1" 2>/dev/null || true
}
# Like wait_for, but bounded by the clock: a probe through the inspector takes a while itself.
wait_until() {  # wait_until SECONDS command...
  local end=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}
page_is() { [ "$(upd_page "$1")" = "$2" ]; }      # page_is JS EXPECTED_JSON
engine_is() { [ "$(upd_engine "$1")" = "$2" ]; }  # engine_is JS EXPECTED_JSON
state_engine() {
  node -e "try{console.log(JSON.parse(require('fs').readFileSync(process.argv[1],'utf8')).engine)}catch{console.log('')}" \
    "$data/products/state.json"
}
state_engine_is() { [ "$(state_engine)" = "$1" ]; }
served_engine_version() {  # the version that the page served at http://127.0.0.1:17871/ declares
  curl -s -m 5 -H 'Host: 127.0.0.1:17871' http://127.0.0.1:17871/ | head -c 65536 |
    grep -o "window\.VVER='[0-9.]*'" | head -1 | cut -d"'" -f2
}
served_engine_is() { [ "$(served_engine_version)" = "$1" ]; }
screen_failure() {  # the failure text of the Update Screen, if it shows one
  upd_page "document.querySelector('#vlups.failed .ftext')?.textContent || ''"
}

# Publishes the built Engine page as VERSION with sequence number SEQ.
publish_engine() {
  local version="$1" seq="$2" page="$upd/Voran_Engine-$1.html"
  sed "s/window\.VVER='0\.0\.1'/window.VVER='$version'/" "$keyed/pages/Voran_Engine.html" >"$page"
  grep -q "window.VVER='$version'" "$page" &&
    "$publisher" --product engine --version "$version" --page "$page" --seq "$seq" \
      --expires-days 2 --key "$keyed/key/private.pem" --out "$upd/site" \
      --notes "Prueba de escritorio | versión $version" >>"$upd/publish.log" 2>&1
}

update_scenario() {
  if [ ! -x "$launcher" ] || [ ! -s "$keyed/key/private.pem" ]; then
    fail "the launcher with the test key is built (run keyed_build.sh; see $keyed.log)"
    return
  fi
  check "voran-publish signs release 0.0.2 of the Engine" publish_engine 0.0.2 1
  check "the package and latest.json are on the server's folder" \
    test -s "$upd/site/stable/engine/latest.json" -a -s "$upd/site/stable/engine/0.0.2/engine-0.0.2.tar.gz"

  node "$here/update_server.mjs" "$upd/site" "$upd/base" >"$upd/server.log" 2>&1 &
  started+=($!)
  upd_server_pid=$!
  if ! wait_for 10 test -s "$upd/base"; then
    fail "the update server starts (log: $upd/server.log)"
    return
  fi
  local base
  base="$(cat "$upd/base")"
  check "the update server answers latest.json with a cross-origin header" \
    bash -c "curl -s -m 5 -D - -o /dev/null '$base/stable/engine/latest.json' | grep -qi '^access-control-allow-origin: \*'"

  # Other runs share the fixed ports: a launcher started just as another run took one of them
  # reports the port as busy, so it is stopped and started again.
  local attempt
  for attempt in 1 2 3; do
    if ! wait_for 300 port_free 17871 || ! wait_for 300 port_free 17872; then
      fail "ports 17871/17872 are free for the keyed launcher (another run holds them)"
      return
    fi
    start_launcher
    if ! wait_for 30 window_shown "VORAN Launcher" || ! wait_until 30 in_page "document.readyState"; then
      fail "the keyed launcher's window appears and its page is reachable through the inspector"
      return
    fi
    page_is "invoke('list_products').then((l) => l.every((p) => p.error === null))" true && break
    echo "  (a server port was taken by another run; starting again)"
    stop_launcher
  done
  check "the keyed launcher runs both product servers" \
    page_is "invoke('list_products').then((l) => l.every((p) => p.error === null))" true
  local pubkey
  pubkey="$(node -e "console.log(JSON.stringify(require('fs').readFileSync(process.argv[1],'utf8').trim()))" "$keyed/key/public.pem")"
  check "app_info hands the page the test key" page_is "invoke('app_info').then((i) => i.pubkey.trim())" "$pubkey"
  # The start-up sweep asks the default server (unreachable here); the page is pointed at the test
  # server once that sweep is over, so that the next one is not dropped as overlapping.
  check "the start-up sweep has checked both products" wait_until 30 \
    page_is "!!(window.__VL.U().engine && window.__VL.U().mobile)" true
  sleep 1
  upd_page "localStorage.setItem('vl_upd_url', '$base/'); window.__VL.checkAll(false); 1" >/dev/null
  # Should that sweep still have been dropped, the page's own sweep a minute later finds the release.
  check "the Update Screen opens for the Engine" wait_until 75 \
    page_is "document.getElementById('vlups') !== null" true
  sleep 0.5
  shot update-screen
  if ! wait_for 30 state_engine_is 0.0.2; then
    fail "state.json makes 0.0.2 the Engine's version (now: $(state_engine); screen: $(screen_failure))"
    return
  fi
  pass "state.json makes 0.0.2 the Engine's version"
  check "the new page is stored as published" \
    cmp -s "$data/products/engine/0.0.2/Voran_Engine.html" "$upd/Voran_Engine-0.0.2.html"
  check "the Update Screen closes by itself" wait_until 15 \
    page_is "document.getElementById('vlups') === null" true
  check "the Engine card shows \"✔ Actualizado\" and v0.0.2" wait_until 20 page_is \
    "(() => { const c = document.querySelector('.card[data-id=engine]'); return c ? c.querySelector('.freshmark')?.textContent + ' ' + c.querySelector('.badge')?.textContent : '' })()" \
    '"✔ Actualizado v0.0.2"'
  check "the Engine's status line says it is up to date" \
    page_is "document.querySelector('.card[data-id=engine] .ut').textContent.startsWith('Al día')" true
  check "Mobile stays on its built-in version" \
    page_is "invoke('list_products').then((l) => l.map((p) => p.id + ' ' + p.version).join())" '"engine 0.0.2,mobile 0.0.1"'
  check "the installed seq is remembered" page_is "localStorage.getItem('vl_seq_engine')" '"1"'
  sleep 1
  shot update-installed

  echo "== the updated Engine opens on its new page"
  upd_page "document.querySelector('.card[data-id=engine] [data-act=open]').click(); 1" >/dev/null
  check "the engine window opens from its card" wait_for 30 window_shown "$ENGINE_WINDOW"
  check "the Engine server serves the 0.0.2 page (serves: $(served_engine_version))" served_engine_is 0.0.2
  check "the engine window runs the 0.0.2 page" wait_until 20 engine_is "window.VVER" '"0.0.2"'
  check "opening it clears the card's updated mark" wait_until 5 \
    page_is "localStorage.getItem('vl_fresh_engine')" null

  echo "== a release found while the Engine is open waits until it closes"
  check "voran-publish signs release 0.0.3" publish_engine 0.0.3 2
  upd_page "window.__VL.checkAll(false); 1" >/dev/null
  check "the launcher keeps 0.0.3 pending" wait_until 30 \
    page_is "(window.__VL.U().engine || {}).st + ' ' + (window.__VL.U().engine || {}).latest" '"pending 0.0.3"'
  check "nothing is installed while the Engine is open" state_engine_is 0.0.2
  check "the Engine page is told about 0.0.3" wait_until 20 engine_is "(window.vUpd.pending() || {}).ver" '"0.0.3"'
  sleep 1
  shot update-pending-notice
  wmctrl -i -c "$(visible_window "$ENGINE_WINDOW")" 2>/dev/null || true
  check "closing the Engine brings the launcher back" wait_for 15 window_shown "VORAN Launcher"
  if ! wait_for 40 state_engine_is 0.0.3; then
    fail "the pending 0.0.3 installs once the Engine is closed (now: $(state_engine); screen: $(screen_failure))"
    return
  fi
  pass "the pending 0.0.3 installs once the Engine is closed"
  check "only the new and the previous version folders remain" \
    test "$(ls "$data/products/engine" | sort | tr '\n' ' ')" = "0.0.2 0.0.3 "
  wait_until 10 served_engine_is 0.0.3 || true
  check "the Engine server serves the 0.0.3 page (serves: $(served_engine_version))" served_engine_is 0.0.3
  wait_until 15 page_is "document.querySelector('.card[data-id=engine] .freshmark') !== null" true || true
  shot update-after-close
}

# The run's summary shows the earlier launcher's log; this launcher's log is shown here if needed.
failures_before=$failures
[ -f "$work/launcher.log" ] && mv "$work/launcher.log" "$upd/launcher-before.log"
update_scenario
stop_launcher || fail "the keyed launcher releases its ports"
if [ "$failures" -gt "$failures_before" ] && [ -f "$work/launcher.log" ]; then
  echo "  (keyed launcher output:)"; tail -20 "$work/launcher.log"
fi
[ -f "$upd/launcher-before.log" ] && mv "$upd/launcher-before.log" "$work/launcher.log"
[ -n "${upd_server_pid:-}" ] && { kill "$upd_server_pid" 2>/dev/null || true; wait "$upd_server_pid" 2>/dev/null || true; }
HOME="${saved_env[0]}" XDG_DATA_HOME="${saved_env[1]}" XDG_CONFIG_HOME="${saved_env[2]}" XDG_CACHE_HOME="${saved_env[3]}"
launcher="${saved_env[4]}" data="${saved_env[5]}"
export HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
