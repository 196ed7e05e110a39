// Animated captures: pictures compared with what the GIF shows so far, the
// changed rectangle stored with an exact or the fixed colour table, and the
// file put in place whole at the end.
#include "display/capture.h"
#include "display/display_settings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/replace_file.h"
#include "png/rgb565.h"

namespace display {
namespace {

// Turns a run of screen pictures into GIF images with delays. Frame holds each picture back as the
// pending one, because its delay is known only once a different picture arrives or Finish ends the
// capture. Write then cuts the picture down to what differs from the one last written, picks its
// colours and hands the image to the GIF writer. Finish flushes the picture still pending before
// the encoded bytes go to the path.
constexpr int kRedLevels = 6, kGreenLevels = 7, kBlueLevels = 6;
constexpr int kMaxDelay = 65535;  // centiseconds, GIF's 16 bits

// Rounds level * 255 / (levels - 1) in integers, halves up: level 1 of 7 is 42.5, computed as 516
// / 12 = 43.
constexpr uint32_t level_colour(int level, int levels) {
  return static_cast<uint32_t>((level * 255 * 2 + (levels - 1)) / (2 * (levels - 1)));
}

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel where a and b differ; empty
// (width 0) when they are equal.
Rect changed(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  // The bounds start inside out, so the first differing row sets them all; bottom still at -1
  // afterwards means no row differed.
  int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const size_t row = static_cast<size_t>(y) * kScreenWidth;
    // Skipping equal rows also guarantees a differing pixel in the rows that remain, which is what
    // stops the two unbounded scans below.
    if (std::memcmp(&a[row], &b[row], kScreenWidth * sizeof(uint16_t)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int x = 0;
    while (a[row + static_cast<size_t>(x)] == b[row + static_cast<size_t>(x)]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (a[row + static_cast<size_t>(x)] == b[row + static_cast<size_t>(x)]) --x;
    right = std::max(right, x);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The rectangle of picture as an image: its exact colours when there are at
// most 256 of them, else the fixed table.
GifImage image_of(const std::vector<uint16_t>& picture, Rect rect) {
  GifImage image;
  image.left = rect.left;
  image.top = rect.top;
  image.width = rect.width;
  image.height = rect.height;
  image.indices.reserve(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height));
  // Maps a pixel value to its place in the colour table, -1 while unseen; 16 bits, since a byte
  // could not hold both 255 and -1.
  std::array<int16_t, 65536> index{};
  index.fill(-1);
  bool exact = true;
  for (int y = rect.top; y < rect.top + rect.height && exact; ++y) {
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      const uint16_t pixel = picture[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)];
      if (index[pixel] < 0) {
        // This is the 257th colour. The break leaves only the inner loop; exact in the outer
        // condition ends the other.
        if (image.colours.size() == 256) {
          exact = false;
          break;
        }
        index[pixel] = static_cast<int16_t>(image.colours.size());
        image.colours.push_back(Rgb888(pixel));
      }
      image.indices.push_back(static_cast<uint8_t>(index[pixel]));
    }
  }
  if (exact) return image;
  image.colours = ReducedTable();
  // The abandoned exact pass left indices into its own table here.
  image.indices.clear();
  for (int y = rect.top; y < rect.top + rect.height; ++y)
    for (int x = rect.left; x < rect.left + rect.width; ++x)
      image.indices.push_back(ReducedIndex(picture[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)]));
  return image;
}

}  // namespace

// The weights must match the loop order in ReducedTable, blue fastest. White (0xFFFF) has levels
// 5, 6, 5, giving (5 * 7 + 6) * 6 + 5 = 251, the last entry.
uint8_t ReducedIndex(uint16_t pixel) {
  const int r = ReducedLevel(pixel >> 11, 31, kRedLevels);
  const int g = ReducedLevel((pixel >> 5) & 0x3F, 63, kGreenLevels);
  const int b = ReducedLevel(pixel & 0x1F, 31, kBlueLevels);
  return static_cast<uint8_t>((r * kGreenLevels + g) * kBlueLevels + b);
}

const std::vector<uint32_t>& ReducedTable() {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> colours;
    for (int r = 0; r < kRedLevels; ++r)
      for (int g = 0; g < kGreenLevels; ++g)
        for (int b = 0; b < kBlueLevels; ++b)
          colours.push_back(level_colour(r, kRedLevels) << 16 | level_colour(g, kGreenLevels) << 8 |
                            level_colour(b, kBlueLevels));
    return colours;
  }();
  return table;
}

