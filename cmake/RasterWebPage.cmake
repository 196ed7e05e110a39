# raster_add_web_page(TARGET [FILES file...]): the browser build's page of a
# program, and the files the program opens, for a CMakeLists.txt that builds
# natively and for the browser alike. Defined by this build (and so for a
# project that adds it with add_subdirectory) and by find_package(raster).
#
# In the browser build (Emscripten) it links TARGET as a page's program
# (Asyncify, the font at /font.ftb, web/pre.js), writes TARGET.html beside
# TARGET.js (web/page.html.in, named after the program), and puts each of
# FILES into the program's file system by its name in the root, the
# program's current directory, where it opens it by that bare name
# ("sprite.png"): the files are embedded in the program, and a change to one
# links it again. The link step runs emcc with NODE_PATH naming the system's
# node modules where emcc's own acorn is missing (Debian).
# In a native build it copies each of FILES next to TARGET's program after
# each build, where the program opens it by the same name when run from its
# folder, as it opens the font. FILES are paths relative to the calling
# folder; two of one name, or one named font.ftb, are refused.
#
# Who includes this file names, for the browser build, the font, web/pre.js
# and web/page.html.in with raster_web_page_files (this build's copies or the
# installed ones).

# Emscripten's JavaScript optimiser requires acorn; Debian ships it in the
# system's node modules, where node looks only when NODE_PATH names them.
if(EMSCRIPTEN AND NOT EXISTS "${EMSCRIPTEN_ROOT_PATH}/node_modules/acorn/package.json")
  find_path(RASTER_NODE_MODULES_DIR acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
            /usr/local/lib/node_modules NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            DOC "The node modules that hold acorn, for emcc's link step")
endif()

# The link flags of every program of the browser build, with the font
# embedded from font and pre_js run first: one string, which the global
# property raster_web_link_flags keeps, and the page's template in
# raster_web_page_template. The page names an uncaught C++ exception through
# raster_exception_text (src/platform/web), the one function built to catch,
# which every program links.
function(raster_web_page_files font pre_js template)
  set(flags "-sASYNCIFY -sASYNCIFY_IMPORTS=page_sleep -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 \
-sEXIT_RUNTIME=1 -sENVIRONMENT=web,node -sEXCEPTION_CATCHING_ALLOWED=[raster_exception_text] \
-Wl,-u,raster_exception_text --embed-file ${font}@/font.ftb --pre-js ${pre_js}")
  set_property(GLOBAL PROPERTY raster_web_link_flags "${flags}")
  set_property(GLOBAL PROPERTY raster_web_link_depends "${font};${pre_js}")
  set_property(GLOBAL PROPERTY raster_web_page_template "${template}")
endfunction()

function(raster_add_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "raster_add_web_page(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(names font.ftb)
  set(paths "")
  foreach(file IN LISTS arg_FILES)
    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(name "${path}" NAME)
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
      message(FATAL_ERROR "raster_add_web_page(${target}): ${path} is not a file")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "raster_add_web_page(${target}): a second file named ${name} (font.ftb is the font's)")
    endif()
    list(APPEND names "${name}")
    list(APPEND paths "${path}")
  endforeach()

  # A changed file links the program again, which copies or embeds it anew.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${paths})
  if(NOT EMSCRIPTEN)
    foreach(path IN LISTS paths)
      get_filename_component(name "${path}" NAME)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${path}" "$<TARGET_FILE_DIR:${target}>/${name}")
    endforeach()
    return()
  endif()

  # A changed font or pre.js links the program again too.
  get_property(link_depends GLOBAL PROPERTY raster_web_link_depends)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${link_depends})
  # This project's own programs have the flags from CMAKE_EXE_LINKER_FLAGS.
  if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-sASYNCIFY_IMPORTS=page_sleep")
    get_property(flags GLOBAL PROPERTY raster_web_link_flags)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    target_link_options(${target} PRIVATE ${flags})
  endif()
  foreach(path IN LISTS paths)
    get_filename_component(name "${path}" NAME)
    # emcc reads an @ in the file's path as the start of its place; @@ is one @.
    string(REPLACE "@" "@@" source "${path}")
    string(REPLACE "@" "@@" name "${name}")
    target_link_options(${target} PRIVATE "SHELL:--embed-file \"${source}@/${name}\"")
  endforeach()
  get_target_property(launcher ${target} CXX_LINKER_LAUNCHER)
  if(RASTER_NODE_MODULES_DIR AND NOT launcher)
    set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER
                 ${CMAKE_COMMAND} -E env NODE_PATH=${RASTER_NODE_MODULES_DIR})
  endif()
  get_property(template GLOBAL PROPERTY raster_web_page_template)
  set(RASTER_PROGRAM ${target})
  configure_file(${template} ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.html @ONLY)
  file(GENERATE OUTPUT $<TARGET_FILE_DIR:${target}>/${target}.html
       INPUT ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.html)
endfunction()
