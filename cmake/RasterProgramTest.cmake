# raster_add_program_test(NAME TARGET [REPLAY FILE] GOLDEN FILE.png
#                         [FRAMES N ...] [WORKING_DIRECTORY DIR])
# adds the test NAME, which runs the program TARGET (a target or a path)
# headless through raster-program-test: standard input from /dev/null, the
# input file FILE replayed (RASTER_REPLAY) when REPLAY names one, in DIR
# (default: the program's folder, where raster_copy_font puts its font).
# Without FRAMES the program's snapshot must equal FILE.png; with FRAMES the
# picture of each chosen present N must equal FILE-N.png beside it. A
# difference fails the test and leaves NAME.actual.png, NAME.expected.png and
# NAME.diff.png (NAME-N.* for frames) in raster-program-test.out/NAME of the
# build folder; RASTER_UPDATE_GOLDEN=1 ctest -R NAME records the pictures
# shown as the new golden ones. Relative FILE paths are taken from the
# current source folder.
function(raster_add_program_test name target)
  cmake_parse_arguments(PARSE_ARGV 2 test "" "REPLAY;GOLDEN;WORKING_DIRECTORY" "FRAMES")
  if(NOT test_GOLDEN)
    message(FATAL_ERROR "raster_add_program_test(${name}): GOLDEN FILE.png is required")
  endif()
  if(test_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "raster_add_program_test(${name}): unknown arguments ${test_UNPARSED_ARGUMENTS}")
  endif()
  get_property(script GLOBAL PROPERTY raster_program_test_script)
  get_property(diff_tool GLOBAL PROPERTY raster_picture_diff)
  if(TARGET ${target})
    set(program $<TARGET_FILE:${target}>)
  else()
    set(program ${target})
  endif()
  set(options "")
  if(test_REPLAY)
    get_filename_component(replay "${test_REPLAY}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND options --replay ${replay})
  endif()
  if(test_FRAMES)
    list(JOIN test_FRAMES "," frames)
    list(APPEND options --frames ${frames})
  endif()
  if(test_WORKING_DIRECTORY)
    list(APPEND options --dir ${test_WORKING_DIRECTORY})
  endif()
  get_filename_component(golden "${test_GOLDEN}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env RASTER_PICTURE_DIFF=${diff_tool}
                   sh ${script} ${options} --out ${CMAKE_BINARY_DIR}/raster-program-test.out/${name} ${golden}
                   ${program})
endfunction()
