/*
 * Turns the text of a recorded run into RecordLine and RecordHeader values and back, one line at a
 * time, keeping no state between calls. Reading starts in split, which cuts a line into words;
 * ParseRecordLine then picks out date lines and hands the rest to parse_event, whose small
 * converters check each word against its range. A failure comes back as a message, and an empty
 * optional means success. Writing builds the same words again in the Format functions, so the
 * meaning that parse_event gives to a, b and c must match what FormatRecordLine reads from them.
 */
#include "platform/record_file.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace platform {
namespace {

// One row of the table below: word is the text that stands after the time in a file, so changing
// one makes older files unreadable; meaning is a phrase for people and is not parsed.
struct KindName {
  RecordKind kind;
  std::string_view word;
  std::string_view meaning;
};

// A word need not be unique: the three mouse kinds share one and so do the three pad kinds, and
// the word after it tells them apart. A new kind needs a row here, a branch in parse_event and, if
// it carries values, a case in FormatRecordLine.
constexpr std::array kKinds = {
    KindName{RecordKind::kMilliseconds, "clock", "a read of Milliseconds"},
    KindName{RecordKind::kWait, "wait", "a look at the time by a wait"},
    KindName{RecordKind::kRetrace, "retrace", "a read of the retrace status port"},
    KindName{RecordKind::kTimer, "timer", "a read of the timer's count (port 61h)"},
    KindName{RecordKind::kDate, "date", "a read of the date and time of day"},
    KindName{RecordKind::kEvents, "events", "whether the display can deliver events"},
    KindName{RecordKind::kReady, "ready", "whether standard input is readable"},
    KindName{RecordKind::kWaiting, "waiting", "whether bytes wait on standard input"},
    KindName{RecordKind::kRead, "read", "a read of standard input"},
    KindName{RecordKind::kKey, "key", "a key going down or up"},
    KindName{RecordKind::kLocks, "locks", "the lock keys' states"},
    KindName{RecordKind::kReleaseAll, "release-all", "the display letting go of every key"},
    KindName{RecordKind::kTyped, "typed", "a key typed into the terminal display"},
    KindName{RecordKind::kMousePresent, "mouse", "the mouse"},
    KindName{RecordKind::kMouseMove, "mouse", "the mouse moving"},
    KindName{RecordKind::kMouseButton, "mouse", "a mouse button"},
    KindName{RecordKind::kWheel, "wheel", "the mouse wheel"},
    KindName{RecordKind::kPadConnect, "pad", "a gamepad coming or going"},
    KindName{RecordKind::kPadButton, "pad", "a gamepad button"},
    KindName{RecordKind::kPadAxis, "pad", "a gamepad axis"},
    KindName{RecordKind::kClose, "close", "the close button"},
    KindName{RecordKind::kFocus, "focus", "the display gaining or losing the focus"},
    KindName{RecordKind::kStdin, "stdin", "a piece of standard input"},
};

const KindName& kind_name(RecordKind kind) {
  for (const KindName& name : kKinds)
    if (name.kind == kind) return name;
  // A kind without a row falls back to the first one, so it would be written to the file as
  // "clock".
  return kKinds[0];
}

// The line cut into words: blanks between them, a "..." string one word
// (kept with its quotes), "#" outside a string the start of a comment.
std::optional<std::string> split(std::string_view text, std::vector<std::string_view>& words) {
  // A line from a file with CRLF ends may still carry its '\r', which would otherwise stick to the
  // last word or turn a blank line into a line with one word.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t') {
      ++at;
      continue;
    }
    // The word loop below also stops at '#', so "12 wheel 3#note" gives the words 12, wheel and 3
    // before this test ends the line.
    if (c == '#') break;
    const size_t start = at;
    if (c == '"') {
      // A backslash takes the next character with it, so \" does not close the string. A backslash
      // at the very end moves the index past the size, which is why the test after the loop is >=
      // and not ==.
      for (++at; at < text.size() && text[at] != '"'; ++at)
        if (text[at] == '\\') ++at;
      if (at >= text.size()) return "a string without its closing quote";
      ++at;
    } else {
      while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '#' && text[at] != '"') ++at;
    }
    // The words are views into the caller's text, which must outlive them.
    words.push_back(text.substr(start, at - start));
  }
  return std::nullopt;
}

