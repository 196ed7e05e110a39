// The input services in-process: the BIOS's key table, the terminal's
// escape sequences and mouse reports, the mouse driver's calls, the key buffer, the screen
// point under the window's pointer, and the BIOS clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "window/window_geometry.h"
#include "platform/bios_clock.h"
#include "platform/bios_keyboard.h"
#include "platform/keyboard.h"
#include "platform/keyboard_interrupt.h"
#include "platform/mouse.h"
#include "platform/input_queue.h"
#include "platform/terminal_keys.h"
#include "standard_input.h"

namespace {

using platform::Key;
namespace scan = platform::scan;
namespace shift = platform::shift;

TEST(BiosKey, TheUsLayoutWithShiftCtrlAltAndTheLocks) {
  struct Case {
    uint8_t code;
    bool extended;
    uint8_t flags;
    // Without a value, the press gives the BIOS buffer nothing, as with Shift alone or Ctrl+1.
    std::optional<Key> key;
  };
  // Each key is a scan code and a character. Caps Lock and Shift cancel out for a letter, as Num
  // Lock and Shift do on the keypad. Ctrl with a letter gives its control code, so C is 03h, and
  // an E0h character marks a grey key apart from its keypad twin.
  const std::vector<Case> cases = {
      {scan::kA, false, 0, Key{0x1E, 'a'}},
      {scan::kA, false, shift::kCapsLock, Key{0x1E, 'A'}},
      {scan::kA, false, shift::kCapsLock | shift::kLeftShift, Key{0x1E, 'a'}},
      {scan::k1, false, shift::kCapsLock, Key{0x02, '1'}},  // Caps Lock is for letters only
      {scan::k1, false, shift::kRightShift, Key{0x02, '!'}},
      {scan::kC, false, shift::kControl, Key{0x2E, 0x03}},
      {scan::k1, false, shift::kControl, std::nullopt},  // a combination the BIOS ignores
      {scan::kBackspace, false, shift::kControl, Key{0x0E, 0x7F}},
      {scan::kF12, false, shift::kAlt, Key{0x8C, 0x00}},
      {scan::kLeftShift, false, 0, std::nullopt},
      {scan::kCapsLock, false, 0, std::nullopt},
      {scan::kHome, false, 0, Key{0x47, 0x00}},               // the keypad's 7 without Num Lock
      {scan::kHome, false, shift::kNumLock, Key{0x47, '7'}},  // and with it
      {scan::kHome, false, shift::kNumLock | shift::kLeftShift, Key{0x47, 0x00}},
      {scan::kHome, true, shift::kNumLock, Key{0x47, 0xE0}},  // the grey Home ignores Num Lock
      {scan::kDelete, true, shift::kControl, Key{0x93, 0xE0}},
      {scan::kEnter, true, 0, Key{0xE0, 0x0D}},  // the keypad's Enter
      {0x5B, true, 0, std::nullopt},             // a Windows key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::BiosKey(c.code, c.extended, c.flags), c.key)
        << std::hex << "code " << int{c.code} << (c.extended ? " (E0)" : "") << ", flags " << int{c.flags};
  }
}

// The enhanced keys are folded back to what the older calls know: a grey arrow's E0h character
// becomes 00h, and the keypad's Enter and slash take the scan codes of the main ones. F11 has no
// older counterpart, so there is no key at all.
TEST(BiosKey, TheStandardFormDropsWhatTheOldKeyboardLacked) {
  EXPECT_EQ(platform::StandardBiosKey({0x48, 0xE0}), (Key{0x48, 0x00}));
  EXPECT_EQ(platform::StandardBiosKey({0xE0, 0x0D}), (Key{0x1C, 0x0D}));
  EXPECT_EQ(platform::StandardBiosKey({0xE0, '/'}), (Key{0x35, '/'}));
  EXPECT_EQ(platform::StandardBiosKey({0x85, 0x00}), std::nullopt);  // F11
  EXPECT_EQ(platform::StandardBiosKey({0x1E, 'a'}), (Key{0x1E, 'a'}));
}

TEST(TerminalKeys, BytesAndEscapeSequences) {
  struct Case {
    std::string bytes;
    Key key;
    // The number of bytes the key took, which the caller removes from the front of its buffer. In
    // the last case it is 3 of 4, leaving the b for the next call.
    size_t used;
  };
  // The number after the semicolon is one more than the sum of Shift 1, Alt 2 and Ctrl 4. So 5
  // means Ctrl and turns Left into 73h, 2 means Shift and turns F1 into 54h, and 3 means Alt and
  // turns Delete into A3h. Escape directly before a character is Alt with that key.
  const std::vector<Case> cases = {
      {"a", {0x1E, 'a'}, 1},           {"A", {0x1E, 'A'}, 1},          {"\r", {0x1C, 0x0D}, 1},
      {"\n", {0x1C, 0x0D}, 1},         {"\x7f", {0x0E, 0x08}, 1},      {"\t", {0x0F, 0x09}, 1},
      {"\x03", {0x2E, 0x03}, 1},       {"\x1b[A", {0x48, 0xE0}, 3},    {"\x1b[B", {0x50, 0xE0}, 3},
      {"\x1b[C", {0x4D, 0xE0}, 3},     {"\x1b[D", {0x4B, 0xE0}, 3},    {"\x1bOA", {0x48, 0xE0}, 3},
      {"\x1b[H", {0x47, 0xE0}, 3},     {"\x1b[F", {0x4F, 0xE0}, 3},    {"\x1b[1~", {0x47, 0xE0}, 4},
      {"\x1b[4~", {0x4F, 0xE0}, 4},    {"\x1b[2~", {0x52, 0xE0}, 4},   {"\x1b[3~", {0x53, 0xE0}, 4},
      {"\x1b[5~", {0x49, 0xE0}, 4},    {"\x1b[6~", {0x51, 0xE0}, 4},   {"\x1bOP", {0x3B, 0x00}, 3},
      {"\x1bOS", {0x3E, 0x00}, 3},     {"\x1b[15~", {0x3F, 0x00}, 5},  {"\x1b[21~", {0x44, 0x00}, 5},
      {"\x1b[23~", {0x85, 0x00}, 5},   {"\x1b[24~", {0x86, 0x00}, 5},  {"\x1b[1;5D", {0x73, 0xE0}, 6},
      {"\x1b[1;2P", {0x54, 0x00}, 6},  {"\x1b[3;3~", {0xA3, 0x00}, 6}, {"\x1b" "x", {0x2D, 0x00}, 2},
      {"\x1b[Ab", {0x48, 0xE0}, 3},
  };
  for (const Case& c : cases) {
    size_t used = 0;
    EXPECT_EQ(platform::DecodeTerminalKey(c.bytes, false, used), c.key) << "bytes " << testing::PrintToString(c.bytes);
    EXPECT_EQ(used, c.used) << "bytes " << testing::PrintToString(c.bytes);
  }
}

TEST(TerminalKeys, EscapeAloneNeedsTheInputToPauseAndUnknownSequencesAreSkipped) {
  // Starting from 99 shows that the decoder sets the length itself even when it finds no key.
  size_t used = 99;
  EXPECT_EQ(platform::DecodeTerminalKey("\x1b", false, used), std::nullopt);
  EXPECT_EQ(used, 0u) << "more may follow";
  EXPECT_EQ(platform::DecodeTerminalKey("\x1b[1;", false, used), std::nullopt);
  EXPECT_EQ(used, 0u);
  // The second argument says that the input has paused. The same single byte that had to wait
  // above is now the Esc key, since nothing can follow to make it a sequence.
  EXPECT_EQ(platform::DecodeTerminalKey("\x1b", true, used), (Key{0x01, 0x1B}));
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(platform::DecodeTerminalKey("\x1b[", true, used), (Key{0x1A, 0x00})) << "Alt+[";
  // No key has two meanings, told apart by the length. Zero means keep the bytes and wait for
  // more; here 5 means drop Escape, the bracket, 99 and the tilde, and carry on at the x.
  EXPECT_EQ(platform::DecodeTerminalKey("\x1b[99~x", false, used), std::nullopt);
  EXPECT_EQ(used, 5u) << "an unknown sequence is skipped whole";
  EXPECT_EQ(platform::DecodeTerminalKey("", true, used), std::nullopt);
  EXPECT_EQ(used, 0u);
}

// Parameters that run on past any key's sequence are no key: the sequence is
// skipped whole, to its final byte, and the keys after it come out the same
// however the bytes arrive (in blocks as long as the run, or a byte at a
// time), instead of reading waiting for a final byte that never comes.
TEST(TerminalKeys, ASequenceWithParametersLongerThanAnyKeysIsSkippedWhole) {
  // Plays the part of a reader: add a block, decode once, remove the bytes used, repeat. Zero
  // bytes used leaves a partial sequence in the buffer for the next block to complete.
  const auto keys_of = [](const std::string& bytes, size_t block) {
    std::vector<Key> keys;
    std::string buffered;
    // Once all the bytes are in, the loop goes on until the buffer is empty. It ends only because
    // the decoder, told that the input has paused, uses at least one byte each time.
    for (size_t at = 0; at < bytes.size() || !buffered.empty();) {
      const size_t more = std::min(block, bytes.size() - at);
      buffered += bytes.substr(at, more);
      at += more;
      size_t used = 0;
      // The end of the bytes stands for the pause, so a lone Escape or a cut sequence is settled
      // there and not before.
      const std::optional<Key> key = platform::DecodeTerminalKey(buffered, at == bytes.size(), used);
      if (key) keys.push_back(*key);
      buffered.erase(0, used);
    }
    return keys;
  };
  const std::vector<Key> x_then_up = {{0x2D, 'x'}, {0x48, 0xE0}};
  for (const std::string& run : {std::string(16382, ';'), std::string(16382, '7'), std::string(40, ';'),
                                 std::string(20, '1') + ";" + std::string(20, '5')})
    for (const size_t block : {size_t{1}, size_t{7}, size_t{4096}, size_t{16384}, size_t{1} << 20}) {
      EXPECT_EQ(keys_of("\x1b[" + run + "A" + "x\x1b[A", block), x_then_up) << run.size() << ", block " << block;
      EXPECT_EQ(keys_of("\x1bO" + std::string(40, '9') + "Px\x1b[A", block), x_then_up) << "block " << block;
    }
  // A run that ends without a final byte ends there, and the longest
  // sequence a key sends still decodes.
  EXPECT_EQ(keys_of("\x1b[" + std::string(40, ';') + "\x01", 5), (std::vector<Key>{{0x1E, 0x01}}));
  // The modifier 8 is 1 + 7: Shift, Alt and Ctrl together. Alt decides, giving F12 the same 8Ch it
  // has with Alt alone, even when the seven bytes come one at a time.
  EXPECT_EQ(keys_of("\x1b[24;8~", 1), (std::vector<Key>{{0x8C, 0x00}}));
}

TEST(TerminalMouse, SgrReportsWithTheDriversButtonNumbers) {
  struct Case {
    const char* bytes;
    size_t used;
    std::optional<platform::TerminalMouse> report;  // button, down, wheel, column, row
  };
  // The first number holds the button in its low two bits, plus 4 for Shift, 16 for Ctrl, 32 for a
  // move and 64 for the wheel: 35 is a move with no button, 20 is the left button with Shift and
  // Ctrl. A final M means down and m means up. Columns and rows lose one, so 41;13 becomes 40, 12.
  const Case cases[] = {
      {"\x1b[<0;41;13M", 11, platform::TerminalMouse{0, true, false, 40, 12}},    // left pressed
      {"\x1b[<0;41;13mx", 11, platform::TerminalMouse{0, false, false, 40, 12}},  // left released, a key after
      {"\x1b[<2;1;1M", 9, platform::TerminalMouse{1, true, false, 0, 0}},        // right is the driver's 1
      {"\x1b[<1;200;60M", 12, platform::TerminalMouse{2, true, false, 199, 59}},  // middle is its 2
      {"\x1b[<35;5;6M", 10, platform::TerminalMouse{3, true, false, 4, 5}},       // a move, no button
      {"\x1b[<32;5;6M", 10, platform::TerminalMouse{0, true, false, 4, 5}},       // a move, left held
      {"\x1b[<20;5;6M", 10, platform::TerminalMouse{0, true, false, 4, 5}},       // Ctrl and Shift with left
      {"\x1b[<64;5;6M", 10, platform::TerminalMouse{3, true, true, 4, 5}},        // the wheel only moves
      {"\x1b[<0;41;13", 0, std::nullopt},                                         // not whole yet
      {"\x1b[<0;41M", 0, std::nullopt},                                           // two numbers
      {"\x1b[<0;0;1M", 0, std::nullopt},                                          // cells count from 1
      {"\x1b[A", 0, std::nullopt},                                                // a key
      {"\x1b[<0;4a;1M", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    size_t used = 99;
    const std::optional<platform::TerminalMouse> report = platform::DecodeTerminalMouse(c.bytes, used);
    EXPECT_EQ(used, c.used) << testing::PrintToString(std::string(c.bytes));
    // This must stop the test on a mismatch, because the lines below read both reports. When
    // neither has a value, only the length matters and the case is done.
    ASSERT_EQ(report.has_value(), c.report.has_value()) << testing::PrintToString(std::string(c.bytes));
    if (!report) continue;
    EXPECT_EQ(report->button, c.report->button) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report->down, c.report->down) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report->wheel, c.report->wheel) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report->column, c.report->column) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report->row, c.report->row) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheSixteenth) {
  // The characters run from a to o, so reading them back shows the order as well as the number.
  for (int k = 0; k < 15; ++k) EXPECT_TRUE(platform::PushKey({scan::kA, static_cast<uint8_t>('a' + k)}));
  EXPECT_FALSE(platform::PushKey({scan::kZ, 'z'}));
  // The refused z must not have pushed out or overwritten an older key: all fifteen come back, and
  // then the buffer is empty.
  for (int k = 0; k < 15; ++k) EXPECT_EQ(platform::TakeKey(), (Key{scan::kA, static_cast<uint8_t>('a' + k)}));
  EXPECT_EQ(platform::TakeKey(), std::nullopt);
}

