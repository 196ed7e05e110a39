#!/bin/bash
# Record and replay of the paint example: a run in a real window under a
# virtual X server, driven by xdotool (a stroke of the mouse with the left
# button, a colour key, arrows, a stroke with the right button, Escape), is
# recorded with RASTER_RECORD; then the record is replayed headless and in a
# window, as fast as it goes and at the recorded pace, and each replay's
# snapshot must equal the recorded run's, byte for byte. A replay in a
# window ignores the host's input: keys typed into it change nothing.
# With an input probe that drives a virtual pad of SDL's, its run is
# recorded in the window too and replayed headless and in the window: the
# pad's events and the game port's answers the same, line for line.
# Usage: record_replay_test.sh PAINT FONT_FILE [INPUT_PROBE]
set -u
source "$(dirname "$0")/xvfb_session.sh"
probe=${3:+$(realpath "$3")}
session_for "$1" "$2" Xvfb xdotool
start_xvfb 800x600

start_in_window "$program" RASTER_RECORD=record.txt RASTER_SNAPSHOT=recorded.png RASTER_AUDIO=none
focus_window
# stroke BUTTON X0 Y0 X1 Y1: the pointer to (X0, Y0) of the window, the
# button held while it moves to (X1, Y1) in four steps, then let go.
stroke() {
  local button=$1 k
  xdotool mousemove --window "$window" "$2" "$3" mousedown "$button"
  for k in 1 2 3 4; do
    xdotool mousemove --window "$window" $(($2 + ($4 - $2) * k / 4)) $(($3 + ($5 - $3) * k / 4))
  done
  xdotool mouseup "$button"
}
stroke 1 100 100 300 260
xdotool key --clearmodifiers F2 Right Right Right Down Down ctrl+Left
stroke 3 150 120 250 220
ends_with Escape xdotool key --clearmodifiers Escape
[ -s "$work/recorded.png" ] || fail "the recorded run left no snapshot; stderr: $(cat "$work/err.txt")"
for kind in "mouse move" "mouse down 0" "mouse up 0" "mouse down 1" "key down 3c" "key down e0 4d" "retrace"; do
  grep -q " $kind" "$work/record.txt" || fail "the record has no \"$kind\" line"
done
echo "recorded: $(grep -c '' "$work/record.txt") lines"

# The same program with no input draws nothing but the status rows: the
# replays below cannot match the recorded picture by drawing nothing.
(cd "$work" && RASTER_DISPLAY=headless RASTER_SNAPSHOT=blank.png "$program" < /dev/null) ||
  fail "the run without input failed"
cmp -s "$work/blank.png" "$work/recorded.png" && fail "the recorded run drew nothing"

# replay NAME [NAME=VALUE ...]: the record replayed with these settings; its
# snapshot NAME.png must equal the recorded one.
replay() {
  local name=$1
  shift
  (cd "$work" && env RASTER_REPLAY=record.txt RASTER_SNAPSHOT="$name.png" RASTER_AUDIO=none "$@" "$program" \
    < /dev/null > "$name.out" 2> "$name.err") || fail "$name: exit code $?; stderr: $(cat "$work/$name.err")"
  cmp "$work/recorded.png" "$work/$name.png" || fail "$name: the snapshot differs from the recorded run's"
  [ ! -s "$work/$name.err" ] || fail "$name wrote to standard error: $(cat "$work/$name.err")"
  echo "$name: the same snapshot"
}
replay headless RASTER_DISPLAY=headless
replay window-max RASTER_DISPLAY=window RASTER_REPLAY_SPEED=max

# Slowed down to last two seconds in a window, it takes them at least, and
# keys typed into it meanwhile are ignored: the replay ends with the
# recorded Escape, with the recorded picture.
micros=$(tail -1 "$work/record.txt" | cut -d' ' -f1)
speed=$(awk -v m="$micros" 'BEGIN { printf "%.6f", m / 2e6 }')
rm -f "$work/input"
mkfifo "$work/input"
started=$(date +%s%N)
(cd "$work" && exec env RASTER_DISPLAY=window RASTER_REPLAY=record.txt RASTER_REPLAY_SPEED="$speed" \
   RASTER_SNAPSHOT=paced.png RASTER_AUDIO=none "$program" < input > paced.out 2> err.txt) &
program_pid=$!
exec 3> "$work/input"
await_window "$name"
focus_window
xdotool key --clearmodifiers c F5 Left Left Left
wait_until "the paced replay did not end" program_ended
wait "$program_pid"
code=$?
program_pid=
[ "$code" = 0 ] || fail "paced replay: exit code $code; stderr: $(cat "$work/err.txt")"
took=$((($(date +%s%N) - started) / 1000000))
cmp "$work/recorded.png" "$work/paced.png" || fail "paced replay: the snapshot differs from the recorded run's"
[ "$took" -ge 2000 ] || fail "the replay at speed $speed ended after $took ms, before the 2 s its pace takes"
echo "at speed $speed, in $took ms, with keys typed into the window: the same snapshot"

[ -n "$probe" ] || exit 0
# The pad: recorded in the window, then replayed in both ways.
(cd "$work" && RASTER_DISPLAY=window RASTER_RECORD=pad.txt RASTER_AUDIO=none "$probe" pad < /dev/null > pad.out 2> pad.err) ||
  fail "the pad's run: exit code $?; stderr: $(cat "$work/pad.err")"
grep -q "^connected 0" "$work/pad.out" || fail "the pad's run saw no pad: $(cat "$work/pad.out")"
grep -q " pad axis 0 0 32767" "$work/pad.txt" || fail "the record has no pad axis line"
for display in headless window; do
  (cd "$work" && RASTER_DISPLAY=$display RASTER_REPLAY=pad.txt RASTER_REPLAY_SPEED=max RASTER_AUDIO=none "$probe" pad \
     < /dev/null > pad-$display.out 2> pad-$display.err) ||
    fail "the pad's replay ($display): exit code $?; stderr: $(cat "$work/pad-$display.err")"
  cmp "$work/pad.out" "$work/pad-$display.out" || fail "the pad's replay ($display) said: $(cat "$work/pad-$display.out")"
  [ ! -s "$work/pad-$display.err" ] || fail "the pad's replay ($display) wrote: $(cat "$work/pad-$display.err")"
done
echo "pad: $(grep -c '' "$work/pad.out") lines, the same replayed headless and in the window"
