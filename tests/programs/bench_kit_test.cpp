// The benchmark kit: what each workload leaves behind, the keyboard poll, and
// the measuring driver with a scripted clock.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/benchmarks.h"
#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/input_queue.h"
#include "platform/keyboard.h"
#include "platform/run_time_error.h"
#include "scripted_clock.h"
#include "stdout_capture.h"
#include <raster/system_time.h>
#include "pseudo_terminal.h"
#include "reference/fixture.h"
#include "reference/frame.h"
#include "reference/line.h"
#include "reference/scenes.h"
#include "reference/text.h"
#include "standard_input.h"

namespace g = graphics;

namespace {

constexpr g::tColor kBefore = 0x1234;

// The emulated screen, compared with a frame.
bool ScreenShows(const g::tBuf& frame) {
  // frame is a reference to the array type, so sizeof covers the whole frame.
  return std::memcmp(platform::ScreenBytes().data(), frame.data(), sizeof frame) == 0;
}

// Whether the cell at column x, row y shows glyph code in the text colours;
// the made-up font's glyphs all differ, so it shows no other code.
bool CellShows(int x, int y, uint8_t code) {
  // Cells count from 1 and are 8 by 16 pixels: cell (80, 30) starts at pixel (632, 464).
  return reference::CellShows(g::Buf, 8 * (x - 1), 16 * (y - 1), g::TextMassiv[code], g::ColorText, g::ColorBgText);
}

// Gives the drawing, background, text and text background colours different values, over a frame
// filled with kBefore, so that a workload using the wrong colour or missing a pixel is noticed.
class Workloads : public reference::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    reference::FillFrame(kBefore);
    g::SetColor(3, 7, 11);
    g::SetBkColor(20, 1, 9);
    g::TextColor(0, 31, 0);
    g::TextBackground(31, 0, 0);
  }
};

}  // namespace

TEST_F(Workloads, SpansAndPixelsLeaveEveryPixelInTheDrawingColour) {
  struct Case {
    const char* name;
    demo::Workload workload;
  };
  for (const Case& c : {Case{"TestDrawHLine", demo::TestDrawHLine}, Case{"TestDrawVLine", demo::TestDrawVLine},
                        Case{"TestDrawPutPixel", demo::TestDrawPutPixel}}) {
    // Without a fresh fill, the pixels left by the previous workload would pass for this one's.
    reference::FillFrame(kBefore);
    c.workload();
    EXPECT_EQ(reference::PixelsNot(g::PackColor(3, 7, 11)), 0u) << c.name;
  }
}

TEST_F(Workloads, TestClearDeviceLeavesEveryPixelInTheBackgroundColour) {
  demo::TestClearDevice();
  EXPECT_EQ(reference::PixelsNot(g::PackColor(20, 1, 9)), 0u);
}

TEST_F(Workloads, TestClearScreenFillsTheScreenAndLeavesBuf) {
  demo::TestClearScreen();
  // Buf must still hold the fill from SetUp; the cleared colour is looked for only on the emulated
  // screen.
  EXPECT_EQ(reference::PixelsNot(kBefore), 0u);
  g::tBuf background;
  for (auto& row : background) row.fill(g::PackColor(20, 1, 9));
  EXPECT_TRUE(ScreenShows(background));
}

TEST_F(Workloads, TestOutputToScreenShowsBuf) {
  // Marks in opposite corners make a shifted or incomplete copy show up against the otherwise
  // uniform frame.
  g::Buf[0][0] = 1;
  g::Buf[479][639] = 2;
  demo::TestOutputToScreen();
  EXPECT_TRUE(ScreenShows(g::Buf));
}

