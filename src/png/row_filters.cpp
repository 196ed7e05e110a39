// The row filters, 16 bytes at a time in GCC's and Clang's vector extension
// (SSE2 or NEON code) where the bytes of a row do not depend on each other:
// filtering, and undoing the up filter. Undoing sub, average and Paeth needs
// each pixel's left neighbour undone first, so those go byte by byte.
#include "png/row_filters.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

// Vectors are passed only between functions of this file (internal linkage).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace png {
namespace {

using Bytes = uint8_t __attribute__((vector_size(16)));
using Words = int16_t __attribute__((vector_size(16)));  // the even bytes, or the odd ones, of Bytes
using Sums = uint16_t __attribute__((vector_size(16)));
constexpr size_t kLanes = 16;
// A byte's part of the sum is at most 128, two bytes to a 16-bit lane a
// vector, so the lanes hold 255 vectors' sums.
constexpr size_t kVectorsPerFlush = 255;

// Two bytes of each 16-bit lane apart and back together.
Words even_bytes(Bytes v) { return reinterpret_cast<Words>(v) & 0xFF; }
Words odd_bytes(Bytes v) { return reinterpret_cast<Words>(reinterpret_cast<Sums>(v) >> 8); }
Bytes joined(Words even, Words odd) { return reinterpret_cast<Bytes>(even | odd << 8); }

Bytes load(const uint8_t* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void store(uint8_t* p, Bytes v) { std::memcpy(p, &v, sizeof v); }

// The predictions of filters 1 to 4 from the bytes left (a), above (b) and
// above left (c): on vectors and on single bytes alike.
struct Sub {
  template <typename T>
  T operator()(T a, T, T) const { return a; }
};
struct Up {
  template <typename T>
  T operator()(T, T b, T) const { return b; }
};
struct Average {
  Bytes operator()(Bytes a, Bytes b, Bytes) const { return (a & b) + ((a ^ b) >> 1); }
  uint8_t operator()(uint8_t a, uint8_t b, uint8_t) const { return static_cast<uint8_t>((a + b) >> 1); }
};
// The one of a, b, c nearest to a + b - c, the earlier of equal ones.
struct Paeth {
  static Words predict(Words a, Words b, Words c) {
    const auto abs = [](Words w) {
      const Words sign = w >> 15;
      return (w ^ sign) - sign;
    };
    const Words pa = abs(b - c), pb = abs(a - c), pc = abs(a + b - c - c);
    const Words take_a = (pa <= pb) & (pa <= pc), take_b = ~take_a & (pb <= pc);
    return (a & take_a) | (b & take_b) | (c & ~(take_a | take_b));
  }
  Bytes operator()(Bytes a, Bytes b, Bytes c) const {
    return joined(predict(even_bytes(a), even_bytes(b), even_bytes(c)), predict(odd_bytes(a), odd_bytes(b), odd_bytes(c)));
  }
  // The same choice in fewer steps for a byte at a time, where undoing the
  // filter waits on each one: a wins while 3c - a - b lies at or below the
  // smaller of a and b, b likewise on the other side, c between.
  // The choices are masks, not branches: on a picture's noise a branch
  // would be mispredicted every few bytes.
  uint8_t operator()(uint8_t a, uint8_t b, uint8_t c) const {
    const int threshold = 3 * c - a - b;
    const int low = std::min(a, b), high = std::max(a, b);
    return static_cast<uint8_t>(threshold <= low ? high : high <= threshold ? low : c);
  }
};

// A filtered byte's part of the sum: its absolute value as a signed byte.
uint32_t weight(uint8_t v) { return v < 128 ? v : 256u - v; }

// The sum libpng chooses by of n filtered bytes.
size_t weights(const uint8_t* bytes, size_t n) {
  size_t sum = 0, i = 0;
  Sums partial{};
  size_t vectors = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const Bytes v = load(bytes + i), negated = -v;
    const Bytes w = v < negated ? v : negated;
    partial += reinterpret_cast<Sums>(even_bytes(w) + odd_bytes(w));
    if (++vectors == kVectorsPerFlush) {
      for (size_t k = 0; k < kLanes / 2; ++k) sum += partial[k];
      partial = Sums{};
      vectors = 0;
    }
  }
  for (size_t k = 0; k < kLanes / 2; ++k) sum += partial[k];
  for (; i < n; ++i) sum += weight(bytes[i]);
  return sum;
}

// Filters row (kPad bytes before it readable, the pixel left of the first
// being zeros) into out, and returns its sum.
template <typename Predict>
size_t filter_row(const uint8_t* row, const uint8_t* above, uint8_t* out, size_t n, uint32_t bpp, Predict predict) {
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    store(out + i, load(row + i) - predict(load(row + i - bpp), load(above + i), load(above + i - bpp)));
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - predict(*(row + i - bpp), above[i], *(above + i - bpp)));
  return weights(out, n);
}

}  // namespace

RowFilter::RowFilter(uint32_t width, uint32_t height, uint32_t bpp)
    : row_bytes_(size_t{width} * bpp),
      bpp_(bpp),
      sub_(width > 1),
      up_(height > 1),
      others_(width > 1 && height > 1),
      raw_(kPad + row_bytes_),
      above_(kPad + row_bytes_),
      tried_(1 + row_bytes_),
      best_(1 + row_bytes_) {}

