// The record file of RASTER_RECORD and RASTER_REPLAY (docs/record-replay.md):
// a header line, then one line for each input the program received and each
// read of the machine's clock or standard input, in the order they happened.
//
//   raster-record 1 [virtual]
//   date 2027-01-03 02:23:17.123456      (optional; the local time at 0)
//   # a comment; blank lines and "# ..." after a line are ignored too
//   1250300 key down 1c                  (time in microseconds, then what)
//
// This file only reads and writes lines; record.h plays them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kRecordMagic = "raster-record";
inline constexpr int kRecordVersion = 1;
// Times and arguments above this are refused: 10^15 microseconds is 31 years.
inline constexpr int64_t kRecordTimeLimit = 1'000'000'000'000'000;
// The longest line a record file may have, in bytes.
inline constexpr size_t kRecordLineLimit = 65536;

enum class RecordKind : uint8_t {
  // Reads of the machine's clock: the time is what the read gave.
  kMilliseconds,  // "clock": Milliseconds
  kWait,          // "wait": the one wait looking at the time
  kRetrace,       // "retrace": the status port's retrace bit
  kTimer,         // "timer": the PIT's count (port 61h, the speaker)
  kDate,          // "date": the local date and time (BIOS ticks, the stopwatch)
  // Reads of what the host has: a = the answer.
  kEvents,   // "events 0|1": whether the display can deliver events
  kReady,    // "ready 0|1": standard input readable
  kWaiting,  // "waiting no|yes|end|unknown": bytes waiting on standard input
  kRead,     // "read \"bytes\"" | "read none" | "read end": a read of it
  // Inputs, from the display: the replay gives them in their place.
  kKey,           // "key down|up|repeat [e0] CODE": a = code, b = 0 up, 1 down, 2 repeat, c = extended
  kLocks,         // "locks CAPS NUM SCROLL", each 0 or 1: a, b, c
  kReleaseAll,    // "release-all": the display lost the keyboard
  kTyped,         // "typed SCAN CHAR": a key the terminal display queued
  kMousePresent,  // "mouse present 0|1"
  kMouseMove,     // "mouse move X Y"
  kMouseButton,   // "mouse down|up BUTTON": a = button, b = down
  kWheel,         // "wheel STEPS"
  kPadConnect,    // "pad connect|disconnect N": a = pad, b = connected
  kPadButton,     // "pad down|up N BUTTON": a = pad, b = button, c = down
  kPadAxis,       // "pad axis N AXIS VALUE": a, b, c
  kClose,         // "close": the close button
  kFocus,         // "focus gained|lost": a = gained
  // Only in virtual files: a piece of standard input, given once the
  // machine's time reaches it.
  kStdin,  // "stdin \"bytes\""
};

// "waiting" answers, and "read" results, as numbers in RecordLine::a.
enum class WaitingAnswer : int32_t { kNo, kYes, kEnd, kUnknown };
enum class ReadAnswer : int32_t { kBytes, kNone, kEnd };

struct RecordLine {
  int64_t time = 0;  // microseconds of machine time since the program started
  RecordKind kind = RecordKind::kWait;
  int32_t a = 0, b = 0, c = 0;
  std::string bytes;  // kRead and kStdin
  friend bool operator==(const RecordLine&, const RecordLine&) = default;
};

// What the header and the date line say.
struct RecordHeader {
  bool virtual_clock = false;  // no clock lines: the replay keeps the time
  // The local date and time at machine time 0, as broken-down fields.
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0, microsecond = 0;
};

// True when the kind is a read of the clock, whose value is the line's time.
[[nodiscard]] bool IsClockRead(RecordKind kind);
// True when the kind is an input from the display.
[[nodiscard]] bool IsInput(RecordKind kind);
// The line's first word after the time ("clock", "key", ...).
[[nodiscard]] std::string_view KindWord(RecordKind kind);
// What the kind stands for, in words, for the messages of a replay.
[[nodiscard]] std::string_view KindMeaning(RecordKind kind);

// Parses the header line; an error message (without the line number) if it
// is not one this version reads.
[[nodiscard]] std::optional<std::string> ParseRecordHeader(std::string_view text, RecordHeader& header);
// Parses a "date" line into header.
[[nodiscard]] std::optional<std::string> ParseRecordDate(std::string_view text, RecordHeader& header);

// What one line of the file is.
enum class LineType { kNothing, kDate, kEvent };

// Parses one line after the header (no line end): a comment or blank line
// is kNothing, a date line fills header, an event line fills line. An error
// message (without the line number) when the line is none of these.
[[nodiscard]] std::optional<std::string> ParseRecordLine(std::string_view text, LineType& type, RecordLine& line,
                                                         RecordHeader& header);

// The text of a line as ParseRecordLine reads it back, without its end.
[[nodiscard]] std::string FormatRecordLine(const RecordLine& line);
[[nodiscard]] std::string FormatRecordHeader(const RecordHeader& header);
[[nodiscard]] std::string FormatRecordDate(const RecordHeader& header);

}  // namespace platform
