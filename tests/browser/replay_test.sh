#!/bin/bash
# The browser build's paint example under node replays the record made in a
# window on Linux (tests/programs/paint_window_record.txt) to the picture
# that window showed, pixel for pixel: the record comes in and the snapshot
# goes out through the host's files (web/pre.js). The pictures' PNG bytes
# differ between encoders, so ImageMagick compares their pixels (the test is
# skipped without it).
# Usage: replay_test.sh PAINT_JS RECORD PICTURE FONT_FILE NODE [NODE_OPTION ...]
set -u
command -v compare > /dev/null || { echo "SKIP: ImageMagick's compare is not installed"; exit 77; }
paint=$1 record=$2 picture=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$4" "$work/font.ftb"
shift 4
cd "$work" || exit 1
RASTER_DISPLAY=headless RASTER_AUDIO=none RASTER_REPLAY="$record" RASTER_SNAPSHOT="$work/replayed.png" \
  "$@" "$paint" < /dev/null > out.txt 2> err.txt ||
  { echo "FAIL: exit code $?; stderr: $(cat err.txt)"; exit 1; }
[ -s replayed.png ] || { echo "FAIL: no snapshot came out; stderr: $(cat err.txt)"; exit 1; }
differing=$(compare -metric AE replayed.png "$picture" null: 2>&1)
[ "$differing" = 0 ] || { echo "FAIL: $differing pixels differ from $picture"; exit 1; }
echo "the browser build replayed the window's record to its picture"
