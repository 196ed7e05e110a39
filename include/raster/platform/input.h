// The old path of <raster/input.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/platform/input.h> is replaced by <raster/input.h>"
#include <raster/input.h>

// Its services were named platform::, as they are still found here.
namespace platform {
using namespace services;
}  // namespace platform
