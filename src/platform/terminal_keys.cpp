#include "platform/terminal_keys.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/bios_keyboard.h"

namespace platform {
namespace {

constexpr char kEscape = '\x1b';

// The shift flags of an xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
uint8_t modifier_flags(int parameter) {
  const int bits = parameter - 1;
  uint8_t flags = 0;
  if ((bits & 1) != 0) flags |= shift::kLeftShift;
  if ((bits & 2) != 0) flags |= shift::kAlt;
  if ((bits & 4) != 0) flags |= shift::kControl;
  return flags;
}

// A key of its own byte: what the US layout's key for it types.
Key byte_key(uint8_t c) {
  switch (c) {
    case 0x00: return Key{scan::k2, 0x00};  // Ctrl+2 or Ctrl+Space
    case 0x08:
    case 0x7F: return Key{scan::kBackspace, 0x08};
    case 0x09: return Key{scan::kTab, 0x09};
    case 0x0A:
    case 0x0D: return Key{scan::kEnter, 0x0D};
    case 0x1B: return Key{scan::kEscape, 0x1B};
    case 0x1C: return Key{scan::kBackslash, c};
    case 0x1D: return Key{scan::kRightBracket, c};
    case 0x1E: return Key{scan::k6, c};
    case 0x1F: return Key{scan::kMinus, c};
    default: break;
  }
  if (c >= 0x01 && c <= 0x1A) return *BiosKey(*CodeForCharacter(static_cast<uint8_t>('a' + c - 1)), false, shift::kControl);
  if (const std::optional<uint8_t> code = CodeForCharacter(c)) return Key{*code, c};
  return Key{0x00, c};  // a byte no key of the US layout types, as it is
}

// The key that the final byte of "ESC [ ... final" or "ESC O final" names,
// with number the first parameter (1 when there is none).
std::optional<Key> sequence_key(char final, int number, uint8_t flags) {
  const auto grey = [flags](uint8_t code) { return BiosKey(code, true, flags); };
  const auto function = [flags](uint8_t code) { return BiosKey(code, false, flags); };
  switch (final) {
    case 'A': return grey(scan::kUp);
    case 'B': return grey(scan::kDown);
    case 'C': return grey(scan::kRight);
    case 'D': return grey(scan::kLeft);
    case 'H': return grey(scan::kHome);
    case 'F': return grey(scan::kEnd);
    case 'P': return function(scan::kF1);
    case 'Q': return function(scan::kF2);
    case 'R': return function(scan::kF3);
    case 'S': return function(scan::kF4);
    case '~': break;
    default: return std::nullopt;
  }
  switch (number) {
    case 1:
    case 7: return grey(scan::kHome);
    case 2: return grey(scan::kInsert);
    case 3: return grey(scan::kDelete);
    case 4:
    case 8: return grey(scan::kEnd);
    case 5: return grey(scan::kPageUp);
    case 6: return grey(scan::kPageDown);
    case 11: return function(scan::kF1);
    case 12: return function(scan::kF2);
    case 13: return function(scan::kF3);
    case 14: return function(scan::kF4);
    case 15: return function(scan::kF5);
    case 17: return function(scan::kF6);
    case 18: return function(scan::kF7);
    case 19: return function(scan::kF8);
    case 20: return function(scan::kF9);
    case 21: return function(scan::kF10);
    case 23: return function(scan::kF11);
    case 24: return function(scan::kF12);
    default: return std::nullopt;
  }
}

// The longest escape sequence a key sends is far shorter ("ESC [ 24 ; 8 ~").
constexpr size_t kLongestSequence = 32;

bool parameter_byte(char c, bool csi) { return (c >= '0' && c <= '9') || (csi && c == ';'); }
bool final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

// Set while a sequence whose parameters run on past kLongestSequence is
// skipped and the bytes given so far ended inside it: the next bytes carry on
// the run, up to its final byte. So such a sequence is dropped whole however
// its bytes arrive, and reading goes on instead of waiting for a final byte
// that may never come (a run pasted or piped in, as long as the input block).
struct LongRun {
  bool open = false;
  bool csi = true;
} long_run;

// Skips the bytes of a long run up to where it ends, with its final byte;
// what it skipped in used.
void skip_long_run(std::string_view bytes, size_t from, bool csi, size_t& used) {
  size_t k = from;
  while (k < bytes.size() && parameter_byte(bytes[k], csi)) ++k;
  long_run = {k == bytes.size(), csi};
  used = k < bytes.size() && final_byte(bytes[k]) ? k + 1 : k;
}

// "ESC [ params final" (CSI) or "ESC O final" (SS3), from bytes[2] on; the
// bytes it takes in used, 0 while it is not complete. A sequence it does not
// know gives no key, its bytes taken all the same.
std::optional<Key> escape_sequence(std::string_view bytes, size_t& used) {
  used = 0;
  const bool csi = bytes[1] == '[';
  size_t run = 2;
  while (run < bytes.size() && parameter_byte(bytes[run], csi)) ++run;
  if (run > kLongestSequence) {
    skip_long_run(bytes, run, csi, used);
    return std::nullopt;
  }
  int parameters[2] = {1, 1};
  int count = 0;
  for (size_t k = 2; k < bytes.size(); ++k) {
    const char c = bytes[k];
    if (c >= '0' && c <= '9') {
      size_t end = k;
      while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
      if (end == bytes.size()) return std::nullopt;  // the number may go on
      int value = 0;
      std::from_chars(bytes.data() + k, bytes.data() + end, value);
      if (count < 2) parameters[count] = value;
      ++count;
      k = end - 1;
      continue;
    }
    if (c == ';' && csi) continue;
    used = k + 1;
    if (c < 0x40 || c > 0x7E) return std::nullopt;  // not a sequence: skipped up to here
    return sequence_key(c, parameters[0], count >= 2 ? modifier_flags(parameters[1]) : 0);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Key> DecodeTerminalKey(std::string_view bytes, bool complete, size_t& used) {
  used = 0;
  if (bytes.empty()) return std::nullopt;
  if (long_run.open) {
    skip_long_run(bytes, 0, long_run.csi, used);
    if (used != 0) return std::nullopt;
  }
  const auto c = static_cast<uint8_t>(bytes[0]);
  if (c != kEscape) {
    used = 1;
    return byte_key(c);
  }
  if (bytes.size() == 1) {
    if (!complete) return std::nullopt;
    used = 1;
    return byte_key(c);
  }
  if (bytes[1] == '[' || bytes[1] == 'O') {
    size_t taken = 0;
    if (const std::optional<Key> key = escape_sequence(bytes, taken); taken != 0) {
      used = taken;
      return key;
    }
    if (!complete) return std::nullopt;
  }
  // Esc and another key: Alt with it.
  used = 2;
  const Key plain = byte_key(static_cast<uint8_t>(bytes[1]));
  if (plain.scan == 0) return plain;
  const std::optional<Key> with_alt = BiosKey(plain.scan, false, shift::kAlt);
  return with_alt ? *with_alt : plain;
}

std::optional<TerminalMouse> DecodeTerminalMouse(std::string_view bytes, size_t& used) {
  used = 0;
  constexpr std::string_view kStart = "\x1b[<";
  constexpr size_t kLongest = 32;  // three numbers of a few digits each
  if (bytes.substr(0, kStart.size()) != kStart) return std::nullopt;
  std::array<int, 3> numbers{};
  size_t n = 0;
  for (size_t k = kStart.size(); k < bytes.size() && k < kLongest; ++k) {
    const char c = bytes[k];
    if (c >= '0' && c <= '9') {
      numbers[n] = std::min(numbers[n] * 10 + (c - '0'), 99999);
    } else if (c == ';' && n + 1 < numbers.size()) {
      ++n;
    } else if ((c == 'M' || c == 'm') && n + 1 == numbers.size() && numbers[1] >= 1 && numbers[2] >= 1) {
      used = k + 1;
      constexpr int kDriverButton[] = {0, 2, 1, 3};  // left, middle, right, none
      const int code = numbers[0];
      TerminalMouse report;
      report.wheel = (code & 64) != 0;
      report.button = report.wheel ? 3 : kDriverButton[code & 3];
      report.down = c == 'M';
      report.column = numbers[1] - 1;
      report.row = numbers[2] - 1;
      return report;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace platform
