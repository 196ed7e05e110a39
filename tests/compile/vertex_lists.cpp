// Compiled by every compiler the build finds, with the project's warnings as
// errors: the ways a program builds vertices, with constants and from ints.
#include <raster/graphics.h>

namespace g = graphics;

void DrawWithConstants() {
  g::FillPoly(3, {{10, 10}, {50, 10}, {30, 40}});
  g::DrawFillPoly(3, {{10, 10}, {50, 10}, {30, 40}});
  g::DrawPoly(4, {{10, 10}, {50, 10}, {50, 40}, {10, 40}});
  g::DrawDrawPoly(2, {{0, 0}, {639, 479}});
}

void DrawFromInts(int x, int y, int size) {
  g::FillPoly(3, {g::Vertex(x, y), g::Vertex(x + size, y), g::Vertex(x, y + size)});
  g::DrawPoly(3, {g::Vertex(x, y), {50, 10}, g::Vertex(x, y + size)});
  const g::tPoint corner = g::Vertex(x, y);
  g::DrawFillPoly(3, {corner, g::Vertex(x + size, y), g::Vertex(x, y + size)});
}

// The design's forms stay: an array, a pointer and a span.
void DrawTheDesignsWay(const g::tPoly& poly, const g::tPoint* points, std::span<const g::tPoint> span) {
  g::FillPoly(3, poly.data());
  g::DrawFillPoly(3, points);
  g::DrawPoly(3, span);
  g::tPoint built_in[3] = {{1, 1}, {5, 1}, {1, 5}};
  g::DrawDrawPoly(3, built_in);
}
