// The old path of <raster/screen.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/graphics/screen.h> is replaced by <raster/screen.h>"
#include <raster/screen.h>
