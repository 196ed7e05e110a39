// The pictures of the README and docs/ in tests/golden/ are what the programs show today: each one
// equals a fresh headless snapshot of its program. tools/make-pictures makes
// them again after a change.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "picture_check.h"
#include "png_reader.h"
#include "child_process.h"
#include "temp_dir.h"

#if defined(RASTER_COLUMNS_PROGRAM) && defined(RASTER_ROWS_PROGRAM) && defined(RASTER_EXAMPLE_PROGRAM) && \
    defined(RASTER_PAINT_PROGRAM) && defined(RASTER_SHAPES_PROGRAM) && defined(RASTER_FONT_PROGRAM) && \
    defined(RASTER_SPRITES_PROGRAM)

namespace {

// The keys that draw raster-paint's picture, as examples/paint-keys.sh types
// them; where there is no bash to run it (Windows), as the build wrote them.
std::string PaintKeys() {
  std::string keys;
#if defined(RASTER_PAINT_KEYS_FILE)
  std::ifstream file(RASTER_PAINT_KEYS_FILE, std::ios::binary);
  keys.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
#else
  if (std::FILE* script = ::popen("bash " RASTER_EXAMPLES_DIR "/paint-keys.sh", "r")) {
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, script)) > 0;) keys.append(chunk, got);
    ::pclose(script);
  }
#endif
  return keys;
}

}  // namespace

TEST(DocsPictures, EqualWhatTheProgramsShow) {
  const std::pair<const char*, const char*> programs[] = {{"rasterdemo-columns", RASTER_COLUMNS_PROGRAM},
                                                           {"rasterdemo-rows", RASTER_ROWS_PROGRAM},
                                                           {"raster-example", RASTER_EXAMPLE_PROGRAM},
                                                           {"raster-shapes", RASTER_SHAPES_PROGRAM},
                                                           {"raster-paint", RASTER_PAINT_PROGRAM},
                                                           {"raster-font", RASTER_FONT_PROGRAM},
                                                           {"raster-sprites", RASTER_SPRITES_PROGRAM}};
  for (const auto& [name, path] : programs) {
    TempDir dir;
    std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
    const std::string input = std::string(name) == "raster-paint" ? PaintKeys() : "\n";
    ASSERT_FALSE(input.empty()) << name;
    ASSERT_EQ(RunProcess(path, HeadlessRun(dir.path(), input)).exit_code, 0) << name;
    RgbImage shown;
    RgbImage documented;
    ASSERT_TRUE(ReadRgbPng("screen.png", shown)) << name;
    ASSERT_TRUE(ReadRgbPng(std::string(RASTER_GOLDEN_DIR) + "/" + name + ".png", documented))
        << "tests/golden/" << name << ".png is missing; run tools/make-pictures";
    EXPECT_TRUE(PictureIs(shown, documented, name,
                          "run tools/make-pictures to write tests/golden/" + std::string(name) + ".png from what it shows"));
  }
}

#endif
