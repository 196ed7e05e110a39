// LoadPng: TryLoadPng, with a failed file operation made the run-time error
// that stops the program, as the design's files fail.
#include <raster/graphics.h>
#include "platform/run_time_error.h"

namespace graphics {

tImageError LoadPng(const std::string& name, tImage& image) {
  tFileError error;
  const tImageError result = TryLoadPng(name, image, error);
  if (result == tImageError::kFileError) platform::RunTimeError(error.Code, error.Message);
  return result;
}

}  // namespace graphics