// Reads a whole decimal word, with an optional minus sign, and checks it against low and high,
// both included. On a range error value has already been overwritten, so callers must look at the
// result first.
std::optional<std::string> number(std::string_view word, int64_t low, int64_t high, int64_t& value) {
  bool negative = !word.empty() && word[0] == '-';
  std::string_view digits = negative ? word.substr(1) : word;
  if (digits.empty() || digits.size() > 19) {
    if (digits.size() > 19 && digits.find_first_not_of("0123456789") == std::string_view::npos)
      return "the number " + std::string(word) + " is too large";
    return "\"" + std::string(word) + "\" is not a number";
  }
  // At most 19 digits get here, and those always fit in 64 unsigned bits. A second minus sign, as
  // in "--5", is refused because from_chars takes no sign for an unsigned type.
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (end != digits.data() + digits.size()) return "\"" + std::string(word) + "\" is not a number";
  // The limit is tested on the magnitude, before the cast to a signed type and before the sign is
  // applied, so it bounds negative numbers as well.
  if (error != std::errc() || magnitude > static_cast<uint64_t>(kRecordTimeLimit))
    return "the number " + std::string(word) + " is too large";
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (value < low || value > high)
    return "the number " + std::string(word) + " is outside " + std::to_string(low) + " to " + std::to_string(high);
  return std::nullopt;
}

// The cast loses nothing as long as low and high themselves fit in 32 bits, which holds for the
// bounds passed in this file. On failure value stays as it was.
std::optional<std::string> int_arg(std::string_view word, int64_t low, int64_t high, int32_t& value) {
  int64_t wide = 0;
  if (auto error = number(word, low, high, wide)) return error;
  value = static_cast<int32_t>(wide);
  return std::nullopt;
}

// Takes one or two hexadecimal digits of either case and no prefix: "4" and "48" pass, while
// "0x48" is too long and its parse would stop at the x.
std::optional<std::string> hex_byte(std::string_view word, int32_t& value) {
  unsigned parsed = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed, 16);
  if (word.empty() || word.size() > 2 || end != word.data() + word.size() || error != std::errc())
    return "\"" + std::string(word) + "\" is not a hexadecimal byte (00 to ff)";
  value = static_cast<int32_t>(parsed);
  return std::nullopt;
}

// The value of one hexadecimal digit, or -1 for another character, which string_arg uses to test
// before it converts.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "..." word's bytes: printable ASCII as it is, \\ \" \n \r \t \e, \xHH.
std::optional<std::string> string_arg(std::string_view word, std::string& bytes) {
  if (word.size() < 2 || word.front() != '"') return "\"" + std::string(word) + "\" is not a \"string\"";
  bytes.clear();
  // Runs from after the opening quote to before the closing one. That the closing quote is there
  // is not checked here; it follows from split, which returns no quoted word without it.
  for (size_t k = 1; k + 1 < word.size(); ++k) {
    const char c = word[k];
    if (c != '\\') {
      bytes += c;
      continue;
    }
    // This step stays inside the word because split skips the character after a backslash, so a
    // closing quote can never directly follow an unpaired backslash.
    const char e = word[++k];
    if (e == 'n') bytes += '\n';
    else if (e == 'r') bytes += '\r';
    else if (e == 't') bytes += '\t';
    else if (e == 'e') bytes += '\x1b';
    else if (e == '\\' || e == '"') bytes += e;
    else if (e == 'x' && k + 3 < word.size() && hex_digit(word[k + 1]) >= 0 && hex_digit(word[k + 2]) >= 0) {
      // For \x1b the index stands on the x, so the digits 1 and b give 1 * 16 + 11 = 27. The test
      // above wants both digits to lie before the closing quote.
      bytes += static_cast<char>(hex_digit(word[k + 1]) * 16 + hex_digit(word[k + 2]));
      k += 2;
    } else {
      return std::string("an unknown escape \\") + e + " in a string";
    }
  }
  return std::nullopt;
}

