/*
 * Builds the lines, polygons and pictures that the benchmarks draw, from fixed formulas without
 * random input, so that repeated runs and different libraries get equal work. The short lists are
 * made anew and returned by value. The shared scenes are built by the first call into
 * function-local statics and returned by const reference, so a benchmark registered early can
 * still refer to them when it runs, and the first caller pays for the building. LinePixels and
 * TotalPixels turn line lists into the pixel counts that the rates are computed from.
 */
#include "bench/scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>
#include <utility>

namespace bench {

namespace g = graphics;

// Ties go to the steep half: a 45-degree line or a single point has |dx| equal to |dy|. Every kit
// line therefore lands in exactly one half.
std::vector<Segment> KitLinesOfHalf(bool steep) {
  std::vector<Segment> half;
  for (const Segment& s : KitLines())
    if ((std::abs(s.x2 - s.x1) <= std::abs(s.y2 - s.y1)) == steep) half.push_back(s);
  return half;
}

std::vector<Segment> AsColumns(const std::vector<Segment>& lines) {
  std::vector<Segment> columns;
  for (const Segment& s : lines) {
    const int32_t x = (s.x1 + s.x2) / 2;
    // Both ends are drawn, so the last row is the count less one: a line of 100 pixels becomes
    // rows 0 to 99.
    columns.push_back({x, 0, x, static_cast<int32_t>(LinePixels(s)) - 1});
  }
  return columns;
}

int64_t LinePixels(const Segment& s) {
  // Widened to 64 bits before subtracting, so that far-apart ends cannot overflow. A line whose
  // ends coincide counts as 1.
  return std::max(std::abs(int64_t{s.x2} - s.x1), std::abs(int64_t{s.y2} - s.y1)) + 1;
}

int64_t TotalPixels(const std::vector<Segment>& lines) {
  int64_t total = 0;
  for (const Segment& s : lines) total += LinePixels(s);
  return total;
}

namespace {

// Rounds to the nearest pixel. The caller keeps the coordinates within 16 bits, as the casts do
// not check.
g::tPoint Point(double x, double y) {
  return {static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y))};
}

// Vertex k of count around the screen's centre, starting at the top, radius
// radius(k).
template <class Radius>
std::vector<g::tPoint> Around(int count, Radius radius) {
  std::vector<g::tPoint> p;
  for (int k = 0; k < count; ++k) {
    // The quarter turn taken off puts vertex 0 at the top, since y grows downwards. Four vertices
    // of radius 230 come out as (320, 10), (550, 240), (320, 470), (90, 240).
    const double angle = 2 * std::numbers::pi * k / count - std::numbers::pi / 2;
    const double r = radius(k);
    p.push_back(Point(320 + r * std::cos(angle), 240 + r * std::sin(angle)));
  }
  return p;
}

}  // namespace

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"Triangle", {{10, 10}, {630, 240}, {100, 470}}},
      {"Concave", {{0, 0}, {320, 100}, {639, 0}, {639, 479}, {0, 479}}},
      {"BowTie", {{100, 100}, {540, 100}, {100, 440}, {540, 440}}},
      // 100 tips: 200 vertices, alternately on the outer and the inner circle.
      {"Star", Around(200, [](int k) { return k % 2 == 0 ? 230.0 : 90.0; })},
  };
  return shapes;
}

std::vector<g::tPoint> RegularPolygon(int n) {
  return Around(n, [](int) { return 230.0; });
}

std::vector<g::tPoint> Rectangle(int w, int h) {
  // Polygon corners are inclusive, hence the minus one: 4 x 3 pixels give corners (0, 0) and (3,
  // 2), and 1 x 1 puts all four vertices on one point.
  const auto r = static_cast<int16_t>(w - 1), b = static_cast<int16_t>(h - 1);
  return {{0, 0}, {r, 0}, {r, b}, {0, b}};
}

const std::vector<Shape>& TinyShapes() {
  static const std::vector<Shape> shapes = [] {
    std::vector<Shape> s;
    for (auto [w, h] : {std::pair{1, 1}, {4, 3}, {16, 12}})
      s.push_back({"Rect" + std::to_string(w) + "x" + std::to_string(h), Rectangle(w, h)});
    for (int r : {2, 8}) {
      const auto h = static_cast<int16_t>(r), d = static_cast<int16_t>(2 * r);
      s.push_back({"Rhombus" + std::to_string(r), {{h, 0}, {d, h}, {h, d}, {0, h}}});
    }
    return s;
  }();
  return shapes;
}

