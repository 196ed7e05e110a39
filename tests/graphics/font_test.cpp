// Loading font.ftb: short, long and odd files, and the failures that stop the
// program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "font_report.h"
#include <raster/graphics.h>
#include "system_messages.h"
#include "temp_dir.h"

namespace g = graphics;

namespace {

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Counting(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t k = 0; k < length; ++k) bytes[k] = static_cast<uint8_t>(k % 256);
  return bytes;
}

std::vector<uint8_t> TableBytes() {
  std::vector<uint8_t> bytes;
  for (const auto& glyph : g::TextMassiv) bytes.insert(bytes.end(), glyph.begin(), glyph.end());
  return bytes;
}

// A death test's expected text as a regular expression that matches it
// literally.
std::string AsRegex(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

}  // namespace

TEST(FontFile, LoadsTheFirst4096BytesAndPadsShortFilesWith1A) {
  std::vector<uint8_t> line_ends = Counting(4096);
  for (size_t k = 0; k < 300; k += 3) {
    line_ends[k] = 0x0D;
    line_ends[k + 1] = 0x0A;
    line_ends[k + 2] = 0x1A;
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::function<uint8_t(size_t)> expected;  // table byte k
  };
  const std::vector<Case> cases = {
      {"exact", Counting(4096), [](size_t k) { return static_cast<uint8_t>(k % 256); }},
      {"4000 bytes", Counting(4000), [](size_t k) { return k < 4000 ? static_cast<uint8_t>(k % 256) : uint8_t{0x1A}; }},
      {"4090 bytes", Counting(4090), [](size_t k) { return k < 4090 ? static_cast<uint8_t>(k % 256) : uint8_t{0x1A}; }},
      {"empty", {}, [](size_t) { return uint8_t{0x1A}; }},
      {"5000 bytes", Counting(5000), [](size_t k) { return static_cast<uint8_t>(k % 256); }},
      {"CR LF and 1Ah", line_ends, [&](size_t k) { return line_ends[k]; }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("font.ftb", c.file);
    g::TextMassiv = {};
    g::InitText();
    const std::vector<uint8_t> table = TableBytes();
    size_t wrong = 0;
    for (size_t k = 0; k < table.size(); ++k) wrong += (table[k] != c.expected(k)) ? 1u : 0u;
    EXPECT_EQ(wrong, 0u) << c.name;
  }
  // Row r of glyph c is file byte 16 * c + r.
  TempDir dir;
  WriteFile("font.ftb", Counting(4096));
  g::InitText();
  EXPECT_EQ(g::TextMassiv[3][5], 16 * 3 + 5);
  EXPECT_EQ(g::TextMassiv[255][15], (16 * 255 + 15) % 256);
}

TEST(FontFile, TheShippedFontIsComplete) {
  std::error_code error;
  EXPECT_EQ(std::filesystem::file_size(RASTER_FONT_FILE, error), 4096u);
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
  g::InitText();
  for (uint8_t row : g::TextMassiv[0xDB]) EXPECT_EQ(row, 0xFF) << "full block";
  for (uint8_t row : g::TextMassiv[' ']) EXPECT_EQ(row, 0x00) << "space";
  int set_bits = 0;
  for (uint8_t row : g::TextMassiv['A']) set_bits += __builtin_popcount(row);
  EXPECT_GT(set_bits, 10);
}

TEST(FontFileDeathTest, AFileThatCannotBeOpenedStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int code;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"missing", [] {}, 2, "run-time error 2: cannot open font.ftb: " + NoSuchFileText()},
      {"a directory", [] { std::filesystem::create_directory("font.ftb"); }, 5, "run-time error 5: cannot open font.ftb"},
#if !defined(_WIN32)  // wine makes no symbolic links
      {"a dangling link", [] { std::filesystem::create_symlink("nowhere/font", "font.ftb"); }, 2, "run-time error 2"},
#endif
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.prepare();
    EXPECT_EXIT(g::InitText(), ::testing::ExitedWithCode(c.code), c.report) << c.name;
  }
}

TEST(FontFileDeathTest, AnUnreadableFileIsAccessDenied) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no permission bits: chmod only sets a file read-only";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file, so access cannot be denied here";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  WriteFile("font.ftb", Counting(4096));
  ::chmod("font.ftb", 0);
  EXPECT_EXIT(g::InitText(), ::testing::ExitedWithCode(5), "run-time error 5: cannot open font.ftb: Permission denied");
}

// The report of a missing font says in which folder it was looked for and
// where the installed copy is, so a user knows what to copy where. The child
// is forked where it stands, so that it looks in this test's folder.
TEST(FontFileDeathTest, AMissingFontSaysWhereItLookedAndWhereTheInstalledCopyIs) {
#if defined(_WIN32)
  // Windows has no fork: the child runs the test again from its start, so
  // the folder is one that both know by name.
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "raster-missing-font-test";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  const std::string report = "cannot open font.ftb: " + NoSuchFileText() + FontReportNote(folder);
  EXPECT_EXIT(g::InitText(), ::testing::ExitedWithCode(2), AsRegex(report));
  std::filesystem::current_path(previous);
  std::filesystem::remove(folder);
#else
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  const std::string report = "cannot open font.ftb: " + NoSuchFileText() + FontReportNote(dir.path());
  EXPECT_EXIT(g::InitText(), ::testing::ExitedWithCode(2), AsRegex(report));
#endif
}

// A program that builds on the library names its own font file, anywhere;
// a path that cannot be opened stops it as a missing font.ftb does.
TEST(FontFileDeathTest, InitTextFromReadsThePathItIsGivenAndStopsOnOneThatIsMissing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  std::filesystem::create_directory("fonts");
  WriteFile("fonts/mine.ftb", Counting(4096));
  std::filesystem::create_directory("elsewhere");
  std::filesystem::current_path("elsewhere");
  g::InitTextFrom((dir.path() / "fonts/mine.ftb").string());
  EXPECT_EQ(TableBytes(), Counting(4096));
  g::InitTextFrom("../fonts/mine.ftb");
  EXPECT_EQ(TableBytes(), Counting(4096));
  EXPECT_EXIT(g::InitTextFrom("../fonts/gone.ftb"), ::testing::ExitedWithCode(2),
              "run-time error 2: cannot open ../fonts/gone.ftb: " + NoSuchFileText() + "\n");
}

// The copy compiled into the library is the font file byte for byte, and it
// needs no file at all.
TEST(FontFile, TheBuiltInFontIsTheFontFile) {
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
  g::InitText();
  const std::vector<uint8_t> from_file = TableBytes();
  ASSERT_NE(from_file, std::vector<uint8_t>(4096, 0));
  g::TextMassiv = {};
  std::filesystem::remove("font.ftb");
  g::InitTextBuiltIn();
  EXPECT_EQ(TableBytes(), from_file);
}