// Sets value to the position of word in words, so the order of the list is part of the meaning:
// with {"up", "down", "repeat"}, "down" gives 1. If nothing matches, the list gathered on the way
// goes into the message.
std::optional<std::string> choice(std::string_view word, std::initializer_list<std::string_view> words, int32_t& value) {
  int32_t k = 0;
  std::string list;
  for (const std::string_view w : words) {
    if (w == word) {
      value = k;
      return std::nullopt;
    }
    list += (k == 0 ? "" : " or ") + std::string(w);
    ++k;
  }
  return "\"" + std::string(word) + "\" where " + list + " belongs";
}

// The reverse of string_arg: what it writes reads back as the same bytes. Line ends are escaped,
// so any bytes stay on one line of the file.
std::string quoted(std::string_view bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    // Without the unsigned cast a byte from 0x80 up could be negative, pass for a control
    // character and print as more than two digits.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      text += '\\';
      text += c;
    } else if (c == '\n') text += "\\n";
    else if (c == '\r') text += "\\r";
    else if (c == '\t') text += "\\t";
    else if (c == '\x1b') text += "\\e";
    else if (u < 0x20 || u >= 0x7F || c == '#') {
      // Room for the backslash, the x, two digits and the closing null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      text += hex;
    } else {
      text += c;
    }
  }
  return text + '"';
}

using Words = std::vector<std::string_view>;

// Here n counts all the words of the line, the time and the kind included, so "TIME wheel STEPS"
// has 3.
std::optional<std::string> count(const Words& w, size_t n, std::string_view form) {
  if (w.size() == n) return std::nullopt;
  return "a line of this kind is \"TIME " + std::string(form) + "\"";
}

