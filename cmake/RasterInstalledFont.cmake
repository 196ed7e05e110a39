# The path of the installed font that InitText's report names is built into
# the graphics library (installed_font_file.cpp, from
# cmake/installed_font.cpp.in) with the prefix the build was configured for.
# An install to another prefix (cmake --install build --prefix DIR) rebuilds
# that one file for the prefix the files go to and replaces its object in the
# installed library, so that a program built on the installed package names
# the copy that is there. This file is included by the build, and run by the
# install rule in script mode (RASTER_INSTALLED_FONT_RUN).

# Writes the source that defines graphics::kInstalledFontFile as path.
function(raster_write_installed_font output path)
  string(REPLACE "\\" "\\\\" raster_installed_font_literal "${path}")
  string(REPLACE "\"" "\\\"" raster_installed_font_literal "${raster_installed_font_literal}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/installed_font.cpp.in ${output} @ONLY)
endfunction()

# The install rule, after the libraries' own: run this file at install time
# with what it needs to know of the build.
function(raster_install_font_path library)
  install(CODE "
    set(RASTER_INSTALLED_FONT_RUN ON)
    set(raster_built_path [[${CMAKE_INSTALL_FULL_DATADIR}/raster/font.ftb]])
    set(raster_datadir [[${CMAKE_INSTALL_DATADIR}]])
    set(raster_archive [[${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${library}>]])
    set(raster_work [[${CMAKE_CURRENT_BINARY_DIR}/installed-font]])
    set(raster_cxx [[${CMAKE_CXX_COMPILER}]])
    set(raster_cxx_flags [[${CMAKE_CXX_FLAGS}]])
    set(raster_ar [[${CMAKE_AR}]])
    set(raster_ranlib [[${CMAKE_RANLIB}]])
    include([[${CMAKE_CURRENT_FUNCTION_LIST_FILE}]])
  ")
endfunction()

if(NOT RASTER_INSTALLED_FONT_RUN)
  return()
endif()

# Install time: CMAKE_INSTALL_PREFIX is the prefix the files go to.
set(raster_path "${CMAKE_INSTALL_PREFIX}/${raster_datadir}/raster/font.ftb")
if(raster_path STREQUAL raster_built_path OR NOT raster_ar)
  return()
endif()
set(raster_archive_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${raster_archive}")
execute_process(COMMAND ${raster_ar} t ${raster_archive_file} OUTPUT_VARIABLE raster_members
                RESULT_VARIABLE raster_failed)
string(REGEX MATCH "installed_font_file\\.cpp\\.[a-z]+" raster_member "${raster_members}")
if(raster_failed OR NOT raster_member)
  message(FATAL_ERROR "${raster_archive_file} has no installed_font_file object to replace")
endif()
file(MAKE_DIRECTORY ${raster_work})
raster_write_installed_font(${raster_work}/installed_font_file.cpp "${raster_path}")
separate_arguments(raster_flags UNIX_COMMAND "${raster_cxx_flags}")
execute_process(COMMAND ${raster_cxx} ${raster_flags} -c ${raster_work}/installed_font_file.cpp
                        -o ${raster_work}/${raster_member}
                RESULT_VARIABLE raster_failed)
if(NOT raster_failed)
  execute_process(COMMAND ${raster_ar} r ${raster_archive_file} ${raster_work}/${raster_member}
                  RESULT_VARIABLE raster_failed)
endif()
if(NOT raster_failed AND raster_ranlib)
  execute_process(COMMAND ${raster_ranlib} ${raster_archive_file} RESULT_VARIABLE raster_failed)
endif()
if(raster_failed)
  message(FATAL_ERROR "could not build the font's installed path into ${raster_archive_file}")
endif()
message(STATUS "Font path for this prefix: ${raster_path}")
