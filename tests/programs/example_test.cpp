// The example program, run headless: its snapshot against a picture computed
// here from the shapes' geometry and the font file alone. Every line and
// polygon edge of the example is horizontal, vertical or diagonal, so its
// pixels are exactly the lattice points on it, whatever the line algorithm;
// a polygon filled with its outline is every lattice point inside it (even-odd)
// or on an edge; a clipped one is that, cut to the viewport; text is opaque
// cells straight from the font's bits, painted by the reference's painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <raster/graphics.h>
#include "picture_check.h"
#include "png_reader.h"
#include "child_process.h"
#include "reference/frame.h"
#include "reference/text.h"
#include "temp_dir.h"

#ifdef RASTER_EXAMPLE_PROGRAM

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct P {
  int x, y;
};
struct Box {  // inclusive bounds
  int left, top, right, bottom;
  [[nodiscard]] bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Box kScreen{0, 0, kWidth - 1, kHeight - 1};

using reference::Pack;

bool OnSegment(P a, P b, int x, int y) {
  const long cross = long{b.x - a.x} * (y - a.y) - long{b.y - a.y} * (x - a.x);
  return cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
         y <= std::max(a.y, b.y);
}

bool StraightOrDiagonal(P a, P b) { return a.x == b.x || a.y == b.y || std::abs(b.x - a.x) == std::abs(b.y - a.y); }

class Reference {
 public:
  explicit Reference(uint16_t background) : frame_(std::make_unique<graphics::tBuf>()) {
    reference::FillFrame(background, *frame_);
  }

  void Segment(P a, P b, uint16_t colour, const Box& clip = kScreen) {
    EXPECT_TRUE(StraightOrDiagonal(a, b)) << "the reference draws only straight and diagonal segments";
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
      for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
        if (OnSegment(a, b, x, y)) Plot(x, y, colour, clip);
  }

  void Frame(P a, P b, uint16_t colour, const Box& clip = kScreen) {
    Segment(a, {b.x, a.y}, colour, clip);
    Segment({b.x, a.y}, b, colour, clip);
    Segment(b, {a.x, b.y}, colour, clip);
    Segment({a.x, b.y}, a, colour, clip);
  }

  void FilledPolygon(std::span<const P> v, uint16_t colour, const Box& clip = kScreen) {
    for (size_t k = 0; k < v.size(); ++k)
      EXPECT_TRUE(StraightOrDiagonal(v[k], v[(k + 1) % v.size()])) << "edge " << k;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (InsideOrOn(v, x, y)) Plot(x, y, colour, clip);
  }

  // Opaque 8 x 16 cells from the font's rows, column and row from 1, all on
  // the screen.
  void Text(int column, int row, std::string_view s, uint16_t ink, uint16_t paper,
            const std::vector<uint8_t>& font) {
    for (const char c : s) {
      const reference::Glyph glyph(font.data() + 16 * size_t{static_cast<unsigned char>(c)}, 16);
      reference::PaintCell(*frame_, 8 * (column - 1), 16 * (row - 1), glyph, ink, paper);
      ++column;
    }
  }

  void Plot(int x, int y, uint16_t colour, const Box& clip) {
    if (clip.Holds(x, y) && kScreen.Holds(x, y)) (*frame_)[static_cast<size_t>(y)][static_cast<size_t>(x)] = colour;
  }

  [[nodiscard]] RgbImage Picture() const {
    return AsRgb(*frame_);
  }

 private:
  static bool InsideOrOn(std::span<const P> v, int x, int y) {
    bool inside = false;
    for (size_t k = 0; k < v.size(); ++k) {
      const P a = v[k];
      const P b = v[(k + 1) % v.size()];
      if (OnSegment(a, b, x, y)) return true;
      // Crossings of the ray to the right, each edge half-open in y: the edge
      // meets row y at a.x + num / den, compared without division.
      if ((a.y > y) != (b.y > y)) {
        long num = long{b.x - a.x} * (y - a.y);
        long den = b.y - a.y;
        if (den < 0) {
          num = -num;
          den = -den;
        }
        if (long{x - a.x} * den < num) inside = !inside;
      }
    }
    return inside;
  }

