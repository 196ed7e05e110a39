# Sourced by the window tests after xvfb_session.sh: the window's size, keys
# typed into it, and its picture checked as whole-scale blocks on black and
# against another picture.
geometry() { xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/ {printf "%s%s", $2, /WIDTH/ ? "x" : ""}'; }
# Waits until the window measures $1 (e.g. 1280x960), then lets it repaint.
await_geometry() {
  for _ in $(seq 30); do [ "$(geometry)" = "$1" ] && break; sleep 0.1; done
  [ "$(geometry)" = "$1" ] || fail "$2: window is $(geometry), expected $1"
  sleep 0.3
}
key() {
  xdotool key --clearmodifiers "$1"
  sleep 0.3
  kill -0 "$program_pid" 2> /dev/null || fail "$1 ended the program: it must not reach its keyboard"
}
# Types F12: the program must say on standard error that it saved a PNG
# with a timestamped name, which goes to screenshot, in the current folder
# (a Windows program's line ends in CR LF).
take_screenshot() {
  key F12
  screenshot=$(sed -n 's/^.*: screenshot saved as \(.*\)$/\1/p' "$work/err.txt" | tr -d '\r')
  [[ $screenshot =~ ^raster-[0-9]{8}-[0-9]{6}-[0-9]{3}\.png$ ]] ||
    fail "no screenshot message with a timestamped name on standard error: $(cat "$work/err.txt")"
  [ -f "$work/$screenshot" ] || fail "$screenshot is not in the current directory"
}
# Checks the window's picture: scale $1, placed at $2,$3 on black; the
# picture, brought back to 640 x 480, goes to $4.
check_picture() {
  local scale=$1 x=$2 y=$3 out=$4 w=$((640 * $1)) h=$((480 * $1)) shot="$work/shot.png" diff
  import -window "$window" "$shot" || fail "screenshot of the window failed"
  convert "$shot" -crop "${w}x${h}+$x+$y" +repage "$work/picture.png"
  convert "$work/picture.png" -sample 640x480! "$out"
  # Every emulated pixel is an exact block: sampled down and up again, the
  # picture is unchanged.
  convert "$out" -sample "${w}x${h}!" "$work/blocks.png"
  diff=$(compare -metric AE "$work/picture.png" "$work/blocks.png" null: 2>&1)
  [ "$diff" = 0 ] || fail "at scale $scale, $diff window pixels differ from exact ${scale}x$scale blocks"
  # Outside the picture, all is black.
  local border
  border=$(convert "$shot" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" -format '%[max]' info:)
  [ "$border" = 0 ] || fail "at scale $scale the border around the picture is not black"
}
# Checks the window's picture below 640 x 480 ($1 x $2, filling the window):
# scaled down with filtering, it holds blended colours that the picture at a
# whole scale ($3) has not, and is on average as bright; dropping pixels
# would leave only the original colours.
check_filtered() {
  local shot="$work/small.png" original shown brightness
  import -window "$window" "$shot" || fail "screenshot of the window failed"
  original=$(convert "$3" -unique-colors -format '%w' info:)
  shown=$(convert "$shot" -crop "$1x$2+0+0" +repage -unique-colors -format '%w' info:)
  [ "$shown" -gt "$original" ] ||
    fail "at $1x$2 the picture has $shown colours, the original $original: it was not filtered"
  brightness=$(convert "$shot" "$3" -format '%[fx:mean]\n' info: | awk 'NR == 1 {a = $1} NR == 2 {b = $1}
    END {d = a - b; print (d < 0 ? -d : d) < 0.03 ? "same" : a " against " b}')
  [ "$brightness" = same ] || fail "at $1x$2 the filtered picture's mean brightness is $brightness"
}
same_picture() {
  local diff
  diff=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$diff" = 0 ] || fail "$3: $diff pixels differ"
}
