#!/bin/bash
# The real window under a virtual X server: the program opens a 640 x 480
# window titled with its name, the window shows the stripes, and Enter typed
# into the window ends the program with exit code 0.
# Usage: window_test.sh PROGRAM FONT_FILE
set -u
source "$(dirname "$0")/xvfb_session.sh"
session_for "$1" "$2" Xvfb xdotool import convert
start_xvfb 800x600
start_in_window "$program"
size_is() {
  read -r width height < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2}')
  [ "$width" = 640 ] && [ "$height" = 480 ] || { echo "window is ${width}x${height}, not 640x480"; return 1; }
}
wait_until "the window's size" size_is

colour() { convert "$work/window.png" -format "%[hex:p{$1,$2}]" info:; }
# The window shows the stripes once the program has presented its frame.
stripes_shown() {
  import -window "$window" "$work/window.png" || { echo "screenshot failed"; return 1; }
  even=$(colour 0 0)
  case $name in *rows) odd=$(colour 0 1) ;; *) odd=$(colour 1 0) ;; esac
  [ "$even" != "$odd" ] || { echo "the first two stripes have the same colour $even"; return 1; }
  local pairs expect_even pair xy
  case $name in
    *columns) pairs="0,0=$even 2,100=$even 638,479=$even 1,0=$odd 3,200=$odd 639,479=$odd 0,1=$even"
              expect_even=0000FF ;;
    *rows)    pairs="0,0=$even 100,2=$even 479,478=$even 0,1=$odd 200,3=$odd 639,479=$odd 1,0=$even"
              expect_even=00FB00 ;;
  esac
  for pair in $pairs; do
    xy=${pair%=*}
    [ "$(colour "${xy%,*}" "${xy#*,}")" = "${pair#*=}" ] ||
      { echo "pixel $xy is $(colour "${xy%,*}" "${xy#*,}"), expected ${pair#*=}"; return 1; }
  done
  case $even in "$expect_even"*) ;; *) echo "even stripe is $even, expected $expect_even"; return 1 ;; esac
  case $odd in FFFBFF*) ;; *) echo "white stripe is $odd, expected FFFBFF"; return 1 ;; esac
}
wait_until "the window's stripes" stripes_shown
echo "window ${width}x${height}, stripes $even / $odd"

end_with_enter
[ ! -s "$work/out.txt" ] || fail "unexpected standard output: $(cat "$work/out.txt")"
echo "PASS: Enter in the window ended $name with exit code 0"
