// PNG snapshots of what the emulated screen shows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "../graphics/screen.h"

namespace platform {

using graphics::kScreenBytes;
using graphics::kScreenHeight;
using graphics::kScreenPixels;
using graphics::kScreenWidth;

// Writes a 640 x 480 picture of 5:6:5 pixels as an 8-bit RGB PNG, widening
// each channel by bit replication. The file appears whole or not at all: it is
// written under a temporary name and renamed, and SIGINT, SIGTERM, SIGHUP and
// SIGQUIT wait until that is done. Returns false and sets error on failure.
bool WritePng(const std::string& path, std::span<const uint16_t, kScreenPixels> pixels,
              std::string& error);

// Writes the screen to the file that RASTER_SNAPSHOT names, if it names one;
// a failure is reported on standard error and does not stop the program.
void SnapshotScreenIfAsked();

}  // namespace platform
