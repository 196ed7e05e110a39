// The fuzzer's input format: a byte string read as a sequence of calls of the
// graphics unit with their arguments. Every byte string is a sequence; bytes
// missing at the end read as 0. Calls, the builder below, writes the same
// format, so tests and the seed corpus spell their sequences as code.
//
//   call      one byte b: operation b % 25 among the first 25 (Op), or, when
//             b is FFh, a second byte c: operation c % 41 among the other 41,
//             the five that redraw the whole frame or screen and then the
//             bars, ellipses, text at any pixel, images, images' opacity,
//             sprites, tile maps, palette images, scaled text and text in
//             fonts of other heights
//   integer   a tag byte, then its payload, little-endian:
//               tag % 4 = 0   1 byte, a signed 8-bit value
//               tag % 4 = 1   2 bytes, a signed 16-bit value
//               tag % 4 = 2   4 bytes, a signed 32-bit value
//               tag % 4 = 3   nothing: kSpecialValues[tag / 4 % 32]
//   text      an integer n, then n % (kMaxText + 1) bytes (n taken as unsigned)
//   shape     a kind byte, then by kind % 3, with count % (kMaxVertices + 1):
//               0  list   count, then count vertices (x and y integers)
//               1  star   count, centre x, centre y, outer and inner radius
//               2  walk   count, start x, start y, step, seed
//             vertex coordinates are cut to the 16-bit range
//   image     MakeImage's five integers, as its builder method says; MakeAlpha's
//             two
//   sprite    nine integers, tSprite's fields in order (Turn and Mode taken
//             modulo 256)
//   angle     an integer a: a / 64 degrees, NaN for INT32_MIN, infinity for
//             INT32_MAX
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <raster/core.h>