std::vector<g::tPoint> Comb(int n) {
  std::vector<g::tPoint> p;
  // The teeth share 600 columns in teeth - 1 steps, so fewer than two would divide by zero. With n
  // = 10, eight teeth stand at columns 20, 106, 191 and so on to 620.
  const int teeth = n - 2;
  for (int k = 0; k < teeth; ++k)
    p.push_back(Point(20 + 600.0 * k / (teeth - 1), k % 2 == 0 ? 60 : 420));
  p.push_back({620, 460});
  p.push_back({20, 460});
  return p;
}

std::vector<Segment> ShortLines(int length, bool steep) {
  std::vector<Segment> lines;
  const int major = length - 1;
  for (int k = 0; k < 64; ++k) {
    // The factor 5k mod 8 runs through 0, 5, 2, 7, 4, 1, 6, 3, so neighbouring lines differ in
    // slope. Multiplying first keeps the precision: for 64 pixels and k = 1, 63 * 5 / 8 is 39.
    const int minor = major * ((5 * k) % 8) / 8;
    const int major_sign = k % 2 == 0 ? 1 : -1, minor_sign = k % 4 < 2 ? 1 : -1;
    const int dx = steep ? minor_sign * minor : major_sign * major;
    const int dy = steep ? major_sign * major : minor_sign * minor;
    // Centred on a grid of 8 x 8 points that keeps lines of up to 64 pixels
    // on the screen.
    const int cx = 40 + (k % 8) * 80, cy = 40 + (k / 8) * 57;
    // The end is the start plus the whole dx and dy, not the centre plus half, so an odd extent
    // loses no pixel to the division.
    lines.push_back({cx - dx / 2, cy - dy / 2, cx - dx / 2 + dx, cy - dy / 2 + dy});
  }
  return lines;
}

Segment OctantLine(int octant, int length) {
  // Direction signs and the major axis of each octant, counter-clockwise.
  struct Direction {
    int sx, sy;
    bool x_major;
  };
  static constexpr Direction kOctants[8] = {{1, 1, true},   {1, 1, false},   {-1, 1, false}, {-1, 1, true},
                                            {-1, -1, true}, {-1, -1, false}, {1, -1, false}, {1, -1, true}};
  // The mask wraps any octant number into the table, so 8 means 0 again.
  const Direction d = kOctants[octant & 7];
  const int major = length - 1, minor = major / 2;
  const int dx = d.sx * (d.x_major ? major : minor), dy = d.sy * (d.x_major ? minor : major);
  // Centred: the start as far from one edge as the end from the other.
  const int x1 = (639 - dx) / 2, y1 = (479 - dy) / 2;
  // For octant 0 and 101 pixels, dx is 100 and dy 50, giving (269, 214) to (369, 264).
  return {x1, y1, x1 + dx, y1 + dy};
}

const std::vector<Segment>& FarClippedLines() {
  static const std::vector<Segment> lines = [] {
    std::vector<Segment> l;
    constexpr double kFar = 1e6;
    for (int i = 0; i < 256; ++i) {
      // Half a turn is enough, because each line runs both ways from its centre.
      const double angle = std::numbers::pi * i / 256;
      // The centres stay within 30 columns and 20 rows of (240, 180), the middle of the 480 x 360
      // viewport, so each line crosses it whatever its angle.
      const double cx = 240 + (i % 7) * 10 - 30, cy = 180 + (i % 5) * 10 - 20;
      const double ux = std::cos(angle) * kFar, uy = std::sin(angle) * kFar;
      l.push_back({static_cast<int32_t>(std::lround(cx - ux)), static_cast<int32_t>(std::lround(cy - uy)),
                   static_cast<int32_t>(std::lround(cx + ux)), static_cast<int32_t>(std::lround(cy + uy))});
    }
    return l;
  }();
  return lines;
}

