// The terminal picture: where it fits, the box filter against a per-pixel
// reference of its rule, the bytes read back by a model terminal, changes
// only, the 256-colour palette, and a screen of grid text sent as text.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string_view>
#include <random>
#include <vector>

#include "display/terminal_picture.h"
#include "png/rgb565.h"
#include "terminal_model.h"
#include "terminal_reference.h"
#include "uniform_int.h"

namespace {

using display::TerminalColours;
using display::TerminalFit;
using graphics::kScreenBytes;
using graphics::kScreenHeight;
using graphics::kScreenWidth;

// One 640 x 480 screen of 5:6:5 words, row by row from the top left, black until something is
// drawn.
struct Frame {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(graphics::kScreenPixels, 0);
  // The view points into the vector, so it holds only while the frame lives; on a temporary, as in
  // Columns().Bytes(), that is until the end of the full expression.
  [[nodiscard]] std::span<const std::byte, kScreenBytes> Bytes() const {
    return std::span<const std::byte, kScreenBytes>(reinterpret_cast<const std::byte*>(pixels.data()), kScreenBytes);
  }
  uint16_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)]; }
};

// Even columns are pure blue (0x0000FF once widened), odd ones 0xFFDF, whose green field of 62
// widens to 251: 0xFFFBFF. Any box an even number of whole pixels wide therefore averages to one
// colour.
Frame Columns() {
  Frame f;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) f.At(x, y) = x % 2 == 0 ? 0x001F : 0xFFDF;
  return f;
}

// The same stripes lying down: even rows 0x07C0, green alone, widened to 0x00FB00, and odd rows
// 0xFFFBFF.
Frame Rows() {
  Frame f;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) f.At(x, y) = y % 2 == 0 ? 0x07C0 : 0xFFDF;
  return f;
}

// A seed gives the same frame at each call, so a test can call again for the picture as it was
// before it drew on its copy.
Frame Noise(uint32_t seed) {
  Frame f;
  std::mt19937 engine(seed);
  const raster_test::UniformInt<uint32_t> word(0, 0xFFFF);
  for (uint16_t& p : f.pixels) p = static_cast<uint16_t>(word(engine));
  return f;
}

// The reference of the filter on a frame's 5:6:5 words, widened by bit
// replication as a snapshot widens them.
std::vector<uint32_t> ReferenceHalves(const Frame& frame, int w, int h) {
  return BoxFilterReference(
      [&](int x, int y) {
        // The word 0xFFDF splits into 31, 62 and 31. Replication puts the top bits of a field
        // below it, 62 << 2 | 62 >> 4 = 251, so that a full field reaches 255 and zero stays 0.
        const uint32_t p = frame.pixels[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)];
        const uint32_t r5 = p >> 11, g6 = p >> 5 & 0x3F, b5 = p & 0x1F;
        return (r5 << 3 | r5 >> 2) << 16 | (g6 << 2 | g6 >> 4) << 8 | (b5 << 3 | b5 >> 2);
      },
      w, h);
}

