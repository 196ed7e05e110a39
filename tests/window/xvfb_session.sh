# Sourced by the window tests: a scratch folder, a virtual X server on a free
# display, a program started in its window and ended by Enter there, a probe
# started with arguments and its lines waited for, and the clean-up of
# everything they start.
# start_xvfb WIDTHxHEIGHT [OPTION...] starts a virtual X server of that size
# on a free display, with these server options.
work=$(mktemp -d)
xvfb_pid=
wm_pid=
program_pid=
# Ends what the test started and waits until it has ended, so that nothing
# of it outlives the test.
cleanup() {
  local pid
  for pid in $program_pid $wm_pid $xvfb_pid; do
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# wait_until WHAT COMMAND... runs the command until it succeeds, which is the
# state the test waits for (a window's size, its picture, a line written);
# if that has not come within 60 seconds the test fails with WHAT and what
# the command said last. The limit only ends a test that would never pass.
wait_until() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@" > "$work/said.txt" 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what: $(cat "$work/said.txt")"
    sleep 0.05
  done
}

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
  trap 'cleanup; wineserver -k 2> /dev/null; wineserver -w 2> /dev/null' EXIT
}
# Makes the wine prefix if it is not there yet.
make_wine_prefix() {
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i > "$work/wineboot.log" 2>&1 ||
    fail "wineboot could not make the prefix: $(cat "$work/wineboot.log")"
}

# Starts openbox as the window manager and waits until it manages the
# screen (it names its check window on the root window); false when it is
# not installed.
start_window_manager() {
  command -v openbox > /dev/null || return 1
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_until "openbox did not start managing the screen" window_manager_runs
}
window_manager_runs() {
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && return 0
  kill -0 "$wm_pid" 2> /dev/null || echo "openbox ended: $(cat "$work/openbox.log")"
  return 1
}

start_xvfb() {
  # The server picks a free display itself, locked as it takes it, and
  # writes its number once it accepts clients: no other server can hold it.
  # Without -noreset it would reset when its last client leaves, refusing
  # the clients that connect meanwhile (SDL opens and closes a connection
  # before its window's own).
  rm -f "$work/displayfd"
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -noreset -screen 0 "$1x24" -nolisten tcp "${@:2}" 3> "$work/displayfd" > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local n
  read -r -t 30 n < "$work/displayfd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$n
  # A wine server left from an earlier X server keeps that one's screen size.
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2> /dev/null
    wineserver -w 2> /dev/null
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
  await_window "$title"
}

# await_window TITLE waits for the program's window titled TITLE (a pattern)
# to be shown (mapped, and framed where a window manager runs) and sets
# window to its id. A search fails while a window it lists goes
# away (SDL makes and drops windows of its own as it starts): the next one
# looks again.
await_window() { wait_until "no window titled $1 appeared" window_titled "$1"; }
window_titled() {
  window=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -1)
  [ -n "$window" ] || { echo "stderr: $(cat "$work/err.txt")"; return 1; }
}

# start_probe ARGUMENT... starts the program with these arguments in a
# window, as start_in_window starts a program, and waits for its window.
start_probe() {
  rm -f "$work/input"
  mkfifo "$work/input"
  (cd "$work" && exec env RASTER_DISPLAY=window "${launcher[@]}" "$program" "$@" < input > out.txt 2> err.txt) &
  program_pid=$!
  exec 3> "$work/input"
  await_window "${window_title:-$name}"
}

# wait_for_lines N waits until the program has written N lines.
wait_for_lines() { wait_until "expected $1 lines" lines_written "$1"; }
lines_written() {
  [ "$(wc -l < "$work/out.txt")" -ge "$1" ] ||
    { echo "got: $(cat "$work/out.txt"); stderr: $(cat "$work/err.txt")"; return 1; }
}

# finish_probe WHAT waits until the program has ended, which must be with exit code 0.
finish_probe() {
  wait_until "the program did not end ($1)" program_ended
  wait "$program_pid"
  local code=$?
  program_pid=
  [ "$code" = 0 ] || fail "$1: exit code $code; stderr: $(cat "$work/err.txt")"
}

# expect_asleep [WHAT]: the probe's "wakes N" and "cpu N" lines of a 3 s
# WaitEvent that nothing woke; the wait must have ended at most 30 times
# (one that looks again every 10 ms ends about 300 times).
expect_asleep() {
  local wakes what=${1:+ $1}
  wakes=$(sed -n 's/^wakes //p' "$work/out.txt")
  echo "3 s of WaitEvent$what: the wait ended $wakes times, $(sed -n 's/^cpu //p' "$work/out.txt") microseconds of processor time"
  [ "$wakes" -le 30 ] || fail "3 s of WaitEvent$what woke $wakes times, more than 30: it looks again and again"
}

# ends_with WHAT COMMAND... runs the command (a key or a click that WHAT
# describes), after which the program must end with exit code 0.
ends_with() {
  local what=$1
  shift
  "$@"
  wait_until "the program did not end after $what in the window" program_ended
  wait "$program_pid"
  local code=$?
  program_pid=
  [ "$code" = 0 ] || fail "$what: exit code $code; stderr: $(cat "$work/err.txt")"
}

program_ended() { ! kill -0 "$program_pid" 2> /dev/null; }

# Gives the window the keyboard's focus, once the server takes it (a window
# manager may still be framing the window, and the request fails meanwhile).
focus_window() { wait_until "the window did not take the focus" focus_taken; }
focus_taken() { xdotool windowfocus --sync "$window" 2> /dev/null || xdotool windowfocus "$window"; }

# end_with_enter types Enter into the window; the program must end with exit code 0.
end_with_enter() {
  focus_window
  ends_with Enter xdotool key --clearmodifiers Return
}
