// The standard streams: made safe at program start, polled, read and written.
// The system's own calls live in posix/ and win32/standard_streams.cpp (the
// readers there are record.h's Host... functions); the three readers here
// pass through record and replay (record.cpp), and the console and the
// keyboard build on them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace platform {

// Ignores SIGPIPE unless the program handles or ignores it itself, so that a
// write to a closed pipe fails with EPIPE instead of ending the program. The
// one place that does so; the first call decides, later calls do nothing.
void IgnoreBrokenPipe();

// True when a read of standard input would not block: a byte, the end, an
// error or a hang-up (the read that follows reports the last two). Waits up
// to timeout_ms for it (-1: no limit), again when a signal interrupts.
[[nodiscard]] bool StandardInputReady(int timeout_ms);

// What one read of standard input gave. kNone: a non-blocking input had
// nothing after all.
enum class ReadResult { kBytes, kNone, kEnd };

// Reads what standard input has, up to size bytes, into room (got: how
// many), blocking until something comes; a failed read stops the program
// with run-time error 100.
ReadResult ReadStandardInputInto(char* room, size_t size, size_t& got);

// After StandardInputReady: whether bytes wait, asked without reading them;
// ended is set when none wait and none can come. Nothing where the input
// cannot say (a device such as /dev/null): only a read tells then.
[[nodiscard]] std::optional<bool> StandardInputBytesWaiting(bool& ended);

#ifdef _WIN32
// What a wait that also waits for other handles (a window's messages) waits
// on for standard input: handle is signalled once StandardInputReady(0) may
// have become true (null: nothing to wait on), and look_again_ms is how long
// the wait may last before it asks again (-1: no limit). Only a line being
// typed into a console asks again, every 10 ms: its keys keep the console's
// handle signalled until Enter.
struct StandardInputWaitable {
  void* handle = nullptr;
  int look_again_ms = -1;
};
[[nodiscard]] StandardInputWaitable StandardInputWaitHandle();
#endif

// Writes some of text to standard output, again when a signal interrupts:
// how many bytes went, at least one; 0 with reason set when the write failed.
size_t WriteSomeStandardOutput(std::string_view text, std::string& reason);

}  // namespace platform
