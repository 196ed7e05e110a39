// The font loaders, which fill the core's font table from the font file, from
// a file the program names, or from the copy built into the library.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "graphics/built_in_font.h"
#include "graphics/installed_font.h"
#include <raster/graphics.h>
#include "platform/dos_file.h"
#include "platform/program_file.h"

namespace graphics {
namespace {

std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The note on a failed open of font.ftb: the folder it was looked for in, in
// full, and the installed copy that can be put there.
std::string where_the_font_was_looked_for() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  const std::string folder = error ? std::string("the current directory") : here.string();
  return "looked in " + folder + "; the installed copy is " + InstalledFontCopy();
}

// Byte 16 * c + r of the file is row r of glyph c; a short file reads as 1Ah.
void read_font(platform::ReadOnlyFile& file) {
  for (auto& glyph : TextMassiv)
    for (uint8_t& row : glyph) row = file.ReadByte();
  file.Close();
}

}  // namespace

std::string InstalledFontCopy() {
  namespace fs = std::filesystem;
  const fs::path program = platform::ProgramFile();
  if (!program.empty()) {
    const fs::path beside = (program.parent_path() / RASTER_FONT_FROM_PROGRAM_FOLDER).lexically_normal();
    std::error_code error;
    if (fs::is_regular_file(beside, error)) return utf8(beside);
  }
  // A package for Windows installed on another system names a path of that
  // system, which means nothing here.
  if (fs::path(kInstalledFontFile).is_absolute()) return kInstalledFontFile;
  return utf8(fs::path(RASTER_FONT_IN_PACKAGE).make_preferred()) + " in the folder the package was installed to";
}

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

void LoadFont(const std::string& path, int32_t height, tFont& font) {
  if (height < 1 || height > kMaxFontHeight) {
    font = tFont{height, {}};
    return;
  }
  platform::ReadOnlyFile file(path);
  std::vector<uint8_t> rows(size_t{256} * static_cast<size_t>(height));
  for (uint8_t& row : rows) row = file.ReadByte();
  file.Close();
  font = tFont{height, std::move(rows)};
}

tFont BuiltInFont(int32_t height) {
  const auto copy = [height](const auto& rows) { return tFont{height, std::vector<uint8_t>(rows.begin(), rows.end())}; };
  switch (height) {
    case 8: return copy(kBuiltInFont8x8);
    case 14: return copy(kBuiltInFont8x14);
    case 16: return copy(kBuiltInFont);
    default: return tFont{height, {}};
  }
}

void StartGraphicsUnit() {
  ResetDefaults();
  InitText();
}

}  // namespace graphics
