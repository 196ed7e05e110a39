// SIGINT and SIGTERM in graphics mode. What a signal does: the program ends
// by it, with the conventional status (128 + the signal's number); the
// terminal's modes are as they were (the program changes them only for the
// keyboard poll, and puts them back on these signals); no snapshot is written
// from a signal, and one that is being written when the signal comes is
// finished first, so a snapshot is whole or absent and no temporary file is
// left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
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

// Waits for a file whose name begins with prefix to be created in the
// folder that watcher watches; false after the guard time.
bool Created(int watcher, const std::string& prefix) {
  alignas(inotify_event) char events[4096];
  for (;;) {
    pollfd ready{watcher, POLLIN, 0};
    if (::poll(&ready, 1, 30000) <= 0) return false;
    const ssize_t got = ::read(watcher, events, sizeof events);
    for (ssize_t k = 0; k < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + k);
      if (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) return true;
      k += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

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
    const int watcher = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(::inotify_add_watch(watcher, dir.path().c_str(), IN_CREATE), 0);
    Child child(Headless(kStripePrograms[0], dir));
    // Enter ends the wait; text mode then writes the snapshot under a
    // temporary name, and the signal comes as soon as that name appears.
    ASSERT_TRUE(child.Type("\n"));
    ASSERT_TRUE(Created(watcher, "screen.png."));
    ASSERT_TRUE(child.Signal(signal_number));
    const ChildResult run = child.Wait();
    ::close(watcher);
    EXPECT_EQ(run.status, 128 + signal_number) << run.err;
    EXPECT_EQ(robustness::FolderEntries(dir.path()), (Entries{"font.ftb", "screen.png"})) << "signal " << signal_number;
    RgbImage screen;
    ASSERT_TRUE(ReadRgbPng((dir.path() / "screen.png").string(), screen)) << "signal " << signal_number;
    EXPECT_EQ(screen.At(0, 0), kStripeBlue);
    EXPECT_EQ(screen.At(639, 479), kStripeWhite);
  }
}
