// The emulated PC speaker. Channel 2's count arrives as two bytes after its
// control word; the wave (re)starts when the whole count is in or when the
// gate rises, at the tick of that write, so that the level at any later tick
// follows from the state alone (Timer2Output).
#include "platform/speaker.h"

#include "platform/bios_clock.h"
#include "platform/record.h"
#include "platform/wait.h"

namespace platform {
namespace {

SpeakerState speaker;
uint8_t port61 = 0;
bool expect_high_byte = false;
uint8_t low_byte = 0;
SpeakerObserver* observer = nullptr;
TickSource tick_source = nullptr;

void changed(int64_t tick) {
  if (observer != nullptr) observer->SpeakerChanged(tick, speaker);
}

void write_count_byte(uint8_t value) {
  if (!expect_high_byte) {
    low_byte = value;
    expect_high_byte = true;
    return;
  }
  expect_high_byte = false;
  const uint32_t count = uint32_t{value} << 8 | low_byte;
  const int64_t tick = TimerTicksNow();
  speaker.count = count == 0 ? 65'536 : count;
  speaker.start = tick;
  changed(tick);
}

void write_system_control(uint8_t value) {
  const int64_t tick = TimerTicksNow();
  const bool gate = (value & kTimer2GateBit) != 0;
  const bool data = (value & kSpeakerDataBit) != 0;
  port61 = value;
  if (gate == speaker.gate && data == speaker.data) return;
  if (gate && !speaker.gate) speaker.start = tick;
  speaker.gate = gate;
  speaker.data = data;
  changed(tick);
}

}  // namespace

void OutPortB(uint16_t port, uint8_t value) {
  if (port == kTimerControlPort) {
    // Channel 2's control word starts a new count; the others are not emulated.
    if ((value & 0xC0) == 0x80) expect_high_byte = false;
  } else if (port == kTimer2Port) {
    write_count_byte(value);
  } else if (port == kSystemControlPort) {
    write_system_control(value);
  }
}

uint8_t InPortB(uint16_t port) {
  if (port != kSystemControlPort) return 0;
  const bool high = Timer2Output(speaker, TimerTicksNow());
  return static_cast<uint8_t>((port61 & ~kTimer2OutputBit) | (high ? kTimer2OutputBit : 0));
}

int64_t TimerTicksNow() {
  if (tick_source != nullptr) return tick_source();
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(MachineNow(RecordKind::kTimer) - MachineOrigin()).count();
  // ticks = nanoseconds * 1,193,182 / 10^9, in parts that fit 64 bits.
  constexpr int64_t kNano = 1'000'000'000;
  return since / kNano * kTimerHz + since % kNano * kTimerHz / kNano;
}

TickSource SetTickSource(TickSource source) {
  const TickSource previous = tick_source;
  tick_source = source;
  return previous;
}

SpeakerState CurrentSpeaker() { return speaker; }

bool Timer2Output(const SpeakerState& state, int64_t tick) {
  // A gate held low keeps a mode 3 output high; a count of 1 never toggles.
  if (!state.gate || state.count < 2 || tick < state.start) return true;
  const int64_t phase = (tick - state.start) % state.count;
  return phase < (state.count + 1) / 2;
}

SpeakerObserver* SetSpeakerObserver(SpeakerObserver* new_observer) {
  SpeakerObserver* const previous = observer;
  observer = new_observer;
  return previous;
}

}  // namespace platform