// The words after the time, by the line's first word.
std::optional<std::string> parse_event(const Words& w, RecordLine& line) {
  // The caller has made sure that there are at least two words. Each branch checks the number of
  // words before it reads further ones, and that order must stay, since w[2] and up are not
  // checked by themselves.
  const std::string_view kind = w[1];
  for (const RecordKind clock :
       {RecordKind::kMilliseconds, RecordKind::kWait, RecordKind::kRetrace, RecordKind::kTimer, RecordKind::kDate}) {
    if (kind == KindWord(clock)) {
      line.kind = clock;
      return count(w, 2, kind);
    }
  }
  if (kind == "events" || kind == "ready") {
    line.kind = kind == "events" ? RecordKind::kEvents : RecordKind::kReady;
    if (auto e = count(w, 3, std::string(kind) + " 0|1")) return e;
    return int_arg(w[2], 0, 1, line.a);
  }
  if (kind == "waiting") {
    line.kind = RecordKind::kWaiting;
    if (auto e = count(w, 3, "waiting no|yes|end|unknown")) return e;
    return choice(w[2], {"no", "yes", "end", "unknown"}, line.a);
  }
  if (kind == "read" || kind == "stdin") {
    line.kind = kind == "read" ? RecordKind::kRead : RecordKind::kStdin;
    if (auto e = count(w, 3, kind == "read" ? "read \"BYTES\"|none|end" : "stdin \"BYTES\"")) return e;
    // split keeps the quotes, so the bare word none is an answer while "none" in quotes is four
    // bytes of input.
    if (kind == "read" && w[2] == "none") line.a = static_cast<int32_t>(ReadAnswer::kNone);
    else if (kind == "read" && w[2] == "end") line.a = static_cast<int32_t>(ReadAnswer::kEnd);
    else return string_arg(w[2], line.bytes);
    return std::nullopt;
  }
  if (kind == "key") {
    line.kind = RecordKind::kKey;
    // The e0 word is optional, so two lengths are right; with any other, count is sure to fail and
    // is called only for its message.
    if (w.size() != 4 && w.size() != 5) return count(w, 4, "key down|up|repeat [e0] CODE");
    int32_t how = 0;
    if (auto e = choice(w[2], {"up", "down", "repeat"}, how)) return e;
    // b is 0 for up, 1 for down and 2 for repeat, c tells whether e0 was given, and a is the code.
    // "1500 key down e0 48" thus gives a = 0x48, b = 1, c = 1.
    line.b = how;
    if (w.size() == 5 && w[3] != "e0") return "\"" + std::string(w[3]) + "\" where e0 or the code belongs";
    line.c = w.size() == 5 ? 1 : 0;
    if (auto e = hex_byte(w.back(), line.a)) return e;
    if (line.a > 0x7F) return "the key code " + std::string(w.back()) + " is above 7f (a release is \"key up\")";
    return std::nullopt;
  }
  if (kind == "locks") {
    line.kind = RecordKind::kLocks;
    if (auto e = count(w, 5, "locks CAPS NUM SCROLL")) return e;
    if (auto e = int_arg(w[2], 0, 1, line.a)) return e;
    if (auto e = int_arg(w[3], 0, 1, line.b)) return e;
    return int_arg(w[4], 0, 1, line.c);
  }
  if (kind == "release-all" || kind == "close") {
    line.kind = kind == "close" ? RecordKind::kClose : RecordKind::kReleaseAll;
    return count(w, 2, kind);
  }
  if (kind == "typed") {
    line.kind = RecordKind::kTyped;
    if (auto e = count(w, 4, "typed SCAN CHAR")) return e;
    if (auto e = hex_byte(w[2], line.a)) return e;
    return hex_byte(w[3], line.b);
  }
  if (kind == "wheel") {
    line.kind = RecordKind::kWheel;
    if (auto e = count(w, 3, "wheel STEPS")) return e;
    return int_arg(w[2], -1'000'000, 1'000'000, line.a);
  }
  if (kind == "focus") {
    line.kind = RecordKind::kFocus;
    if (auto e = count(w, 3, "focus gained|lost")) return e;
    int32_t lost = 0;
    if (auto e = choice(w[2], {"gained", "lost"}, lost)) return e;
    // The list puts "gained" at 0, but a is 1 for gained, so the position is turned round.
    line.a = lost == 0 ? 1 : 0;
    return std::nullopt;
  }
  if (kind == "mouse") {
    if (w.size() < 3) return "a mouse line is \"TIME mouse present|move|down|up ...\"";
    if (w[2] == "present") {
      line.kind = RecordKind::kMousePresent;
      if (auto e = count(w, 4, "mouse present 0|1")) return e;
      return int_arg(w[3], 0, 1, line.a);
    }
    if (w[2] == "move") {
      line.kind = RecordKind::kMouseMove;
      if (auto e = count(w, 5, "mouse move X Y")) return e;
      if (auto e = int_arg(w[3], -1'000'000, 1'000'000, line.a)) return e;
      return int_arg(w[4], -1'000'000, 1'000'000, line.b);
    }
    // Any third word other than present and move is taken for a button line, where a is the button
    // and b is 1 for down. A pad button differs: there b is the button and c the state.
    line.kind = RecordKind::kMouseButton;
    if (auto e = choice(w[2], {"up", "down"}, line.b)) return "a mouse line: " + *e;
    if (auto e = count(w, 4, "mouse down|up BUTTON")) return e;
    return int_arg(w[3], 0, 2, line.a);
  }
  if (kind == "pad") {
    if (w.size() < 4) return "a pad line is \"TIME pad connect|disconnect|down|up|axis N ...\"";
    int32_t what = 0;
    if (auto e = choice(w[2], {"connect", "disconnect", "down", "up", "axis"}, what)) return "a pad line: " + *e;
    if (auto e = int_arg(w[3], 0, 15, line.a)) return e;
    // The position in the list above sorts the line: 0 and 1 are connect and disconnect, 2 and 3
    // down and up, 4 the axis. Reordering that list would break these tests.
    if (what <= 1) {
      line.kind = RecordKind::kPadConnect;
      line.b = what == 0 ? 1 : 0;
      return count(w, 4, "pad connect|disconnect N");
    }
    if (what <= 3) {
      line.kind = RecordKind::kPadButton;
      line.c = what == 2 ? 1 : 0;
      if (auto e = count(w, 5, "pad down|up N BUTTON")) return e;
      return int_arg(w[4], 0, 255, line.b);
    }
    line.kind = RecordKind::kPadAxis;
    if (auto e = count(w, 6, "pad axis N AXIS VALUE")) return e;
    if (auto e = int_arg(w[4], 0, 255, line.b)) return e;
    return int_arg(w[5], -32768, 32767, line.c);
  }
  return quoted(kind) + " is no kind of line this version knows";
}


