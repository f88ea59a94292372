#!/usr/bin/env bash
# Desktop tests: the real voran-launcher under Xvfb, with a window manager (openbox) so that
# close buttons, centring and maximising behave as on a desktop, and a private D-Bus session for
# the single-instance rule. HOME and XDG_* point into a temporary folder.
#
# Uses the real ports 17871 and 17872: one desktop run at a time (a lock file), and if another
# program holds the ports, this waits for them first.
# Screenshots are left in $VORAN_BUILD_DIR/desktop-test/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export VORAN_BUILD_DIR="${VORAN_BUILD_DIR:-$here/../../build}"
if [ ! -x "$VORAN_BUILD_DIR/launcher/app/voran-launcher" ]; then
  echo "desktop tests: no voran-launcher in $VORAN_BUILD_DIR" >&2
  exit 1
fi
"$here/keyed_build.sh"   # the launcher that trusts a test key, for update_scenario.sh
# The scenarios free the real ports between launcher starts; the lock keeps another desktop run
# from taking them in such a gap (waiting for a port alone cannot).
# A scenario that stalls ends the run as a failure instead of holding the test command: the whole
# run takes a few minutes, so 25 are plenty.
exec flock --timeout 900 /tmp/voran-desktop-tests.lock \
  timeout --kill-after=30 1500 xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  dbus-run-session -- bash "$here/scenarios.sh"
