#!/bin/bash
# Keys and the mouse in the real window under a virtual X server: a table of
# keys typed with xdotool against the scan codes and characters ReadKey and
# interrupt 16h return, a held key, and mouse clicks at scale 1, at scale 2
# and with borders after a resize, against the driver's screen positions.
# With a wine prefix as well, the probe is a Windows build, run under wine in
# that prefix, and its native window gets the same keys and clicks.
# Usage: window_input_test.sh INPUT_PROBE [WINE_PREFIX]
set -u
source "$(dirname "$0")/xvfb_session.sh"
if [ $# -ge 2 ]; then
  session_for "$1" /dev/null Xvfb xdotool wine
  use_wine "$2"
else
  session_for "$1" /dev/null Xvfb xdotool
fi
start_xvfb 800x600

# type_keys KEY... types the keys into the window, one at a time.
type_keys() {
  focus_window
  local key
  for key in "$@"; do xdotool key --clearmodifiers "$key"; done
}

# The key, as xdotool names it, and what ReadKey returns: scan code, character.
table=(
  "a 1E 61" "shift+a 1E 41" "ctrl+a 1E 01" "alt+a 1E 00" "z 2C 7A" "shift+m 32 4D"
  "1 02 31" "shift+1 02 21" "ctrl+6 07 1E" "alt+1 78 00" "minus 0C 2D" "equal 0D 3D"
  "bracketleft 1A 5B" "semicolon 27 3B" "apostrophe 28 27" "grave 29 60" "backslash 2B 5C"
  "comma 33 2C" "period 34 2E" "slash 35 2F" "shift+slash 35 3F" "space 39 20"
  "Return 1C 0D" "ctrl+Return 1C 0A" "Escape 01 1B" "BackSpace 0E 08" "Tab 0F 09" "shift+Tab 0F 00"
  "Up 48 E0" "Down 50 E0" "Left 4B E0" "Right 4D E0" "Home 47 E0" "End 4F E0" "Prior 49 E0" "Next 51 E0"
  "Insert 52 E0" "Delete 53 E0" "ctrl+Left 73 E0" "ctrl+Home 77 E0" "alt+Up 98 00"
  "F1 3B 00" "F5 3F 00" "F10 44 00" "shift+F1 54 00" "ctrl+F2 5F 00" "alt+F3 6A 00"
  "shift+F11 87 00" "ctrl+F12 8A 00"
  "KP_Enter E0 0D" "KP_Divide E0 2F" "KP_Multiply 37 2A" "KP_Subtract 4A 2D" "KP_Add 4E 2B"
  "KP_Home 47 00" "KP_Up 48 00" "shift+KP_Up 48 38"
)
keys=()
for row in "${table[@]}"; do keys+=("${row%% *}"); done
start_probe keys "${#table[@]}"
type_keys "${keys[@]}"
wait_for_lines "${#table[@]}"
n=0
while read -r scan character _; do
  row=${table[$n]}
  [ "$scan $character" = "${row#* }" ] || fail "${row%% *}: ReadKey gave $scan $character, expected ${row#* }"
  n=$((n + 1))
done < "$work/out.txt"
finish_probe "keys"
echo "the ${#table[@]} keys of the table gave their scan codes and characters"

# Interrupt 16h AH = 00h, the keyboard of before the enhanced one: the grey
# keys' E0h becomes 00h, the keypad's Enter has the code of Enter, and F11
# with Shift, which that keyboard did not have, is passed over.
start_probe bios 3
type_keys Up shift+F11 KP_Enter a
wait_for_lines 3
[ "$(tr '\n' ' ' < "$work/out.txt")" = "4800 1C0D 1E61 " ] || fail "interrupt 16h AH=00h gave $(cat "$work/out.txt")"
finish_probe "bios"
echo "interrupt 16h AH=00h: $(tr '\n' ' ' < "$work/out.txt")"

# A held key: down while held, up once let go (left Shift, 2Ah).
start_probe held 2A
focus_window
xdotool keydown Shift_L
wait_for_lines 1
xdotool keyup Shift_L
wait_for_lines 2
[ "$(tr '\n' ' ' < "$work/out.txt")" = "down up " ] || fail "held Shift: $(cat "$work/out.txt")"
finish_probe "held"
echo "a held key is down while held and up once let go"

# click X Y: moves the pointer to (X, Y) of the window and clicks the left
# button. The probe counts presses and releases (functions 0005h and 0006h),
# so a click that comes and goes between two of its looks is still seen.
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  xdotool mousedown 1
  xdotool mouseup 1
}
# mouse_case DESCRIPTION WINDOW_X WINDOW_Y EXPECTED_X EXPECTED_Y [resize W H]
mouse_case() {
  start_probe mouse 2
  wait_for_lines 1
  [ "$(head -1 "$work/out.txt")" = "reset FFFF 0003" ] || fail "$1: the driver's reset gave $(head -1 "$work/out.txt")"
  if [ $# -ge 8 ]; then
    xdotool windowsize --sync "$window" "$7" "$8"
  fi
  click "$2" "$3"
  wait_for_lines 4
  local report
  # The probe asks for presses, then for releases, each call handling the
  # window's events: a click that comes between the two is reported release
  # first, so the two lines are taken in either order.
  report=$( (sed -n '2,3p' "$work/out.txt" | sort; sed -n '4p' "$work/out.txt") | tr '\n' ' ')
  [ "$report" = "press $4 $5 1 release $4 $5 1 at $4 $5 0 " ] ||
    fail "$1: the driver reported '$report', expected 'press $4 $5 1 release $4 $5 1 at $4 $5 0'"
  finish_probe "$1"
  echo "mouse, $1: window ($2, $3) is screen ($4, $5)"
}
mouse_case "scale 1" 100 50 100 50
if [ ${#launcher[@]} -eq 0 ]; then
  mouse_case "scale 1, resized with borders" 280 110 100 50 resize 1000 600
  mouse_case "scale 1, a point on the border" 5 5 0 0 resize 1000 600
elif start_window_manager; then
  # Wine carries out another client's resize only for a window that a window
  # manager manages, and only within the screen.
  mouse_case "scale 1, resized with borders" 170 90 100 50 resize 780 560
  mouse_case "scale 1, a point on the border" 5 5 0 0 resize 780 560
  kill "$wm_pid"
  wm_pid=
else
  echo "(the resized window's borders not checked: wine needs a window manager for that, and openbox is not installed)"
fi

cleanup_session() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null; xvfb_pid=; }
cleanup_session
start_xvfb 1600x1200
mouse_case "scale 2" 200 100 100 50
mouse_case "scale 2, the last pixel" 1279 959 639 479
echo "PASS: keys and the mouse in the window"
