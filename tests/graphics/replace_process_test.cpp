// The two writers of a whole PNG file, the snapshot (rasterdemo-columns with
// RASTER_SNAPSHOT) and SavePng (png_saver), replacing an old picture and
// stopped in the middle of the write: by a full disk, a file size limit or a
// signal. After each the old file is there whole, or the new one is, and no
// temporary file is left (SIGKILL aside, which cannot wait); a reader in the
// middle of the write sees the old file whole. And one rule for a read-only
// file, whoever runs the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "file_bytes.h"
#include "png_samples.h"
#include "robustness_child.h"
#include "saved_image.h"
#include "snapshot_child.h"
#include "syscall_trace.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using robustness::Child;
using robustness::ChildOptions;
using robustness::ChildResult;
using robustness::SyscallInfo;
using robustness::SyscallTrace;
using Entries = std::vector<std::string>;

// Where each writer writes, from the child's folder.
const std::string kTarget = "pictures/shot.png";

// A program that writes kTarget once Enter comes, and what it reports.
struct Writer {
  const char* name;
  ChildOptions (*start)(const fs::path& folder);
  bool (*holds_new_picture)(const fs::path& file);
  int refused_status;  // the exit code when what is at the target is refused
  // Standard error when the write fails for reason, and when the target is
  // refused for reason.
  std::string (*write_failed)(const std::string& reason);
  std::string (*refused)(const std::string& reason);
};

// Test names and failures show the writer by its name.
void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

const Writer kSnapshot = {
    "Snapshot",
    [](const fs::path& folder) { return ColumnsWriting(folder, kTarget); },
    HoldsStripes,
    101,
    [](const std::string& reason) { return "snapshot: cannot write " + kTarget + ": " + reason + "\n"; },
    [](const std::string& reason) { return "snapshot: cannot write " + kTarget + ": " + reason + "\n"; },
};

const Writer kSavePng = {
    "SavePng",
    [](const fs::path& folder) {
      ChildOptions options;
      options.argv = {RASTER_PNG_SAVER_PROGRAM, kTarget};
      options.directory = folder;
      return options;
    },
    [](const fs::path& file) {
      graphics::tImage image;
      return graphics::LoadPng(file.string(), image) == graphics::tImageError::kNone &&
             image.Pixels == SavedImage().Pixels;
    },
    5,
    [](const std::string& reason) {
      return "png_saver: run-time error 101: cannot write " + kTarget + ": " + reason + "\n";
    },
    [](const std::string& reason) {
      return "png_saver: run-time error 5: cannot create " + kTarget + ": " + reason + "\n";
    },
};

// A test's folder with pictures/shot.png holding an old picture, a small
// PNG unlike either writer's.
class Folder {
 public:
  Folder() {
    fs::create_directory(dir_.path() / "pictures");
    const PngSamples old{2, 2, 2, 8, false, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}, {}, {}, {}};
    if (!WritePngSamples(Target().string(), old)) std::abort();
    old_ = FileBytes(Target());
  }
  [[nodiscard]] const fs::path& Path() const { return dir_.path(); }
  [[nodiscard]] fs::path Target() const { return dir_.path() / kTarget; }
  [[nodiscard]] Entries Pictures() const { return robustness::FolderEntries(dir_.path() / "pictures"); }
  // Whether the target holds the old picture, byte for byte.
  [[nodiscard]] bool HoldsOld() const { return FileBytes(Target()) == old_; }

 private:
  TempDir dir_;
  std::vector<uint8_t> old_;
};

// The child started and traced while it waits for Enter, then given Enter and
// stopped as it enters its first write into pictures/: the picture is being
// written.
bool stop_at_first_write(Child& child, std::optional<SyscallTrace>& trace, const Folder& folder) {
  if (!robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); })) return false;
  trace.emplace(child.Pid());
  const pid_t pid = child.Pid();
  const fs::path pictures = folder.Path() / "pictures";
  return trace->Attached() && child.Type("\n") &&
         trace->RunToEntry([&](const SyscallInfo& call) { return robustness::WritesIntoFolder(pid, call, pictures); });
}

class ReplaceProcess : public ::testing::TestWithParam<Writer> {};

}  // namespace

// The first write into the folder fails with ENOSPC, as on a full disk.
TEST_P(ReplaceProcess, AFullDiskFailsTheWriteAndLeavesTheOldFileWhole) {
  const Writer& writer = GetParam();
  const Folder folder;
  Child child(writer.start(folder.Path()));
  std::optional<SyscallTrace> trace;
  ASSERT_TRUE(stop_at_first_write(child, trace, folder)) << "the program could not be traced to its first write";
  EXPECT_TRUE(folder.HoldsOld()) << "a reader while the picture is written";
  ASSERT_TRUE(trace->FailCall(ENOSPC));
  ASSERT_TRUE(trace->Detach());
  const ChildResult run = child.Wait();
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.err, writer.write_failed("No space left on device"));
  EXPECT_EQ(folder.Pictures(), Entries{"shot.png"}) << "no temporary file is left";
  EXPECT_TRUE(folder.HoldsOld());
}

