// Record and replay (docs/record-replay.md): the one seam that everything
// the program gets from outside passes through, so that a run can be
// written down (RASTER_RECORD=FILE) and played again exactly
// (RASTER_REPLAY=FILE, RASTER_REPLAY_SPEED).
//
// What passes: every read of the machine's clock (MachineNow: the wait,
// Milliseconds, the retrace port, the timer's count, the date and time of
// day), every answer of standard input (standard_streams.h), whether the
// display can deliver events, and every input the display reports (each of
// the display's-side functions opens an InputGate first). Recording writes
// one line for each; a replay answers each from its line and ignores the
// host's inputs, and a read that the file does not have where the program
// asks for it ends the program with kReplayDiverged.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"
#include "platform/record_file.h"
#include "platform/standard_streams.h"

namespace platform {

// Exit codes of a replay: the program asked for what the file does not have
// at that point; the record file could not be read, written, or parsed.
inline constexpr int kReplayDiverged = 90;
inline constexpr int kRecordFileError = 91;

enum class RecordMode { kOff, kRecord, kReplay, kReplayVirtual };

// The mode the settings ask for, decided (and the file opened or read) at
// the first call; a bad file or setting ends the program here.
[[nodiscard]] RecordMode CurrentRecordMode();

// The machine's time 0: the monotonic clock's reading as the program starts
// (when the first of the machine's clocks asks, while statics are made).
// Every clock of the machine counts from here.
[[nodiscard]] std::chrono::steady_clock::time_point MachineOrigin();

// A read of the machine's clock, of the kind the file names it (one of the
// IsClockRead kinds). Without recording or replay, the monotonic clock; in
// a virtual replay, the replay's time, one microsecond on from the last read.
[[nodiscard]] std::chrono::steady_clock::time_point MachineNow(RecordKind kind);

// The local date and time: without recording or replay the system's; else
// the file's date line plus the machine's time (a kDate read), so that a
// replay sees the day as the recording did.
[[nodiscard]] LocalTime MachineLocalTime();

// True while recording: an input function may then take the time to say
// more of an input in its line's note.
[[nodiscard]] bool Recording();

// A yes-or-no question to the host that the file answers in a replay
// (kEvents).
[[nodiscard]] bool HostAnswer(RecordKind kind, bool host_answer);

// Opened by each of the display's-side input functions before it acts: it
// records the input, or, in a replay, lets only the file's inputs through.
// The inputs such a function reports in its turn pass without a line.
class InputGate {
 public:
  // note, when recording, is written after the line as a comment.
  InputGate(RecordKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, std::string_view note = {});
  ~InputGate();
  InputGate(const InputGate&) = delete;
  InputGate& operator=(const InputGate&) = delete;
  [[nodiscard]] bool Open() const { return open_; }

 private:
  bool open_;
};

// In a replay: gives the file's inputs that come next (strict) or whose
// time has come (virtual), through the display's-side functions.
void GiveReplayedInputs();

// The virtual replay's clock, for its wait (wait.cpp): the time of the
// next input it has to give (and of the next piece of standard input, with
// with_standard_input), the machine's time, and moving that on (never back).
[[nodiscard]] std::optional<int64_t> NextReplayedTime(bool with_standard_input);
[[nodiscard]] int64_t ReplayTime();
void SetReplayTime(int64_t micros);
// True when the virtual replay's standard input has a piece due, or none left.
[[nodiscard]] bool VirtualStandardInputReady();
// Ends a replay that cannot give what the program waits for.
[[noreturn]] void ReplayStarved(const std::string& asked);

// The host's own answers, which the seam wraps (posix/ and
// win32/standard_streams.cpp).
[[nodiscard]] bool HostStandardInputReady(int timeout_ms);
ReadResult HostReadStandardInputInto(char* room, size_t size, size_t& got);
[[nodiscard]] std::optional<bool> HostStandardInputBytesWaiting(bool& ended);

}  // namespace platform
