# The browser build (Emscripten, the wasm preset): every program links with
# Asyncify, so that the one wait (src/platform/wait.cpp, whose page_sleep is the
# import that sleeps besides emscripten_sleep) can hand control back to the
# browser, and with the font in its file system, where the programs look
# for it (the current directory, /), and with web/pre.js, which gives them
# their settings (the environment under node). The programs are .js files with their
# .wasm beside them, shown by the page in web/ (copied next to them); ctest
# runs the test programs under node.
# raster_add_web_page (cmake/RasterWebPage.cmake) is there in every build: a
# native one copies the program's files next to it.
include(${CMAKE_CURRENT_LIST_DIR}/RasterWebPage.cmake)
if(NOT EMSCRIPTEN)
  return()
endif()

set(RASTER_WITH_SDL OFF CACHE BOOL "No SDL window in a browser" FORCE)
# Code generation for every target of the build (node 16.4, Chrome 91,
# Firefox 89 and Safari 16.4 on have both features):
# WebAssembly SIMD: 16-byte stores in the span fills and loops vectorised as natively.
add_compile_options(-msimd128)
# Bulk memory: memset and memcpy become memory.fill and memory.copy, the engine's own.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
# Link-time optimisation: calls between the units' files inline (a DrawHLine
# called 480 times a frame costs a fifth less).
add_compile_options(-flto)
add_link_options(-flto)
raster_web_page_files(${PROJECT_SOURCE_DIR}/data/font.ftb ${PROJECT_SOURCE_DIR}/web/pre.js
                      ${PROJECT_SOURCE_DIR}/web/page.html.in)
get_property(raster_web_link_flags GLOBAL PROPERTY raster_web_link_flags)
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${raster_web_link_flags}")
# emcc's link step finds acorn without NODE_PATH in the environment.
if(RASTER_NODE_MODULES_DIR AND NOT DEFINED CMAKE_CXX_LINKER_LAUNCHER)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${RASTER_NODE_MODULES_DIR})
endif()