namespace fuzz {

// The calls that redraw the whole frame or screen come after the first 25:
// they are costly, so the format spends a byte more on them and the fuzzer
// makes them rarely. The later additions follow them behind the same prefix,
// so that every input written before them still spells the same calls.
enum class Op : uint8_t {
  kSetColor, kSetBkColor, kSetViewport, kDrawPutPixel, kGetPixel, kDrawHLine, kDrawVLine, kDrawLine, kLine,
  kRectangle, kDrawPoly, kDrawDrawPoly, kGotoXY, kTextColor, kTextBackground, kPutChar, kWriteS, kWriteI,
  kWriteSF, kWriteIF, kCloseGraph, kSetBank, kSetGlyph, kFillPoly, kDrawFillPoly,
  kClearDevice, kResetDefaults, kOutputToScreen, kClearScreen, kInitGraph,
  kBar, kDrawBar, kCircle, kDrawCircle, kFillCircle, kDrawFillCircle, kEllipse, kDrawEllipse, kFillEllipse,
  kDrawFillEllipse, kOutTextXY, kDrawOutTextXY, kMakeImage, kGetImage, kDrawGetImage, kPutImage, kDrawPutImage,
  kMakeAlpha, kPutImageAlpha, kDrawPutImageAlpha, kPutSprite, kDrawPutSprite, kRotateSprite, kDrawRotateSprite,
  kMakeTileMap, kPutTileMap, kDrawPutTileMap, kMakeImage8, kMakePalette, kPutImage8, kDrawPutImage8,
  kOutTextXYScaled, kDrawOutTextXYScaled, kMakeFont, kOutTextXYFont, kDrawOutTextXYFont,
  kCount
};
inline constexpr int kFrameOps = static_cast<int>(Op::kClearDevice);  // the calls before the costly ones
inline constexpr int kCostlyOps = static_cast<int>(Op::kCount) - kFrameOps;  // the calls behind the prefix
inline constexpr uint8_t kCostlyPrefix = 0xFF;

inline constexpr size_t kMaxText = 1023;
inline constexpr size_t kMaxVertices = 4000;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 19;  // a made image's, the screen's and more

// Values near the limits of the screen, the text grid, 16 and 32 bits.
inline constexpr std::array<int32_t, 32> kSpecialValues = {
    0,      1,      -1,     2,     479,   480,   639,     640,     80,          81,         30,
    31,     255,    256,    127,   128,   32767, -32768,  32768,   -32769,      65535,      65536,
    -640,   -480,   1000,   1001,  2400,  -2400, std::numeric_limits<int32_t>::max(),
    std::numeric_limits<int32_t>::min(),  std::numeric_limits<int32_t>::max() - 639,
    std::numeric_limits<int32_t>::min() + 1};

[[nodiscard]] inline int16_t CutTo16(int64_t v) noexcept {
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

// A polygon's vertices and how the builder writes them.
struct Shape {
  enum class Kind : uint8_t { kList, kStar, kWalk } kind = Kind::kList;
  std::vector<graphics::tPoint> list;  // kList
  std::array<int32_t, 5> params{};     // kStar, kWalk: count and four more

  static Shape List(std::vector<graphics::tPoint> vertices) { return {Kind::kList, std::move(vertices), {}}; }
  // count vertices around (cx, cy), alternately at the outer and inner radius.
  static Shape Star(int32_t count, int32_t cx, int32_t cy, int32_t outer, int32_t inner) {
    return {Kind::kStar, {}, {count, cx, cy, outer, inner}};
  }
  // count vertices from (x, y), each a pseudo-random step of at most |step| in x and y away.
  static Shape Walk(int32_t count, int32_t x, int32_t y, int32_t step, int32_t seed) {
    return {Kind::kWalk, {}, {count, x, y, step, seed}};
  }

  [[nodiscard]] std::vector<graphics::tPoint> Vertices() const {
    if (kind == Kind::kList) return list;
    const size_t count = static_cast<uint32_t>(params[0]) % (kMaxVertices + 1);
    std::vector<graphics::tPoint> vertices(count);
    if (kind == Kind::kStar) {
      for (size_t k = 0; k < count; ++k) {
        const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(k) / static_cast<double>(count);
        const double radius = k % 2 == 0 ? params[3] : params[4];
        vertices[k] = {CutTo16(params[1] + std::llround(radius * std::cos(angle))),
                       CutTo16(params[2] + std::llround(radius * std::sin(angle)))};
      }
      return vertices;
    }
    const int64_t reach = std::min<int64_t>(std::abs(int64_t{params[3]}), 65535);
    uint32_t state = static_cast<uint32_t>(params[4]) | 1u;
    const auto next = [&state, reach] {  // xorshift32, then a step in -reach .. reach
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return static_cast<int64_t>(state % static_cast<uint32_t>(2 * reach + 1)) - reach;
    };
    int64_t x = params[1], y = params[2];
    for (graphics::tPoint& v : vertices) {
      x = CutTo16(x + next());
      y = CutTo16(y + next());
      v = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    return vertices;
  }
};

// The image that MakeImage(width, height, shortfall, seed, transparent) makes:
// Width and Height as given, Transparent the low 16 bits of transparent, and,
// for a size of at most kMaxImagePixels, its Width * Height words less
// shortfall % 3 (valid only for 0); for any other size shortfall % 4096
// words. The words come from xorshift32 from seed, a quarter of them the
// transparent colour.
[[nodiscard]] inline graphics::tImage MadeImage(int32_t width, int32_t height, int32_t shortfall, int32_t seed,
                                                int32_t transparent) {
  graphics::tImage image;
  image.Width = width;
  image.Height = height;
  image.Transparent = static_cast<graphics::tColor>(transparent);
  const int64_t area = int64_t{width} * height;
  const auto less = static_cast<uint32_t>(shortfall);
  const bool sized = width >= 0 && height >= 0 && area <= kMaxImagePixels;
  image.Pixels.resize(sized ? static_cast<size_t>(std::max<int64_t>(area - less % 3, 0)) : less % 4096);
  uint32_t state = static_cast<uint32_t>(seed) | 1u;
  for (graphics::tColor& p : image.Pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    p = state % 4 == 0 ? image.Transparent : static_cast<graphics::tColor>(state >> 8);
  }
  return image;
}

// The Alpha that MakeAlpha(shortfall, seed) gives image: for a valid image
// with pixels, Width * Height values less shortfall % 3 (valid only for 0),
// from xorshift32 from seed, a quarter of them 0 and a quarter 255; for any
// other image, none.
inline void MadeAlpha(graphics::tImage& image, int32_t shortfall, int32_t seed) {
  image.Alpha.clear();
  const int64_t area = int64_t{image.Width} * image.Height;
  if (image.Width < 0 || image.Height < 0 || area > kMaxImagePixels || static_cast<uint64_t>(area) > image.Pixels.size())
    return;
  image.Alpha.resize(static_cast<size_t>(std::max<int64_t>(area - static_cast<uint32_t>(shortfall) % 3, 0)));
  uint32_t state = static_cast<uint32_t>(seed) | 1u;
  for (uint8_t& a : image.Alpha) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    a = state % 4 == 0 ? uint8_t{0} : state % 4 == 1 ? uint8_t{255} : static_cast<uint8_t>(state >> 8);
  }
}

// The map that MakeTileMap(columns, rows, tile_width, tile_height,
// shortfall, seed) makes: its four sizes as given, and for a grid of at most
// 65,536 cells (none negative) Columns * Rows numbers less shortfall % 3
// (valid only for 0), for any other grid shortfall % 64 numbers; each number
// from xorshift32 from seed, in -2 .. 61, so that some name no tile.
[[nodiscard]] inline graphics::tTileMap MadeTileMap(int32_t columns, int32_t rows, int32_t tile_width,
                                                    int32_t tile_height, int32_t shortfall, int32_t seed) {
  graphics::tTileMap map;
  map.Columns = columns;
  map.Rows = rows;
  map.TileWidth = tile_width;
  map.TileHeight = tile_height;
  const int64_t cells = int64_t{columns} * rows;
  const auto less = static_cast<uint32_t>(shortfall);
  const bool sized = columns >= 0 && rows >= 0 && cells <= 65536;
  map.Tiles.resize(sized ? static_cast<size_t>(std::max<int64_t>(cells - less % 3, 0)) : less % 64);
  uint32_t state = static_cast<uint32_t>(seed) | 1u;
  for (int32_t& k : map.Tiles) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    k = static_cast<int32_t>(state % 64) - 2;
  }
  return map;
}

// The 8-bit image that MakeImage8(width, height, shortfall, seed,
// transparent) makes, as MadeImage makes its image: indices from xorshift32,
// a quarter of them the transparent index (its low 8 bits).
[[nodiscard]] inline graphics::tImage8 MadeImage8(int32_t width, int32_t height, int32_t shortfall, int32_t seed,
                                                  int32_t transparent) {
  const graphics::tImage words = MadeImage(width, height, shortfall, seed, transparent & 0xFF);
  graphics::tImage8 image;
  image.Width = width;
  image.Height = height;
  image.Transparent = static_cast<uint8_t>(transparent);
  for (const graphics::tColor p : words.Pixels) image.Pixels.push_back(static_cast<uint8_t>(p));
  return image;
}

// The palette that MakePalette(seed) makes: 256 words from xorshift32.
[[nodiscard]] inline graphics::tPalette MadePalette(int32_t seed) {
  graphics::tPalette palette;
  uint32_t state = static_cast<uint32_t>(seed) | 1u;
  for (graphics::tColor& c : palette) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<graphics::tColor>(state >> 8);
  }
  return palette;
}

