// The clipping stage of FillPoly. Internal to the graphics unit.
#pragma once

#include <cstdint>
#include <span>

#include <raster/core.h>

namespace graphics::detail {

// Returned when the polygon or a clip step needs more than a tPoly holds.
inline constexpr int16_t kClipRefused = -1;

// Moves p (viewport coordinates) by the viewport origin into A and clips it
// to the viewport with four Sutherland-Hodgman passes, left A -> B, right
// B -> A, top A -> B, bottom B -> A. Returns the vertex count of the result
// in A; 0 when a pass leaves nothing, kClipRefused when p or a pass's output
// would not fit 1000 vertices.
[[nodiscard]] int16_t ClipPolygon(std::span<const tPoint> p, tPoly& A, tPoly& B) noexcept;

}  // namespace graphics::detail
