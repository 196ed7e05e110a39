#!/bin/bash
# The SDL window on Wayland: weston, its output an X window on a virtual X
# server (weston's X11 backend, where xdotool's keys and clicks become the
# compositor's input), its kiosk shell giving the window the whole 800 x 600
# output and the keyboard. The program, given only WAYLAND_DISPLAY, opens on
# Wayland and shows the stripes at scale 1 in the middle; a click and keys
# reach the queue where the picture is; WaitEvent wakes on a key, a click
# and a line of standard input, and a wait that nothing wakes sleeps. Weston
# has no key or click that asks a window to close (the kiosk shell draws no
# frame, and SDL finds no decoration plugin), so the close is not tested.
# Usage: window_wayland_test.sh INPUT_PROBE COLUMNS_PROGRAM FONT_FILE
set -u
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/window_pictures.sh"
session_for "$2" "$3" Xvfb xdotool xwininfo import convert weston
probe=$(realpath "$1")
start_xvfb 800x600
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --socket=wayland-test --width=800 --height=600 \
  --shell=kiosk-shell.so --idle-time=0 > "$work/weston.log" 2>&1 &
wm_pid=$!
weston_runs() {
  [ -S "$XDG_RUNTIME_DIR/wayland-test" ] || { echo "weston: $(cat "$work/weston.log")"; return 1; }
  window=$(xwininfo -root -tree | awk '/"Weston Compositor/ { print $1; exit }')
  [ -n "$window" ] || { echo "no output window; weston: $(cat "$work/weston.log")"; return 1; }
}
wait_until "weston did not start" weston_runs

# on_wayland PROGRAM ARGUMENT... starts the program on the compositor alone,
# standard input held open, as start_probe does on X.
on_wayland() {
  rm -f "$work/input"
  mkfifo "$work/input"
  (cd "$work" && exec env -u DISPLAY WAYLAND_DISPLAY=wayland-test RASTER_DISPLAY=window "$@" < input > out.txt 2> err.txt) &
  program_pid=$!
  exec 3> "$work/input"
}
expect_output() {
  local got
  got=$(tr '\n' ' ' < "$work/out.txt")
  [ "$got" = "$2" ] || fail "$1: the probe said '$got', expected '$2'"
}

# The stripes, at scale 1 in the middle of the 800 x 600 output; Enter ends
# the program.
on_wayland "$program"
expected_picture=$(dirname "$0")/../golden/$name.png
check_picture 1 80 60 "$work/shown.png"
xdotool key Return
wait_until "Enter did not end the program on Wayland" program_ended
wait "$program_pid" || fail "the program ended with exit code $?; stderr: $(cat "$work/err.txt")"
program_pid=
expected_picture=
echo "on Wayland the window showed the stripes at scale 1 and Enter ended the program"

# The probe starts once its window has the keyboard (--after-focus: it says
# "focused"), so that no key is typed before the window can get it.
program=$probe
start_on_wayland() {
  on_wayland "$probe" --after-focus "$@"
  wait_for_lines 1
}

# A click 100, 50 pixels into the picture and a key, in the queue.
start_on_wayland events 4
xdotool mousemove --window "$window" 180 110 click 3
xdotool key a
wait_for_lines 5
expect_output "input on Wayland" "focused down 100 50 2 up 100 50 2 keydown 1E 61 keyup 1E "
finish_probe "input on Wayland"
echo "on Wayland a click and a key reached the queue, the click where it was in the picture"

# WaitEvent wakes on a key, a click and a line of standard input.
start_on_wayland wait 600000
wait_for_lines 2
xdotool key a
wait_for_lines 4
[ "$(sed -n 3p "$work/out.txt")" = "keydown 1E 61" ] || fail "WaitEvent woke with $(cat "$work/out.txt")"
finish_probe "wait for a key on Wayland"
start_on_wayland wait 600000
wait_for_lines 2
xdotool mousemove --window "$window" 90 70 click 1
wait_for_lines 4
[ "$(sed -n 3p "$work/out.txt")" = "down 10 10 1" ] || fail "WaitEvent woke with $(cat "$work/out.txt")"
finish_probe "wait for a click on Wayland"
start_on_wayland wait 600000
wait_for_lines 2
echo x >&3
wait_for_lines 4
[ "$(sed -n 3p "$work/out.txt")" = "keydown 2D 78" ] || fail "WaitEvent woke with $(cat "$work/out.txt")"
finish_probe "wait for a line of standard input on Wayland"
echo "on Wayland WaitEvent woke on a key, a click and a line of standard input"

# 3 s that nothing wakes: one wait of the compositor's connection and
# standard input; looking at standard input every 10 ms ended it about 300
# times.
start_on_wayland wait 3000
wait_for_lines 5
[ "$(sed -n 3p "$work/out.txt")" = "timeout" ] || fail "the 3 s wait ended with $(cat "$work/out.txt")"
expect_asleep "on Wayland"
finish_probe "wait asleep on Wayland"
echo "PASS: the window on Wayland: its picture, clicks and keys in the queue, WaitEvent's wakes and its sleep"