TEST_F(Workloads, TestPutCharShowsTheExclamationMarkEverywhereAndEndsBottomRight) {
  demo::TestPutChar();
  EXPECT_EQ(g::WhereX, 80);
  EXPECT_EQ(g::WhereY, 30);
  int wrong = 0;
  for (int y = 1; y <= 30; ++y)
    for (int x = 1; x <= 80; ++x) wrong += CellShows(x, y, '!') ? 0 : 1;
  EXPECT_EQ(wrong, 0);
}

TEST_F(Workloads, TestWriteSFillsEveryRowWithTheDigitsAndComesBackToTheStart) {
  // The second start lies mid-screen, so the 2400 characters must wrap from the bottom row to the
  // top one to end where they began.
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{31, 17}}) {
    g::GotoXY(x, y);
    demo::TestWriteS();
    EXPECT_EQ(g::WhereX, x);
    EXPECT_EQ(g::WhereY, y);
    // From (1, 1) every row reads 1234567890 eight times; from elsewhere the
    // same text starts at the cursor.
    int wrong = 0;
    for (int cell = 0; cell < 2400; ++cell) {
      // Distance from the start cell, wrapped round the screen. Starting at (31, 17), cell 1310,
      // the top left cell is 0 - 1310 + 2400 = 1090 characters along and shows '1'; a distance
      // ending in 9 shows '0'.
      const int from_start = (cell - ((y - 1) * 80 + (x - 1)) + 2400) % 2400;
      wrong += CellShows(cell % 80 + 1, cell / 80 + 1, static_cast<uint8_t>('0' + (from_start % 10 + 1) % 10)) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0) << "from " << x << ", " << y;
  }
}

// The 968 lines of the kit's table, each painted pixel by pixel along the
// reference walk.
TEST_F(Workloads, TestDrawLineDrawsTheEightFansOfEveryI) {
  // Copied from Buf before drawing, so pixels off the lines are also checked: they must keep their
  // old colour.
  g::tBuf expected = g::Buf;
  for (const reference::Segment& s : reference::KitLines())
    reference::WalkLine(s.x1, s.y1, s.x2, s.y2, [&expected](int64_t x, int64_t y) {
      expected[static_cast<size_t>(y)][static_cast<size_t>(x)] = g::CC;
    });
  demo::TestDrawLine();
  EXPECT_TRUE(reference::SameFrame(g::Buf, expected));
  // The four screen edges are lines of their own (i = 0).
  for (int x = 0; x < 640; ++x) EXPECT_TRUE(g::GetPixel(x, 0) == g::CC && g::GetPixel(x, 479) == g::CC) << x;
  for (int y = 0; y < 480; ++y) EXPECT_TRUE(g::GetPixel(0, y) == g::CC && g::GetPixel(639, y) == g::CC) << y;
}

// --- KeyPressed ---

TEST(KeyPressed, AnswersFromWhatWaitsOnStandardInputWithoutTakingIt) {
  struct Case {
    const char* what;
    std::string text;
    bool closed;
    bool pressed;
  };
  // The end of input may look ready to a poll yet has no byte to give, so it must not count as a
  // key.
  for (const Case& c : {Case{"nothing yet", "", false, false}, Case{"the end of input", "", true, false},
                        Case{"one byte", "k", false, true}, Case{"a byte before the end", "k", true, true}}) {
    FeedStandardInput(c.text, c.closed);
    EXPECT_EQ(demo::KeyPressed(), c.pressed) << c.what;
    EXPECT_EQ(demo::KeyPressed(), c.pressed) << c.what << ", asked again";
    if (c.pressed) {
      char byte = 0;
      ASSERT_EQ(::read(STDIN_FILENO, &byte, 1), 1) << c.what;
      EXPECT_EQ(byte, 'k') << "the byte is still there";
    }
  }
}

