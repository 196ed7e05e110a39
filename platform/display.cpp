// Chooses the display for graphics mode: a window where one can be opened,
// otherwise none (headless), as RASTER_DISPLAY asks.
#include "platform/display.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/run_time_error.h"

namespace platform {
namespace {

WindowFactory window_factory = nullptr;
std::unique_ptr<Display> current;

enum class DisplayChoice { kAuto, kWindow, kHeadless };

// An empty value counts as unset. The match is exact, so "Window" is reported on standard error
// and taken as auto.
DisplayChoice ChoiceFromEnvironment() {
  const char* value = std::getenv("RASTER_DISPLAY");
  const std::string_view choice = value == nullptr ? "" : value;
  if (choice == "window") return DisplayChoice::kWindow;
  if (choice == "headless") return DisplayChoice::kHeadless;
  if (choice.empty() || choice == "auto") return DisplayChoice::kAuto;
  std::fprintf(stderr, "%s: RASTER_DISPLAY=%s is not one of window, headless, auto; using auto\n",
               ProgramName().c_str(), value);
  return DisplayChoice::kAuto;
}

}  // namespace

void RegisterWindowFactory(WindowFactory factory) { window_factory = factory; }

Display* CurrentDisplay() { return current.get(); }

void OpenDisplay() {
  // Leaves current null first, so that the early return for headless shows nothing and the null
  // test below judges the new window, not an old one.
  CloseDisplay();
  const DisplayChoice choice = ChoiceFromEnvironment();
  if (choice == DisplayChoice::kHeadless) return;
  // The reason reported when no factory is registered; a factory gets it by reference to put its
  // own there.
  std::string error = "this program was built without window support";
  if (window_factory != nullptr) current = window_factory(ProgramName(), error);
  // Under auto a null result is no failure: the program goes on headless and error is dropped
  // unprinted.
  if (current != nullptr || choice == DisplayChoice::kAuto) return;
  std::fprintf(stderr, "%s: RASTER_DISPLAY=window, but no window can be opened: %s\n",
               ProgramName().c_str(), error.c_str());
  std::exit(1);
}

void CloseDisplay() { current.reset(); }

}  // namespace platform
