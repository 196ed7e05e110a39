// Sutherland-Hodgman clipping of a polygon to the viewport, and FillPoly.
#include <algorithm>
#include <cassert>

#include "core/clip_arithmetic.h"
#include <raster/core.h>
#include "core/polygon_clip.h"

namespace graphics {
namespace {

// One pass: the edges (n -> 1), (1 -> 2), ..., (n - 1 -> n) in turn, each
// emitting the crossing when exactly one end is inside, then its end vertex
// when that is inside. Returns the count, or kClipRefused when out is full.
// ClipPolygon passes on only a polygon of 1 to 1000 vertices.
template <class Inside, class Cross>
[[nodiscard]] int16_t clip_pass(int16_t n, const tPoly& in, tPoly& out, Inside inside, Cross cross) noexcept {
  assert(n >= 1 && static_cast<size_t>(n) <= in.size());
  size_t m = 0;
  auto emit = [&](tPoint v) {
    if (m == out.size()) return false;
    out[m++] = v;
    return true;
  };
  tPoint P = in[static_cast<size_t>(n) - 1];
  bool Pin = inside(P);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    const tPoint C = in[i];
    const bool Cin = inside(C);
    if (Pin != Cin && !emit(cross(P, C))) return detail::kClipRefused;
    if (Cin && !emit(C)) return detail::kClipRefused;
    P = C;
    Pin = Cin;
  }
  return static_cast<int16_t>(m);
}

// The crossing's other coordinate, measured from the end vertex C: c_other +
// R((p_other - c_other) / (p_tested - c_tested), bound - c_tested). It lies
// between the two ends, so it fits 16 bits.
[[nodiscard]] int16_t cross_at(int16_t c_other, int16_t p_other, int16_t c_tested, int16_t p_tested,
                               int16_t bound) noexcept {
  return static_cast<int16_t>(c_other + detail::ClipOffset(p_other - c_other, p_tested - c_tested,
                                                           bound - c_tested));
}

// The four passes, each reading its bound afresh; a vertex on the bound is
// inside. ClipLeft keeps what lies at or right of XLeft.
void ClipLeft(int16_t n, const tPoly& In, int16_t& m, tPoly& Out) noexcept {
  const int16_t K = XLeft;
  m = clip_pass(n, In, Out, [K](tPoint v) { return v.x >= K; },
                [K](tPoint P, tPoint C) { return tPoint{K, cross_at(C.y, P.y, C.x, P.x, K)}; });
}

// ClipRight keeps what lies at or left of XRight.
void ClipRight(int16_t n, const tPoly& In, int16_t& m, tPoly& Out) noexcept {
  const int16_t K = XRight;
  m = clip_pass(n, In, Out, [K](tPoint v) { return v.x <= K; },
                [K](tPoint P, tPoint C) { return tPoint{K, cross_at(C.y, P.y, C.x, P.x, K)}; });
}

// ClipTop keeps what lies at or below YTop.
void ClipTop(int16_t n, const tPoly& In, int16_t& m, tPoly& Out) noexcept {
  const int16_t K = YTop;
  m = clip_pass(n, In, Out, [K](tPoint v) { return v.y >= K; },
                [K](tPoint P, tPoint C) { return tPoint{cross_at(C.x, P.x, C.y, P.y, K), K}; });
}

// ClipBottom keeps what lies at or above YBottom.
void ClipBottom(int16_t n, const tPoly& In, int16_t& m, tPoly& Out) noexcept {
  const int16_t K = YBottom;
  m = clip_pass(n, In, Out, [K](tPoint v) { return v.y <= K; },
                [K](tPoint P, tPoint C) { return tPoint{cross_at(C.x, P.x, C.y, P.y, K), K}; });
}

}  // namespace

namespace detail {

int16_t ClipPolygon(std::span<const tPoint> p, tPoly& A, tPoly& B) noexcept {
  if (p.empty()) return 0;
  if (p.size() > A.size()) return kClipRefused;

  // A polygon wholly inside the viewport comes through the four passes as it
  // went in, so they are left out.
  bool inside = true;
  for (size_t i = 0; i < p.size(); ++i) {
    const tPoint v{static_cast<int16_t>(p[i].x + XLeft), static_cast<int16_t>(p[i].y + YTop)};
    A[i] = v;
    inside = inside && v.x >= XLeft && v.x <= XRight && v.y >= YTop && v.y <= YBottom;
  }
  if (inside) return static_cast<int16_t>(p.size());
  int16_t m = 0, m2 = 0;
  ClipLeft(static_cast<int16_t>(p.size()), A, m, B);
  if (m <= 0) return m;
  ClipRight(m, B, m2, A);
  if (m2 <= 0) return m2;
  ClipTop(m2, A, m, B);
  if (m <= 0) return m;
  ClipBottom(m, B, m2, A);
  return m2;
}

}  // namespace detail

void FillPoly(int16_t n, std::span<const tPoint> p) noexcept {
  if (n <= 0) return;
  p = p.first(std::min(static_cast<size_t>(n), p.size()));
  tPoly A;  // the two work arrays, 4 KB each of automatic storage
  tPoly B;
  const int16_t m = detail::ClipPolygon(p, A, B);
  if (m > 0) DrawFillPoly(m, A.data());
}

void FillPoly(int16_t n, const tPoint* p) noexcept {
  if (n <= 0) return;
  FillPoly(n, std::span<const tPoint>(p, static_cast<size_t>(n)));
}

}  // namespace graphics
