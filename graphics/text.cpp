// The text cursor and the text colours.
#include "graphics/graphics.h"

namespace graphics {

int32_t WhereX = 1;
int32_t WhereY = 1;
tColor ColorText = PackColor(31, 31, 0);
tColor ColorBgText = PackColor(0, 0, 0);

}  // namespace graphics
