/*
 * Compares two RGB pictures byte for byte and, when they differ, builds a failed test result that
 * describes the difference and names the PNG files it leaves behind. PictureIs settles the sizes
 * first, because the diff picture walks both byte arrays with one index. A frame of packed pixels
 * has to pass through AsRgb before it can be compared.
 */
#include "picture_check.h"

#include <filesystem>
#include <string>

#include "png/png.h"
#include "reference/frame.h"

namespace {

// The folder the test runner started in (the build's tests folder), where a
// failing comparison leaves its pictures; tests change the current folder
// while they run.
const std::filesystem::path kOutputDir = std::filesystem::current_path();

// The pixels where the two pictures differ in white, the others black.
RgbImage DiffPicture(const RgbImage& actual, const RgbImage& expected) {
  // Starts all black. The loop takes its bounds from actual alone, so both pictures must have the
  // same size.
  RgbImage diff{actual.width, actual.height, std::vector<uint8_t>(actual.rgb.size(), 0)};
  for (size_t k = 0; k < diff.rgb.size(); k += 3)
    if (actual.rgb[k] != expected.rgb[k] || actual.rgb[k + 1] != expected.rgb[k + 1] ||
        actual.rgb[k + 2] != expected.rgb[k + 2])
      diff.rgb[k] = diff.rgb[k + 1] = diff.rgb[k + 2] = 0xFF;
  return diff;
}

// Writes NAME-what.png to the output folder; the path written, or why not.
std::string Save(const RgbImage& image, const std::string& name, const char* what) {
  const std::string path = (kOutputDir / (name + "-" + what + ".png")).string();
  // A failed write becomes part of the message, so the comparison's own report still reaches the
  // reader.
  return WriteRgbPng(path, image) ? path : "(" + path + " could not be written)";
}

}  // namespace

::testing::AssertionResult PictureIs(const RgbImage& actual, const RgbImage& expected, const std::string& name,
                                     const std::string& refresh) {
  const bool same_size = actual.width == expected.width && actual.height == expected.height;
  if (same_size && actual.rgb == expected.rgb) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  const bool screen_size = same_size && actual.width == static_cast<uint32_t>(graphics::kScreenWidth) &&
                           actual.height == static_cast<uint32_t>(graphics::kScreenHeight);
  if (screen_size) {
    // The inner lambda keeps a reference to the picture, not a copy; both pictures outlive the
    // call that uses it.
    const auto pixel_of = [](const RgbImage& image) {
      return [&image](int64_t x, int64_t y) { return image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)); };
    };
    failure << reference::Differences(pixel_of(actual), pixel_of(expected), name);
  } else {
    failure << name << ": the picture is " << actual.width << " x " << actual.height << ", expected "
            << expected.width << " x " << expected.height;
  }
  failure << "\nwrote " << Save(actual, name, "actual") << "\n  and " << Save(expected, name, "expected");
  if (same_size) failure << "\n  and " << Save(DiffPicture(actual, expected), name, "diff");
  return failure << "\nif the change is intended: " << refresh;
}

RgbImage AsRgb(const graphics::tBuf& frame) {
  RgbImage image{static_cast<uint32_t>(graphics::kScreenWidth), static_cast<uint32_t>(graphics::kScreenHeight), {}};
  // WidenToBytes gets a bare pointer, so the three bytes for each pixel must exist beforehand.
  image.rgb.resize(3 * graphics::kScreenPixels);
  png::WidenToBytes(reinterpret_cast<const std::byte*>(frame.data()), graphics::kScreenPixels, image.rgb.data());
  return image;
}
