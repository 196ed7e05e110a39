// Fonts of other cell heights from their files and from the copies built
// into the library: the bytes each glyph row comes from, short and long
// files, heights that read nothing, a missing file, and the shipped 8 x 8
// and 8 x 14 fonts as the conversion from the console fonts makes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "system_messages.h"
#include "temp_dir.h"

namespace g = graphics;

namespace {

const std::filesystem::path kDataDir = std::filesystem::path(RASTER_FONT_FILE).parent_path();

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Counting(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t k = 0; k < length; ++k) bytes[k] = static_cast<uint8_t>(k * 7 % 251);
  return bytes;
}

}  // namespace

TEST(FontSizes, LoadFontReadsHeightRowsAGlyphAndPadsShortFilesWith1A) {
  struct Case {
    const char* name;
    int32_t height;
    size_t file_length;
  };
  for (const Case c : {Case{"8 rows, exact", 8, 2048}, Case{"8 rows, short", 8, 2000}, Case{"8 rows, long", 8, 4096},
                       Case{"14 rows, exact", 14, 3584}, Case{"14 rows, empty", 14, 0}, Case{"one row", 1, 300},
                       Case{"the tallest", g::kMaxFontHeight, 256 * 64}}) {
    TempDir dir;
    WriteFile("mine.ftb", Counting(c.file_length));
    g::tFont font{3, std::vector<uint8_t>(5, 0)};
    g::LoadFont("mine.ftb", c.height, font);
    ASSERT_TRUE(font.Valid()) << c.name;
    EXPECT_EQ(font.Height, c.height) << c.name;
    ASSERT_EQ(font.Rows.size(), 256 * static_cast<size_t>(c.height)) << c.name;
    const std::vector<uint8_t> file = Counting(c.file_length);
    size_t wrong = 0;
    for (size_t k = 0; k < font.Rows.size(); ++k) wrong += font.Rows[k] != (k < file.size() ? file[k] : 0x1A) ? 1u : 0u;
    EXPECT_EQ(wrong, 0u) << c.name;
  }
}

TEST(FontSizes, AHeightOutsideTheLimitsOpensNothingAndLeavesNoGlyphs) {
  TempDir dir;
  for (const int32_t height : {0, -1, g::kMaxFontHeight + 1, INT32_MIN}) {
    g::tFont font = g::BuiltInFont(8);
    g::LoadFont("no such file.ftb", height, font);  // a missing file would stop the program
    EXPECT_FALSE(font.Valid()) << height;
    EXPECT_TRUE(font.Rows.empty()) << height;
  }
}

TEST(FontSizesDeathTest, AMissingFontFileStopsTheProgramAndLeavesTheFontAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  g::tFont font = g::BuiltInFont(14);
  EXPECT_EXIT(g::LoadFont("gone.ftb", 8, font), ::testing::ExitedWithCode(2),
              "run-time error 2: cannot open gone.ftb: " + NoSuchFileText() + "\n");
  EXPECT_EQ(font.Height, 14);
}

// Each built-in font is its file byte for byte; the files are the ones the
// package installs beside font.ftb.
TEST(FontSizes, TheBuiltInFontsAreTheFontFiles) {
  struct Case {
    int32_t height;
    const char* file;
  };
  for (const Case c : {Case{8, "font8x8.ftb"}, Case{14, "font8x14.ftb"}, Case{16, "font.ftb"}}) {
    const g::tFont font = g::BuiltInFont(c.height);
    EXPECT_TRUE(font.Valid()) << c.file;
    EXPECT_EQ(font.Height, c.height) << c.file;
    EXPECT_EQ(font.Rows, ReadFile(kDataDir / c.file)) << c.file;
    TempDir dir;
    g::tFont loaded;
    g::LoadFont((kDataDir / c.file).string(), c.height, loaded);
    EXPECT_EQ(loaded.Rows, font.Rows) << c.file;
  }
  for (const int32_t height : {0, 9, 15, 32}) EXPECT_FALSE(g::BuiltInFont(height).Valid()) << height;
}

// The shipped fonts look as code page 437 does: a full block, a blank space,
// a vertical box line through every row, and letters with ink.
TEST(FontSizes, TheShippedFontsHoldCodePage437) {
  for (const int32_t height : {8, 14}) {
    const g::tFont font = g::BuiltInFont(height);
    const auto row = [&](int c, int r) { return font.Rows[static_cast<size_t>(height * c + r)]; };
    int letter_bits = 0;
    for (int r = 0; r < height; ++r) {
      EXPECT_EQ(row(0xDB, r), 0xFF) << height << " full block, row " << r;
      EXPECT_EQ(row(' ', r), 0x00) << height << " space, row " << r;
      EXPECT_NE(row(0xB3, r), 0x00) << height << " box line, row " << r;
      letter_bits += __builtin_popcount(row('A', r));
    }
    EXPECT_GT(letter_bits, height) << height;
  }
}

// The shipped 8 x 8 and 8 x 14 files are what tools/make_psf_font.py makes
// from the console fonts of the Debian package console-setup-linux.
TEST(FontSizes, TheShippedFontsAreTheConversionOfTheConsoleFonts) {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the conversion runs with python3 on Linux";
#else
  const std::filesystem::path console = "/usr/share/consolefonts";
  if (!std::filesystem::exists(console / "Uni2-VGA8.psf.gz") || std::system("python3 -c '' 2> /dev/null") != 0)
    GTEST_SKIP() << "console-setup-linux's fonts or python3 are not installed";
  TempDir dir;
  const std::filesystem::path tool = kDataDir.parent_path() / "tools" / "make_psf_font.py";
  for (const auto& [psf, file] : {std::pair{"Uni2-VGA8.psf.gz", "font8x8.ftb"}, std::pair{"Uni2-VGA14.psf.gz", "font8x14.ftb"}}) {
    const std::string command = "python3 '" + tool.string() + "' '" + (console / psf).string() + "' '" +
                                std::string(RASTER_FONT_FILE) + "' made.ftb > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadFile("made.ftb"), ReadFile(kDataDir / file)) << file << ": run tools/make_psf_font.py";
  }
#endif
}
