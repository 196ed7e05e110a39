// The old path of <raster/graphics.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/graphics/graphics.h> is replaced by <raster/graphics.h>"
#include <raster/graphics.h>
