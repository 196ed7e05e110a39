// The example program, run headless: its snapshot against a picture computed
// here from the shapes' geometry and the font file alone. Every line and
// polygon edge of the example is horizontal, vertical or diagonal, so its
// pixels are exactly the lattice points on it, whatever the line algorithm;
// a polygon filled with its outline is every lattice point inside it (even-odd)
// or on an edge; a clipped one is that, cut to the viewport; text is opaque
// cells straight from the font's bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapter.h"
#include "display/rgb565.h"
#include "display/snapshot.h"
#include "png_reader.h"
#include "process.h"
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

// r * 2048 + g * 64 + b for channels in 0..31: green sits 6 bits up.
constexpr uint16_t Pack(int r, int g, int b) { return static_cast<uint16_t>(r * 2048 + g * 64 + b); }

bool OnSegment(P a, P b, int x, int y) {
  const long cross = long{b.x - a.x} * (y - a.y) - long{b.y - a.y} * (x - a.x);
  return cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
         y <= std::max(a.y, b.y);
}

bool StraightOrDiagonal(P a, P b) { return a.x == b.x || a.y == b.y || std::abs(b.x - a.x) == std::abs(b.y - a.y); }

class Reference {
 public:
  explicit Reference(uint16_t background) : pixels_(size_t{kWidth} * kHeight, background) {}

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

  // Opaque 8 x 16 cells from the font's rows, column and row from 1.
  void Text(int column, int row, std::string_view s, uint16_t ink, uint16_t paper,
            const std::vector<unsigned char>& font) {
    for (const char c : s) {
      for (int i = 0; i < 16; ++i) {
        const unsigned bits = font[size_t{static_cast<unsigned char>(c)} * 16 + static_cast<size_t>(i)];
        for (int k = 0; k < 8; ++k)
          Plot(8 * (column - 1) + k, 16 * (row - 1) + i, (bits >> (7 - k) & 1) != 0 ? ink : paper, kScreen);
      }
      ++column;
    }
  }

  void Plot(int x, int y, uint16_t colour, const Box& clip) {
    if (clip.Holds(x, y) && kScreen.Holds(x, y)) pixels_[static_cast<size_t>(y * kWidth + x)] = colour;
  }

  [[nodiscard]] const std::vector<uint16_t>& pixels() const { return pixels_; }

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

  std::vector<uint16_t> pixels_;
};

std::vector<unsigned char> ReadFont() {
  std::ifstream file(RASTER_FONT_FILE, std::ios::binary);
  std::vector<unsigned char> font(4096, 0);
  file.read(reinterpret_cast<char*>(font.data()), static_cast<std::streamsize>(font.size()));
  EXPECT_EQ(file.gcount(), 4096);
  return font;
}

// The example's picture, element by element in the order it draws them.
std::vector<uint16_t> ExpectedPicture() {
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
  const std::vector<unsigned char> font = ReadFont();
  picture.Text(3, 2, "raster: lines, a clipped polygon, filled shapes and text", Pack(31, 31, 0), background, font);
  picture.Text(3, 27, "White is PackColor(31, 31, 31) = 65503, not 65535: green is shifted by 6.", white,
               background, font);
  picture.Text(3, 28, "Press Enter to end.", white, background, font);
  return picture.pixels();
}

// The folder the test runner started in (the build's tests folder), where a
// failing comparison leaves its pictures.
const std::filesystem::path kOutputDir = std::filesystem::current_path();

void SavePictures(const std::vector<uint16_t>& expected, const RgbImage& actual) {
  std::vector<uint16_t> diff(expected.size(), 0);
  for (size_t k = 0; k < expected.size(); ++k)
    if (display::Rgb888(expected[k]) != actual.At(static_cast<uint32_t>(k % kWidth), static_cast<uint32_t>(k / kWidth)))
      diff[k] = 0xFFDF;
  const auto write = [](const char* name, const std::vector<uint16_t>& pixels) {
    const std::string path = (kOutputDir / name).string();
    std::string error;
    const std::span<const uint16_t, graphics::kScreenPixels> picture(pixels.data(), pixels.size());
    if (display::WritePng(path, std::as_bytes(picture), error))
      std::cout << "wrote " << path << "\n";
    else
      ADD_FAILURE() << error;
  };
  write("example-expected.png", expected);
  write("example-diff.png", diff);
  std::filesystem::copy_file("screen.png", kOutputDir / "example-actual.png",
                             std::filesystem::copy_options::overwrite_existing);
  std::cout << "wrote " << (kOutputDir / "example-actual.png").string() << "\n";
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
  ASSERT_EQ(screen.width, 640u);
  ASSERT_EQ(screen.height, 480u);
  const std::vector<uint16_t> expected = ExpectedPicture();
  size_t wrong = 0;
  for (uint32_t y = 0; y < 480; ++y)
    for (uint32_t x = 0; x < 640; ++x) {
      const uint32_t want = display::Rgb888(expected[y * 640 + x]);
      if (screen.At(x, y) == want) continue;
      if (++wrong <= 10)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << screen.At(x, y) << ", expected " << want;
    }
  EXPECT_EQ(wrong, 0u);
  if (wrong != 0) SavePictures(expected, screen);
}

}  // namespace

#endif  // RASTER_EXAMPLE_PROGRAM
