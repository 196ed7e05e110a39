// PNG snapshots: the picture encoded by the PNG codec (png/png.h) and put in
// place whole by the platform's ReplaceFileWhole, and the snapshot that the
// display settings ask for.
#include "display/snapshot.h"
#include "display/display_settings.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/adapter.h"
#include "platform/replace_file.h"
#include "png/png.h"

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

bool WritePng(const std::string& path, ScreenBytes screen, std::string& error) {
  const std::vector<uint8_t> png = png::Encode(png::ScreenPicture(screen));
  platform::ReplaceFailure failure;
  if (png.empty())
    error = "cannot write " + path + ": the PNG encoder failed";
  else if (platform::ReplaceFileWhole(path, png, failure))
    return true;
  else
    error = failure.Describe("cannot write", path);
  return false;
}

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
