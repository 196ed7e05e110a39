// Where the window puts the picture and how large it opens: whole scales only.
#include <gtest/gtest.h>

#include <ostream>

#include "window/window_geometry.h"

namespace display {

void PrintTo(const PictureRect& r, std::ostream* out) {
  *out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ")";
}
void PrintTo(const WindowSize& s, std::ostream* out) { *out << s.width << " x " << s.height; }

}  // namespace display

namespace {

using display::OpeningWindowSize;
using display::PictureRect;
using display::PlacePicture;
using display::WindowSize;

struct PlaceCase {
  int width, height;
  PictureRect expected;
};

TEST(WindowGeometry, ThePictureTakesTheLargestWholeScaleCentredOrA43FitWhenNoneFits) {
  const PlaceCase cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1279, 959, {319, 239, 640, 480}},     // one short of scale 2 each way
      {1280, 960, {0, 0, 1280, 960}},
      {1500, 1100, {110, 70, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},    // height limits: 1080 / 480 = 2
      {3840, 960, {1280, 0, 1280, 960}},     // width to spare
      {2560, 1440, {320, 0, 1920, 1440}},
      {641, 2000, {0, 760, 640, 480}},
      // Smaller than 640 x 480: the largest 4:3 rectangle, centred.
      {320, 240, {0, 0, 320, 240}},
      {400, 100, {133, 0, 133, 100}},
      {100, 400, {0, 162, 100, 75}},
      {639, 480, {0, 0, 639, 479}},
      {0, 480, {0, 0, 0, 0}},
      {-5, -5, {0, 0, 0, 0}},
  };
  for (const PlaceCase& c : cases)
    EXPECT_EQ(PlacePicture(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

struct OpenCase {
  int usable_width, usable_height, points_width, points_height, pixels_width, pixels_height;
  WindowSize expected;
};

TEST(WindowGeometry, TheWindowOpensAtTheLargestWholeScaleThatFitsTheDesktopInPixels) {
  const OpenCase cases[] = {
      {800, 600, 640, 480, 640, 480, {640, 480}},
      {1600, 1200, 640, 480, 640, 480, {1280, 960}},
      {1920, 1050, 640, 480, 640, 480, {1280, 960}},
      {3840, 2160, 640, 480, 640, 480, {2560, 1920}},
      {1919, 1439, 640, 480, 640, 480, {1280, 960}},
      // A desktop smaller than the picture still gets scale 1.
      {600, 400, 640, 480, 640, 480, {640, 480}},
      {0, 0, 640, 480, 640, 480, {640, 480}},
      // Two pixels a point: 1440 x 900 points are 2880 x 1800 pixels, room
      // for scale 3, 1920 x 1440 pixels, which are 960 x 720 points.
      {1440, 900, 640, 480, 1280, 960, {960, 720}},
      {800, 600, 640, 480, 1280, 960, {640, 480}},
      // 1.5 pixels a point: 1600 x 1000 points are 2400 x 1500 pixels, scale 3;
      // 1920 x 1440 pixels are 1280 x 960 points.
      {1600, 1000, 640, 480, 960, 720, {1280, 960}},
      // A drawable SDL could not measure: the plain size.
      {1600, 1200, 640, 480, 0, 0, {640, 480}},
  };
  for (const OpenCase& c : cases)
    EXPECT_EQ(OpeningWindowSize(c.usable_width, c.usable_height, c.points_width, c.points_height, c.pixels_width,
                                c.pixels_height),
              c.expected)
        << c.usable_width << " x " << c.usable_height << " with " << c.pixels_width << " pixels for "
        << c.points_width << " points";
}

}  // namespace

// Where the host's pointer is put for a pixel the program chose reads back as
// that same pixel, at whole scales with borders on either side: a warp never
// lands on a neighbour. (Below 640 x 480 a drawable pixel covers several of
// the screen's, so there is no such promise.)
TEST(WindowGeometry, APointerPutAtAPixelsCentreReadsBackAsThatPixel) {
  const WindowSize drawables[] = {{640, 480}, {1290, 980}, {2000, 1000}, {1920, 1441}};
  const display::ScreenPoint pixels[] = {{0, 0}, {1, 0}, {0, 1}, {319, 240}, {638, 478}, {639, 479}};
  for (const WindowSize& d : drawables) {
    for (const display::ScreenPoint& p : pixels) {
      const display::ScreenPoint centre = display::PixelCentre(PlacePicture(d.width, d.height), p.x, p.y);
      const display::ScreenPoint read = display::ScreenPointAt(centre.x, centre.y, d.width, d.height, d.width, d.height);
      EXPECT_TRUE(read == p) << "pixel (" << p.x << ", " << p.y << ") in " << d.width << " x " << d.height
                             << " came back as (" << read.x << ", " << read.y << ")";
    }
  }
}
