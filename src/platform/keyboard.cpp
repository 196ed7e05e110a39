#include "platform/keyboard.h"

#include <chrono>

#include "platform/bios_keyboard.h"
#include "platform/event_queue.h"
#include "platform/standard_input_block.h"
#include "platform/input_queue.h"
#include "platform/record.h"
#include "platform/standard_streams.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_mode.h"
#include "platform/wait.h"

namespace platform {
namespace {

// How long the rest of an escape sequence may take to come: an Esc alone is
// the Escape key once this has passed without more.
constexpr std::chrono::milliseconds kEscapePause{50};

// A key decoded from the bytes read from standard input, taking them; an
// escape sequence that has begun waits up to kEscapePause for its end.
std::optional<Key> standard_input_key() {
  if (StandardInputGivenToDisplay()) return std::nullopt;
  for (;;) {
    size_t used = 0;
    const std::optional<Key> key = DecodeTerminalKey(BufferedStandardInput(), false, used);
    TakeStandardInput(used);
    if (key) return key;
    if (used != 0) continue;  // a sequence that stands for no key
    if (BufferedStandardInput().empty()) return std::nullopt;
    // The start of a sequence: its rest, or the Escape key.
    if (WaitUntil(MachineNow(RecordKind::kWait) + kEscapePause, WakeOn::kInputOrStandardInput) && !InputPending() &&
        ReadStandardInput() == ReadResult::kBytes)
      continue;
    const std::optional<Key> alone = DecodeTerminalKey(BufferedStandardInput(), true, used);
    TakeStandardInput(used);
    if (alone) return alone;
  }
}

// A key from standard input is waiting, or bytes that will make one. The
// input is asked how many bytes wait, so they stay where they are; only an
// input that cannot say (a device such as /dev/null) is read, into the block
// that ReadLine and ReadKey take from, to tell its end from a byte.
bool standard_input_ended = false;

bool standard_input_key_waiting() {
  if (StandardInputGivenToDisplay()) return false;
  if (!BufferedStandardInput().empty()) return true;
  if (!StandardInputReady(0)) return false;
  if (const std::optional<bool> waiting = StandardInputBytesWaiting(standard_input_ended)) return *waiting;
  const ReadResult got = ReadStandardInput();
  if (got == ReadResult::kEnd) standard_input_ended = true;
  return got == ReadResult::kBytes && !BufferedStandardInput().empty();
}

// A key from standard input in the event queue: a terminal says which key
// was typed, not when it went down and up, so it goes down and up at once.
Key queue_key_events(Key key) {
  static_cast<void>(PushEvent({.type = EventType::kKeyDown, .scan = key.scan, .key = key}));
  static_cast<void>(PushEvent({.type = EventType::kKeyUp, .scan = key.scan}));
  return key;
}

}  // namespace

bool QueueStandardInputKey() {
  if (standard_input_ended) return false;
  EnterKeyMode();
  for (;;) {
    if (BufferedStandardInput().empty()) {
      if (!StandardInputReady(0)) return false;
      const ReadResult got = ReadStandardInput();
      if (got == ReadResult::kEnd) standard_input_ended = true;
      if (got != ReadResult::kBytes) return false;
    }
    if (const std::optional<Key> key = standard_input_key()) {
      static_cast<void>(PushKey(queue_key_events(*key)));
      return true;
    }
  }
}

bool StandardInputKeysCanCome() { return !standard_input_ended; }

}  // namespace platform

namespace services {
using namespace platform;

Key ReadKey() {
  EnterKeyMode();
  for (;;) {
    HandleEventsNow();
    if (const std::optional<Key> key = TakeKey()) return *key;
    if (InputEnded()) return kNoKey;
    if (const std::optional<Key> key = standard_input_key()) return queue_key_events(*key);
    if (standard_input_ended || StandardInputGivenToDisplay()) {
      // Only the display can still give a key.
      if (!EventsCanCome()) return kNoKey;
      WaitUntil(WaitClock::time_point::max(), WakeOn::kInput);
      continue;
    }
    if (WaitUntil(WaitClock::time_point::max(), WakeOn::kInputOrStandardInput) && !InputPending())
      standard_input_ended = ReadStandardInput() == ReadResult::kEnd;
  }
}

bool KeyAvailable() {
  EnterKeyMode();
  HandleEventsNow();
  // Standard input first: a console (Windows) hands its keys to the queue
  // when it is looked at.
  const bool from_standard_input = standard_input_key_waiting();
  return KeyQueued() || from_standard_input;
}

}  // namespace services

namespace platform {

std::optional<Key> PeekKeyboard() {
  if (!KeyAvailable()) return std::nullopt;
  if (const std::optional<Key> key = PeekKey()) return key;
  size_t used = 0;
  const std::optional<Key> key = DecodeTerminalKey(BufferedStandardInput(), true, used);
  if (!key && used != 0) {
    TakeStandardInput(used);
    return PeekKeyboard();
  }
  return key;
}

}  // namespace platform

namespace services {

bool KeysCanCome() { return KeyAvailable() || EventsCanCome() || !standard_input_ended; }

bool KeyDown(uint8_t scan) {
  HandleEventsNow();
  return KeyHeld(scan);
}

uint8_t ShiftState() {
  HandleEventsNow();
  return ShiftFlags();
}

bool KeyWaiting() { return KeyAvailable(); }

std::optional<Event> PollEvent() { return WaitEvent(0); }

std::optional<Event> WaitEvent(int32_t timeout_ms) {
  const WaitClock::time_point deadline =
      timeout_ms < 0 ? WaitClock::time_point::max() : MachineNow(RecordKind::kWait) + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    HandleEventsNow();
    // Standard input is read a key at a time, as the events are taken, so a
    // long redirected input never overflows the queue.
    if (!EventQueued()) static_cast<void>(QueueStandardInputKey());
    if (std::optional<Event> event = TakeEvent()) return event;
    const bool from_standard_input = StandardInputKeysCanCome();
    if (!EventsCanCome() && !from_standard_input) return std::nullopt;
    if (MachineNow(RecordKind::kWait) >= deadline) return std::nullopt;
    WaitUntil(deadline, from_standard_input ? WakeOn::kEventOrStandardInput : WakeOn::kEvent);
  }
}

void HandleWindowClose() { HandleClosing(); }

bool WindowCloseRequested() {
  HandleEventsNow();
  return CloseRequested();
}

}  // namespace services
