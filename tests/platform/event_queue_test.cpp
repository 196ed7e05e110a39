// The event queue in-process: what the keyboard, the mouse driver and the
// close request put there and in what order, beside the BIOS key buffer;
// its size and the count of what it dropped; the wheel as the mouse driver
// reports it; the pads and the game port; and PollEvent and WaitEvent through the one wait, with a
// display that delivers what the test scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/event_queue.h"
#include "platform/gamepads.h"
#include "platform/input_queue.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/wait.h"
#include "standard_input.h"

namespace services {

// An event as its fields, for the failure messages.
void PrintTo(const Event& e, std::ostream* out) {
  *out << "{type " << int{static_cast<uint8_t>(e.type)} << ", scan " << int{e.scan} << (e.extended ? " E0" : "")
       << ", key " << int{e.key.scan} << "/" << int{e.key.character} << ", shift " << int{e.shift}
       << (e.repeat ? ", repeat" : "") << ", at " << e.x << "," << e.y << ", button " << int{e.button} << ", buttons "
       << int{e.buttons} << ", wheel " << e.wheel << ", pad " << int{e.pad} << ", control " << int{e.control}
       << ", value " << e.value << "}";
}

}  // namespace services

namespace {

using platform::Event;
using platform::EventType;
using platform::Key;
namespace scan = platform::scan;
namespace shift = platform::shift;

// Every event that waits, taken.
std::vector<Event> take_all() {
  // TakeEvent gives nullopt once the queue is empty, which ends the loop. Nothing here waits, so
  // only events already queued are returned, oldest first, and a second call straight after gives
  // an empty vector.
  std::vector<Event> events;
  while (const std::optional<Event> event = platform::TakeEvent()) events.push_back(*event);
  return events;
}

// The defaults fit a release: no BIOS key, no shift flags, no repeat. Fields not named keep their
// defaults, so a comparison with the result also checks that a key's event carries no pointer or
// pad data. The extended flag stays false too; a grey key's event has to be written out in full.
Event key_event(EventType type, uint8_t code, Key key = platform::kNoKey, uint8_t flags = 0, bool repeat = false) {
  return {.type = type, .scan = code, .key = key, .shift = flags, .repeat = repeat};
}

// The two button arguments differ: the first is the button that changed, zero for motion and the
// wheel, and the second is the mask of buttons still held after the event. A left release
// therefore has kLeftButton in the first and 0 in the second.
Event mouse_event(EventType type, int32_t x, int32_t y, uint8_t button, uint8_t buttons, int32_t wheel = 0) {
  return {.type = type, .x = x, .y = y, .button = button, .buttons = buttons, .wheel = wheel};
}

// One queue serves the keyboard, the mouse and the close request, so their order relative to each
// other is kept. The shift flags are those after the key took effect: Left Shift's own press
// already carries its flag, and its release no longer does.
TEST(EventQueue, KeysAndTheMouseInTheOrderTheyCameEachClickWhereItWas) {
  platform::SetMousePresent(true);
  platform::KeyboardEvent(scan::kLeftShift, false, true);
  platform::KeyboardEvent(scan::kA, false, true);
  // The second press has no release before it, and that alone makes it a repeat.
  platform::KeyboardEvent(scan::kA, false, true);  // the typematic repeat
  platform::KeyboardEvent(scan::kA, false, false);
  platform::KeyboardEvent(scan::kLeftShift, false, false);
  platform::MouseMoved(10, 20);
  platform::MouseButton(0, true);  // a click that comes and goes at once
  platform::MouseButton(0, false);
  // This move comes after the click was queued, and the click's two events must still say 10,20.
  // The position is stored when the event is made, not looked up when it is taken.
  platform::MouseMoved(30, 40);
  platform::MouseWheel(-2);
  platform::KeyboardEvent(scan::kUp, true, true);
  platform::RequestClose();
  const std::vector<Event> expected = {
      key_event(EventType::kKeyDown, scan::kLeftShift, platform::kNoKey, shift::kLeftShift),
      key_event(EventType::kKeyDown, scan::kA, {scan::kA, 'A'}, shift::kLeftShift),
      key_event(EventType::kKeyDown, scan::kA, {scan::kA, 'A'}, shift::kLeftShift, true),
      key_event(EventType::kKeyUp, scan::kA, platform::kNoKey, shift::kLeftShift),
      key_event(EventType::kKeyUp, scan::kLeftShift),
      mouse_event(EventType::kMouseMotion, 10, 20, 0, 0),
      mouse_event(EventType::kMouseButtonDown, 10, 20, platform::kLeftButton, platform::kLeftButton),
      mouse_event(EventType::kMouseButtonUp, 10, 20, platform::kLeftButton, 0),
      mouse_event(EventType::kMouseMotion, 30, 40, 0, 0),
      mouse_event(EventType::kMouseWheel, 30, 40, 0, 0, -2),
      {.type = EventType::kKeyDown, .scan = scan::kUp, .extended = true, .key = {scan::kUp, 0xE0}},
      {.type = EventType::kCloseRequest},
  };
  EXPECT_EQ(take_all(), expected);
  // The same presses, as the BIOS buffer has them: the other view.
  EXPECT_EQ(platform::TakeKey(), (Key{scan::kA, 'A'}));
  // The repeat is a second key to the BIOS buffer, while Left Shift and the releases put nothing
  // there. Twelve events therefore leave only three keys: A, A and the grey Up.
  EXPECT_EQ(platform::TakeKey(), (Key{scan::kA, 'A'}));
  EXPECT_EQ(platform::TakeKey(), (Key{scan::kUp, 0xE0}));
  EXPECT_EQ(platform::TakeKey(), std::nullopt);
  platform::RequestClose();
  // The first close event was already taken by take_all, so this is not two waiting events merged
  // into one: the request itself is remembered, and repeating it queues nothing.
  EXPECT_EQ(platform::TakeEvent(), std::nullopt) << "one close request is queued once";
  platform::SetMousePresent(false);
}

// The key buffer and the event queue are filled by the same press but emptied separately. B is
// taken from the buffer first and C from the queue first, so neither order of reading may remove
// the other's copy.
TEST(EventQueue, TakingAKeyLeavesItsEventAndTakingTheEventLeavesTheKey) {
  platform::KeyboardEvent(scan::kB, false, true);
  EXPECT_EQ(platform::TakeKey(), (Key{scan::kB, 'b'}));
  EXPECT_EQ(platform::TakeEvent(), key_event(EventType::kKeyDown, scan::kB, {scan::kB, 'b'}));
  platform::KeyboardEvent(scan::kC, false, true);
  EXPECT_EQ(platform::TakeEvent(), key_event(EventType::kKeyDown, scan::kC, {scan::kC, 'c'}));
  EXPECT_EQ(platform::TakeKey(), (Key{scan::kC, 'c'}));
}

TEST(EventQueue, MotionFollowingMotionIsOneEventButAButtonInBetweenKeepsBoth) {
  platform::SetMousePresent(true);
  // Each step differs from the one before, so all thousand are real moves. They fold into one
  // waiting event that holds the last position, 1000 % 640 = 360 and 1000 % 480 = 40.
  for (int k = 1; k <= 1000; ++k) platform::MouseMoved(k % 640, k % 480);
  platform::MouseMoved(1000 % 640, 1000 % 480);  // no move: no event
  // The driver numbers the right button 1, while events name it by its mask, kRightButton. The
  // press ends the run of motion: the moves after it must not be folded into the motion before it,
  // or the press would seem to come after a move that followed it.
  platform::MouseButton(1, true);
  platform::MouseMoved(5, 6);
  platform::MouseMoved(7, 8);
  const std::vector<Event> expected = {
      mouse_event(EventType::kMouseMotion, 1000 % 640, 1000 % 480, 0, 0),
      mouse_event(EventType::kMouseButtonDown, 1000 % 640, 1000 % 480, platform::kRightButton, platform::kRightButton),
      mouse_event(EventType::kMouseMotion, 7, 8, 0, platform::kRightButton),
  };
  EXPECT_EQ(take_all(), expected);
  // A zero count shows that the moves were merged, not lost to a full queue.
  EXPECT_EQ(platform::DroppedEvents(), 0u);
  platform::SetMousePresent(false);
}

// Releases are pushed directly because they are not merged as motion is, so each one takes a place
// of its own. PushEvent's result tells whether the event was stored: true for the first
// kEventQueueSize calls, false for the five after them.
TEST(EventQueue, HoldsItsSizeThenDropsAndCountsTheRest) {
  constexpr int kMore = 5;
  for (int k = 0; k < platform::kEventQueueSize + kMore; ++k)
    EXPECT_EQ(platform::PushEvent({.type = EventType::kKeyUp, .scan = static_cast<uint8_t>(k % 128)}),
              k < platform::kEventQueueSize)
        << "event " << k;
  EXPECT_EQ(platform::DroppedEvents(), uint32_t{kMore});
  // Reading the count also clears it, so a caller that wants a total has to add up the answers.
  EXPECT_EQ(platform::DroppedEvents(), 0u) << "the count starts again";
  const std::vector<Event> events = take_all();
  ASSERT_EQ(events.size(), size_t{platform::kEventQueueSize}) << "the oldest are kept";
  // The scan codes run in step with the push order, wrapping at 128, so a lost, swapped or
  // overwritten event shows up as a wrong code at its index.
  for (size_t k = 0; k < events.size(); ++k) EXPECT_EQ(events[k].scan, k % 128) << "event " << k;
  EXPECT_TRUE(platform::PushEvent({.type = EventType::kFocusGained})) << "room again";
}

// Only keys known to be held can be released. The stray Left Shift release leaves no event, and it
// must not disturb the flags of B, whose press has none set.
TEST(EventQueue, TheReleaseOfAKeyNotHeldIsNoEvent) {
  platform::KeyboardEvent(scan::kLeftShift, false, false);  // pressed before the window had the keyboard
  platform::KeyboardEvent(scan::kB, false, true);
  platform::KeyboardEvent(scan::kB, false, false);
  const std::vector<Event> expected = {key_event(EventType::kKeyDown, scan::kB, {scan::kB, 'b'}),
                                       key_event(EventType::kKeyUp, scan::kB)};
  EXPECT_EQ(take_all(), expected);
}

TEST(EventQueue, LosingTheKeyboardLetsGoOfEveryHeldKey) {
  platform::KeyboardEvent(scan::kControl, false, true);
  platform::KeyboardEvent(scan::kQ, false, true);
  // The presses are taken first so that what follows holds only the releases made by
  // ReleaseAllKeys.
  static_cast<void>(take_all());
  platform::ReleaseAllKeys();
  // The keys are let go one at a time, each with the flags that remain. Q goes while Ctrl is still
  // down and so carries kControl; Ctrl's own release comes after it with no flags.
  const std::vector<Event> expected = {key_event(EventType::kKeyUp, scan::kQ, platform::kNoKey, shift::kControl),
                                       key_event(EventType::kKeyUp, scan::kControl)};
  EXPECT_EQ(take_all(), expected);
}

// The driver collects wheel steps from the start but puts them in BH only after the program has
// called function 0011h. Each assignment inside a call replaces the whole register set, so nothing
// from the previous answer lingers in a field the test did not name.
TEST(Int33, TheWheelOnceTheProgramAsksForIt) {
  platform::SetMousePresent(true);
  platform::Registers regs{.ax = 0x0000};
  platform::Int33(regs);
  // These three steps come before the program asks for the wheel. The report that follows hides
  // them without clearing them, which is why they are part of the sum further down.
  platform::MouseWheel(3);
  platform::Int33(regs = {.ax = 0x0003});
  EXPECT_EQ(regs.bx, 0) << "BH stays 0 for a program that did not ask for the wheel";
  platform::Int33(regs = {.ax = 0x0011});
  EXPECT_EQ(regs.ax, 0x574D);
  EXPECT_EQ(regs.cx, 1) << "a wheel";
  platform::MouseButton(0, true);
  platform::MouseWheel(2);
  platform::MouseWheel(-1);
  platform::Int33(regs = {.ax = 0x0003});
  // The steps add up to 4, giving 04h in BH, and the held left button gives 01h in BL. The next
  // call finds the steps cleared but the button still held, hence 0001h.
  EXPECT_EQ(regs.bx, 0x0401) << "the steps since the last report (3 + 2 - 1) in BH, the button in BL";
  platform::Int33(regs = {.ax = 0x0003});
  EXPECT_EQ(regs.bx, 0x0001) << "reported once";
  platform::MouseWheel(-1000);
  platform::Int33(regs = {.ax = 0x0003});
  // -1000 does not fit in BH and is held at -128, which is 80h. The excess is not carried over:
  // the next steps are reported as -7 alone.
  EXPECT_EQ(regs.bx >> 8, 0x80) << "kept to a signed byte";
  platform::MouseWheel(-7);
  platform::Int33(regs = {.ax = 0x0005, .bx = 0xFFFF});
  // Here the count fills all of BX instead of a byte: -7 in sixteen bits is 10000h - 7 = FFF9h.
  EXPECT_EQ(regs.bx, 0xFFF9) << "function 0005h with BX = FFFFh: the wheel's steps";
  platform::Int33(regs = {.ax = 0x0000});
  platform::MouseWheel(1);
  platform::Int33(regs = {.ax = 0x0003});
  EXPECT_EQ(regs.bx >> 8, 0) << "a reset stops the report until 0011h again";
  platform::SetMousePresent(false);
}

// Each press is over before the program calls the driver, so looking only at the buttons held now
// would miss all seven. Function 0005h answers from a count kept at the time of the press,
// together with where the last press was: k = 6 gives 6 and 12.
TEST(Int33, EveryPressIsCountedHoweverShort) {
  platform::SetMousePresent(true);
  platform::Registers regs{.ax = 0x0000};
  platform::Int33(regs);
  for (int k = 0; k < 7; ++k) {
    platform::MouseMoved(k, 2 * k);
    platform::MouseButton(0, true);
    platform::MouseButton(0, false);
  }
  platform::Int33(regs = {.ax = 0x0005, .bx = 0});
  EXPECT_EQ(regs.bx, 7);
  EXPECT_EQ(regs.cx, 6);
  EXPECT_EQ(regs.dx, 12);
  EXPECT_EQ(regs.ax, 0) << "none held now";
  platform::SetMousePresent(false);
}

// The same pad state is seen three ways: as queued events, through Gamepad, and through Int15's
// function 84h, where DX = 0 asks for the buttons and DX = 1 for the sticks.
TEST(Gamepads, StateEventsAndTheGamePort) {
  namespace pad = platform::pad;
  platform::Registers port{.ax = 0x8400, .dx = 0x0000};
  platform::Int15(port);
  EXPECT_NE(port.flags & platform::kCarryFlag, 0) << "no pad: no game port";
  EXPECT_FALSE(platform::Gamepad(0).connected);
  platform::GamepadConnected(0, true);
  platform::GamepadConnected(1, true);
  platform::GamepadButton(0, pad::kA, true);
  platform::GamepadButton(0, pad::kY, true);
  platform::GamepadButton(1, pad::kStart, true);
  platform::GamepadAxis(0, pad::kLeftX, -32768);
  // The first move of this axis is still the newest event waiting, so its value is overwritten
  // instead of a second event being queued. The right stick's move just below is another axis and
  // gets its own event.
  platform::GamepadAxis(0, pad::kLeftX, -100);  // replaces the move before
  platform::GamepadAxis(0, pad::kRightY, 32767);
  platform::GamepadButton(0, pad::kA, true);  // held already: nothing new
  platform::GamepadButton(2, pad::kA, true);  // no such pad
  const auto at = [](EventType type, uint8_t number, uint8_t control = 0, int16_t value = 0) {
    return Event{.type = type, .pad = number, .control = control, .value = value};
  };
  const std::vector<Event> expected = {
      at(EventType::kGamepadConnected, 0),
      at(EventType::kGamepadConnected, 1),
      at(EventType::kGamepadButtonDown, 0, pad::kA),
      at(EventType::kGamepadButtonDown, 0, pad::kY),
      at(EventType::kGamepadButtonDown, 1, pad::kStart),
      at(EventType::kGamepadAxis, 0, pad::kLeftX, -100),
      at(EventType::kGamepadAxis, 0, pad::kRightY, 32767),
  };
  EXPECT_EQ(take_all(), expected);
  const platform::GamepadState first = platform::Gamepad(0);
  EXPECT_EQ(first.buttons, 1u << pad::kA | 1u << pad::kY);
  EXPECT_EQ(first.axes[pad::kLeftX], -100);
  // The carry flag is set going in, so finding it clear proves that the call cleared it and not
  // that it was never touched.
  platform::Int15(port = {.ax = 0x8400, .dx = 0x0000, .flags = platform::kCarryFlag});
  EXPECT_EQ(port.flags & platform::kCarryFlag, 0);
  // The four buttons are bits 4 to 7, all set when nothing is pressed: F0h less 10h for A and 80h
  // for Y leaves 60h.
  EXPECT_EQ(port.ax & 0xFF, 0x60) << "A (bit 4) and Y (bit 7) read 0 while pressed";
  // The axes' range of -32768 to 32767 becomes 0 to 255. For example (-100 + 32768) / 256 is 127
  // with the fraction dropped, an axis at rest gives 128, and 32767 gives 255.
  platform::Int15(port = {.ax = 0x8400, .dx = 0x0001});
  EXPECT_EQ(port.ax, 127) << "the left stick a little left of the middle";
  EXPECT_EQ(port.bx, 128);
  EXPECT_EQ(port.cx, 128);
  EXPECT_EQ(port.dx, 255) << "the right stick all the way down";
  // Unplugging a pad first undoes what it held, so a program that tracks events is not left with a
  // stuck button: releases for A and Y, a zero for each axis that was off centre, then the
  // disconnection. Axes already at zero give no event, and pad 1 is left alone.
  platform::GamepadConnected(0, false);
  const std::vector<Event> gone = {
      at(EventType::kGamepadButtonUp, 0, pad::kA),  at(EventType::kGamepadButtonUp, 0, pad::kY),
      at(EventType::kGamepadAxis, 0, pad::kLeftX),  at(EventType::kGamepadAxis, 0, pad::kRightY),
      at(EventType::kGamepadDisconnected, 0),
  };
  EXPECT_EQ(take_all(), gone);
  EXPECT_EQ(platform::Gamepad(0), platform::GamepadState{});
  EXPECT_TRUE(platform::Gamepad(1).connected);
  EXPECT_FALSE(platform::Gamepad(4).connected);
}

// A display whose events the test scripts: each round of HandleEvents runs
// the next step (none left: it sleeps the timeout it was given, as a
// display with nothing to deliver would), and the timeouts are kept.
class ScriptedDisplay final : public platform::EventSource {
 public:
  explicit ScriptedDisplay(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    // The source that was registered before is kept, not owned, and the destructor puts it back.
    // Displays made in one scope must therefore end in the reverse order of their creation, or a
    // pointer to a destroyed one would be registered again.
    previous_ = platform::SetEventSource(this);
  }
  ~ScriptedDisplay() override { platform::SetEventSource(previous_); }

