// Animated captures: every picture the screen shows, as an animated GIF
// (gif_writer.h) put in place whole when the capture ends, with the
// snapshot's file rules (snapshot.h). RASTER_CAPTURE=FILE.gif asks for one
// from the start of graphics mode to the program's end; the window's
// Shift+F12 starts and stops another (window_policy.h).
//
// Timing: a picture is stamped with the refresh (1/60 s) of the retrace
// that came before it, the retrace its present waited for; it shows until
// the next different picture, the last one until the latest retrace seen
// when the capture ends, at least one refresh. GIF delays are centiseconds:
// the capture's time t refreshes after its first picture is round(t * 5 / 3)
// centiseconds (the fractions are thirds, so there is never a tie), and
// each image's delay is the difference between the rounded times of its
// start and its end, so no error accumulates and the delays add up to the
// rounded length of the whole capture. A picture that the next replaces in
// the same refresh is dropped; an unchanged picture only lengthens the
// delay of the one before; a delay beyond GIF's 65,535 centiseconds goes on
// in further 1 x 1 images of an unchanged pixel.
//
// Pixels: each image stores the smallest rectangle that holds every pixel
// that changed since the image before (the first image the whole screen),
// drawn over what was there. Colours are the 5:6:5 pixels widened to 8 bits
// by bit replication (png/rgb565.h), as the PNG snapshot has them, exact where the
// rectangle holds at most 256 different colours; a rectangle with more
// takes a fixed table of 6 x 7 x 6 = 252 colours, each channel rounded to
// the nearest of 6 (red, blue) or 7 (green) evenly spaced levels
// (ReducedLevel), the table ordered red, then green, then blue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/gif_writer.h"
#include "display/snapshot.h"

namespace display {

// round(refreshes * 5 / 3): the centiseconds of a time in refreshes, 0 or more.
[[nodiscard]] constexpr int64_t CentisecondsOf(int64_t refreshes) { return (refreshes * 5 + 1) / 3; }

// The level (0 to levels - 1) nearest to value of a channel whose largest
// value is top, halves rounded up; levels - 1 goes to top.
[[nodiscard]] constexpr int ReducedLevel(int value, int top, int levels) {
  return (value * (levels - 1) * 2 + top) / (top * 2);
}

// The index in the 252-colour table of a 5:6:5 pixel, and the table itself.
[[nodiscard]] uint8_t ReducedIndex(uint16_t pixel);
[[nodiscard]] const std::vector<uint32_t>& ReducedTable();

// One capture: pictures in, a GIF file out.
class GifCapture {
 public:
  explicit GifCapture(std::string path);

  [[nodiscard]] const std::string& Path() const { return path_; }

  // The screen showed screen from refresh on.
  void Frame(ScreenBytes screen, int64_t refresh);

  // Ends the capture at refresh and writes the file; false with error set
  // (naming the file) when it could not be, or when no picture came.
  bool Finish(int64_t refresh, std::string& error);

 private:
  using Picture = std::vector<uint16_t>;
  void Write(const Picture& picture, int64_t start, int64_t end);
  void WriteImage(GifImage image);

  std::string path_;
  std::optional<int64_t> origin_;  // the refresh of the first picture
  Picture pending_;                // the latest picture, not written yet
  int64_t pending_from_ = 0;
  Picture shown_;                  // what the images written so far show
  GifWriter writer_;
  std::string failed_;             // the encoder's error, once it has failed
};

// The capture RASTER_CAPTURE asks for, if it asks for one: refused (null,
// with the reason said on standard error as "capture: ...") when the name
// ends in another extension than .gif.
[[nodiscard]] std::unique_ptr<GifCapture> CaptureAskedFor(bool& refused);

}  // namespace display
