// XInput's pads as the emulated pads: the buttons' bits and the axes in the
// standard layout, the sticks' up turned to the layout's, the triggers
// widened, and a pad's going; the same code the Windows window reads XInput
// through, fed here with states as XInputGetState gives them.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/event_queue.h"
#include "platform/gamepads.h"
#include "window/xinput_pads.h"

namespace {

namespace pad = platform::pad;
using platform::EventType;

TEST(XInputPads, ButtonsAxesAndTheirEventsInTheStandardLayout) {
  display::XInputPad state{.buttons = 0x1000 | 0x0001 | 0x0200,  // A, up, the right shoulder
                           .left_trigger = 255,
                           .right_trigger = 0,
                           .left_x = -32768,
                           .left_y = 32767,  // up, as XInput counts
                           .right_x = 100,
                           .right_y = -1};
  display::ReportXInputPad(1, &state);
  const platform::GamepadState got = platform::Gamepad(1);
  EXPECT_TRUE(got.connected);
  EXPECT_EQ(got.buttons, 1u << pad::kA | 1u << pad::kUp | 1u << pad::kRightShoulder);
  EXPECT_EQ(got.axes[pad::kLeftX], -32768);
  EXPECT_EQ(got.axes[pad::kLeftY], -32768) << "up is negative in the layout";
  EXPECT_EQ(got.axes[pad::kRightX], 100);
  EXPECT_EQ(got.axes[pad::kRightY], 0);
  EXPECT_EQ(got.axes[pad::kLeftTrigger], 32767);
  EXPECT_EQ(got.axes[pad::kRightTrigger], 0);
  std::vector<platform::Event> events;
  while (const std::optional<platform::Event> e = platform::TakeEvent()) events.push_back(*e);
  ASSERT_EQ(events.size(), 1u + 3 + 4) << "connected, three buttons, four axes that moved";
  EXPECT_EQ(events[0].type, EventType::kGamepadConnected);
  EXPECT_EQ(events[0].pad, 1);

  state.buttons = 0x1000;  // up and the shoulder let go
  display::ReportXInputPad(1, &state);
  EXPECT_EQ(platform::Gamepad(1).buttons, 1u << pad::kA);
  int ups = 0;
  while (const std::optional<platform::Event> e = platform::TakeEvent()) ups += e->type == EventType::kGamepadButtonUp;
  EXPECT_EQ(ups, 2) << "only what changed";

  display::ReportXInputPad(1, nullptr);
  EXPECT_FALSE(platform::Gamepad(1).connected);
  std::optional<platform::Event> last;
  while (const std::optional<platform::Event> e = platform::TakeEvent()) last = e;
  ASSERT_TRUE(last);
  EXPECT_EQ(last->type, EventType::kGamepadDisconnected);
}

}  // namespace
