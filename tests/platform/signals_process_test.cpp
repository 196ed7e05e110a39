// SIGINT and SIGTERM in graphics mode. What a signal does: the program ends
// by it, with the conventional status (128 + the signal's number); the
// terminal's modes are as they were (the program changes them only for the
// keyboard poll, and puts them back on these signals); no snapshot is written
// from a signal, and one that is being written when the signal comes is
// finished first, so a snapshot is whole or absent and no temporary file is
// left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "png_reader.h"
#include "demo_programs.h"
#include "pseudo_terminal.h"
#include "robustness_child.h"
#include "syscall_trace.h"
#include "temp_dir.h"

namespace {

using robustness::Child;
using robustness::ChildOptions;
using robustness::ChildResult;
using robustness::Stream;
using Entries = std::vector<std::string>;

ChildOptions Headless(const DemoProgram& program, const TempDir& dir) {
  std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
  return HeadlessStart(program, dir.path());
}

// Whether call is fsync: the snapshot's temporary file holds the picture then
// and is yet to be renamed. A signal sent there comes during the write however
// late the test is scheduled; held back, it takes effect once the picture is
// in place, and otherwise at fsync's return, with the temporary file left.
bool IsFsync(const robustness::SyscallInfo& call) { return call.entry.nr == SYS_fsync; }

}  // namespace

TEST(SignalProcess, InGraphicsModeAtATerminalTheProgramEndsByTheSignalAndLeavesTheModes) {
  for (const DemoProgram& program : kStripePrograms)
    for (int signal_number : {SIGINT, SIGTERM}) {
      const PseudoTerminal terminal;
      ASSERT_GE(terminal.terminal, 0);
      const termios before = terminal.Modes();
      TempDir dir;
      ChildOptions options = Headless(program, dir);
      options.in = Stream::Descriptor(terminal.terminal);
      Child child(options);
      // Waiting for Enter: the frame is presented and graphics mode is on.
      ASSERT_TRUE(robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); }));
      ASSERT_TRUE(child.Signal(signal_number));
      const ChildResult run = child.Wait();
      const termios after = terminal.Modes();
      EXPECT_EQ(run.status, 128 + signal_number) << program.name << ": " << run.err;
      EXPECT_EQ(run.err, "") << program.name;
      EXPECT_TRUE(SameModes(after, before)) << program.name << ", signal " << signal_number;
      EXPECT_EQ(robustness::FolderEntries(dir.path()), Entries{"font.ftb"})
          << program.name << ", signal " << signal_number << ": no snapshot from a signal";
    }
}

TEST(SignalProcess, ASignalWhileTheSnapshotIsWrittenLeavesItWholeAndNoTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    TempDir dir;
    Child child(Headless(kStripePrograms[0], dir));
    // Traced while it waits for Enter, so that it cannot get past the fsync
    // first. Enter ends the wait; text mode then writes the snapshot under a
    // temporary name, and the signal comes before it is renamed.
    ASSERT_TRUE(robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); }));
    robustness::SyscallTrace trace(child.Pid());
    ASSERT_TRUE(trace.Attached());
    ASSERT_TRUE(child.Type("\n"));
    ASSERT_TRUE(trace.RunToEntry(IsFsync)) << "the program could not be traced to its snapshot's fsync";
    ASSERT_TRUE(child.Signal(signal_number));
    ASSERT_TRUE(trace.Detach());
    const ChildResult run = child.Wait();
    EXPECT_EQ(run.status, 128 + signal_number) << run.err;
    EXPECT_EQ(robustness::FolderEntries(dir.path()), (Entries{"font.ftb", "screen.png"})) << "signal " << signal_number;
    RgbImage screen;
    ASSERT_TRUE(ReadRgbPng((dir.path() / "screen.png").string(), screen)) << "signal " << signal_number;
    EXPECT_EQ(screen.At(0, 0), kStripeBlue);
    EXPECT_EQ(screen.At(639, 479), kStripeWhite);
  }
}
