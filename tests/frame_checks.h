// Checks of the whole frame buffer shared by the drawing tests.
#pragma once

#include <cstddef>

#include "graphics/graphics.h"

// The pixels of Buf that differ from colour.
[[nodiscard]] inline size_t PixelsNot(graphics::tColor colour) {
  size_t count = 0;
  for (const auto& row : graphics::Buf)
    for (graphics::tColor p : row) count += p != colour ? 1u : 0u;
  return count;
}
