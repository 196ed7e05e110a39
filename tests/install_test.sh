#!/bin/bash
# Installs the build into a temporary prefix and builds a small outside program
# against it three ways: with CMake's find_package, with pkg-config for the
# window (raster-window), and with pkg-config for the library alone (raster);
# and a fourth, with the library's source added by add_subdirectory. Both
# CMake ways copy the font with raster_copy_font and see RASTER_FONT_FILE and
# raster_FONT_FILE.
# The consumer's picture is tested against its golden one (tests/install/consumer.png)
# with raster_add_program_test through ctest, and with the installed
# raster-program-test for the pkg-config build: each passes, and fails
# against a wrong golden picture, leaving the actual, expected and diff
# pictures and saying how to record new goldens, which RASTER_UPDATE_GOLDEN=1
# then does.
# Each program runs headless in its own folder with the installed font and
# must print what it drew, and without the font must name the installed copy
# in the prefix it was installed to. Only include/raster/ is installed, none of the
# libraries' private headers. Every installed header must compile on its own, as
# <raster/...>, with the program's own graphics/ and platform/ folders, whose
# headers stop the compiler, first on the include path.
# Usage: install_test.sh CMAKE BUILD_DIR CONSUMER_SOURCE_DIR CXX [CONFIG]
set -u
cmake=$1
build=$2
source=$3
cxx=$4
config=${5:-}
command -v pkg-config > /dev/null || { echo "SKIP: pkg-config is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" ${config:+--config "$config"} > "$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"

libdir=$(cd "$prefix" && dirname "$(find . -name libraster_graphics.a | head -1)")
libdir=${libdir#./}
for file in "$libdir/libraster_graphics.a" "$libdir/libraster_timing.a" "$libdir/libraster_platform.a" \
            "$libdir/libraster_window.a" include/raster/raster.h include/raster/core.h \
            include/raster/graphics/graphics.h include/raster/platform/input.h include/raster/display/window.h "$libdir/libraster_core.a" \
            "$libdir/libraster_display.a" \
            share/raster/font.ftb share/raster/OFL-1.1.txt share/raster/FONT-NOTICE.txt \
            "$libdir/cmake/raster/rasterConfig.cmake" "$libdir/cmake/raster/rasterConfigVersion.cmake" \
            "$libdir/pkgconfig/raster.pc" "$libdir/pkgconfig/raster-window.pc" \
            bin/rasterdemo-columns bin/rasterdemo-rows bin/rasterdemo-bench bin/raster-example \
            bin/raster-program-test bin/raster-picture-diff "$libdir/cmake/raster/RasterProgramTest.cmake" \
            "$libdir/cmake/raster/RasterProgramTest.run.cmake"; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
cmp -s "$prefix/share/raster/font.ftb" "$build/demo/font.ftb" || fail "the installed font differs from the build's"
# The warning list is the project's own business.
if grep -rq -e raster_warnings -e Werror "$prefix/$libdir/cmake/raster" "$prefix/$libdir/pkgconfig"; then
  fail "the installed package mentions the project's warning list"
fi

# The public headers are include/raster/ and nothing of the libraries' own:
# none includes by quotes, as private headers do, and the old paths under
# platform/, display/, graphics/ and time/ only forward to a public header.
[ -z "$(find "$prefix/include" -mindepth 1 -maxdepth 1 ! -name raster)" ] || fail "headers installed outside include/raster"
for header in $(cd "$prefix/include/raster" && find . -name '*.h' | sed 's|^\./||'); do
  grep -q '#include "[^ ]*"' "$prefix/include/raster/$header" && fail "installed $header includes a private header"
  echo "#include <raster/$header>" | "$cxx" -std=c++20 -fsyntax-only -I"$source" -I"$prefix/include" -x c++ - 2> "$work/header.log" ||
    fail "installed $header does not compile on its own: $(cat "$work/header.log")"
  case $header in
    */*) grep -q "warning: <raster/$header> is replaced by <raster/" "$work/header.log" ||
           fail "the old path $header does not say which header replaces it: $(cat "$work/header.log")" ;;
  esac
done
for private in "$source"/../../src/platform/*.h "$source"/../../src/display/*.h; do
  name=platform/$(basename "$private")
  [[ $private == */display/* ]] && name=display/$(basename "$private")
  if [ -f "$prefix/include/raster/$name" ] && ! grep -q 'is replaced by' "$prefix/include/raster/$name"; then
    fail "the device's or the display's private $name was installed"
  fi
done
# A program written against the old paths and names still builds.
printf '%s\n' '#include <raster/graphics/graphics.h>' '#include <raster/platform/input.h>' '#include <raster/platform/console.h>' \
  '#include <raster/display/window.h>' '#include <raster/time/timing.h>' '#include <raster/platform/adapter.h>' \
  '#include <raster/display/snapshot.h>' \
  'int main() { platform::SetProgramName("old"); display::EnableWindowDisplay();' \
  '  platform::SetRetraceTiming(platform::RetraceTiming::kImmediate); std::string error;' \
  '  return platform::KeyWaiting() + timing::Time0 + display::WritePng("a.png", services::ScreenBytes(), error); }' |
  "$cxx" -std=c++20 -fsyntax-only -I"$prefix/include" -x c++ - 2> "$work/header.log" ||
  fail "a program on the old header paths does not compile: $(cat "$work/header.log")"

# Runs the program $1 in its folder, headless, with "hello" on standard input.
expect_run() {
  local out
  out=$(cd "$(dirname "$1")" && echo hello | RASTER_DISPLAY=headless "./$(basename "$1")" 2> "$work/run.log")
  local code=$?
  [ "$code" = 0 ] || fail "$2: exit code $code: $(cat "$work/run.log")"
  [ "$out" = "FFDF FFDF 0000 hello" ] || fail "$2: printed '$out', expected 'FFDF FFDF 0000 hello'"
}

# Run from a folder without font.ftb, a program stops with run-time error 2
# and names the copy that this install put into the prefix, though the build
# was configured for another.
expect_font_report() {
  local empty
  empty=$(mktemp -d "$work/no-font.XXXXXX")
  (cd "$empty" && RASTER_DISPLAY=headless "$1" < /dev/null > /dev/null 2> "$work/run.log")
  local code=$?
  [ "$code" = 2 ] || fail "$2 without font.ftb: exit code $code, expected 2: $(cat "$work/run.log")"
  grep -qF "the installed copy is $prefix/share/raster/font.ftb)" "$work/run.log" ||
    fail "$2 without font.ftb does not name $prefix/share/raster/font.ftb: $(cat "$work/run.log")"
}
# A program linked with the window has it without calling
# EnableWindowDisplay: asked for one where there is no display, it says so.
expect_window_linked() {
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY RASTER_DISPLAY=window "$1" > /dev/null 2> "$work/run.log")
  grep -q "no display: neither DISPLAY nor WAYLAND_DISPLAY is set" "$work/run.log" ||
    fail "$2: linking the window did not enable it: $(cat "$work/run.log")"
}
[ -x "$prefix/bin/rasterdemo-columns" ] && expect_font_report "$prefix/bin/rasterdemo-columns" "the installed rasterdemo-columns"

"$cmake" -S "$source" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DRASTER_WRONG_GOLDEN="$source/../golden/rasterdemo-rows.png" \
  > "$work/cmake.log" 2>&1 || fail "configuring with find_package(raster) failed: $(cat "$work/cmake.log")"
"$cmake" --build "$work/cmake-build" > "$work/cmake.log" 2>&1 ||
  fail "building with find_package(raster) failed: $(cat "$work/cmake.log")"
expect_run "$work/cmake-build/consumer" "find_package(raster)"
expect_font_report "$work/cmake-build/consumer" "find_package(raster)"
expect_window_linked "$work/cmake-build/window_without_call" "find_package(raster)"

# A difference leaves the three pictures in OUT and says how to record new goldens.
expect_difference() {
  local out=$1 label=$2 log=$3 what=$4
  for picture in actual expected diff; do
    [ -s "$out/$label.$picture.png" ] || fail "$what: $out/$label.$picture.png was not written: $(cat "$log")"
  done
  grep -q "FAIL: $label: [0-9]* of 307200 pixels differ" "$log" || fail "$what: no count of the differences: $(cat "$log")"
  grep -q "RASTER_UPDATE_GOLDEN=1" "$log" || fail "$what: it does not say how to record new goldens: $(cat "$log")"
  cmp -s "$out/$label.expected.png" "$source/../golden/rasterdemo-rows.png" ||
    fail "$what: the expected picture is not the golden one"
}
(cd "$work/cmake-build" && ctest -R '^consumer\.picture$' --output-on-failure > "$work/ctest.log" 2>&1) ||
  fail "raster_add_program_test against the right golden failed: $(cat "$work/ctest.log")"
(cd "$work/cmake-build" && ctest -R '^consumer\.wrong_golden$' --output-on-failure > "$work/ctest.log" 2>&1) &&
  fail "raster_add_program_test against a wrong golden passed"
expect_difference "$work/cmake-build/raster-program-test.out/consumer.wrong_golden" rasterdemo-rows "$work/ctest.log" \
  "raster_add_program_test"

# The library built inside a parent project with add_subdirectory.
"$cmake" -S "$source/subdirectory" -B "$work/subdirectory-build" -DRASTER_SOURCE_DIR="$source/../.." \
  -DCMAKE_CXX_COMPILER="$cxx" > "$work/cmake.log" 2>&1 ||
  fail "configuring with add_subdirectory failed: $(cat "$work/cmake.log")"
"$cmake" --build "$work/subdirectory-build" --parallel 4 > "$work/cmake.log" 2>&1 ||
  fail "building with add_subdirectory failed: $(cat "$work/cmake.log")"
expect_run "$work/subdirectory-build/consumer" "add_subdirectory"
expect_window_linked "$work/subdirectory-build/window_without_call" "add_subdirectory"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
for package in raster-window raster; do
  mkdir "$work/$package"
  # shellcheck disable=SC2046  # the flags are words
  "$cxx" -std=c++20 -I"$source" "$source/consumer.cpp" -o "$work/$package/consumer" $(pkg-config --cflags --libs "$package") \
    2> "$work/cc.log" || fail "building with pkg-config $package failed: $(cat "$work/cc.log")"
  cp "$(pkg-config --variable=datadir raster)/font.ftb" "$work/$package/"
  expect_run "$work/$package/consumer" "pkg-config $package"
  expect_font_report "$work/$package/consumer" "pkg-config $package"
done
# The installed script, for the pkg-config build: the right golden passes,
# a wrong one fails with the three pictures, and RASTER_UPDATE_GOLDEN=1
# makes the program's picture the golden one, which then passes.
program_test=$prefix/bin/raster-program-test
"$program_test" "$source/consumer.png" "$work/raster/consumer" > "$work/test.log" 2>&1 ||
  fail "raster-program-test against the right golden failed: $(cat "$work/test.log")"
cp "$source/../golden/rasterdemo-rows.png" "$work/rasterdemo-rows.png"
(cd "$work" && "$program_test" rasterdemo-rows.png "$work/raster/consumer" > "$work/test.log" 2>&1) &&
  fail "raster-program-test against a wrong golden passed"
expect_difference "$work/raster-program-test.out/rasterdemo-rows" rasterdemo-rows "$work/test.log" "raster-program-test"
(cd "$work" && RASTER_UPDATE_GOLDEN=1 "$program_test" rasterdemo-rows.png "$work/raster/consumer" > "$work/test.log" 2>&1) ||
  fail "RASTER_UPDATE_GOLDEN=1 raster-program-test failed: $(cat "$work/test.log")"
cmp -s "$work/rasterdemo-rows.png" "$source/consumer.png" || fail "RASTER_UPDATE_GOLDEN=1 did not record the program's picture"
(cd "$work" && "$program_test" rasterdemo-rows.png "$work/raster/consumer" > "$work/test.log" 2>&1) ||
  fail "raster-program-test against the recorded golden failed: $(cat "$work/test.log")"

# shellcheck disable=SC2046  # the flags are words
"$cxx" -std=c++20 "$source/window_without_call.cpp" -o "$work/raster-window/window_without_call" \
  $(pkg-config --cflags --libs raster-window) 2> "$work/cc.log" ||
  fail "building with pkg-config raster-window failed: $(cat "$work/cc.log")"
expect_window_linked "$work/raster-window/window_without_call" "pkg-config raster-window"
# The library alone does without SDL.
ldd "$work/raster/consumer" | grep -q libSDL2 && fail "pkg-config raster links SDL2, which only the window needs"

echo "PASS: installed into a temporary prefix; built and ran with find_package(raster), add_subdirectory, pkg-config raster-window and raster"