// Two lowercase digits, as hex_byte reads them; the mask keeps the result to two digits, so it
// fits the buffer with its closing null.
std::string hex(int32_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(value) & 0xFF);
  return text;
}

}  // namespace

// Rests on the order of the enumerators: the clock kinds must come first and kDate must be the
// last of them.
bool IsClockRead(RecordKind kind) { return kind <= RecordKind::kDate; }

// Also a range of enumerators, so a new input kind must be declared between kKey and kFocus to
// count as one.
bool IsInput(RecordKind kind) { return kind >= RecordKind::kKey && kind <= RecordKind::kFocus; }

std::string_view KindWord(RecordKind kind) { return kind_name(kind).word; }

std::string_view KindMeaning(RecordKind kind) { return kind_name(kind).meaning; }

std::optional<std::string> ParseRecordHeader(std::string_view text, RecordHeader& header) {
  Words w;
  if (auto error = split(text, w)) return error;
  if (w.empty() || w[0] != kRecordMagic) return "this is no record file: its first line is not \"raster-record 1\"";
  if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "virtual"))
    return "the first line is \"raster-record VERSION [virtual]\"";
  // The version is compared as text, so "01" does not pass for 1.
  if (w[1] != std::to_string(kRecordVersion))
    return "the file is of version " + std::string(w[1]) + "; this program reads version " +
           std::to_string(kRecordVersion);
  header.virtual_clock = w.size() == 3;
  return std::nullopt;
}

std::optional<std::string> ParseRecordDate(std::string_view text, RecordHeader& header) {
  Words w;
  if (auto error = split(text, w)) return error;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, us = 0;
  char tail = 0;
  // The date and the time are joined with exactly one blank, however many stood between them in
  // the file.
  const std::string both = w.size() == 3 ? std::string(w[1]) + ' ' + std::string(w[2]) : "";
  char fraction[8] = {};
  // The scan gives 6 without a fraction and 7 with one. A character after the fraction, such as a
  // seventh digit, lands in tail and makes it 8, which is refused.
  const int got = both.size() < 40 ? std::sscanf(both.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%6[0-9]%c", &y, &mo, &d, &h,
                                                 &mi, &s, fraction, &tail)
                                   : 0;
  if (w.size() != 3 || w[0] != "date" || (got != 6 && got != 7)) return "a date line is \"date YYYY-MM-DD HH:MM:SS[.UUUUUU]\"";
  // Missing digits count as zeros on the right: ".5" becomes 500000 microseconds, and no fraction
  // gives 0. This relies on the buffer being cleared beforehand.
  for (int k = 0; k < 6; ++k) us = us * 10 + (fraction[k] >= '0' && fraction[k] <= '9' ? fraction[k] - '0' : 0);
  if (y < 1980 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 0 ||
      h < 0 || mi < 0 || s < 0)
    return "the date " + both + " is out of range";
  // The header is filled in only after all the checks, so a refused date leaves it unchanged.
  header.year = y, header.month = mo, header.day = d, header.hour = h, header.minute = mi, header.second = s;
  header.microsecond = us;
  return std::nullopt;
}