// Checks that the model shows the reference picture where fit places it,
// and the terminal's own colours around it.
void ExpectPicture(const TerminalModel& model, const TerminalFit& fit, int columns, int rows,
                   const std::vector<uint32_t>& halves, TerminalColours colours, const std::string& what) {
  // With 256 colours the model's cells hold palette indices, not RGB. The reference is averaged in
  // full colour first and mapped to an index only here, the order the encoder must keep too.
  const auto sent = [&](uint32_t rgb) {
    return colours == TerminalColours::kPalette256 ? uint32_t{display::NearestPaletteColour(rgb)} : rgb;
  };
  // Counts every wrong cell but describes only the first four, so a picture that is wrong
  // throughout does not flood the log; the total is checked at the end.
  int wrong = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const ModelCell& cell = model.At(column, row);
      const int c = column - fit.left, r = row - fit.top;
      if (c < 0 || c >= fit.columns || r < 0 || r >= fit.rows) {
        // Beside the picture only the background is checked: a blank written there in the default
        // colour would pass.
        if (cell.background != ModelCell::kDefault && ++wrong < 5)
          ADD_FAILURE() << what << ": cell " << column << "," << row << " beside the picture is painted";
        continue;
      }
      const size_t w = static_cast<size_t>(fit.columns);
      // halves holds two rows for each row of cells, each fit.columns wide: with 64 columns, cell
      // (3, 1) has its top at 2 * 64 + 3 = 131 and its bottom one row on, at 195.
      const uint32_t top = sent(halves[2 * static_cast<size_t>(r) * w + static_cast<size_t>(c)]);
      const uint32_t bottom = sent(halves[(2 * static_cast<size_t>(r) + 1) * w + static_cast<size_t>(c)]);
      if ((cell.Top() != top || cell.Bottom() != bottom) && ++wrong < 5)
        ADD_FAILURE() << what << ": cell " << column << "," << row << " shows " << std::hex << cell.Top() << "/"
                      << cell.Bottom() << ", the filter gives " << top << "/" << bottom;
    }
  EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

TEST(TerminalPicture, FitsAt4By3CentredAndNeverBeyond640By480) {
  struct Case {
    int columns, rows;
    TerminalFit fit;
  };
  // What is left over is halved and rounded down, so an odd spare row goes below: 50 - 31 = 19
  // gives 9 above and 10 below. A terminal too small for one cell gives an empty fit, all zeros.
  const Case cases[] = {
      {80, 24, {8, 0, 64, 24}},         // rows limit: H = 48, W = 64
      {80, 40, {0, 5, 80, 30}},         // columns limit: W = 80, H = 60
      {81, 31, {0, 0, 81, 30}},         // H = floor(81 * 3 / 4) = 60
      {83, 50, {0, 9, 83, 31}},         // H = 62, 19 rows left, 9 above
      {10, 3, {1, 0, 8, 3}},            // W = 8
      {1000, 1000, {180, 380, 640, 240}},  // at most one half cell a pixel
      {1, 1, {}},                       // too small for a cell
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    const TerminalFit fit = display::FitToTerminal(c.columns, c.rows);
    EXPECT_EQ(fit.left, c.fit.left) << c.columns << "x" << c.rows;
    EXPECT_EQ(fit.top, c.fit.top) << c.columns << "x" << c.rows;
    EXPECT_EQ(fit.columns, c.fit.columns) << c.columns << "x" << c.rows;
    EXPECT_EQ(fit.rows, c.fit.rows) << c.columns << "x" << c.rows;
  }
}

TEST(TerminalPicture, TheBoxFilterEqualsItsRulePerPixel) {
  const std::pair<const char*, Frame> frames[] = {{"columns", Columns()}, {"rows", Rows()}, {"noise", Noise(31)}};
  // 80 x 24 gives boxes of exactly 10 x 10 pixels and 1000 x 300 one pixel a half cell; the others
  // cut pixels at the box edges, where the weights of partly covered pixels must be right.
  const std::pair<int, int> sizes[] = {{80, 24}, {213, 57}, {1000, 300}, {7, 2}, {639, 479}};
  for (const auto& [name, frame] : frames)
    for (const auto& [columns, rows] : sizes) {
      const TerminalFit fit = display::FitToTerminal(columns, rows);
      // The whole vectors are compared for equality, with no tolerance, so the rounding of each
      // channel is part of the rule.
      EXPECT_EQ(display::ScaleForTerminal(frame.Bytes(), fit), ReferenceHalves(frame, fit.columns, 2 * fit.rows))
          << name << " in " << columns << "x" << rows;
    }
  // The stripes average to one colour: 50 blue and 50 white pixels a half
  // cell at 80 x 24 (10 x 10 pixels each).
  const TerminalFit fit = display::FitToTerminal(80, 24);
  // Red is (0 + 255) / 2 = 127.5, rounded up to 0x80; green (0 + 251) / 2 = 125.5, up to 0x7E;
  // blue is 255 in both stripes.
  EXPECT_EQ(display::ScaleForTerminal(Columns().Bytes(), fit)[0], 0x807EFFu);
  // Green is 251 in both stripes and stays 0xFB; red and blue average 0 and 255 to 0x80.
  EXPECT_EQ(display::ScaleForTerminal(Rows().Bytes(), fit)[0], 0x80FB80u);
}

