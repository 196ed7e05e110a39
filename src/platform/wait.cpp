// The one wait. With a display that has events, the wait is the display's,
// which also watches standard input where it can (else looks at it between
// slices of its wait); a headless wait sleeps in one go, in poll() when
// standard input matters.
// In a browser (the Emscripten build with Asyncify) every sleep gives control
// back to the page, and a run of waits that never sleep (a program that
// presents without waiting for the retrace) still gives it back once a
// frame, so the page paints and the tab never freezes; a page's standard
// input is its text field, looked at between sleeps.
#include "platform/wait.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <cstdlib>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/event_queue.h"
#include "platform/input_queue.h"
#include "platform/record.h"
#include "platform/standard_input_block.h"
#include "platform/standard_streams.h"

namespace platform {
namespace {

// How long the display's events are waited for before standard input is
// looked at again: the delay a line typed in the terminal may see while a
// window is shown.
constexpr std::chrono::milliseconds kEventSlice{10};

#ifdef __EMSCRIPTEN__
// The longest the page goes without control while the program runs: a frame.
constexpr std::chrono::milliseconds kYieldInterval{16};
WaitClock::time_point last_yield = WaitClock::now();

// Chromium fires a timer set from a timer's callback, as every resumed wait's
// is, 4 ms after it was set at the soonest, and the emulated retrace lasts
// 1.4 ms: a page's sleep ends this much early, and the rest of the wait
// passes in turns that the browser gives back at once.
constexpr std::chrono::milliseconds kTimerSlack{4};

// Hands the page to the browser for ms milliseconds, or for ms = 0 only
// until it has run what waits: a message to itself, which no browser delays.
// As emscripten_sleep does, it keeps the runtime alive meanwhile and resumes
// the program as a callback of the runtime's, which sees the program's exit.
// A wakeable sleep also ends when the page's input calls
// Module.rasterWakeUp (a key, the pointer, a line of the text field, a pad
// connected); Module.rasterSleeps counts the sleeps on a timer, for the
// page's tests.
EM_JS(void, page_sleep, (double ms, int wakeable), {
  Asyncify.handleSleep((wakeUp) => {
    if (ms > 0) {
      Module.rasterSleeps = (Module.rasterSleeps || 0) + 1;
      runtimeKeepalivePush();
      let timer = 0;
      const finish = () => {
        if (Module.rasterWakeUp === finish) Module.rasterWakeUp = null;
        clearTimeout(timer);
        runtimeKeepalivePop();
        callUserCallback(wakeUp);
      };
      // The longest delay setTimeout takes; past it, the timer would fire at once.
      timer = setTimeout(finish, Math.min(ms, 2147483647));
      if (wakeable) Module.rasterWakeUp = finish;
      return;
    }
    if (!Module.rasterTurn) {
      Module.rasterTurn = new MessageChannel();
      Module.rasterTurn.port1.onmessage = () => {
        runtimeKeepalivePop();
        callUserCallback(Module.rasterTurnDone);
      };
    }
    runtimeKeepalivePush();
    Module.rasterTurnDone = wakeUp;
    Module.rasterTurn.port2.postMessage(0);
  });
});

// True in a web page, false under node.
bool in_web_page() {
  static const bool page = EM_ASM_INT({ return typeof window == 'object' && typeof document == 'object'; }) != 0;
  return page;
}

// Lets the page's browser run once a frame even through waits that never
// sleep; under node nothing needs the time.
void yield_if_due(WaitClock::time_point now) {
  if (now - last_yield >= kYieldInterval && in_web_page()) {
    page_sleep(0, 0);
    last_yield = WaitClock::now();
  }
}
#endif

class NoEvents final : public EventSource {
 public:
  void HandleEvents(WaitClock::duration timeout) override { SleepFor(timeout); }
  [[nodiscard]] bool HasEvents() const override { return false; }
};

NoEvents no_events;
EventSource* source = &no_events;
uint64_t wait_rounds = 0;

// Whole milliseconds, rounded up so that a short wait does not become a
// string of zero-length polls; a wait beyond poll's range is endless.
int poll_timeout(WaitClock::duration left) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms >= INT_MAX ? -1 : static_cast<int>(std::max<decltype(ms)>(ms, 0));
}

#ifdef __EMSCRIPTEN__
// The page's standard input: the bytes of the lines typed into its text
// field (web/page.html.in) that the program has not read.
EM_JS(int, page_input_waiting, (), { return Module.rasterStdinBytes && Module.rasterStdinBytes.length > 0 ? 1 : 0; });

// Whether the page's text field has bytes the program has not read, waiting
// up to timeout_ms for a line (the field wakes the sleep when it has one).
bool page_input_ready(int timeout_ms) {
  const WaitClock::time_point deadline =
      timeout_ms < 0 ? WaitClock::time_point::max() : WaitClock::now() + std::chrono::milliseconds(timeout_ms);
  while (page_input_waiting() == 0) {
    const WaitClock::time_point now = WaitClock::now();
    if (now >= deadline) return false;
    SleepUntilWoken(deadline - now);
  }
  return true;
}

#endif

// True when a read of standard input would not block: a byte, the end, an
// error or a hang-up (the read that follows reports the last two).
bool standard_input_ready(int timeout_ms) {
  // The display's events bring it, as keys in the queue.
  if (StandardInputGivenToDisplay()) return false;
#ifdef __EMSCRIPTEN__
  // The browser would ask for standard input in a dialog: a page reads its
  // text field instead, which has no end. Its answers are recorded, and
  // replayed from the file, as the host's are, so that a record made in a
  // window or headless replays on a page and the other way round.
  if (in_web_page()) {
    switch (CurrentRecordMode()) {
      case RecordMode::kOff: return page_input_ready(timeout_ms);
      case RecordMode::kRecord: return HostAnswer(RecordKind::kReady, page_input_ready(timeout_ms));
      case RecordMode::kReplay:
      case RecordMode::kReplayVirtual: return StandardInputReady(timeout_ms);
    }
  }
#endif
  return StandardInputReady(timeout_ms);
}

// The program's end by the close button: the exit functions write the
// snapshot, close the display and restore the terminal.
void end_if_closed() {
  if (CloseRequested() && !ClosingHandled()) std::exit(0);
}

void handle_events(WaitClock::duration timeout) {
  source->HandleEvents(timeout);
  GiveReplayedInputs();
  end_if_closed();
}

struct Wake {
  bool on_input, on_event, on_standard_input;
  [[nodiscard]] bool Woken() const { return (on_input && InputPending()) || (on_event && EventQueued()); }
};

Wake wake_of(WakeOn wake_on) {
  return {.on_input = wake_on == WakeOn::kInput || wake_on == WakeOn::kInputOrStandardInput,
          .on_event = wake_on == WakeOn::kEvent || wake_on == WakeOn::kEventOrStandardInput,
          .on_standard_input = wake_on == WakeOn::kInputOrStandardInput || wake_on == WakeOn::kEventOrStandardInput};
}

// The wait without record or replay.
bool host_wait(WaitClock::time_point deadline, Wake wake) {
  for (;;) {
    handle_events(WaitClock::duration::zero());
    if (wake.Woken()) return true;
    const WaitClock::time_point now = WaitClock::now();
    if (now >= deadline) {
#ifdef __EMSCRIPTEN__
      yield_if_due(now);
#endif
      return wake.on_standard_input && standard_input_ready(0);
    }
    const WaitClock::duration left = deadline - now;
    ++wait_rounds;
    if (source->HasEvents() && wake.on_standard_input) {
      const bool ready = source->HandleEventsOrStandardInput(left);
      end_if_closed();
      if (ready) return true;
    } else if (source->HasEvents()) {
      handle_events(left);
    } else if (wake.on_standard_input) {
      if (standard_input_ready(poll_timeout(left))) return true;
    } else {
      SleepFor(left);
    }
  }
}

// The wait while recording or replaying a record: each of its looks at the
// clock and at standard input is a line, in an order that does not depend
// on the display, so a replay goes round the same way headless or in a
// window. A replay never waits for the host: the file says what came.
bool recorded_wait(WaitClock::time_point deadline, Wake wake) {
  const bool replaying = CurrentRecordMode() == RecordMode::kReplay;
  for (;;) {
    handle_events(WaitClock::duration::zero());
    if (wake.Woken()) return true;
    const WaitClock::time_point now = MachineNow(RecordKind::kWait);
    if (now >= deadline) {
#ifdef __EMSCRIPTEN__
      yield_if_due(WaitClock::now());
#endif
      return wake.on_standard_input && standard_input_ready(0);
    }
    if (wake.on_standard_input && standard_input_ready(0)) return true;
    if (replaying) continue;
    const WaitClock::duration left = deadline - now;
    if (source->HasEvents()) {
      source->HandleEvents(wake.on_standard_input ? std::min<WaitClock::duration>(left, kEventSlice) : left);
    } else if (wake.on_standard_input && !StandardInputGivenToDisplay()) {
      static_cast<void>(HostStandardInputReady(poll_timeout(left)));
    } else {
      SleepFor(left);
    }
  }
}

// The wait of a virtual replay: the machine's time moves to the next input
// the file has, or to the deadline, whichever comes first.
bool virtual_wait(WaitClock::time_point deadline, Wake wake) {
  const bool endless = deadline == WaitClock::time_point::max();
  const int64_t deadline_micros =
      endless ? INT64_MAX
              : std::chrono::duration_cast<std::chrono::microseconds>(deadline - MachineOrigin()).count();
  for (;;) {
    handle_events(WaitClock::duration::zero());
    if (wake.Woken()) return true;
    if (wake.on_standard_input && standard_input_ready(0)) return true;
    const std::optional<int64_t> next = NextReplayedTime(wake.on_standard_input);
    if (next && *next <= deadline_micros) {
      SetReplayTime(*next);
      continue;
    }
    if (endless)
      ReplayStarved("input to end a wait without a time limit, at " + std::to_string(ReplayTime()) + " microseconds");
    SetReplayTime(deadline_micros);
    handle_events(WaitClock::duration::zero());
    if (wake.Woken()) return true;
    return wake.on_standard_input && standard_input_ready(0);
  }
}

}  // namespace

