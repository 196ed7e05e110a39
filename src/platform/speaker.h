// The emulated PC speaker: channel 2 of the programmable interval timer
// (an 8254 clocked at 1,193,182 Hz) and the speaker bits of port 61h.
//
// Like the adapter it is a device and nothing more: it keeps the timer's
// count and the port's bits, stamps every change with the emulated machine's
// time in timer ticks (the clock that Milliseconds and the retrace follow),
// and tells its one observer, the sound layer, which makes it heard.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace platform {

constexpr int64_t kTimerHz = 1'193'182;        // the timer's input clock
constexpr uint16_t kTimer2Port = 0x42;         // PIT channel 2 count (low byte, then high byte)
constexpr uint16_t kTimerControlPort = 0x43;   // PIT mode/command register
constexpr uint16_t kSystemControlPort = 0x61;  // keyboard controller port B
constexpr uint8_t kTimer2GateBit = 0x01;       // bit 0: channel 2 gate (counting on)
constexpr uint8_t kSpeakerDataBit = 0x02;      // bit 1: speaker data (channel 2's output let through)
constexpr uint8_t kTimer2OutputBit = 0x20;     // bit 5 (read): channel 2's output level
constexpr uint8_t kTimer2Square = 0xB6;        // control word: channel 2, low then high byte, mode 3, binary

// What the speaker does from a tick on. count is channel 2's count, 2 to
// 65,536 (a written 0 counts 65,536; a written 1 keeps the output high), and
// start the tick at which its square wave began: a mode 3 wave starts high,
// stays high for (count + 1) / 2 ticks and low for count / 2 ticks.
struct SpeakerState {
  bool gate = false;    // port 61h bit 0
  bool data = false;    // port 61h bit 1
  uint32_t count = 65'536;
  int64_t start = 0;    // tick the wave (re)started: the gate rising or a new count
  friend bool operator==(const SpeakerState&, const SpeakerState&) = default;
};

// Byte writes to the speaker's ports: 43h takes channel 2's control word
// (only B6h, mode 3 with the count as low byte then high byte, is
// emulated; other channels' words are ignored), 42h the count's bytes in
// that order, 61h the gate and data bits (its other bits are kept and read
// back). Other ports are ignored.
void OutPortB(uint16_t port, uint8_t value);

// Byte reads: 61h gives the bits last written with bit 5 showing channel
// 2's output now; other ports read as 0.
[[nodiscard]] uint8_t InPortB(uint16_t port);

// The emulated machine's time in timer ticks since the program started:
// the monotonic clock of Milliseconds, read through the tick source.
[[nodiscard]] int64_t TimerTicksNow();

using TickSource = int64_t (*)();
// Makes TimerTicksNow read source instead of the monotonic clock (null for
// that clock again); returns the previous source. Tests script time here.
TickSource SetTickSource(TickSource source);

// --- Looking at the device ---

[[nodiscard]] SpeakerState CurrentSpeaker();

// Channel 2's output level at tick (true: high) for a state.
[[nodiscard]] bool Timer2Output(const SpeakerState& state, int64_t tick);

class SpeakerObserver {
 public:
  virtual ~SpeakerObserver() = default;
  // The speaker's state changed at tick (right after the port write).
  virtual void SpeakerChanged(int64_t tick, const SpeakerState& state) = 0;
};

// The one observer (null: none); returns the previous one.
SpeakerObserver* SetSpeakerObserver(SpeakerObserver* observer);

}  // namespace platform
