# The browser build (Emscripten, the wasm preset): every program links with
# Asyncify, so that the one wait (platform/wait.cpp, whose page_sleep is the
# import that sleeps besides emscripten_sleep) can hand control back to the
# browser, and with the font in its file system, where the programs look
# for it (the current directory, /), and with web/pre.js, which gives them
# their settings (the environment under node). The programs are .js files with their
# .wasm beside them, shown by the page in web/ (copied next to them); ctest
# runs the test programs under node.
if(NOT EMSCRIPTEN)
  return()
endif()

set(RASTER_WITH_SDL OFF CACHE BOOL "No SDL window in a browser" FORCE)
string(APPEND CMAKE_EXE_LINKER_FLAGS
  " -sASYNCIFY -sASYNCIFY_IMPORTS=page_sleep -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=web,node"
  " --embed-file ${PROJECT_SOURCE_DIR}/data/font.ftb@/font.ftb --pre-js ${PROJECT_SOURCE_DIR}/web/pre.js")

# The page that shows target, next to its .js: web/page.html.in named after
# the program.
function(raster_add_web_page target)
  set(RASTER_PROGRAM ${target})
  configure_file(${PROJECT_SOURCE_DIR}/web/page.html.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.html @ONLY)
endfunction()
