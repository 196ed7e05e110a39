// The line clipper (Cohen-Sutherland against the viewport) and the outlines
// built on the two line procedures.
//
// Coordinates are carried in 64 bits once the viewport origin is added, so a
// 32-bit coordinate plus a 16-bit origin never overflows and the clip is the
// same for every input; on 16-bit values this is exactly the 16-bit clip.
#include <algorithm>
#include <utility>

#include "core/clip_arithmetic.h"
#include <raster/core.h>
#include "core/outline_edges.h"

namespace graphics {
namespace {

constexpr tCode kLeft = 1;   // x < XLeft
constexpr tCode kRight = 2;  // x > XRight
constexpr tCode kAbove = 4;  // y < YTop
constexpr tCode kBelow = 8;  // y > YBottom

// The count of vertices that a span can supply for a count of n.
[[nodiscard]] int32_t existing_vertices(int32_t n, std::span<const tPoint> p) noexcept {
  return static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(p.size())));
}

// The outcode of (x, y), screen coordinates, against the viewport.
[[nodiscard]] tCode Coding(int64_t x, int64_t y) noexcept {
  tCode c = 0;
  if (x < XLeft) {
    c |= kLeft;
  } else if (x > XRight) {
    c |= kRight;
  }
  if (y < YTop) {
    c |= kAbove;
  } else if (y > YBottom) {
    c |= kBelow;
  }
  return c;
}

}  // namespace

void Line(int32_t x1_in, int32_t y1_in, int32_t x2_in, int32_t y2_in) noexcept {
  int64_t x1 = int64_t{x1_in} + XLeft, y1 = int64_t{y1_in} + YTop;
  int64_t x2 = int64_t{x2_in} + XLeft, y2 = int64_t{y2_in} + YTop;
  tCode c1 = Coding(x1, y1);
  tCode c2 = Coding(x2, y2);
  bool accept = (c1 | c2) == 0;
  // Each pass moves the first endpoint onto one bound it lies beyond; the
  // move keeps it between the two endpoints, so at most four passes run.
  while (!accept && (c1 & c2) == 0) {
    if (c1 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
    }
    if (x1 < XLeft) {
      y1 += detail::ClipOffset(y2 - y1, x2 - x1, XLeft - x1);
      x1 = XLeft;
    } else if (x1 > XRight) {
      y1 += detail::ClipOffset(y2 - y1, x2 - x1, XRight - x1);
      x1 = XRight;
    } else if (y1 < YTop) {
      x1 += detail::ClipOffset(x2 - x1, y2 - y1, YTop - y1);
      y1 = YTop;
    } else if (y1 > YBottom) {
      x1 += detail::ClipOffset(x2 - x1, y2 - y1, YBottom - y1);
      y1 = YBottom;
    }
    c1 = Coding(x1, y1);
    accept = (c1 | c2) == 0;
  }
  // Both endpoints are inside the 16-bit viewport now. Where the viewport
  // leaves the screen, DrawLine sets only the pixels on the screen.
  if (accept) {
    DrawLine(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2), static_cast<int32_t>(y2));
  }
}

namespace {

// An outline edge through Line.
void clipped_edge(tPoint a, tPoint b) noexcept { Line(a.x, a.y, b.x, b.y); }

// An outline edge through DrawLine.
void screen_edge(tPoint a, tPoint b) noexcept { DrawLine(a.x, a.y, b.x, b.y); }

}  // namespace

void DrawPoly(int32_t n, const tPoint* p) noexcept {
  if (n <= 0) return;
  detail::ForEachOutlineEdge({p, static_cast<size_t>(n)}, clipped_edge);
}

void DrawPoly(int32_t n, std::span<const tPoint> p) noexcept { DrawPoly(existing_vertices(n, p), p.data()); }

void DrawDrawPoly(int32_t n, const tPoint* p) noexcept {
  if (n <= 0) return;
  detail::ForEachOutlineEdge({p, static_cast<size_t>(n)}, screen_edge);
}

void DrawDrawPoly(int32_t n, std::span<const tPoint> p) noexcept { DrawDrawPoly(existing_vertices(n, p), p.data()); }

void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept {
  Line(x1, y1, x2, y1);
  Line(x1, y2, x2, y2);
  Line(x1, y1, x1, y2);
  Line(x2, y1, x2, y2);
}

}  // namespace graphics
