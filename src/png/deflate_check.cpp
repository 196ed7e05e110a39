// The check of deflate data by zlib's rules (inflate.c, inftrees.c): a
// stored block's length and its complement; a dynamic block's counts of
// codes (at most 286 and 30), its precode complete, its repeats within the
// lengths and after one, an end of block, its codes complete or one symbol
// of 1 bit (whose other bit is no code); no length code past 285 or
// distance code past 29 (fixed blocks have both), no distance past the
// bytes before it; and nothing read past the data.
#include "png/deflate_check.h"

#include <array>
#include <cstring>

namespace png {
namespace {

constexpr int kMaxBits = 15;     // the longest code
constexpr int kFastBits = 10;    // codes up to this long are looked up in one step
constexpr size_t kLengthCodes = 286, kDistanceCodes = 30, kAllLiteralCodes = 288, kAllDistanceCodes = 32;
constexpr int kEndOfBlock = 256;

// The data's bits, the lowest of each byte first. Past its end it reads
// zeros, counted, so that one check at the end says whether any were used.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> data) : next_(data.data()), end_(data.data() + data.size()) {}

  // At least 56 bits in the buffer.
  void Refill() {
    if (count_ >= 56) return;
    if (end_ - next_ >= 8) {
      uint64_t word;
      std::memcpy(&word, next_, sizeof word);
      buffer_ |= word << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    for (; count_ <= 56; count_ += 8) {
      if (next_ < end_) buffer_ |= uint64_t{*next_++} << count_;
      else ++zeros_;
    }
  }
  [[nodiscard]] uint32_t Peek(int n) const { return static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1)); }
  void Drop(int n) {
    buffer_ >>= n;
    count_ -= n;
  }
  // n bits (at most 32) taken; the buffer must hold them.
  uint32_t Take(int n) {
    const uint32_t v = Peek(n);
    Drop(n);
    return v;
  }
  // Drops the bits left of the byte being read.
  void AlignToByte() { Drop(count_ % 8); }
  // Skips count bytes after an aligned point; false past the end.
  bool Skip(uint64_t count) {
    for (; count > 0 && count_ >= 8; --count) Drop(8);
    if (count == 0) return true;
    if (count > static_cast<uint64_t>(end_ - next_) || zeros_ > 0) return false;
    next_ += count;
    buffer_ = 0;  // the buffer is empty, but a refill may have put bits of the skipped bytes above it
    return true;
  }
  // Zeros were read past the end.
  [[nodiscard]] bool PastEnd() const { return zeros_ * 8 > count_; }
  // Whole bytes of the data not read, once the buffer's are given back.
  [[nodiscard]] int64_t BytesLeft() const {
    return (end_ - next_) + (count_ / 8) - static_cast<int64_t>(zeros_);
  }

 private:
  const uint8_t* next_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  int count_ = 0;
  int64_t zeros_ = 0;  // bytes of zeros put in past the end
};

// A prefix code from its lengths under zlib's rules (inftrees.c).
class Code {
 public:
  enum class Kind { kPrecode, kSymbols };

