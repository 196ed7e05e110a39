// Input and time for interactive programs: the event queue (PollEvent,
// WaitEvent), keys (ReadKey, KeyAvailable, KeyDown, ShiftState and the scan
// codes of <raster/keys.h>), the mouse, the window's close button, gamepads,
// and time (Milliseconds, Delay).
//
// Two views of the same input. Everything the user does goes into the event
// queue, in order: each key going down and up, each mouse button going down
// and up with where the pointer was at that moment, the pointer's motion,
// the wheel, the window's close button and its focus, and the gamepads'
// buttons and axes. A key press that types a key (<raster/keys.h>) also goes
// into the BIOS key buffer of 15 keys that ReadKey, KeyAvailable, ReadLine
// and interrupt 16h read, as the PC's keyboard handler put it there. The two
// are taken apart: taking an event leaves the key in the buffer, and reading
// a key leaves its events in the queue. A program uses the one that suits
// it; the one it does not read fills and then drops what comes, which costs
// nothing else. A key from standard input (which says which key was typed,
// not when it went down and up) is a kKeyDown and a kKeyUp at once, with the
// BIOS key's scan code and no shift flags; standard input is read a key at a
// time as the events are taken. A key that was held as the window got the
// keyboard was pressed for another window: it is no press, in either view.

// Keys come from the display (the window's keyboard, or the terminal that
// shows the screen, RASTER_DISPLAY=terminal) and from standard input: a
// terminal's keys, decoded from their escape sequences, or a redirected
// input's bytes read the same way. Every call that waits or looks
// handles the display's events meanwhile, so the window stays responsive.
//
// On a terminal, the first call that reads or looks for keys turns off its
// line editing and echo (Ctrl-C still interrupts), until the program reads a
// line (<raster/console.h>) or ends. The modes come back however it ends:
// normally, by a run-time error, or by SIGINT, SIGTERM, SIGHUP or SIGQUIT; at
// the end, keys typed and not read are thrown away rather than left for the
// shell. Stopped by Ctrl-Z, the program gives the shell the modes back, and
// takes key mode again once continued in the foreground. While the terminal
// shows the screen it stays in key mode, ReadLine included. There is no
// table of held keys in a terminal, and a mouse only in one that shows the
// screen.
#pragma once

#include <cstdint>
#include <optional>

#include <raster/keys.h>