// The file's name is removed at once; the descriptor on standard input keeps the contents alive
// for the checks.
TEST(KeyPressed, SeesAFileThatHasBytesLeft) {
  char path[] = "/tmp/raster-keys-XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, "ab", 2), 2);
  ::lseek(file, 0, SEEK_SET);
  ::dup2(file, STDIN_FILENO);
  ::unlink(path);
  EXPECT_TRUE(demo::KeyPressed());
  ::lseek(STDIN_FILENO, 0, SEEK_END);
  // poll calls a regular file readable even at its end, so readiness alone would wrongly answer
  // true here.
  EXPECT_FALSE(demo::KeyPressed());
}

TEST(KeyPressed, SeesAWindowKeyAndLeavesItForTheReader) {
  FeedStandardInput("", false);
  EXPECT_FALSE(demo::KeyPressed());
  ASSERT_TRUE(platform::PushKey({platform::scan::kX, 'x'}));
  ASSERT_TRUE(platform::PushKey({platform::scan::kEnter, '\r'}));
  EXPECT_TRUE(demo::KeyPressed());
  EXPECT_TRUE(demo::KeyPressed());
  // Reading the line back proves that the two polls took neither key; the queue is then empty and
  // the answer turns false.
  EXPECT_EQ(platform::ReadLine(), "x");
  EXPECT_FALSE(demo::KeyPressed());
}

TEST(KeyPressed, OnATerminalAKeyCountsWithoutEnterUntilTheModesAreRestored) {
  const PseudoTerminal terminal;
  ASSERT_GE(terminal.terminal, 0);
  ASSERT_TRUE(terminal.LineEditing());
  ::dup2(terminal.terminal, STDIN_FILENO);
  // No key is waiting, but the call has a lasting effect: it switches line editing off, which the
  // next check confirms. Until then the terminal would hold a typed key back until Enter.
  EXPECT_FALSE(demo::KeyPressed());
  EXPECT_FALSE(terminal.LineEditing());
  ASSERT_EQ(::write(terminal.typist, "k", 1), 1);
  // The terminal passes the key on by itself; wait until it has.
  pollfd arrived{STDIN_FILENO, POLLIN, 0};
  ASSERT_EQ(::poll(&arrived, 1, 2000), 1) << "a key without Enter is readable";
  EXPECT_TRUE(demo::KeyPressed());
  EXPECT_TRUE(demo::KeyPressed());
  platform::RestoreTerminal();
  EXPECT_TRUE(terminal.LineEditing());
}

