// The scanline polygon fill: edge crossings per row, sorted and paired into
// spans by the even-odd rule, then the outline. The crossings are kept in an
// active-edge list from row to row, which a row only re-sorts where edges
// start, end or cross.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <span>
#include <utility>

#include <raster/core.h>
#include "core/outline_edges.h"
#include "core/polygon_fill.h"
#include "core/span_fill.h"

namespace graphics {
namespace {

// Calls edge(a, b) for every outline edge whose ends lie on different rows,
// in the outline's order.
template <class Edge>
void for_each_edge(std::span<const tPoint> p, Edge edge) {
  detail::ForEachOutlineEdge(p, [&edge](tPoint a, tPoint b) {
    if (a.y != b.y) edge(a, b);
  });
}

// True when every vertex of p lies inside the viewport, bounds included.
[[nodiscard]] bool all_in_viewport(std::span<const tPoint> p) noexcept {
  for (const tPoint v : p) {
    if (v.x < XLeft || v.x > XRight || v.y < YTop || v.y > YBottom) return false;
  }
  return true;
}

// The part of an outline edge that the fill leaves to do, for an edge whose
// line DrawLine draws whole. A steep edge's line (dx <= dy, walked from its
// upper end) sets on each row below that end the row's crossing, which ends a
// span of the fill: only the upper end is left. Other edges are drawn.
void outline_edge_beyond_fill(tPoint a, tPoint b) noexcept {
  if (std::abs(a.x - b.x) <= std::abs(a.y - b.y)) {
    const tPoint upper = a.y < b.y ? a : b;
    DrawPutPixel(upper.x, upper.y);
  } else {
    DrawLine(a.x, a.y, b.x, b.y);
  }
}

// The edge a-b, screen coordinates, through Line, which takes viewport ones.
void line_from_screen(tPoint a, tPoint b) noexcept { Line(a.x - XLeft, a.y - YTop, b.x - XLeft, b.y - YTop); }

// The outline through DrawPoly, which takes viewport coordinates: a copy of
// the vertices moved by minus the viewport origin. Where the copy would not
// fit a tPoly or a moved coordinate 16 bits, the same edges go to Line in
// 32-bit coordinates instead, so the outline still lies on the fill. With
// every vertex inside the viewport, every edge is, and Line would hand each
// to DrawLine as it is: they go there straight away, less what the fill has
// drawn of them already.
void draw_outline(std::span<const tPoint> p) noexcept {
  const auto n = static_cast<int32_t>(p.size());
  if (all_in_viewport(p)) {
    detail::ForEachOutlineEdge(p, outline_edge_beyond_fill);
    return;
  }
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

// Row y's crossing of an edge as floor(m / d) (d > 0), what m gains from
// one row to the next, and the last row that gain reaches.
struct CrossingFraction {
  int64_t m;
  int64_t d;
  int64_t delta;
  int32_t last_row;
};

[[nodiscard]] CrossingFraction crossing_fraction(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t y) noexcept {
  assert(y1 != y2 && y > std::min(y1, y2) && y <= std::max(y1, y2));
  const int64_t dx = std::abs(int64_t{x2} - x1);
  const int64_t dy = std::abs(int64_t{y2} - y1);
  const int64_t d = 2 * dy, per_row = 2 * dx;
  const int32_t lower_row = std::max(y1, y2);
  if (dx > dy) {
    // Shallow: the pixel in column L.x + k lies round(dy * k / dx) rows from
    // the left end L, so row j from L is entered at the least k with
    // 2 * dy * k > (2 * j - 1) * dx: x = L.x + 1 + floor((2 * dx * j - dx) /
    // (2 * dy)). Down the rows j grows, or, where the edge climbs to L,
    // shrinks, down to L's own row, whose pixel is L.
    const bool first_left = x1 < x2;
    const int64_t lx = first_left ? x1 : x2;
    const int64_t ly = first_left ? y1 : y2;
    const int64_t j = std::abs(y - ly);
    if (j == 0) return {lx * d, d, 0, y};
    const int64_t m = (lx + 1) * d + per_row * j - dx;
    if (ly > y) return {m, d, -per_row, static_cast<int32_t>(ly) - 1};
    return {m, d, per_row, lower_row};
  }
  // Steep: row S.y + k lies ceil(dx * k / dy - 1/2) = floor((2 * dx * k + dy
  // - 1) / (2 * dy)) columns from the upper end S, towards the lower end; to
  // the left, S.x - floor(n / d) is floor((S.x * d + d - 1 - n) / d).
  const bool first_top = y1 < y2;
  const int64_t sx = first_top ? x1 : x2;
  const int64_t ex = first_top ? x2 : x1;
  const int64_t n = per_row * (y - int64_t{first_top ? y1 : y2}) + dy - 1;
  if (ex < sx) return {sx * d + d - 1 - n, d, -per_row, lower_row};
  return {sx * d + n, d, per_row, lower_row};
}

// floor(a / b) and ceil(a / b) for b > 0.
[[nodiscard]] int64_t floor_div(int64_t a, int64_t b) noexcept { return a / b - (a % b < 0 ? 1 : 0); }
[[nodiscard]] int64_t ceil_div(int64_t a, int64_t b) noexcept { return -floor_div(-a, b); }

constexpr int64_t kPixel = int64_t{1} << 32;  // one pixel in an EdgeWalk's position

}  // namespace

namespace detail {

int32_t EdgeCrossing(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t y) noexcept {
  const CrossingFraction f = crossing_fraction(x1, y1, x2, y2, y);
  return static_cast<int32_t>(floor_div(f.m, f.d));
}

EdgeWalk StartEdgeWalk(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t y) noexcept {
  // Upright and diagonal edges, common in small shapes, step whole pixels
  // from a start known without a division: row k from the upper end lies
  // floor(k + (dy - 1) / (2 * dy)) = k columns from it.
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  if (dx == 0 || dx == dy) {
    assert(y1 != y2 && y > std::min(y1, y2) && y <= std::max(y1, y2));
    const bool first_top = y1 < y2;
    const int64_t sign = dx == 0 ? 0 : (first_top ? x2 : x1) > (first_top ? x1 : x2) ? 1 : -1;
    const int64_t x = (first_top ? x1 : x2) + sign * (y - (first_top ? y1 : y2));
    return {x * kPixel, sign * kPixel, std::max(y1, y2)};
  }
  const CrossingFraction f = crossing_fraction(x1, y1, x2, y2, y);
  const int64_t whole = floor_div(f.m, f.d);
  if (f.delta % f.d == 0) {
    // Whole pixels a row: no fraction to carry, and none to round.
    return {whole * kPixel, f.delta / f.d * kPixel, f.last_row};
  }
  const int64_t fraction = f.m - whole * f.d;
  return {whole * kPixel + ceil_div(fraction * kPixel, f.d), ceil_div(f.delta * kPixel, f.d), f.last_row};
}

}  // namespace detail

namespace {

// An edge of the fill on the rows of the screen it crosses, first_row to
// last_row: its walk (position and step as in detail::EdgeWalk), which stops
// at walk_end, on last_row or a row short of it where that row's crossing,
// tail_x, is not the walk's. 24 bytes, as the list moves them a lot.
struct ActiveEdge {
  int64_t position;
  int64_t step;
  int16_t walk_end;
  int16_t last_row;
  int16_t first_row;
  int16_t tail_x;

