// The programs started with odd standard streams. A read of standard input
// that fails stops a stripe program with run-time error 100 (its end is no
// failure); a write of standard output that fails stops the bench program
// with run-time error 101, a closed pipe included, rather than a silent death
// by SIGPIPE. Streams a program does not use change nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo_programs.h"
#include "pseudo_terminal.h"
#include "robustness_child.h"
#include "temp_dir.h"

namespace {

using robustness::Child;
using robustness::ChildOptions;
using robustness::ChildResult;
using robustness::Stream;

// Headless in a folder with the font, writing a snapshot when graphics mode
// ends; standard input at its end unless a case says otherwise.
ChildOptions InFolderWithFont(const DemoProgram& program, const TempDir& dir) {
  std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
  ChildOptions options = HeadlessStart(program, dir.path());
  options.env.emplace_back("RASTER_BENCH_PASS", "1");
  options.in = Stream::Path("/dev/null", O_RDONLY);
  return options;
}


}  // namespace

TEST(StandardInputProcess, AFailedReadIsError100AndTheEndOfInputIsNone) {
  struct Case {
    const char* name;
    Stream in;
    int status;
    const char* report;  // after "PROGRAM: ", empty for none
  };
  const std::vector<Case> cases = {
      {"closed", Stream::Closed(), 100, "run-time error 100: cannot read standard input: Bad file descriptor\n"},
      {"at its end", Stream::Path("/dev/null", O_RDONLY), 0, ""},
      {"a directory", Stream::Path("/", O_RDONLY | O_DIRECTORY), 100,
       "run-time error 100: cannot read standard input: Is a directory\n"},
      {"open only for writing", Stream::Path("/dev/null", O_WRONLY), 100,
       "run-time error 100: cannot read standard input: Bad file descriptor\n"},
  };
  for (const DemoProgram& program : kStripePrograms)
    for (const Case& c : cases) {
      TempDir dir;
      ChildOptions options = InFolderWithFont(program, dir);
      options.in = c.in;
      const ChildResult run = Child(options).Wait();
      EXPECT_EQ(run.status, c.status) << program.name << ", standard input " << c.name;
      EXPECT_EQ(run.err, *c.report ? std::string(program.name) + ": " + c.report : "")
          << program.name << ", standard input " << c.name;
      EXPECT_EQ(run.out, "") << program.name << ", standard input " << c.name;
      // The frame was shown before the read: at exit the snapshot holds it.
      EXPECT_TRUE(std::filesystem::exists("screen.png")) << program.name << ", standard input " << c.name;
    }
}

TEST(StandardInputProcess, ALineTypedAtATerminalEndsTheWaitAndLeavesItsModes) {
  for (const DemoProgram& program : kStripePrograms) {
    PseudoTerminal terminal;
    ASSERT_GE(terminal.terminal, 0);
    const termios before = terminal.Modes();
    TempDir dir;
    ChildOptions options = InFolderWithFont(program, dir);
    options.in = Stream::Descriptor(terminal.terminal);
    Child child(options);
    ASSERT_TRUE(robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); }))
        << program.name << " waits at the terminal";
    ASSERT_EQ(::write(terminal.typist, "typed text\n", 11), 11);
    const ChildResult run = child.Wait();
    EXPECT_EQ(run.status, 0) << program.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << program.name;
    EXPECT_TRUE(SameModes(terminal.Modes(), before)) << program.name;
  }
}

TEST(StandardInputProcess, ATerminalThatHangsUpIsAFailedRead) {
  for (const DemoProgram& program : kStripePrograms) {
    auto terminal = std::make_unique<PseudoTerminal>();
    ASSERT_GE(terminal->terminal, 0);
    TempDir dir;
    ChildOptions options = InFolderWithFont(program, dir);
    options.in = Stream::Descriptor(terminal->terminal);
    Child child(options);
    ASSERT_TRUE(robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); }));
    terminal.reset();  // both of the test's ends: the terminal is gone
    const ChildResult run = child.Wait();
    EXPECT_EQ(run.status, 100) << program.name;
    EXPECT_EQ(run.err, std::string(program.name) + ": run-time error 100: cannot read standard input: Input/output error\n");
  }
}

TEST(StandardOutputProcess, AFailedWriteOfTheBenchProgramIsError101NotASignal) {
  struct Case {
    const char* name;
    Stream out;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"closed", Stream::Closed(), "Bad file descriptor"},
      {"a full device", Stream::Path("/dev/full", O_WRONLY), "No space left on device"},
      {"a pipe closed early", Stream::BrokenPipe(), "Broken pipe"},
  };
  // The bench program measures for two seconds before its first write: the
  // three run side by side.
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<Child>> children;
  for (const Case& c : cases) {
    dirs.push_back(std::make_unique<TempDir>());
    ChildOptions options = InFolderWithFont(kBenchProgram, *dirs.back());
    options.out = c.out;
    children.push_back(std::make_unique<Child>(options));
  }
  for (size_t k = 0; k < cases.size(); ++k) {
    const ChildResult run = children[k]->Wait();
    EXPECT_EQ(run.status, 101) << "standard output " << cases[k].name;
    EXPECT_EQ(run.err, std::string(kBenchProgram.name) + ": run-time error 101: cannot write standard output: " +
                           cases[k].reason + "\n")
        << "standard output " << cases[k].name;
    // Stopped in graphics mode: the snapshot at exit is whole and nothing else is left.
    EXPECT_EQ(robustness::FolderEntries(dirs[k]->path()), (std::vector<std::string>{"font.ftb", "screen.png"}))
        << "standard output " << cases[k].name;
  }
}

TEST(StandardOutputProcess, StreamsTheStripeProgramsDoNotWriteChangeNothing) {
  struct Case {
    const char* name;
    Stream out, err;
  };
  const std::vector<Case> cases = {
      {"standard output closed", Stream::Closed(), Stream::Pipe()},
      {"standard output a full device", Stream::Path("/dev/full", O_WRONLY), Stream::Pipe()},
      {"standard error closed", Stream::Pipe(), Stream::Closed()},
      {"standard error a full device", Stream::Pipe(), Stream::Path("/dev/full", O_WRONLY)},
  };
  for (const DemoProgram& program : kStripePrograms)
    for (const Case& c : cases) {
      TempDir dir;
      ChildOptions options = InFolderWithFont(program, dir);
      options.out = c.out;
      options.err = c.err;
      const ChildResult run = Child(options).Wait();
      EXPECT_EQ(run.status, 0) << program.name << ", " << c.name;
      EXPECT_TRUE(std::filesystem::exists("screen.png")) << program.name << ", " << c.name;
    }
}

// The report is lost where standard error cannot take it, but the exit code
// still says what happened.
TEST(StandardErrorProcess, AReportThatCannotBeWrittenLeavesTheExitCode) {
  for (const Stream& err : {Stream::Closed(), Stream::Path("/dev/full", O_WRONLY), Stream::BrokenPipe()}) {
    TempDir dir;
    ChildOptions options;
    options.argv = {RASTER_COLUMNS_PROGRAM};
    options.directory = dir.path();
    options.env = {{"RASTER_DISPLAY", "headless"}};
    options.err = err;
    EXPECT_EQ(Child(options).Wait().status, 2) << "no font";
  }
}