// The terminal's modes come back however the program ends.
TEST(KeyPressed, TheTerminalModesComeBackOnEveryWayOut) {
  struct Case {
    const char* way;
    void (*end)();
    int status;  // exit code, or 128 + signal
  };
  const std::vector<Case> cases = {
      {"return from main", [] { std::exit(0); }, 0},
      {"run-time error", [] { platform::RunTimeError(101, "test"); }, 101},
      {"SIGINT", [] { std::raise(SIGINT); }, 128 + SIGINT},
      {"SIGTERM", [] { std::raise(SIGTERM); }, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    const PseudoTerminal terminal;
    ASSERT_GE(terminal.terminal, 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child changes the modes of the shared terminal and ends in the way under test; the
    // parent outlives it and can look at what modes were left behind.
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(terminal.terminal, STDIN_FILENO);
      ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
      static_cast<void>(demo::KeyPressed());
      // Reported before ending, because restored modes prove nothing unless they had been changed
      // first.
      const char changed = terminal.LineEditing() ? 'n' : 'y';
      static_cast<void>(::write(ready[1], &changed, 1));
      c.end();
      ::_exit(99);
    }
    ::close(ready[1]);
    char changed = 0;
    // The parent has closed its own write end, so if the child dies before reporting, this read
    // returns 0 instead of blocking.
    ASSERT_EQ(::read(ready[0], &changed, 1), 1) << c.way;
    EXPECT_EQ(changed, 'y') << c.way << ": line editing was off";
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A death by signal is folded into the same number as an exit code: SIGTERM, 15, gives 143. A
    // way out that returned would show as 99.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), c.status) << c.way;
    EXPECT_TRUE(terminal.LineEditing()) << c.way;
    ::close(ready[0]);
  }
}

// --- Testing and the measurement ---

namespace {

// Passes lasting these hundredths, one after another from 10:00:00.00.
void ScriptPasses(const std::vector<int32_t>& durations) {
  // A pass takes two stamps, its start and its end. Durations {199, 200} give 3600000, 3600199,
  // 3600202 and 3600402; the 3 hundredths between passes must not be counted in either.
  scripted_clock::Install();
  int32_t now = 3'600'000;
  for (int32_t duration : durations) {
    scripted_clock::stamps.push_back(now);
    now += duration;
    scripted_clock::stamps.push_back(now);
    now += 3;
  }
}

class Measuring : public reference::DrawingTest {
 protected:
  // Later tests must not go on reading the scripted clock that ScriptPasses installs.
  void TearDown() override { timing::SetSystemTimeSource(nullptr); }
};

}  // namespace

TEST_F(Measuring, TheRateIsCallsOverSecondsRoundedHalfUp) {
  struct Case {
    int32_t calls, hundredths;
    long double rate;
    std::string line;
  };
  // The rate is calls * 100 / hundredths: 64 in 250 is 25.6, printed as 26. The case of 0.5
  // printed as 1 tells rounding half up from rounding half to even, which would print 0.
  for (const Case& c : {Case{1, 200, 0.5L, "FPS=1\n"}, Case{64, 250, 25.6L, "FPS=26\n"},
                        Case{128, 400, 32.0L, "FPS=32\n"}, Case{3, 200, 1.5L, "FPS=2\n"},
                        Case{1, 250, 0.4L, "FPS=0\n"}}) {
    EXPECT_EQ(demo::Rate(c.calls, c.hundredths), c.rate) << c.calls << " in " << c.hundredths;
    StdoutCapture out;
    // WriteRate is given only the calls and takes the duration from Time0, so this must be set
    // first.
    timing::Time0 = c.hundredths;
    demo::WriteRate(c.calls);
    EXPECT_EQ(out.Text(), c.line) << c.calls << " in " << c.hundredths;
  }
}

TEST_F(Measuring, TestingDoublesUntilAPassLastsTwoSecondsAndReportsThatPass) {
  struct Case {
    const char* what;
    std::vector<int32_t> passes;
    std::string output;
  };
  // Pass n makes 2^(n-1) calls, so seven durations end at 64 calls and eight at 128. 199 is one
  // short of the two seconds needed, and 200 is just enough.
  const std::vector<Case> cases = {
      {"one call of two seconds", {200}, "Program worked 2.00 seconds\nFPS=1\n"},
      {"one call of more", {250}, "Program worked 2.50 seconds\nFPS=0\n"},
      {"199 hundredths, then twice the calls", {199, 200}, "Program worked 2.00 seconds\nFPS=1\n"},
      {"64 calls in 250", {1, 3, 7, 20, 50, 120, 250}, "Program worked 2.50 seconds\nFPS=26\n"},
      {"128 calls in 400", {0, 0, 0, 0, 0, 0, 199, 400}, "Program worked 4.00 seconds\nFPS=32\n"},
  };
  for (const Case& c : cases) {
    ScriptPasses(c.passes);
    // The cells checked after the loop rely on the text starting at the top left.
    g::GotoXY(1, 1);
    StdoutCapture out;
    demo::Testing();
    EXPECT_EQ(out.Text(), c.output) << c.what;
    EXPECT_EQ(scripted_clock::reads, 2 * static_cast<int>(c.passes.size())) << c.what << ": one pass per duration";
    EXPECT_EQ(timing::Time0, c.passes.back()) << c.what;
  }
  // The frame was presented after the passes: the screen shows their text.
  EXPECT_TRUE(CellShows(1, 1, '1'));
  // The last cell is 2399 characters from the start, and 2399 % 10 = 9 falls on the digit '0'.
  EXPECT_TRUE(CellShows(80, 30, '0'));
  EXPECT_TRUE(ScreenShows(g::Buf));
}

TEST_F(Measuring, TheMeasurementRunsTheWorkloadOncePerCallOfEachPass) {
  // Static, so that the lambdas can count without capturing anything.
  static int calls;
  calls = 0;
  ScriptPasses({10, 10, 10, 150, 230});
  // The result is the calls of the last pass alone, not the 31 made in all; 150 is below the
  // default least pass and 230 above it.
  EXPECT_EQ(demo::MeasureCalls([] { ++calls; }), 16);
  EXPECT_EQ(calls, 1 + 2 + 4 + 8 + 16);
  EXPECT_EQ(timing::Time0, 230);
  // A shorter least pass ends the doubling sooner.
  calls = 0;
  ScriptPasses({10, 29, 30});
  // With a least pass of 30, a pass of 29 still doubles and one of exactly 30 ends the
  // measurement.
  EXPECT_EQ(demo::MeasureCalls([] { ++calls; }, 30), 4);
  EXPECT_EQ(calls, 1 + 2 + 4);
  EXPECT_EQ(timing::Time0, 30);
}

TEST_F(Measuring, AClockThatStandsStillEndsTheDoublingBeforeItOverflows) {
  static int calls;
  calls = 0;
  ScriptPasses({0, 0, 0, 0, 0, 0});
  // The third argument caps the calls in a pass. No pass ever reaches 200, so the doubling stops
  // after the pass of 8, and the last two scripted passes stay unused.
  EXPECT_EQ(demo::MeasureCalls([] { ++calls; }, 200, 8), 8);
  EXPECT_EQ(calls, 1 + 2 + 4 + 8);
  EXPECT_EQ(scripted_clock::reads, 8);
  EXPECT_EQ(timing::Time0, 0);
}

TEST(MeasuringDeathTest, AFailedWriteOfTestingIsRunTimeError101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Every write to /dev/full fails for lack of space. It replaces standard output only inside the
  // death test's statement, so the parent process keeps its own.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EXIT(
      {
        ScriptPasses({200});
        ::dup2(full, STDOUT_FILENO);
        demo::Testing();
      },
      ::testing::ExitedWithCode(101), "run-time error 101");
}