TEST(TerminalPicture, ATerminalShowsTheFilteredPictureInEitherColourForm) {
  const std::pair<const char*, Frame> frames[] = {{"columns", Columns()}, {"noise", Noise(7)}};
  // The first and last leave margins at the sides (8 and 4 columns), 120 x 90 above and below, so
  // ExpectPicture sees both kinds of border.
  const std::pair<int, int> sizes[] = {{80, 24}, {120, 90}, {37, 11}};
  for (TerminalColours colours : {TerminalColours::kTrueColour, TerminalColours::kPalette256})
    for (const auto& [name, frame] : frames)
      for (const auto& [columns, rows] : sizes) {
        const std::string what = std::string(name) + " in " + std::to_string(columns) + "x" + std::to_string(rows) +
                                 (colours == TerminalColours::kPalette256 ? ", 256 colours" : ", true colour");
        // A new picture for each case: one that had already encoded would send only the
        // differences, and the new, empty model would lack the rest.
        display::TerminalPicture picture;
        std::string bytes;
        picture.Encode(frame.Bytes(), columns, rows, colours, bytes);
        TerminalModel model(columns, rows);
        std::string error;
        ASSERT_TRUE(model.Apply(bytes, error)) << what << ": " << error;
        // Read after Encode, which works out the fit from the terminal size it was given.
        const TerminalFit& fit = picture.Fit();
        ExpectPicture(model, fit, columns, rows, ReferenceHalves(frame, fit.columns, 2 * fit.rows), colours, what);
      }
}

