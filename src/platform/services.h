// The program's services that the device gives (keys, the mouse, time, the
// console, the program's end, its settings and the screen it shows), as the
// public headers declare them. The device's code calls them as its own:
// platform::ReadKey is services::ReadKey.
#pragma once

#include <raster/console.h>
#include <raster/display.h>
#include <raster/input.h>
#include <raster/settings.h>

namespace platform {
using namespace services;
}  // namespace platform