  // False for lengths zlib refuses: over-full, or incomplete other than a
  // code of one symbol of 1 bit (none for the precode); an empty code is
  // taken, and no symbol decodes from it.
  bool Build(const uint8_t* lengths, size_t n, Kind kind) {
    counts_.fill(0);
    for (size_t s = 0; s < n; ++s) ++counts_[lengths[s]];
    counts_[0] = 0;
    int longest = kMaxBits;
    while (longest > 0 && counts_[static_cast<size_t>(longest)] == 0) --longest;
    fast_.fill(0);
    if (longest == 0) return true;
    int left = 1;
    for (size_t len = 1; len <= kMaxBits; ++len) {
      left = (left << 1) - counts_[len];
      if (left < 0) return false;
    }
    if (left > 0 && (kind == Kind::kPrecode || longest != 1)) return false;
    std::array<uint16_t, kMaxBits + 1> offsets{}, next_code{};
    for (size_t len = 1, code = 0; len < kMaxBits; ++len) {
      offsets[len + 1] = static_cast<uint16_t>(offsets[len] + counts_[len]);
      code = (code + counts_[len]) << 1;
      next_code[len + 1] = static_cast<uint16_t>(code);
    }
    for (size_t s = 0; s < n; ++s) {
      const size_t len = lengths[s];
      if (len == 0) continue;
      symbols_[offsets[len]++] = static_cast<uint16_t>(s);
      const uint32_t code = next_code[len]++;
      if (len > kFastBits) continue;
      uint32_t reversed = 0;
      for (size_t b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
      for (uint32_t at = reversed; at < fast_.size(); at += 1u << len)
        fast_[at] = static_cast<uint16_t>(s << 4 | len);
    }
    return true;
  }

  // The next symbol, or -1 for bits that are no code. The buffer holds 15 bits.
  int Decode(BitReader& bits) const {
    const uint16_t entry = fast_[bits.Peek(kFastBits)];
    if (entry != 0) {
      bits.Drop(entry & 15);
      return entry >> 4;
    }
    // Bit by bit, as puff does: the codes of each length follow the
    // shorter ones'.
    const uint32_t peeked = bits.Peek(kMaxBits);
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      code |= static_cast<int>((peeked >> (len - 1)) & 1);
      const int count = counts_[static_cast<size_t>(len)];
      if (code - count < first) {
        bits.Drop(len);
        return symbols_[static_cast<size_t>(index + code - first)];
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  std::array<uint16_t, 1 << kFastBits> fast_{};  // symbol << 4 | length, 0 for none
  std::array<uint16_t, kMaxBits + 1> counts_{};
  std::array<uint16_t, kAllLiteralCodes> symbols_{};  // by length, then value
};

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The fixed block's codes: all 288 and 32 symbols, those past the
// alphabets refused as they decode.
struct FixedCodes {
  Code literals, distances;
  FixedCodes() {
    std::array<uint8_t, kAllLiteralCodes> lengths{};
    for (size_t s = 0; s < lengths.size(); ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    static_cast<void>(literals.Build(lengths.data(), lengths.size(), Code::Kind::kSymbols));
    lengths.fill(5);
    static_cast<void>(distances.Build(lengths.data(), kAllDistanceCodes, Code::Kind::kSymbols));
  }
};

// A dynamic block's header: its codes built into literals and distances.
bool read_dynamic(BitReader& bits, Code& literals, Code& distances) {
  static constexpr std::array<uint8_t, 19> kOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  bits.Refill();
  const size_t literal_count = 257 + bits.Take(5), distance_count = 1 + bits.Take(5), precode_count = 4 + bits.Take(4);
  if (literal_count > kLengthCodes || distance_count > kDistanceCodes) return false;
  std::array<uint8_t, 19> precode_lengths{};
  for (size_t k = 0; k < precode_count; ++k) {
    bits.Refill();
    precode_lengths[kOrder[k]] = static_cast<uint8_t>(bits.Take(3));
  }
  Code precode;
  if (!precode.Build(precode_lengths.data(), precode_lengths.size(), Code::Kind::kPrecode)) return false;
  std::array<uint8_t, kLengthCodes + kDistanceCodes> lengths{};
  const size_t total = literal_count + distance_count;
  for (size_t k = 0; k < total;) {
    bits.Refill();
    const int symbol = precode.Decode(bits);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[k++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t length = 0;
    size_t repeat = 0;
    if (symbol == 16) {
      if (k == 0) return false;
      length = lengths[k - 1];
      repeat = 3 + bits.Take(2);
    } else {
      repeat = symbol == 17 ? 3 + bits.Take(3) : 11 + bits.Take(7);
    }
    if (k + repeat > total) return false;
    for (; repeat > 0; --repeat) lengths[k++] = length;
  }
  if (lengths[kEndOfBlock] == 0) return false;
  return literals.Build(lengths.data(), literal_count, Code::Kind::kSymbols) &&
         distances.Build(lengths.data() + literal_count, distance_count, Code::Kind::kSymbols);
}

// A block's symbols up to its end, the bytes they make counted into at.
bool read_symbols(BitReader& bits, const Code& literals, const Code& distances, uint64_t& at, uint64_t size) {
  for (;;) {
    bits.Refill();
    const int symbol = literals.Decode(bits);
    if (symbol < kEndOfBlock) {
      if (symbol < 0 || ++at > size) return false;
      continue;
    }
    if (symbol == kEndOfBlock) return true;
    const auto length_code = static_cast<size_t>(symbol - kEndOfBlock - 1);
    if (length_code >= kLengthBase.size()) return false;
    const uint32_t length = kLengthBase[length_code] + bits.Take(kLengthExtra[length_code]);
    const int distance_code = distances.Decode(bits);
    if (distance_code < 0 || static_cast<size_t>(distance_code) >= kDistanceCodes) return false;
    const auto d = static_cast<size_t>(distance_code);
    const uint32_t distance = kDistanceBase[d] + bits.Take(kDistanceExtra[d]);
    if (distance > at) return false;
    at += length;
    if (at > size) return false;
  }
}

}  // namespace

bool ZlibTakes(std::span<const uint8_t> deflate, uint64_t size) {
  static const FixedCodes fixed;
  BitReader bits(deflate);
  Code literals, distances;
  uint64_t at = 0;
  for (bool last = false; !last;) {
    bits.Refill();
    last = bits.Take(1) != 0;
    switch (bits.Take(2)) {
      case 0: {
        bits.AlignToByte();
        bits.Refill();
        const uint32_t length = bits.Take(16), complement = bits.Take(16);
        if (length != (~complement & 0xFFFF) || bits.PastEnd() || !bits.Skip(length)) return false;
        at += length;
        if (at > size) return false;
        break;
      }
      case 1:
        if (!read_symbols(bits, fixed.literals, fixed.distances, at, size)) return false;
        break;
      case 2:
        if (!read_dynamic(bits, literals, distances) || !read_symbols(bits, literals, distances, at, size))
          return false;
        break;
      default:
        return false;
    }
    if (bits.PastEnd()) return false;
  }
  return at == size && bits.BytesLeft() == 0;
}

}  // namespace png
