#!/bin/bash
# The real window under a virtual X server: the program opens a 640 x 480
# window titled with its name, the window shows the stripes, and Enter typed
# into the window ends the program with exit code 0.
# Usage: window_test.sh PROGRAM FONT_FILE
set -u
program=$(realpath "$1")
font=$2
for tool in Xvfb xdotool import convert; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/xvfb_session.sh"
start_xvfb 90 140 800x600

cp "$font" "$work/font.ftb"
name=$(basename "$program")
# Standard input stays open, so only the window can end the line.
mkfifo "$work/input"
(cd "$work" && RASTER_DISPLAY=window exec "$program" < input > out.txt 2> err.txt) &
program_pid=$!
exec 3> "$work/input"

window=$(timeout 10 xdotool search --sync --name "^$name\$" | head -1)
[ -n "$window" ] || fail "no window titled $name appeared; stderr: $(cat "$work/err.txt")"
sleep 0.5
read -r width height < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2}')
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "window is ${width}x${height}, not 640x480"

import -window "$window" "$work/window.png" || fail "screenshot failed"
colour() { convert "$work/window.png" -format "%[hex:p{$1,$2}]" info:; }
even=$(colour 0 0)
case $name in *rows) odd=$(colour 0 1) ;; *) odd=$(colour 1 0) ;; esac
[ "$even" != "$odd" ] || fail "the first two stripes have the same colour $even"
case $name in
  *columns) pairs="0,0=$even 2,100=$even 638,479=$even 1,0=$odd 3,200=$odd 639,479=$odd 0,1=$even"
            expect_even=0000FF ;;
  *rows)    pairs="0,0=$even 100,2=$even 479,478=$even 0,1=$odd 200,3=$odd 639,479=$odd 1,0=$even"
            expect_even=00FB00 ;;
esac
for pair in $pairs; do
  xy=${pair%=*}
  [ "$(colour "${xy%,*}" "${xy#*,}")" = "${pair#*=}" ] || fail "pixel $xy is $(colour "${xy%,*}" "${xy#*,}"), expected ${pair#*=}"
done
case $even in "$expect_even"*) ;; *) fail "even stripe is $even, expected $expect_even" ;; esac
case $odd in FFFBFF*) ;; *) fail "white stripe is $odd, expected FFFBFF" ;; esac
echo "window ${width}x${height}, stripes $even / $odd"

xdotool windowfocus --sync "$window" 2> /dev/null || xdotool windowfocus "$window"
xdotool key --clearmodifiers Return
for _ in $(seq 50); do kill -0 "$program_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2> /dev/null && fail "the program did not end after Enter in the window"
wait "$program_pid"
code=$?
program_pid=
[ "$code" = 0 ] || fail "exit code $code; stderr: $(cat "$work/err.txt")"
[ ! -s "$work/out.txt" ] || fail "unexpected standard output: $(cat "$work/out.txt")"
echo "PASS: Enter in the window ended $name with exit code 0"
