// Windows has no poll for a pipe or a file (and wine's PeekNamedPipe fails
// on pipes, files and the null device alike), so standard input is read on a
// thread of its own: its blocking reads fill a buffer, and the program's
// waits and reads look at that buffer. A console is read on the program's
// own thread instead, since a read ahead would take the keys that key mode
// reads as key events: its handle can be waited for, its lines are read as
// the console edits them, and in key mode its key events (set-1 scan codes
// already) go to the emulated keyboard as a window's do. The reader's event
// is set while its buffer is ready, so a window's wait sleeps on it beside
// its messages. Output goes
// straight to the handle, as bytes, without the C run-time's line-end
// translation.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/run_time_error.h"
#include "platform/standard_streams.h"
#include "platform/record.h"
#include "platform/terminal_mode.h"
#include "platform/win32/win32_system.h"

namespace platform {
namespace {

constexpr size_t kReadBytes = 16384;
// How often a console in line mode is looked at for a whole line while a
// window's events are waited for.
constexpr DWORD kLinePollMs = 10;
// The thread stops reading while this many bytes wait to be taken.
constexpr size_t kBufferedLimit = 65536;

struct Reader {
  HANDLE input = nullptr;  // the standard input this reads
  // Set while Ready(), under the mutex: what a window's wait waits on.
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;  // read and not yet taken
  bool ended = false;
  DWORD error = 0;  // the failed read's error code; 0: none
  [[nodiscard]] bool Ready() const { return !bytes.empty() || ended || error != 0; }
  // After a change, with the mutex held: the waiters told, the event set as Ready() says.
  void Changed() {
    if (Ready())
      ::SetEvent(ready);
    else
      ::ResetEvent(ready);
    changed.notify_all();
  }
};

// One read after another until the end or an error. A pipe whose writer has
// gone is at its end, as is a console's Ctrl+Z line.
void read_until_end(Reader& reader, HANDLE input) {
  std::vector<char> block(kReadBytes);
  for (;;) {
    DWORD got = 0;
    const bool read = ::ReadFile(input, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) != 0;
    const DWORD error = read ? 0 : ::GetLastError();
    std::unique_lock lock(reader.mutex);
    if (got > 0) {
      reader.bytes.append(block.data(), got);
    } else if (read || error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
      reader.ended = true;
    } else {
      reader.error = error;
    }
    reader.Changed();
    if (reader.ended || reader.error != 0) return;
    reader.changed.wait(lock, [&reader] { return reader.bytes.size() < kBufferedLimit; });
  }
}

// The reader of standard input, its thread started by the first look at
// it, and again for a new standard input (SetStdHandle) once the last one
// has been read to its end. Readers live to the end of the program: a thread
// may be blocked in a read when the program exits, and the system ends it.
Reader& reader() {
  static Reader* current = nullptr;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (current != nullptr) {
    const std::lock_guard lock(current->mutex);
    if (current->input == input || !current->bytes.empty() || (!current->ended && current->error == 0))
      return *current;
  }
  current = new Reader;
  current->input = input;
  std::thread(read_until_end, std::ref(*current), input).detach();
  return *current;
}

// Reports on standard error end their lines with LF alone, as the library's
// standard output does, not with the C run-time's CR LF.
const bool reports_in_binary = ::_setmode(::_fileno(stderr), _O_BINARY) != -1;

// Standard input when it is a console; null otherwise.
HANDLE console_input() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  return input != nullptr && input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode) != 0 ? input : nullptr;
}

// Takes the console's waiting input records and gives the key events among
// them to the emulated keyboard; true when a key went down.
bool take_console_keys(HANDLE console) {
  constexpr DWORD kRecords = 64;
  bool pressed = false;
  for (;;) {
    DWORD count = 0;
    INPUT_RECORD records[kRecords];
    if (::GetNumberOfConsoleInputEvents(console, &count) == 0 || count == 0 ||
        ::ReadConsoleInputW(console, records, std::min(count, kRecords), &count) == 0)
      return pressed;
    for (const INPUT_RECORD& record : std::span(records, count)) {
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      const auto code = static_cast<uint8_t>(key.wVirtualScanCode & 0x7F);
      const bool extended = (key.dwControlKeyState & ENHANCED_KEY) != 0;
      for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat)
        KeyboardEvent(code, extended, key.bKeyDown != 0);
      pressed = pressed || key.bKeyDown != 0;
    }
  }
}

// True when Enter has been pressed in the console, so that a line read
// returns at once.
bool console_line_waiting(HANDLE console) {
  constexpr DWORD kRecords = 256;
  INPUT_RECORD records[kRecords];
  DWORD count = 0;
  if (::PeekConsoleInputW(console, records, kRecords, &count) == 0) return false;
  for (const INPUT_RECORD& record : std::span(records, count)) {
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (record.EventType == KEY_EVENT && key.bKeyDown != 0 && key.uChar.UnicodeChar == L'\r') return true;
  }
  return false;
}

