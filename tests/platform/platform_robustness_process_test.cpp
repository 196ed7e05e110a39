// The platform's answers to odd conditions, seen from outside a program:
// a program that never showed graphics mode leaves an earlier snapshot as it
// was; a non-blocking standard input is waited for without spinning; an
// endless line costs bounded memory and a long one ends where its line end
// is; a snapshot that was asked for and cannot be written turns exit code 0
// into 101; and a setting set to nothing is a setting not given.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_programs.h"
#include "font_report.h"
#include "robustness_child.h"
#include "temp_dir.h"

namespace {

using robustness::Child;
using robustness::ChildOptions;
using robustness::ChildResult;
using robustness::Eventually;
using robustness::FolderEntries;
using robustness::Running;
using robustness::Stream;
using Entries = std::vector<std::string>;
using std::chrono::seconds;

// Why a demanded window cannot open where neither DISPLAY nor
// WAYLAND_DISPLAY is set, as the programs of this build say it.
#if RASTER_PROGRAMS_HAVE_WINDOW
constexpr const char* kNoDisplay = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
#else
constexpr const char* kNoDisplay =
    "no window backend: link the program with the window library (raster::window, pkg-config raster-window), or call "
    "services::EnableWindowDisplay() before InitGraph";
#endif

constexpr uint64_t kMiB = uint64_t{1} << 20;

// rasterdemo-columns headless in dir with the font, writing screen.png when
// graphics mode ends.
ChildOptions columns_in(const TempDir& dir) {
  std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
  return HeadlessStart(kColumnsProgram, dir.path());
}

// Sets name in the child's environment, in place of a value already given.
void set(ChildOptions& options, const std::string& name, const std::string& value) {
  for (auto& [set_name, set_value] : options.env)
    if (set_name == name) {
      set_value = value;
      return;
    }
  options.env.emplace_back(name, value);
}

// The bytes of a file, to compare with what it held before.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The value that follows label in a /proc file of pid ("VmRSS:", "rchar:"),
// in the file's own unit; 0 when it is not there.
uint64_t proc_value(pid_t pid, const char* file, const std::string& label) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string word;
  uint64_t value = 0;
  while (in >> word)
    if (word == label) return in >> value ? value : 0;
  return 0;
}

uint64_t resident_bytes(pid_t pid) { return proc_value(pid, "status", "VmRSS:") * 1024; }
uint64_t bytes_read(pid_t pid) { return proc_value(pid, "io", "rchar:"); }


// Waits until the child waits for standard input; false, with what it wrote
// in err, if it ended first or never came to wait (a program that spins is
// never seen in poll).
bool waits_for_input(Child& child, std::string& err) {
  const bool waiting =
      Eventually([&] { return robustness::ReadingStandardInput(child.Pid()) || !Running(child.Pid()); }, seconds(10)) &&
      Running(child.Pid());
  if (!waiting) err = child.Wait(seconds(5)).err;
  return waiting;
}

}  // namespace

// The snapshot is of a screen that showed graphics mode: a program stopped
// before that, by a missing font or a window that cannot open, writes none,
// and the picture an earlier run left stays byte for byte.
TEST(PlatformRobustnessProcess, AProgramThatNeverShowedGraphicsModeLeavesAnEarlierSnapshotAsItWas) {
  struct Case {
    const char* name;
    bool font;
    const char* display;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"the font missing", false, "headless", 2,
       "rasterdemo-columns: run-time error 2: cannot open font.ftb: No such file or directory"},
      {"a window demanded without a display", true, "window", 1,
       std::string("rasterdemo-columns: RASTER_DISPLAY=window, but no window can be opened: ") + kNoDisplay},
  };
  const std::string earlier = "an earlier run's snapshot\n";
  for (const Case& c : cases) {
    TempDir dir;
    ChildOptions options = HeadlessStart(kColumnsProgram, dir.path());
    if (c.font) std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
    set(options, "RASTER_DISPLAY", c.display);
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.in = Stream::Path("/dev/null", O_RDONLY);
    std::ofstream(dir.path() / "screen.png", std::ios::binary) << earlier;
    const ChildResult run = Child(options).Wait();
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err + (c.font ? "" : FontReportNote(dir.path())) + "\n") << c.name;
    EXPECT_TRUE(file_text(dir.path() / "screen.png") == earlier) << c.name << ": the earlier snapshot was replaced";
    EXPECT_EQ(FolderEntries(dir.path()), c.font ? (Entries{"font.ftb", "screen.png"}) : Entries{"screen.png"})
        << c.name;
  }
}

// A standard input left non-blocking by whoever started the program reads
// EAGAIN until something comes: the program waits for it in poll, using no
// CPU time, instead of stopping with run-time error 100 or spinning.
TEST(PlatformRobustnessProcess, ANonBlockingStandardInputIsWaitedForWithoutSpinning) {
  TempDir dir;
  ChildOptions options = columns_in(dir);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  options.in = Stream::Descriptor(ends[0]);
  Child child(options);
  ::close(ends[0]);
  std::string err;
  ASSERT_TRUE(waits_for_input(child, err)) << "it never waited in poll for standard input: " << err;
  const double before = robustness::CpuSeconds(child.Pid());
  std::this_thread::sleep_for(seconds(1));
  EXPECT_TRUE(Running(child.Pid())) << "nothing was typed yet";
  EXPECT_LT(robustness::CpuSeconds(child.Pid()) - before, 0.1) << "CPU time in a second of waiting";
  ASSERT_EQ(::write(ends[1], "\n", 1), 1);
  ::close(ends[1]);
  const ChildResult run = child.Wait(seconds(20));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FolderEntries(dir.path()), (Entries{"font.ftb", "screen.png"}));
}