  void HandleEvents(platform::WaitClock::duration timeout) override {
    // A zero timeout is a poll and is not recorded, so waits lists only the rounds that were
    // allowed to sleep.
    if (timeout > platform::WaitClock::duration::zero()) waits.push_back(timeout);
    if (next_ < steps_.size()) {
      // The index moves on before the step runs. A step returns at once whatever the timeout, like
      // a display woken early, so the caller has to cope with a round that brought no event.
      steps_[next_++]();
      return;
    }
    // The whole timeout, however the system's sleep rounds (Windows's to
    // whole milliseconds, down).
    const platform::WaitClock::time_point until = platform::WaitClock::now() + timeout;
    for (auto now = platform::WaitClock::now(); now < until; now = platform::WaitClock::now())
      std::this_thread::sleep_for(until - now);
  }
  // Always true, even with no steps left: a wait without a limit must treat this display as
  // something that may still deliver.
  [[nodiscard]] bool HasEvents() const override { return true; }

  std::vector<platform::WaitClock::duration> waits;

 private:
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  platform::EventSource* previous_ = nullptr;
};

// Standard input empty and found at its end (on Windows a thread of its own
// finds that), so that only the display can give events.
void standard_input_at_its_end() {
  FeedStandardInput("", true);
  // This has to run before a ScriptedDisplay exists, or the endless wait would go through the
  // display and use up its steps. A failed ASSERT leaves only this helper; the test that called it
  // carries on.
  ASSERT_EQ(platform::WaitEvent(-1), std::nullopt) << "without a display nothing can come";
}

TEST(WaitEvent, WaitsThroughTheDisplayUntilAnEventComes) {
  standard_input_at_its_end();
  const auto nothing = [] {};
  // Three empty rounds come before the key, so WaitEvent must go back to waiting after a round
  // that brought nothing. PollEvent may use up one of them and still finds no event.
  ScriptedDisplay display({nothing, nothing, nothing, [] { platform::KeyboardEvent(scan::kX, false, true); }});
  EXPECT_EQ(platform::PollEvent(), std::nullopt) << "PollEvent does not wait";
  EXPECT_TRUE(display.waits.empty());
  const std::optional<Event> event = platform::WaitEvent(-1);
  EXPECT_EQ(event, key_event(EventType::kKeyDown, scan::kX, {scan::kX, 'x'}));
  // Standard input at its end: the wait is the display's alone, handed the
  // whole of what is left, not a slice at a time.
  ASSERT_FALSE(display.waits.empty());
  for (const auto wait : display.waits) EXPECT_GT(wait, std::chrono::hours(24));
}

TEST(WaitEvent, TheTimeoutPassesInOneSleepOfTheDisplay) {
  standard_input_at_its_end();
  ScriptedDisplay display({});
  const auto start = platform::WaitClock::now();
  EXPECT_EQ(platform::WaitEvent(30), std::nullopt);
  EXPECT_GE(platform::WaitClock::now() - start, std::chrono::milliseconds(30));
  // HandleEvents sleeps out its full timeout when no step is left. Were it to return a little
  // early, WaitEvent would need another round for the remainder and this count would be 2.
  EXPECT_EQ(display.waits.size(), 1u) << "one sleep, no polling";
}

TEST(WaitEvent, ACloseRequestIsAnEventForAProgramThatHandlesClosing) {
  standard_input_at_its_end();
  // The program declares that it handles closing before the request arrives; the request then
  // reaches WaitEvent as an ordinary event in the second round.
  platform::HandleWindowClose();
  ScriptedDisplay display({[] {}, [] { platform::RequestClose(); }});
  EXPECT_EQ(platform::WaitEvent(-1), Event{.type = EventType::kCloseRequest});
}

TEST(WaitEvent, WithoutADisplayAndWithStandardInputAtItsEndNothingCanComeSoItReturns) {
  FeedStandardInput("", true);
  EXPECT_EQ(platform::WaitEvent(-1), std::nullopt);
}

// Standard input reports only that a key was typed, so a release is made up directly after each
// press. Unlike a grey key from the keyboard, the Up decoded here has its extended flag off,
// though its character is still E0h.
TEST(WaitEvent, KeysFromStandardInputGoDownAndUpAndIntoTheKeyBufferToo) {
  FeedStandardInput("q\x1b[A", true);
  const std::vector<Event> expected = {
      key_event(EventType::kKeyDown, scan::kQ, {scan::kQ, 'q'}), key_event(EventType::kKeyUp, scan::kQ),
      key_event(EventType::kKeyDown, scan::kUp, {scan::kUp, 0xE0}), key_event(EventType::kKeyUp, scan::kUp)};
  std::vector<Event> events;
  while (const std::optional<Event> event = platform::WaitEvent(-1)) events.push_back(*event);
  EXPECT_EQ(events, expected);
  // WaitEvent took only the events. The same keys stayed in the BIOS buffer, so ReadKey finds
  // both, and then kNoKey because the input has ended.
  EXPECT_EQ(platform::ReadKey(), (Key{scan::kQ, 'q'})) << "ReadKey reads the same keys";
  EXPECT_EQ(platform::ReadKey(), (Key{scan::kUp, 0xE0}));
  EXPECT_EQ(platform::ReadKey(), platform::kNoKey);
}

TEST(WaitEvent, ALongRedirectedInputIsReadAsTheEventsAreTakenAndNoneIsDropped) {
  constexpr size_t kKeys = 1000;  // two events each, far more than the queue holds
  FeedStandardInputFromMemory(std::string(kKeys, 'k'));
  size_t downs = 0;
  size_t ups = 0;
  // A thousand characters make two thousand events. Input is read only as the queue is emptied, so
  // the loop sees every press and release and the dropped count stays at zero.
  while (const std::optional<Event> event = platform::WaitEvent(-1)) {
    if (event->type == EventType::kKeyDown && event->key == Key{scan::kK, 'k'}) ++downs;
    if (event->type == EventType::kKeyUp && event->scan == scan::kK) ++ups;
  }
  EXPECT_EQ(downs, kKeys);
  EXPECT_EQ(ups, kKeys);
  EXPECT_EQ(platform::DroppedEvents(), 0u);
}

// The reverse direction: ReadKey does the reading here, and the press and release it caused are
// still in the queue for PollEvent afterwards.
TEST(WaitEvent, KeysThatReadKeyTakesFromStandardInputAreEventsToo) {
  FeedStandardInput("z", true);
  EXPECT_EQ(platform::ReadKey(), (Key{scan::kZ, 'z'}));
  EXPECT_EQ(platform::PollEvent(), key_event(EventType::kKeyDown, scan::kZ, {scan::kZ, 'z'}));
  EXPECT_EQ(platform::PollEvent(), key_event(EventType::kKeyUp, scan::kZ));
}

}  // namespace
