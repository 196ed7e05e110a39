// The pads that XInput reads (Windows) as the emulated pads: XInput's user
// index is the pad's number, its buttons and axes are put into the standard
// layout (<raster/input.h>, pad::). The state is XINPUT_GAMEPAD's, field for
// field, so this part needs no Windows header and is the same everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/gamepads.h"

namespace display {

// XINPUT_GAMEPAD: the buttons' bits, the triggers (0 to 255) and the sticks
// (up positive, as XInput counts).
struct XInputPad {
  uint16_t buttons = 0;
  uint8_t left_trigger = 0;
  uint8_t right_trigger = 0;
  int16_t left_x = 0, left_y = 0, right_x = 0, right_y = 0;
};

// XInput's button bits, by the pad's button they are.
inline constexpr std::array<std::pair<uint16_t, uint8_t>, 14> kXInputButtons = {{
    {0x0001, platform::pad::kUp},        {0x0002, platform::pad::kDown},
    {0x0004, platform::pad::kLeft},      {0x0008, platform::pad::kRight},
    {0x0010, platform::pad::kStart},     {0x0020, platform::pad::kBack},
    {0x0040, platform::pad::kLeftStick}, {0x0080, platform::pad::kRightStick},
    {0x0100, platform::pad::kLeftShoulder}, {0x0200, platform::pad::kRightShoulder},
    {0x1000, platform::pad::kA},         {0x2000, platform::pad::kB},
    {0x4000, platform::pad::kX},         {0x8000, platform::pad::kY},
}};

// An XInput stick's up (positive) as the layout's up (negative).
[[nodiscard]] constexpr int16_t upside_down(int16_t y) { return static_cast<int16_t>(-1 - y); }
// A trigger's 0 to 255 as 0 to 32767.
[[nodiscard]] constexpr int16_t trigger_value(uint8_t t) { return static_cast<int16_t>(t * 32767 / 255); }
static_assert(upside_down(32767) == -32768 && upside_down(-32768) == 32767 && trigger_value(255) == 32767);

// Pad number is as state says (nothing: not connected); the pad's buttons and
// axes that changed become its events.
inline void ReportXInputPad(int number, const XInputPad* state) {
  platform::GamepadConnected(number, state != nullptr);
  if (state == nullptr) return;
  for (const auto& [bit, button] : kXInputButtons) platform::GamepadButton(number, button, (state->buttons & bit) != 0);
  platform::GamepadAxis(number, platform::pad::kLeftX, state->left_x);
  platform::GamepadAxis(number, platform::pad::kLeftY, upside_down(state->left_y));
  platform::GamepadAxis(number, platform::pad::kRightX, state->right_x);
  platform::GamepadAxis(number, platform::pad::kRightY, upside_down(state->right_y));
  platform::GamepadAxis(number, platform::pad::kLeftTrigger, trigger_value(state->left_trigger));
  platform::GamepadAxis(number, platform::pad::kRightTrigger, trigger_value(state->right_trigger));
}

}  // namespace display
