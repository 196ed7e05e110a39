/*
 * Turns the display's pointer, button and wheel reports into one driver state, which programs read
 * through Int33 or Mouse. A report passes an InputGate, updates the state, and then queues an
 * event built from it, so the update has to come before mouse_event. Positions go through place,
 * which holds them within the driver's ranges. In the other direction, a position set by the
 * program or by a reset waits in warp until the display takes it.
 */
#include "platform/mouse.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "platform/event_queue.h"
#include "platform/record.h"
#include "platform/wait.h"

namespace platform {
namespace {

constexpr int32_t kScreenRight = 639;
constexpr int32_t kScreenBottom = 479;
// The wheel drivers' answer to AX = 0011h: "WM" in AX, and in CX the flags
// of what the pointing device has, bit 0 a wheel.
constexpr uint16_t kWheelSignature = 0x574D;
constexpr uint16_t kWheelSupported = 0x0001;

// One button's counts since they were last reported, and the whole mouse state at its latest press
// and release.
struct ButtonCounts {
  uint16_t presses = 0;
  uint16_t releases = 0;
  MouseState last_press;
  MouseState last_release;
};

bool present = false;
bool driver_reset = false;
int cursor_level = -1;  // shown at 0 and above
MouseState state;
// Where the pointer is on the screen, before the driver's ranges.
int32_t screen_x = 0, screen_y = 0;
int32_t x_low = 0, x_high = kScreenRight, y_low = 0, y_high = kScreenBottom;
// Indexed by button number; the same number is the button's bit in state.buttons.
std::array<ButtonCounts, 3> counts;
// Holds one position at most: a newer one replaces one not yet taken.
std::optional<MouseState> warp;
// The wheel's steps since the driver last reported them, and whether the
// program asked for them (AX = 0011h) since the last reset.
int32_t wheel_steps = 0;
bool wheel_reported = false;

// std::clamp needs each low bound at or below its high one; reset_driver and range both keep to
// that.
void place(int32_t x, int32_t y) {
  state.x = std::clamp(x, x_low, x_high);
  state.y = std::clamp(y, y_low, y_high);
}

void reset_driver() {
  driver_reset = true;
  cursor_level = -1;
  x_low = y_low = 0;
  x_high = kScreenRight;
  y_high = kScreenBottom;
  counts = {};
  wheel_steps = 0;
  wheel_reported = false;
  // The ranges must be restored first: with an old x_high of 100, the pointer would land at 100
  // instead of 320. Buttons held stay held.
  place(320, 240);
  warp = state;
}

// The steps the driver reports in BH, as a signed byte, and forgets.
uint8_t take_wheel_steps() {
  // The whole count is cleared even when it exceeds a byte: 200 steps report 127 and leave 0.
  const int32_t steps = std::clamp(std::exchange(wheel_steps, 0), -128, 127);
  return static_cast<uint8_t>(static_cast<int8_t>(steps));
}

Event mouse_event(EventType type) { return {.type = type, .x = state.x, .y = state.y, .buttons = state.buttons}; }

void button_report(Registers& regs, bool presses) {
  const size_t k = regs.bx;
  regs.ax = state.buttons;
  // AX is already set, so an unknown button still gets the buttons held, with zeros for the rest.
  if (k >= counts.size()) {
    regs.bx = regs.cx = regs.dx = 0;
    return;
  }
  ButtonCounts& c = counts[k];
  // A reference, so that clearing it below clears the stored count. The other count and both
  // positions stay.
  uint16_t& count = presses ? c.presses : c.releases;
  const MouseState& at = presses ? c.last_press : c.last_release;
  regs.bx = count;
  regs.cx = static_cast<uint16_t>(at.x);
  regs.dx = static_cast<uint16_t>(at.y);
  count = 0;
}

// A range from two 16-bit signed values in either order, kept on the screen.
std::pair<int32_t, int32_t> range(uint16_t a, uint16_t b, int32_t last) {
  // The registers are read as signed: FFF6h and 0064h are -10 and 100, which become the range 0 to
  // 100.
  const int32_t low = std::min<int32_t>(static_cast<int16_t>(a), static_cast<int16_t>(b));
  const int32_t high = std::max<int32_t>(static_cast<int16_t>(a), static_cast<int16_t>(b));
  return {std::clamp(low, 0, last), std::clamp(high, 0, last)};
}

}  // namespace

void SetMousePresent(bool is_present) {
  const InputGate gate(RecordKind::kMousePresent, is_present ? 1 : 0);
  if (!gate.Open()) return;
  present = is_present;
  // A button left held here would make MouseButton ignore its next press as a repeat.
  if (!present) state.buttons = 0;
}

void MouseMoved(int32_t x, int32_t y) {
  const InputGate gate(RecordKind::kMouseMove, x, y);
  if (!gate.Open()) return;
  screen_x = std::clamp(x, 0, kScreenRight);
  screen_y = std::clamp(y, 0, kScreenBottom);
  const MouseState before = state;
  place(screen_x, screen_y);
  // A move that the ranges hold at the same place queues nothing. Without a mouse the position
  // still follows, but silently.
  if (present && state != before) static_cast<void>(PushEvent(mouse_event(EventType::kMouseMotion)));
}

void MouseWheel(int32_t steps) {
  const InputGate gate(RecordKind::kWheel, steps);
  if (!gate.Open()) return;
  if (!present || steps == 0) return;
  // The bounds are those of a signed 16-bit value, so function 0005h can return the sum in BX
  // unchanged.
  wheel_steps = std::clamp(wheel_steps + steps, -0x8000, 0x7FFF);
  Event event = mouse_event(EventType::kMouseWheel);
  // The event carries this turn's steps, not the driver's running sum.
  event.wheel = steps;
  static_cast<void>(PushEvent(event));
}

void MouseButton(int button, bool down) {
  const InputGate gate(RecordKind::kMouseButton, button, down ? 1 : 0);
  if (!gate.Open()) return;
  if (button < 0 || button >= static_cast<int>(counts.size())) return;
  const auto bit = static_cast<uint8_t>(1u << button);
  // A repeated report must not count as another press or release.
  if (down == ((state.buttons & bit) != 0)) return;
  state.buttons = static_cast<uint8_t>(down ? state.buttons | bit : state.buttons & ~bit);
  ButtonCounts& c = counts[static_cast<size_t>(button)];
  if (down) {
    c.presses = static_cast<uint16_t>(c.presses + 1);
    // Copied after the bit was set, so the saved state includes this button.
    c.last_press = state;
  } else {
    c.releases = static_cast<uint16_t>(c.releases + 1);
    c.last_release = state;
  }
  Event event = mouse_event(down ? EventType::kMouseButtonDown : EventType::kMouseButtonUp);
  // The event names the button by its bit, not its number: button 2 gives 4.
  event.button = bit;
  static_cast<void>(PushEvent(event));
}

bool MouseCursorShown() { return !driver_reset || cursor_level >= 0; }

bool MouseDriverReset() { return driver_reset; }

std::optional<MouseState> TakeMouseWarp() { return std::exchange(warp, std::nullopt); }

}  // namespace platform

