// The old path of <raster/console.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/platform/standard_streams.h> is replaced by <raster/console.h>"
#include <raster/console.h>

// Its services were named platform::, as they are still found here.
namespace platform {
using namespace services;
}  // namespace platform
