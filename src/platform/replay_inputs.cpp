/*
 * Turns a record line back into the call that reports its input, choosing by kind and casting a, b
 * and c to the argument types, and passes a replay's question about the window and its timed waits
 * on to the display functions.
 */
#include "platform/replay_inputs.h"

#include "platform/bios_keyboard.h"
#include "platform/event_queue.h"
#include "platform/gamepads.h"
#include "platform/input_queue.h"
#include "platform/mouse.h"
#include "platform/wait.h"

namespace platform {

void GiveRecordedInput(const RecordLine& l) {
  switch (l.kind) {
    // The extended flag c goes before b, and a repeat counts as down: a = 0x1c, b = 2, c = 0 gives
    // KeyboardEvent(0x1c, false, true).
    case RecordKind::kKey: KeyboardEvent(static_cast<uint8_t>(l.a), l.c != 0, l.b != 0); break;
    case RecordKind::kLocks: SetLocks(l.a != 0, l.b != 0, l.c != 0); break;
    case RecordKind::kReleaseAll: ReleaseAllKeys(); break;
    case RecordKind::kTyped: static_cast<void>(TypedKey({static_cast<uint8_t>(l.a), static_cast<uint8_t>(l.b)})); break;
    case RecordKind::kMousePresent: SetMousePresent(l.a != 0); break;
    case RecordKind::kMouseMove: MouseMoved(l.a, l.b); break;
    case RecordKind::kMouseButton: MouseButton(l.a, l.b != 0); break;
    case RecordKind::kWheel: MouseWheel(l.a); break;
    case RecordKind::kPadConnect: GamepadConnected(l.a, l.b != 0); break;
    case RecordKind::kPadButton: GamepadButton(l.a, static_cast<uint8_t>(l.b), l.c != 0); break;
    case RecordKind::kPadAxis: GamepadAxis(l.a, static_cast<uint8_t>(l.b), static_cast<int16_t>(l.c)); break;
    case RecordKind::kClose: RequestClose(); break;
    case RecordKind::kFocus: FocusChanged(l.a != 0); break;
    // Clock reads, host answers and kStdin are not display inputs, so they report nothing here.
    default: break;
  }
}

bool ReplayShownInWindow() { return DisplayHasEvents(); }

void HoldReplayUntil(std::chrono::steady_clock::time_point until) { HandleDisplayUntil(until); }

}  // namespace platform
