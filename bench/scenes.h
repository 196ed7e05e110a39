// What the benchmarks draw, shared by our library, the limits and the peers so
// that every one of them does the same work: the kit's 968 lines as a list
// (the scene the tests check too, reference/scenes.h), the polygon shapes,
// and the families that show how cost grows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "reference/scenes.h"

namespace bench {

inline constexpr int64_t kFramePixels = int64_t{graphics::kScreenWidth} * graphics::kScreenHeight;
inline constexpr size_t kFrameBytes = sizeof(graphics::tBuf);

// The colours of every benchmark: drawing, background and the two text ones.
inline constexpr graphics::tColor kInk = 0xF81F;
inline constexpr graphics::tColor kPaper = 0x1234;
inline constexpr graphics::tColor kTextInk = 0x07C0;
inline constexpr graphics::tColor kTextPaper = 0x001F;

using reference::KitLines;
using reference::Segment;

// The kit's lines wider than high (`steep` false) or the others, in its order.
[[nodiscard]] std::vector<Segment> KitLinesOfHalf(bool steep);
// For each line, a vertical line of as many pixels from the top, at its middle
// column: the same stores, one per row, without walking a slope.
[[nodiscard]] std::vector<Segment> AsColumns(const std::vector<Segment>& lines);
// Pixels of a line drawn whole: max(|dx|, |dy|) + 1.
[[nodiscard]] int64_t LinePixels(const Segment& s);
[[nodiscard]] int64_t TotalPixels(const std::vector<Segment>& lines);

struct Shape {
  std::string name;
  std::vector<graphics::tPoint> vertices;
};

// The FillPoly shapes: the large triangle, the concave shape, the bow tie and
// the 100-point star of radii 230 and 90 centred on the screen.
[[nodiscard]] const std::vector<Shape>& Shapes();
// A regular n-gon of radius 230 centred on the screen.
[[nodiscard]] std::vector<graphics::tPoint> RegularPolygon(int n);
// The rectangle whose fill and outline cover exactly w * h pixels from (0, 0).
[[nodiscard]] std::vector<graphics::tPoint> Rectangle(int w, int h);
// The small shapes whose cost is mostly a call's fixed cost: rectangles of
// 1 x 1, 4 x 3 and 16 x 12 pixels and rhombi of half-diagonal 2 and 8.
[[nodiscard]] const std::vector<Shape>& TinyShapes();
// A comb of n vertices (n >= 5): n - 2 of them zigzag between rows 60 and
// 420 from column 20 to 620, the last two close it along row 460, so every
// row between the two is crossed about n times.
[[nodiscard]] std::vector<graphics::tPoint> Comb(int n);
// The comb's sizes: around 17 crossings a row, where a row's sort changed
// method, and up to 1000 vertices.
inline constexpr int kCombSizes[] = {10, 14, 16, 18, 20, 24, 32, 100, 300, 1000};

// A line of `length` pixels in octant k (0 to 7, counter-clockwise from +x on
// the screen's y-down axes, so octant 0 goes right and slightly down), centred
// on the screen, its minor extent half its major one.
[[nodiscard]] Segment OctantLine(int octant, int length);

// 64 lines of `length` pixels, wider than high (`steep` false) or not, spread
// over the screen in all four directions with minor extents from 0 to 7/8 of
// the major one.
[[nodiscard]] std::vector<Segment> ShortLines(int length, bool steep);
inline constexpr int kShortLineLengths[] = {1, 2, 3, 4, 6, 8, 10, 16, 24, 32, 48, 64};

// Lines with endpoints a million pixels off the screen, all crossing the
// viewport (80, 60)-(559, 419); viewport coordinates.
[[nodiscard]] const std::vector<Segment>& FarClippedLines();
inline constexpr int32_t kClipLeft = 80, kClipTop = 60, kClipRight = 559, kClipBottom = 419;

// The bars, circles, ellipses, text and images that the shape benchmarks
// draw, the same for this library and the peers.
struct Box {
  int32_t x1, y1, x2, y2;
};
// A screen of 16 x 16 tiles, 40 across and 30 down, each 15 x 15 pixels so
// that the tiles' edges show between them.
[[nodiscard]] const std::vector<Box>& SmallBars();
struct Disc {
  int32_t x, y, r;
};
// 300 circles of radius 8, 20 across and 15 down.
[[nodiscard]] const std::vector<Disc>& SmallCircles();
inline constexpr Disc kLargeCircle{320, 240, 230};
// The radii of the circle families, from tiny to the largest: those up to
// 4096 are walked, the larger ones past the radius where the walk used to give
// way to rows computed on their own.
inline constexpr int32_t kCircleRadii[] = {1, 4, 16, 64, 240, 4096, 8192, 65536, 1 << 20, INT32_MAX};
// The circle of radius r whose right end lies at column 520 of the middle row:
// the whole circle for radii below 240, and past that an arc that crosses every
// row of the screen, so that every radius from 240 on has 480 rows to draw.
[[nodiscard]] constexpr Disc AcrossCircle(int32_t r) { return {520 - r, 240, r}; }
// The circle of radius r (240 or more) whose top lies on row 0, its centre on
// column 320: the flat top of the arc, whose rows change their half width the
// most from one to the next, crosses the screen.
[[nodiscard]] constexpr Disc TopCircle(int32_t r) { return {320, r, r}; }
// Circles that draw nothing on the screen: centred on it with a radius of 480
// or more, so that the screen lies inside the disc (the fill covers it whole),
// and one whose bounding box covers the screen's top-left corner while the disc
// stays short of it.
inline constexpr int32_t kAroundRadii[] = {480, 4096, 65536, INT32_MAX};
inline constexpr Disc kBesideCircle{-1000000, -1000000, 1400000};
inline constexpr int32_t kEllipseRx = 310, kEllipseRy = 200;  // centred on the screen
// A screen of the picture the image benchmarks put: 8 x 8 blocks alternately
// of a colour that changes across the screen and of the transparent colour
// F81Fh, so that half of it is skipped when transparent.
[[nodiscard]] const graphics::tImage& ScreenImage();
// A 32 x 32 sprite cut from it, and 300 places for it, 20 across and 15 down.
[[nodiscard]] const graphics::tImage& Sprite();
[[nodiscard]] const std::vector<graphics::tPoint>& SpritePlaces();

// The sprite workloads' sizes: 16 x 16, 64 x 64 and the whole screen, each
// drawn once a call at SpriteCorner, centred on the screen.
struct SpriteSize {
  const char* name;
  int32_t width, height;
};
inline constexpr SpriteSize kSpriteSizes[] = {{"16", 16, 16}, {"64", 64, 64}, {"screen", 640, 480}};
[[nodiscard]] graphics::tPoint SpriteCorner(const SpriteSize& size);
// A picture of that size in colours that change across it, none of them the
// transparent colour, with an Alpha plane of every value from 0 to 255.
[[nodiscard]] const graphics::tImage& BlendSprite(const SpriteSize& size);
[[nodiscard]] const graphics::tImage& BlendPicture(int32_t width, int32_t height);
// The sprite workloads that scale draw a picture of the size from a smaller
// one: half as wide and high (zoom 2), and two thirds (zoom 1.5). The
// rotation turns the picture by 30 degrees about the screen's centre.
struct Zoom {
  const char* name;
  int32_t times, over;  // the source is the picture's size * over / times
};
inline constexpr Zoom kZooms[] = {{"PutSpriteZoom2", 2, 1}, {"PutSpriteZoom1.5", 3, 2}};
inline constexpr double kRotateDegrees = 30.0;
// An 8-bit picture of the size, index (x + 3y) mod 256 at (x, y), index 0
// transparent, and the palette it is drawn through.
[[nodiscard]] const graphics::tImage8& IndexedSprite(const SpriteSize& size);
[[nodiscard]] const graphics::tPalette& SpritePalette();

}  // namespace bench
