// The console: lines read from standard input or typed into the display
// (ReadLine, <raster/console.h>).
#pragma once

#include "platform/services.h"
