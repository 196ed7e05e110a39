// The README's pictures in docs/ are what the programs show today: each one
// equals a fresh headless snapshot of its program. tools/make-pictures makes
// them again after a change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "picture_check.h"
#include "png_reader.h"
#include "process.h"
#include "temp_dir.h"

#if defined(RASTER_COLUMNS_PROGRAM) && defined(RASTER_ROWS_PROGRAM) && defined(RASTER_EXAMPLE_PROGRAM) && \
    defined(RASTER_SHAPES_PROGRAM)

// Runs each program in a temporary folder of its own, then decodes its snapshot and the stored
// picture and compares the two images, not the PNG files' bytes.
TEST(DocsPictures, EqualWhatTheProgramsShow) {
  // The first member is also the picture's base name in the docs folder, so raster-shapes is
  // compared with raster-shapes.png; renaming one needs the other renamed too.
  const std::pair<const char*, const char*> programs[] = {{"rasterdemo-columns", RASTER_COLUMNS_PROGRAM},
                                                           {"rasterdemo-rows", RASTER_ROWS_PROGRAM},
                                                           {"raster-example", RASTER_EXAMPLE_PROGRAM},
                                                           {"raster-shapes", RASTER_SHAPES_PROGRAM}};
  for (const auto& [name, path] : programs) {
    TempDir dir;
    // A relative name, like screen.png below, so both depend on the current folder.
    std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
    // A failed run ends the whole test here, before a missing snapshot is read.
    ASSERT_EQ(RunProcess(path, HeadlessRun(dir.path(), "\n")).exit_code, 0) << name;
    RgbImage shown;
    RgbImage documented;
    ASSERT_TRUE(ReadRgbPng("screen.png", shown)) << name;
    ASSERT_TRUE(ReadRgbPng(std::string(RASTER_DOCS_DIR) + "/" + name + ".png", documented))
        << "docs/" << name << ".png is missing; run tools/make-pictures";
    // EXPECT, not ASSERT, so one differing picture doesn't keep the remaining programs from being
    // compared.
    EXPECT_TRUE(PictureIs(shown, documented, name,
                          "run tools/make-pictures to write docs/" + std::string(name) + ".png from what it shows"));
  }
}

#endif