// The font that MakeFont(height, shortfall, seed) makes: Height height and,
// for a height of 0 to kMaxFontHeight + 1, 256 * height rows from
// xorshift32, shortfall % 2 of them missing at the end; no rows for any other
// height.
[[nodiscard]] inline graphics::tFont MadeFont(int32_t height, int32_t shortfall, int32_t seed) {
  graphics::tFont font{height, {}};
  if (height < 0 || height > graphics::kMaxFontHeight + 1) return font;
  font.Rows.resize(256 * static_cast<size_t>(height));
  if (!font.Rows.empty() && shortfall % 2 != 0) font.Rows.pop_back();
  uint32_t state = static_cast<uint32_t>(seed) | 1u;
  for (uint8_t& row : font.Rows) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    row = static_cast<uint8_t>(state >> 8);
  }
  return font;
}

// The angle an integer stands for, as the format says.
[[nodiscard]] inline double AngleOf(int32_t a) noexcept {
  if (a == std::numeric_limits<int32_t>::min()) return std::numeric_limits<double>::quiet_NaN();
  if (a == std::numeric_limits<int32_t>::max()) return std::numeric_limits<double>::infinity();
  return a / 64.0;
}

// Reads calls and their arguments from the fuzzer's bytes.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) noexcept : data_(data) {}

  [[nodiscard]] bool AtEnd() const noexcept { return next_ >= data_.size(); }

  [[nodiscard]] uint8_t Byte() noexcept { return next_ < data_.size() ? data_[next_++] : uint8_t{0}; }

  [[nodiscard]] Op Call() noexcept {
    const uint8_t b = Byte();
    return static_cast<Op>(b != kCostlyPrefix ? b % kFrameOps : kFrameOps + Byte() % kCostlyOps);
  }

  [[nodiscard]] int32_t Int() noexcept {
    const uint8_t tag = Byte();
    switch (tag % 4) {
      case 0:
        return static_cast<int8_t>(Byte());
      case 1:
        return static_cast<int16_t>(Little(2));
      case 2:
        return static_cast<int32_t>(Little(4));
      default:
        return kSpecialValues[tag / 4u % kSpecialValues.size()];
    }
  }

  [[nodiscard]] std::string Text() {
    const size_t length = static_cast<uint32_t>(Int()) % (kMaxText + 1);
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(Byte());
    return text;
  }

  [[nodiscard]] graphics::tSprite ReadSprite() noexcept {
    graphics::tSprite sprite;
    sprite.Left = Int();
    sprite.Top = Int();
    sprite.Width = Int();
    sprite.Height = Int();
    sprite.Turn = static_cast<graphics::tTurn>(static_cast<uint8_t>(Int()));
    sprite.ScaledWidth = Int();
    sprite.ScaledHeight = Int();
    sprite.Mode = static_cast<graphics::tPutMode>(static_cast<uint8_t>(Int()));
    sprite.Alpha = Int();
    return sprite;
  }

  [[nodiscard]] Shape ReadShape() {
    Shape shape;
    shape.kind = static_cast<Shape::Kind>(Byte() % 3);
    if (shape.kind != Shape::Kind::kList) {
      for (int32_t& p : shape.params) p = Int();
      return shape;
    }
    shape.list.resize(static_cast<uint32_t>(Int()) % (kMaxVertices + 1));
    for (graphics::tPoint& v : shape.list) {
      v.x = static_cast<int16_t>(Int());
      v.y = static_cast<int16_t>(Int());
    }
    return shape;
  }

 private:
  uint32_t Little(int bytes) noexcept {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= uint32_t{Byte()} << (8 * k);
    return v;
  }

  std::span<const uint8_t> data_;
  size_t next_ = 0;
};

