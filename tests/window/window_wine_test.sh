#!/bin/bash
# The native window of a Windows build, run under wine on a virtual X server
# of 1600 x 1200: it opens at scale 2 (1280 x 960) with every emulated pixel
# an exact 2 x 2 block of its bit-replicated colour, and that picture equals
# the RASTER_SNAPSHOT picture pixel for pixel, and the native build's picture
# of the same program in tests/golden/ (made on Linux by tools/make-pictures, and
# checked against that build there); F12 saves a timestamped PNG
# equal to it; F11 and Alt+Enter switch to a borderless window over the whole
# desktop and back, the picture whole and centred; none of these keys reaches
# the program, and Enter ends it with exit code 0. Alt+F4 ends it with 0 too,
# and under openbox so does the close button of the window's frame; there,
# fullscreen and back works too, and shrunk below 640 x 480 the picture is
# averaged.
# With "opening" last, only the opening picture is checked and Enter ends
# the program: the rest is the same window code whatever the program.
# Usage: window_wine_test.sh PROGRAM FONT_FILE WINE_PREFIX NATIVE_PICTURE [opening]
set -u
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/window_pictures.sh"
session_for "$1" "$2" Xvfb xdotool import convert compare xprop xwininfo wine wineserver
use_wine "$3"
expected_picture=$4
start_xvfb 1600x1200

start() {
  start_in_window "$program" RASTER_SNAPSHOT=snapshot.png
  focus_window
}
colour() { convert "$work/opened.png" -format "%[hex:p{$1,$2}]" info:; }

start
await_geometry 1280x960 "on a 1600x1200 desktop"
check_picture 2 0 0 "$work/opened.png"
# The columns program's stripes: blue (001Fh) on even columns, white (FFDFh)
# on odd ones, widened by bit replication.
case $name in
  *columns*)
    while read -r x y expected; do
      [ "$(colour "$x" "$y")" = "$expected" ] || fail "pixel $x,$y is $(colour "$x" "$y"), expected $expected"
    done <<< $'0 0 0000FF\n1 0 FFFBFF\n638 479 0000FF\n639 479 FFFBFF' ;;
esac
if [ "${5:-}" = opening ]; then
  end_with_enter
  same_picture "$work/opened.png" "$4" "the window's picture against the native picture $(basename "$4")"
  echo "PASS: $name opened at scale 2 with the native picture, and Enter ended it with exit code 0"
  exit 0
fi
take_screenshot
key F11
await_geometry 1600x1200 "after F11"
check_picture 2 160 120 "$work/fullscreen-f11.png"
key alt+Return
await_geometry 1280x960 "after Alt+Enter in fullscreen"
check_picture 2 0 0 "$work/windowed.png"
key alt+Return
await_geometry 1600x1200 "after Alt+Enter"
check_picture 2 160 120 "$work/fullscreen-alt-enter.png"
key F11
await_geometry 1280x960 "after F11 in fullscreen"
end_with_enter
[ -s "$work/snapshot.png" ] || fail "no RASTER_SNAPSHOT picture was written"
same_picture "$work/$screenshot" "$work/snapshot.png" "the F12 screenshot against the RASTER_SNAPSHOT picture"
for shown in opened fullscreen-f11 windowed fullscreen-alt-enter; do
  same_picture "$work/$shown.png" "$work/snapshot.png" "the window's picture ($shown) against the snapshot"
done
same_picture "$work/opened.png" "$4" "the window's picture against the native picture $(basename "$4")"
echo "window 1280x960 at scale 2, fullscreen 1600x1200 and back, screenshot $screenshot equal to the snapshot and the native picture"

# Once the picture is shown (its snapshot is the picture the run under
# openbox is checked against), Alt+F4 ends the program.
start
await_geometry 1280x960 "before Alt+F4"
check_picture 2 0 0 "$work/before-alt-f4.png"
ends_with "Alt+F4" xdotool key --clearmodifiers alt+F4
echo "Alt+F4 ended the program with exit code 0"

if ! start_window_manager; then
  echo "PASS (the close button not checked: it needs a window manager, and openbox is not installed)"
  exit 0
fi
start
await_geometry 1280x960 "under openbox"
# Shown, as a user sees it before pressing a key.
check_picture 2 0 0 "$work/managed.png"
key F11
await_geometry 1600x1200 "after F11 under openbox"
check_picture 2 160 120 "$work/managed-fullscreen.png"
same_picture "$work/managed-fullscreen.png" "$work/snapshot.png" "the fullscreen picture under openbox against the snapshot"
key F11
await_geometry 1280x960 "after F11 in fullscreen under openbox"
# Shrunk below 640 x 480 (wine follows the resize of a managed window), the
# picture is averaged.
xdotool windowsize "$window" 480 360
await_geometry 480x360 "resized below 640x480 under openbox"
check_filtered 480 360 "$work/opened.png"
# The close button is the last one at the right of openbox's title bar,
# which is the frame's top edge, whose size the frame window has.
frame=$(xwininfo -id "$window" -tree | awk '/Parent window id/ {print $4}')
read -r frame_x frame_y frame_width < <(xwininfo -id "$frame" |
  awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width/ {w = $NF} END {print x, y, w}')
ends_with "a click on the close button" xdotool mousemove $((frame_x + frame_width - 10)) $((frame_y + 10)) click 1
echo "PASS: $name in its window under wine, averaged below 640x480, and the close button of its frame ended it with exit code 0"
