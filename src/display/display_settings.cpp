/*
 * Answers each question by reading the environment through services::Setting at the moment of the
 * call, so nothing is cached here. The display choice and TERM are interpreted on the spot, while
 * the snapshot, capture and frame settings go back as raw text for the caller to parse.
 */
#include "display/display_settings.h"

#include <cstdio>

#include <raster/console.h>
#include <raster/settings.h>

namespace display {

DisplayChoice DisplayAsked() {
  const std::string_view choice = services::Setting("RASTER_DISPLAY").value_or("auto");
  // The match is exact and case-sensitive, so "Window" falls through to the message and auto.
  if (choice == "window") return DisplayChoice::kWindow;
  if (choice == "terminal") return DisplayChoice::kTerminal;
  if (choice == "headless") return DisplayChoice::kHeadless;
  if (choice == "auto") return DisplayChoice::kAuto;
  std::fprintf(stderr, "%s: RASTER_DISPLAY=%.*s is not one of window, terminal, headless, auto; using auto\n",
               services::ProgramName().c_str(), static_cast<int>(choice.size()), choice.data());
  return DisplayChoice::kAuto;
}

bool TerminalForAuto() {
  const std::optional<std::string_view> term = services::Setting("TERM");
  return term && *term != "dumb";
}

std::optional<std::string_view> SnapshotAsked() { return services::Setting("RASTER_SNAPSHOT"); }

std::optional<std::string_view> CaptureAsked() { return services::Setting("RASTER_CAPTURE"); }

std::optional<std::string_view> SnapshotFramesAsked() { return services::Setting("RASTER_SNAPSHOT_FRAMES"); }

}  // namespace display