TEST(Int16, StatusShiftFlagsAndReadingTheBuffer) {
  FeedStandardInput("", false);  // no keys from standard input, and no end either
  platform::Registers status{.ax = 0x0100};
  platform::Int16(status);
  EXPECT_NE(status.flags & platform::kZeroFlag, 0) << "no key waits";
  // The grey Up goes in first with its E0h character. The buffer keeps the full form, and it
  // depends on the function that reads it whether the program sees E0h or 00h.
  ASSERT_TRUE(platform::PushKey({0x48, 0xE0}));
  ASSERT_TRUE(platform::PushKey({0x1E, 'a'}));
  platform::Registers enhanced{.ax = 0x1100};
  platform::Int16(enhanced);
  EXPECT_EQ(enhanced.flags & platform::kZeroFlag, 0);
  EXPECT_EQ(enhanced.ax, 0x48E0) << "status leaves the key in the buffer";
  platform::Registers read{.ax = 0x0000};
  platform::Int16(read);
  EXPECT_EQ(read.ax, 0x4800) << "the standard call gives 00h for the grey key";
  // Function 0000h removed the arrow, so the a is next: scan code 1Eh in the high byte and the
  // character 61h in the low one.
  platform::Int16(read = {.ax = 0x1000});
  EXPECT_EQ(read.ax, 0x1E61);
  platform::KeyboardEvent(scan::kLeftShift, false, true);
  // This is the right Ctrl, told apart only by the extended flag. The low byte of the shift flags
  // and KeyDown both report it simply as Ctrl.
  platform::KeyboardEvent(scan::kControl, true, true);
  platform::SetLocks(true, false, false);
  platform::Registers flags{.ax = 0x0200};
  platform::Int16(flags);
  EXPECT_EQ(flags.ax & 0xFF, shift::kLeftShift | shift::kControl | shift::kCapsLock);
  EXPECT_TRUE(platform::KeyDown(scan::kControl)) << "the right Ctrl holds the Ctrl code";
  platform::ReleaseAllKeys();
  EXPECT_FALSE(platform::KeyDown(scan::kLeftShift));
}

