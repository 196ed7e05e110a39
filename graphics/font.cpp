// The font loader, which fills the core's font table from the font file.
#include "graphics/graphics.h"
#include "platform/dos_file.h"

namespace graphics {

void InitText() {
  platform::ReadOnlyFile file(kFontFileName);
  for (auto& glyph : TextMassiv)
    for (uint8_t& row : glyph) row = file.ReadByte();
  file.Close();
}

void StartGraphicsUnit() {
  ResetDefaults();
  InitText();
}

}  // namespace graphics
