// The library in one include, for programs: the graphics unit (the drawing
// core, the presentation, the font, images and their PNG files), the
// program's services (keys, the mouse, time, the console, the program's end,
// its settings, the display it chooses, sound) and the stopwatch. Link
// raster::graphics and raster::timing, raster::sound for sound and
// raster::window for the window (CMake), or use pkg-config raster,
// raster-sound or raster-window.
#pragma once

#include <raster/console.h>
#include <raster/display.h>
#include <raster/graphics.h>
#include <raster/input.h>
#include <raster/settings.h>
#include <raster/sound.h>
#include <raster/system_time.h>
#include <raster/timing.h>
