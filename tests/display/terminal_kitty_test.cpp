// Kitty's pictures, asked for and not guessed: the test plays the terminal
// on a pseudo-terminal. One that answers the query gets the frame as a PNG,
// decoded here and compared with the program's golden picture, and has it
// deleted when the program ends; one that answers nothing gets half blocks
// once the time limit has passed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "await.h"
#include "demo_programs.h"
#include "display/terminal_kitty.h"
#include "png_reader.h"
#include "pseudo_terminal.h"
#include "robustness_child.h"
#include "temp_dir.h"

namespace {

std::string FromBase64(std::string_view text) {
  constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    group = group << 6 | static_cast<uint32_t>(kDigits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>(group >> bits & 0xFF);
    }
  }
  return bytes;
}

// The program on a 100 x 40 pseudo-terminal that the test reads and types
// at; answer, typed before the program starts, waits for it there, so that
// it comes within any time limit however slowly the test runs.
struct Session {
  PseudoTerminal terminal;
  TempDir dir;
  std::unique_ptr<robustness::Child> child;
  std::string received;

  explicit Session(std::string_view answer = "") {
    const winsize size{40, 100, 0, 0};
    EXPECT_EQ(::ioctl(terminal.terminal, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(::fcntl(terminal.typist, F_SETFL, O_NONBLOCK), 0);
    Type(answer);
    std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
    robustness::ChildOptions options;
    options.argv = {RASTER_COLUMNS_PROGRAM};
    options.directory = dir.path();
    options.env = {{"RASTER_DISPLAY", "terminal"}, {"TERM", "xterm-kitty"}, {"COLORTERM", "truecolor"}};
    options.in = robustness::Stream::Descriptor(terminal.terminal);
    options.out = robustness::Stream::Descriptor(terminal.terminal);
    child = std::make_unique<robustness::Child>(options);
  }
  bool AwaitOutput(std::string_view what) {
    return Await([&] {
      ReadWaiting(terminal.typist, received);
      return received.find(what) != std::string::npos;
    });
  }
  void Type(std::string_view bytes) { EXPECT_EQ(::write(terminal.typist, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  int End() {
    Type("\r");
    const int status = child->Wait().status;
    ReadWaiting(terminal.typist, received);
    return status;
  }
};

}  // namespace

TEST(TerminalKitty, ATerminalThatAnswersGetsTheFrameAsAPngAndHasItDeletedAtTheEnd) {
  Session session("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  ASSERT_TRUE(session.AwaitOutput(display::kKittyQuery));
  // 100 x 40 cells fit 100 x 37 of the picture from row 1.
  const std::string start = "\x1b[2;1H\x1b_Ga=T,f=100,i=1,q=2,C=1,c=100,r=37,";
  ASSERT_TRUE(session.AwaitOutput(start));
  const size_t first = session.received.find(start);
  ASSERT_TRUE(Await([&] { return session.AwaitOutput("m=0;") && session.received.find("\x1b\\", session.received.find("m=0;")) != std::string::npos; }));
  std::string data;
  for (size_t at = session.received.find("\x1b_G", first); at != std::string::npos;) {
    const size_t payload = session.received.find(';', at) + 1;
    const size_t end = session.received.find("\x1b\\", payload);
    data += session.received.substr(payload, end - payload);
    if (session.received.compare(payload - 4, 4, "m=0;") == 0) break;
    at = session.received.find("\x1b_G", end);
  }
  const std::filesystem::path png = session.dir.path() / "sent.png";
  std::ofstream(png, std::ios::binary) << FromBase64(data);
  RgbImage sent, golden;
  ASSERT_TRUE(ReadRgbPng(png.string(), sent)) << data.size() << " base64 bytes";
  ASSERT_TRUE(ReadRgbPng(std::string(RASTER_GOLDEN_DIR) + "/rasterdemo-columns.png", golden));
  EXPECT_EQ(sent.width, 640u);
  EXPECT_EQ(sent.height, 480u);
  EXPECT_TRUE(sent.rgb == golden.rgb) << "the PNG is the program's picture";
  EXPECT_EQ(session.received.find("\xE2\x96\x80"), std::string::npos) << "no half blocks";
  EXPECT_EQ(session.End(), 0);
  const size_t deleted = session.received.rfind(display::kKittyDeleteAll);
  ASSERT_NE(deleted, std::string::npos);
  EXPECT_LT(deleted, session.received.rfind("\x1b[?1049l")) << "deleted before the shell's screen is back";
}

TEST(TerminalKitty, ATerminalThatAnswersNothingGetsHalfBlocks) {
  Session session;
  ASSERT_TRUE(session.AwaitOutput(display::kKittyQuery));
  // The columns' flat colour, once the time limit for the answer has passed.
  ASSERT_TRUE(session.AwaitOutput("\x1b[48;2;128;126;255m"));
  EXPECT_EQ(session.received.find("\x1b_Ga=T"), std::string::npos);
  EXPECT_EQ(session.End(), 0);
  EXPECT_EQ(session.received.find(display::kKittyDeleteAll), std::string::npos);
}

TEST(TerminalKitty, TheAnswersAreReadFromTheFrontOfTheInput) {
  struct Case {
    const char* bytes;
    bool complete, kitty;
    size_t used;
  };
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22cx", true, true, 21},
      {"\x1b[?1;2c", true, false, 7},
      {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, false, 32},
      {"\x1b_Gi=31;OK\x1b\\", false, true, 12},
      {"\x1b_Gi=31;O", false, false, 0},
      {"x\x1b[?1;2c", false, false, 0},
  };
  for (const Case& c : cases) {
    const display::KittyAnswer answer = display::ReadKittyAnswer(c.bytes);
    EXPECT_EQ(answer.complete, c.complete) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(answer.kitty, c.kitty) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(answer.used, c.used) << testing::PrintToString(std::string(c.bytes));
  }
}
