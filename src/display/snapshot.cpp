// The snapshot that the display settings ask for; how a PNG file is written and
// put in place is the system's own (snapshot_posix.cpp, snapshot_win32.cpp).
#include "display/snapshot.h"
#include "display/display_settings.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/adapter.h"

namespace display {
namespace {

// True when the name ends in another extension than .png (in any case), as
// picture.jpg does, where PNG data would pass for another format. A name
// without an extension says nothing of the format and is allowed.
bool names_another_format(std::string_view path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty()) return false;
  std::string lower;
  for (const char c : extension) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower != ".png";
}

}  // namespace

bool SnapshotScreenIfAsked() {
  const std::optional<std::string_view> path = SnapshotAsked();
  if (!path) return true;
  std::string error;
  if (names_another_format(*path))
    error = "cannot write " + std::string(*path) + ": the snapshot is a PNG picture, so its name must end in .png";
  else if (WritePng(std::string(*path), platform::ScreenBytes(), error))
    return true;
  std::fprintf(stderr, "snapshot: %s\n", error.c_str());
  return false;
}

}  // namespace display

bool services::WritePng(const std::string& path, std::span<const std::byte, graphics::kScreenBytes> screen,
                        std::string& error) {
  return display::WritePng(path, screen, error);
}
