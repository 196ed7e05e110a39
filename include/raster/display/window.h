// The old path of <raster/display.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/display/window.h> is replaced by <raster/display.h>"
#include <raster/display.h>

// Its services were named display::, as they are still found here.
namespace display {
using namespace services;
}  // namespace display
