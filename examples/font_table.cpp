// The font's 256 glyphs as a table, code = 16 * row + column: the character
// set is code page 437, so UTF-8 text shows its bytes as these glyphs ("é" is
// the two bytes C3h A9h, which show as a box-drawing piece and a hook).
// Runs from any folder: it uses the font built into the library.
#include <raster/raster.h>
#include <cstdint>
#include <string_view>


namespace g = graphics;

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr int32_t kFirstColumn = 18;  // text column of glyph column 0
constexpr int32_t kFirstRow = 7;      // text row of glyph row 0

void WriteHeadings() {
  g::TextColor(31, 31, 0);
  g::GotoXY(3, 2);
  g::WriteS("The font: code page 437, code = 16 * row + column (hex)");
  for (int32_t column = 0; column < 16; ++column) {
    g::GotoXY(kFirstColumn + 3 * column, kFirstRow - 2);
    g::PutChar(kHexDigits[static_cast<size_t>(column)]);
  }
  for (int32_t row = 0; row < 16; ++row) {
    g::GotoXY(kFirstColumn - 4, kFirstRow + row);
    const char label[] = {kHexDigits[static_cast<size_t>(row)], 'x', '\0'};
    g::WriteS(label);
  }
}

void WriteGlyphs() {
  g::TextColor(31, 31, 31);
  for (int32_t code = 0; code < 256; ++code) {
    g::GotoXY(kFirstColumn + 3 * (code % 16), kFirstRow + code / 16);
    g::PutChar(static_cast<char>(code));
  }
}

}  // namespace

int main(int /*argc*/, char** argv) {
  services::PrepareStandardStreams();
  services::SetProgramName(argv[0] != nullptr ? argv[0] : "");
#if RASTER_HAVE_WINDOW
  services::EnableWindowDisplay();
#endif
  g::ResetDefaults();
  g::InitTextBuiltIn();  // no font.ftb needed
  g::InitGraph();
  g::SetBkColor(0, 0, 6);
  g::ClearDevice();
  g::TextBackground(0, 0, 6);
  WriteHeadings();
  WriteGlyphs();
  g::TextColor(31, 31, 31);
  g::GotoXY(3, 28);
  g::WriteS("Press Enter to end.");
  g::OutputToScreen();
  static_cast<void>(services::ReadLine());
  g::CloseGraph();
  return 0;
}
