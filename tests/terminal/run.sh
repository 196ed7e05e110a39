#!/bin/bash
# Runs the terminal emulator's reading of the display's output (xterm.test.mjs)
# with the build's programs; exits 77 (skipped) where node, util-linux's
# script or the npm packages are missing, unless RASTER_REQUIRE_TERMINAL_EMULATOR
# is set, as the CI stage that installs them sets it.
# Arguments: the build folder, the golden pictures' folder, the font file.
set -euo pipefail
cd "$(dirname "$0")"
missing=
command -v node > /dev/null || missing="node"
command -v script > /dev/null || missing="util-linux's script"
[ -d node_modules/@xterm/headless ] || missing="tests/terminal's npm packages (npm ci in tests/terminal)"
if [ -n "$missing" ]; then
  echo "skipped: $missing not found"
  [ -n "${RASTER_REQUIRE_TERMINAL_EMULATOR:-}" ] && exit 1
  exit 77
fi
RASTER_PROGRAMS="$1" RASTER_GOLDEN="$2" RASTER_FONT="$3" exec node --test xterm.test.mjs
