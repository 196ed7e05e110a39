// The programs started on a bad font.ftb: each stops at start-up, still in
// text mode, with its run-time error report and the error number as its exit
// code, or, where the file is only an odd stream, reads its 4096 bytes and
// runs to the end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "demo_programs.h"
#include "font_report.h"
#include "robustness_child.h"
#include "temp_dir.h"

namespace {

using robustness::Child;
using robustness::ChildOptions;
using robustness::Stream;

// Headless in dir, with a snapshot asked for, and standard input at its end.
ChildOptions Headless(const DemoProgram& program, const TempDir& dir) {
  ChildOptions options = HeadlessStart(program, dir.path());
  options.in = Stream::Path("/dev/null", O_RDONLY);
  return options;
}

// Root reads every file, so as root the unreadable case runs the program as
// nobody, through setpriv; the folder must let nobody in.
bool CanRunAsUnprivilegedUser() { return ::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) == 0; }

void RunAsUnprivilegedUser(ChildOptions& options, const std::filesystem::path& folder) {
  if (::geteuid() != 0) return;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  options.argv.insert(options.argv.begin(),
                      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
}

}  // namespace

TEST(FontFileProcess, AFontThatCannotBeOpenedStopsEveryProgramInTextMode) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int code;
    std::string report;  // after "PROGRAM: ", before the note on where it looked
  };
  const std::vector<Case> cases = {
      {"missing", [] {}, 2, "run-time error 2: cannot open font.ftb: No such file or directory"},
      {"a directory", [] { std::filesystem::create_directory("font.ftb"); }, 5,
       "run-time error 5: cannot open font.ftb: Is a directory"},
      {"a dangling link", [] { std::filesystem::create_symlink("gone/font.ftb", "font.ftb"); }, 2,
       "run-time error 2: cannot open font.ftb: No such file or directory"},
      {"a link to itself", [] { std::filesystem::create_symlink("font.ftb", "font.ftb"); }, 3,
       "run-time error 3: cannot open font.ftb: Too many levels of symbolic links"},
  };
  for (const DemoProgram& program : kDemoPrograms)
    for (const Case& c : cases) {
      TempDir dir;
      c.prepare();
      ChildOptions options = Headless(program, dir);
      const robustness::ChildResult run = Child(options).Wait();
      EXPECT_EQ(run.status, c.code) << program.name << ", font " << c.name;
      EXPECT_EQ(run.err, std::string(program.name) + ": " + c.report + FontReportNote(dir.path()) + "\n")
          << program.name << ", font " << c.name;
      EXPECT_EQ(run.out, "") << program.name << ", font " << c.name;
      EXPECT_FALSE(std::filesystem::exists("screen.png")) << program.name << ", font " << c.name
                                                          << ": no graphics mode was set";
    }
}

TEST(FontFileProcess, AnUnreadableFontIsAccessDenied) {
  if (!CanRunAsUnprivilegedUser()) GTEST_SKIP() << "running as root without setpriv: root reads every file";
  for (const DemoProgram& program : kDemoPrograms) {
    TempDir dir;
    std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
    std::filesystem::permissions("font.ftb", std::filesystem::perms::none);
    ChildOptions options = Headless(program, dir);
    RunAsUnprivilegedUser(options, dir.path());
    const robustness::ChildResult run = Child(options).Wait();
    EXPECT_EQ(run.status, 5) << program.name;
    EXPECT_EQ(run.err, std::string(program.name) + ": run-time error 5: cannot open font.ftb: Permission denied" +
                           FontReportNote(dir.path()) + "\n");
    EXPECT_FALSE(std::filesystem::exists("screen.png")) << program.name;
  }
}

// A FIFO is a stream: the loader takes 4096 bytes from it, or fewer and 1Ah
// after them when the writers are gone, and closes it. A writer that stalls
// is waited for, as a read of any stream waits; once it closes, the rest of
// the table is 1Ah.
TEST(FontFileProcess, AFifoGivesItsFirst4096BytesWhateverItsWriterDoes) {
  struct Case {
    const char* name;
    size_t written;      // bytes in the FIFO before the program starts
    bool writer_stalls;  // a writer keeps it open until the program waits for more
  };
  const std::vector<Case> cases = {{"with no writer", 0, false},
                                   {"that never ends", 65536, false},
                                   {"whose writer stalls", 100, true}};
  for (const DemoProgram& program : kStripePrograms) {
    for (const Case& c : cases) {
      TempDir dir;
      ASSERT_EQ(::mkfifo("font.ftb", 0644), 0);
      // Opened for reading and writing, so that the test is a writer from the
      // start and the FIFO's buffer can be filled before the program reads.
      const int writer = c.written > 0 ? ::open("font.ftb", O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
      const std::vector<char> stream(c.written, '\x5A');
      if (writer >= 0) {
        ASSERT_EQ(::write(writer, stream.data(), stream.size()), static_cast<ssize_t>(c.written));
      }
      ChildOptions options = Headless(program, dir);
      Child child(options);
      if (c.writer_stalls) {
        EXPECT_TRUE(robustness::Eventually([&] { return robustness::ReadingFrom(child.Pid(), "font.ftb"); }))
            << program.name << ": waits for the stalled writer";
      }
      // A writer that never ends keeps the FIFO open while the program runs.
      if (writer >= 0 && c.writer_stalls) ::close(writer);
      const robustness::ChildResult run = child.Wait();
      if (writer >= 0 && !c.writer_stalls) ::close(writer);
      EXPECT_EQ(run.status, 0) << program.name << ", a FIFO " << c.name << ": " << run.err;
      EXPECT_EQ(run.err, "") << program.name << ", a FIFO " << c.name;
      EXPECT_TRUE(std::filesystem::exists("screen.png")) << program.name << ", a FIFO " << c.name;
    }
  }
}
