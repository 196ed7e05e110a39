// The terminal display under tmux, each test on a tmux server of its own
// (its socket in the test's folder, which goes with it): the programs' pictures in both colour forms against
// their golden pictures scaled by the box filter, read back from the pane;
// a resize; keys and the mouse typed into the pane; and the terminal's modes
// (alternate screen, cursor, mouse reporting, colours) given back after
// Enter, a run-time error, SIGTERM and Ctrl-Z, and taken again by fg; what
// the program wrote meanwhile shown after the picture; grid text as text. Every wait polls the pane until what
// it waits for is there, up to a minute. Skipped where tmux is missing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "await.h"
#include "demo_programs.h"
#include "display/terminal_picture.h"
#include "png_reader.h"
#include "robustness_child.h"
#include "temp_dir.h"
#include "terminal_model.h"
#include "terminal_reference.h"

namespace {

using display::TerminalColours;
using robustness::Child;
using robustness::ChildOptions;
using robustness::Stream;

bool HaveTmux() {
  ChildOptions options;
  options.argv = {"tmux", "-V"};
  options.in = Stream::Path("/dev/null", O_RDONLY);
  return Child(options).Wait().status == 0;
}

// A tmux server of the test's own, with one session "t" whose pane runs the
// program and stays, dead, after it ends.
class Tmux {
 public:
  explicit Tmux(const std::filesystem::path& folder) : folder_(folder) {
    socket_ = (folder_ / "tmux.socket").string();
    std::ofstream(folder_ / "tmux.conf") << "set -g remain-on-exit on\nset -g status off\n"
                                         << "set -g default-terminal tmux-256color\n";
  }
  ~Tmux() { static_cast<void>(Run({"kill-server"})); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string Run(const std::vector<std::string>& arguments) {
    ChildOptions options;
    options.argv = {"tmux", "-S", socket_, "-f", (folder_ / "tmux.conf").string()};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.in = Stream::Path("/dev/null", O_RDONLY);
    options.unset = {"TMUX"};
    return Child(options).Wait().out;
  }

  // Starts command in a columns x rows pane, with the settings given and no
  // window system, under a shell that stays, with the pane, after it has
  // shown the program's exit status.
  void Start(int columns, int rows, const std::vector<std::string>& settings, const std::vector<std::string>& command) {
    std::vector<std::string> arguments = {"new-session", "-d", "-s", "t", "-x", std::to_string(columns),
                                          "-y", std::to_string(rows), "-c", folder_.string(),
                                          "sh", "-c", "\"$@\"; printf '\\nended %d\\n' $?; exec sleep 600",
                                          "sh", "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    arguments.insert(arguments.end(), command.begin(), command.end());
    Run(arguments);
  }

  std::string Capture() { return Run({"capture-pane", "-p", "-e", "-N", "-t", "t"}); }
  std::string Format(const std::string& format) {
    std::string out = Run({"display-message", "-p", "-t", "t", format});
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"send-keys", "-t", "t"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Run(arguments);
  }
  // Waits for the program's end; its exit status (128 + the signal's
  // number for a signal), or "" when it never ended. The shell says it
  // after the program's last bytes, so the pane has taken those by then.
  std::string AwaitEnd() {
    std::string status;
    Await([&] {
      const std::string capture = Capture();
      const size_t at = capture.find("ended ");
      if (at == std::string::npos || capture.find('\n', at) == std::string::npos) return false;
      status = capture.substr(at + 6, capture.find('\n', at) - at - 6);
      return true;
    });
    return status;
  }
  // The program's process id: the shell's one child.
  pid_t ProgramId() {
    const std::string shell = Format("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
  }
  // Alternate screen, cursor shown, any mouse reporting, SGR mouse reports.
  std::string Modes() { return Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"); }

 private:
  std::filesystem::path folder_;
  std::string socket_;
};

constexpr const char* kModesOfAShell = "0 1 0 0";
constexpr const char* kModesOfThePicture = "1 0 1 1";

// Whether the capture shows image in a columns x rows pane as the terminal
// display fits and filters it; why not in why.
bool ShowsPicture(const std::string& capture, const RgbImage& image, int columns, int rows, TerminalColours colours,
                  std::string& why) {
  TerminalModel model(columns, rows);
  if (!model.Apply(capture, why)) return false;
  const display::TerminalFit fit = display::FitToTerminal(columns, rows);
  const std::vector<uint32_t> halves =
      BoxFilterReference([&](int x, int y) { return image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)); },
                         fit.columns, 2 * fit.rows);
  const auto sent = [&](uint32_t rgb) {
    return colours == TerminalColours::kPalette256 ? uint32_t{display::NearestPaletteColour(rgb)} : rgb;
  };
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const ModelCell& cell = model.At(column, row);
      const int c = column - fit.left, r = row - fit.top;
      uint32_t top = ModelCell::kDefault, bottom = ModelCell::kDefault;
      if (c >= 0 && c < fit.columns && r >= 0 && r < fit.rows) {
        const size_t at = 2 * static_cast<size_t>(r) * static_cast<size_t>(fit.columns) + static_cast<size_t>(c);
        top = sent(halves[at]);
        bottom = sent(halves[at + static_cast<size_t>(fit.columns)]);
      }
      if (cell.Bottom() != bottom || (top != bottom && cell.Top() != top)) {
        std::ostringstream text;
        text << "cell " << column << "," << row << " shows " << std::hex << cell.Top() << "/" << cell.Bottom()
             << ", the filter gives " << top << "/" << bottom;
        why = text.str();
        return false;
      }
    }
  return true;
}

// Waits until the pane shows image; fails the test with the last difference
// when it never does.
void ExpectPicture(Tmux& tmux, const RgbImage& image, int columns, int rows, TerminalColours colours,
                   const std::string& what) {
  std::string why;
  EXPECT_TRUE(Await([&] { return ShowsPicture(tmux.Capture(), image, columns, rows, colours, why); }))
      << what << ": " << why;
}

// After the program: the shell's modes, and no colour left in any cell.
void ExpectGivenBack(Tmux& tmux, const std::string& what) {
  EXPECT_EQ(tmux.Modes(), kModesOfAShell) << what;
  const std::string capture = tmux.Capture();
  EXPECT_EQ(capture.find("\x1b[48"), std::string::npos) << what << ": a coloured cell is left";
  EXPECT_EQ(capture.find("\xE2\x96\x80"), std::string::npos) << what << ": the picture is left";
}

RgbImage Golden(const std::string& program) {
  RgbImage image;
  EXPECT_TRUE(ReadRgbPng(std::string(RASTER_GOLDEN_DIR) + "/" + program + ".png", image)) << program;
  return image;
}

struct Program {
  const char* name;
  const char* path;
};

}  // namespace

TEST(TerminalDisplay, EachProgramsPictureInBothColourFormsFollowsAResizeAndEndsWithEnter) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::vector<Program> programs = {{"rasterdemo-columns", RASTER_COLUMNS_PROGRAM},
                                   {"rasterdemo-rows", RASTER_ROWS_PROGRAM}};
#ifdef RASTER_EXAMPLE_PROGRAM
  programs.push_back({"raster-example", RASTER_EXAMPLE_PROGRAM});
#endif
  struct Form {
    const char* setting;
    TerminalColours colours;
  };
  const Form forms[] = {{"COLORTERM=truecolor", TerminalColours::kTrueColour},
                        {"COLORTERM=", TerminalColours::kPalette256}};
  for (const Program& program : programs)
    for (const Form& form : forms) {
      const std::string what = std::string(program.name) + ", " + form.setting;
      TempDir dir;
      std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
      const RgbImage image = Golden(program.name);
      Tmux tmux(dir.path());
      // The columns program by auto, which takes the terminal without a window system.
      const std::string display = program.path == std::string(RASTER_COLUMNS_PROGRAM) ? "RASTER_DISPLAY=auto"
                                                                                      : "RASTER_DISPLAY=terminal";
      tmux.Start(90, 30, {display, form.setting}, {program.path});
      ExpectPicture(tmux, image, 90, 30, form.colours, what + ", 90 x 30");
      EXPECT_EQ(tmux.Modes(), kModesOfThePicture) << what;
      tmux.Run({"resize-window", "-t", "t", "-x", "123", "-y", "50"});
      ExpectPicture(tmux, image, 123, 50, form.colours, what + ", resized to 123 x 50");
      tmux.Keys({"Enter"});
      ASSERT_EQ(tmux.AwaitEnd(), "0") << what;
      ExpectGivenBack(tmux, what);
    }
}

