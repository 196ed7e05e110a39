// The edges of a closed outline in the order the outlines and the fill take
// them. Internal to the graphics unit.
#pragma once

#include <span>

#include <raster/core.h>

namespace graphics::detail {

// Calls edge(a, b) for vertex 1 to 2, ..., n - 1 to n, then 1 to n last;
// nothing for no vertices.
template <typename Edge>
void ForEachOutlineEdge(std::span<const tPoint> p, Edge edge) {
  if (p.empty()) return;
  for (size_t i = 0; i + 1 < p.size(); ++i) edge(p[i], p[i + 1]);
  edge(p.front(), p.back());
}

}  // namespace graphics::detail