TEST(Int33, WithoutAMouseOnlyTheResetAnswers) {
  platform::Registers reset{.ax = 0x0000, .bx = 7};
  platform::Int33(reset);
  EXPECT_EQ(reset.ax, 0) << "not installed";
  // The sevens are marks: with no mouse the call must leave the registers as they came, and a
  // position of zero would look like a real answer.
  platform::Registers position{.ax = 0x0003, .bx = 7, .cx = 7, .dx = 7};
  platform::Int33(position);
  EXPECT_EQ(position.bx, 7) << "nothing answers";
  EXPECT_EQ(platform::Mouse(), platform::MouseState{});
}

TEST(Int33, PositionsRangesCountsAndTheCursor) {
  platform::SetMousePresent(true);
  EXPECT_TRUE(platform::MouseCursorShown()) << "the pointer shows until the program resets the driver";
  platform::Registers regs{.ax = 0x0000};
  platform::Int33(regs);
  EXPECT_EQ(regs.ax, 0xFFFF);
  EXPECT_EQ(regs.bx, 3);
  EXPECT_FALSE(platform::MouseCursorShown()) << "reset hides the cursor";
  platform::Int33(regs = {.ax = 0x0003});
  // A reset puts the pointer in the middle of the 640 by 480 screen.
  EXPECT_EQ(regs.cx, 320);
  EXPECT_EQ(regs.dx, 240);
  platform::Int33(regs = {.ax = 0x0001});
  // Showing twice leaves a plain on or off state, not a depth to be counted down, so the single
  // hide that follows is enough.
  platform::Int33(regs = {.ax = 0x0001});
  EXPECT_TRUE(platform::MouseCursorShown());
  platform::Int33(regs = {.ax = 0x0002});
  EXPECT_FALSE(platform::MouseCursorShown()) << "two shows count as one: one hide hides";

  // Each coordinate is held to the screen by itself: 700 becomes 639 and -5 becomes 0. The left
  // button is then pressed twice here and released once before the pointer moves away.
  platform::MouseMoved(700, -5);  // off the screen: its nearest pixel
  platform::MouseButton(0, true);
  platform::MouseButton(0, false);
  platform::MouseButton(0, true);
  platform::MouseMoved(10, 20);
  platform::MouseButton(1, true);
  EXPECT_EQ(platform::Mouse(), (platform::MouseState{10, 20, platform::kLeftButton | platform::kRightButton}));
  platform::Int33(regs = {.ax = 0x0005, .bx = 0});
  EXPECT_EQ(regs.ax, platform::kLeftButton | platform::kRightButton);
  EXPECT_EQ(regs.bx, 2) << "two presses of the left button";
  // The position is that of the last left press, 639 and 0, although the pointer has since moved
  // to 10, 20. AX, in contrast, gives the buttons held at the time of the call.
  EXPECT_EQ(regs.cx, 639);
  EXPECT_EQ(regs.dx, 0);
  platform::Int33(regs = {.ax = 0x0005, .bx = 0});
  EXPECT_EQ(regs.bx, 0) << "the count starts again";
  // Releases have their own count, which reading the presses did not clear.
  platform::Int33(regs = {.ax = 0x0006, .bx = 0});
  EXPECT_EQ(regs.bx, 1);

  // The limits are put in order, so CX = 400 and DX = 100 allow columns 100 to 400. With rows 50
  // to 60, the pointer at 10, 20 is pulled to the nearest allowed point, 100, 50.
  platform::Int33(regs = {.ax = 0x0007, .cx = 400, .dx = 100});  // either order
  platform::Int33(regs = {.ax = 0x0008, .cx = 50, .dx = 60});
  platform::Int33(regs = {.ax = 0x0003});
  EXPECT_EQ(regs.cx, 100) << "moved into the range";
  EXPECT_EQ(regs.dx, 50);
  platform::Int33(regs = {.ax = 0x0004, .cx = 1000, .dx = 55});
  // Setting the position obeys the range too: 1000 becomes 400, and 55 is already allowed. The new
  // position is kept for whoever moves the real pointer, and taking it clears it.
  EXPECT_EQ(platform::TakeMouseWarp(), (platform::MouseState{400, 55, platform::kLeftButton | platform::kRightButton}));
  EXPECT_EQ(platform::TakeMouseWarp(), std::nullopt) << "taken once";
  platform::SetMousePresent(false);
}