// /dev/zero is one line that never ends: the program reads it for ever, as
// it should, but keeps only the first kLineLimit bytes of it, so its memory
// stays small while it has read far more than it holds.
TEST(PlatformRobustnessProcess, AnEndlessLineIsReadWithBoundedMemory) {
  TempDir dir;
  ChildOptions options = columns_in(dir);
  options.in = Stream::Path("/dev/zero", O_RDONLY);
  Child child(options);
  const uint64_t enough = 100 * 1000 * 1000;
  EXPECT_TRUE(Eventually([&] { return bytes_read(child.Pid()) > enough || !Running(child.Pid()); }, seconds(20)));
  ASSERT_TRUE(Running(child.Pid())) << child.Wait(seconds(5)).err;
  EXPECT_GT(bytes_read(child.Pid()), enough);
  EXPECT_LT(resident_bytes(child.Pid()), 64 * kMiB) << "after reading " << bytes_read(child.Pid()) << " bytes";
  ASSERT_TRUE(child.Signal(SIGKILL));
  EXPECT_EQ(child.Wait(seconds(20)).status, 128 + SIGKILL) << "it ended by itself";
}

// A 10 MB line is cut, and its end still ends it: the program goes on while
// more input waits and standard input stays open.
TEST(PlatformRobustnessProcess, ALongLineEndsAtItsLineEndWithMoreInputBehindIt) {
  TempDir dir;
  ChildOptions options = columns_in(dir);
  Child child(options);
  ASSERT_TRUE(child.Type(std::string(10 * 1000 * 1000, 'x')));
  // One write shorter than PIPE_BUF, so the line end and what follows it
  // arrive together.
  ASSERT_TRUE(child.Type("\nmore input\n"));
  EXPECT_TRUE(Eventually([&] { return !Running(child.Pid()); }, seconds(20)));
  const ChildResult run = child.Wait(seconds(5));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FolderEntries(dir.path()), (Entries{"font.ftb", "screen.png"}));
}

// A snapshot that was asked for and not written is a failed write: exit
// code 101 where the program would have ended with 0. A program that stops
// with an error of its own keeps that error's code.
TEST(PlatformRobustnessProcess, ASnapshotThatCannotBeWrittenIsExitCode101UnlessAnotherErrorCameFirst) {
  struct Case {
    const char* name;
    std::string snapshot;
    bool input_closed;
    int status;
    std::string err;
    Entries left;
  };
  const std::string fifo_refused = "snapshot: cannot write pipe: it is a FIFO; only a regular file is replaced\n";
  const std::vector<Case> cases = {
      {"a folder that does not exist", "missing/screen.png", false, 101,
       "snapshot: cannot write missing/screen.png: No such file or directory\n", {"font.ftb", "pipe"}},
      {"a FIFO", "pipe", false, 101, fifo_refused, {"font.ftb", "pipe"}},
      {"a FIFO, standard input closed", "pipe", true, 100,
       "rasterdemo-columns: run-time error 100: cannot read standard input: Bad file descriptor\n" + fifo_refused,
       {"font.ftb", "pipe"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ChildOptions options = columns_in(dir);
    // Every case has the FIFO, which no case may replace or remove.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0644), 0);
    set(options, "RASTER_SNAPSHOT", c.snapshot);
    if (c.input_closed) options.in = Stream::Closed();
    Child child(options);
    if (!c.input_closed) {
      ASSERT_TRUE(child.Type("\n"));
    }
    const ChildResult run = child.Wait(seconds(20));
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(FolderEntries(dir.path()), c.left) << c.name;
    struct stat fifo {};
    EXPECT_TRUE(::lstat((dir.path() / "pipe").c_str(), &fifo) == 0 && S_ISFIFO(fifo.st_mode)) << c.name;
  }
}

// Empty settings mean what unset ones do: no snapshot, the automatic
// display (headless here, where no display is set), with no warning.
TEST(PlatformRobustnessProcess, AnEmptyDisplayOrSnapshotSettingIsNoSetting) {
  struct Case {
    const char* name;
    const char* display;
    const char* snapshot;
    const char* display_variable;  // DISPLAY; null: unset
    Entries left;
  };
  // No X server listens on display 1999: nothing in the tests starts one there.
  const std::vector<Case> cases = {
      {"RASTER_SNAPSHOT empty", "headless", "", nullptr, {"font.ftb"}},
      {"RASTER_DISPLAY empty, no display", "", "screen.png", nullptr, {"font.ftb", "screen.png"}},
      {"RASTER_DISPLAY empty, no server", "", "screen.png", ":1999", {"font.ftb", "screen.png"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ChildOptions options = columns_in(dir);
    set(options, "RASTER_DISPLAY", c.display);
    set(options, "RASTER_SNAPSHOT", c.snapshot);
    options.unset = {"WAYLAND_DISPLAY"};
    if (c.display_variable != nullptr) {
      set(options, "DISPLAY", c.display_variable);
    } else {
      options.unset.push_back("DISPLAY");
    }
    options.in = Stream::Path("/dev/null", O_RDONLY);
    const ChildResult run = Child(options).Wait(seconds(20));
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(FolderEntries(dir.path()), c.left) << c.name;
  }
}
