// The record file's lines: a table of good lines against what they say and
// how they are written back, and a table of bad ones against their errors.
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// Feeds literal text to the record line, date and header parsers and formatters, with no file
// opened. Good lines go round in a circle: parsed, compared with a RecordLine built by L,
// formatted, then parsed again. Bad lines are matched on part of their message, so the rest of the
// wording may change. The remaining tests cover lines that hold no event, dates, the length limit
// and the header line.
RecordLine L(int64_t time, RecordKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, std::string bytes = {}) {
  return {.time = time, .kind = kind, .a = a, .b = b, .c = c, .bytes = std::move(bytes)};
}

// One line parsed on its own.
struct Parsed {
  // Empty when the line was accepted; otherwise the message, so it must be tested before it is
  // dereferenced.
  std::optional<std::string> error;
  // Starts as kNothing while the good lines expect kEvent, so a parser that left the type unset
  // would be noticed.
  LineType type = LineType::kNothing;
  RecordLine line;
  RecordHeader header;
};

// The parser fills its results through references; a fresh Parsed for each call keeps one line's
// values from showing up in the next.
Parsed parse(std::string_view text) {
  Parsed parsed;
  parsed.error = ParseRecordLine(text, parsed.type, parsed.line, parsed.header);
  return parsed;
}

struct Good {
  std::string_view text;
  RecordLine line;
  std::string_view written;  // as FormatRecordLine writes it back; empty: text itself
};

// Fields left out of L are 0, which is itself a value: "7 ready 0" is a = 0. For a key, a is the
// code, b is 0 up, 1 down or 2 repeat, and c is 1 after e0, so "9 key up e0 4B" gives 0x4B, 0, 1.
// For a read, a is 0 with bytes, 1 for none and 2 for end. The string with \0 inside passes its
// length, 9, because it would otherwise be cut at the zero byte.
const Good kGood[] = {
    {"0 wait", L(0, RecordKind::kWait), ""},
    {"12 clock", L(12, RecordKind::kMilliseconds), ""},
    {"999999999999999 retrace", L(999'999'999'999'999, RecordKind::kRetrace), ""},
    {"5 timer", L(5, RecordKind::kTimer), ""},
    {"5 date", L(5, RecordKind::kDate), ""},
    {"7 events 1", L(7, RecordKind::kEvents, 1), ""},
    {"7 ready 0", L(7, RecordKind::kReady), ""},
    {"7 waiting end", L(7, RecordKind::kWaiting, 2), ""},
    {"7 waiting unknown", L(7, RecordKind::kWaiting, 3), ""},
    {"8 read \"ab\\n\\e[A\\x00\\\"\\\\\"", L(8, RecordKind::kRead, 0, 0, 0, std::string("ab\n\x1b[A\0\"\\", 9)), ""},
    {"8 read \"a#b\"", L(8, RecordKind::kRead, 0, 0, 0, "a#b"), "8 read \"a\\x23b\""},
    {"8 read none", L(8, RecordKind::kRead, 1), ""},
    {"8 read end", L(8, RecordKind::kRead, 2), ""},
    {"8 read \"\"", L(8, RecordKind::kRead), ""},
    {"9 key down 1c", L(9, RecordKind::kKey, 0x1C, 1), ""},
    {"9 key up e0 4B", L(9, RecordKind::kKey, 0x4B, 0, 1), "9 key up e0 4b"},
    {"9 key repeat 1e", L(9, RecordKind::kKey, 0x1E, 2), ""},
    {"10 locks 1 0 1", L(10, RecordKind::kLocks, 1, 0, 1), ""},
    {"10 release-all", L(10, RecordKind::kReleaseAll), ""},
    {"10 typed 48 e0", L(10, RecordKind::kTyped, 0x48, 0xE0), ""},
    {"11 mouse present 1", L(11, RecordKind::kMousePresent, 1), ""},
    {"11 mouse move -3 700", L(11, RecordKind::kMouseMove, -3, 700), ""},
    {"11 mouse down 2", L(11, RecordKind::kMouseButton, 2, 1), ""},
    {"11 mouse up 0", L(11, RecordKind::kMouseButton), ""},
    {"12 wheel -2", L(12, RecordKind::kWheel, -2), ""},
    {"13 pad connect 0", L(13, RecordKind::kPadConnect, 0, 1), ""},
    {"13 pad disconnect 3", L(13, RecordKind::kPadConnect, 3), ""},
    {"13 pad down 1 14", L(13, RecordKind::kPadButton, 1, 14, 1), ""},
    {"13 pad axis 0 5 -32768", L(13, RecordKind::kPadAxis, 0, 5, -32768), ""},
    {"14 close", L(14, RecordKind::kClose), ""},
    {"14 focus lost", L(14, RecordKind::kFocus), ""},
    {"14 focus gained", L(14, RecordKind::kFocus, 1), ""},
    {"15 stdin \"2\\r\\n\"", L(15, RecordKind::kStdin, 0, 0, 0, "2\r\n"), ""},
    // Blanks, tabs, a comment after the line, and a Windows line end.
    {"  16\tkey   down 01  # Esc\r", L(16, RecordKind::kKey, 1, 1), "16 key down 01"},
};

