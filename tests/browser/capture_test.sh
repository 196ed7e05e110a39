#!/bin/bash
# The browser build's example under node leaves its animated capture and the
# picture of a chosen present on the host (web/pre.js copies them out of the
# program's file system): the GIF's last frame, as ImageMagick decodes it,
# and the first present's picture are the golden picture. A capture in a
# folder the host does not have fails as natively, with exit code 101.
# Usage: capture_test.sh EXAMPLE_JS GOLDEN NODE [NODE_OPTION ...]
set -u
for tool in convert compare; do
  command -v $tool > /dev/null || { echo "SKIP: ImageMagick's $tool is not installed"; exit 77; }
done
example=$1 golden=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ] || fail "$1 differs from $2"; }

mkdir out
RASTER_DISPLAY=headless RASTER_AUDIO=none RASTER_CAPTURE="$work/out/clip.gif" RASTER_SNAPSHOT="$work/out/s.png" \
  RASTER_SNAPSHOT_FRAMES=1 "$@" "$example" < /dev/null > out.txt 2> err.txt || fail "exit code $?: $(cat err.txt)"
[ -s err.txt ] && fail "standard error: $(cat err.txt)"
for file in clip.gif s.png s-1.png; do [ -s "out/$file" ] || fail "out/$file did not come out"; done
if [ -s out/clip.gif ]; then
  convert out/clip.gif -coalesce +adjoin frame-%d.png || fail "ImageMagick cannot read the capture"
  frames=$(find . -maxdepth 1 -name 'frame-*.png' | wc -l)
  [ "$frames" -ge 2 ] || fail "the capture has $frames frames, not the cleared screen and the picture"
  same "frame-$((frames - 1)).png" "$golden"
fi
[ -s out/s-1.png ] && same out/s-1.png "$golden"

RASTER_DISPLAY=headless RASTER_AUDIO=none RASTER_CAPTURE="$work/missing/clip.gif" "$@" "$example" < /dev/null \
  > out.txt 2> err.txt
status=$?
[ $status = 101 ] || fail "a capture into a missing folder ended with $status, not 101"
grep -q "^capture: cannot write $work/missing/clip.gif" err.txt || fail "no capture message: $(cat err.txt)"

[ $failures = 0 ] || exit 1
echo "the browser build's capture and chosen frame came out equal to the golden picture"
