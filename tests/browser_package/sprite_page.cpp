// A program of one's own with files of its own: it opens sprite.png and
// sound.wav by their bare names in the current directory (natively copied
// next to the program, in the browser put into the page by
// raster_add_web_page), draws the sprite at (100, 50), presents the frame and
// prints the sprite's size, the four colours it drew (one pixel inside each
// quarter) and the sound's length and rate; then it reads a line and prints
// it, so that the picture stays until Enter.
#include <cstdio>
#include <string>

#include <raster/raster.h>

int main(int /*argc*/, char** argv) {
  services::SetProgramName(argv[0]);
  graphics::StartGraphicsUnit();
  graphics::InitGraph();
  graphics::SetBkColor(8, 16, 8);
  graphics::ClearDevice();
  graphics::tImage sprite;
  if (graphics::LoadPng("sprite.png", sprite) != graphics::tImageError::kNone) {
    std::fprintf(stderr, "sprite.png is not a picture\n");
    return 1;
  }
  services::Sample sound;
  if (const auto error = services::LoadSample("sound.wav", sound); error != services::SoundError::kNone) {
    std::fprintf(stderr, "sound.wav: %s\n", services::SoundErrorText(error));
    return 1;
  }
  graphics::PutImage(100, 50, sprite, graphics::tPutMode::kCopy);
  graphics::OutputToScreen();
  std::printf("sprite %dx%d %04X %04X %04X %04X sound %zu frames at %d Hz\n", sprite.Width, sprite.Height,
              graphics::GetPixel(100, 50), graphics::GetPixel(107, 50), graphics::GetPixel(100, 55),
              graphics::GetPixel(107, 55), sound.Length(), sound.rate);
  std::fflush(stdout);
  const std::string line = services::ReadLine();
  graphics::CloseGraph();
  std::printf("read %s\n", line.c_str());
  return 0;
}
