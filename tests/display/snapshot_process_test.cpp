// The snapshot a headless program writes when RASTER_SNAPSHOT names
// something odd: a device or a FIFO is refused with a message and left as it
// was, a file size limit fails the snapshot instead of ending the program, a
// signal during the write leaves no temporary file, and a long name that the
// folder allows is written. What the program's exit code is after a refused
// snapshot is the caller's business; these check that it ended by itself.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_programs.h"
#include "robustness_child.h"
#include "snapshot_child.h"
#include "syscall_trace.h"
#include "temp_dir.h"

namespace {

using robustness::Child;
using robustness::ChildOptions;
using robustness::ChildResult;
using robustness::FolderEntries;
using Entries = std::vector<std::string>;

ChildResult run_to_end(const ChildOptions& options) {
  Child child(options);
  child.Type("\n");
  return child.Wait();
}

}  // namespace

// /dev/null and /dev/full are named only as root, where the program could
// replace them, and checked to be the same devices afterwards; the FIFO is
// the program's own and works for any user.
TEST(SnapshotProcess, ADeviceOrAFifoIsRefusedWithAMessageAndLeftAsItWas) {
  struct Case {
    std::string snapshot;
    bool needs_root;
    const char* kind;
  };
  const Case cases[] = {{"/dev/null", true, "a character device"},
                        {"/dev/full", true, "a character device"},
                        {"pipe", false, "a FIFO"}};
  for (const Case& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    TempDir dir;
    if (!c.needs_root) {
      ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    }
    struct stat was {};
    ASSERT_EQ(::lstat(c.snapshot.c_str(), &was), 0);
    const ChildResult run = run_to_end(ColumnsWriting(dir.path(), c.snapshot));
    EXPECT_LT(run.status, 128) << c.snapshot << ": the program ends by itself";
    EXPECT_EQ(run.err,
              "snapshot: cannot write " + c.snapshot + ": it is " + c.kind + "; only a regular file is replaced\n");
    struct stat is {};
    ASSERT_EQ(::lstat(c.snapshot.c_str(), &is), 0);
    EXPECT_EQ(is.st_mode, was.st_mode) << c.snapshot;
    EXPECT_EQ(is.st_ino, was.st_ino) << c.snapshot;
    EXPECT_EQ(is.st_rdev, was.st_rdev) << c.snapshot;
    EXPECT_EQ(FolderEntries(dir.path()), c.needs_root ? Entries{"font.ftb"} : (Entries{"font.ftb", "pipe"}));
  }
}

// ulimit -f 1: without care, SIGXFSZ ends the program in the middle of the
// write and leaves the partial temporary file.
TEST(SnapshotProcess, AFileSizeLimitFailsTheSnapshotButDoesNotEndTheProgram) {
  TempDir dir;
  ChildOptions options = ColumnsWriting(dir.path(), "screen.png");
  options.argv = {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\"", kColumnsProgram.path};
  const ChildResult run = run_to_end(options);
  EXPECT_LT(run.status, 128) << "ended by signal " << run.status - 128 << ": " << run.err;
  EXPECT_EQ(run.err, "snapshot: cannot write screen.png: File too large\n");
  EXPECT_EQ(FolderEntries(dir.path()), Entries{"font.ftb"});
}

// Signals that the program does not handle itself, sent while the picture is
// being written (the program stopped, through ptrace, as its first write into
// the folder is done): each waits until the snapshot is renamed into place,
// then ends the program.
TEST(SnapshotProcess, SIGUSR1OrSIGALRMWhileTheSnapshotIsWrittenLeavesItWholeAndNoTemporaryFile) {
  for (const int signal_number : {SIGUSR1, SIGALRM}) {
    TempDir dir;
    Child child(ColumnsWriting(dir.path(), "screen.png"));
    ASSERT_TRUE(robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); }));
    robustness::SyscallTrace trace(child.Pid());
    ASSERT_TRUE(trace.Attached());
    // Enter ends graphics mode, and the snapshot is written.
    ASSERT_TRUE(child.Type("\n"));
    const pid_t pid = child.Pid();
    ASSERT_TRUE(trace.RunToEntry([&](const robustness::SyscallInfo& call) {
      return robustness::WritesIntoFolder(pid, call, dir.path());
    }) && trace.RunToExit())
        << "the program could not be traced to its first write";
    ASSERT_TRUE(child.Signal(signal_number));
    ASSERT_TRUE(trace.Detach());
    const ChildResult run = child.Wait();
    EXPECT_EQ(run.status, 128 + signal_number) << run.err;
    EXPECT_EQ(FolderEntries(dir.path()), (Entries{"font.ftb", "screen.png"})) << "signal " << signal_number;
    EXPECT_TRUE(HoldsStripes(dir.path() / "screen.png")) << "signal " << signal_number;
  }
}

// 250 characters and ".png" is a valid name (touch makes it), which a
// temporary name seven characters longer would not be.
TEST(SnapshotProcess, ALongNameThatTheFolderAllowsIsWritten) {
  TempDir dir;
  const std::string name = std::string(250, 's') + ".png";
  const ChildResult run = run_to_end(ColumnsWriting(dir.path(), name));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FolderEntries(dir.path()), (Entries{"font.ftb", name}));
  EXPECT_TRUE(HoldsStripes(dir.path() / name));
}

// A name with another extension would hold PNG data under a false name: it is
// refused, nothing is written and the program exits 101 as after any failed
// snapshot. .png in any case, and a name with no extension, are written.
TEST(SnapshotProcess, ANameWithAnotherExtensionThanPngIsRefused) {
  struct Case {
    const char* snapshot;
    bool written;
  };
  const Case cases[] = {{"picture.jpg", false}, {"picture.png.bmp", false}, {"picture.PNG", true},
                        {"picture.Png", true},  {"picture", true},          {".hidden", true}};
  for (const Case& c : cases) {
    TempDir dir;
    const ChildResult run = run_to_end(ColumnsWriting(dir.path(), c.snapshot));
    if (c.written) {
      EXPECT_EQ(run.status, 0) << c.snapshot;
      EXPECT_EQ(run.err, "") << c.snapshot;
      EXPECT_TRUE(HoldsStripes(dir.path() / c.snapshot)) << c.snapshot;
    } else {
      EXPECT_EQ(run.status, 101) << c.snapshot;
      EXPECT_EQ(run.err, std::string("snapshot: cannot write ") + c.snapshot +
                             ": the snapshot is a PNG picture, so its name must end in .png\n");
      EXPECT_EQ(FolderEntries(dir.path()), Entries{"font.ftb"}) << c.snapshot;
    }
  }
}