TEST(TerminalDisplay, WhatTheProgramWritesMeanwhileComesAfterThePicture) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
  Tmux tmux(dir.path());
  tmux.Start(100, 30, {"RASTER_BENCH_PASS=1"}, {RASTER_BENCH_PROGRAM});
  ASSERT_EQ(tmux.AwaitEnd(), "0");
  ExpectGivenBack(tmux, "the bench program");
  const std::string text = tmux.Run({"capture-pane", "-p", "-t", "t"});
  EXPECT_EQ(text.rfind("Program worked ", 0), 0u) << text;
  size_t rates = 0;
  for (size_t at = text.find("FPS="); at != std::string::npos; at = text.find("FPS=", at + 1)) ++rates;
  EXPECT_EQ(rates, 10u) << "Testing's rate and the nine workloads': " << text;
}

TEST(TerminalDisplay, ASnapshotThatCannotBeWrittenIsSaidOnTheShellsScreen) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
  Tmux tmux(dir.path());
  tmux.Start(80, 24, {"RASTER_DISPLAY=terminal", "RASTER_SNAPSHOT=missing-folder/screen.png"}, {RASTER_ROWS_PROGRAM});
  ASSERT_TRUE(Await([&] { return tmux.Modes() == kModesOfThePicture; }));
  tmux.Keys({"Enter"});
  ASSERT_EQ(tmux.AwaitEnd(), "101");
  ExpectGivenBack(tmux, "the snapshot's failure");
  EXPECT_NE(tmux.Capture().find("snapshot: cannot write missing-folder/screen.png"), std::string::npos)
      << tmux.Capture();
}

