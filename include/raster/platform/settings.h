// The old path of <raster/settings.h>, kept for programs written against it; it goes
// in a later release.
#pragma once
#pragma GCC warning "<raster/platform/settings.h> is replaced by <raster/settings.h>"
#include <raster/settings.h>

// Its services were named platform::, as they are still found here.
namespace platform {
using namespace services;
}  // namespace platform
