// The scanline polygon fill: edge crossings per row, sorted and paired into
// spans by the even-odd rule, then the outline.
#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "graphics/graphics.h"
#include "graphics/outline_edges.h"
#include "graphics/polygon_fill.h"
#include "graphics/span_fill.h"

namespace graphics {
namespace {

constexpr int16_t kListValues = 127;  // slots 1..127 of a tXList
constexpr int16_t kInsertionSortMost = 16;

// Calls edge(a, b) for every outline edge whose ends lie on different rows,
// in the outline's order.
template <class Edge>
void for_each_edge(std::span<const tPoint> p, Edge edge) {
  detail::ForEachOutlineEdge(p, [&edge](tPoint a, tPoint b) {
    if (a.y != b.y) edge(a, b);
  });
}

// True when every vertex of p is a pixel of the screen.
[[nodiscard]] bool all_on_screen(std::span<const tPoint> p) noexcept {
  for (const tPoint v : p) {
    if (!OnScreen(v.x, v.y)) return false;
  }
  return true;
}

// Fills row y of a polygon whose crossings there overflowed the row's list,
// from every edge's crossing recomputed. A count per column does the sort:
// values left of the screen are counted at -1 and right of it at 640, which
// keeps the order and leaves the on-screen part of every span as it was.
void fill_crowded_row(int32_t y, std::span<const tPoint> p, tColor color) noexcept {
  std::array<uint16_t, kScreenWidth + 2> at{};  // at[x + 1]: crossings at x
  for_each_edge(p, [&](tPoint a, tPoint b) {
    if (y <= std::min(a.y, b.y) || y > std::max(a.y, b.y)) return;
    const int32_t x = std::clamp(detail::EdgeCrossing(a.x, a.y, b.x, b.y, y), -1, kScreenWidth);
    ++at[static_cast<size_t>(x + 1)];
  });
  bool open = false;
  int32_t start = 0;
  for (int32_t x = -1; x <= kScreenWidth; ++x) {
    for (uint16_t k = at[static_cast<size_t>(x + 1)]; k > 0; --k) {
      if (open) detail::FillRow(y, start, x, color);
      start = x;
      open = !open;
    }
  }
}

// The edge a-b, screen coordinates, through Line, which takes viewport ones.
void line_from_screen(tPoint a, tPoint b) noexcept { Line(a.x - XLeft, a.y - YTop, b.x - XLeft, b.y - YTop); }

// The outline through DrawPoly, which takes viewport coordinates: a copy of
// the vertices moved by minus the viewport origin. Where the copy would not
// fit a tPoly or a moved coordinate 16 bits, the same edges go to Line in
// 32-bit coordinates instead, so the outline still lies on the fill.
void draw_outline(std::span<const tPoint> p) noexcept {
  const auto n = static_cast<int32_t>(p.size());
  if (XLeft == 0 && YTop == 0) {
    DrawPoly(n, p);
    return;
  }
  tPoly moved;
  bool fits = p.size() <= moved.size();
  for (size_t i = 0; fits && i < p.size(); ++i) {
    const int32_t x = p[i].x - XLeft;
    const int32_t y = p[i].y - YTop;
    fits = x == static_cast<int16_t>(x) && y == static_cast<int16_t>(y);
    moved[i] = tPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  }
  if (fits) {
    DrawPoly(n, moved);
    return;
  }
  detail::ForEachOutlineEdge(p, line_from_screen);
}

}  // namespace

namespace detail {

int32_t EdgeCrossing(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t y) noexcept {
  assert(y1 != y2 && y > std::min(y1, y2) && y <= std::max(y1, y2));
  const int64_t dx = std::abs(int64_t{x2} - x1);
  const int64_t dy = std::abs(int64_t{y2} - y1);
  if (dx > dy) {
    // Shallow: the pixel in column S.x + k lies round(dy * k / dx) rows from
    // S, so row j is entered at the least k with 2 * dy * k > (2 * j - 1) * dx.
    const bool first_left = x1 < x2;
    const int64_t sx = first_left ? x1 : x2;
    const int64_t j = std::abs(y - int64_t{first_left ? y1 : y2});
    if (j == 0) return static_cast<int32_t>(sx);  // the lower, left end of a climbing edge
    return static_cast<int32_t>(sx + (2 * dx * j - dx) / (2 * dy) + 1);
  }
  // Steep: row S.y + k lies ceil(dx * k / dy - 1/2) columns from S.
  const bool first_top = y1 < y2;
  const int64_t sx = first_top ? x1 : x2;
  const int64_t ex = first_top ? x2 : x1;
  const int64_t r = (2 * dx * (y - int64_t{first_top ? y1 : y2}) + dy - 1) / (2 * dy);
  return static_cast<int32_t>(ex > sx ? sx + r : sx - r);
}

}  // namespace detail

namespace {

// Ascending sort of X[1..Count]: insertion sort, which is quickest for the few
// values a row usually holds; a crowded row, as every row of a many-pointed
// star is, goes to std::sort instead. Equal values are indistinguishable, so
// any ascending order gives the same spans.
void SortInsert(tXList& L) noexcept {
  if (L.Count > kInsertionSortMost) {
    std::sort(L.X.begin() + 1, L.X.begin() + 1 + L.Count);
    return;
  }
  for (size_t i = 2; i <= static_cast<size_t>(L.Count); ++i) {
    if (L.X[i] >= L.X[i - 1]) continue;
    const int16_t t = L.X[i];
    size_t j = i - 1;
    do {
      L.X[j + 1] = L.X[j];
      --j;
    } while (j != 0 && L.X[j] > t);
    L.X[j + 1] = t;
  }
}

// The edge walk: record(y, x) once for every row strictly below the upper
// end down to the lower end, the row's pixel (steep) or the first pixel of
// the row's run (shallow), walking from the left end (shallow) or the upper
// end (steep) so that the endpoints' order does not matter. The ends lie on
// different rows: a level edge crosses no row. Declared inline: without the
// hint GCC keeps its two uses as calls, which makes the fill benchmarks 5 to
// 10 per cent slower.
template <typename Record>
inline void Bresenham(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Record record) noexcept {
  assert(y1 != y2);
  const int32_t dx = std::abs(x2 - x1);
  const int32_t dy = std::abs(y2 - y1);
  if (dx > dy) {
    if (x1 >= x2) std::swap(x1, x2), std::swap(y1, y2);
    const int32_t s = y2 > y1 ? 1 : -1;
    const int32_t inc1 = 2 * dy, inc2 = 2 * (dy - dx);
    int32_t d = 2 * dy - dx;
    if (s < 0) record(y1, x1);
    for (int32_t x = x1, y = y1; x < x2;) {
      ++x;
      if (d > 0) {
        y += s;
        d += inc2;
        if (y != y2 || s > 0) record(y, x);
      } else {
        d += inc1;
      }
    }
  } else {
    if (y1 >= y2) std::swap(x1, x2), std::swap(y1, y2);
    const int32_t s = x2 > x1 ? 1 : -1;
    const int32_t inc1 = 2 * dx, inc2 = 2 * (dx - dy);
    int32_t d = 2 * dx - dy;
    for (int32_t x = x1, y = y1; y < y2;) {
      ++y;
      if (d > 0) {
        x += s;
        d += inc2;
      } else {
        d += inc1;
      }
      record(y, x);
    }
  }
}

}  // namespace

void DrawFillPoly(int16_t n, std::span<const tPoint> p) noexcept {
  if (n <= 2) return;
  p = p.first(std::min(static_cast<size_t>(n), p.size()));
  if (p.size() <= 2) return;
  const tColor color = CC;

  int32_t ymin = p[0].y, ymax = p[0].y;
  for (const tPoint v : p.subspan(1)) {
    if (v.y < ymin) {
      ymin = v.y;
    } else if (v.y > ymax) {
      ymax = v.y;
    }
  }

  tYXBuf table;  // about 121 KB of automatic storage; only the counts are reset
  for (tXList& L : table) L.Count = 0;
  auto row = [&table](int32_t y) -> tXList& { return table[static_cast<size_t>(y)]; };
  // Each edge gives a row at most one value, so up to 127 vertices always fit.
  auto record = [&row](int32_t y, int32_t x) noexcept {
    tXList& L = row(y);
    assert(L.Count < kListValues);
    ++L.Count;
    L.X[static_cast<size_t>(L.Count)] = static_cast<int16_t>(x);
  };
  // Beyond 127 values a row keeps counting but stores no more, and is filled
  // from a recount of its crossings; a count of edges fits 16 bits.
  auto record_checked = [&row](int32_t y, int32_t x) noexcept {
    tXList& L = row(y);
    if (L.Count < kListValues) L.X[static_cast<size_t>(L.Count) + 1] = static_cast<int16_t>(x);
    ++L.Count;
  };

  if (!all_on_screen(p)) {
    // Only the rows on the screen, each crossing from the closed form.
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, kScreenHeight - 1);
    for_each_edge(p, [&](tPoint a, tPoint b) {
      const int32_t last = std::min<int32_t>(std::max(a.y, b.y), ymax);
      for (int32_t y = std::max(std::min(a.y, b.y) + 1, ymin); y <= last; ++y) {
        record_checked(y, detail::EdgeCrossing(a.x, a.y, b.x, b.y, y));
      }
    });
  } else if (p.size() <= static_cast<size_t>(kListValues)) {
    for_each_edge(p, [&](tPoint a, tPoint b) { Bresenham(a.x, a.y, b.x, b.y, record); });
  } else {
    for_each_edge(p, [&](tPoint a, tPoint b) { Bresenham(a.x, a.y, b.x, b.y, record_checked); });
  }

  for (int32_t y = ymin; y <= ymax; ++y) {
    tXList& L = row(y);
    if (L.Count > kListValues) {
      fill_crowded_row(y, p, color);
      continue;
    }
    SortInsert(L);
    for (size_t j = 1; j < static_cast<size_t>(L.Count); j += 2) detail::FillRow(y, L.X[j], L.X[j + 1], color);
  }

  draw_outline(p);
}

void DrawFillPoly(int16_t n, const tPoint* p) noexcept {
  if (n <= 2) return;
  DrawFillPoly(n, std::span<const tPoint>(p, static_cast<size_t>(n)));
}

}  // namespace graphics
