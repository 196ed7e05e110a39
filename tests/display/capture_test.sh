#!/bin/bash
# The animated capture of the capture probe (tests/support/capture_probe.cpp),
# read by another decoder (ImageMagick): one image per different picture,
# each storing the changed rectangle, with the delays of the refresh times
# rounded to centiseconds; every frame equal to the snapshot of the same
# present (RASTER_SNAPSHOT_FRAMES), the frame of more than 256 colours equal
# to the fixed 6 x 7 x 6 table's reduction computed here from that
# snapshot; and the settings' errors, each with its message and exit code 101.
# Usage: capture_test.sh [EMULATOR...] PROBE (a Windows build's probe under wine)
set -u
probe=("$@")
for tool in convert identify compare python3; do
  command -v $tool > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the probe headless with the settings given as NAME=VALUE arguments.
# (a Windows program's lines end in CR LF).
run() {
  env RASTER_DISPLAY=headless "$@" "${probe[@]}" < /dev/null > out.txt 2> err.raw
  local status=$?
  tr -d '\r' < err.raw > err.txt
  return $status
}

run RASTER_CAPTURE=c.gif RASTER_SNAPSHOT=s.png RASTER_SNAPSHOT_FRAMES=6,1,2
status=$?
[ $status = 0 ] || fail "the probe ended with $status: $(cat err.txt)"
[ -s err.txt ] && fail "standard error: $(cat err.txt)"
for file in c.gif s.png s-1.png s-2.png s-6.png; do [ -f $file ] || fail "$file was not written"; done
[ "$(ls | grep -c -- '^s-')" = 3 ] || fail "other presents were saved: $(ls)"

# delay, then the stored rectangle (width, height, left, top), per image.
expected="2 640 480 +0 +0
1 640 480 +0 +0
7 60 40 +200 +100
17 256 256 +300 +200"
images=$(identify -format '%T %w %h %X %Y\n' c.gif)
[ "$images" = "$expected" ] || fail "the images were
$images
and not
$expected"

convert c.gif -coalesce +adjoin frame-%d.png || fail "ImageMagick cannot read the capture"
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ] || fail "$1 differs from $2"; }
convert -size 640x480 xc:black black.png
same frame-0.png black.png
same frame-1.png s-1.png
same frame-2.png s-2.png
same s.png s-6.png
convert frame-3.png rgb:frame-3.rgb && convert s-6.png rgb:s-6.rgb || fail "cannot convert to raw RGB"
python3 - <<'PY' || fail "the frame of more than 256 colours is not the fixed table's reduction"
from fractions import Fraction
from math import floor

def nearest(value, top, levels):  # the nearest level, halves up
    return floor(Fraction(value * (levels - 1), top) + Fraction(1, 2))

def level_colour(level, levels):  # the level's 8-bit value, halves up
    return floor(Fraction(level * 255, levels - 1) + Fraction(1, 2))

frame = open("frame-3.rgb", "rb").read()
shot = open("s-6.rgb", "rb").read()
assert len(frame) == len(shot) == 640 * 480 * 3
colours = set()
wrong = 0
for y in range(480):
    for x in range(640):
        i = (y * 640 + x) * 3
        r8, g8, b8 = shot[i:i + 3]
        if 300 <= x < 556 and 200 <= y < 456:
            colours.add((r8, g8, b8))
            want = (level_colour(nearest(r8 >> 3, 31, 6), 6), level_colour(nearest(g8 >> 2, 63, 7), 7),
                    level_colour(nearest(b8 >> 3, 31, 6), 6))
        else:
            want = (r8, g8, b8)
        if tuple(frame[i:i + 3]) != want:
            wrong += 1
            if wrong <= 5:
                print(f"({x}, {y}): {tuple(frame[i:i + 3])}, expected {want}")
assert len(colours) > 256, len(colours)
assert wrong == 0, f"{wrong} pixels differ"
PY

# The settings' errors: each said, nothing written, exit code 101.
check_error() {
  local expected_err=$1
  shift
  rm -f ./*.gif ./*.png ./*.jpg
  run "$@"
  status=$?
  [ $status = 101 ] || fail "$*: the exit code was $status, not 101"
  [ -z "$expected_err" ] || grep -qxF -- "$expected_err" err.txt || fail "$*: standard error was '$(cat err.txt)', not '$expected_err'"
}
check_error "capture: cannot write c.jpg: the capture is a GIF animation, so its name must end in .gif" RASTER_CAPTURE=c.jpg
[ -e c.jpg ] && fail "c.jpg was written"
# The system's words for a missing folder are its own.
check_error "" RASTER_CAPTURE=none/c.gif
grep -q "^capture: cannot write none/c.gif: ." err.txt || fail "a capture into a missing folder said '$(cat err.txt)'"
check_error "snapshot: RASTER_SNAPSHOT_FRAMES=1,x is not a list of present numbers (1, 2, ...) separated by commas" \
  RASTER_SNAPSHOT=s.png RASTER_SNAPSHOT_FRAMES=1,x
check_error "snapshot: RASTER_SNAPSHOT_FRAMES=0 is not a list of present numbers (1, 2, ...) separated by commas" \
  RASTER_SNAPSHOT=s.png RASTER_SNAPSHOT_FRAMES=0
check_error "snapshot: none written for present 7, 9: the program presented 6 frames" \
  RASTER_SNAPSHOT=s.png RASTER_SNAPSHOT_FRAMES=2,9,7
[ -f s-2.png ] || fail "the present that came was not saved beside those that did not"
check_error "snapshot: RASTER_SNAPSHOT_FRAMES needs RASTER_SNAPSHOT to name the files (NAME.png gives NAME-N.png)" \
  RASTER_SNAPSHOT_FRAMES=2

[ $failures = 0 ] || exit 1
echo "PASS"