TEST(TerminalDisplay, ABackgroundJobIsRefusedTheTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
  Tmux tmux(dir.path());
  tmux.Start(80, 24, {"PS1=$ "}, {"bash", "--norc", "--noprofile", "-i"});
  ASSERT_TRUE(Await([&] { return tmux.Capture().find("$ ") != std::string::npos; }));
  tmux.Keys({"-l", std::string("RASTER_DISPLAY=terminal ") + RASTER_COLUMNS_PROGRAM + " </dev/null &"});
  tmux.Keys({"Enter"});
  tmux.Keys({"-l", "wait $!; echo \"background ended $?\""});
  tmux.Keys({"Enter"});
  ASSERT_TRUE(Await([&] { return tmux.Capture().find("background ended 1") != std::string::npos; })) << tmux.Capture();
  const std::string text = tmux.Run({"capture-pane", "-p", "-J", "-t", "t"});
  EXPECT_NE(text.find("rasterdemo-columns: RASTER_DISPLAY=terminal, but the terminal cannot show the screen: the "
                      "program is not in the terminal's foreground"),
            std::string::npos)
      << text;
  ExpectGivenBack(tmux, "a background job");
}

TEST(TerminalDisplay, CtrlZGivesTheShellItsTerminalAndFgShowsThePictureAgain) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
  const RgbImage image = Golden("rasterdemo-columns");
  Tmux tmux(dir.path());
  tmux.Start(80, 24, {"PS1=$ "}, {"bash", "--norc", "--noprofile", "-i"});
  ASSERT_TRUE(Await([&] { return tmux.Capture().find("$ ") != std::string::npos; }));
  tmux.Keys({"-l", std::string("RASTER_DISPLAY=terminal COLORTERM=truecolor ") + RASTER_COLUMNS_PROGRAM});
  tmux.Keys({"Enter"});
  ExpectPicture(tmux, image, 80, 24, TerminalColours::kTrueColour, "started");
  tmux.Keys({"C-z"});
  ASSERT_TRUE(Await([&] { return tmux.Capture().find("Stopped") != std::string::npos; })) << tmux.Capture();
  ExpectGivenBack(tmux, "stopped");
  tmux.Keys({"-l", "fg"});
  tmux.Keys({"Enter"});
  ExpectPicture(tmux, image, 80, 24, TerminalColours::kTrueColour, "continued");
  EXPECT_EQ(tmux.Modes(), kModesOfThePicture);
  tmux.Keys({"Enter"});
  // The shell's prompt after the program's end, which fg waited for, before
  // anything else is typed, which the program would read.
  ASSERT_TRUE(Await([&] {
    std::string text = tmux.Run({"capture-pane", "-p", "-t", "t"});
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.size() > 6 && text.ends_with("\n$") && text.find("$ fg\n") != std::string::npos;
  })) << tmux.Capture();
  tmux.Keys({"-l", "echo \"program ended $?\""});
  tmux.Keys({"Enter"});
  ASSERT_TRUE(Await([&] { return tmux.Capture().find("program ended 0") != std::string::npos; })) << tmux.Capture();
  ExpectGivenBack(tmux, "ended after fg");
}

