/*
 * Keeps the state of each pad and queues an event when a report changes it. The display's reports
 * pass an InputGate before they touch the state, then go through pad_of, which hides a pad that is
 * not connected; GamepadConnected indexes the table itself because it must reach such a pad. Int15
 * and Gamepad handle waiting events first and then read the same state.
 */
#include "platform/gamepads.h"

#include <array>
#include <utility>

#include "platform/event_queue.h"
#include "platform/record.h"
#include "platform/wait.h"

namespace platform {
namespace {

std::array<GamepadState, kMaxGamepads> pads;

// The range test comes first, so a bad number never indexes the table.
GamepadState* pad_of(int number) {
  if (number < 0 || number >= kMaxGamepads || !pads[static_cast<size_t>(number)].connected) return nullptr;
  return &pads[static_cast<size_t>(number)];
}

Event pad_event(EventType type, int number, uint8_t control = 0, int16_t value = 0) {
  return {.type = type, .pad = static_cast<uint8_t>(number), .control = control, .value = value};
}

// A stick's value as the game port's count: 0 to 255, 128 at rest.
uint16_t port_count(int16_t value) { return static_cast<uint16_t>((int32_t{value} + 32768) >> 8); }

}  // namespace

void GamepadConnected(int number, bool connected) {
  const InputGate gate(RecordKind::kPadConnect, number, connected ? 1 : 0);
  if (!gate.Open()) return;
  if (number < 0 || number >= kMaxGamepads) return;
  GamepadState& state = pads[static_cast<size_t>(number)];
  // A repeated report changes nothing and queues no event.
  if (state.connected == connected) return;
  if (!connected) {
    // This must run while the pad still counts as connected, or pad_of would turn the calls away.
    // Only buttons held and axes away from 0 queue an event.
    for (uint8_t button = 0; button < pad::kButtonCount; ++button) GamepadButton(number, button, false);
    for (uint8_t axis = 0; axis < pad::kAxisCount; ++axis) GamepadAxis(number, axis, 0);
  }
  state = GamepadState{.connected = connected};
  static_cast<void>(
      PushEvent(pad_event(connected ? EventType::kGamepadConnected : EventType::kGamepadDisconnected, number)));
}

void GamepadButton(int number, uint8_t button, bool down) {
  const InputGate gate(RecordKind::kPadButton, number, button, down ? 1 : 0);
  if (!gate.Open()) return;
  GamepadState* state = pad_of(number);
  if (state == nullptr || button >= pad::kButtonCount) return;
  const auto bit = static_cast<uint16_t>(1u << button);
  // Queues only real changes: a second down without an up between them stops here.
  if (down == ((state->buttons & bit) != 0)) return;
  state->buttons = static_cast<uint16_t>(down ? state->buttons | bit : state->buttons & ~bit);
  static_cast<void>(
      PushEvent(pad_event(down ? EventType::kGamepadButtonDown : EventType::kGamepadButtonUp, number, button)));
}

void GamepadAxis(int number, uint8_t axis, int16_t value) {
  const InputGate gate(RecordKind::kPadAxis, number, axis, value);
  if (!gate.Open()) return;
  GamepadState* state = pad_of(number);
  // The null and range tests must stand before the axis is read.
  if (state == nullptr || axis >= pad::kAxisCount || state->axes[axis] == value) return;
  state->axes[axis] = value;
  static_cast<void>(PushEvent(pad_event(EventType::kGamepadAxis, number, axis, value)));
}

void Int15(Registers& regs) {
  // Other functions return with the registers untouched.
  if (regs.ax >> 8 != 0x84) return;
  HandleEventsNow();
  const GamepadState* state = pad_of(0);
  if (state == nullptr) {
    regs.flags = static_cast<uint16_t>(regs.flags | kCarryFlag);
    return;
  }
  regs.flags = static_cast<uint16_t>(regs.flags & ~kCarryFlag);
  if (regs.dx == 0x0000) {
    // All four switches start as released. With A and Y held, F0h loses 10h and 80h and becomes
    // 60h; AH keeps its 84h.
    uint8_t switches = 0xF0;
    for (const auto& [button, bit] : {std::pair{pad::kA, 0x10}, {pad::kB, 0x20}, {pad::kX, 0x40}, {pad::kY, 0x80}})
      if ((state->buttons & (1u << button)) != 0) switches = static_cast<uint8_t>(switches & ~bit);
    regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | switches);
  } else if (regs.dx == 0x0001) {
    // The port's range comes from dropping the low byte: -32768 gives 0, 0 gives 128 and 32767
    // gives 255.
    regs.ax = port_count(state->axes[pad::kLeftX]);
    regs.bx = port_count(state->axes[pad::kLeftY]);
    regs.cx = port_count(state->axes[pad::kRightX]);
    // DX chose this report and now holds a result, so a caller must set it again before the next
    // call.
    regs.dx = port_count(state->axes[pad::kRightY]);
  }
}

}  // namespace platform

namespace services {

GamepadState Gamepad(int number) {
  platform::HandleEventsNow();
  const GamepadState* state = platform::pad_of(number);
  // The caller gets a copy, or a default state when the number is out of range or no pad is
  // connected there.
  return state != nullptr ? *state : GamepadState{};
}

}  // namespace services
