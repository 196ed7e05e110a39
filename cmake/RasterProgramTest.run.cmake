# The runner of raster_add_program_test (RasterProgramTest.cmake), a CMake
# script so that it needs no shell: it does what the installed
# raster-program-test script does, on any system CMake runs on.
#
#   cmake -DPROGRAM=PATH -DGOLDEN=FILE.png -DDIFF_TOOL=PATH -DOUT=DIR
#         [-DREPLAY=FILE] [-DFRAMES=N,M,...] [-DDIR=DIR] [-DEMULATOR=COMMAND]
#         [-DARGUMENTS=LIST] [-DTEST_NAME=NAME -DTEST_DIR=DIR]
#         -P RasterProgramTest.run.cmake
#
# The program runs in DIR (default: its own folder) with
# RASTER_DISPLAY=headless, standard input from an empty file,
# RASTER_SNAPSHOT in OUT, RASTER_REPLAY=FILE and RASTER_SNAPSHOT_FRAMES=N,M
# when given, through EMULATOR when one is named (wine for a Windows build
# on Linux, node for the browser build); the comparison tool DIFF_TOOL runs
# through the same emulator, as it is built for the same system. It must
# end with exit code 0. Without FRAMES its snapshot is compared with
# GOLDEN; with FRAMES the picture of each chosen present N with GOLDEN-N.png.
# A difference leaves NAME.actual.png, NAME.expected.png and NAME.diff.png
# in OUT, is said with the command that records new golden pictures, and
# fails. With RASTER_UPDATE_GOLDEN=1 the pictures shown become the golden
# ones. A test that cannot run fails with exit code 2 (1 before CMake 3.29).
# Lists (EMULATOR, ARGUMENTS) come with their items parted by semicolons.
cmake_minimum_required(VERSION 3.21)
set(me raster-program-test)

function(could_not_run text)
  message(NOTICE "${me}: ${text}")
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    cmake_language(EXIT 2)
  endif()
  message(FATAL_ERROR "${me}: the test could not run")
endfunction()

# What the test says goes to standard output, as the script's does.
function(say text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endfunction()

foreach(required IN ITEMS PROGRAM GOLDEN OUT)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    could_not_run("${required} is not given")
  endif()
endforeach()
if(NOT GOLDEN MATCHES "\\.png$")
  could_not_run("the golden picture ${GOLDEN} must be a .png file")
endif()
if(DEFINED FRAMES AND NOT FRAMES STREQUAL "" AND NOT FRAMES MATCHES "^[0-9]+(,[0-9]+)*$")
  could_not_run("--frames ${FRAMES} is not a list of present numbers")
endif()
if(NOT EXISTS "${PROGRAM}" OR IS_DIRECTORY "${PROGRAM}")
  could_not_run("${PROGRAM} is not a program")
endif()
if(REPLAY AND NOT EXISTS "${REPLAY}")
  could_not_run("cannot read the replay file ${REPLAY}")
endif()
set(update OFF)
if("$ENV{RASTER_UPDATE_GOLDEN}" STREQUAL "1")
  set(update ON)
elseif(NOT DIFF_TOOL OR NOT EXISTS "${DIFF_TOOL}")
  could_not_run("no comparison tool raster-picture-diff at '${DIFF_TOOL}'")
endif()

get_filename_component(name "${GOLDEN}" NAME_WE)
string(REGEX REPLACE "\\.png$" "" stem "${GOLDEN}")
if(NOT DIR)
  get_filename_component(DIR "${PROGRAM}" DIRECTORY)
endif()

file(MAKE_DIRECTORY "${OUT}")
file(GLOB stale "${OUT}/${name}.*.png" "${OUT}/${name}-*.png" "${OUT}/run.png" "${OUT}/run-*.png")
if(stale)
  file(REMOVE ${stale})
endif()
set(log "${OUT}/run.log")
set(no_input "${OUT}/no-input")
file(WRITE "${no_input}" "")

set(ENV{RASTER_DISPLAY} headless)
set(ENV{RASTER_SNAPSHOT} "${OUT}/run.png")
if(REPLAY)
  set(ENV{RASTER_REPLAY} "${REPLAY}")
endif()
if(FRAMES)
  set(ENV{RASTER_SNAPSHOT_FRAMES} "${FRAMES}")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGUMENTS}
                WORKING_DIRECTORY "${DIR}" INPUT_FILE "${no_input}"
                OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE status)