// Takes the records at the front of a console in line mode that its line
// editing ignores (key releases, focus, mouse and size events), so that its
// handle is signalled only while keys of a line wait; true when some do.
bool console_line_keys_waiting(HANDLE console) {
  constexpr DWORD kRecords = 64;
  for (;;) {
    INPUT_RECORD records[kRecords];
    DWORD count = 0;
    if (::PeekConsoleInputW(console, records, kRecords, &count) == 0 || count == 0) return false;
    DWORD ignored = 0;
    while (ignored < count && !(records[ignored].EventType == KEY_EVENT && records[ignored].Event.KeyEvent.bKeyDown != 0))
      ++ignored;
    if (ignored == 0) return true;
    if (::ReadConsoleInputW(console, records, ignored, &ignored) == 0) return false;
  }
}

// A console is ready in key mode when a key went down (it is in the queue
// then). In line mode, a wait without a limit is ready at once: the read
// that follows waits in the console's own line editing, echo and all, as a
// terminal's does. A wait with a limit (a window's events wait meanwhile) is
// ready only when a whole line waits, so the read cannot hold the window up.
bool console_ready(HANDLE console, int timeout_ms) {
  if (!InKeyMode() && timeout_ms < 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    if (InKeyMode() ? take_console_keys(console) : console_line_waiting(console)) return true;
    DWORD wait = INFINITE;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<DWORD>(left.count());
    }
    // Key mode takes every record, so the handle signals only new ones; in
    // line mode the typed keys stay until Enter, and the handle would signal
    // at once: it is looked at again after a short sleep instead.
    if (InKeyMode()) {
      ::WaitForSingleObject(console, wait);
    } else {
      ::Sleep(std::min<DWORD>(wait, kLinePollMs));
    }
  }
}

// One read of a console in line mode: the line as the console edited it.
ReadResult read_console(HANDLE console, char* room, size_t size, size_t& got) {
  DWORD read = 0;
  if (::ReadFile(console, room, static_cast<DWORD>(std::min<size_t>(size, kReadBytes)), &read, nullptr) == 0)
    RunTimeError(kDiskReadError, "cannot read standard input: " + SystemErrorMessage(::GetLastError()));
  got = read;
  return read > 0 ? ReadResult::kBytes : ReadResult::kEnd;
}

}  // namespace

StandardInputWaitable StandardInputWaitHandle() {
  if (const HANDLE console = console_input()) {
    // Key mode takes every record as it looks, so the handle signals new ones.
    if (InKeyMode() || !console_line_keys_waiting(console)) return {console, -1};
    return {nullptr, static_cast<int>(kLinePollMs)};
  }
  Reader& input = reader();
  return {input.ready, -1};
}

}  // namespace platform

namespace services {
using namespace platform;

// A closed standard stream has no handle, and no file the program opens can
// take its place: nothing to prepare.
void PrepareStandardStreams() { static_cast<void>(reports_in_binary); }

}  // namespace services

namespace platform {

// Nothing on Windows raises a signal for a write to a closed pipe: the write
// fails, and is reported.
void IgnoreBrokenPipe() {}

bool HostStandardInputReady(int timeout_ms) {
  if (const HANDLE console = console_input()) return console_ready(console, timeout_ms);
  Reader& input = reader();
  std::unique_lock lock(input.mutex);
  if (timeout_ms < 0) {
    input.changed.wait(lock, [&input] { return input.Ready(); });
    return true;
  }
  return input.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&input] { return input.Ready(); });
}

ReadResult HostReadStandardInputInto(char* room, size_t size, size_t& got) {
  got = 0;
  if (const HANDLE console = console_input()) {
    if (!InKeyMode()) return read_console(console, room, size, got);
    static_cast<void>(take_console_keys(console));
    return ReadResult::kNone;  // the keys went to the queue
  }
  Reader& input = reader();
  DWORD error = 0;
  {
    std::unique_lock lock(input.mutex);
    input.changed.wait(lock, [&input] { return input.Ready(); });
    if (!input.bytes.empty()) {
      got = std::min(size, input.bytes.size());
      std::copy_n(input.bytes.begin(), got, room);
      input.bytes.erase(0, got);
      input.Changed();
      return ReadResult::kBytes;
    }
    if (input.ended) return ReadResult::kEnd;
    error = input.error;
  }
  RunTimeError(kDiskReadError, "cannot read standard input: " + SystemErrorMessage(error));
}

std::optional<bool> HostStandardInputBytesWaiting(bool& ended) {
  if (const HANDLE console = console_input()) {
    if (!InKeyMode()) return std::nullopt;
    static_cast<void>(take_console_keys(console));
    return false;  // the keys went to the queue
  }
  Reader& input = reader();
  const std::lock_guard lock(input.mutex);
  if (!input.bytes.empty()) return true;
  if (input.error != 0) return std::nullopt;  // the read that follows reports it
  if (input.ended) ended = true;
  return false;
}

size_t WriteSomeStandardOutput(std::string_view text, std::string& reason) {
  constexpr size_t kMostInOneWrite = size_t{1} << 30;
  DWORD put = 0;
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (::WriteFile(output, text.data(), static_cast<DWORD>(std::min(text.size(), kMostInOneWrite)), &put, nullptr) == 0) {
    reason = SystemErrorMessage(::GetLastError());
    return 0;
  }
  if (put == 0) reason = "nothing was written";
  return put;
}

}  // namespace platform
