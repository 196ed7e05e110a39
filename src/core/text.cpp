// The text cursor, the text colours and the writers.
#include <array>
#include <charconv>
#include <cstring>

#include <raster/core.h>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace graphics {

int32_t WhereX = 1;
int32_t WhereY = 1;
tColor ColorText = PackColor(31, 31, 0);
tColor ColorBgText = PackColor(0, 0, 0);
tTextMassiv TextMassiv{};

namespace {

constexpr int32_t kCells = kTextColumns * kTextRows;

[[nodiscard]] bool cursor_in_grid() noexcept {
  return WhereX >= 1 && WhereX <= kTextColumns && WhereY >= 1 && WhereY <= kTextRows;
}

// For each row byte of a glyph, the masks of its eight pixels: all ones where
// the pixel's bit is set (bit 7 is the leftmost pixel), in the order the
// pixels lie in memory, as two 64-bit words of four pixels each.
using RowMask = std::array<uint64_t, 2>;
constexpr std::array<RowMask, 256> kRowMasks = [] {
  std::array<RowMask, 256> masks{};
  for (size_t byte = 0; byte < masks.size(); ++byte) {
    std::array<uint16_t, 8> lanes{};
    for (size_t k = 0; k < lanes.size(); ++k) lanes[k] = (byte >> (7 - k)) & 1 ? 0xFFFF : 0x0000;
    // std::bit_cast's own builtin: the browser build's libc++ 13 lacks std::bit_cast.
    masks[byte] = __builtin_bit_cast(RowMask, lanes);
  }
  return masks;
}();

// The top left pixel of the cell at the cursor.
[[nodiscard]] tColor* cell_at_cursor() noexcept {
  return &Buf[static_cast<size_t>(kCellHeight * (WhereY - 1))][static_cast<size_t>(kCellWidth * (WhereX - 1))];
}

// Paints the cell at the cursor, which the caller keeps inside the grid: each
// row is background ^ ((foreground ^ background) & mask), eight pixels in one
// 16-byte store.
#if defined(__wasm_simd128__)
// The browser build computes each row in 16-byte SIMD values: the compiler
// leaves the two 64-bit halves apart, which takes twice as long.
void draw_cell(char c) noexcept {
  const auto& glyph = TextMassiv[static_cast<unsigned char>(c)];
  const v128_t background = wasm_i16x8_splat(static_cast<int16_t>(ColorBgText));
  const v128_t change = wasm_v128_xor(background, wasm_i16x8_splat(static_cast<int16_t>(ColorText)));
  tColor* row = cell_at_cursor();
  for (const uint8_t bits : glyph) {
    const v128_t mask = wasm_v128_load(kRowMasks[bits].data());
    wasm_v128_store(row, wasm_v128_xor(background, wasm_v128_and(change, mask)));
    row += kScreenWidth;
  }
}
#else
void draw_cell(char c) noexcept {
  const auto& glyph = TextMassiv[static_cast<unsigned char>(c)];
  const uint64_t background = uint64_t{ColorBgText} * 0x0001000100010001u;
  const uint64_t change = background ^ (uint64_t{ColorText} * 0x0001000100010001u);
  tColor* row = cell_at_cursor();
  for (const uint8_t bits : glyph) {
    const RowMask& mask = kRowMasks[bits];
    const uint64_t pixels[2] = {background ^ (change & mask[0]), background ^ (change & mask[1])};
    std::memcpy(row, pixels, sizeof pixels);
    row += kScreenWidth;
  }
}
#endif

// One cell right; after column 80 the next row, after row 30 the top row.
void advance() noexcept {
  if (++WhereX > kTextColumns) {
    WhereX = 1;
    if (++WhereY > kTextRows) WhereY = 1;
  }
}

// WriteS without the grid test, for callers that made it.
void write_in_grid(std::string_view s) noexcept {
  for (char c : s) {
    draw_cell(c);
    advance();
  }
}

// Writing 2,400 cells from a cursor inside the grid covers every cell once and
// brings the cursor back, so count spaces leave the same picture and cursor as
// this many: all of the grid in spaces once count reaches a screenful.
[[nodiscard]] uint32_t spaces_to_write(uint32_t count) noexcept {
  constexpr auto kScreenful = static_cast<uint32_t>(kCells);
  return count < kScreenful ? count : kScreenful + count % kScreenful;
}

// The decimal text of n, at most 11 characters.
struct Decimal {
  std::array<char, 11> text;
  size_t length;
  [[nodiscard]] std::string_view view() const noexcept { return {text.data(), length}; }
};

[[nodiscard]] Decimal decimal(int32_t n) noexcept {
  Decimal d{};
  const auto result = std::to_chars(d.text.data(), d.text.data() + d.text.size(), n);
  d.length = static_cast<size_t>(result.ptr - d.text.data());
  return d;
}

}  // namespace

void GotoXY(int32_t x, int32_t y) noexcept {
  WhereX = x;
  WhereY = y;
}

void TextColor(int32_t r, int32_t g, int32_t b) noexcept { ColorText = PackColor(r, g, b); }

void TextBackground(int32_t r, int32_t g, int32_t b) noexcept { ColorBgText = PackColor(r, g, b); }

void PutChar(char c) noexcept {
  if (cursor_in_grid()) draw_cell(c);
}

void WriteS(std::string_view s) noexcept {
  if (cursor_in_grid()) write_in_grid(s);
}

void WriteI(int32_t n) noexcept { WriteS(decimal(n).view()); }

void WriteSF(std::string_view s, int32_t w) noexcept {
  if (!cursor_in_grid()) return;
  // |w| without overflow, even for the smallest w.
  const uint32_t field = w >= 0 ? static_cast<uint32_t>(w) : 0u - static_cast<uint32_t>(w);
  const uint32_t padding = field > s.size() ? field - static_cast<uint32_t>(s.size()) : 0u;
  if (w >= 0) {
    // The padded text, written cell by cell, is the spaces and then s.
    for (uint32_t i = spaces_to_write(padding); i != 0; --i) write_in_grid(" ");
    write_in_grid(s);
  } else {
    write_in_grid(s);
    for (uint32_t i = spaces_to_write(padding); i != 0; --i) write_in_grid(" ");
  }
}

void WriteIF(int32_t n, int32_t w) noexcept { WriteSF(decimal(n).view(), w); }

}  // namespace graphics
