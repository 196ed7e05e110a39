// SavePng on every system: the image encoded by the PNG codec, then put in
// place whole by the platform's ReplaceFileWhole, the snapshot's way of
// writing a file. A failure stops the program with its run-time error, as the
// design's file operations do.
#include <cstdint>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "png/image_pixels.h"
#include "platform/replace_file.h"
#include "platform/run_time_error.h"

namespace graphics {

tImageError SavePng(const std::string& name, const tImage& image) {
  if (!image.Valid() || image.Width == 0 || image.Height == 0) return tImageError::kNotValid;
  if (int64_t{image.Width} * image.Height > kMaxImagePixels) return tImageError::kTooLarge;
  const std::vector<uint8_t> png = EncodeImage(image);
  platform::ReplaceFailure failure;
  if (png.empty()) {
    failure.reason = "the PNG encoder failed";
    platform::RunTimeError(platform::kDiskWriteError, failure.Describe("cannot write", name));
  }
  if (!platform::ReplaceFileWhole(name, png, failure)) {
    const bool writing = failure.step == platform::ReplaceFailure::Step::kWrite;
    platform::RunTimeError(platform::ReplaceErrorNumber(failure),
                           failure.Describe(writing ? "cannot write" : "cannot create", name));
  }
  return tImageError::kNone;
}

}  // namespace graphics
