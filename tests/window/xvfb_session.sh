# Sourced by the window tests: a scratch folder, a virtual X server on a free
# display, a program started in its window and ended by Enter there, and the
# clean-up of everything they start.
# start_xvfb FIRST LAST WIDTHxHEIGHT takes the first free display in FIRST..LAST.
work=$(mktemp -d)
xvfb_pid=
wm_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# session_for PROGRAM FONT_FILE TOOL ... skips the test (exit 77) unless every
# tool is installed, sets program to the program's full path and name to its
# name, and puts the font in the scratch folder.
session_for() {
  local tool
  for tool in "${@:3}"; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  program=$(realpath "$1")
  name=$(basename "$program")
  cp "$2" "$work/font.ftb"
}

# use_wine PREFIX runs the programs, Windows builds, under wine in that
# prefix (made on first use, once Xvfb runs), their windows titled with or
# without .exe, and ends the prefix's wine server with the session.
use_wine() {
  export WINEPREFIX=$1 WINEDEBUG=-all
  # No Mono or Gecko installers for a prefix made here: the programs need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  launcher=(wine)
  window_title="${name%.exe}(\.exe)?"
  trap 'cleanup; wineserver -k 2> /dev/null' EXIT
}
# Makes the wine prefix if it is not there yet.
make_wine_prefix() {
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i > "$work/wineboot.log" 2>&1 ||
    fail "wineboot could not make the prefix: $(cat "$work/wineboot.log")"
}

# Starts openbox as the window manager; false when it is not installed.
start_window_manager() {
  command -v openbox > /dev/null || return 1
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 0.5
}

start_xvfb() {
  local n
  for n in $(seq "$1" "$2"); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 "$3x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry > /dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  # A wine server left from an earlier X server keeps that one's screen size.
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2> /dev/null
    make_wine_prefix
  fi
}

# start_in_window PROGRAM [NAME=VALUE ...] starts PROGRAM in the scratch folder
# in a window, with these settings, standard input held open (so that only the
# window can end its line) and its output in out.txt and err.txt; sets window
# to the id of the window titled with the program's name. A program for
# another system runs through the command in the array launcher (wine), and
# window_title, where set, is the pattern of the title instead.
launcher=()
window_title=
start_in_window() {
  local program=$1 title
  shift
  rm -f "$work/input"
  mkfifo "$work/input"
  (cd "$work" && exec env RASTER_DISPLAY=window "$@" "${launcher[@]}" "$program" < input > out.txt 2> err.txt) &
  program_pid=$!
  exec 3> "$work/input"
  title=${window_title:-$(basename "$program")}
  window=$(timeout 20 xdotool search --sync --name "^$title\$" | head -1)
  [ -n "$window" ] || fail "no window titled $title appeared; stderr: $(cat "$work/err.txt")"
}

# ends_with WHAT COMMAND... runs the command (a key or a click that WHAT
# describes), after which the program must end with exit code 0.
ends_with() {
  local what=$1
  shift
  "$@"
  for _ in $(seq 50); do kill -0 "$program_pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2> /dev/null && fail "the program did not end after $what in the window"
  wait "$program_pid"
  local code=$?
  program_pid=
  [ "$code" = 0 ] || fail "$what: exit code $code; stderr: $(cat "$work/err.txt")"
}

# end_with_enter types Enter into the window; the program must end with exit code 0.
end_with_enter() {
  xdotool windowfocus --sync "$window" 2> /dev/null || xdotool windowfocus "$window"
  ends_with Enter xdotool key --clearmodifiers Return
}
