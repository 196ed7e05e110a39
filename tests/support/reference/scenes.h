// The scenes that the benchmarks measure and the tests check, written once:
// the 968 lines of the benchmark kit's TestDrawLine, eight fans from the
// screen's corners for each i from 0 to 120, in the kit's order.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

struct Segment {
  int32_t x1, y1, x2, y2;
};

[[nodiscard]] inline const std::vector<Segment>& KitLines() {
  static const std::vector<Segment> lines = [] {
    std::vector<Segment> l;
    for (int32_t i = 0; i <= 120; ++i) {
      l.push_back({0, 0, 639, i});
      l.push_back({639, 0, 0, i});
      l.push_back({0, 479, 639, 479 - i});
      l.push_back({639, 479, 0, 479 - i});
      l.push_back({0, 0, i, 479});
      l.push_back({0, 479, i, 0});
      l.push_back({639, 0, 639 - i, 479});
      l.push_back({639, 479, 639 - i, 0});
    }
    return l;
  }();
  return lines;
}

}  // namespace reference
