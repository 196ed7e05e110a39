// Kitty's pictures and sixel images, asked for and not guessed: the test
// plays the terminal on a pseudo-terminal. One that answers the kitty query
// gets the frame as a PNG, decoded here and compared with the program's
// golden picture, and has it deleted when the program ends; one whose device
// attributes say sixel gets a sixel image, decoded here and compared with the
// golden picture sampled and mapped to the palette by the stated rule (or
// half blocks where it does not say its cells' pixels); one that answers
// nothing gets half blocks once the time limit has passed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "await.h"
#include "demo_programs.h"
#include "display/terminal_graphics.h"
#include "display/terminal_picture.h"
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

  explicit Session(std::string_view answer = "", unsigned short pixels_wide = 1000, unsigned short pixels_high = 800,
                   std::string_view colour_term = "truecolor") {
    const winsize size{40, 100, pixels_wide, pixels_high};
    EXPECT_EQ(::ioctl(terminal.terminal, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(::fcntl(terminal.typist, F_SETFL, O_NONBLOCK), 0);
    Type(answer);
    std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
    robustness::ChildOptions options;
    options.argv = {RASTER_COLUMNS_PROGRAM};
    options.directory = dir.path();
    options.env = {{"RASTER_DISPLAY", "terminal"}, {"TERM", "xterm-kitty"}, {"COLORTERM", std::string(colour_term)}};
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
  ASSERT_TRUE(session.AwaitOutput(display::kGraphicsQuery));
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
  ASSERT_TRUE(session.AwaitOutput(display::kGraphicsQuery));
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
    bool true_colour = false;
  };
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22cx", true, true, 21},
      {"\x1b[?1;2c", true, false, 7},
      {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, false, 32},
      {"\x1b_Gi=31;OK\x1b\\", false, true, 12},
      {"\x1b_Gi=31;O", false, false, 0},
      {"x\x1b[?1;2c", false, false, 0},
      {"\x1b[?62;4;22c", true, false, 11},
      {"\x1b[?4c", true, false, 5},
      {"\x1b[?64;44;22c", true, false, 12},
      // XTGETTCAP's answers: RGB with a value, Tc without one, either not found.
      {"\x1bP1+r524742=382F382F38\x1b\\\x1b[?62c", true, false, 30, true},
      {"\x1bP0+r524742\x1b\\\x1bP1+r5463\x1b\\\x1b[?1;2c", true, false, 31, true},
      {"\x1bP0+r524742\x1b\\\x1bP0+r5463\x1b\\\x1b[?1;2c", true, false, 31},
      {"\x1bP1+r52474\x1b\\\x1bP1+r546374\x1b\\\x1b[?1;2c", true, false, 32},
      {"\x1bP1+r524742=38", false, false, 0},
  };
  const bool sixel[] = {false, false, false, false, false, false, true, true, false, false, false, false, false, false};
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const display::GraphicsAnswer answer = display::ReadGraphicsAnswer(c.bytes);
    EXPECT_EQ(answer.sixel, sixel[k]) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(answer.complete, c.complete) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(answer.kitty, c.kitty) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(answer.used, c.used) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(answer.true_colour, c.true_colour) << testing::PrintToString(std::string(c.bytes));
  }
}

// Over SSH COLORTERM does not arrive: the terminal's own word for 24-bit
// colour is asked for, and without either the picture is in the palette.
TEST(TerminalColours, TrueColourWhereTheTerminalSaysRgbOrColortermDoes) {
  struct Case {
    const char* answer;
    const char* colour_term;
    const char* background;  // the columns' flat colour, as sent
  };
  const Case cases[] = {
      {"\x1bP1+r524742=8/8/8\x1b\\\x1b[?62;22c", "", "\x1b[48;2;128;126;255m"},
      {"\x1bP0+r524742\x1b\\\x1bP1+r5463\x1b\\\x1b[?62;22c", "", "\x1b[48;2;128;126;255m"},
      {"\x1bP0+r524742\x1b\\\x1bP0+r5463\x1b\\\x1b[?62;22c", "", "\x1b[48;5;105m"},
      {"\x1b[?62;22c", "24bit", "\x1b[48;2;128;126;255m"},
      {"", "", "\x1b[48;5;105m"},
  };
  for (const Case& c : cases) {
    Session session(c.answer, 1000, 800, c.colour_term);
    EXPECT_TRUE(session.AwaitOutput(c.background)) << testing::PrintToString(std::string(c.answer)) << " "
                                                   << testing::PrintToString(session.received.substr(0, 400));
    EXPECT_EQ(session.End(), 0);
  }
}