# The comparison tool gets none of the program's settings.
foreach(setting IN ITEMS RASTER_DISPLAY RASTER_SNAPSHOT RASTER_REPLAY RASTER_SNAPSHOT_FRAMES)
  unset(ENV{${setting}})
endforeach()
if(NOT status STREQUAL "0")
  file(READ "${log}" output)
  say("FAIL: ${PROGRAM} ended with exit code ${status}; its output:\n${output}")
  message(FATAL_ERROR "${me}: the program failed")
endif()

# The pairs to compare: the picture the program left, and its golden one.
set(labels "")
if(FRAMES)
  string(REPLACE "," ";" presents "${FRAMES}")
  list(TRANSFORM presents REPLACE "^0+([0-9])" "\\1")
  list(REMOVE_DUPLICATES presents)
  list(SORT presents COMPARE NATURAL)
  foreach(n IN LISTS presents)
    list(APPEND labels ${name}-${n})
    set(actual_${name}-${n} "${OUT}/run-${n}.png")
    set(expected_${name}-${n} "${stem}-${n}.png")
  endforeach()
else()
  set(labels ${name})
  set(actual_${name} "${OUT}/run.png")
  set(expected_${name} "${GOLDEN}")
endif()

set(failed OFF)
foreach(label IN LISTS labels)
  set(actual "${actual_${label}}")
  set(expected "${expected_${label}}")
  if(NOT EXISTS "${actual}")
    say("FAIL: ${label}: the program left no picture ${actual}")
    set(failed ON)
  elseif(update)
    file(COPY_FILE "${actual}" "${expected}" RESULT copied)
    if(NOT copied STREQUAL "0")
      could_not_run("cannot write ${expected}: ${copied}")
    endif()
    say("${me}: recorded ${expected}")
  elseif(NOT EXISTS "${expected}")
    say("FAIL: no golden picture ${expected}")
    set(failed ON)
  else()
    execute_process(COMMAND ${EMULATOR} "${DIFF_TOOL}" "${actual}" "${expected}" "${OUT}/${label}.diff.png"
                    RESULT_VARIABLE compared OUTPUT_VARIABLE result ERROR_VARIABLE problem)
    string(STRIP "${result}" result)
    if(compared STREQUAL "1")
      file(COPY_FILE "${actual}" "${OUT}/${label}.actual.png")
      file(COPY_FILE "${expected}" "${OUT}/${label}.expected.png")
      say("FAIL: ${label}: ${result}")
      say("  pictures: ${OUT}/${label}.actual.png, ${OUT}/${label}.expected.png, ${OUT}/${label}.diff.png")
      set(failed ON)
    elseif(NOT compared STREQUAL "0")
      could_not_run("raster-picture-diff ended with ${compared}: ${problem}")
    endif()
  endif()
endforeach()

if(failed)
  say("To record new golden pictures, check the actual ones, then run:")
  if(TEST_NAME)
    say("  RASTER_UPDATE_GOLDEN=1 ctest --test-dir ${TEST_DIR} -R '^${TEST_NAME}$'")
  else()
    say("  the same command with RASTER_UPDATE_GOLDEN=1 in its environment")
  endif()
  message(FATAL_ERROR "${me}: ${name} differs from its golden pictures")
endif()
file(REMOVE "${OUT}/run.png" "${no_input}")
file(GLOB frames_left "${OUT}/run-*.png")
if(frames_left)
  file(REMOVE ${frames_left})
endif()
if(NOT update)
  say("PASS: ${name}")
endif()