namespace services {
using namespace platform;

MouseState Mouse() {
  HandleEventsNow();
  return present ? state : MouseState{};
}

// The driver's reset and show-cursor calls (interrupt 33h, AX = 0 and 1),
// for programs that want the mouse without the interrupt's registers.
bool ResetMouse() {
  Registers regs{.ax = 0x0000};
  Int33(regs);
  return regs.ax == 0xFFFF;
}

void ShowMouseCursor() {
  Registers regs{.ax = 0x0001};
  Int33(regs);
}

}  // namespace services

namespace platform {

void Int33(Registers& regs) {
  HandleEventsNow();
  const uint16_t function = regs.ax;
  // Handled ahead of the test for a mouse, because a reset must answer even without one.
  if (function == 0x0000) {
    if (!present) {
      regs.ax = 0;
      return;
    }
    reset_driver();
    regs.ax = 0xFFFF;
    regs.bx = 3;
    return;
  }
  if (!present) return;
  switch (function) {
    case 0x0001:
      // Extra shows do not add up, but hides do: from 0, two hides give -2 and need two shows.
      cursor_level = std::min(cursor_level + 1, 0);
      break;
    case 0x0002:
      --cursor_level;
      break;
    case 0x0003:
      // One step away from the user with the left button held gives FF01h. Before 0011h, BH is 0.
      regs.bx = wheel_reported ? static_cast<uint16_t>(take_wheel_steps() << 8 | state.buttons) : state.buttons;
      regs.cx = static_cast<uint16_t>(state.x);
      regs.dx = static_cast<uint16_t>(state.y);
      break;
    case 0x0004:
      place(static_cast<int16_t>(regs.cx), static_cast<int16_t>(regs.dx));
      // The display gets the position after clamping, not the one asked for.
      warp = state;
      break;
    case 0x0005:
      // Before 0011h, FFFFh is taken as a button number and gets button_report's answer for an
      // unknown button.
      if (regs.bx == 0xFFFF && wheel_reported) {
        regs.ax = state.buttons;
        // Shares its count with 0003h, so steps reported by one are gone for the other.
        regs.bx = static_cast<uint16_t>(static_cast<int16_t>(std::exchange(wheel_steps, 0)));
        regs.cx = static_cast<uint16_t>(state.x);
        regs.dx = static_cast<uint16_t>(state.y);
        break;
      }
      button_report(regs, true);
      break;
    case 0x0006:
      button_report(regs, false);
      break;
    case 0x0007:
      std::tie(x_low, x_high) = range(regs.cx, regs.dx, kScreenRight);
      // Brings a pointer outside the new range to its nearest edge; no event or warp follows.
      place(state.x, state.y);
      break;
    case 0x0008:
      std::tie(y_low, y_high) = range(regs.cx, regs.dx, kScreenBottom);
      place(state.x, state.y);
      break;
    case 0x0011:
      // Steps counted earlier are kept, so the first report includes them.
      wheel_reported = true;
      regs.ax = kWheelSignature;
      regs.bx = 0;
      regs.cx = kWheelSupported;
      break;
    default:
      break;
  }
}

}  // namespace platform
