// The old path of <raster/system_time.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/time/system_time.h> is replaced by <raster/system_time.h>"
#include <raster/system_time.h>
