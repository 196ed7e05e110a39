#!/bin/bash
# Record and replay headless: a hand-written (virtual) input file drives the
# menu program to the picture and the choices that the same keys typed on
# standard input give; a recorded run of the paint example replays to its
# snapshot; a replay whose program asks for another read than the record
# has, or for more than it has, stops with exit code 90 and says where; bad
# record files and settings stop the program with exit code 91 and a
# message that names the file's line.
# With the input probe, a hand-written file gives it every kind of input that
# its event queue reports.
# Usage: record_replay_test.sh MENU_PROGRAM PAINT FONT_FILE PAINT_KEYS_SCRIPT [INPUT_PROBE]
set -u
menu=$(realpath "$1")
paint=$(realpath "$2")
probe=${5:+$(realpath "$5")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$3" "$work/font.ftb"
bash "$4" > "$work/paint-keys.bin"
cd "$work" || exit 1
export RASTER_DISPLAY=headless RASTER_AUDIO=none
unset RASTER_RECORD RASTER_REPLAY RASTER_REPLAY_SPEED
fail() { echo "FAIL: $*"; exit 1; }

# --- A hand-written input file for the menu ---
cat > menu.txt << 'EOF'
raster-record 1 virtual
date 2027-01-03 12:00:00
# The name, then Down, Down, Enter (Settings), Up, Enter (Load game), Esc.
0 stdin "Ada\n"
400000 key down e0 50     # Down
450000 key up e0 50
900000 key down e0 50
950000 key up e0 50
1500000 key down 1c       # Enter
1550000 key up 1c
3000000 key down e0 48    # Up
3050000 key up e0 48
3500000 key down 1c
3550000 key up 1c
5000000 key down 01       # Esc
EOF
for run in 1 2; do
  RASTER_REPLAY=menu.txt RASTER_SNAPSHOT=menu-$run.png "$menu" < /dev/null > menu-$run.out 2> menu-$run.err ||
    fail "the menu's replay: exit code $?; stderr: $(cat menu-$run.err)"
done
cmp -s menu-1.out menu-2.out || fail "two replays printed different lines: $(cat menu-1.out) / $(cat menu-2.out)"
cmp menu-1.png menu-2.png || fail "two replays left different pictures"
[ "$(head -1 menu-1.out)" = "started at 4320000" ] || fail "the record's noon read as: $(head -1 menu-1.out)"
chose=$(sed '1d; s/ in [0-9]* ms$//' menu-1.out | tr '\n' ',')
[ "$chose" = "Ada chose Settings,Ada chose Load game," ] || fail "the menu's replay chose: $(cat menu-1.out)"
while read -r line; do
  took=${line##* in }
  took=${took% ms}
  [ "$took" -ge 500 ] || fail "a bar of five 100 ms steps took $took ms of the replay's time: $line"
done < <(sed 1d menu-1.out)
# The same keys, typed on standard input as a terminal sends them.
printf 'Ada\n\e[B\e[B\r\e[A\r\e' | RASTER_SNAPSHOT=menu-typed.png "$menu" > menu-typed.out 2> menu-typed.err ||
  fail "the menu with typed keys: exit code $?; stderr: $(cat menu-typed.err)"
[ "$(sed '1d; s/ in [0-9]* ms$//' menu-typed.out | tr '\n' ',')" = "$chose" ] ||
  fail "typed keys chose: $(cat menu-typed.out)"
cmp menu-typed.png menu-1.png || fail "the hand-written file's picture differs from the typed keys'"
echo "menu: $(tr '\n' ';' < menu-1.out) the typed keys' picture"
# The typed run recorded and replayed: the same picture, and the same lines
# to the digit, the time of day and the bars' times included.
printf 'Ada\n\e[B\e[B\r\e[A\r\e' | RASTER_RECORD=menu-recorded.txt RASTER_SNAPSHOT=menu-recorded.png "$menu" \
  > menu-recorded.out 2> menu-recorded.err || fail "the menu recorded: exit code $?; stderr: $(cat menu-recorded.err)"
RASTER_REPLAY=menu-recorded.txt RASTER_SNAPSHOT=menu-rereplayed.png "$menu" < /dev/null > menu-rereplayed.out \
  2> menu-rereplayed.err || fail "the menu's record replayed: exit code $?; stderr: $(cat menu-rereplayed.err)"
cmp menu-recorded.out menu-rereplayed.out || fail "the replay printed $(cat menu-rereplayed.out)"
cmp menu-recorded.png menu-rereplayed.png || fail "the menu's replay left another picture"
grep -q '^[0-9]* date$' menu-recorded.txt || fail "the record has no read of the time of day"
echo "menu recorded and replayed: $(tr '\n' ';' < menu-rereplayed.out)"

# --- Every kind of input the event queue reports, from a hand-written file ---
if [ -n "$probe" ]; then
  cat > inputs.txt << 'EOF'
raster-record 1 virtual
# One a second from the first second on, after the first frame's retrace.
0 mouse present 1
1000000 key down 1e
2000000 key up 1e
3000000 key down 2a          # left Shift
4000000 key down 1e
5000000 key repeat 1e
6000000 key up 1e
7000000 key up 2a
8000000 mouse move 100 200
9000000 mouse down 1
10000000 mouse up 1
11000000 wheel -3
12000000 key down e0 48       # the grey Up, held when the focus goes
13000000 release-all
13000001 focus lost
14000000 close
EOF
  RASTER_REPLAY=inputs.txt "$probe" --handle-close events 30 < /dev/null > inputs.out 2> inputs.err ||
    fail "the probe's replay: exit code $?; stderr: $(cat inputs.err)"
  expected="keydown 1E 61,keyup 1E,keydown 2A 00,keydown 1E 41,keydown 1E 41,keyup 1E,keyup 2A,down 100 200 2,"
  expected+="up 100 200 2,wheel 100 200 -3,keydown 48 E0,keyup 48,close,"
  [ "$(tr '\n' ',' < inputs.out)" = "$expected" ] || fail "the probe's events: $(tr '\n' ',' < inputs.out)"
  echo "input probe: $(tr '\n' ' ' < inputs.out)"
fi

# --- A recorded run of paint, replayed ---
RASTER_RECORD=paint.txt RASTER_SNAPSHOT=paint-recorded.png "$paint" < paint-keys.bin 2> paint.err ||
  fail "paint recording: exit code $?; stderr: $(cat paint.err)"
RASTER_SNAPSHOT=paint-blank.png "$paint" < /dev/null || fail "paint without input failed"
cmp -s paint-blank.png paint-recorded.png && fail "the recorded paint run drew nothing"
RASTER_REPLAY=paint.txt RASTER_SNAPSHOT=paint-replayed.png "$paint" < /dev/null 2> paint-replay.err ||
  fail "paint replay: exit code $?; stderr: $(cat paint-replay.err)"
cmp paint-recorded.png paint-replayed.png || fail "the paint replay's snapshot differs from the recorded one"
[ ! -s paint-replay.err ] || fail "the paint replay wrote to standard error: $(cat paint-replay.err)"
grep -q '^[0-9]* read "\\eOP' paint.txt || fail "the record has no read of the keys on standard input"
# Keys on standard input during a replay are the host's: ignored (C would
# clear the canvas).
printf 'c\e' | RASTER_REPLAY=paint.txt RASTER_SNAPSHOT=paint-typed-over.png "$paint" 2> paint-replay.err ||
  fail "paint replay with keys typed: exit code $?; stderr: $(cat paint-replay.err)"
cmp paint-recorded.png paint-typed-over.png || fail "keys on standard input changed the replay"
echo "paint: $(grep -c '' paint.txt) lines recorded, replayed to the same snapshot"

# A record made with a sound device (SDL's disk driver) replays without one:
# the sound engine's reads of the timer do not depend on the device.
printf '\eOP\eOQ\e[C\e' > tones.bin
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw RASTER_AUDIO=device RASTER_RECORD=tones.txt \
  RASTER_SNAPSHOT=tones-recorded.png "$paint" < tones.bin 2> tones.err || fail "paint with a device: exit code $?"
[ -s audio.raw ] || fail "the recording had no sound device: $(cat tones.err)"
RASTER_REPLAY=tones.txt RASTER_SNAPSHOT=tones-replayed.png "$paint" < /dev/null 2> tones-replay.err ||
  fail "the replay without a device: exit code $?; stderr: $(cat tones-replay.err)"
cmp tones-recorded.png tones-replayed.png || fail "the replay without a device left another picture"
echo "a record made with a sound device replays without one"

# expect_exit CODE MESSAGE RECORD [NAME=VALUE ...]: replaying RECORD (with these
# settings) ends paint with exit code CODE and MESSAGE on standard error.
expect_exit() {
  local code=$1 message=$2 record=$3
  shift 3
  env RASTER_REPLAY="$record" RASTER_SNAPSHOT=diverged.png "$@" "$paint" < /dev/null > /dev/null 2> said.txt
  local got=$?
  [ "$got" = "$code" ] || fail "$record: exit code $got, expected $code; stderr: $(cat said.txt)"
  grep -qF -- "$message" said.txt || fail "$record: expected \"$message\"; stderr: $(cat said.txt)"
  echo "$record: exit code $got: $(head -1 said.txt)"
}

# --- Diverging replays ---
# A read of the retrace port turned into a read of Milliseconds.
at=$(grep -n '^[0-9]* retrace$' paint.txt | sed -n 3p | cut -d: -f1)
stamp=$(sed -n "${at}p" paint.txt | cut -d' ' -f1)
sed "${at}s/ retrace\$/ clock/" paint.txt > other-read.txt
expect_exit 90 "raster-paint: the replay of other-read.txt diverged at line $at: the program asked for a read of the retrace status port (\"retrace\"), where the record has \"$stamp clock\" (a read of Milliseconds)" other-read.txt
# The record cut after a whole line: the program asks for more.
head -n "$at" paint.txt > cut.txt
expect_exit 90 "raster-paint: the replay of cut.txt diverged after its last line ($at): the program asked for" cut.txt
# Nothing after the replay's divergence claims that lines were left.
grep -q "the program ended at line" said.txt && fail "the divergence was reported twice: $(cat said.txt)"
# A record whose last read the program never makes (one added after the
# run's end) is reported when the program ends.
{ cat paint.txt; echo "99999999 wait"; } > longer.txt
RASTER_REPLAY=longer.txt RASTER_SNAPSHOT=longer.png "$paint" < /dev/null 2> said.txt ||
  fail "longer.txt: exit code $?; stderr: $(cat said.txt)"
added=$(($(grep -c '' paint.txt) + 1))
grep -qF "raster-paint: the program ended at line $added of the replay of longer.txt, before 1 of its reads" said.txt ||
  fail "longer.txt: stderr: $(cat said.txt)"
cmp paint-recorded.png longer.png || fail "longer.txt: another picture"
echo "longer.txt: $(cat said.txt)"

# --- Bad files and settings ---
lines=$(grep -c '' paint.txt)
{ head -n $((lines / 2)) paint.txt; sed -n "$((lines / 2 + 1))p" paint.txt | cut -c1-7 | tr -d '\n'; } > truncated.txt
expect_exit 91 "truncated.txt:$((lines / 2 + 1)): " truncated.txt
expect_exit 91 "(the file ends within this line: is it cut short?)" truncated.txt
printf 'raster-record 1\n12 wait\n99999999999999999999 wait\n' > huge.txt
expect_exit 91 "huge.txt:3: the time 99999999999999999999 is too large" huge.txt
printf 'raster-record 1\n12 mouse move 5 123456789012\n' > big-argument.txt
expect_exit 91 "big-argument.txt:2: the number 123456789012 is outside -1000000 to 1000000" big-argument.txt
printf 'raster-record 1\n12 wheel -99999999999999999999\n' > huge-argument.txt
expect_exit 91 "huge-argument.txt:2: the number -99999999999999999999 is too large" huge-argument.txt
expect_exit 91 "paint-recorded.png:1: this is no record file" paint-recorded.png
printf 'raster-record 1\n12 wait\n\x01\x02garbage\xff\n' > garbage.txt
expect_exit 91 "garbage.txt:3: a line starts with its time in microseconds" garbage.txt
printf 'raster-record 1\n12 wait\n\0\n' > nul.txt
expect_exit 91 "nul.txt:3: the line holds a NUL byte" nul.txt
printf 'raster-record 2\n12 wait\n' > version.txt
expect_exit 91 "version.txt:1: the file is of version 2; this program reads version 1" version.txt
: > empty.txt
expect_exit 91 "empty.txt:1: the file is empty" empty.txt
printf 'raster-record 1\n20 wait\n10 wait\n' > backwards.txt
expect_exit 91 "backwards.txt:3: the time 10 is before the line above's, 20" backwards.txt
printf 'raster-record 1 virtual\n20 clock\n' > virtual-read.txt
expect_exit 91 "virtual-read.txt:2: a virtual record keeps no reads" virtual-read.txt
expect_exit 91 "cannot read the record missing.txt: No such file or directory" missing.txt
expect_exit 91 "RASTER_REPLAY_SPEED=fast: a factor above 0" paint.txt RASTER_REPLAY_SPEED=fast
expect_exit 91 "RASTER_RECORD and RASTER_REPLAY are both set" paint.txt RASTER_RECORD=again.txt
