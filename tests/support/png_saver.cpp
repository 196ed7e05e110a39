// A program that saves SavedImage() with SavePng to the name it is given once
// a line (or the end) comes on standard input, so that a test can trace it
// before it writes. It exits 0 when the image is saved; a failed file
// operation stops it with SavePng's run-time error.
#include <unistd.h>

#include <raster/console.h>
#include <raster/graphics.h>

#include "saved_image.h"

int main(int argc, char** argv) {
  services::SetProgramName(argv[0] != nullptr ? argv[0] : "");
  if (argc != 2) return 64;
  char go = 0;
  static_cast<void>(::read(0, &go, 1));
  return graphics::SavePng(argv[1], SavedImage()) == graphics::tImageError::kNone ? 0 : 70;
}
