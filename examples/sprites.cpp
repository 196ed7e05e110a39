// Sprites and frames: a tile map that scrolls in fixed steps, a sprite
// flipped, turned, scaled, rotated and blended over it, and text at scales
// in the 8 x 8, 8 x 14 and 8 x 16 fonts. Everything is drawn from images
// made here, so only font.ftb is read. The scroll runs for 120 steps of
// 1/60 s, frames paced by PresentFrame, and the last frame stays until
// Enter ends the program.
#include <raster/raster.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace g = graphics;

namespace {

constexpr int32_t kTile = 16;
constexpr int32_t kSteps = 120;  // the scroll's length, in steps of 1/60 s
constexpr int32_t kMapTop = 40;  // the map's viewport: rows 40 to 327
constexpr int32_t kMapBottom = 327;

// Four 16 x 16 tiles side by side: sky, grass, brick and water.
g::tImage MakeTileSheet() {
  g::tImage sheet;
  sheet.Width = 4 * kTile;
  sheet.Height = kTile;
  sheet.Pixels.resize(static_cast<size_t>(sheet.Width * sheet.Height));
  for (int32_t y = 0; y < kTile; ++y)
    for (int32_t x = 0; x < kTile; ++x) {
      const g::tColor tiles[4] = {
          g::NearestColor(40, 60 + 4 * y, 140 + 4 * y),
          (x * 7 + y * 3) % 11 == 0 ? g::NearestColor(30, 120, 20) : g::NearestColor(50, 170, 40),
          (y % 8 == 7 || (x + (y / 8) * 8) % 16 == 0) ? g::NearestColor(90, 80, 70) : g::NearestColor(170, 70, 40),
          ((x + 2 * y) / 4) % 3 == 0 ? g::NearestColor(120, 180, 255) : g::NearestColor(30, 80, 200),
      };
      for (int32_t t = 0; t < 4; ++t)
        sheet.Pixels[static_cast<size_t>(y * sheet.Width + t * kTile + x)] = tiles[t];
    }
  return sheet;
}

// 48 columns by 18 rows: sky above a rolling hill of grass on brick, with
// pools of water.
g::tTileMap MakeMap() {
  g::tTileMap map{.Columns = 48, .Rows = 18, .TileWidth = kTile, .TileHeight = kTile, .Tiles = {}};
  map.Tiles.resize(static_cast<size_t>(map.Columns * map.Rows));
  for (int32_t column = 0; column < map.Columns; ++column) {
    const int32_t ground = 10 + (column % 12 < 6 ? column % 6 : 6 - column % 6) / 2;
    for (int32_t row = 0; row < map.Rows; ++row) {
      int32_t tile = row < ground ? 0 : row == ground ? 1 : 2;
      if (row == ground && column % 12 == 9) tile = 3;
      map.Tiles[static_cast<size_t>(row * map.Columns + column)] = tile;
    }
  }
  return map;
}

// A 24 x 16 arrow that points right, its tail fading out (8-bit alpha), on
// the default transparent colour.
g::tImage MakeArrow() {
  g::tImage arrow;
  arrow.Width = 24;
  arrow.Height = 16;
  arrow.Pixels.assign(24 * 16, g::kDefaultTransparent);
  arrow.Alpha.assign(24 * 16, 0);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      const int32_t dy = y < 8 ? 7 - y : y - 8;
      const bool head = x >= 12 && x - 12 <= 11 - dy * 3 / 2;
      const bool shaft = x < 12 && dy <= 2;
      const bool fin = x < 6 && y >= 1 + x / 2 && y < 6;  // above the tail only, so flips show
      if (!head && !shaft && !fin) continue;
      const auto k = static_cast<size_t>(y * 24 + x);
      arrow.Pixels[k] = head ? g::NearestColor(255, 200, 0) : g::NearestColor(255, 90, 40);
      arrow.Alpha[k] = static_cast<uint8_t>(head ? 255 : 60 + x * 16);
    }
  return arrow;
}

void Label(int32_t x, int32_t y, const std::string& text, const g::tFont& font) {
  g::ColorText = 0xFFFF;
  g::DrawOutTextXY(x, y, text, font, 1);
}

