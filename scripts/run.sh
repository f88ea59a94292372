#!/usr/bin/env bash
# Builds and starts VORAN Launcher.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
if [ -x "$here/build/launcher/app/voran-launcher" ]; then
  exec "$here/build/launcher/app/voran-launcher"
fi
exec "$here/build/tools/testhost/voran-testhost" --data "${XDG_DATA_HOME:-$HOME/.local/share}/com.voran.launcher"