TEST(TerminalPicture, OnlyTheCellsThatChangedAreSent) {
  constexpr int kColumns = 100, kRows = 40;
  display::TerminalPicture picture;
  TerminalModel model(kColumns, kRows);
  std::string error;
  Frame frame = Noise(3);
  std::string first;
  picture.Encode(frame.Bytes(), kColumns, kRows, TerminalColours::kTrueColour, first);
  ASSERT_TRUE(model.Apply(first, error)) << error;
  // A copy, because the encoding at 60 x 20 further down gives the picture another fit while the
  // checks before it need this one.
  const TerminalFit fit = picture.Fit();  // W = 100, H = 75 made even: 100 x 37 cells
  const int cells = fit.columns * fit.rows;
  // One character paints both halves of a cell, so a whole frame costs 3700 of them.
  EXPECT_EQ(model.CharactersWritten(), cells);

  std::string same;
  picture.Encode(frame.Bytes(), kColumns, kRows, TerminalColours::kTrueColour, same);
  EXPECT_EQ(same, "") << "a frame that changes nothing sends nothing";

  // One pixel changes one cell; a rectangle the cells it touches.
  frame.At(320, 240) = static_cast<uint16_t>(frame.At(320, 240) ^ 0xFFFF);
  // A half cell here is 640 / 100 = 6.4 pixels wide and 480 / 74, about 6.5, high. The flipped
  // pixel lies in column 50, well away from the rectangle, so no cell is counted for both.
  for (int y = 10; y < 60; ++y)
    for (int x = 500; x < 600; ++x) frame.At(x, y) = 0xF800;
  // The frame has been drawn over by now; the same seed brings the old picture back.
  const std::vector<uint32_t> old_halves = ReferenceHalves(Noise(3), fit.columns, 2 * fit.rows);
  const std::vector<uint32_t> new_halves = ReferenceHalves(frame, fit.columns, 2 * fit.rows);
  int cells_changed = 0;
  for (int r = 0; r < fit.rows; ++r)
    for (int c = 0; c < fit.columns; ++c) {
      const size_t top = 2 * static_cast<size_t>(r) * static_cast<size_t>(fit.columns) + static_cast<size_t>(c);
      const size_t bottom = top + static_cast<size_t>(fit.columns);
      // Adds one for a cell whether one half or both differ, as either way the cell is sent once.
      cells_changed += old_halves[top] != new_halves[top] || old_halves[bottom] != new_halves[bottom];
    }
  // The rectangle covers columns 78-93 (16) and half rows 1-9, cell rows 0-4
  // (5); the pixel one more cell, where it moves the mean.
  EXPECT_GE(cells_changed, 16 * 5);
  // One pixel among about 41 may leave the rounded mean as it was, hence a range and not a fixed
  // count.
  EXPECT_LE(cells_changed, 16 * 5 + 1);
  std::string change;
  picture.Encode(frame.Bytes(), kColumns, kRows, TerminalColours::kTrueColour, change);
  // The model's count runs on over all it has applied, so it must be taken before the change goes
  // in.
  const int before = model.CharactersWritten();
  ASSERT_TRUE(model.Apply(change, error)) << error;
  ExpectPicture(model, fit, kColumns, kRows, ReferenceHalves(frame, fit.columns, 2 * fit.rows),
                TerminalColours::kTrueColour, "after the change");
  const int sent = model.CharactersWritten() - before;
  // Together with the picture check this pins the update down: fewer characters would leave a
  // stale cell, more would mean unchanged cells were sent again.
  EXPECT_EQ(sent, cells_changed);
  // At most 81 of 3700 cells are about a 45th; the bound of a 20th leaves room for cursor moves
  // between the runs.
  EXPECT_LT(change.size() * 20, first.size());

  // A new size clears and sends everything again.
  std::string resized;
  picture.Encode(frame.Bytes(), 60, 20, TerminalColours::kTrueColour, resized);
  TerminalModel small(60, 20);
  ASSERT_TRUE(small.Apply(resized, error)) << error;
  // rfind from position 0 can match only at the very start, so this asks whether the bytes begin
  // with the reset and the clear. The reset comes first because many terminals erase with the
  // current background.
  EXPECT_EQ(resized.rfind("\x1b[0m\x1b[2J", 0), 0u);
  ExpectPicture(small, picture.Fit(), 60, 20, ReferenceHalves(frame, picture.Fit().columns, 2 * picture.Fit().rows),
                TerminalColours::kTrueColour, "resized");

  // Forgotten, the same frame is sent whole.
  picture.Forget();
  std::string again;
  picture.Encode(frame.Bytes(), 60, 20, TerminalColours::kTrueColour, again);
  // Equal to the byte: after Forget nothing of the earlier frames may influence what is sent.
  EXPECT_EQ(again, resized);
}

TEST(TerminalPicture, The256ColourPaletteNearest) {
  struct Case {
    uint32_t rgb;
    uint8_t index;
  };
  // The colour cube has the levels 0, 95, 135, 175, 215 and 255 and starts at 16: 0x5F8700 is 16 +
  // 36 * 1 + 6 * 2 + 0 = 64. The greys are 8 + 10k at 232 + k, so 128 is 232 + 12 = 244. Black is
  // 16 and not 0, as the first sixteen colours can be redefined by the terminal's user.
  const Case cases[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0xFF0000, 196}, {0x5F8700, 64},
      {0x808080, 244},  // grey 128 exactly, the cube's 135 is further
      {0x080808, 232}, {0xEEEEEE, 255}, {0x0000FF, 21},  {0x807EFF, 105},
      {0x30302F, 236},  // grey 48
  };
  for (const Case& c : cases) EXPECT_EQ(display::NearestPaletteColour(c.rgb), c.index) << std::hex << c.rgb;
}

