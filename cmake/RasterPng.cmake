# The library of the PNG codec (src/png): libpng, or where that
# is missing (Windows, the browser build) the header-only stb_image and
# stb_image_write, whose header stays inside the build. A core-only build has none.
if(RASTER_CORE_ONLY)
  return()
endif()
if(EMSCRIPTEN OR WIN32)
  set(raster_png_with_stb_default ON)
else()
  set(raster_png_with_stb_default OFF)
endif()
option(RASTER_PNG_WITH_STB "Read and write PNG files with stb_image instead of libpng" ${raster_png_with_stb_default})
# Debian's libstb-dev, header-only, so the host's copy serves any target.
# With libpng it is optional: it gives the tests a second codec to compare.
if(RASTER_PNG_WITH_STB)
  find_path(RASTER_STB_INCLUDE_DIR stb_image_write.h PATHS /usr/include /usr/local/include PATH_SUFFIXES stb
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
else()
  find_package(PNG REQUIRED)
  # libdeflate inflates the image data of 8-bit RGB and RGBA files. Debian's
  # package has no CMake files, only pkg-config's.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  find_path(RASTER_STB_INCLUDE_DIR stb_image_write.h PATHS /usr/include /usr/local/include PATH_SUFFIXES stb
            NO_CMAKE_FIND_ROOT_PATH)
endif()

# Gives target the PNG codec, privately.
function(raster_use_png target)
  if(RASTER_PNG_WITH_STB)
    target_include_directories(${target} SYSTEM PRIVATE ${RASTER_STB_INCLUDE_DIR})
  else()
    # The codec on libpng writes with zlib itself too, and reads 8-bit RGB
    # and RGBA with libdeflate.
    target_link_libraries(${target} PRIVATE PNG::PNG ZLIB::ZLIB PkgConfig::LIBDEFLATE)
  endif()
endfunction()