TEST(RecordFile, GoodLinesSayWhatTheyShouldAndAreWrittenBackTheSame) {
  for (const Good& good : kGood) {
    SCOPED_TRACE(good.text);
    const Parsed parsed = parse(good.text);
    // Stops the test at the first rejected line, since the comparisons below would only look at
    // default values.
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.type, LineType::kEvent);
    EXPECT_EQ(parsed.line, good.line) << FormatRecordLine(parsed.line);
    const std::string written = FormatRecordLine(parsed.line);
    EXPECT_EQ(written, good.written.empty() ? good.text : good.written);
    const Parsed again = parse(written);
    ASSERT_FALSE(again.error) << *again.error;
    // Matters most where the written text differs from the input: "a#b" is written as "a\x23b",
    // and reading that must give a#b again.
    EXPECT_EQ(again.line, parsed.line);
  }
}

struct Bad {
  std::string_view text;
  std::string_view error;  // a part of the message
};

// Several entries sit just past a limit: key code 80 after 7f, mouse button 3 after 2, events 2
// after 1. The 26-digit time does not fit in 64 bits, so it must be reported as too large and not
// wrap round to a time that looks valid.
const Bad kBad[] = {
    {"wait", "starts with its time in microseconds, not \"wait\""},
    {"-1 wait", "starts with its time in microseconds, not \"-1\""},
    {"1000000000000001 wait", "too large"},
    {"99999999999999999999999999 wait", "too large"},
    {"12", "a time and nothing that happened"},
    {"12 frobnicate", "\"frobnicate\" is no kind of line"},
    {"12 wait now", "\"TIME wait\""},
    {"12 key down", "\"TIME key down|up|repeat [e0] CODE\""},
    {"12 key sideways 1c", "\"sideways\" where up or down or repeat belongs"},
    {"12 key down 1g", "not a hexadecimal byte"},
    {"12 key down 80", "above 7f"},
    {"12 key down e1 4b", "\"e1\" where e0 or the code belongs"},
    {"12 mouse move 1", "\"TIME mouse move X Y\""},
    {"12 mouse move 1 9999999", "outside -1000000 to 1000000"},
    {"12 mouse down 3", "outside 0 to 2"},
    {"12 mouse", "a mouse line is"},
    {"12 pad axis 0 1 40000", "outside -32768 to 32767"},
    {"12 pad jump 0", "\"jump\" where connect"},
    {"12 events 2", "outside 0 to 1"},
    {"12 waiting maybe", "\"maybe\" where no or yes or end or unknown belongs"},
    {"12 read \"abc", "without its closing quote"},
    {"12 read \"a\\qb\"", "unknown escape \\q"},
    {"12 read \"\\x4\"", "unknown escape \\x"},
    {"12 read abc", "is not a \"string\""},
    {"12 focus maybe", "where gained or lost belongs"},
    {"1x2 wait", "not \"1x2\""},
    {"date 2027-13-01 00:00:00", "out of range"},
    {"date yesterday", "a date line is"},
};

