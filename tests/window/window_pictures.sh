# Sourced by the window tests after xvfb_session.sh: the window's size, keys
# typed into it, and its picture checked as whole-scale blocks on black and
# against another picture. Where expected_picture names a 640 x 480 picture,
# the window's must equal it.
geometry() { xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/ {printf "%s%s", $2, /WIDTH/ ? "x" : ""}'; }
geometry_is() { [ "$(geometry)" = "$1" ] || { echo "window is $(geometry), expected $1"; return 1; }; }
# Waits until the window measures $1 (e.g. 1280x960); $2 says when.
await_geometry() { wait_until "$2" geometry_is "$1"; }
# Types a key into the window that the window keeps for itself: the program
# must still run. What the key does is waited for by the caller.
key() {
  xdotool key --clearmodifiers "$1"
  kill -0 "$program_pid" 2> /dev/null || fail "$1 ended the program: it must not reach its keyboard"
}
screenshot_said() { sed -n 's/^.*: screenshot saved as \(.*\)$/\1/p' "$work/err.txt" | tr -d '\r' | grep .; }
# Types F12: the program must say on standard error that it saved a PNG
# with a timestamped name, which goes to screenshot, in the current folder
# (a Windows program's line ends in CR LF).
take_screenshot() {
  key F12
  wait_until "no screenshot message on standard error: $(cat "$work/err.txt")" screenshot_said
  screenshot=$(screenshot_said)
  [[ $screenshot =~ ^raster-[0-9]{8}-[0-9]{6}-[0-9]{3}\.png$ ]] ||
    fail "no screenshot message with a timestamped name on standard error: $(cat "$work/err.txt")"
  [ -f "$work/$screenshot" ] || fail "$screenshot is not in the current directory"
  kill -0 "$program_pid" 2> /dev/null || fail "F12 ended the program: it must not reach its keyboard"
}
capture_said() { sed -n "s/^.*: capture $1 \(.*\)\$/\1/p" "$work/err.txt" | tr -d '\r' | grep .; }
# Types Shift+F12 twice: the program must say that it started an animated
# capture to a timestamped .gif, then that it saved it there, in the
# current folder; the capture's frames go to capture-N.png.
take_capture() {
  key shift+F12
  wait_until "no capture start on standard error: $(cat "$work/err.txt")" capture_said "started, to"
  capture=$(capture_said "started, to" | sed 's/ (Shift+F12 again ends it)$//')
  [[ $capture =~ ^raster-[0-9]{8}-[0-9]{6}-[0-9]{3}\.gif$ ]] ||
    fail "no capture start with a timestamped name on standard error: $(cat "$work/err.txt")"
  key shift+F12
  wait_until "no capture saved on standard error: $(cat "$work/err.txt")" capture_said "saved as"
  [ "$(capture_said "saved as")" = "$capture" ] || fail "the capture saved is not $capture: $(cat "$work/err.txt")"
  [ -f "$work/$capture" ] || fail "$capture is not in the current directory"
  convert "$work/$capture" -coalesce +adjoin "$work/capture-%d.png" || fail "ImageMagick cannot read $capture"
}
# Waits until the window shows the picture at scale $1, placed at $2,$3 on
# black (the window repaints after a resize or a key in its own time); the
# picture, brought back to 640 x 480, goes to $4.
check_picture() { wait_until "the window's picture at scale $1, at $2,$3" picture_shown "$@"; }
picture_shown() {
  local scale=$1 x=$2 y=$3 out=$4 w=$((640 * $1)) h=$((480 * $1)) shot="$work/shot.png" diff
  import -window "$window" "$shot" || { echo "screenshot of the window failed"; return 1; }
  convert "$shot" -crop "${w}x${h}+$x+$y" +repage "$work/picture.png"
  convert "$work/picture.png" -sample 640x480! "$out"
  # Every emulated pixel is an exact block: sampled down and up again, the
  # picture is unchanged.
  convert "$out" -sample "${w}x${h}!" "$work/blocks.png"
  diff=$(compare -metric AE "$work/picture.png" "$work/blocks.png" null: 2>&1)
  [ "$diff" = 0 ] || { echo "at scale $scale, $diff window pixels differ from exact ${scale}x$scale blocks"; return 1; }
  # Outside the picture, all is black.
  local border
  border=$(convert "$shot" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" -format '%[max]' info:)
  [ "$border" = 0 ] || { echo "at scale $scale the border around the picture is not black"; return 1; }
  # And the picture is the program's, not a window not painted yet.
  [ -z "${expected_picture:-}" ] || picture_equals "$out" "$expected_picture"
}
# Waits until the window's picture below 640 x 480 ($1 x $2, filling the
# window) is filtered: scaled down with filtering, it holds blended colours
# that the picture at a whole scale ($3) has not, and is on average as
# bright; dropping pixels would leave only the original colours.
check_filtered() { wait_until "the window's picture at $1x$2" picture_filtered "$@"; }
picture_filtered() {
  local shot="$work/small.png" original shown brightness
  import -window "$window" "$shot" || { echo "screenshot of the window failed"; return 1; }
  original=$(convert "$3" -unique-colors -format '%w' info:)
  shown=$(convert "$shot" -crop "$1x$2+0+0" +repage -unique-colors -format '%w' info:)
  [ "$shown" -gt "$original" ] ||
    { echo "it has $shown colours, the original $original: it was not filtered"; return 1; }
  brightness=$(convert "$shot" "$3" -format '%[fx:mean]\n' info: | awk 'NR == 1 {a = $1} NR == 2 {b = $1}
    END {d = a - b; print (d < 0 ? -d : d) < 0.03 ? "same" : a " against " b}')
  [ "$brightness" = same ] || { echo "its mean brightness is $brightness"; return 1; }
}
picture_equals() {
  local diff
  diff=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$diff" = 0 ] || { echo "$diff pixels differ from $(basename "$2")"; return 1; }
}
same_picture() {
  local said
  said=$(picture_equals "$1" "$2") || fail "$3: $said"
}
