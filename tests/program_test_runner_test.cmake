# raster_add_program_test's runner (cmake/RasterProgramTest.run.cmake) on
# the example, run through the build's emulator where it has one: the right
# golden passes; a wrong one fails with the count of differing pixels, the
# actual, expected and diff pictures and how to record new goldens, which
# RASTER_UPDATE_GOLDEN=1 then does; a chosen frame without its golden, a
# program that fails and a missing program fail, each saying so.
#   cmake -DRUNNER=... -DPROGRAM=... -DGOLDEN=... -DWRONG=... -DDIFF_TOOL=...
#         -DEMULATOR=... -DWORK=DIR -P program_test_runner_test.cmake
cmake_minimum_required(VERSION 3.21)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY_FILE "${WRONG}" "${WORK}/wrong.png")
file(WRITE "${WORK}/bad-record.txt" "this is not a record\n")
set(failures 0)

# run(CASE GOLDEN EXPECTED_RESULT PATTERN... [-D...]) runs the runner and
# checks its result (0 passes, 1 fails) and that its output matches each
# pattern.
function(run case golden expected_result)
  set(patterns "")
  set(options "")
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^-D")
      list(APPEND options "${item}")
    else()
      list(APPEND patterns "${item}")
    endif()
  endforeach()
  if(NOT options MATCHES "-DPROGRAM=")
    list(APPEND options "-DPROGRAM=${PROGRAM}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${options} "-DGOLDEN=${golden}" "-DDIFF_TOOL=${DIFF_TOOL}"
                          "-DEMULATOR=${EMULATOR}" "-DOUT=${WORK}/out/${case}" "-DTEST_NAME=Suite.${case}"
                          "-DTEST_DIR=${WORK}" -P "${RUNNER}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "\r" "" output "${output}")
  set(ok ON)
  if(expected_result STREQUAL "0" AND NOT result STREQUAL "0")
    set(ok OFF)
  elseif(expected_result STREQUAL "fail" AND result STREQUAL "0")
    set(ok OFF)
  endif()
  foreach(pattern IN LISTS patterns)
    if(NOT output MATCHES "${pattern}")
      message(NOTICE "${case}: the output does not match '${pattern}'")
      set(ok OFF)
    endif()
  endforeach()
  if(NOT ok)
    message(NOTICE "FAIL: ${case}: exit code ${result} (expected ${expected_result}); its output:\n${output}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

run(right "${GOLDEN}" 0 "PASS: raster-example")
run(wrong "${WORK}/wrong.png" fail "FAIL: wrong: [1-9][0-9]* of 307200 pixels differ"
    "pictures: [^\n]*wrong\\.actual\\.png" "RASTER_UPDATE_GOLDEN=1 ctest --test-dir [^\n]* -R '\\^Suite\\.wrong\\$'")
foreach(picture IN ITEMS actual expected diff)
  if(NOT EXISTS "${WORK}/out/wrong/wrong.${picture}.png")
    message(NOTICE "FAIL: wrong: wrong.${picture}.png was not left")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
file(SHA256 "${WRONG}" wrong_sum)
file(SHA256 "${WORK}/out/wrong/wrong.expected.png" expected_sum)
if(NOT wrong_sum STREQUAL expected_sum)
  message(NOTICE "FAIL: wrong: the expected picture left is not the golden one")
  math(EXPR failures "${failures} + 1")
endif()
set(ENV{RASTER_UPDATE_GOLDEN} 1)
run(update "${WORK}/wrong.png" 0 "raster-program-test: recorded [^\n]*wrong\\.png")
unset(ENV{RASTER_UPDATE_GOLDEN})
run(updated "${WORK}/wrong.png" 0 "PASS: wrong")
run(frame_without_golden "${WORK}/wrong.png" fail "FAIL: no golden picture [^\n]*wrong-1\\.png" -DFRAMES=1)
run(program_fails "${GOLDEN}" fail "FAIL: [^\n]* ended with exit code [1-9][0-9]*; its output:"
    "-DREPLAY=${WORK}/bad-record.txt")
run(no_program "${GOLDEN}" fail "raster-program-test: [^\n]*no-such-program is not a program"
    "-DPROGRAM=${WORK}/no-such-program")
run(bad_frames "${GOLDEN}" fail "raster-program-test: --frames 1,,2 is not a list" -DFRAMES=1,,2)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the runner's cases failed")
endif()
message(STATUS "every case of the runner held")
