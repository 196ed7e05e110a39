// The font table that the core's text draws from. Its definition sits with
// the font loader (graphics/font.cpp), which is not part of the core, so a
// program that links the core alone (the drawing tests, the fuzzer) gives the
// table its home here.
// FIXME: the definition belongs in the core (graphics/text.cpp, which draws
// from it); once it is there this file goes, and linking it would then fail
// with a second definition.
#include "graphics/graphics.h"

namespace graphics {

tTextMassiv TextMassiv{};

}  // namespace graphics
