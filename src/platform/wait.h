// The program's one wait. Every place that blocks (the retrace the status
// port waits for, a line of standard input, a key check, the clock the
// stopwatch reads) waits here, so the display's events are handled whatever
// the program waits for, and a host that needs control back while the
// program waits (a browser) changes this function and nothing else.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

using WaitClock = std::chrono::steady_clock;

// What delivers events while the program waits: the display. Its events put
// what the user types into the input queue (input_queue.h).
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Handles the events that have come, then waits up to timeout for the next
  // and handles that too; a zero timeout never waits.
  virtual void HandleEvents(WaitClock::duration timeout) = 0;
  // False when no event can ever come (headless), so a wait can sleep in
  // one go instead of looking for events every few milliseconds.
  [[nodiscard]] virtual bool HasEvents() const = 0;
  // As HandleEvents, but the wait also ends when standard input becomes
  // readable (or fails): then true. This one looks at standard input
  // between slices of the display's wait (a few milliseconds each), except
  // on a web page, whose text field wakes the display's wait; a display
  // that can wait for both at once does so instead, and sleeps.
  virtual bool HandleEventsOrStandardInput(WaitClock::duration timeout);
};

// Makes waits handle source's events (null: a source that has none); returns
// the previous one. After each round of events, a close request that the
// program does not handle itself (input_queue.h) ends the program with exit
// code 0, as switching the PC's monitor off would.
EventSource* SetEventSource(EventSource* source);

enum class WakeOn {
  kDeadline,              // only the deadline ends the wait
  kInput,                 // so does input in the queue, or its end
  kInputOrStandardInput,  // so does standard input becoming readable (or failing)
  kEvent,                 // only the deadline, or an event in the event queue
  kEventOrStandardInput,  // so does standard input becoming readable (or failing)
};

// Handles the events of the display until deadline, sleeping in between; a
// deadline that has passed handles what has come and returns at once.
// Returns true when it ended early because of what wake_on names.
bool WaitUntil(WaitClock::time_point deadline, WakeOn wake_on = WakeOn::kDeadline);

// Sleeps for duration (nothing for zero or less). In the browser build the
// sleep hands the page's one thread back to the browser meanwhile (through
// Asyncify), which paints and delivers keys; on a page it ends up to 4 ms
// early, where the browser's timers are late (wait.cpp), so callers that
// need the time to have passed look at the clock again, as WaitUntil does.
void SleepFor(WaitClock::duration duration);

// As SleepFor, but in a web page the page's input (a key, the pointer, a
// line of the text field, a pad connected) ends the sleep early, so that a
// wait for it sleeps in one go; elsewhere SleepFor.
void SleepUntilWoken(WaitClock::duration duration);

// WaitUntil(now): the display's events handled without waiting.
void HandleEventsNow();

// True when the display can deliver events (keys) at all: a window. While
// recording or replaying, the record has the answer (record.h).
[[nodiscard]] bool EventsCanCome();

// How many times WaitUntil has waited (each time the program's one wait
// ended, for whatever reason), so a test can tell a wait that sleeps until
// something comes from one that wakes again and again.
[[nodiscard]] uint64_t WaitRounds();
// The display's own answer to EventsCanCome, whatever a record says.
[[nodiscard]] bool DisplayHasEvents();
// Shows the display and handles its events until the monotonic clock
// reaches until, with nothing else: a replay's pause that keeps its pace.
void HandleDisplayUntil(WaitClock::time_point until);

}  // namespace platform
