// Keys typed into a Windows console: its key events carry set-1 scan codes,
// which reach the keyboard as a window's key events do, so Shift, the grey
// keys and the function keys come out as the BIOS gives them; a line typed
// there is read as the console edits it.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include <raster/keys.h>

namespace {

namespace scan = platform::scan;

// A console key event: set-1 code, down or up, the enhanced-key flag, the
// character, and the virtual key, which the console's own line editing reads.
INPUT_RECORD key_event(WORD code, bool down, bool enhanced = false, wchar_t character = 0, WORD virtual_key = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualScanCode = code;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = enhanced ? ENHANCED_KEY : 0;
  return record;
}

// Standard input becomes a console of this process's own, or the test is
// skipped where none can be made.
HANDLE own_console() {
  ::FreeConsole();
  if (::AllocConsole() == 0) return nullptr;
  const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || ::GetConsoleMode(input, &mode) == 0) return nullptr;
  ::SetStdHandle(STD_INPUT_HANDLE, input);
  return input;
}

}  // namespace

TEST(ConsoleKeys, KeyEventsBecomeTheBiosKeysWithShiftGreyAndFunctionKeys) {
  const HANDLE console = own_console();
  if (console == nullptr) GTEST_SKIP() << "no console can be made here";
  constexpr WORD kLeftShift = 0x2A;
  const std::vector<INPUT_RECORD> events = {
      key_event(scan::kA, true, false, L'a'),   key_event(scan::kA, false, false, L'a'),
      key_event(kLeftShift, true),              key_event(scan::kA, true, false, L'A'),
      key_event(scan::kA, false, false, L'A'),  key_event(kLeftShift, false),
      key_event(scan::kUp, true, true),         key_event(scan::kUp, false, true),
      key_event(scan::kF1, true),               key_event(scan::kF1, false),
      key_event(scan::kEnter, true, false, L'\r')};
  DWORD written = 0;
  ASSERT_NE(::WriteConsoleInputW(console, events.data(), static_cast<DWORD>(events.size()), &written), 0)
      << "error " << ::GetLastError();
  ASSERT_EQ(written, events.size());
  using platform::Key;
  for (const Key expected : {Key{scan::kA, 'a'}, Key{scan::kA, 'A'}, Key{scan::kUp, 0xE0}, Key{scan::kF1, 0x00},
                             Key{scan::kEnter, 0x0D}})
    EXPECT_EQ(platform::ReadKey(), expected) << int{expected.scan};
  platform::RestoreTerminal();
}

TEST(ConsoleKeys, ALineTypedIntoTheConsoleIsReadAsTheConsoleEditsIt) {
  const HANDLE console = own_console();
  if (console == nullptr) GTEST_SKIP() << "no console can be made here";
  const std::vector<INPUT_RECORD> events = {
      key_event(scan::kH, true, false, L'h', 'H'),
      key_event(scan::kH, false, false, L'h', 'H'),
      key_event(scan::kX, true, false, L'x', 'X'),
      key_event(scan::kBackspace, true, false, L'\b', VK_BACK),
      key_event(scan::kI, true, false, L'i', 'I'),
      key_event(scan::kEnter, true, false, L'\r', VK_RETURN),
      key_event(scan::kEnter, false, false, L'\r', VK_RETURN)};
  DWORD written = 0;
  ASSERT_NE(::WriteConsoleInputW(console, events.data(), static_cast<DWORD>(events.size()), &written), 0);
  EXPECT_EQ(platform::ReadLine(), "hi");
}
