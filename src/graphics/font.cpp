// The font loaders, which fill the core's font table from the font file, from
// a file the program names, or from the copy built into the library.
#include <filesystem>
#include <string>
#include <system_error>

#include "graphics/built_in_font.h"
#include <raster/graphics.h>
#include "platform/dos_file.h"

namespace graphics {
namespace {

// Where the installed package keeps its font, fixed when the library is built.
constexpr const char* kInstalledFontFile = RASTER_INSTALLED_FONT_FILE;

// The note on a failed open of font.ftb: the folder it was looked for in, in
// full, and the installed copy that can be put there.
std::string where_the_font_was_looked_for() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  const std::string folder = error ? std::string("the current directory") : here.string();
  return "looked in " + folder + "; the installed copy is " + kInstalledFontFile;
}

// Byte 16 * c + r of the file is row r of glyph c; a short file reads as 1Ah.
void read_font(platform::ReadOnlyFile& file) {
  for (auto& glyph : TextMassiv)
    for (uint8_t& row : glyph) row = file.ReadByte();
  file.Close();
}

}  // namespace

void InitText() {
  platform::ReadOnlyFile file(kFontFileName, where_the_font_was_looked_for());
  read_font(file);
}

void InitTextFrom(const std::string& path) {
  platform::ReadOnlyFile file(path);
  read_font(file);
}

void InitTextBuiltIn() noexcept {
  for (size_t c = 0; c < TextMassiv.size(); ++c)
    for (size_t r = 0; r < TextMassiv[c].size(); ++r) TextMassiv[c][r] = kBuiltInFont[16 * c + r];
}

void StartGraphicsUnit() {
  ResetDefaults();
  InitText();
}

}  // namespace graphics