TEST(RecordFile, BadLinesSayWhatIsWrong) {
  for (const Bad& bad : kBad) {
    SCOPED_TRACE(bad.text);
    const Parsed parsed = parse(bad.text);
    // Must be an ASSERT: a line wrongly accepted has no message, and the next line dereferences
    // it.
    ASSERT_TRUE(parsed.error);
    EXPECT_NE(parsed.error->find(bad.error), std::string::npos) << *parsed.error;
  }
}

TEST(RecordFile, LinesThatSayNothingAndTheDate) {
  RecordHeader header;
  // Starts as kEvent, so the first empty text passes only if the parser itself sets kNothing.
  LineType type = LineType::kEvent;
  RecordLine line;
  // The commented-out key line must not count as an event, and a lone \r is what an empty line of
  // a Windows file leaves.
  for (const std::string_view text : {"", "   ", "# a comment", "\t# 12 key down 1c", "\r"}) {
    ASSERT_FALSE(ParseRecordLine(text, type, line, header)) << text;
    EXPECT_EQ(type, LineType::kNothing) << text;
  }
  ASSERT_FALSE(ParseRecordLine("date 2027-01-03 23:59:58.5", type, line, header));
  EXPECT_EQ(type, LineType::kDate);
  EXPECT_EQ(FormatRecordDate(header), "date 2027-01-03 23:59:58.500000");
  // Reuses the header that still holds the half second of the date before. With no fraction given
  // the parser must set it back to zero, or .500000 would be written here.
  ASSERT_FALSE(ParseRecordLine("date 1999-02-28 01:02:03", type, line, header));
  EXPECT_EQ(FormatRecordDate(header), "date 1999-02-28 01:02:03.000000");
  // Blanks alone say nothing and are accepted, so the error can only come from the length, one
  // character over the limit.
  EXPECT_TRUE(ParseRecordLine(std::string(kRecordLineLimit + 1, ' '), type, line, header));
}

TEST(RecordFile, TheHeaderNamesTheVersionAndTheClock) {
  struct Case {
    std::string_view text;
    bool good;
    bool virtual_clock;
    std::string_view error;
  };
  const Case cases[] = {
      {"raster-record 1", true, false, ""},
      {"raster-record 1 virtual", true, true, ""},
      {"raster-record 1   # recorded by hand\r", true, false, ""},
      {"raster-record 2", false, false, "of version 2; this program reads version 1"},
      {"raster-record", false, false, "\"raster-record VERSION [virtual]\""},
      {"raster-record 1 real", false, false, "\"raster-record VERSION [virtual]\""},
      {"\x89PNG", false, false, "this is no record file"},
      {"", false, false, "this is no record file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new header for each case, so that virtual_clock set by the "virtual" line cannot carry
    // over to the next one.
    RecordHeader header;
    const std::optional<std::string> error = ParseRecordHeader(c.text, header);
    EXPECT_EQ(!error, c.good);
    // The check above does not end the test, so the message is read only if there is one. For a
    // good case wrongly rejected the empty c.error is found in any text, and the failure is
    // reported by the check above alone.
    if (error) {
      EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
    if (!error) {
      EXPECT_EQ(header.virtual_clock, c.virtual_clock);
      // Formatting gives the plain form: the line with a comment and \r comes back as
      // "raster-record 1".
      EXPECT_EQ(FormatRecordHeader(header), c.virtual_clock ? "raster-record 1 virtual" : "raster-record 1");
    }
  }
}

}  // namespace
}  // namespace platform
