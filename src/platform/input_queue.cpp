/*
 * Holds typed keys in a ring, taken in the order they were pushed, beside two flags for closing.
 * Nothing here clears either flag: after a close request InputPending stays true, and InputEnded
 * is true whenever the ring is empty.
 */
#include "platform/input_queue.h"

#include <array>

#include "platform/event_queue.h"
#include "platform/record.h"

namespace platform {
namespace {

// A ring of kKeyBufferSize keys, as the BIOS's 16-word buffer holds 15.
std::array<Key, kKeyBufferSize> ring;
size_t head = 0;
size_t count = 0;
bool close_requested = false;
bool closing_handled = false;

}  // namespace

bool PushKey(Key key) {
  if (count == ring.size()) return false;
  ring[(head + count) % ring.size()] = key;
  ++count;
  return true;
}

bool KeyBufferFull() { return count == ring.size(); }

bool KeyQueued() { return count != 0; }

std::optional<Key> PeekKey() {
  if (count == 0) return std::nullopt;
  return ring[head];
}

std::optional<Key> TakeKey() {
  const std::optional<Key> key = PeekKey();
  if (key) {
    head = (head + 1) % ring.size();
    --count;
  }
  return key;
}

bool TypedKey(Key key) {
  const InputGate gate(RecordKind::kTyped, key.scan, key.character);
  // False means a closed gate as well as a full buffer; a closed gate keeps the key out.
  return gate.Open() && PushKey(key);
}

void RequestClose() {
  const InputGate gate(RecordKind::kClose);
  if (!gate.Open()) return;
  // Tested before the flag is set, so later requests queue no second event.
  if (!close_requested) static_cast<void>(PushEvent({.type = EventType::kCloseRequest}));
  close_requested = true;
}

bool CloseRequested() { return close_requested; }

void HandleClosing() { closing_handled = true; }

bool ClosingHandled() { return closing_handled; }

bool InputEnded() { return close_requested && count == 0; }

bool InputPending() { return count != 0 || close_requested; }

}  // namespace platform
