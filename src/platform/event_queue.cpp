/*
 * Keeps events in a fixed ring shared by the functions below: head is the oldest event's slot, and
 * the count slots from there, wrapping at the end, are waiting. PushEvent writes behind the newest
 * event or over it, and TakeEvent frees the slot at head, so events leave in the order they came.
 */
#include "platform/event_queue.h"

#include <array>
#include <climits>
#include <utility>

#include "platform/record.h"


namespace platform {
namespace {

std::array<Event, kEventQueueSize> ring;
size_t head = 0;
size_t count = 0;
uint32_t dropped = 0;

// Needs count above 0. With head 3 and count 2 it is slot 4.
Event& newest() { return ring[(head + count - 1) % ring.size()]; }

// Motion after motion with the same buttons, or an axis's move after its
// last: the newer event says all that the older one did.
bool replaces_newest(const Event& event) {
  if (count == 0 || newest().type != event.type) return false;
  if (event.type == EventType::kMouseMotion) return newest().buttons == event.buttons;
  return event.type == EventType::kGamepadAxis && newest().pad == event.pad && newest().control == event.control;
}

}  // namespace

bool PushEvent(const Event& event) {
  if (replaces_newest(event)) {
    newest() = event;
    return true;
  }
  // Tested after the replacement, which needs no free slot.
  if (count == ring.size()) {
    // Stops at the maximum, since wrapping to 0 would read as no loss.
    if (dropped != UINT32_MAX) ++dropped;
    return false;
  }
  ring[(head + count) % ring.size()] = event;
  ++count;
  return true;
}

void FocusChanged(bool gained) {
  const InputGate gate(RecordKind::kFocus, gained ? 1 : 0);
  if (gate.Open()) static_cast<void>(PushEvent({.type = gained ? EventType::kFocusGained : EventType::kFocusLost}));
}

bool EventQueued() { return count != 0; }

std::optional<Event> TakeEvent() {
  if (count == 0) return std::nullopt;
  const Event event = ring[head];
  head = (head + 1) % ring.size();
  --count;
  return event;
}

}  // namespace platform

namespace services {
using namespace platform;

uint32_t DroppedEvents() { return std::exchange(dropped, 0); }

}  // namespace services
