// TryLoadPng: the program carries on after every failure LoadPng stops it
// for, told what LoadPng would have stopped with; pictures get LoadPng's own
// verdicts, and the image changes only when one is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "png_samples.h"
#include "system_messages.h"
#include "temp_dir.h"

namespace {

namespace g = graphics;
using g::tImageError;

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A drawn 1 x 1 sprite, what a program falls back to; it must stay as it is.
g::tImage Fallback() {
  g::tImage image;
  image.Width = 1;
  image.Height = 1;
  image.Pixels = {0x1234};
  return image;
}

TEST(TryLoadPng, AFileThatCannotBeOpenedOrReadIsReportedAndTheProgramGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string file;
    int32_t code;
    std::string message;  // its start
  };
  const std::vector<Case> cases = {
      {"missing", [] {}, "missing.png", 2, "cannot open missing.png: " + NoSuchFileText()},
#if defined(_WIN32)
      {"in a missing folder", [] {}, "no/such.png", 3, "cannot open no/such.png"},
      {"a folder", [] { std::filesystem::create_directory("folder.png"); }, "folder.png", 5, "cannot open folder.png"},
#else
      {"in a missing folder", [] {}, "no/such.png", 2, "cannot open no/such.png"},
      {"a folder", [] { std::filesystem::create_directory("folder.png"); }, "folder.png", 5,
       "cannot open folder.png: Is a directory"},
      {"unreadable memory", [] {}, "/proc/self/mem", 100, "cannot read /proc/self/mem"},
#endif
      {"under a file", [] { std::ofstream("plain"); }, "plain/x.png", 3, "cannot open plain/x.png"},
      {"a NUL in its name", [] {}, std::string("a\0b", 3), 2, "cannot open a"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.prepare();
    g::tImage image = Fallback();
    g::tFileError error;
    EXPECT_EQ(g::TryLoadPng(c.file, image, error), tImageError::kFileError) << c.name;
    EXPECT_EQ(error.Code, c.code) << c.name;
    EXPECT_EQ(error.Message.substr(0, c.message.size()), c.message) << c.name << ": " << error.Message;
    EXPECT_EQ(image.Pixels, Fallback().Pixels) << c.name;
    EXPECT_EQ(image.Width, 1) << c.name;
  }
}

// A damaged file and one of too many pixels get the verdicts LoadPng gives,
// a good one its picture; each clears what an earlier failure left in error.
TEST(TryLoadPng, PicturesGetLoadPngsVerdictsAndClearTheError) {
  TempDir dir;
  ASSERT_TRUE(WritePngSamples("good.png", {3, 2, 2, 8, false, std::vector<uint16_t>(3 * 2 * 3, 255), {}, {}, {}}));
  WriteBytes("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'});
  std::ifstream good_file("good.png", std::ios::binary);
  std::vector<uint8_t> cut((std::istreambuf_iterator<char>(good_file)), std::istreambuf_iterator<char>());
  cut.resize(cut.size() - 13);  // IEND and part of IDAT gone
  WriteBytes("cut.png", cut);
  WriteBytes("huge.png", PngBytes({{"IHDR", HeaderData(2049, 2048, 8, 6)}, {"IDAT", {1, 2, 3}}, {"IEND", {}}}));
  struct Case {
    const char* file;
    tImageError verdict;
  };
  for (const Case c : {Case{"text.png", tImageError::kNotPng}, Case{"cut.png", tImageError::kNotPng},
                       Case{"huge.png", tImageError::kTooLarge}, Case{"good.png", tImageError::kNone}}) {
    g::tImage image = Fallback();
    g::tFileError error{2, "left from before"};
    EXPECT_EQ(g::TryLoadPng(c.file, image, error), c.verdict) << c.file;
    EXPECT_EQ(error.Code, 0) << c.file;
    EXPECT_TRUE(error.Message.empty()) << c.file;
    g::tImage by_load_png = Fallback();
    EXPECT_EQ(g::LoadPng(c.file, by_load_png), c.verdict) << c.file;
    EXPECT_EQ(image.Pixels, by_load_png.Pixels) << c.file;
    EXPECT_EQ(image.Width, c.verdict == tImageError::kNone ? 3 : 1) << c.file;
  }
}

}  // namespace
