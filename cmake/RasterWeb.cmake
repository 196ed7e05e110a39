# The browser build (Emscripten, the wasm preset): every program links with
# Asyncify, so that the one wait (src/platform/wait.cpp, whose page_sleep is the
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
# Kept for raster_add_web_page, which a project that adds this one with
# add_subdirectory calls from its own folders.
set(RASTER_WEB_SOURCE_DIR ${PROJECT_SOURCE_DIR} CACHE INTERNAL "")
# The page names an uncaught C++ exception through raster_exception_text
# (src/platform/web), the one function built to catch, which every program
# links.
set(RASTER_WEB_LINK_FLAGS
  "-sASYNCIFY -sASYNCIFY_IMPORTS=page_sleep -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=web,node \
-sEXCEPTION_CATCHING_ALLOWED=[raster_exception_text] -Wl,-u,raster_exception_text \
--embed-file ${PROJECT_SOURCE_DIR}/data/font.ftb@/font.ftb --pre-js ${PROJECT_SOURCE_DIR}/web/pre.js" CACHE INTERNAL "")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${RASTER_WEB_LINK_FLAGS}")

# The page that shows target, next to its .js: web/page.html.in named after
# the program. A program of another project (outside this one's folders,
# whose programs all link so) also gets the link flags here.
function(raster_add_web_page target)
  if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-sASYNCIFY_IMPORTS=page_sleep")
    separate_arguments(flags UNIX_COMMAND "${RASTER_WEB_LINK_FLAGS}")
    target_link_options(${target} PRIVATE ${flags})
  endif()
  set(RASTER_PROGRAM ${target})
  configure_file(${RASTER_WEB_SOURCE_DIR}/web/page.html.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.html @ONLY)
endfunction()
