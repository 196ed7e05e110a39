// The old path of <raster/display.h> for WritePng, kept for programs written
// against it; it goes in a later release.
#pragma once
#pragma GCC warning "<raster/display/snapshot.h> is replaced by <raster/display.h>"
#include <raster/display.h>

// WritePng was named display::, as it is still found here.
namespace display {
using namespace services;
}  // namespace display
