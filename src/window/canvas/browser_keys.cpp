/*
 * Turns a browser key name into a set-1 code by trying the regular families first: letters, then
 * numbered names for digits, keypad and function keys, then a linear search of the table of single
 * names. A family that does not fit falls through to the next step, so "NumpadAdd" and "F11" still
 * reach the table. Nothing is kept between calls, and Canvas::Key drops a key that gets no code.
 */
#include "window/canvas/browser_keys.h"

#include <array>
#include <charconv>

namespace display {
namespace {

// "KeyA" to "KeyZ".
constexpr std::array<uint8_t, 26> kLetters = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// "Numpad0" to "Numpad9".
constexpr std::array<uint8_t, 10> kKeypadDigits = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// Names are compared whole and by case. Two names may share a key, as "MetaLeft" and "OSLeft" do,
// but a name must appear once, since the search stops at the first match.
struct Named {
  std::string_view name;
  Set1Code key;
};

// The keys with names of their own; the grey keys are the E0-prefixed ones.
constexpr std::array<Named, 50> kNamed = {{
    {"Enter", {0x1C, false}},         {"Escape", {0x01, false}},       {"Backspace", {0x0E, false}},
    {"Tab", {0x0F, false}},           {"Space", {0x39, false}},        {"Minus", {0x0C, false}},
    {"Equal", {0x0D, false}},         {"BracketLeft", {0x1A, false}},  {"BracketRight", {0x1B, false}},
    {"Backslash", {0x2B, false}},     {"Semicolon", {0x27, false}},    {"Quote", {0x28, false}},
    {"Backquote", {0x29, false}},     {"Comma", {0x33, false}},        {"Period", {0x34, false}},
    {"Slash", {0x35, false}},         {"CapsLock", {0x3A, false}},     {"F11", {0x57, false}},
    {"F12", {0x58, false}},           {"ScrollLock", {0x46, false}},   {"NumLock", {0x45, false}},
    {"NumpadMultiply", {0x37, false}}, {"NumpadSubtract", {0x4A, false}}, {"NumpadAdd", {0x4E, false}},
    {"NumpadDecimal", {0x53, false}}, {"IntlBackslash", {0x56, false}}, {"ControlLeft", {0x1D, false}},
    {"ShiftLeft", {0x2A, false}},     {"AltLeft", {0x38, false}},      {"ShiftRight", {0x36, false}},
    {"ControlRight", {0x1D, true}},   {"AltRight", {0x38, true}},      {"NumpadEnter", {0x1C, true}},
    {"NumpadDivide", {0x35, true}},   {"Insert", {0x52, true}},        {"Home", {0x47, true}},
    {"PageUp", {0x49, true}},         {"Delete", {0x53, true}},        {"End", {0x4F, true}},
    {"PageDown", {0x51, true}},       {"ArrowRight", {0x4D, true}},    {"ArrowLeft", {0x4B, true}},
    {"ArrowDown", {0x50, true}},      {"ArrowUp", {0x48, true}},       {"MetaLeft", {0x5B, true}},
    {"MetaRight", {0x5C, true}},      {"PrintScreen", {0x37, true}},   {"OSLeft", {0x5B, true}},
    {"OSRight", {0x5C, true}},        {"IntlHash", {0x2B, false}},
}};

// The number after prefix in code, if code is prefix and digits only (no
// sign: "Numpad-1" is no key).
std::optional<unsigned> numbered(std::string_view code, std::string_view prefix) {
  // A bare prefix is refused here, so digits below is never empty.
  if (code.substr(0, prefix.size()) != prefix || code.size() == prefix.size()) return std::nullopt;
  const std::string_view digits = code.substr(prefix.size());
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The end check refuses trailing text such as "1x"; the error check refuses "Add" and numbers
  // too large for unsigned.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

}  // namespace

std::optional<Set1Code> Set1CodeOfBrowserKey(std::string_view code) {
  const auto plain = [](unsigned set1) { return Set1Code{static_cast<uint8_t>(set1), false}; };
  // The size check comes first, so code[3] exists when it is read. "KeyD" has index 3 and gives
  // 0x20.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return plain(kLetters[static_cast<size_t>(code[3] - 'A')]);
  // Zero sits after nine on the keyboard: "Digit1" gives 0x02, "Digit9" 0x0A and "Digit0" 0x0B.
  if (const auto digit = numbered(code, "Digit"); digit && *digit <= 9) return plain(*digit == 0 ? 0x0Bu : 0x01u + *digit);
  // The bound keeps the index inside the ten entries; "Numpad7" gives 0x47.
  if (const auto digit = numbered(code, "Numpad"); digit && *digit <= 9) return plain(kKeypadDigits[*digit]);
  // Only F1 (0x3B) to F10 (0x44) run in sequence; F11 and F12 have table entries.
  if (const auto f = numbered(code, "F"); f && *f >= 1 && *f <= 10) return plain(0x3Au + *f);
  for (const Named& named : kNamed)
    if (named.name == code) return named.key;
  return std::nullopt;
}

}  // namespace display
