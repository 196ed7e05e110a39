// A fresh folder for one test, made current while the test runs and removed
// with everything in it afterwards.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir() {
    path_ = NewFolder();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    Live().push_back(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    Remove(path_);
    auto& live = Live();
    live.erase(std::find(live.begin(), live.end(), path_));
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  // A folder of a new random name in the system's temporary folder, made
  // only by this call (create_directory is false for one that exists).
  static std::filesystem::path NewFolder() {
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
      const std::filesystem::path folder =
          std::filesystem::temp_directory_path() / ("raster-test-" + std::to_string(random()));
      std::error_code failure;
      if (std::filesystem::create_directory(folder, failure)) return folder;
    }
    std::abort();
  }

  static void Remove(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
  }

  // The folders of the TempDirs alive now. A death test's child ends by
  // exit() in the middle of its test, where no destructor runs, so whatever
  // is still here then is removed at exit.
  static std::vector<std::filesystem::path>& Live() {
    static auto* const live = [] {
      auto* folders = new std::vector<std::filesystem::path>;
      std::atexit([] {
        for (const auto& path : Live()) Remove(path);
      });
      return folders;
    }();
    return *live;
  }

  std::filesystem::path path_;
  std::filesystem::path previous_;
};