namespace {

// The palette indices of a sixel image's pixels (0xFFFF where none was
// set), and the colours its registers were given, in percent.
struct SixelImage {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;
  std::vector<std::array<int, 3>> registers = std::vector<std::array<int, 3>>(256, {-1, -1, -1});
};

bool DecodeSixel(std::string_view data, SixelImage& image, std::string& error) {
  const auto number = [&](size_t& k) {
    int n = 0;
    while (k < data.size() && data[k] >= '0' && data[k] <= '9') n = n * 10 + (data[k++] - '0');
    return n;
  };
  size_t k = 0;
  if (data.substr(0, 2) != "\"1") return (error = "no raster attributes", false);
  k = 1;
  const int attributes[4] = {number(k), (++k, number(k)), (++k, number(k)), (++k, number(k))};
  image.width = attributes[2];
  image.height = attributes[3];
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0xFFFF);
  int colour = 0, x = 0, band = 0;
  while (k < data.size()) {
    const char c = data[k];
    if (c == '#') {
      ++k;
      colour = number(k);
      if (k < data.size() && data[k] == ';') {
        ++k;
        if (number(k) != 2) return (error = "not RGB", false);
        auto& rgb = image.registers[static_cast<size_t>(colour)];
        for (int& channel : rgb) {
          ++k;
          channel = number(k);
        }
      }
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      ++k;
      repeat = number(k);
    }
    const char sixel = data[k++];
    if (sixel == '$') {
      x = 0;
    } else if (sixel == '-') {
      x = 0;
      band += 6;
    } else if (sixel >= '?' && sixel <= '~') {
      for (int r = 0; r < repeat; ++r, ++x)
        for (int bit = 0; bit < 6; ++bit)
          if ((sixel - '?') >> bit & 1) {
            if (x >= image.width || band + bit >= image.height) return (error = "a sixel beyond the image", false);
            image.pixels[static_cast<size_t>(band + bit) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] =
                static_cast<uint16_t>(colour);
          }
    } else {
      return (error = std::string("not understood: ") + sixel, false);
    }
  }
  return true;
}

}  // namespace

TEST(TerminalSixel, ATerminalThatSaysSixelGetsTheFrameSampledIntoThePalette) {
  Session session("\x1b[?62;4;22c");
  // 100 x 39 cells (the last row kept free) fit 100 x 37 from row 1: 1000 x 740 pixels.
  const std::string start = "\x1b[2;1H\x1bPq";
  ASSERT_TRUE(session.AwaitOutput(start));
  const size_t data = session.received.find(start) + start.size();
  ASSERT_TRUE(Await([&] { return session.AwaitOutput("\x1b\\") && session.received.find("\x1b\\", data) != std::string::npos; }));
  SixelImage image;
  std::string error;
  ASSERT_TRUE(DecodeSixel(std::string_view(session.received).substr(data, session.received.find("\x1b\\", data) - data),
                          image, error))
      << error;
  ASSERT_EQ(image.width, 1000);
  ASSERT_EQ(image.height, 740);
  RgbImage golden;
  ASSERT_TRUE(ReadRgbPng(std::string(RASTER_GOLDEN_DIR) + "/rasterdemo-columns.png", golden));
  int wrong = 0;
  for (int j = 0; j < image.height; ++j)
    for (int i = 0; i < image.width; ++i) {
      const uint32_t rgb = golden.At(static_cast<uint32_t>((2 * i + 1) * 640 / 2000), static_cast<uint32_t>((2 * j + 1) * 480 / 1480));
      const uint16_t expected = display::NearestPaletteColour(rgb);
      const uint16_t got = image.pixels[static_cast<size_t>(j) * 1000 + static_cast<size_t>(i)];
      if (got != expected && ++wrong < 5) ADD_FAILURE() << "pixel " << i << "," << j << ": " << got << ", not " << expected;
      const auto& defined = image.registers[expected];
      const uint32_t colour = display::PaletteColour(static_cast<uint8_t>(expected));
      EXPECT_EQ(defined[0], static_cast<int>(((colour >> 16 & 0xFF) * 100 + 127) / 255)) << expected;
      if (defined[0] < 0) return;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(session.received.find("\xE2\x96\x80"), std::string::npos) << "no half blocks";
  EXPECT_EQ(session.End(), 0);
}

TEST(TerminalSixel, ATerminalThatDoesNotSayItsCellsPixelsGetsHalfBlocks) {
  Session session("\x1b[?62;4;22c", 0, 0);
  ASSERT_TRUE(session.AwaitOutput("\x1b[48;2;128;126;255m"));
  EXPECT_EQ(session.received.find("\x1bPq"), std::string::npos);
  EXPECT_EQ(session.End(), 0);
}
