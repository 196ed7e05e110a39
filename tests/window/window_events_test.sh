#!/bin/bash
# The event queue in the real window under a virtual X server: instant
# clicks (xdotool presses and releases in one call) all in the queue and
# counted by function 0005h, the wheel in the queue and in BH of function
# 0003h, WaitEvent woken by a key, a click and the close button, and its
# timeout spent asleep (the processor time the wait used, bounded), a key
# held while the window gets the focus, which is no press, and a gamepad
# (SDL's virtual joystick) in the queue, the game port and its state; and on
# a 1280 x 1024 desktop the window's whole scale, 2, the same for both.
# With a wine prefix as well, the probe is a Windows build, run under wine in
# that prefix, and its native window gets the same clicks, wheel, wakes and
# held key; the pad (SDL's virtual joystick) and the processor time are the
# SDL window's.
# Usage: window_events_test.sh INPUT_PROBE [WINE_PREFIX]
set -u
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/window_pictures.sh"
if [ $# -ge 2 ]; then
  session_for "$1" /dev/null Xvfb xdotool xwininfo xev wine
  use_wine "$2"
else
  session_for "$1" /dev/null Xvfb xdotool xwininfo xev
fi
start_xvfb 800x600

# expect_output WHAT TEXT: the probe's lines, joined by spaces, are TEXT.
expect_output() {
  local got
  got=$(tr '\n' ' ' < "$work/out.txt")
  [ "$got" = "$2" ] || fail "$1: the probe said '$got', expected '$2'"
}

# Instant clicks, each pressed and released by one call of xdotool: every one
# is in the queue, where the pointer was, and counted by function 0005h.
clicks=12
start_probe clicks "$clicks"
wait_for_lines 1
xdotool mousemove --window "$window" 100 50
for _ in $(seq "$clicks"); do xdotool click 1; done
wait_for_lines 3
expect_output "instant clicks" "reset FFFF 0003 queue $clicks $clicks presses $clicks 100 50 "
finish_probe "clicks"
echo "$clicks instant clicks: all in the queue and counted by function 0005h"

# Each click in the queue with the position it had: two at two places.
start_probe events 4
focus_window
xdotool mousemove --window "$window" 30 40 click 3
xdotool mousemove --window "$window" 600 400 click 1
wait_for_lines 4
expect_output "clicks in the queue" "down 30 40 2 up 30 40 2 down 600 400 1 up 600 400 1 "
finish_probe "events"
echo "clicks in the queue at the places they were"

# The click that comes with the focus, in the same call of xdotool, is the
# program's, and so is its release: SDL drops a press within 10 ms of the
# focus unless told not to. The focus goes to the root window first.
if [ ${#launcher[@]} -eq 0 ]; then
  root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
  start_probe events 2
  wait_until "the root window did not take the focus" xdotool windowfocus --sync "$root"
  xdotool windowfocus --sync "$window" mousemove --window "$window" 30 40 click 3
  wait_for_lines 2
  expect_output "the click with the focus" "down 30 40 2 up 30 40 2 "
  finish_probe "the click with the focus"
  echo "the click that came with the focus is in the queue"
fi

# The wheel: three notches towards the user (button 5), one away (button 4).
start_probe wheel 4
wait_for_lines 2
xdotool mousemove --window "$window" 200 100
xdotool click 5 click 5 click 5 click 4
wait_for_lines 4
expect_output "the wheel" "reset FFFF 0003 wheel 574D 0001 queue 2 bh 2 "
finish_probe "wheel"
echo "the wheel: in the queue and in BH of function 0003h"

# WaitEvent wakes on a key, a click and the close button.
start_probe wait 600000
wait_for_lines 1
focus_window
xdotool key --clearmodifiers a
wait_for_lines 3
[ "$(sed -n 2p "$work/out.txt")" = "keydown 1E 61" ] || fail "WaitEvent woke with $(cat "$work/out.txt")"
finish_probe "wait for a key"
start_probe wait 600000
wait_for_lines 1
xdotool mousemove --window "$window" 10 20 click 1
wait_for_lines 3
[ "$(sed -n 2p "$work/out.txt")" = "down 10 20 1" ] || fail "WaitEvent woke with $(cat "$work/out.txt")"
finish_probe "wait for a click"
# The X window destroyed by another client closes the SDL window; wine needs
# the close asked of the window itself, and takes Alt+F4 for that, whose
# keys come first.
if [ ${#launcher[@]} -ne 0 ]; then
  start_probe --handle-close events 10
  focus_window
  xdotool key --clearmodifiers alt+F4
else
  start_probe --handle-close wait 600000
  wait_for_lines 1
  xdotool windowclose "$window"
fi
finish_probe "wait for the close button"
[ "$(tail -1 "$work/out.txt")" = "close" ] || [ "$(sed -n 2p "$work/out.txt")" = "close" ] ||
  fail "WaitEvent woke with $(cat "$work/out.txt"), not the close request"
echo "WaitEvent woke on a key, a click and the close button"

# A line of standard input wakes it too, as the key it types; and a wait
# that nothing wakes sleeps in one wait until its timeout: the program's one
# wait ended a handful of times in 3 s, where looking at standard input
# every 10 ms ended it about 300 times.
start_probe wait 600000
wait_for_lines 1
echo x >&3
wait_for_lines 3
[ "$(sed -n 2p "$work/out.txt")" = "keydown 2D 78" ] || fail "WaitEvent woke with $(cat "$work/out.txt"), not the line"
finish_probe "wait for a line of standard input"
start_probe wait 3000
wait_for_lines 4
[ "$(sed -n 2p "$work/out.txt")" = "timeout" ] || fail "the 3 s wait ended with $(cat "$work/out.txt")"
expect_asleep
finish_probe "wait asleep"
echo "WaitEvent woke on a line of standard input, and slept through a wait nothing woke"

# A key held down while the window gets the keyboard was pressed for another
# window: it is no press, and its release no release; the next key is. The
# focus goes to the root window first (the server's focus would otherwise
# follow the pointer, which is moved away too), then back to the window.
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
for key in Shift_L Control_L; do
  start_probe events 2
  xdotool mousemove 795 595
  xdotool windowfocus --sync "$root"
  xdotool keydown "$key"
  focus_window
  xdotool keyup "$key"
  xdotool key b
  wait_for_lines 2
  expect_output "$key held as the window got the focus" "keydown 30 62 keyup 30 "
  finish_probe "$key held at the focus"
done
echo "a key held as the window got the focus is no press"

# A letter held as the window gets the keyboard, the server repeating it
# (after 100 ms, every 20 ms): its repeats reach the window (xev, watching
# the window's keys too, counts two), and neither they nor its release are
# presses; the next key is.
xvfb_stop() { kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; xvfb_pid=; }
xvfb_stop
start_xvfb 800x600 r -ardelay 100 -arinterval 20
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
start_probe events 2
stdbuf -oL xev -id "$window" -event keyboard > "$work/xev.txt" 2>&1 &
xev_pid=$!
xdotool mousemove 795 595
xdotool windowfocus --sync "$root"
xdotool keydown a
focus_window
repeated_in_window() { [ "$(grep -c '^KeyPress' "$work/xev.txt")" -ge 2 ] || { echo "xev saw: $(cat "$work/xev.txt")"; return 1; }; }
wait_until "the held key's repeats did not reach the window" repeated_in_window
xdotool keyup a
xdotool key b
wait_for_lines 2
kill "$xev_pid"
wait "$xev_pid" 2> /dev/null
expect_output "a repeating letter held as the window got the focus" "keydown 30 62 keyup 30 "
finish_probe "a repeating letter held at the focus"
echo "a letter held as the window got the focus, repeating, is no press: nor are its repeats"

# On a desktop of 1280 x 1024 without a window manager, the window opens at
# scale 2 (1280 x 960) as the SDL window does there: under wine the frame
# takes no room on the X desktop.
xvfb_stop
start_xvfb 1280x1024
start_probe keys 1
await_geometry 1280x960 "on a 1280x1024 desktop"
focus_window
xdotool key --clearmodifiers a
finish_probe "the scale"
echo "on a 1280x1024 desktop the window opened at 1280x960"
xvfb_stop
start_xvfb 800x600

if [ ${#launcher[@]} -ne 0 ]; then
  echo "PASS: clicks, the wheel, WaitEvent's wakes, the held key and the scale of the native window under wine"
  exit 0
fi


# A pad: one of SDL's virtual joysticks, attached by the probe as a game
# controller, with A pressed, the left stick right and up and the right
# trigger pulled: its events in the queue, the game port (interrupt 15h
# AH = 84h: A's switch 0, the left stick at 255, 0, the right at rest) and
# the pad's state; detached, what it held goes back, then it is gone.
# The probe needs nothing from the test: it is not waited for by its window.
rm -f "$work/input"
mkfifo "$work/input"
(cd "$work" && exec env RASTER_DISPLAY=window "$program" pad < input > out.txt 2> err.txt) &
program_pid=$!
exec 3> "$work/input"
wait_for_lines 12
expect_output "the virtual pad" "connected 0 button 0 0 down axis 0 0 32767 axis 0 1 -32768 axis 0 5 32767 port E0 255 0 128 128 state 0001 32767 -32768 32767 axis 0 0 0 axis 0 1 0 axis 0 5 0 button 0 0 up disconnected 0 "
finish_probe "pad"
echo "a virtual pad: its events, the game port and its state"

# A pad attached by another thread while WaitEvent sleeps (the probe's main
# thread asleep in its poll) wakes it; then 3 s with the pad connected and
# nothing to wake it sleep too, the program's one wait ending a handful of
# times where looking at the pad every 10 ms ended it about 300 times.
asleep_in_poll() { [ "$(cat "/proc/$program_pid/wchan")" = do_sys_poll ] || { echo "in $(cat "/proc/$program_pid/wchan")"; return 1; }; }
mkfifo "$work/attach"
start_probe pad-wait 3000 "$work/attach"
wait_for_lines 1
wait_until "the probe did not go to sleep in its poll" asleep_in_poll
echo attach > "$work/attach"
wait_for_lines 5
[ "$(sed -n 2p "$work/out.txt")" = "connected 0" ] || fail "WaitEvent woke with $(cat "$work/out.txt"), not the pad"
[ "$(sed -n 3p "$work/out.txt")" = "timeout" ] || fail "the 3 s wait with a pad ended with $(cat "$work/out.txt")"
expect_asleep "with a pad connected"
finish_probe "wait with a pad"
echo "WaitEvent woke on a pad attached while it slept, and slept with the pad connected"

# Ten seconds of WaitEvent with nothing to wake it: it times out, and the
# processor time the wait used is bounded: 10 ms, a tenth of a percent of
# the ten seconds. A wait that looked at standard input between slices of
# 10 ms used about 35 ms here; one asleep in a single poll() uses about 2.
start_probe wait 10000
wait_for_lines 4
[ "$(sed -n 2p "$work/out.txt")" = "timeout" ] || fail "the 10 s wait ended with $(cat "$work/out.txt")"
cpu=$(sed -n 's/^cpu //p' "$work/out.txt")
echo "10 s of WaitEvent used ${cpu} microseconds of processor time"
[ "$cpu" -le 10000 ] || fail "10 s of WaitEvent used $cpu microseconds of processor time, more than 10000"
finish_probe "wait for the timeout"
echo "PASS: the event queue, the wheel, the pad and WaitEvent in the window"
