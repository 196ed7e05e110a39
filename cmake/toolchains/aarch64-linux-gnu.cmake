# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu,
# statically linked, so that qemu-aarch64 (qemu-user) runs the programs
# without an ARM C library; ctest runs the tests through it, since no binfmt
# handler starts ARM programs by themselves here.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(raster_cross_triplet aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
