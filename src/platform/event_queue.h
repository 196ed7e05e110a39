// The event queue (<raster/input.h>, PollEvent and WaitEvent): the display,
// the keyboard, the mouse driver and the pads put what the user does here,
// beside the BIOS key buffer (input_queue.h), which keeps only the keys that
// presses type. A ring of kEventQueueSize events; one that comes while it is
// full is dropped and counted.
#pragma once

#include <optional>

#include "platform/services.h"

namespace platform {

// Queues event; false when the queue was full and it was dropped. Motion
// after motion with the same buttons held replaces the queued one, and so
// does a pad's axis moving again after its last move.
bool PushEvent(const Event& event);
// The display gained (true) or lost the focus: its event, queued through
// record and replay (record.h).
void FocusChanged(bool gained);
// True when an event waits; takes nothing.
[[nodiscard]] bool EventQueued();
// The oldest event, taken, without handling the display's events.
[[nodiscard]] std::optional<Event> TakeEvent();

}  // namespace platform