// The frame after step: the map scrolled by 2 pixels a step, the sprites
// over it, the captions under it.
void DrawFrame(int32_t step, const g::tImage& sheet, const g::tTileMap& map, const g::tImage& arrow,
               const g::tFont& small, const g::tFont& medium) {
  g::BC = g::PackColor(0, 0, 5);
  g::ClearDevice();
  g::ColorText = g::NearestColor(255, 220, 60);
  g::DrawOutTextXY(320 - g::TextWidth("SPRITES AND FRAMES", 2) / 2, 4, "SPRITES AND FRAMES", 2);

  g::SetViewport(0, kMapTop, 639, kMapBottom);
  // The map repeats: its copy follows it in from the right.
  const int32_t scroll = 2 * step % (map.Columns * kTile);
  g::PutTileMap(-scroll, 0, sheet, map, g::tPutMode::kCopy);
  g::PutTileMap(map.Columns * kTile - scroll, 0, sheet, map, g::tPutMode::kCopy);
  // The sprite as it is, flipped, turned and scaled, along the sky.
  const g::tTurn turns[] = {g::tTurn::kNone, g::tTurn::kFlipX, g::tTurn::kFlipY, g::tTurn::kTurn90, g::tTurn::kTurn270};
  for (int32_t k = 0; k < 5; ++k)
    g::PutSprite(24 + 56 * k, 20, arrow, {.Turn = turns[k], .Mode = g::tPutMode::kTransparent});
  g::PutSprite(310, 8, arrow, {.ScaledWidth = 72, .ScaledHeight = 48, .Mode = g::tPutMode::kTransparent});
  g::PutSprite(400, 14, arrow, {.Turn = g::tTurn::kFlipX, .ScaledWidth = 36, .ScaledHeight = 40,
                                .Mode = g::tPutMode::kTransparent});
  // Rotated by any angle, one turning with the scroll.
  g::RotateSprite(500, 40, arrow, {.ScaledWidth = 48, .ScaledHeight = 32, .Mode = g::tPutMode::kTransparent}, 30);
  g::RotateSprite(580, 40, arrow, {.ScaledWidth = 48, .ScaledHeight = 32, .Mode = g::tPutMode::kTransparent},
                  2.0 * step + 15);
  // Blended over the hill: half opacity, added light, a multiplied shadow.
  const g::tSprite big{.ScaledWidth = 96, .ScaledHeight = 64, .Mode = g::tPutMode::kTransparent, .Alpha = 128};
  g::PutSprite(40, 120, arrow, big);
  g::PutSprite(260, 120, arrow, {.ScaledWidth = 96, .ScaledHeight = 64, .Mode = g::tPutMode::kAdd});
  g::PutSprite(480, 120, arrow, {.ScaledWidth = 96, .ScaledHeight = 64, .Mode = g::tPutMode::kMultiply});
  g::SetViewport(0, 0, 639, 479);

  Label(40, 336, "alpha 128", small);
  Label(260, 336, "add", small);
  Label(480, 336, "multiply", small);
  g::ColorText = g::NearestColor(120, 220, 255);
  g::DrawOutTextXY(16, 360, "8 x 8 font at scale 2", small, 2);
  g::DrawOutTextXY(16, 384, "8 x 14 font at scale 1, and 8 x 16 at 3:", medium, 1);
  g::ColorText = g::NearestColor(255, 120, 200);
  g::DrawOutTextXY(16, 404, "Step " + std::to_string(step), 3);
  Label(16, 464, "Press Enter to end.", medium);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  services::PrepareStandardStreams();  // closed standard streams stay closed ones
  services::SetProgramName(argv[0] != nullptr ? argv[0] : "");
#if RASTER_HAVE_WINDOW
  services::EnableWindowDisplay();  // a window where a display exists
#endif
  g::StartGraphicsUnit();  // defaults, then font.ftb; a missing font stops here
  g::InitGraph();
  const g::tImage sheet = MakeTileSheet();
  const g::tTileMap map = MakeMap();
  const g::tImage arrow = MakeArrow();
  const g::tFont small = g::BuiltInFont(8);
  const g::tFont medium = g::BuiltInFont(14);

  // However the frames come, the scroll takes kSteps steps and the last
  // frame is that of the last step.
  g::tFixedStep loop;
  for (int32_t step = 0; step < kSteps;) {
    step = std::min(kSteps, step + g::FixedSteps(loop));
    DrawFrame(step, sheet, map, arrow, small, medium);
    g::PresentFrame();
  }
  static_cast<void>(services::ReadLine());  // wait for Enter
  g::CloseGraph();
  return 0;
}
