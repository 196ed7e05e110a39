# Installation: the static libraries, their public headers under
# include/raster (included as <raster/raster.h>), the programs, the font and its licence in share/raster, a
# CMake package (find_package(raster) gives raster::core, raster::graphics, raster::timing,
# raster::platform, raster::sound and raster::window, and raster_add_web_page) and pkg-config
# files (raster.pc, raster-sound.pc for sound and raster-window.pc for the SDL2 window). The
# browser build (Emscripten) installs the same, for programs built with its toolchain.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(RASTER_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT RASTER_INSTALL)
  return()
endif()

set(RASTER_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/raster)
set(RASTER_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/raster)
set(RASTER_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/raster)

set(raster_libraries raster_core raster_graphics raster_timing raster_platform raster_display raster_png raster_sound)
if(TARGET raster_window)
  list(APPEND raster_libraries raster_window)
endif()

foreach(library IN LISTS raster_libraries)
  string(REGEX REPLACE "^raster_" "" export_name ${library})
  set_target_properties(${library} PROPERTIES EXPORT_NAME ${export_name})
endforeach()

# A sanitized build's libraries need the sanitizer runtimes in every program
# that links them.
set(raster_extra_libs "")
if(RASTER_SANITIZE)
  target_link_options(raster_core INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
  set(raster_extra_libs " -fsanitize=address,undefined")
endif()

install(TARGETS ${raster_libraries} EXPORT raster-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# An install to another prefix than the configured one builds that prefix's
# font path into the installed graphics library.
raster_install_font_path(raster_graphics)
# The public headers are the folder include/raster, whole; the private
# headers of the libraries stay in src/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/raster DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The programs look for font.ftb in the current directory; the installed copy
# is there to be copied or run beside.
# A program of the browser build is its .js, its .wasm and its page.
foreach(program IN ITEMS rasterdemo-columns rasterdemo-rows rasterdemo-bench raster-example raster-shapes raster-paint raster-sprites)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(EMSCRIPTEN)
      get_target_property(program_dir ${program} BINARY_DIR)
      install(FILES ${program_dir}/${program}.wasm ${program_dir}/${program}.html DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endif()
endforeach()
# The tests of programs: the script, its comparison tool, and the CMake
# function (below, with the package).
if(TARGET raster-picture-diff)
  install(TARGETS raster-picture-diff RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(EMSCRIPTEN)
    install(FILES $<TARGET_FILE_DIR:raster-picture-diff>/raster-picture-diff.wasm DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/program-test/raster-program-test DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
set(RASTER_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
install(FILES ${RASTER_FONT_FILE} ${PROJECT_SOURCE_DIR}/data/font8x8.ftb ${PROJECT_SOURCE_DIR}/data/font8x14.ftb
              ${PROJECT_SOURCE_DIR}/data/OFL-1.1.txt ${PROJECT_SOURCE_DIR}/data/FONT-NOTICE.txt
        DESTINATION ${RASTER_INSTALL_DATADIR})
# The browser build's package makes pages as the build does (raster_add_web_page).
if(EMSCRIPTEN)
  install(FILES ${PROJECT_SOURCE_DIR}/web/pre.js ${PROJECT_SOURCE_DIR}/web/page.html.in
          DESTINATION ${RASTER_INSTALL_DATADIR}/web)
endif()

# The CMake package.
install(EXPORT raster-targets NAMESPACE raster:: FILE rasterTargets.cmake DESTINATION ${RASTER_INSTALL_CMAKEDIR})
if(TARGET raster_window)
  set(RASTER_PACKAGE_HAS_WINDOW ON)
else()
  set(RASTER_PACKAGE_HAS_WINDOW OFF)
endif()
get_property(raster_sound_device GLOBAL PROPERTY raster_sound_device)
if(raster_sound_device STREQUAL "sdl")
  set(RASTER_PACKAGE_SOUND_SDL ON)
  set(raster_sound_pc_requires ", sdl2")
else()
  set(RASTER_PACKAGE_SOUND_SDL OFF)
  set(raster_sound_pc_requires "")
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/rasterConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/rasterConfig.cmake
                              INSTALL_DESTINATION ${RASTER_INSTALL_CMAKEDIR}
                              PATH_VARS RASTER_INSTALL_DATADIR RASTER_INSTALL_BINDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rasterConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rasterConfig.cmake ${PROJECT_BINARY_DIR}/rasterConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/RasterFont.cmake ${CMAKE_CURRENT_LIST_DIR}/RasterWebPage.cmake
              ${CMAKE_CURRENT_LIST_DIR}/RasterProgramTest.cmake ${CMAKE_CURRENT_LIST_DIR}/RasterProgramTest.run.cmake
        DESTINATION ${RASTER_INSTALL_CMAKEDIR})

# The pkg-config files find the prefix from their own place, so the package
# can be installed with cmake --install --prefix anywhere. The libraries are
# static, so what they need goes in Requires, not Requires.private.
file(RELATIVE_PATH raster_pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" raster_pc_to_prefix "${raster_pc_to_prefix}")
set(raster_pc_requires "")
if(NOT RASTER_PNG_WITH_STB)
  string(APPEND raster_pc_requires " libpng zlib libdeflate")
endif()
if(RASTER_GIF_WITH_GIFLIB)
  string(APPEND raster_pc_requires " libgif")
endif()
if(raster_pc_requires)
  set(raster_pc_requires "Requires:${raster_pc_requires}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/raster.pc.in ${PROJECT_BINARY_DIR}/raster.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/raster.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
configure_file(${CMAKE_CURRENT_LIST_DIR}/raster-sound.pc.in ${PROJECT_BINARY_DIR}/raster-sound.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/raster-sound.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(TARGET raster_window AND NOT WIN32)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/raster-window.pc.in ${PROJECT_BINARY_DIR}/raster-window.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/raster-window.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