const uint8_t* RowFilter::Filter() {
  const uint8_t* row = Row();
  const uint8_t* above = above_.data() + kPad;
  best_[0] = kFilterNone;
  std::copy_n(row, row_bytes_, best_.data() + 1);
  if (!sub_ && !up_) {
    std::swap(raw_, above_);
    return best_.data();
  }
  size_t least = weights(row, row_bytes_);
  const auto attempt = [&](uint8_t filter, auto predict) {
    const size_t sum = filter_row(row, above, tried_.data() + 1, row_bytes_, bpp_, predict);
    if (sum < least) {
      least = sum;
      tried_[0] = filter;
      std::swap(tried_, best_);
    }
  };
  if (sub_) attempt(kFilterSub, Sub{});
  if (up_) attempt(kFilterUp, Up{});
  if (others_) {
    attempt(kFilterAverage, Average{});
    attempt(kFilterPaeth, Paeth{});
  }
  std::swap(raw_, above_);
  return best_.data();
}

namespace {

// Undoes sub, average or Paeth (predict) for pixels of B bytes, the pixel to
// the left and the one above it kept in registers: through memory, each byte
// would wait for the store of the one B bytes before it.
template <uint32_t B, typename Predict>
void unpredict(uint8_t* row, const uint8_t* above, size_t n, Predict predict) {
  uint8_t left[B] = {}, above_left[B] = {};
  for (size_t i = 0; i + B <= n; i += B) {
#pragma GCC unroll 4
    for (uint32_t k = 0; k < B; ++k) {
      left[k] = static_cast<uint8_t>(row[i + k] + predict(left[k], above[i + k], above_left[k]));
      row[i + k] = left[k];
      above_left[k] = above[i + k];
    }
  }
}

template <typename Predict>
void unpredict(uint8_t* row, const uint8_t* above, size_t n, uint32_t bpp, Predict predict) {
  switch (bpp) {
    case 3: return unpredict<3>(row, above, n, predict);
    case 4: return unpredict<4>(row, above, n, predict);
    default: break;
  }
  for (size_t i = 0; i < n; ++i)
    row[i] = static_cast<uint8_t>(row[i] + predict(i < bpp ? uint8_t{0} : row[i - bpp], above[i],
                                                   i < bpp ? uint8_t{0} : above[i - bpp]));
}

}  // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* bytes, size_t count) {
  constexpr uint64_t kBase = 65521;
  // The most bytes between reductions: zlib's 5552, 347 vectors, keeps every
  // sum below 2^32.
  constexpr size_t kBlock = 5552;
  // Byte k of a vector weighs 16 - k in the second sum; the even bytes are
  // the low halves of the 16-bit lanes on a little-endian machine.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  const Sums even_weights = kLittle ? Sums{16, 14, 12, 10, 8, 6, 4, 2} : Sums{15, 13, 11, 9, 7, 5, 3, 1};
  const Sums odd_weights = kLittle ? Sums{15, 13, 11, 9, 7, 5, 3, 1} : Sums{16, 14, 12, 10, 8, 6, 4, 2};
  using Quads = uint32_t __attribute__((vector_size(16)));
  const auto widened = [](Sums pairs) {
    const Quads q = reinterpret_cast<Quads>(pairs);
    return (q & 0xFFFF) + (q >> 16);
  };
  const auto total = [](Quads q) { return uint64_t{q[0]} + q[1] + q[2] + q[3]; };
  uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  while (count >= kLanes) {
    const size_t block = std::min(count, kBlock) / kLanes * kLanes;
    Quads sums{}, before{}, weighted{};
    for (size_t i = 0; i < block; i += kLanes) {
      before += sums;
      const Bytes v = load(bytes + i);
      const Sums even = reinterpret_cast<Sums>(even_bytes(v)), odd = reinterpret_cast<Sums>(odd_bytes(v));
      sums += widened(even + odd);
      weighted += widened(even * even_weights + odd * odd_weights);
    }
    s2 = (s2 + s1 * block + kLanes * total(before) + total(weighted)) % kBase;
    s1 = (s1 + total(sums)) % kBase;
    bytes += block;
    count -= block;
  }
  for (size_t i = 0; i < count; ++i) {
    s1 += bytes[i];
    s2 += s1;
  }
  return static_cast<uint32_t>((s2 % kBase) << 16 | (s1 % kBase));
}

bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* above, size_t row_bytes, uint32_t bpp) {
  switch (filter) {
    case kFilterNone:
      return true;
    case kFilterSub:
      unpredict(row, above, row_bytes, bpp, Sub{});
      return true;
    case kFilterUp: {
      size_t i = 0;
      for (; i + kLanes <= row_bytes; i += kLanes) store(row + i, load(row + i) + load(above + i));
      for (; i < row_bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
      return true;
    }
    case kFilterAverage:
      unpredict(row, above, row_bytes, bpp, Average{});
      return true;
    case kFilterPaeth:
      unpredict(row, above, row_bytes, bpp, Paeth{});
      return true;
    default:
      return false;
  }
}

}  // namespace png
