// The display's settings, as the program's environment gives them, read
// here and nowhere else: which display graphics mode opens (RASTER_DISPLAY)
// where the snapshot goes (RASTER_SNAPSHOT), which presents' pictures go
// beside it (RASTER_SNAPSHOT_FRAMES) and where the capture goes
// (RASTER_CAPTURE).
#pragma once

#include <optional>
#include <string_view>

namespace display {

enum class DisplayChoice { kAuto, kWindow, kTerminal, kHeadless };

// RASTER_DISPLAY: window, terminal, headless or auto (also when unset); any
// other value is said on standard error and taken as auto.
[[nodiscard]] DisplayChoice DisplayAsked();

// Whether auto tries the terminal when no window opens: TERM is set to
// something other than "dumb" (the terminal display itself then asks
// whether standard output is a terminal).
[[nodiscard]] bool TerminalForAuto();

// RASTER_SNAPSHOT: the file the screen is saved to when the program ends, if
// it is set to something.
[[nodiscard]] std::optional<std::string_view> SnapshotAsked();

// RASTER_CAPTURE: the animated GIF of every picture shown (capture.h), if it
// is set to something.
[[nodiscard]] std::optional<std::string_view> CaptureAsked();

// RASTER_SNAPSHOT_FRAMES: the presents (counted from 1) whose pictures are
// saved beside the snapshot, as a list of numbers separated by commas, if it
// is set to something.
[[nodiscard]] std::optional<std::string_view> SnapshotFramesAsked();

}  // namespace display
