// Animated GIF files built in memory, one image after another: giflib's
// encoder where the build has it (gif_writer_giflib.cpp), else a small LZW
// encoder of this library's own (gif_writer_lzw.cpp) with the same output
// rules. The capture (capture.h) decides what goes into each image.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace display {

// One image of an animation: a rectangle of the logical screen, its own
// colour table (1 to 256 colours, 0xRRGGBB) and an index into it for every
// pixel, row-major, width * height of them. It shows for delay
// centiseconds (0 to 65535) and is left in place for the next image, which
// draws over it (disposal method 1, no transparency).
struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colours;
  std::vector<uint8_t> indices;
  int delay = 0;
};

// An animation being written: a GIF89a file of width x height played once
// (no loop extension), so that the last image stays on show.
class GifWriter {
 public:
  GifWriter(int width, int height);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Appends image; false (and error set) when the encoder fails, after
  // which the writer takes nothing more.
  bool Add(const GifImage& image, std::string& error);
  // The whole file: what Add appended, and the trailer. Call once.
  [[nodiscard]] std::vector<uint8_t> Finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The bits of a colour table with count entries (1 to 256): the smallest n
// with 2^n >= count, and at least 1, as GIF stores tables of 2^n entries.
[[nodiscard]] constexpr int GifTableBits(size_t count) {
  int bits = 1;
  while ((size_t{1} << bits) < count) ++bits;
  return bits;
}

}  // namespace display
