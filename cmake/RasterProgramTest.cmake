# raster_add_program_test(NAME TARGET [REPLAY FILE] GOLDEN FILE.png
#                         [FRAMES N ...] [WORKING_DIRECTORY DIR])
# adds the test NAME, which runs the program TARGET (a target or a path)
# headless through the CMake script RasterProgramTest.run.cmake beside this
# file (no shell needed): standard input from an empty file, the input file
# FILE replayed (RASTER_REPLAY) when REPLAY names one, in DIR (default: the
# program's folder, where raster_copy_font puts its font). A cross build
# runs the program and raster-picture-diff through
# CMAKE_CROSSCOMPILING_EMULATOR (wine, node). Without FRAMES the program's
# snapshot must equal FILE.png; with FRAMES the picture of each chosen
# present N must equal FILE-N.png beside it. A difference fails the test and
# leaves NAME.actual.png, NAME.expected.png and NAME.diff.png (NAME-N.* for
# frames) in raster-program-test.out/NAME of the build folder;
# RASTER_UPDATE_GOLDEN=1 ctest -R NAME records the pictures shown as the new
# golden ones. Relative FILE paths are taken from the current source folder.
function(raster_add_program_test name target)
  cmake_parse_arguments(PARSE_ARGV 2 test "" "REPLAY;GOLDEN;WORKING_DIRECTORY" "FRAMES")
  if(NOT test_GOLDEN)
    message(FATAL_ERROR "raster_add_program_test(${name}): GOLDEN FILE.png is required")
  endif()
  if(test_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "raster_add_program_test(${name}): unknown arguments ${test_UNPARSED_ARGUMENTS}")
  endif()
  get_property(diff_tool GLOBAL PROPERTY raster_picture_diff)
  if(TARGET ${target})
    set(program $<TARGET_FILE:${target}>)
  else()
    set(program ${target})
  endif()
  get_filename_component(golden "${test_GOLDEN}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  # Lists reach the script whole as one argument of add_test.
  string(REPLACE ";" "$<SEMICOLON>" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(options -DPROGRAM=${program} -DGOLDEN=${golden} -DDIFF_TOOL=${diff_tool}
      -DOUT=${CMAKE_BINARY_DIR}/raster-program-test.out/${name} -DEMULATOR=${emulator}
      -DTEST_NAME=${name} -DTEST_DIR=${CMAKE_BINARY_DIR})
  if(test_REPLAY)
    get_filename_component(replay "${test_REPLAY}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND options -DREPLAY=${replay})
  endif()
  if(test_FRAMES)
    list(JOIN test_FRAMES "," frames)
    list(APPEND options -DFRAMES=${frames})
  endif()
  if(test_WORKING_DIRECTORY)
    list(APPEND options -DDIR=${test_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${options} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RasterProgramTest.run.cmake)
endfunction()