// Reads a line after the first. type tells the caller what was filled in: header for a date line,
// line for an event, neither for a blank or comment line. type and line mean something only when
// no error is returned, as a bad event has already set type and perhaps some fields.
std::optional<std::string> ParseRecordLine(std::string_view text, LineType& type, RecordLine& line,
                                           RecordHeader& header) {
  if (text.size() > kRecordLineLimit) return "the line is longer than " + std::to_string(kRecordLineLimit) + " bytes";
  Words w;
  if (auto error = split(text, w)) return error;
  type = LineType::kNothing;
  if (w.empty()) return std::nullopt;
  if (w[0] == "date") {
    type = LineType::kDate;
    return ParseRecordDate(text, header);
  }
  // Clears what a previous call left, since parse_event sets only the fields that its kind uses.
  line = RecordLine{};
  // With only digits let through, the call of number below can fail in just one way, a time that
  // is too large, and its own message can be replaced.
  if (w[0].find_first_not_of("0123456789") != std::string_view::npos)
    return "a line starts with its time in microseconds, not " + quoted(w[0]);
  if (number(w[0], 0, kRecordTimeLimit, line.time))
    return "the time " + std::string(w[0]) + " is too large (at most " + std::to_string(kRecordTimeLimit) +
           " microseconds)";
  if (w.size() < 2) return "the line has a time and nothing that happened";
  type = LineType::kEvent;
  return parse_event(w, line);
}

// Gives the line without a line end, which the caller has to add. Each case mirrors the branch of
// parse_event for the same kind.
std::string FormatRecordLine(const RecordLine& line) {
  std::string text = std::to_string(line.time) + ' ' + std::string(KindWord(line.kind));
  const auto n = [](int32_t v) { return ' ' + std::to_string(v); };
  switch (line.kind) {
    case RecordKind::kEvents:
    case RecordKind::kReady:
    case RecordKind::kWheel: return text + n(line.a);
    case RecordKind::kWaiting: {
      constexpr std::array<std::string_view, 4> kAnswers = {"no", "yes", "end", "unknown"};
      // The answers stand in the same order as in parse_event's choice for "waiting"; the
      // remainder keeps the index inside the array whatever a holds.
      return text + ' ' + std::string(kAnswers[static_cast<size_t>(line.a) % 4]);
    }
    case RecordKind::kRead:
      if (line.a == static_cast<int32_t>(ReadAnswer::kNone)) return text + " none";
      if (line.a == static_cast<int32_t>(ReadAnswer::kEnd)) return text + " end";
      return text + ' ' + quoted(line.bytes);
    case RecordKind::kStdin: return text + ' ' + quoted(line.bytes);
    case RecordKind::kKey: return text + (line.b == 0 ? " up" : line.b == 1 ? " down" : " repeat") + (line.c != 0 ? " e0 " : " ") + hex(line.a);
    case RecordKind::kLocks: return text + n(line.a) + n(line.b) + n(line.c);
    case RecordKind::kTyped: return text + ' ' + hex(line.a) + ' ' + hex(line.b);
    case RecordKind::kMousePresent: return text + " present" + n(line.a);
    case RecordKind::kMouseMove: return text + " move" + n(line.a) + n(line.b);
    case RecordKind::kMouseButton: return text + (line.b != 0 ? " down" : " up") + n(line.a);
    case RecordKind::kPadConnect: return text + (line.b != 0 ? " connect" : " disconnect") + n(line.a);
    case RecordKind::kPadButton: return text + (line.c != 0 ? " down" : " up") + n(line.a) + n(line.b);
    case RecordKind::kPadAxis: return text + " axis" + n(line.a) + n(line.b) + n(line.c);
    case RecordKind::kFocus: return text + (line.a != 0 ? " gained" : " lost");
    // The clock reads, release-all and close carry no values, so the time and the word are the
    // whole line.
    default: return text;
  }
}

std::string FormatRecordHeader(const RecordHeader& header) {
  return std::string(kRecordMagic) + ' ' + std::to_string(kRecordVersion) + (header.virtual_clock ? " virtual" : "");
}

// Writes all six digits of the fraction, with leading zeros: 500 microseconds become ".000500",
// which ParseRecordDate reads back as 500, where ".500" would be half a second.
std::string FormatRecordDate(const RecordHeader& h) {
  char text[64];
  std::snprintf(text, sizeof text, "date %04d-%02d-%02d %02d:%02d:%02d.%06d", h.year, h.month, h.day, h.hour, h.minute,
                h.second, h.microsecond);
  return text;
}

}  // namespace platform