// Writes a call sequence in the input format, one method per operation.
class Calls {
 public:
  Calls& SetColor(int32_t r, int32_t g, int32_t b) { return Put(Op::kSetColor).Int(r).Int(g).Int(b); }
  Calls& SetBkColor(int32_t r, int32_t g, int32_t b) { return Put(Op::kSetBkColor).Int(r).Int(g).Int(b); }
  Calls& SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return Four(Op::kSetViewport, x1, y1, x2, y2); }
  Calls& ClearDevice() { return Put(Op::kClearDevice); }
  Calls& DrawPutPixel(int32_t x, int32_t y) { return Put(Op::kDrawPutPixel).Int(x).Int(y); }
  Calls& GetPixel(int32_t x, int32_t y) { return Put(Op::kGetPixel).Int(x).Int(y); }
  Calls& DrawHLine(int32_t y, int32_t x1, int32_t x2) { return Put(Op::kDrawHLine).Int(y).Int(x1).Int(x2); }
  Calls& DrawVLine(int32_t x, int32_t y1, int32_t y2) { return Put(Op::kDrawVLine).Int(x).Int(y1).Int(y2); }
  Calls& DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return Four(Op::kDrawLine, x1, y1, x2, y2); }
  Calls& Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return Four(Op::kLine, x1, y1, x2, y2); }
  Calls& Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return Four(Op::kRectangle, x1, y1, x2, y2); }
  Calls& DrawPoly(int32_t n, const Shape& shape) { return Put(Op::kDrawPoly).Int(n).PutShape(shape); }
  Calls& DrawDrawPoly(int32_t n, const Shape& shape) { return Put(Op::kDrawDrawPoly).Int(n).PutShape(shape); }
  // The fills take a 16-bit count: n is cut to its low 16 bits.
  Calls& FillPoly(int32_t n, const Shape& shape) { return Put(Op::kFillPoly).Int(n).PutShape(shape); }
  Calls& DrawFillPoly(int32_t n, const Shape& shape) { return Put(Op::kDrawFillPoly).Int(n).PutShape(shape); }
  Calls& GotoXY(int32_t x, int32_t y) { return Put(Op::kGotoXY).Int(x).Int(y); }
  Calls& TextColor(int32_t r, int32_t g, int32_t b) { return Put(Op::kTextColor).Int(r).Int(g).Int(b); }
  Calls& TextBackground(int32_t r, int32_t g, int32_t b) { return Put(Op::kTextBackground).Int(r).Int(g).Int(b); }
  // PutChar of the character with this code, taken modulo 256.
  Calls& PutChar(int32_t code) { return Put(Op::kPutChar).Int(code); }
  Calls& WriteS(std::string_view s) { return Put(Op::kWriteS).Text(s); }
  Calls& WriteI(int32_t n) { return Put(Op::kWriteI).Int(n); }
  Calls& WriteSF(std::string_view s, int32_t w) { return Put(Op::kWriteSF).Text(s).Int(w); }
  Calls& WriteIF(int32_t n, int32_t w) { return Put(Op::kWriteIF).Int(n).Int(w); }
  Calls& OutputToScreen() { return Put(Op::kOutputToScreen); }
  Calls& ClearScreen() { return Put(Op::kClearScreen); }
  Calls& InitGraph() { return Put(Op::kInitGraph); }
  Calls& CloseGraph() { return Put(Op::kCloseGraph); }
  Calls& SetBank(int32_t bank) { return Put(Op::kSetBank).Int(bank); }
  // TextMassiv[code][row % 16] := bits; code is taken modulo 256.
  Calls& SetGlyph(int32_t code, int32_t row, int32_t bits) { return Put(Op::kSetGlyph).Int(code).Int(row).Int(bits); }
  Calls& ResetDefaults() { return Put(Op::kResetDefaults); }
  Calls& Bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return Four(Op::kBar, x1, y1, x2, y2); }
  Calls& DrawBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return Four(Op::kDrawBar, x1, y1, x2, y2); }
  Calls& Circle(int32_t x, int32_t y, int32_t r) { return Put(Op::kCircle).Int(x).Int(y).Int(r); }
  Calls& DrawCircle(int32_t x, int32_t y, int32_t r) { return Put(Op::kDrawCircle).Int(x).Int(y).Int(r); }
  Calls& FillCircle(int32_t x, int32_t y, int32_t r) { return Put(Op::kFillCircle).Int(x).Int(y).Int(r); }
  Calls& DrawFillCircle(int32_t x, int32_t y, int32_t r) { return Put(Op::kDrawFillCircle).Int(x).Int(y).Int(r); }
  Calls& Ellipse(int32_t x, int32_t y, int32_t rx, int32_t ry) { return Four(Op::kEllipse, x, y, rx, ry); }
  Calls& DrawEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) { return Four(Op::kDrawEllipse, x, y, rx, ry); }
  Calls& FillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) { return Four(Op::kFillEllipse, x, y, rx, ry); }
  Calls& DrawFillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry) {
    return Four(Op::kDrawFillEllipse, x, y, rx, ry);
  }
  Calls& OutTextXY(int32_t x, int32_t y, std::string_view s) { return Put(Op::kOutTextXY).Int(x).Int(y).Text(s); }
  Calls& DrawOutTextXY(int32_t x, int32_t y, std::string_view s) {
    return Put(Op::kDrawOutTextXY).Int(x).Int(y).Text(s);
  }
  // The image that the image calls use := MadeImage(...).
  Calls& MakeImage(int32_t width, int32_t height, int32_t shortfall, int32_t seed, int32_t transparent) {
    return Four(Op::kMakeImage, width, height, shortfall, seed).Int(transparent);
  }
  Calls& GetImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return Four(Op::kGetImage, x1, y1, x2, y2); }
  Calls& DrawGetImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Four(Op::kDrawGetImage, x1, y1, x2, y2);
  }
  // The mode is taken modulo 256, modes outside tPutMode included.
  Calls& PutImage(int32_t x, int32_t y, int32_t mode) { return Put(Op::kPutImage).Int(x).Int(y).Int(mode); }
  Calls& DrawPutImage(int32_t x, int32_t y, int32_t mode) { return Put(Op::kDrawPutImage).Int(x).Int(y).Int(mode); }
  // The image's Alpha := as MadeAlpha(image, shortfall, seed) makes it.
  Calls& MakeAlpha(int32_t shortfall, int32_t seed) { return Put(Op::kMakeAlpha).Int(shortfall).Int(seed); }
  // PutImage and DrawPutImage with the call's alpha, any 32-bit value.
  Calls& PutImageAlpha(int32_t x, int32_t y, int32_t mode, int32_t alpha) {
    return Four(Op::kPutImageAlpha, x, y, mode, alpha);
  }
  Calls& DrawPutImageAlpha(int32_t x, int32_t y, int32_t mode, int32_t alpha) {
    return Four(Op::kDrawPutImageAlpha, x, y, mode, alpha);
  }

  // PutSprite and DrawPutSprite of the image; RotateSprite and
  // DrawRotateSprite by AngleOf(angle).
  Calls& PutSprite(int32_t x, int32_t y, const graphics::tSprite& sprite) {
    return Put(Op::kPutSprite).Int(x).Int(y).PutSpriteFields(sprite);
  }
  Calls& DrawPutSprite(int32_t x, int32_t y, const graphics::tSprite& sprite) {
    return Put(Op::kDrawPutSprite).Int(x).Int(y).PutSpriteFields(sprite);
  }
  Calls& RotateSprite(int32_t cx, int32_t cy, const graphics::tSprite& sprite, int32_t angle) {
    return Put(Op::kRotateSprite).Int(cx).Int(cy).PutSpriteFields(sprite).Int(angle);
  }
  Calls& DrawRotateSprite(int32_t cx, int32_t cy, const graphics::tSprite& sprite, int32_t angle) {
    return Put(Op::kDrawRotateSprite).Int(cx).Int(cy).PutSpriteFields(sprite).Int(angle);
  }

  // The map of the tile map calls := MadeTileMap(...); the image is their sheet.
  Calls& MakeTileMap(int32_t columns, int32_t rows, int32_t tile_width, int32_t tile_height, int32_t shortfall,
                     int32_t seed) {
    return Four(Op::kMakeTileMap, columns, rows, tile_width, tile_height).Int(shortfall).Int(seed);
  }
  Calls& PutTileMap(int32_t x, int32_t y, int32_t mode, int32_t alpha) { return Four(Op::kPutTileMap, x, y, mode, alpha); }
  Calls& DrawPutTileMap(int32_t x, int32_t y, int32_t mode, int32_t alpha) {
    return Four(Op::kDrawPutTileMap, x, y, mode, alpha);
  }

  // The 8-bit image and the palette of the palette image calls.
  Calls& MakeImage8(int32_t width, int32_t height, int32_t shortfall, int32_t seed, int32_t transparent) {
    return Four(Op::kMakeImage8, width, height, shortfall, seed).Int(transparent);
  }
  Calls& MakePalette(int32_t seed) { return Put(Op::kMakePalette).Int(seed); }
  Calls& PutImage8(int32_t x, int32_t y, int32_t mode, int32_t alpha) { return Four(Op::kPutImage8, x, y, mode, alpha); }
  Calls& DrawPutImage8(int32_t x, int32_t y, int32_t mode, int32_t alpha) {
    return Four(Op::kDrawPutImage8, x, y, mode, alpha);
  }

  // OutTextXY and DrawOutTextXY at a scale.
  Calls& OutTextXYScaled(int32_t x, int32_t y, std::string_view s, int32_t scale) {
    return Put(Op::kOutTextXYScaled).Int(x).Int(y).Text(s).Int(scale);
  }
  Calls& DrawOutTextXYScaled(int32_t x, int32_t y, std::string_view s, int32_t scale) {
    return Put(Op::kDrawOutTextXYScaled).Int(x).Int(y).Text(s).Int(scale);
  }

  // The font of the font calls (MadeFont), and OutTextXY and DrawOutTextXY
  // in it at a scale.
  Calls& MakeFont(int32_t height, int32_t shortfall, int32_t seed) {
    return Put(Op::kMakeFont).Int(height).Int(shortfall).Int(seed);
  }
  Calls& OutTextXYFont(int32_t x, int32_t y, std::string_view s, int32_t scale) {
    return Put(Op::kOutTextXYFont).Int(x).Int(y).Text(s).Int(scale);
  }
  Calls& DrawOutTextXYFont(int32_t x, int32_t y, std::string_view s, int32_t scale) {
    return Put(Op::kDrawOutTextXYFont).Int(x).Int(y).Text(s).Int(scale);
  }

  [[nodiscard]] const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }
  // The calls written, which a reader of Bytes() must decode one by one.
  [[nodiscard]] size_t Count() const noexcept { return count_; }

 private:
  Calls& Put(Op op) {
    ++count_;
    const int index = static_cast<int>(op);
    if (index < kFrameOps) {
      bytes_.push_back(static_cast<uint8_t>(index));
    } else {
      bytes_.insert(bytes_.end(), {kCostlyPrefix, static_cast<uint8_t>(index - kFrameOps)});
    }
    return *this;
  }
  Calls& Four(Op op, int32_t a, int32_t b, int32_t c, int32_t d) { return Put(op).Int(a).Int(b).Int(c).Int(d); }

  // The shortest encoding of v.
  Calls& Int(int32_t v) {
    const auto* special = std::find(kSpecialValues.begin(), kSpecialValues.end(), v);
    if (special != kSpecialValues.end()) {
      bytes_.push_back(static_cast<uint8_t>(3 + 4 * (special - kSpecialValues.begin())));
    } else if (v >= -128 && v <= 127) {
      bytes_.insert(bytes_.end(), {0, static_cast<uint8_t>(v)});
    } else if (v >= -32768 && v <= 32767) {
      bytes_.push_back(1);
      Little(static_cast<uint32_t>(v), 2);
    } else {
      bytes_.push_back(2);
      Little(static_cast<uint32_t>(v), 4);
    }
    return *this;
  }

  Calls& Text(std::string_view s) {
    Int(static_cast<int32_t>(std::min(s.size(), kMaxText)));
    for (char c : s.substr(0, kMaxText)) bytes_.push_back(static_cast<uint8_t>(c));
    return *this;
  }

  Calls& PutSpriteFields(const graphics::tSprite& sprite) {
    return Int(sprite.Left).Int(sprite.Top).Int(sprite.Width).Int(sprite.Height).Int(static_cast<int32_t>(sprite.Turn))
        .Int(sprite.ScaledWidth).Int(sprite.ScaledHeight).Int(static_cast<int32_t>(sprite.Mode)).Int(sprite.Alpha);
  }

  Calls& PutShape(const Shape& shape) {
    bytes_.push_back(static_cast<uint8_t>(shape.kind));
    if (shape.kind != Shape::Kind::kList) {
      for (int32_t p : shape.params) Int(p);
      return *this;
    }
    Int(static_cast<int32_t>(std::min(shape.list.size(), kMaxVertices)));
    for (size_t k = 0; k < shape.list.size() && k < kMaxVertices; ++k) Int(shape.list[k].x).Int(shape.list[k].y);
    return *this;
  }

  void Little(uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) bytes_.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }

  std::vector<uint8_t> bytes_;
  size_t count_ = 0;
};

}  // namespace fuzz