  [[nodiscard]] int32_t x() const noexcept { return static_cast<int32_t>(position >> 32); }
};

// The edges of one fill, in static storage as Buf is: room for the most edges
// a call can pass (n is 16 bits), used only as far as the polygon needs.
std::array<ActiveEdge, 32767> edges;

// The edge a-b (on different rows) on the screen's rows first to last.
[[nodiscard]] ActiveEdge screen_edge(tPoint a, tPoint b, int32_t first, int32_t last) noexcept {
  const detail::EdgeWalk w = detail::StartEdgeWalk(a.x, a.y, b.x, b.y, first);
  const bool tail = w.last_row < last;  // the edge climbs to its lower end, the left one
  return {w.position,
          w.step,
          static_cast<int16_t>(tail ? w.last_row : last),
          static_cast<int16_t>(last),
          static_cast<int16_t>(first),
          tail ? (a.y > b.y ? a.x : b.x) : int16_t{0}};
}

// Ascending sort of e by key(edge): insertion sort, which costs about one
// comparison an edge where the order barely changes. Should it move more
// than a few edges an edge, std::sort finishes the job.
template <class Key>
void sort_mostly_sorted(std::span<ActiveEdge> e, Key key) noexcept {
  size_t budget = 4 * e.size() + 64;
  for (size_t i = 1; i < e.size(); ++i) {
    if (key(e[i]) >= key(e[i - 1])) continue;
    const ActiveEdge moving = e[i];
    size_t j = i;
    do {
      e[j] = e[j - 1];
      --j;
    } while (j != 0 && key(e[j - 1]) > key(moving));
    e[j] = moving;
    if (i - j > budget) {
      std::sort(e.begin(), e.end(), [&key](const ActiveEdge& a, const ActiveEdge& b) { return key(a) < key(b); });
      return;
    }
    budget -= i - j;
  }
}

// Ascending sort of the active edges by their crossings. From one row to the
// next the order changes only where edges start, end or cross, which the
// insertion sort sees to cheaply. Equal crossings are indistinguishable, so
// any ascending order gives the same spans.
void SortInsert(std::span<ActiveEdge> e) noexcept {
  sort_mostly_sorted(e, [](const ActiveEdge& edge) { return edge.position; });
}

// The edges of p that cross rows of the screen, into `edges` in the order of
// their first rows, those of one row in the outline's order as far as the
// sort keeps it. Returns how many.
size_t collect_edges(std::span<const tPoint> p) noexcept {
  size_t count = 0;
  for_each_edge(p, [&count](tPoint a, tPoint b) {
    const int32_t first = std::max(std::min<int32_t>(a.y, b.y) + 1, 0);
    const int32_t last = std::min<int32_t>(std::max(a.y, b.y), kScreenHeight - 1);
    if (first <= last) edges[count++] = screen_edge(a, b, first, last);
  });
  sort_mostly_sorted(std::span(edges.data(), count), [](const ActiveEdge& edge) { return edge.first_row; });
  return count;
}

// The even-odd fill of p on the screen's rows: an active-edge list, kept in
// the order of the edges' crossings from row to row, each row filled between
// its first and second crossing, third and fourth, and so on. The active
// edges are edges[0, active), those still to come edges[next, count).
void fill_rows(std::span<const tPoint> p, tColor color) noexcept {
  const size_t count = collect_edges(p);
  size_t active = 0, next = 0;
  for (int32_t y = 0; active != 0 || next != count; ++y) {
    if (active == 0) y = edges[next].first_row;
    for (; next != count && edges[next].first_row == y; ++next) {
      if (active != next) edges[active] = edges[next];
      ++active;
    }
    SortInsert(std::span(edges.data(), active));
    for (size_t i = 0; i + 1 < active; i += 2) detail::FillRow(y, edges[i].x(), edges[i + 1].x(), color);
    // On to the next row: each edge steps, takes its tail, or ends.
    size_t kept = 0;
    for (size_t i = 0; i != active; ++i) {
      ActiveEdge& e = edges[i];
      if (y != e.walk_end) {
        e.position += e.step;
      } else if (y != e.last_row) {
        e.position = e.tail_x * kPixel;
        e.walk_end = e.last_row;
      } else {
        continue;
      }
      if (kept != i) edges[kept] = e;
      ++kept;
    }
    active = kept;
  }
}

}  // namespace

void DrawFillPoly(int16_t n, std::span<const tPoint> p) noexcept {
  if (n <= 2) return;
  p = p.first(std::min(static_cast<size_t>(n), p.size()));
  if (p.size() <= 2) return;
  fill_rows(p, CC);
  draw_outline(p);
}

void DrawFillPoly(int16_t n, const tPoint* p) noexcept {
  if (n <= 2) return;
  DrawFillPoly(n, std::span<const tPoint>(p, static_cast<size_t>(n)));
}

}  // namespace graphics