TEST(TerminalPicture, ACellStandsForTheCentreOfItsPixels) {
  const TerminalFit fit = display::FitToTerminal(80, 24);  // 64 x 24 cells from column 8
  struct Case {
    int column, row, x, y;
  };
  // A cell covers 10 x 20 pixels: (9, 1) is picture cell (1, 1), centred at 10 + 5 and 20 + 10.
  // The last two lie outside the picture and are taken to its nearest cell.
  const Case cases[] = {{8, 0, 5, 10}, {71, 23, 635, 470}, {9, 1, 15, 30}, {0, 0, 5, 10}, {79, 30, 635, 470}};
  for (const Case& c : cases) {
    const display::ScreenPoint at = display::TerminalCellToScreen(fit, c.column, c.row);
    EXPECT_EQ(at.x, c.x) << c.column << "," << c.row;
    EXPECT_EQ(at.y, c.y) << c.column << "," << c.row;
  }
}

namespace {

// The font the programs load.
display::GridFont Font() {
  display::GridFont font{};
  std::ifstream file(RASTER_FONT_FILE, std::ios::binary);
  for (auto& glyph : font) file.read(reinterpret_cast<char*>(glyph.data()), static_cast<std::streamsize>(glyph.size()));
  EXPECT_TRUE(file) << RASTER_FONT_FILE;
  return font;
}

// Text at cell (cx, cy) of the grid, as the grid's PutChar draws it: the
// glyph's set bits in ink, the others in paper.
void PutText(Frame& frame, const display::GridFont& font, int cx, int cy, std::string_view text, uint16_t ink,
             uint16_t paper) {
  for (const char c : text) {
    // Through uint8_t, since char may be signed and a code such as 0xC9 would become a negative
    // index.
    const auto& glyph = font[static_cast<uint8_t>(c)];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) frame.At(8 * cx + x, 16 * cy + y) = (glyph[static_cast<size_t>(y)] & 0x80 >> x) ? ink : paper;
    ++cx;
  }
}

// Gathers characters alone; colours have to be checked cell by cell.
std::u32string Row(const TerminalModel& model, int column, int row, size_t length) {
  std::u32string text;
  for (size_t k = 0; k < length; ++k) text += model.At(column + static_cast<int>(k), row).character;
  return text;
}

}  // namespace

