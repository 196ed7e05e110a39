// The standard streams: made safe at program start, and polled.
#pragma once

namespace platform {

// Call first thing in main. A program started with standard input, output or
// error closed would hand that descriptor number to the next file it opens,
// and the display's connection could then be read as typed keys or written
// with report lines. Each closed one gets a stand-in that keeps the number
// and fails as the closed stream does: standard input the writing end of a
// pipe without a reader, output and error the reading end of a pipe without
// a writer, so every read or write of them fails with EBADF. SIGPIPE is
// ignored (unless the program handles it itself), so that a write to a
// closed pipe fails with EPIPE and is reported instead of ending the program.
void PrepareStandardStreams();

// Ignores SIGPIPE unless the program handles or ignores it itself, so that a
// write to a closed pipe fails with EPIPE instead of ending the program. The
// one place that does so; the first call decides, later calls do nothing.
void IgnoreBrokenPipe();

// Polls standard input for reading, waiting up to timeout_ms (-1: no limit),
// again when a signal interrupts the poll: poll's result (1 ready, 0 not, -1
// failed), its events in revents. An error or a hang-up counts as ready.
int PollStandardInput(int timeout_ms, short& revents);

}  // namespace platform
