#!/bin/bash
# A project of one's own (tests/browser_package, copied out of the tree) on
# the installed package, with one CMakeLists.txt for both builds: installs
# the build into WORK/prefix, configures the project against it (natively
# with the build's compiler, or with Emscripten's toolchain), builds it with no
# NODE_PATH in the environment, and runs the program with "done" on
# standard input: natively in its folder, headless; in the browser build
# under node from an empty folder, so that the files it opens are the ones
# raster_add_web_page put into it. It must print the sprite's colours and
# the sound's length. A changed file links the program again and is the one
# it opens then. The browser test (tests/browser) opens the page that
# stays in WORK/build.
# Usage: browser_package_test.sh CMAKE BUILD_DIR PROJECT_DIR WORK_DIR native CXX
#        browser_package_test.sh CMAKE BUILD_DIR PROJECT_DIR WORK_DIR web TOOLCHAIN_FILE NODE...
set -u
cmake=$1
build=$2
project=$3
work=$4
kind=$5
toolchain=""
if [ "$kind" = web ]; then
  toolchain=$6
  node=("${@:7}")
else
  cxx=$6
fi
fail() { echo "FAIL: $*"; exit 1; }
unset NODE_PATH

rm -rf "$work"
mkdir -p "$work/empty"
cp -r "$project" "$work/project"
"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"

if [ -n "$toolchain" ]; then
  # Emscripten's toolchain looks for packages only under its roots.
  where=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$work/prefix")
else
  where=(-DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_COMPILER="$cxx")
fi
"$cmake" -S "$work/project" -B "$work/build" -DCMAKE_BUILD_TYPE=Release "${where[@]}" > "$work/cmake.log" 2>&1 ||
  fail "configuring the project failed: $(cat "$work/cmake.log")"
"$cmake" --build "$work/build" > "$work/build.log" 2>&1 || fail "building the project failed: $(cat "$work/build.log")"

run() {
  if [ -n "$toolchain" ]; then
    [ -f "$work/build/sprite-page.html" ] || fail "no page sprite-page.html beside the program"
    (cd "$work/empty" && echo "done" | "${node[@]}" "$work/build/sprite-page.js" 2> "$work/run.log")
  else
    (cd "$work/build" && echo "done" | RASTER_DISPLAY=headless ./sprite-page 2> "$work/run.log")
  fi
}
out=$(run) || fail "the program failed: $(cat "$work/run.log")"
expected=$'sprite 8x6 F800 07E0 001F FFFF sound 100 frames at 8000 Hz\nread done'
[ "$out" = "$expected" ] || fail "the program printed '$out', expected '$expected': $(cat "$work/run.log")"

# A file of the program's, changed, links it again.
cp "$work/project/sound.wav" "$work/project/sprite.png"
"$cmake" --build "$work/build" > "$work/build.log" 2>&1 || fail "building again failed: $(cat "$work/build.log")"
grep -q "Linking CXX executable" "$work/build.log" || fail "a changed sprite.png did not link the program again"
out=$(run)
code=$?
if [ "$code" != 1 ] || ! grep -qx "sprite.png is not a picture" "$work/run.log"; then
  fail "with a sound as sprite.png the program printed '$out', exit code $code: $(cat "$work/run.log")"
fi
# The page keeps the picture of the first build.
cp "$project/sprite.png" "$work/project/sprite.png"
"$cmake" --build "$work/build" > "$work/build.log" 2>&1 || fail "building again failed: $(cat "$work/build.log")"

# What raster_add_web_page refuses, when CMake configures (natively: the
# checks come before the two builds part).
if [ -z "$toolchain" ]; then
  mkdir -p "$work/refused/sub"
  cp "$project/sprite.png" "$work/refused/sub/"
  cp "$project/sprite.png" "$work/refused/font.ftb"
  # shellcheck disable=SC2016  # ${ARGUMENTS} is CMake's
  printf '%s\n' 'cmake_minimum_required(VERSION 3.21)' 'project(refused LANGUAGES CXX)' 'find_package(raster REQUIRED)' \
    'add_executable(program ../project/sprite_page.cpp)' 'target_link_libraries(program PRIVATE raster::graphics)' \
    'raster_add_web_page(program ${ARGUMENTS})' > "$work/refused/CMakeLists.txt"
  while IFS='|' read -r arguments message; do
    "$cmake" -S "$work/refused" -B "$work/refused/build" -DARGUMENTS="$arguments" "${where[@]}" > "$work/cmake.log" 2>&1 &&
      fail "raster_add_web_page(program $arguments) was taken"
    # CMake wraps a message's lines: compared with the spaces collapsed.
    tr -s '[:space:]' ' ' < "$work/cmake.log" | grep -qF "$message" ||
      fail "raster_add_web_page(program $arguments) did not say '$message': $(cat "$work/cmake.log")"
  done <<CASES
FILES;missing.png|raster_add_web_page(program): $work/refused/missing.png is not a file
FILES;sub|raster_add_web_page(program): $work/refused/sub is not a file
FILES;sub/sprite.png;../project/sprite.png|a second file named sprite.png
FILES;font.ftb|a second file named font.ftb (font.ftb is the font's)
FILE;sub/sprite.png|unknown arguments FILE;sub/sprite.png
CASES
fi
echo "PASS: the project built on the installed package and its program opened its own files"