  std::unique_ptr<graphics::tBuf> frame_;
};

std::vector<uint8_t> ReadFont() {
  std::ifstream file(RASTER_FONT_FILE, std::ios::binary);
  std::vector<uint8_t> font(4096, 0);
  file.read(reinterpret_cast<char*>(font.data()), static_cast<std::streamsize>(font.size()));
  EXPECT_EQ(file.gcount(), 4096);
  return font;
}

// The example's picture, element by element in the order it draws them.
RgbImage ExpectedPicture() {
  const uint16_t background = Pack(0, 0, 6);
  Reference picture(background);

  // The star and its rectangle, screen coordinates.
  const uint16_t white = Pack(31, 31, 31);
  picture.Segment({70, 150}, {250, 150}, white);
  picture.Segment({160, 60}, {160, 240}, white);
  picture.Segment({70, 60}, {250, 240}, white);
  picture.Segment({70, 240}, {250, 60}, white);
  picture.Frame({60, 50}, {260, 250}, Pack(12, 12, 12));

  // The viewport (360, 50)-(599, 249): the arrow and a diagonal line cut to
  // it, then its frame, all moved by its origin.
  const Box viewport{360, 50, 599, 249};
  const auto moved = [](int x, int y) { return P{x + 360, y + 50}; };
  const std::vector<P> arrow = {moved(-60, 80),  moved(170, 80),  moved(170, -20), moved(290, 100),
                                moved(170, 220), moved(170, 120), moved(-60, 120)};
  picture.FilledPolygon(arrow, Pack(0, 28, 8), viewport);
  picture.Segment(moved(-50, -150), moved(400, 300), Pack(31, 31, 0), viewport);
  picture.Frame(moved(0, 0), moved(239, 199), Pack(0, 24, 31), viewport);

  // Filled shapes, screen coordinates.
  const std::vector<P> octagon = {{90, 280}, {150, 280}, {180, 310}, {180, 370},
                                  {150, 400}, {90, 400}, {60, 370}, {60, 310}};
  picture.FilledPolygon(octagon, Pack(31, 4, 4));
  const std::vector<P> bow_tie = {{220, 290}, {300, 290}, {220, 370}, {300, 370}};
  picture.FilledPolygon(bow_tie, Pack(31, 31, 0));
  const std::vector<P> triangle = {{400, 290}, {480, 370}, {320, 370}};
  picture.FilledPolygon(triangle, Pack(28, 0, 28));
  for (int y = 290; y <= 400; ++y) picture.Segment({520, y}, {590, y}, Pack(31, (y - 290) * 31 / 110, 0));

  // Text, on the background colour.
  const std::vector<uint8_t> font = ReadFont();
  picture.Text(3, 2, "raster: lines, a clipped polygon, filled shapes and text", Pack(31, 31, 0), background, font);
  picture.Text(3, 27, "White is PackColor(31, 31, 31) = 65503, not 65535: green is shifted by 6.", white,
               background, font);
  picture.Text(3, 28, "Press Enter to end.", white, background, font);
  return picture.Picture();
}

TEST(ExampleProgram, ShowsExactlyThePictureItsShapesAndTextMake) {
  TempDir dir;
  std::filesystem::copy_file(RASTER_FONT_FILE, "font.ftb");
  const ProcessResult run = RunProcess(RASTER_EXAMPLE_PROGRAM, HeadlessRun(dir.path(), "\n"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  RgbImage screen;
  ASSERT_TRUE(ReadRgbPng("screen.png", screen));
  EXPECT_TRUE(PictureIs(screen, ExpectedPicture(), "example",
                        "make ExpectedPicture() in tests/example_test.cpp draw what examples/example.cpp draws, "
                        "then run tools/make-pictures for tests/golden/raster-example.png"));
}

}  // namespace

#endif  // RASTER_EXAMPLE_PROGRAM
