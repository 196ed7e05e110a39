// The PNG format's five row filters (none, sub, up, average, Paeth) for
// pictures of whole bytes a pixel (bpp 1 to 8): each way, and the choice of
// one for a row by libpng's rule, so that a row is filtered as libpng's
// writer filters it by default and the file compresses to the same bytes;
// and the check of the rows' zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace png {

inline constexpr uint8_t kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4;

// The rows of a picture being filtered, one at a time: Row() is where the
// next row's row_bytes bytes go, Filter() gives that row filtered (its filter
// byte first, then row_bytes bytes) and keeps it as the row above the next.
// The first row has a row of zeros above it. As libpng does, a picture of
// one row tries none and sub only, one of one column none and up only.
class RowFilter {
 public:
  RowFilter(uint32_t width, uint32_t height, uint32_t bpp);
  [[nodiscard]] uint8_t* Row() { return raw_.data() + kPad; }
  // libpng's choice: the filter whose bytes, each taken as a signed byte,
  // have the least sum of absolute values; the earlier of equal ones in the
  // order none, sub, up, average, Paeth.
  [[nodiscard]] const uint8_t* Filter();

 private:
  static constexpr size_t kPad = 16;  // zeros before each row: the pixel left of the first
  size_t row_bytes_;
  uint32_t bpp_;
  bool sub_, up_, others_;  // the filters tried beside none (others_: average, Paeth)
  std::vector<uint8_t> raw_, above_;      // kPad zeros, then the row
  std::vector<uint8_t> tried_, best_;     // filter byte, then the row filtered
};

// The Adler-32 of count bytes after adler (1 for none): zlib's check of its
// stream, 16 bytes a step.
[[nodiscard]] uint32_t Adler32(uint32_t adler, const uint8_t* bytes, size_t count);

// Undoes filter on row (row_bytes bytes) in place, above being the row above
// it unfiltered (zeros for the first). False for a filter byte past Paeth.
[[nodiscard]] bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* above, size_t row_bytes, uint32_t bpp);

}  // namespace png
