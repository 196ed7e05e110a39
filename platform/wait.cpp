// The one wait. With a display that has events, the wait alternates between
// the display's events and a look at standard input, a slice at a time; a
// headless wait sleeps in one go, in poll() when standard input matters.
#include "platform/wait.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/input_queue.h"
#include "platform/standard_streams.h"

namespace platform {
namespace {

// How long the display's events are waited for before standard input is
// looked at again: the delay a line typed in the terminal may see while a
// window is shown.
constexpr std::chrono::milliseconds kEventSlice{10};

class NoEvents final : public EventSource {
 public:
  void HandleEvents(WaitClock::duration timeout) override {
    if (timeout > WaitClock::duration::zero()) std::this_thread::sleep_for(timeout);
  }
  [[nodiscard]] bool HasEvents() const override { return false; }
};

NoEvents no_events;
EventSource* source = &no_events;

// Whole milliseconds, rounded up so that a short wait does not become a
// string of zero-length polls; a wait beyond poll's range is endless.
int poll_timeout(WaitClock::duration left) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms >= INT_MAX ? -1 : static_cast<int>(std::max<decltype(ms)>(ms, 0));
}

// The program's end by the close button: the exit functions write the
// snapshot, close the display and restore the terminal.
void handle_events(WaitClock::duration timeout) {
  source->HandleEvents(timeout);
  if (CloseRequested() && !ClosingHandled()) std::exit(0);
}

}  // namespace

EventSource* SetEventSource(EventSource* new_source) {
  EventSource* const previous = source == &no_events ? nullptr : source;
  source = new_source != nullptr ? new_source : &no_events;
  return previous;
}

bool WaitUntil(WaitClock::time_point deadline, WakeOn wake_on) {
  const bool on_input = wake_on != WakeOn::kDeadline;
  const bool on_standard_input = wake_on == WakeOn::kInputOrStandardInput;
  for (;;) {
    handle_events(WaitClock::duration::zero());
    if (on_input && InputPending()) return true;
    const WaitClock::time_point now = WaitClock::now();
    if (now >= deadline) return on_standard_input && StandardInputReady(0);
    const WaitClock::duration left = deadline - now;
    if (source->HasEvents()) {
      if (on_standard_input && StandardInputReady(0)) return true;
      handle_events(on_standard_input ? std::min<WaitClock::duration>(left, kEventSlice) : left);
    } else if (on_standard_input) {
      if (StandardInputReady(poll_timeout(left))) return true;
    } else {
      std::this_thread::sleep_until(deadline);
    }
  }
}

void HandleEventsNow() { WaitUntil(WaitClock::now()); }

bool EventsCanCome() { return source->HasEvents(); }

}  // namespace platform