GifCapture::GifCapture(std::string path) : path_(std::move(path)), writer_(kScreenWidth, kScreenHeight) {}

void GifCapture::Frame(ScreenBytes screen, int64_t refresh) {
  Picture picture(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  std::memcpy(picture.data(), screen.data(), screen.size());
  if (!origin_) {
    origin_ = refresh;
  } else if (picture == pending_) {
    return;  // the picture on show goes on showing
  } else if (refresh > pending_from_) {
    // The pending picture ends where the new one starts.
    Write(pending_, pending_from_, refresh);
  }
  // A picture replaced within its own refresh never showed for a whole one.
  pending_ = std::move(picture);
  // Never before the origin, since CentisecondsOf takes times of 0 or more.
  pending_from_ = std::max(refresh, *origin_);
}

void GifCapture::Write(const Picture& picture, int64_t start, int64_t end) {
  // Three pictures of one refresh each get 2, 1 and 2 centiseconds, 5 in all.
  int64_t delay = CentisecondsOf(end - *origin_) - CentisecondsOf(start - *origin_);
  Rect rect = shown_.empty() ? Rect{0, 0, kScreenWidth, kScreenHeight} : changed(shown_, picture);
  // The picture can equal the one shown: after A, a B replaced by A within its own refresh is
  // dropped, leaving A pending again. One pixel then carries the delay.
  if (rect.width == 0) rect = {0, 0, 1, 1};
  GifImage image = image_of(picture, rect);
  shown_ = picture;
  do {
    // A delay of 70,000 becomes 65,535 here and 4,465 on a second image.
    image.delay = static_cast<int>(std::min<int64_t>(delay, kMaxDelay));
    delay -= image.delay;
    WriteImage(image);
    // The rest of a long delay: one pixel drawn again as it is.
    if (delay > 0) image = image_of(picture, {0, 0, 1, 1});
  } while (delay > 0);
}

void GifCapture::WriteImage(GifImage image) {
  // After the first error further images are dropped, and the message is kept for Finish.
  if (failed_.empty()) writer_.Add(image, failed_);
}

bool GifCapture::Finish(int64_t refresh, std::string& error) {
  if (!origin_) {
    error = "none written to " + path_ + ": the screen never showed graphics mode";
    return false;
  }
  // A capture ended in the refresh its last picture began in still gives that picture one refresh.
  Write(pending_, pending_from_, std::max(refresh, pending_from_ + 1));
  std::string encoder_error;
  const std::vector<uint8_t> bytes = writer_.Finish(encoder_error);
  // An error from an earlier image takes precedence over the one from finishing.
  if (failed_.empty()) failed_ = encoder_error;
  if (!failed_.empty()) {
    error = "cannot write " + path_ + ": " + failed_;
    return false;
  }
  platform::ReplaceFailure failure;
  // Reached only with a complete encoding, so an encoder error returns before the file at the path
  // is touched.
  if (platform::ReplaceFileWhole(path_, bytes, failure)) return true;
  error = failure.Describe("cannot write", path_);
  return false;
}

// Null with refused false means that no capture was asked for.
std::unique_ptr<GifCapture> CaptureAskedFor(bool& refused) {
  refused = false;
  const std::optional<std::string_view> path = CaptureAsked();
  if (!path) return nullptr;
  if (NamesAnotherFormat(*path, ".gif")) {
    std::fprintf(stderr, "capture: cannot write %.*s: the capture is a GIF animation, so its name must end in .gif\n",
                 static_cast<int>(path->size()), path->data());
    refused = true;
    return nullptr;
  }
  return std::make_unique<GifCapture>(std::string(*path));
}

}  // namespace display
