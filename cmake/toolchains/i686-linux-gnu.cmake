# Cross-compiles for 32-bit x86 Linux with Debian's g++-i686-linux-gnu (the
# multilib g++ -m32 would remove Debian's aarch64 cross compilers), where
# size_t and pointer differences are 32 bits: the build that shows the
# warnings of 64-bit arithmetic meeting them.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(raster_cross_triplet i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
