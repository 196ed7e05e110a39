// The limits: the plainest loops that do each workload's stores, written
// without this library's drawing code, against which its procedures are
// measured. All of them write Buf, as the library does.
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "bench/register.h"
#include "bench/scenes.h"
#include <raster/graphics.h>

namespace bench {

namespace g = graphics;

namespace {

alignas(64) g::tBuf destination;

g::tColor* Frame() { return &g::Buf[0][0]; }

void MemsetFrame() { std::memset(Frame(), 0x5A, kFrameBytes); }

// One column, one pointer stepping a row at a time. Not inlined, so that the
// compiler cannot turn the walk over all columns into row stores.
[[gnu::noinline]] void StridedColumn(g::tColor* p, g::tColor c) {
  g::tColor* const end = p + kFramePixels;
  for (; p != end; p += g::kScreenWidth) *p = c;
}

// Every pixel, column by column.
void StridedWalk() {
  for (int x = 0; x < g::kScreenWidth; ++x) StridedColumn(Frame() + x, kInk);
}

// Bresenham's walk, one pixel per step, from the left end (lines wider than
// high) or the upper end (all others).
void PlainLine(const Segment& s, g::tColor c) {
  int x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2;
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const bool x_major = dx > dy;
  if (x_major ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  const ptrdiff_t straight = x_major ? 1 : g::kScreenWidth;
  const ptrdiff_t diagonal =
      x_major ? 1 + (y2 > y1 ? g::kScreenWidth : -g::kScreenWidth) : g::kScreenWidth + (x2 > x1 ? 1 : -1);
  const int straight_increment = 2 * minor, diagonal_increment = 2 * (minor - major);
  int error = 2 * minor - major;
  g::tColor* p = Frame() + y1 * g::kScreenWidth + x1;
  const g::tColor* const end = Frame() + y2 * g::kScreenWidth + x2;
  *p = c;
  while (p != end) {
    if (error > 0) {
      p += diagonal;
      error += diagonal_increment;
    } else {
      p += straight;
      error += straight_increment;
    }
    *p = c;
  }
}

void PlainLines(const std::vector<Segment>& lines) {
  for (const Segment& s : lines) PlainLine(s, kInk);
}

void PlainStore() {
  const g::tColor c = kInk;
  g::tColor* const p = Frame();
  for (int64_t i = 0; i < kFramePixels; ++i) p[i] = c;
}

// The runs of pixels that one FillPoly of p sets, row by row, as (first
// pixel, count) in Buf.
struct Run {
  ptrdiff_t offset;
  size_t count;
};

std::vector<Run> FillRuns(const std::vector<g::tPoint>& p) {
  RasterState();
  g::FillPoly(static_cast<int16_t>(p.size()), p.data());
  std::vector<Run> runs;
  for (ptrdiff_t i = 0; i < kFramePixels;) {
    if (Frame()[i] == kPaper) {
      ++i;
      continue;
    }
    const ptrdiff_t start = i;
    while (i < kFramePixels && Frame()[i] != kPaper && (i == start || i % g::kScreenWidth != 0)) ++i;
    runs.push_back({start, static_cast<size_t>(i - start)});
  }
  return runs;
}

int64_t RunPixels(const std::vector<Run>& runs) {
  int64_t total = 0;
  for (const Run& r : runs) total += static_cast<int64_t>(r.count);
  return total;
}

}  // namespace

void RegisterLimits() {
  auto nothing = [] {};
  for (const char* workload : {"TestClearDevice", "TestClearScreen", "TestDrawHLine", "TestPutChar", "TestWriteS"})
    Add(std::string(workload) + "/limit:memset", kFramePixels, nothing, MemsetFrame);
  Add("TestOutputToScreen/limit:memcpy", kFramePixels, nothing,
      [] {
        std::memcpy(&destination, &g::Buf, kFrameBytes);
        benchmark::DoNotOptimize(destination);
      });
  Add("TestDrawVLine/limit:strided walk", kFramePixels, nothing, StridedWalk);
  // [lines = lines]: clang 14, the browser build's, cannot capture a structured binding.
  for (const auto& [workload, lines] : {std::pair{"TestDrawLine", KitLines()},
                                        std::pair{"TestDrawLineShallow", KitLinesOfHalf(false)},
                                        std::pair{"TestDrawLineSteep", KitLinesOfHalf(true)}})
    Add(std::string(workload) + "/limit:plain Bresenham", TotalPixels(lines), nothing,
        [lines = lines] { PlainLines(lines); });
  AddShortLines("limit:plain Bresenham", nothing,
                [](const std::vector<Segment>& lines) { return [lines] { PlainLines(lines); }; });
  Add("TestDrawPutPixel/limit:plain store", kFramePixels, nothing, PlainStore);
  for (const Shape& shape : Shapes()) {
    const std::vector<Run> runs = FillRuns(shape.vertices);
    Add("FillPoly" + shape.name + "/limit:memset of its runs", RunPixels(runs), nothing, [runs] {
      for (const Run& r : runs) std::memset(Frame() + r.offset, 0x5A, 2 * r.count);
    });
  }
}

}  // namespace bench