bool EventSource::HandleEventsOrStandardInput(WaitClock::duration timeout) {
  if (standard_input_ready(0)) return true;
#ifdef __EMSCRIPTEN__
  // A page's display sleeps until its input wakes it, the field's lines too.
  if (in_web_page()) {
    HandleEvents(timeout);
    return standard_input_ready(0);
  }
#endif
  HandleEvents(std::min<WaitClock::duration>(timeout, kEventSlice));
  return false;
}

EventSource* SetEventSource(EventSource* new_source) {
  EventSource* const previous = source == &no_events ? nullptr : source;
  source = new_source != nullptr ? new_source : &no_events;
  return previous;
}

bool WaitUntil(WaitClock::time_point deadline, WakeOn wake_on) {
  switch (CurrentRecordMode()) {
    case RecordMode::kOff: return host_wait(deadline, wake_of(wake_on));
    case RecordMode::kRecord:
    case RecordMode::kReplay: return recorded_wait(deadline, wake_of(wake_on));
    case RecordMode::kReplayVirtual: return virtual_wait(deadline, wake_of(wake_on));
  }
  return false;
}

void HandleDisplayUntil(WaitClock::time_point until) {
  for (WaitClock::time_point now = WaitClock::now(); now < until; now = WaitClock::now()) {
    if (source->HasEvents()) {
      source->HandleEvents(until - now);
    } else {
      SleepFor(until - now);
    }
  }
}