TEST(ScreenPointAt, ThroughTheDensityTheBordersAndTheScale) {
  struct Case {
    int x, y, points_w, points_h, pixels_w, pixels_h;
    display::ScreenPoint at;
  };
  // A window is scaled by the largest whole factor that fits and the picture is centred. At 1000
  // by 600 the factor is 1 with borders of 180 and 60, so 280, 110 is 100, 50, and a point in a
  // border gives the nearest edge. At 1280 by 960 the factor is 2, and 101 / 2 drops to 50.
  const std::vector<Case> cases = {
      {100, 50, 640, 480, 640, 480, {100, 50}},     {639, 479, 640, 480, 640, 480, {639, 479}},
      {200, 101, 1280, 960, 1280, 960, {100, 50}},  {280, 110, 1000, 600, 1000, 600, {100, 50}},
      {5, 5, 1000, 600, 1000, 600, {0, 0}},         {995, 595, 1000, 600, 1000, 600, {639, 479}},
      {100, 50, 640, 480, 1280, 960, {100, 50}},    // a HiDPI window: points are two pixels
      {-20, 9999, 640, 480, 640, 480, {0, 479}},    // off the window
      {160, 120, 320, 240, 320, 240, {320, 240}},   // smaller than the screen: scaled down
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display::ScreenPointAt(c.x, c.y, c.points_w, c.points_h, c.pixels_w, c.pixels_h), c.at)
        << "(" << c.x << ", " << c.y << ") in " << c.points_w << "x" << c.points_h << " points, " << c.pixels_w << "x"
        << c.pixels_h << " pixels";
  }
}

TEST(Int1A, TicksSinceMidnightWithinADay) {
  platform::Registers regs{.ax = 0x0000};
  platform::Int1A(regs);
  // The count comes in two halves, the high word in CX and the low word in DX.
  const uint32_t ticks = uint32_t{regs.cx} << 16 | regs.dx;
  EXPECT_LT(ticks, platform::kTicksPerDay);
  EXPECT_EQ(regs.ax & 0xFF, 0) << "no midnight before the first read";
  // Taken after the first tick reading, so the whole delay lies between the two readings and the
  // later count cannot miss part of it.
  const int64_t before = platform::Milliseconds();
  platform::Delay(120);
  platform::Int1A(regs);
  const uint32_t later = uint32_t{regs.cx} << 16 | regs.dx;
  EXPECT_GE(platform::Milliseconds() - before, 120);
  // 120 ms is two ticks or more, unless midnight came between.
  if (regs.ax == 0) {
    // A tick lasts about 55 ms, so 120 ms spans at least two boundaries wherever in a tick the
    // first reading fell. Past midnight the count starts again from zero and the difference would
    // mean nothing.
    EXPECT_GE(later - ticks, 2u);
  }
}

}  // namespace
