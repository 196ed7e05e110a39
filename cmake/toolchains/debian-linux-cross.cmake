# What the Linux cross toolchain files share: Debian's cross gcc for the
# triplet raster_cross_triplet (aarch64-linux-gnu, i686-linux-gnu), its
# libraries and headers in /usr/TRIPLET, and static linking, so that a
# program needs no C library of the target beside it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${raster_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${raster_cross_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${raster_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
