# Installation: the static libraries, their public headers under
# include/raster (included as <raster/graphics/graphics.h>), the programs, the font and its licence in share/raster, a
# CMake package (find_package(raster) gives raster::core, raster::graphics, raster::timing,
# raster::platform and raster::window) and pkg-config files (raster.pc, and
# raster-window.pc for the SDL2 window).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(RASTER_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT RASTER_INSTALL)
  return()
endif()

set(RASTER_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/raster)
set(RASTER_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/raster)
set(RASTER_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/raster)

set(raster_libraries raster_core raster_graphics raster_timing raster_platform raster_display)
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
install(FILES ${PROJECT_SOURCE_DIR}/include/raster/graphics.h ${PROJECT_SOURCE_DIR}/include/raster/screen.h DESTINATION ${RASTER_INSTALL_INCLUDEDIR}/graphics)
install(FILES ${PROJECT_SOURCE_DIR}/include/raster/timing.h ${PROJECT_SOURCE_DIR}/include/raster/system_time.h
        DESTINATION ${RASTER_INSTALL_INCLUDEDIR}/time)
# What a program uses of the emulated machine: the adapter, the wait and the
# input queue, the console and keyboard, files, the run-time error exit; and
# of the display layer: the display interface, the window and the snapshot.
set(raster_platform_headers adapter.h bios_clock.h bios_keyboard.h console.h console_output.h dos_file.h
    input_queue.h keyboard.h mouse.h registers.h run_time_error.h settings.h standard_streams.h wait.h)
list(TRANSFORM raster_platform_headers PREPEND ${PROJECT_SOURCE_DIR}/src/platform/)
install(FILES ${raster_platform_headers} DESTINATION ${RASTER_INSTALL_INCLUDEDIR}/platform)
set(raster_display_headers display.h snapshot.h)
list(TRANSFORM raster_display_headers PREPEND ${PROJECT_SOURCE_DIR}/src/display/)
install(FILES ${raster_display_headers} DESTINATION ${RASTER_INSTALL_INCLUDEDIR}/display)

# The programs look for font.ftb in the current directory; the installed copy
# is there to be copied or run beside.
foreach(program IN ITEMS rasterdemo-columns rasterdemo-rows rasterdemo-bench raster-example raster-shapes raster-paint)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${RASTER_FONT_FILE} ${PROJECT_SOURCE_DIR}/data/OFL-1.1.txt ${PROJECT_SOURCE_DIR}/data/FONT-NOTICE.txt
        DESTINATION ${RASTER_INSTALL_DATADIR})

# The CMake package.
install(EXPORT raster-targets NAMESPACE raster:: FILE rasterTargets.cmake DESTINATION ${RASTER_INSTALL_CMAKEDIR})
if(TARGET raster_window)
  set(RASTER_PACKAGE_HAS_WINDOW ON)
else()
  set(RASTER_PACKAGE_HAS_WINDOW OFF)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/rasterConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/rasterConfig.cmake
                              INSTALL_DESTINATION ${RASTER_INSTALL_CMAKEDIR}
                              PATH_VARS RASTER_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rasterConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rasterConfig.cmake ${PROJECT_BINARY_DIR}/rasterConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/RasterFont.cmake DESTINATION ${RASTER_INSTALL_CMAKEDIR})

# The pkg-config files find the prefix from their own place, so the package
# can be installed with cmake --install --prefix anywhere. The libraries are
# static, so what they need goes in Requires, not Requires.private.
file(RELATIVE_PATH raster_pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" raster_pc_to_prefix "${raster_pc_to_prefix}")
if(RASTER_PNG_WITH_STB)
  set(raster_pc_requires "")
else()
  set(raster_pc_requires "Requires: libpng")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/raster.pc.in ${PROJECT_BINARY_DIR}/raster.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/raster.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(TARGET raster_window AND NOT WIN32)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/raster-window.pc.in ${PROJECT_BINARY_DIR}/raster-window.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/raster-window.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
