// What SavePng does with what is already at the name, by the snapshot's
// rules (snapshot_files_test.cpp has them case by case for the snapshot): it
// stops the program with run-time error 5 for what it may not replace and
// leaves it as it was, gives the run-time error of a failed open for a name
// it cannot reach, and writes through symbolic links, keeping a replaced
// file's mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "file_fixtures.h"
#include "robustness_child.h"
#include "saved_image.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;
using robustness::FolderEntries;

void save(const std::string& name) { static_cast<void>(graphics::SavePng(name, SavedImage())); }

bool holds_saved_image(const fs::path& path) {
  graphics::tImage image;
  return graphics::LoadPng(path.string(), image) == graphics::tImageError::kNone &&
         image.Pixels == SavedImage().Pixels;
}

}  // namespace

TEST(SavePngFilesDeathTest, WhatMayNotBeReplacedOrReachedStopsTheProgramAndIsLeftAsItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void()> make;
    int code;
    std::string report;  // after "run-time error N: "
  };
  const Case cases[] = {
      {"pipe", [] { ASSERT_EQ(::mkfifo("pipe", 0644), 0); }, 5,
       "cannot create pipe: it is a FIFO; only a regular file is replaced"},
      {"socket", [] { MakeSocket("socket"); }, 5, "cannot create socket: it is a socket; only a regular file is replaced"},
      {"link",
       [] {
         ASSERT_EQ(::mkfifo("pipe", 0644), 0);
         fs::create_symlink("pipe", "link");
       },
       5, "cannot create link \\(a link to pipe\\): it is a FIFO; only a regular file is replaced"},
      {"hard-linked",
       [] {
         MakeFile("hard-linked", "old", 0644);
         fs::create_hard_link("hard-linked", "other");
       },
       5, "cannot create hard-linked: it has 2 hard links, which replacing it would break"},
      {"loop", [] { fs::create_symlink("loop", "loop"); }, 3, "cannot create loop: Too many levels of symbolic links"},
      {"under-a-file/x.png", [] { MakeFile("under-a-file", "old", 0644); }, 3,
       "cannot create under-a-file/x.png: Not a directory"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.make();
    const Entries before = FolderEntries(".");
    const struct stat was = StatusOf(c.name);
    EXPECT_EXIT(save(c.name), ::testing::ExitedWithCode(c.code),
                "run-time error " + std::to_string(c.code) + ": " + c.report + "\n")
        << c.name;
    const struct stat is = StatusOf(c.name);
    EXPECT_EQ(is.st_ino, was.st_ino) << c.name << " is still the same node";
    EXPECT_EQ(is.st_mode, was.st_mode) << c.name;
    EXPECT_EQ(is.st_nlink, was.st_nlink) << c.name;
    EXPECT_EQ(FolderEntries("."), before) << c.name << ": nothing added";
  }
}

TEST(SavePngFiles, WritesThroughSymbolicLinksAndKeepsTheModeOfTheFileItReplaces) {
  struct Case {
    const char* label;
    int existing;  // pictures/real.png's mode before; -1 for none (a dangling link)
    mode_t expected;
  };
  const Case cases[] = {{"an existing file", 0640, 0640}, {"another existing file", 0604, 0604},
                        {"a dangling link, umask 027", -1, 0640}};
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory("pictures");
    if (c.existing >= 0) MakeFile("pictures/real.png", "old", static_cast<mode_t>(c.existing));
    fs::create_symlink("pictures/real.png", "shot.png");
    const mode_t previous = ::umask(027);
    save("shot.png");
    ::umask(previous);
    EXPECT_TRUE(fs::is_symlink("shot.png")) << c.label << ": the link stays a link";
    EXPECT_TRUE(holds_saved_image("pictures/real.png")) << c.label;
    EXPECT_EQ(StatusOf("pictures/real.png").st_mode & 07777, c.expected) << c.label;
    EXPECT_EQ(FolderEntries("pictures"), Entries{"real.png"}) << c.label << ": no temporary file stays";
  }
}