#ifdef RASTER_INPUT_PROBE
namespace {

std::string Report(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(TerminalDisplay, KeysAndTheMouseComeInScreenPixels) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::filesystem::path report = dir.path() / "report.txt";
  Tmux tmux(dir.path());
  tmux.Start(90, 30, {"RASTER_DISPLAY=terminal", "INPUT_PROBE_REPORT=" + report.string()},
             {RASTER_INPUT_PROBE, "mouse", "3"});
  ASSERT_TRUE(Await([&] { return Report(report) == "reset FFFF 0003\n"; })) << Report(report);
  // 90 x 30 fits 80 x 30 cells from column 5: cell (40, 12) stands for
  // pixel (284, 200), cell (84, 29) beside the picture for (636, 472).
  tmux.Keys({"-H", "1b", "5b", "3c", "30", "3b", "34", "31", "3b", "31", "33", "4d"});  // ESC [ < 0 ; 41 ; 13 M
  tmux.Keys({"-H", "1b", "5b", "3c", "30", "3b", "34", "31", "3b", "31", "33", "6d"});  // ... m
  tmux.Keys({"-H", "1b", "5b", "3c", "33", "35", "3b", "38", "35", "3b", "33", "30", "4d"});  // a move to (85, 30)
  ASSERT_TRUE(Await([&] { return Report(report).find("release") != std::string::npos; })) << Report(report);
  tmux.Keys({"q"});
  ASSERT_EQ(tmux.AwaitEnd(), "0");
  EXPECT_EQ(Report(report), "reset FFFF 0003\npress 284 200 1\nrelease 284 200 1\nat 636 472 0\n");

  TempDir keys_dir;
  const std::filesystem::path keys_report = keys_dir.path() / "report.txt";
  Tmux keys(keys_dir.path());
  keys.Start(90, 30, {"RASTER_DISPLAY=terminal", "INPUT_PROBE_REPORT=" + keys_report.string()},
             {RASTER_INPUT_PROBE, "keys", "3"});
  ASSERT_TRUE(Await([&] { return keys.Modes() == kModesOfThePicture; }));
  keys.Keys({"Up", "a", "Escape"});
  ASSERT_EQ(keys.AwaitEnd(), "0");
  EXPECT_EQ(Report(keys_report), "48 E0 00\n1E 61 00\n01 1B 00\n");
  ExpectGivenBack(keys, "keys");
}

TEST(TerminalDisplay, GridTextIsShownAsTextUntilSomethingElseIsDrawn) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux tmux(dir.path());
  tmux.Start(90, 32, {"RASTER_DISPLAY=terminal", "COLORTERM=truecolor"}, {RASTER_INPUT_PROBE, "text"});
  // The grid from column 5, row 1: as text that copies.
  const auto plain = [&] { return tmux.Run({"capture-pane", "-p", "-t", "t"}); };
  ASSERT_TRUE(Await([&] { return plain().find("\n     Hello from the grid") != std::string::npos; })) << plain();
  EXPECT_NE(plain().find("\n" + std::string(34, ' ') + "\u2554\u2550\u2557 100% \u263A"), std::string::npos) << plain();
  EXPECT_NE(tmux.Capture().find("\x1b[38;2;255;251;255m\x1b[48;2;0;0;255m\u2554"), std::string::npos)
      << "white on blue: " << tmux.Capture();
  tmux.Keys({"x"});
  // A line drawn: the picture, whose cells are half blocks and spaces.
  ASSERT_TRUE(Await([&] { return plain().find("Hello") == std::string::npos; })) << plain();
  EXPECT_NE(plain().find("\u2580"), std::string::npos) << plain();
  tmux.Keys({"x"});
  ASSERT_EQ(tmux.AwaitEnd(), "0");
  ExpectGivenBack(tmux, "grid text");
}

TEST(TerminalDisplay, TheTerminalIsGivenBackOnARunTimeErrorAndOnSigterm) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  {
    TempDir dir;
    Tmux tmux(dir.path());
    tmux.Start(80, 24, {"RASTER_DISPLAY=terminal"}, {RASTER_INPUT_PROBE, "error"});
    ASSERT_TRUE(Await([&] { return tmux.Modes() == kModesOfThePicture; }));
    tmux.Keys({"x"});
    ASSERT_EQ(tmux.AwaitEnd(), "100");
    ExpectGivenBack(tmux, "a run-time error");
    EXPECT_NE(tmux.Capture().find("input_probe: run-time error 100: stopped by the test"), std::string::npos)
        << "the report shows on the shell's screen: " << tmux.Capture();
  }
  {
    TempDir dir;
    Tmux tmux(dir.path());
    tmux.Start(80, 24, {"RASTER_DISPLAY=terminal", "COLORTERM=truecolor"}, {RASTER_INPUT_PROBE, "animate"});
    ASSERT_TRUE(Await([&] { return tmux.Capture().find("\x1b[48;2;") != std::string::npos; }));
    const pid_t pid = tmux.ProgramId();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(tmux.AwaitEnd(), std::to_string(128 + SIGTERM));
    ExpectGivenBack(tmux, "SIGTERM");
  }
}
#endif
