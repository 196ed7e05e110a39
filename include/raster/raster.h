// The library in one include, for programs: the graphics unit (the drawing
// core, the presentation, the font, images and their PNG files), the
// program's services (keys, the mouse, time, the console, the program's end,
// its settings, the display it chooses) and the stopwatch. Link
// raster::graphics and raster::timing, and raster::window for the window
// (CMake), or use pkg-config raster or raster-window.
#pragma once

#include <raster/console.h>
#include <raster/display.h>
#include <raster/graphics.h>
#include <raster/input.h>
#include <raster/settings.h>
#include <raster/system_time.h>
#include <raster/timing.h>
