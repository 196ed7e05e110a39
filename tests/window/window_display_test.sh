#!/bin/bash
# The window as a modern display of an old machine, under a virtual X server
# of 1600 x 1200: it opens at scale 2 (1280 x 960) with every emulated pixel an
# exact 2 x 2 block; resized, it keeps a whole scale, centred on black; F12
# saves a timestamped PNG equal to the RASTER_SNAPSHOT picture, Shift+F12
# twice a timestamped GIF of one frame equal to it too, and once more a GIF
# that the program's end writes; below 640 x
# 480 the picture is filtered, at whole scales never; F11 and
# Alt+Enter switch fullscreen and back, the picture whole and centred each
# time, without a window manager and with openbox where it is installed; none of these keys ends the line
# the program waits for. Enter does, with exit code 0.
# Every picture the window shows equals the program's golden picture.
# With "opening" last, only the opening picture is checked and Enter ends
# the program: the rest is the same window code whatever the program.
# Usage: window_display_test.sh PROGRAM FONT_FILE PICTURE [opening]
set -u
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/window_pictures.sh"
session_for "$1" "$2" Xvfb xdotool import convert compare xprop
expected_picture=$3
start_xvfb 1600x1200

# Starts the program in its window and gives the window the focus.
start() {
  start_in_window "$program" RASTER_SNAPSHOT=snapshot.png
  focus_window
}
finish() {
  end_with_enter
  [ -s "$work/snapshot.png" ] || fail "no RASTER_SNAPSHOT picture was written"
}
second_capture_started() { [ "$(grep -c ': capture started, to ' "$work/err.txt")" -ge 2 ]; }

# Without a window manager: opening scale, resizing, the screenshot key.
start
await_geometry 1280x960 "on a 1600x1200 desktop"
check_picture 2 0 0 "$work/opened.png"
if [ "${4:-}" = opening ]; then
  finish
  same_picture "$work/opened.png" "$work/snapshot.png" "the window's picture against the snapshot"
  echo "PASS: $name opened at scale 2 with its picture, and Enter ended it with exit code 0"
  exit 0
fi
take_screenshot
take_capture
# Fullscreen without a window manager: the window covers the desktop with
# the picture whole and centred, and goes back with the picture whole.
key F11
await_geometry 1600x1200 "after F11 without a window manager"
check_picture 2 160 120 "$work/toggled-f11.png"
key alt+Return
await_geometry 1280x960 "after Alt+Enter without a window manager"
check_picture 2 0 0 "$work/toggled-alt-enter.png"
key alt+Return
await_geometry 1600x1200 "after Alt+Enter without a window manager"
check_picture 2 160 120 "$work/toggled-again.png"
key F11
await_geometry 1280x960 "after F11 without a window manager, in fullscreen"
check_picture 2 0 0 "$work/toggled-back.png"
xdotool windowsize "$window" 1500 1100
await_geometry 1500x1100 "resized"
check_picture 2 110 70 "$work/resized-2.png"
xdotool windowsize "$window" 480 360
await_geometry 480x360 "resized below 640x480"
check_filtered 480 360 "$work/opened.png"
# Back at a whole scale, pixels are exact blocks again (checked next).
xdotool windowsize "$window" 1000 700
await_geometry 1000x700 "resized"
check_picture 1 180 110 "$work/resized-1.png"
# A capture still running when the program ends is written then, and said
# under the program's name.
key shift+F12
wait_until "no second capture start on standard error: $(cat "$work/err.txt")" second_capture_started
finish
grep -q "^$name: capture saved as raster-[0-9]\{8\}-[0-9]\{6\}-[0-9]\{3\}\.gif\r\?\$" "$work/err.txt" ||
  fail "no capture saved at the end under the name $name: $(cat "$work/err.txt")"
same_picture "$work/$screenshot" "$work/snapshot.png" "the F12 screenshot against the RASTER_SNAPSHOT picture"
# The program shows one picture, so the capture is one frame of it.
[ "$(ls "$work" | grep -c '^capture-[0-9]*\.png$')" = 1 ] || fail "the Shift+F12 capture has other frames than the one picture"
same_picture "$work/capture-0.png" "$work/snapshot.png" "the Shift+F12 capture against the RASTER_SNAPSHOT picture"
for shown in opened toggled-f11 toggled-alt-enter toggled-again toggled-back resized-2 resized-1; do
  same_picture "$work/$shown.png" "$work/snapshot.png" "the window's picture ($shown) against the snapshot"
done
echo "window 1280x960 at scale 2, exact blocks when resized, screenshot $screenshot equals the snapshot"

# With a window manager: fullscreen and back.
if ! start_window_manager; then
  echo "PASS (fullscreen not checked: it needs a window manager, and openbox is not installed)"
  exit 0
fi
start
await_geometry 1280x960 "under openbox"
# Shown, as a user sees it before pressing a key.
check_picture 2 0 0 "$work/managed.png"
xdotool key --clearmodifiers F11
await_geometry 1600x1200 "after F11"
check_picture 2 160 120 "$work/fullscreen.png"
xdotool key --clearmodifiers alt+Return
await_geometry 1280x960 "after Alt+Enter in fullscreen"
key alt+Return
await_geometry 1600x1200 "after Alt+Enter"
key F11
await_geometry 1280x960 "after F11 in fullscreen"
finish
same_picture "$work/fullscreen.png" "$work/snapshot.png" "the fullscreen picture against the snapshot"
echo "PASS: $name at scale 2, resized, fullscreen and back, screenshot equal to the snapshot"
