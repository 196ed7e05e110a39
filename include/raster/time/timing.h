// The old path of <raster/timing.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/time/timing.h> is replaced by <raster/timing.h>"
#include <raster/timing.h>
