// PNG snapshots: the picture encoded by the PNG codec (png/png.h) and put in
// place whole by the platform's ReplaceFileWhole, and the snapshot that the
// display settings ask for.
#include "display/snapshot.h"
#include "display/display_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/adapter.h"
#include "platform/replace_file.h"
#include "png/png.h"

namespace display {
// The path's extension is lowered before comparing, so extension must come in lower case with its
// dot: "a.PNG" passes for ".png", "a.gif" does not. A name without an extension is accepted.
bool NamesAnotherFormat(std::string_view path, std::string_view extension) {
  const std::string own = std::filesystem::path(path).extension().string();
  if (own.empty()) return false;
  std::string lower;
  // tolower is undefined for negative values, which a plain char above 127 can be.
  for (const char c : own) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower != extension;
}

// The picture is encoded completely before the file is touched, so an encoder failure, seen as an
// empty result, leaves whatever is at path alone.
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

// True also when no snapshot was asked for; false comes only after the reason has been printed.
bool SnapshotScreenIfAsked() {
  const std::optional<std::string_view> path = SnapshotAsked();
  if (!path) return true;
  std::string error;
  if (NamesAnotherFormat(*path, ".png"))
    error = "cannot write " + std::string(*path) + ": the snapshot is a PNG picture, so its name must end in .png";
  else if (WritePng(std::string(*path), platform::ScreenBytes(), error))
    return true;
  std::fprintf(stderr, "snapshot: %s\n", error.c_str());
  return false;
}

// Any bad setting empties frames_, so Presented writes nothing, while failed_ stays set for Finish
// to return.
FrameSnapshots::FrameSnapshots() {
  const std::optional<std::string_view> list = SnapshotFramesAsked();
  if (!list) return;
  const std::optional<std::string_view> snapshot = SnapshotAsked();
  std::string_view rest = *list;
  while (!failed_) {
    const size_t comma = rest.find(',');
    // Without a comma the count is npos and the item is all that remains. "1," leaves an empty
    // last item, which is refused.
    const std::string_view item = rest.substr(0, comma);
    int64_t frame = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), frame);
    // The end check refuses "12x", the error code catches numbers too large for 64 bits, and the
    // last test refuses 0 and negatives.
    if (item.empty() || error != std::errc{} || end != item.data() + item.size() || frame < 1)
      failed_ = true;
    else
      frames_.push_back(frame);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (failed_) {
    std::fprintf(stderr, "snapshot: RASTER_SNAPSHOT_FRAMES=%.*s is not a list of present numbers (1, 2, ...) separated by commas\n",
                 static_cast<int>(list->size()), list->data());
  } else if (!snapshot) {
    std::fprintf(stderr, "snapshot: RASTER_SNAPSHOT_FRAMES needs RASTER_SNAPSHOT to name the files (NAME.png gives NAME-N.png)\n");
    failed_ = true;
  } else if (NamesAnotherFormat(*snapshot, ".png")) {
    failed_ = true;  // the snapshot itself says why
  }
  if (failed_) {
    frames_.clear();
    return;
  }
  // Presented's binary search and Finish's use of back() as the largest number both need this
  // order. "3,1,3" becomes 1, 3.
  std::sort(frames_.begin(), frames_.end());
  frames_.erase(std::unique(frames_.begin(), frames_.end()), frames_.end());
  const std::filesystem::path path(*snapshot);
  extension_ = path.has_extension() ? path.extension().string() : ".png";
  // The extension is cut from the text as given: "out/shot.PNG" yields "out/shot" and ".PNG", and
  // "shot" stays whole with ".png" added.
  stem_ = std::string(snapshot->substr(0, snapshot->size() - (path.has_extension() ? extension_.size() : 0)));
}

// Present 3 of "shot.png" goes to "shot-3.png". A failed write is remembered for Finish, but later
// frames are still tried.
void FrameSnapshots::Presented(int64_t present, ScreenBytes screen) {
  if (!std::binary_search(frames_.begin(), frames_.end(), present)) return;
  std::string error;
  if (!WritePng(stem_ + "-" + std::to_string(present) + extension_, screen, error)) {
    std::fprintf(stderr, "snapshot: %s\n", error.c_str());
    failed_ = true;
  }
}

// Reports requested numbers the program never reached: with 2, 9 and 12 asked for and 5 presents,
// it lists "9, 12". Clearing the list keeps a second call from repeating the message, though the
// result stays false.
bool FrameSnapshots::Finish(int64_t presents) {
  if (!frames_.empty() && frames_.back() > presents) {
    std::string missing;
    for (const int64_t frame : frames_)
      if (frame > presents) missing += (missing.empty() ? "" : ", ") + std::to_string(frame);
    std::fprintf(stderr, "snapshot: none written for present %s: the program presented %lld frame%s\n",
                 missing.c_str(), static_cast<long long>(presents), presents == 1 ? "" : "s");
    failed_ = true;
  }
  frames_.clear();
  return !failed_;
}

}  // namespace display

bool services::WritePng(const std::string& path, std::span<const std::byte, graphics::kScreenBytes> screen,
                        std::string& error) {
  // Without the qualifier the name would resolve to this function and recurse.
  return display::WritePng(path, screen, error);
}