// ulimit -f 1: without care, SIGXFSZ ends the program in the middle of the
// write.
TEST_P(ReplaceProcess, AFileSizeLimitFailsTheWriteAndLeavesTheOldFileWhole) {
  const Writer& writer = GetParam();
  const Folder folder;
  ChildOptions options = writer.start(folder.Path());
  options.argv.insert(options.argv.begin(), {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\""});
  Child child(options);
  ASSERT_TRUE(child.Type("\n"));
  const ChildResult run = child.Wait();
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(run.err, writer.write_failed("File too large"));
  EXPECT_EQ(folder.Pictures(), Entries{"shot.png"}) << "no temporary file is left";
  EXPECT_TRUE(folder.HoldsOld());
}

// The signal comes once the first write into the folder is done, the
// picture part written. Those a program can hold wait until the new picture
// is in place; SIGKILL cannot wait and leaves the old file and the temporary
// one, which is all it may leave.
TEST_P(ReplaceProcess, ASignalInTheMiddleOfTheWriteLeavesTheOldOrTheNewFileWhole) {
  const Writer& writer = GetParam();
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    const Folder folder;
    Child child(writer.start(folder.Path()));
    std::optional<SyscallTrace> trace;
    ASSERT_TRUE(stop_at_first_write(child, trace, folder) && trace->RunToExit())
        << "the program could not be traced to its first write";
    EXPECT_TRUE(folder.HoldsOld()) << "a reader while the picture is written, signal " << signal_number;
    ASSERT_TRUE(child.Signal(signal_number));
    if (signal_number != SIGKILL) {
      ASSERT_TRUE(trace->Detach());
    }
    const ChildResult run = child.Wait();
    EXPECT_EQ(run.status, 128 + signal_number) << run.err;
    const Entries pictures = folder.Pictures();
    if (signal_number == SIGKILL) {
      EXPECT_TRUE(folder.HoldsOld());
      ASSERT_EQ(pictures.size(), 2u);
      EXPECT_EQ(pictures[0], "shot.png");
      EXPECT_EQ(pictures[1].size(), std::string("shot.png.").size() + 6) << pictures[1];
      EXPECT_EQ(pictures[1].rfind("shot.png.", 0), 0u) << pictures[1] << " is the temporary file";
    } else {
      EXPECT_EQ(pictures, Entries{"shot.png"}) << "signal " << signal_number << ": no temporary file is left";
      EXPECT_TRUE(writer.holds_new_picture(folder.Target())) << "signal " << signal_number;
    }
  }
}

// One rule for both writers: a file without any write bit is kept whoever
// runs the program, root too, who could write it; a file with a write bit
// that the process may write is replaced and keeps its mode. Run as root this
// checks that root is refused for the missing bits alone ("it is read-only")
// and still replaces another user's file that has a write bit for its owner;
// run as another user, that the system's own refusal ("Permission denied")
// keeps the file, the same exit code either way.
TEST_P(ReplaceProcess, AReadOnlyFileIsKeptWhoeverRunsTheProgram) {
  const Writer& writer = GetParam();
  const bool root = ::geteuid() == 0;
  std::printf("checked as %s: %s\n", root ? "root" : "a user other than root",
              root ? "a file without write bits is refused though root could write it; another user's 0644 file is "
                     "replaced"
                   : "a file without write bits is refused by the system; the user's own 0644 file is replaced");
  RecordProperty("checked_as", root ? "root" : "not root");
  struct Case {
    mode_t mode;
    bool kept;
  };
  for (const Case& c : {Case{0444, true}, Case{0400, true}, Case{0644, false}}) {
    const Folder folder;
    ASSERT_EQ(::chmod(folder.Target().c_str(), c.mode), 0);
    if (root && !c.kept) {
      ASSERT_EQ(::chown(folder.Target().c_str(), 65534, 65534), 0);
    }
    Child child(writer.start(folder.Path()));
    ASSERT_TRUE(child.Type("\n"));
    const ChildResult run = child.Wait();
    struct stat is {};
    ASSERT_EQ(::stat(folder.Target().c_str(), &is), 0);
    EXPECT_EQ(is.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(folder.Pictures(), Entries{"shot.png"}) << std::oct << c.mode;
    if (c.kept) {
      EXPECT_EQ(run.status, writer.refused_status) << std::oct << c.mode;
      EXPECT_EQ(run.err, writer.refused(root ? "it is read-only" : "Permission denied"));
      EXPECT_TRUE(folder.HoldsOld()) << std::oct << c.mode;
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(writer.holds_new_picture(folder.Target()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, ReplaceProcess, ::testing::Values(kSnapshot, kSavePng),
                         [](const ::testing::TestParamInfo<Writer>& writer) { return std::string(writer.param.name); });
