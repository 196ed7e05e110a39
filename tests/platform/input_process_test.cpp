// Keys and the mouse as a program sees them without a window: standard input
// at its end, redirected, closed, a terminal (its escape sequences, its modes,
// keys left unread), and a wait for a key that must not spin. The window's
// cases are in display_process_test.cpp and window_input_test.sh.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo_programs.h"
#include "pseudo_terminal.h"
#include "robustness_child.h"

#ifdef RASTER_INPUT_PROBE

namespace {

using robustness::Child;
using robustness::ChildOptions;
using robustness::ChildResult;
using robustness::Stream;

ChildOptions Probe(std::vector<std::string> arguments) {
  ChildOptions options;
  options.argv = {RASTER_INPUT_PROBE};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.env = HeadlessEnvironment();
  return options;
}

}  // namespace

TEST(InputProcess, HeadlessKeysAndTheMouseAnswerFromStandardInput) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    Stream in;
    std::string text;  // typed when in is a pipe
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"at its end", {"pressed"}, Stream::Path("/dev/null", O_RDONLY), "", 0, "pressed 0\nnone\n", ""},
      {"a key waits", {"pressed"}, Stream::Pipe(), "x", 0, "pressed 1\n2D 78 00\n", ""},
      {"keys from their bytes", {"keys", "3"}, Stream::Pipe(), "\x1b[A\x1bOQq", 0, "48 E0 00\n3C 00 00\n10 71 00\n", ""},
      {"keys, then the end", {"keys", "2"}, Stream::Pipe(), "\r", 0, "1C 0D 00\nnone\n", ""},
      {"no mouse", {"mouse", "1"}, Stream::Pipe(), "q", 0, "reset 0000 0000\nat 0 0 0\n", ""},
      // A sequence as long as the input block: skipped, and reading goes on.
      {"a run of parameters", {"keys", "2"}, Stream::Pipe(), "\x1b[" + std::string(16382, ';') + "Ax", 0,
       "2D 78 00\nnone\n", ""},
      {"closed", {"keys", "1"}, Stream::Closed(), "", 100, "",
       "input_probe: run-time error 100: cannot read standard input: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    ChildOptions options = Probe(c.arguments);
    options.in = c.in;
    Child child(options);
    if (c.in.kind == Stream::Kind::kPipe) {
      ASSERT_TRUE(child.Type(c.text)) << c.what;
    }
    const ChildResult run = child.Wait(std::chrono::seconds(20));
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

// Waiting for a key sleeps: five seconds of it take next to no CPU time.
TEST(InputProcess, WaitingForAKeyDoesNotSpin) {
  Child child(Probe({"keys", "1"}));  // standard input open, and nothing typed
  ASSERT_TRUE(robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); }));
  std::this_thread::sleep_for(std::chrono::seconds(5));
  EXPECT_LT(robustness::CpuSeconds(child.Pid()), 0.1);
  ASSERT_TRUE(child.Type("k"));
  const ChildResult run = child.Wait(std::chrono::seconds(10));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "25 6B 00\n");
}

// At a terminal: keys decoded from what the terminal sends, Esc alone after
// a pause, line editing and echo off while the program reads keys, every
// mode as it was afterwards, and keys typed and not read thrown away rather
// than left for the shell.
TEST(InputProcess, AtATerminalKeysComeFromTheirSequencesAndTheModesComeBack) {
  auto terminal = std::make_unique<PseudoTerminal>();
  ASSERT_GE(terminal->terminal, 0);
  const termios before = terminal->Modes();
  ChildOptions options = Probe({"keys", "7"});
  options.in = Stream::Descriptor(terminal->terminal);
  Child child(options);
  ASSERT_TRUE(robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); }));
  EXPECT_FALSE(terminal->LineEditing());
  EXPECT_EQ(terminal->Modes().c_lflag & ECHO, 0u) << "echo is off while keys are read";
  const std::string typed = "a\x1b[1;5C\x1b[5~\x1b[20~\x1b" "b";
  ASSERT_EQ(::write(terminal->typist, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(::write(terminal->typist, "\x1b", 1), 1);  // Esc, and nothing after it
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(::write(terminal->typist, "zz", 2), 2);  // the program reads one z and ends
  const ChildResult run = child.Wait(std::chrono::seconds(10));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1E 61 00\n74 E0 00\n49 E0 00\n43 00 00\n30 00 00\n01 1B 00\n2C 7A 00\n");
  EXPECT_TRUE(SameModes(terminal->Modes(), before));
  pollfd left{terminal->terminal, POLLIN, 0};
  EXPECT_EQ(::poll(&left, 1, 100), 0) << "a key left for the shell";
  char echoed[64];
  pollfd output{terminal->typist, POLLIN, 0};
  EXPECT_EQ(::poll(&output, 1, 0), 0) << "something was echoed: "
                                       << std::string(echoed, static_cast<size_t>(std::max<ssize_t>(
                                                                  0, ::read(terminal->typist, echoed, sizeof echoed))));
}

// Ctrl-Z: stopped, the program gives the terminal back as it was (lines,
// echo); continued, it takes key mode again and reads the next key.
TEST(InputProcess, AtATerminalAStopGivesTheModesBackAndContinuingTakesKeyModeAgain) {
  const auto stopped = [](pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    return stat.size() > stat.rfind(')') + 2 && stat[stat.rfind(')') + 2] == 'T';
  };
  auto terminal = std::make_unique<PseudoTerminal>();
  ASSERT_GE(terminal->terminal, 0);
  const termios before = terminal->Modes();
  ChildOptions options = Probe({"keys", "1"});
  options.in = Stream::Descriptor(terminal->terminal);
  options.own_process_group = true;
  Child child(options);
  ASSERT_TRUE(robustness::Eventually([&] { return robustness::ReadingStandardInput(child.Pid()); }));
  ASSERT_FALSE(terminal->LineEditing());
  ASSERT_TRUE(child.Signal(SIGTSTP));
  ASSERT_TRUE(robustness::Eventually([&] { return stopped(child.Pid()); }));
  EXPECT_TRUE(SameModes(terminal->Modes(), before)) << "the modes while the program is stopped";
  ASSERT_TRUE(child.Signal(SIGCONT));
  EXPECT_TRUE(robustness::Eventually([&] { return !terminal->LineEditing(); })) << "key mode after continuing";
  EXPECT_EQ(terminal->Modes().c_lflag & ECHO, 0u);
  ASSERT_EQ(::write(terminal->typist, "k", 1), 1);
  const ChildResult run = child.Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "25 6B 00\n");
  EXPECT_TRUE(SameModes(terminal->Modes(), before));
}

#endif  // RASTER_INPUT_PROBE
