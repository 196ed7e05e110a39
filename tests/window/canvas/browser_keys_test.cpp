// The browser's key names (KeyboardEvent.code) to set-1 codes: the names
// worked out from a number or a letter, their edges, and the grey keys.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "window/canvas/browser_keys.h"

namespace {

struct Case {
  std::string_view code;
  std::optional<display::Set1Code> key;
};

constexpr display::Set1Code Plain(uint8_t code) { return {code, false}; }
constexpr display::Set1Code Grey(uint8_t code) { return {code, true}; }

TEST(BrowserKeys, NamesToSet1Codes) {
  const Case cases[] = {
      {"KeyA", Plain(0x1E)},    {"KeyQ", Plain(0x10)},       {"KeyZ", Plain(0x2C)},     {"Digit1", Plain(0x02)},
      {"Digit9", Plain(0x0A)},  {"Digit0", Plain(0x0B)},     {"F1", Plain(0x3B)},       {"F10", Plain(0x44)},
      {"F11", Plain(0x57)},     {"F12", Plain(0x58)},        {"Numpad0", Plain(0x52)},  {"Numpad1", Plain(0x4F)},
      {"Numpad9", Plain(0x49)}, {"NumpadDecimal", Plain(0x53)}, {"Enter", Plain(0x1C)}, {"NumpadEnter", Grey(0x1C)},
      {"ArrowUp", Grey(0x48)},  {"ControlRight", Grey(0x1D)}, {"ControlLeft", Plain(0x1D)}, {"Backquote", Plain(0x29)},
      // Names that only look like the worked-out ones.
      {"Key", std::nullopt},    {"KeyAB", std::nullopt},     {"Keya", std::nullopt},    {"Digit10", std::nullopt},
      {"F0", std::nullopt},     {"F13", std::nullopt},       {"F1x", std::nullopt},     {"Numpad10", std::nullopt},
      {"Numpad-1", std::nullopt}, {"", std::nullopt},        {"Fn", std::nullopt},      {"Lang1", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<display::Set1Code> key = display::Set1CodeOfBrowserKey(c.code);
    ASSERT_EQ(key.has_value(), c.key.has_value()) << c.code;
    if (!key) continue;
    EXPECT_EQ(key->code, c.key->code) << c.code;
    EXPECT_EQ(key->extended, c.key->extended) << c.code;
  }
}

}  // namespace