const std::vector<Box>& SmallBars() {
  static const std::vector<Box> bars = [] {
    std::vector<Box> b;
    for (int32_t y = 0; y < 480; y += 16)
      for (int32_t x = 0; x < 640; x += 16) b.push_back({x, y, x + 14, y + 14});
    return b;
  }();
  return bars;
}

const std::vector<Disc>& SmallCircles() {
  static const std::vector<Disc> discs = [] {
    std::vector<Disc> d;
    for (int32_t y = 16; y < 480; y += 32)
      for (int32_t x = 16; x < 640; x += 32) d.push_back({x, y, 8});
    return d;
  }();
  return discs;
}

const g::tImage& ScreenImage() {
  static const g::tImage image = [] {
    g::tImage i;
    i.Width = g::kScreenWidth;
    i.Height = g::kScreenHeight;
    for (int32_t y = 0; y < i.Height; ++y)
      for (int32_t x = 0; x < i.Width; ++x)
        i.Pixels.push_back((x / 8 + y / 8) % 2 == 0 ? g::kDefaultTransparent
                                                    : g::PackColor(x * 31 / 639, y * 31 / 479, 16));
    return i;
  }();
  return image;
}

const g::tImage& Sprite() {
  static const g::tImage sprite = [] {
    g::tImage s;
    s.Width = s.Height = 32;
    // Cut from column 200, row 100. Column 200 is a block edge, so each sprite row holds two
    // transparent blocks and two coloured ones.
    for (size_t y = 0; y < 32; ++y)
      for (size_t x = 0; x < 32; ++x) s.Pixels.push_back(ScreenImage().Pixels[(y + 100) * 640 + x + 200]);
    return s;
  }();
  return sprite;
}

const std::vector<g::tPoint>& SpritePlaces() {
  static const std::vector<g::tPoint> places = [] {
    std::vector<g::tPoint> p;
    // Steps of 32 tile the 640 x 480 screen without gaps or overlap.
    for (int16_t y = 0; y < 15; ++y)
      for (int16_t x = 0; x < 20; ++x) p.push_back({static_cast<int16_t>(x * 32), static_cast<int16_t>(y * 32)});
    return p;
  }();
  return places;
}

g::tPoint SpriteCorner(const SpriteSize& size) {
  return g::Vertex((g::kScreenWidth - size.width) / 2, (g::kScreenHeight - size.height) / 2);
}

const g::tImage& BlendPicture(int32_t width, int32_t height) {
  // Pictures are kept by size. A map's elements do not move when others are added, so references
  // handed out earlier stay valid.
  static std::map<std::pair<int32_t, int32_t>, g::tImage> made;
  g::tImage& image = made[{width, height}];
  if (image.Pixels.empty()) {
    image.Width = width;
    image.Height = height;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const auto colour = g::NearestColor(x * 255 / width, 128, y * 255 / height);
        // A colour that happens to equal the transparent one has a single bit flipped, so that no
        // pixel is skipped for its colour.
        image.Pixels.push_back(colour == g::kDefaultTransparent ? colour ^ 0x20 : colour);
        image.Alpha.push_back(static_cast<uint8_t>(x * 7 + y * 13));
      }
  }
  return image;
}

const g::tImage& BlendSprite(const SpriteSize& size) { return BlendPicture(size.width, size.height); }

const g::tImage8& IndexedSprite(const SpriteSize& size) {
  // Keyed by the name alone: two sizes with the same name would share the picture made first.
  static std::map<std::string, g::tImage8> made;
  g::tImage8& image = made[size.name];
  if (image.Pixels.empty()) {
    image.Width = size.width;
    image.Height = size.height;
    for (int32_t y = 0; y < size.height; ++y)
      for (int32_t x = 0; x < size.width; ++x) image.Pixels.push_back(static_cast<uint8_t>(x + 3 * y));
  }
  return image;
}

const g::tPalette& SpritePalette() {
  static const g::tPalette palette = [] {
    g::tPalette p;
    // Entry 0 asks for (0, 255, 128) and entry 255 for (255, 0, 128), so neighbouring indices give
    // close colours.
    for (size_t i = 0; i < p.size(); ++i) p[i] = g::NearestColor(static_cast<int32_t>(i), 255 - static_cast<int32_t>(i), 128);
    return p;
  }();
  return palette;
}

}  // namespace bench
