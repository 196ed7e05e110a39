// The old path of <raster/display.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/platform/adapter.h> is replaced by <raster/display.h>"
#include <raster/display.h>

// Its services were named platform::, as they are still found here.
namespace platform {
using namespace services;
}  // namespace platform