bool DisplayHasEvents() { return source->HasEvents(); }

namespace {

void sleep_for(WaitClock::duration duration, bool wakeable) {
  if (duration <= WaitClock::duration::zero()) return;
#ifdef __EMSCRIPTEN__
  // The native sleep would spin on the page's thread; these return to the
  // browser (or to node), which resumes the program when the time is up.
  if (in_web_page()) {
    const auto ms = std::chrono::duration<double, std::milli>(duration - kTimerSlack).count();
    page_sleep(ms > 0 ? ms : 0, wakeable ? 1 : 0);
  } else {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    emscripten_sleep(static_cast<unsigned>(std::min<int64_t>(ms, UINT_MAX)));
  }
  last_yield = WaitClock::now();
#else
  static_cast<void>(wakeable);
  std::this_thread::sleep_for(duration);
#endif
}

}  // namespace

void SleepFor(WaitClock::duration duration) { sleep_for(duration, false); }

void SleepUntilWoken(WaitClock::duration duration) { sleep_for(duration, true); }

void HandleEventsNow() { WaitUntil(MachineNow(RecordKind::kWait)); }

bool EventsCanCome() { return HostAnswer(RecordKind::kEvents, source->HasEvents()); }

uint64_t WaitRounds() { return wait_rounds; }

}  // namespace platform