TEST(TerminalPicture, TheCodePage437Characters) {
  // Codes below 0x20 must come out as printable characters, since a terminal would obey the raw
  // bytes as controls; 0x00 becomes a plain space.
  const std::pair<uint8_t, char32_t> cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x1F, U'\u25BC'},
                                                {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
                                                {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
                                                {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'}};
  for (const auto& [code, character] : cases) EXPECT_EQ(display::CodePage437(code), character) << int{code};
}

TEST(TerminalPicture, AScreenOfGridTextIsSentAsItsCharacters) {
  const display::GridFont font = Font();
  constexpr uint16_t kYellow = 0xFFC0, kBlue = 0x001F, kWhite = 0xFFDF;
  Frame frame;  // black: every cell a space
  PutText(frame, font, 0, 0, "Hello, terminal", kYellow, 0x0000);
  // The space after \xBB also ends the escape, which would otherwise take in any hexadecimal
  // digits that follow.
  PutText(frame, font, 10, 29, "\xC9\xCD\xBB 100% \x01", kWhite, kBlue);
  // The upper half block in yellow on blue has blue on top-left: read as
  // the lower half block in blue on yellow, the same cell.
  PutText(frame, font, 79, 29, "\xDF", kYellow, kBlue);
  std::vector<display::GridCell> grid;
  ASSERT_TRUE(display::ReadTextGrid(frame.Bytes(), font, grid));
  EXPECT_EQ(grid[0], (display::GridCell{'H', display::Rgb888(kYellow), 0}));
  // Index 29 * 80 + 79 = 2399 is the last cell of the grid. 0xDC is the lower half block, here
  // with blue ink on yellow.
  EXPECT_EQ(grid[29 * 80 + 79], (display::GridCell{0xDC, display::Rgb888(kBlue), display::Rgb888(kYellow)}));

  display::TerminalPicture picture;
  std::string bytes;
  // Passing the font is what allows text. The 80 x 30 grid is centred: (100 - 80) / 2 = 10 columns
  // and (40 - 30) / 2 = 5 rows of margin.
  picture.Encode(frame.Bytes(), 100, 40, TerminalColours::kTrueColour, bytes, &font);
  EXPECT_TRUE(picture.ShowsText());
  TerminalModel model(100, 40);
  std::string error;
  ASSERT_TRUE(model.Apply(bytes, error)) << error;
  EXPECT_EQ(Row(model, 10, 5, 16), U"Hello, terminal ");  // the grid from column 10, row 5
  EXPECT_EQ(model.At(10, 5).foreground, display::Rgb888(kYellow));
  EXPECT_EQ(model.At(10, 5).background, 0u);
  // Grid cell (10, 29) plus the margin is (20, 34); the code page's bytes arrive as their Unicode
  // characters.
  EXPECT_EQ(Row(model, 20, 34, 10), U"\u2554\u2550\u2557 100% \u263A");
  EXPECT_EQ(model.At(20, 34).background, display::Rgb888(kBlue));
  EXPECT_EQ(model.At(89, 34).character, U'\u2584');
  EXPECT_EQ(model.At(89, 34).foreground, display::Rgb888(kBlue));
  EXPECT_EQ(model.At(9, 5).background, ModelCell::kDefault) << "beside the grid";

  std::string same;
  picture.Encode(frame.Bytes(), 100, 40, TerminalColours::kTrueColour, same, &font);
  EXPECT_EQ(same, "");
  // Draws over the "e" of "Hello" only, so a single character must go out.
  PutText(frame, font, 1, 0, "a", kYellow, 0x0000);
  std::string one;
  picture.Encode(frame.Bytes(), 100, 40, TerminalColours::kTrueColour, one, &font);
  const int before = model.CharactersWritten();
  ASSERT_TRUE(model.Apply(one, error)) << error;
  EXPECT_EQ(model.CharactersWritten() - before, 1);
  EXPECT_EQ(Row(model, 10, 5, 5), U"Hallo");

  // Anything but grid text is the picture: a pixel off every glyph, a
  // terminal without room for the grid, no font.
  Frame drawn = frame;
  // The top left pixel of grid cell (40, 10), red in an otherwise black cell: one cell that
  // matches no glyph turns the whole frame into a picture.
  drawn.At(8 * 40, 16 * 10) = 0xF800;
  struct Case {
    const char* what;
    const Frame* frame;
    int columns, rows;
    const display::GridFont* font;
  };
  // The two sizes are each one short of the 80 x 30 cells the grid needs, with ample room the
  // other way.
  const Case cases[] = {{"a pixel", &drawn, 100, 40, &font},
                        {"79 columns", &frame, 79, 40, &font},
                        {"29 rows", &frame, 100, 29, &font},
                        {"no font", &frame, 100, 40, nullptr}};
  for (const Case& c : cases) {
    display::TerminalPicture shown;
    std::string sent;
    shown.Encode(c.frame->Bytes(), c.columns, c.rows, TerminalColours::kTrueColour, sent, c.font);
    EXPECT_FALSE(shown.ShowsText()) << c.what;
    TerminalModel terminal(c.columns, c.rows);
    ASSERT_TRUE(terminal.Apply(sent, error)) << c.what << ": " << error;
    ExpectPicture(terminal, shown.Fit(), c.columns, c.rows,
                  ReferenceHalves(*c.frame, shown.Fit().columns, 2 * shown.Fit().rows), TerminalColours::kTrueColour,
                  c.what);
  }
  // From text to the picture and back, the terminal is cleared each time.
  std::string to_picture, to_text;
  // The order matters: picture last showed this frame as text, so the first call leaves text mode
  // and the second returns to it. The text has not changed since it was last sent, yet it must
  // come whole, as the picture has taken its place.
  picture.Encode(drawn.Bytes(), 100, 40, TerminalColours::kTrueColour, to_picture, &font);
  picture.Encode(frame.Bytes(), 100, 40, TerminalColours::kTrueColour, to_text, &font);
  EXPECT_EQ(to_picture.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_EQ(to_text.rfind("\x1b[0m\x1b[2J", 0), 0u);
}