// A value out of range is warned about on standard error; an empty one is
// no setting, as an unset one is, and gets no warning.
TEST(BenchSetting, ThePassLengthComesFromTheEnvironmentOnlyWhenItIsInRange) {
  struct Case {
    const char* value;  // null: unset
    int32_t pass;
    bool warned;
  };
  // Both ends of the range, 1 and 200, are taken, and their outer neighbours 0 and 201 are
  // refused; "12x" shows that a leading number is not enough. The last case leaves the variable
  // empty, which counts as unset for whatever runs next.
  for (const Case& c : {Case{nullptr, 200, false}, Case{"1", 1, false}, Case{"200", 200, false},
                        Case{"37", 37, false}, Case{"0", 200, true}, Case{"201", 200, true}, Case{"-5", 200, true},
                        Case{"12x", 200, true}, Case{"", 200, false}}) {
    if (c.value == nullptr)
      ::unsetenv(demo::kBenchPassVariable);
    else
      ::setenv(demo::kBenchPassVariable, c.value, 1);
    // Captures standard error rather than standard output, and must be in place before the call
    // that may warn.
    const StdoutCapture err(STDERR_FILENO);
    EXPECT_EQ(demo::BenchPassFromEnvironment(), c.pass) << (c.value ? c.value : "unset");
    EXPECT_EQ(err.Text(), c.warned ? platform::ProgramName() + ": RASTER_BENCH_PASS=" + c.value +
                                         " is not a whole number from 1 to 200; using 200\n"
                                   : "")
        << (c.value ? c.value : "unset");
  }
}