namespace services {

// --- The event queue ---

enum class EventType : uint8_t {
  kKeyDown,             // a key went down, or repeats while held (repeat)
  kKeyUp,               // a key was let go, or the window lost the keyboard while it was held
  kMouseButtonDown,     // button, at x, y
  kMouseButtonUp,       // button, at x, y
  kMouseMotion,         // the pointer moved to x, y
  kMouseWheel,          // wheel steps, at x, y
  kCloseRequest,        // the close button (a page: left, or hidden), seen by a program that handles closing
  kFocusGained,         // the window got the keyboard
  kFocusLost,           // the window lost the keyboard (its held keys come up first)
  kGamepadConnected,    // pad
  kGamepadDisconnected, // pad (its held buttons and moved axes go back first)
  kGamepadButtonDown,   // pad, control (the button, pad::kA ...)
  kGamepadButtonUp,     // pad, control
  kGamepadAxis,         // pad, control (the axis, pad::kLeftX ...), value
};

// One thing the user did. Only the fields that its type names mean anything;
// the others are 0.
struct Event {
  EventType type = EventType::kKeyDown;
  // Keys: the set-1 make code of the key (what KeyDown takes), extended for
  // the E0-prefixed keys of the enhanced keyboard (the grey arrows and the
  // keys above them, the right Ctrl and Alt, the keypad's Enter and /), the
  // key that the press put into the BIOS buffer (kNoKey for a press that
  // types none, and for every release), the shift flags (<raster/keys.h>,
  // shift::) once the key went down or up, and repeat for a press of a key
  // already held (the keyboard's typematic repeat).
  uint8_t scan = 0;
  bool extended = false;
  Key key = kNoKey;
  uint8_t shift = 0;
  bool repeat = false;
  // The mouse: where the pointer is, in the driver's coordinates (Mouse()),
  // the button that went down or up (kLeftButton, kRightButton or
  // kMiddleButton), the buttons held once it did, and the wheel's steps,
  // positive towards the user (scrolling down), negative away.
  int32_t x = 0;
  int32_t y = 0;
  uint8_t button = 0;
  uint8_t buttons = 0;
  int32_t wheel = 0;
  // Gamepads: the pad's number (0 to 3), its button or axis, and the axis's value.
  uint8_t pad = 0;
  uint8_t control = 0;
  int16_t value = 0;
  friend bool operator==(const Event&, const Event&) = default;
};

// The queue holds this many events; an event that comes while it is full is
// dropped, and counted (DroppedEvents). Motion that follows motion with the
// same buttons held updates the queued event instead of adding one, and so
// does a pad's axis moving again right after its last move, so a moving
// pointer or stick alone does not fill the queue.
inline constexpr int kEventQueueSize = 256;

// Takes the oldest event, after handling what the display has delivered;
// nothing when none waits. Never waits.
[[nodiscard]] std::optional<Event> PollEvent();
// Takes the oldest event, waiting up to timeout_ms milliseconds for one
// (0: as PollEvent; a negative timeout waits as long as it takes). Nothing
// when the time ran out, and at once when no event can come any more (no
// display with events, and standard input at its end). The wait sleeps
// until input comes, in one wait for all of it: the SDL window (on X and on
// Wayland) in one poll of the display server's connection, standard input
// and its gamepads' device files; the Windows window in one
// MsgWaitForMultipleObjects of its messages and standard input; a web page
// until its keys, pointer, text field or a pad's coming wake it; a program
// without a window in one poll of standard input. It looks again every
// 10 ms only for what cannot wake it: a pad connected to the Windows window
// (XInput) or to a web page (the Gamepad API), a pad whose device file the
// SDL window cannot open, and a line being typed into a Windows console.
[[nodiscard]] std::optional<Event> WaitEvent(int32_t timeout_ms);
// How many events the queue dropped, full, since the last call; counts from
// 0 again.
[[nodiscard]] uint32_t DroppedEvents();

// --- The BIOS keyboard services ---

// Waits for a key and takes it. kNoKey when none can come any more:
// standard input at its end with no window to type into, or the window
// closed by a program that handles closing (HandleWindowClose).
[[nodiscard]] Key ReadKey();
// True when a key waits (ReadKey would return at once); takes none.
[[nodiscard]] bool KeyAvailable();
// False once no key can come any more: none is queued, there is no window
// to type into, and standard input was found at its end. A program that
// polls with KeyAvailable ends its loop on it, where ReadKey would return
// kNoKey.
[[nodiscard]] bool KeysCanCome();
// True while the key with set-1 code scan is held down in the window.
[[nodiscard]] bool KeyDown(uint8_t scan);
// The BIOS shift flags (<raster/keys.h>, shift::).
[[nodiscard]] uint8_t ShiftState();

// DOS's check of standard input (interrupt 21h AH = 0Bh), as KeyPressed
// asks it: true when a key waits in the window or the terminal, or when a
// redirected standard input is not at its end; false at its end. Reads
// nothing that a later read would miss.
[[nodiscard]] bool KeyWaiting();

// The program handles the window's close button itself: closing then makes
// WindowCloseRequested true, ReadLine return the end of input and ReadKey
// kNoKey, and queues a kCloseRequest event, instead of ending the program.
void HandleWindowClose();
[[nodiscard]] bool WindowCloseRequested();

// The mouse, as DOS programs had it through its driver: the position over
// the picture in screen pixels (0 to 639, 0 to 479) and the buttons held. A
// display without a pointer (headless, or a terminal that does not show the
// screen or whose input is redirected) has no mouse; in a terminal that
// shows it, a cell stands for the pixel at the centre of its picture pixels.
// What is held now misses a click that came and went between two looks: the
// event queue has every click, and so do the driver's press counts
// (interrupt 33h, AX = 0005h).
inline constexpr uint8_t kLeftButton = 0x01;
inline constexpr uint8_t kRightButton = 0x02;
inline constexpr uint8_t kMiddleButton = 0x04;

struct MouseState {
  int32_t x = 0;        // column, within the driver's horizontal range
  int32_t y = 0;        // row, within its vertical range
  uint8_t buttons = 0;  // the buttons held, kLeftButton | ...
  friend bool operator==(const MouseState&, const MouseState&) = default;
};

// Resets the mouse driver (its range, the cursor hidden); false where there
// is no mouse.
bool ResetMouse();
// Shows the mouse cursor over the picture.
void ShowMouseCursor();
// Where the pointer is and which buttons are held.
[[nodiscard]] MouseState Mouse();

// Gamepads: up to kMaxGamepads pads, each in one standard layout (that of the
// common console pads): its buttons and its six axes. The SDL window's pads
// are SDL's game controllers, numbered from 0 as they come (a pad keeps its
// number until it goes; the next takes the lowest free one); the Windows
// window's are XInput's, by XInput's user index; a page's are the Gamepad
// API's in its standard mapping, by its index. None headless or in a
// terminal.
inline constexpr int kMaxGamepads = 4;
namespace pad {
// Buttons: bit 1 << button of GamepadState::buttons, and Event::control.
inline constexpr uint8_t kA = 0, kB = 1, kX = 2, kY = 3;  // the face buttons: bottom, right, left, top
inline constexpr uint8_t kBack = 4, kGuide = 5, kStart = 6;
inline constexpr uint8_t kLeftStick = 7, kRightStick = 8;  // the sticks pressed in
inline constexpr uint8_t kLeftShoulder = 9, kRightShoulder = 10;
inline constexpr uint8_t kUp = 11, kDown = 12, kLeft = 13, kRight = 14;  // the direction pad
inline constexpr int kButtonCount = 15;
// Axes: GamepadState::axes[axis], and Event::control. The sticks go from
// -32768 to 32767 (left and up negative, 0 at rest), the triggers from 0
// (let go) to 32767.
inline constexpr uint8_t kLeftX = 0, kLeftY = 1, kRightX = 2, kRightY = 3;
inline constexpr uint8_t kLeftTrigger = 4, kRightTrigger = 5;
inline constexpr int kAxisCount = 6;
}  // namespace pad

struct GamepadState {
  bool connected = false;
  uint16_t buttons = 0;  // 1 << pad::kA | ...: the buttons held
  int16_t axes[pad::kAxisCount] = {};
  friend bool operator==(const GamepadState&, const GamepadState&) = default;
};

// The state of pad number (0 to kMaxGamepads - 1) now; not connected for
// other numbers.
[[nodiscard]] GamepadState Gamepad(int number);

// Milliseconds on a monotonic clock since the program started.
[[nodiscard]] int64_t Milliseconds();

// Sleeps ms milliseconds (nothing for 0 or less), handling the display's
// events meanwhile.
void Delay(int32_t ms);

}  // namespace services
