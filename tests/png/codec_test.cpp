// The PNG codec's decoder on damaged and unusual files: one verdict for each,
// whichever library decodes it. The file is built into a runner for each
// codec (libpng and stb on Linux; stb alone on Windows and in the browser),
// so every case here holds both to the same answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "fuzz/png_seeds.h"
#include "png/deflate_check.h"
#include "png/png.h"
#include "png_samples.h"

namespace {

constexpr uint64_t kMostPixels = uint64_t{1} << 22;

struct Result {
  png::Decoded verdict;
  std::vector<uint8_t> rgba;
};

Result DecodeBytes(const std::vector<uint8_t>& file) {
  png::Picture picture;
  Result result{png::Decode(file, kMostPixels, picture), {}};
  if (result.verdict == png::Decoded::kDone) result.rgba = picture.bytes;
  return result;
}

std::string Name(png::Decoded verdict) {
  switch (verdict) {
    case png::Decoded::kDone: return "kDone";
    case png::Decoded::kNotPng: return "kNotPng";
    case png::Decoded::kTooLarge: return "kTooLarge";
  }
  return "?";
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A 2 x 1 grey picture of 8 bits, its image data given as a zlib stream, with
// chunks to put before IDAT and after it.
std::vector<uint8_t> Grey(const std::vector<uint8_t>& zlib, std::vector<PngChunk> before = {},
                          const std::vector<PngChunk>& after = {}) {
  std::vector<PngChunk> chunks = {{"IHDR", HeaderData(2, 1, 8, 0)}};
  chunks.insert(chunks.end(), before.begin(), before.end());
  chunks.push_back({"IDAT", zlib});
  chunks.insert(chunks.end(), after.begin(), after.end());
  chunks.push_back({"IEND", {}});
  return PngBytes(chunks);
}
const std::vector<uint8_t> kGreyRows = {0, 10, 200};  // filter 0, then the two samples
// The same rows in a fixed-Huffman deflate block (zlib's compress2 at level 9).
const std::vector<uint8_t> kCompressedGreyRows = {0x78, 0xDA, 0x63, 0xE0, 0x3A, 0x01, 0x00, 0x00,
                                                  0xDF, 0x00, 0xD3};

// A palette picture of 8 bits: the indices, PLTE's entries and tRNS's.
std::vector<uint8_t> Palette(const std::vector<uint16_t>& indices, size_t entries, std::vector<uint8_t> alpha = {}) {
  std::vector<uint8_t> palette;
  for (size_t k = 0; k < 3 * entries; ++k) palette.push_back(static_cast<uint8_t>(10 * k));
  return PngSamplesBytes({static_cast<uint32_t>(indices.size()), 1, 3, 8, false, indices, palette, std::move(alpha), {}});
}

TEST(PngCodec, DamagedAndMisplacedChunksGetOneVerdictOnEveryCodec) {
  using png::Decoded;
  const std::vector<uint8_t> good = Grey(ZlibStored(kGreyRows));
  std::vector<uint8_t> bad_text_crc = Grey(ZlibStored(kGreyRows), {{"tEXt", {'a', 0, 'b'}}});
  bad_text_crc[33 + 8 + 1] ^= 1;  // a byte of the text chunk after IHDR, under its CRC
  std::vector<uint8_t> bad_adler = ZlibStored(kGreyRows);
  bad_adler.back() ^= 1;
  std::vector<uint8_t> odd_window = ZlibStored(kGreyRows);
  odd_window[0] = 0x88;  // a window of 2^16 bytes, more than deflate allows
  odd_window[1] = static_cast<uint8_t>(31 - (0x88 * 256) % 31);
  std::vector<uint8_t> long_claim = PngBytes({{"IHDR", HeaderData(2, 1, 8, 0)}});
  long_claim.insert(long_claim.end(), {0x7F, 0xFF, 0xFF, 0x00, 't', 'E', 'X', 't', 'a', 0});
  std::vector<uint8_t> longest_claim = long_claim;
  longest_claim[33] = 0x80;  // 2^31 bytes, past the format's limit
  longest_claim[35] = longest_claim[36] = 0;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    Decoded verdict;
  };
  const std::vector<Case> cases = {
      {"whole", good, Decoded::kDone},
      {"bytes after IEND", Join(good, {1, 2, 3}), Decoded::kDone},
      {"an unknown ancillary chunk", Grey(ZlibStored(kGreyRows), {{"xyZq", {1, 2}}}), Decoded::kDone},
      {"a bad CRC on an ancillary chunk", bad_text_crc, Decoded::kNotPng},
      {"an unknown critical chunk", Grey(ZlibStored(kGreyRows), {{"XYZQ", {}}}), Decoded::kNotPng},
      {"a chunk type that is not letters", Grey(ZlibStored(kGreyRows), {{"te1t", {}}}), Decoded::kNotPng},
      {"a second IHDR", Grey(ZlibStored(kGreyRows), {{"IHDR", HeaderData(2, 1, 8, 0)}}), Decoded::kNotPng},
      {"IHDR not first", PngBytes({{"tEXt", {'a', 0}}, {"IHDR", HeaderData(2, 1, 8, 0)},
                                   {"IDAT", ZlibStored(kGreyRows)}, {"IEND", {}}}), Decoded::kNotPng},
      {"a bit depth grey cannot have", PngBytes({{"IHDR", HeaderData(2, 1, 3, 0)}, {"IDAT", ZlibStored(kGreyRows)},
                                                  {"IEND", {}}}), Decoded::kNotPng},
      {"no width", PngBytes({{"IHDR", HeaderData(0, 1, 8, 0)}, {"IDAT", ZlibStored(kGreyRows)}, {"IEND", {}}}),
       Decoded::kNotPng},
      {"IDAT chunks apart", Grey(ZlibStored(kGreyRows), {}, {{"tEXt", {'a', 0}}, {"IDAT", {}}}), Decoded::kNotPng},
      {"an empty IDAT at the end of the run", Grey(ZlibStored(kGreyRows), {}, {{"IDAT", {}}}), Decoded::kDone},
      {"IEND with data", PngBytes({{"IHDR", HeaderData(2, 1, 8, 0)}, {"IDAT", ZlibStored(kGreyRows)}, {"IEND", {0}}}),
       Decoded::kNotPng},
      {"a PLTE in a grey picture", Grey(ZlibStored(kGreyRows), {{"PLTE", {1, 2, 3}}}), Decoded::kNotPng},
      {"a grey key of 4 bytes", Grey(ZlibStored(kGreyRows), {{"tRNS", {0, 10, 0, 0}}}), Decoded::kNotPng},
      {"a grey key past 8 bits", Grey(ZlibStored(kGreyRows), {{"tRNS", {1, 10}}}), Decoded::kNotPng},
      {"tRNS after IDAT", Grey(ZlibStored(kGreyRows), {}, {{"tRNS", {0, 10}}}), Decoded::kNotPng},
      {"a second tRNS", Grey(ZlibStored(kGreyRows), {{"tRNS", {0, 10}}, {"tRNS", {0, 10}}}), Decoded::kNotPng},
      {"image data one byte too long", Grey(ZlibStored({0, 10, 200, 0})), Decoded::kNotPng},
      {"a compressed stream", Grey(kCompressedGreyRows), Decoded::kDone},
      {"bytes after the zlib stream", Grey(Join(ZlibStored(kGreyRows), {1, 2, 3, 4, 5})), Decoded::kNotPng},
      {"bytes after the zlib stream in the next IDAT", Grey(ZlibStored(kGreyRows), {}, {{"IDAT", {9, 9, 9, 9, 9}}}),
       Decoded::kNotPng},
      {"a compressed stream, then bytes", Grey(Join(kCompressedGreyRows, {7, 7})), Decoded::kNotPng},
      {"image data one byte short", Grey(ZlibStored({0, 10})), Decoded::kNotPng},
      {"a wrong Adler-32", Grey(bad_adler), Decoded::kNotPng},
      {"a zlib window past 32 KiB", Grey(odd_window), Decoded::kNotPng},
      {"a chunk that claims 2 GiB less 256 bytes", long_claim, Decoded::kTooLarge},
      {"a chunk that claims 2 GiB", longest_claim, Decoded::kNotPng},
      {"a palette index within PLTE", Palette({0, 2}, 3), Decoded::kDone},
      {"a palette index past PLTE", Palette({0, 3}, 3), Decoded::kNotPng},
      {"a tRNS as long as PLTE", Palette({0, 2}, 3, {0, 1, 2}), Decoded::kDone},
      {"a tRNS longer than PLTE", Palette({0, 2}, 3, {0, 1, 2, 3}), Decoded::kNotPng},
      {"a palette picture without PLTE", PngBytes({{"IHDR", HeaderData(2, 1, 8, 3)}, {"IDAT", ZlibStored(kGreyRows)},
                                                   {"IEND", {}}}), Decoded::kNotPng},
      {"tRNS in a picture with alpha", PngBytes({{"IHDR", HeaderData(1, 1, 8, 6)}, {"tRNS", {0, 1}},
                                                 {"IDAT", ZlibStored({0, 1, 2, 3, 4})}, {"IEND", {}}}), Decoded::kNotPng},
  };
  for (const Case& c : cases) EXPECT_EQ(Name(DecodeBytes(c.file).verdict), Name(c.verdict)) << c.name;
}

// The image data of 8-bit RGB and RGBA files, which the codec on libpng
// inflates row by row itself: the same verdicts as every other picture's.
TEST(PngCodec, TrueColourImageDataIsJudgedByTheSameRules) {
  using png::Decoded;
  const std::vector<uint8_t> rows = {0, 10, 20, 30, 40, 50, 60};  // 2 x 1 RGB, no filter
  const auto rgb = [](const std::vector<std::vector<uint8_t>>& idat_chunks) {
    std::vector<PngChunk> chunks = {{"IHDR", HeaderData(2, 1, 8, 2)}};
    for (const std::vector<uint8_t>& data : idat_chunks) chunks.push_back({"IDAT", data});
    chunks.push_back({"IEND", {}});
    return PngBytes(chunks);
  };
  const std::vector<uint8_t> stream = ZlibStored(rows);
  std::vector<std::vector<uint8_t>> bytewise;
  for (const uint8_t b : stream) bytewise.push_back({b});
  const auto edited = [&stream](size_t at, uint8_t value) {
    std::vector<uint8_t> copy = stream;
    copy[at] = value;
    return copy;
  };
  const auto with_check_bits = [](uint8_t cmf, uint8_t flags) {
    return static_cast<uint8_t>(flags + 31 - (cmf * 256 + flags) % 31 % 31);
  };
  std::vector<uint8_t> bad_adler = stream;
  bad_adler.back() ^= 1;
  std::vector<uint8_t> filter_5 = rows;
  filter_5[0] = 5;
  const std::vector<uint8_t> sub = {1, 10, 20, 30, 30, 30, 30};  // the same row, sub filter
  std::vector<uint8_t> trailing = stream;
  trailing.push_back(0);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    Decoded verdict;
  };
  const std::vector<Case> cases = {
      {"the stream whole", rgb({stream}), Decoded::kDone},
      {"a byte in each IDAT chunk", rgb(bytewise), Decoded::kDone},
      {"the sub filter", rgb({ZlibStored(sub)}), Decoded::kDone},
      {"a wrong Adler-32", rgb({bad_adler}), Decoded::kNotPng},
      {"a window past 32 KiB", rgb({[&] { std::vector<uint8_t> w = edited(0, 0x88); w[1] = with_check_bits(0x88, 0); return w; }()}), Decoded::kNotPng},
      {"a preset dictionary", rgb({edited(1, with_check_bits(0x78, 0x20))}), Decoded::kNotPng},
      {"wrong check bits", rgb({edited(1, static_cast<uint8_t>(stream[1] + 1))}), Decoded::kNotPng},
      {"a method other than deflate", rgb({edited(0, 0x77)}), Decoded::kNotPng},
      {"a byte after the stream", rgb({trailing}), Decoded::kNotPng},
      {"a chunk after the stream", rgb({stream, {0}}), Decoded::kNotPng},
      {"a row too short", rgb({ZlibStored({0, 10, 20, 30, 40, 50})}), Decoded::kNotPng},
      {"a row too long", rgb({ZlibStored({0, 10, 20, 30, 40, 50, 60, 70})}), Decoded::kNotPng},
      {"filter 5", rgb({ZlibStored(filter_5)}), Decoded::kNotPng},
      {"the stream cut short", rgb({std::vector<uint8_t>(stream.begin(), stream.end() - 1)}), Decoded::kNotPng},
  };
  for (const Case& c : cases) {
    const Result result = DecodeBytes(c.file);
    EXPECT_EQ(Name(result.verdict), Name(c.verdict)) << c.name;
    if (c.verdict == Decoded::kDone) {
      EXPECT_EQ(result.rgba, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255})) << c.name;
    }
  }
  const std::vector<uint8_t> rgba =
      PngBytes({{"IHDR", HeaderData(1, 1, 8, 6)}, {"IDAT", ZlibStored({0, 1, 2, 3, 4})}, {"IEND", {}}});
  EXPECT_EQ(DecodeBytes(rgba).rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Deflate data written bit by bit, for streams no compressor writes.
class DeflateBits {
 public:
  // count bits of value, the lowest first.
  DeflateBits& Bits(uint32_t value, int count) {
    for (int k = 0; k < count; ++k) {
      if (used_ == 0) bytes_.push_back(0);
      bytes_.back() = static_cast<uint8_t>(bytes_.back() | ((value >> k) & 1) << used_);
      used_ = (used_ + 1) % 8;
    }
    return *this;
  }
  // A Huffman code of length bits, its highest bit first.
  DeflateBits& Code(uint32_t code, int length) {
    for (int k = length - 1; k >= 0; --k) Bits(code >> k, 1);
    return *this;
  }
  // A stored block of data.
  DeflateBits& Stored(const std::vector<uint8_t>& data, bool last) {
    Bits(last ? 1 : 0, 1).Bits(0, 2);
    used_ = 0;
    const auto length = static_cast<uint16_t>(data.size());
    for (const uint16_t v : {length, static_cast<uint16_t>(~length)}) bytes_.insert(bytes_.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)});
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int used_ = 0;
};

// A Huffman code given by its lengths, with the canonical codes of deflate.
struct Alphabet {
  explicit Alphabet(std::vector<int> of) : lengths(std::move(of)), codes(lengths.size()) {
    std::array<uint32_t, 17> count{}, next{};
    for (const int length : lengths) count[static_cast<size_t>(length)] += length > 0 ? 1 : 0;
    for (size_t bits = 1, code = 0; bits <= 16; ++bits) next[bits] = static_cast<uint32_t>(code = (code + count[bits - 1]) << 1);
    for (size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s] > 0) codes[s] = next[static_cast<size_t>(lengths[s])]++;
  }
  void Put(DeflateBits& out, size_t symbol) const { out.Code(codes[symbol], lengths[symbol]); }
  std::vector<int> lengths;
  std::vector<uint32_t> codes;
};

// Lengths of count symbols, those given set.
std::vector<int> LengthsOf(size_t count, const std::vector<std::pair<size_t, int>>& set) {
  std::vector<int> lengths(count);
  for (const auto& [symbol, length] : set) lengths[symbol] = length;
  return lengths;
}

// The fixed codes of deflate: their lengths, all 288 and 32 symbols of them.
Alphabet FixedLiterals() {
  std::vector<int> lengths(288, 8);
  std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
  std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
  return Alphabet(lengths);
}

// A code length in a dynamic block's header: a symbol of its precode, with
// the extra bits of a repeat (16 to 18).
struct CodeLength {
  size_t symbol;
  uint32_t extra = 0;
};
std::vector<CodeLength> Plainly(const std::vector<int>& lengths) {
  std::vector<CodeLength> plain;
  for (const int length : lengths) plain.push_back({static_cast<size_t>(length)});
  return plain;
}

// A precode of all 19 symbols, 13 of 4 bits and 6 of 5: complete.
std::vector<int> FullPrecode() {
  std::vector<int> precode(19, 5);
  std::fill_n(precode.begin(), 13, 4);
  return precode;
}

// A dynamic block's header: litlen_count and distance_count lengths, given
// as code_lengths, in the precode given.
void DynamicHeader(DeflateBits& out, bool last, size_t litlen_count, size_t distance_count,
                   const std::vector<CodeLength>& code_lengths, const std::vector<int>& precode = FullPrecode()) {
  static constexpr std::array<size_t, 19> kOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  out.Bits(last ? 1 : 0, 1).Bits(2, 2);
  out.Bits(static_cast<uint32_t>(litlen_count - 257), 5).Bits(static_cast<uint32_t>(distance_count - 1), 5).Bits(15, 4);
  for (const size_t symbol : kOrder) out.Bits(static_cast<uint32_t>(precode[symbol]), 3);
  const Alphabet alphabet(precode);
  for (const CodeLength& length : code_lengths) {
    alphabet.Put(out, length.symbol);
    if (length.symbol >= 16) out.Bits(length.extra, length.symbol == 16 ? 2 : length.symbol == 17 ? 3 : 7);
  }
}

// Image data whose deflate streams the codecs (libpng's zlib, libdeflate, stb)
// might judge apart: each is refused unless zlib takes it. The picture is
// 8-bit RGB, its row a filter byte 0 and bytes of 5; most streams put a
// literal 0, a literal 5, a match of 258 bytes at distance 1, then literals,
// with the Adler-32 of those bytes, so that only the deflate data is wrong.
TEST(PngCodec, DeflateDataOnlyAsZlibTakesIt) {
  using png::Decoded;
  constexpr uint32_t kWidth = 100;
  const auto rows_of = [](uint32_t width) {
    std::vector<uint8_t> rows(1 + 3 * size_t{width}, 5);
    rows[0] = 0;
    return rows;
  };
  const std::vector<uint8_t> rows = rows_of(kWidth);
  const auto rgb = [](uint32_t width, const std::vector<uint8_t>& stream) {
    return PngBytes({{"IHDR", HeaderData(width, 1, 8, 2)}, {"IDAT", stream}, {"IEND", {}}});
  };
  constexpr size_t kEnd = 256, kLength258 = 285;
  // The rows in one block of the codes given: the match's distance written by
  // distance(), extra literals after them.
  const auto block = [&](DeflateBits& out, const Alphabet& literals, size_t length_symbol, const auto& distance,
                         size_t extra = 0) {
    literals.Put(out, 0);
    literals.Put(out, 5);
    literals.Put(out, length_symbol);
    distance(out);
    for (size_t k = 260; k < rows.size() + extra; ++k) literals.Put(out, 5);
    literals.Put(out, kEnd);
  };
  const Alphabet fixed = FixedLiterals(), fixed_distances(std::vector<int>(32, 5));
  const auto fixed_block = [&](size_t length_symbol, size_t distance_symbol, size_t extra = 0) {
    DeflateBits out;
    out.Bits(1, 1).Bits(1, 2);
    block(out, fixed, length_symbol, [&](DeflateBits& o) { fixed_distances.Put(o, distance_symbol); }, extra);
    return out.Bytes();
  };
  // A dynamic block of four literal and length codes of 2 bits, the
  // distances' code as given, the match's distance code written as bits.
  const std::vector<int> literal_lengths = LengthsOf(286, {{0, 2}, {5, 2}, {kEnd, 2}, {kLength258, 2}});
  const Alphabet literals(literal_lengths);
  const auto dynamic = [&](size_t litlen_count, const std::vector<int>& distance_lengths, uint32_t distance_code,
                           int distance_bits) {
    DeflateBits out;
    std::vector<int> lengths = literal_lengths;
    lengths.resize(litlen_count);
    lengths.insert(lengths.end(), distance_lengths.begin(), distance_lengths.end());
    DynamicHeader(out, true, litlen_count, distance_lengths.size(), Plainly(lengths));
    block(out, literals, kLength258, [&](DeflateBits& o) { o.Code(distance_code, distance_bits); });
    return out.Bytes();
  };
  const std::vector<int> two_distances = {1, 1}, one_distance = {1}, no_distance = {0};
  // The rows in a stored block, then a dynamic block of only its end, the
  // one code of 1 bit written as bit.
  const auto only_end = [&](uint32_t bit) {
    DeflateBits out;
    out.Stored(rows, false);
    DynamicHeader(out, true, 257, 1, Plainly(LengthsOf(258, {{kEnd, 1}})));
    out.Bits(bit, 1);
    return out.Bytes();
  };
  // A dynamic block whose code lengths are given as precode symbols, its
  // match's distance the code of distance_bits zeros.
  const auto lengths_given = [&](size_t distance_count, const std::vector<CodeLength>& code_lengths,
                                 int distance_bits = 1, const Alphabet* codes = nullptr,
                                 const std::vector<int>& precode = FullPrecode()) {
    DeflateBits out;
    DynamicHeader(out, true, 286, distance_count, code_lengths, precode);
    block(out, codes != nullptr ? *codes : literals, kLength258, [&](DeflateBits& o) { o.Code(0, distance_bits); });
    return rgb(kWidth, ZlibOf(out.Bytes(), rows));
  };
  const auto plain_with = [&](std::vector<int> distance_lengths) {
    std::vector<int> lengths = literal_lengths;
    lengths.insert(lengths.end(), distance_lengths.begin(), distance_lengths.end());
    return Plainly(lengths);
  };
  std::vector<CodeLength> leading_repeat = plain_with(two_distances);
  leading_repeat.erase(leading_repeat.begin(), leading_repeat.begin() + 3);
  leading_repeat.insert(leading_repeat.begin(), {16, 0});  // the first three lengths as repeats of none
  std::vector<CodeLength> over_full = plain_with(two_distances);
  over_full[1] = {2};  // five literal and length codes of 2 bits
  std::vector<CodeLength> repeat_past_end = plain_with(one_distance);
  repeat_past_end.push_back({16, 0});  // the second distance code's 1 bit, and two lengths past the end
  const std::vector<int> incomplete_lengths = LengthsOf(286, {{0, 2}, {5, 2}, {kEnd, 2}, {kLength258, 3}});
  std::vector<int> incomplete_with_distances = incomplete_lengths;
  incomplete_with_distances.insert(incomplete_with_distances.end(), two_distances.begin(), two_distances.end());
  const std::vector<CodeLength> incomplete_code = Plainly(incomplete_with_distances);
  const Alphabet incomplete(incomplete_lengths);
  const std::vector<int> incomplete_precode = [] {
    std::vector<int> precode = FullPrecode();
    precode[18] = 0;  // a repeat of zeros, never used
    return precode;
  }();
  std::vector<CodeLength> repeat_across = plain_with({2, 2, 2, 2});
  repeat_across.resize(repeat_across.size() - 4);
  repeat_across.push_back({16, 1});  // the last literal code's 2 bits, for the four distance codes
  // A stored block of 25,000 bytes, then a fixed block of a match of 258 at the
  // distance of the symbol given (24,577 with no extra bits), then literals.
  constexpr uint32_t kWide = 10000;
  const std::vector<uint8_t> wide_rows = rows_of(kWide);
  const auto far_match = [&](size_t distance_symbol) {
    DeflateBits out;
    out.Stored(std::vector<uint8_t>(wide_rows.begin(), wide_rows.begin() + 25000), false);
    out.Bits(1, 1).Bits(1, 2);
    fixed.Put(out, kLength258);
    fixed_distances.Put(out, distance_symbol);
    out.Bits(0, 13);
    for (size_t k = 25258; k < wide_rows.size(); ++k) fixed.Put(out, 5);
    fixed.Put(out, kEnd);
    return rgb(kWide, ZlibOf(out.Bytes(), wide_rows));
  };
  // 360 bits before the end of block: its 7 zero bits are the last byte.
  const std::vector<uint8_t> good = fixed_block(kLength258, 0);
  ASSERT_EQ(good.size(), 46u);
  ASSERT_EQ(good.back(), 0);
  std::vector<uint8_t> small_window = ZlibOf(good, rows);
  small_window[0] = 0x08;  // a window of 256 bytes, which no decoder holds the distances to
  small_window[1] = 0x1D;
  std::vector<uint8_t> bad_complement = DeflateBits().Stored(rows, true).Bytes();
  bad_complement[3] ^= 1;
  DeflateBits not_last;
  not_last.Stored(rows, false);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    Decoded verdict;
  };
  const std::vector<Case> cases = {
      {"fixed codes", rgb(kWidth, ZlibOf(good, rows)), Decoded::kDone},
      {"a zlib header's window smaller than the distances", rgb(kWidth, small_window), Decoded::kDone},
      {"a length code past the alphabet (286)", rgb(kWidth, ZlibOf(fixed_block(286, 0), rows)), Decoded::kNotPng},
      {"a length code past the alphabet (287)", rgb(kWidth, ZlibOf(fixed_block(287, 0), rows)), Decoded::kNotPng},
      {"a match before the data it copies", rgb(kWidth, ZlibOf(fixed_block(kLength258, 2), rows)), Decoded::kNotPng},
      {"a match that inflates to more bytes", rgb(kWidth, ZlibOf(fixed_block(kLength258, 0, 1), rows_of(kWidth))),
       Decoded::kNotPng},
      {"the stream without its last byte, the end of block's zeros", rgb(kWidth, ZlibOf(std::vector<uint8_t>(good.begin(), good.end() - 1), rows)),
       Decoded::kNotPng},
      {"the stream cut in its last block", rgb(kWidth, ZlibOf(std::vector<uint8_t>(good.begin(), good.end() - 3), rows)),
       Decoded::kNotPng},
      {"the stream without its Adler-32", rgb(kWidth, Join({0x78, 0x01}, good)), Decoded::kNotPng},
      {"no last block", rgb(kWidth, ZlibOf(not_last.Bytes(), rows)), Decoded::kNotPng},
      {"a distance of 24,577", far_match(29), Decoded::kDone},
      {"a distance code past the alphabet (30)", far_match(30), Decoded::kNotPng},
      {"a distance code past the alphabet (31)", far_match(31), Decoded::kNotPng},
      {"dynamic codes", rgb(kWidth, ZlibOf(dynamic(286, two_distances, 0, 1), rows)), Decoded::kDone},
      {"287 literal and length codes", rgb(kWidth, ZlibOf(dynamic(287, two_distances, 0, 1), rows)), Decoded::kNotPng},
      {"31 distance codes", rgb(kWidth, ZlibOf(dynamic(286, LengthsOf(31, {{0, 1}, {1, 1}}), 0, 1), rows)),
       Decoded::kNotPng},
      {"one distance code, of 1 bit", rgb(kWidth, ZlibOf(dynamic(286, one_distance, 0, 1), rows)), Decoded::kDone},
      {"one distance code, the other bit", rgb(kWidth, ZlibOf(dynamic(286, one_distance, 1, 1), rows)),
       Decoded::kNotPng},
      {"no distance code, used", rgb(kWidth, ZlibOf(dynamic(286, no_distance, 0, 1), rows)), Decoded::kNotPng},
      {"only an end of block, its 1 bit; no distance code", rgb(kWidth, ZlibOf(only_end(0), rows)), Decoded::kDone},
      {"only an end of block, the other bit", rgb(kWidth, ZlibOf(only_end(1), rows)), Decoded::kNotPng},
      {"no end of block", lengths_given(1, Plainly(LengthsOf(287, {{0, 1}, {5, 1}}))), Decoded::kNotPng},
      {"an incomplete code", lengths_given(2, incomplete_code, 1, &incomplete), Decoded::kNotPng},
      {"a reserved block type last", rgb(kWidth, ZlibOf(DeflateBits().Stored(rows, false).Bits(1, 1).Bits(3, 2).Bytes(), rows)),
       Decoded::kNotPng},
      {"a stored block's length not its complement's", rgb(kWidth, ZlibOf(bad_complement, rows)), Decoded::kNotPng},
      {"a length repeated across to the distances", lengths_given(4, repeat_across, 2), Decoded::kDone},
      {"a repeat of no length", lengths_given(2, leading_repeat), Decoded::kNotPng},
      {"an over-full code", lengths_given(2, over_full), Decoded::kNotPng},
      {"a length repeated past the lengths", lengths_given(2, repeat_past_end), Decoded::kNotPng},
      {"an incomplete precode", lengths_given(2, plain_with(two_distances), 1, nullptr, incomplete_precode),
       Decoded::kNotPng},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(DecodeBytes(c.file).verdict), Name(c.verdict)) << c.name;
    // The codec's own check of the deflate data (between the zlib header
    // and the Adler-32) alone, where a library's refusal does not hide it.
    const std::vector<uint8_t> idat(c.file.begin() + 41, c.file.end() - 16);  // one IDAT, then IEND
    const size_t width = size_t{c.file[18]} << 8 | c.file[19];
    EXPECT_EQ(png::ZlibTakes(std::span<const uint8_t>(idat).subspan(2, idat.size() - 6), 1 + 3 * width),
              c.verdict == Decoded::kDone)
        << c.name;
  }
}

TEST(PngCodec, EmptyIdatChunksAreSkipped) {
  const std::vector<uint8_t> plain = Grey(ZlibStored(kGreyRows));
  const std::vector<uint8_t> stream = ZlibStored(kGreyRows);
  const std::vector<uint8_t> first(stream.begin(), stream.begin() + 4), rest(stream.begin() + 4, stream.end());
  const std::vector<uint8_t> split = PngBytes({{"IHDR", HeaderData(2, 1, 8, 0)}, {"IDAT", {}}, {"IDAT", first},
                                               {"IDAT", {}}, {"IDAT", rest}, {"IDAT", {}}, {"IEND", {}}});
  const Result a = DecodeBytes(plain), b = DecodeBytes(split);
  ASSERT_EQ(Name(b.verdict), "kDone");
  EXPECT_EQ(b.rgba, (std::vector<uint8_t>{10, 10, 10, 255, 200, 200, 200, 255}));
  EXPECT_EQ(b.rgba, a.rgba);
  // Only empty ones: no image data at all.
  EXPECT_EQ(Name(DecodeBytes(PngBytes({{"IHDR", HeaderData(2, 1, 8, 0)}, {"IDAT", {}}, {"IEND", {}}})).verdict),
            "kNotPng");
}

TEST(PngCodec, APaletteGivesItsColoursAndTrnsAlphaAtEveryBitDepth) {
  for (const int depth : {1, 2, 4, 8}) {
    const size_t entries = size_t{1} << std::min(depth, 4);
    std::vector<uint8_t> palette, alpha;
    std::vector<uint16_t> indices;
    for (size_t k = 0; k < entries; ++k) {
      for (const size_t value : {17 * k, 255 - 17 * k, k}) palette.push_back(static_cast<uint8_t>(value));
      indices.push_back(static_cast<uint16_t>(entries - 1 - k));
    }
    alpha = {0, 128};  // entries past tRNS are opaque
    const Result result = DecodeBytes(PngSamplesBytes(
        {static_cast<uint32_t>(entries), 1, 3, depth, false, indices, palette, alpha, {}}));
    ASSERT_EQ(Name(result.verdict), "kDone") << depth << " bits";
    std::vector<uint8_t> expected;
    for (const size_t index : indices)
      expected.insert(expected.end(), {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2],
                                       index < alpha.size() ? alpha[index] : uint8_t{255}});
    EXPECT_EQ(result.rgba, expected) << depth << " bits";
  }
}

// What a picture of samples decodes to, worked out from the samples alone:
// samples below 8 bits spread over 0 to 255, 16-bit ones scaled as libpng
// scales them, a palette looked up, a key or tRNS made alpha.
std::vector<uint8_t> ExpectedRgba(const PngSamples& png) {
  const auto eight_bits = [&png](uint32_t v) {
    if (png.bit_depth == 16) return static_cast<uint8_t>((v * 255 + 32895) >> 16);
    return static_cast<uint8_t>(v * 255 / ((1u << png.bit_depth) - 1));
  };
  const size_t channels = png.color_type == 2 ? 3 : png.color_type == 4 ? 2 : png.color_type == 6 ? 4 : 1;
  std::vector<uint8_t> rgba;
  for (size_t p = 0; p < size_t{png.width} * png.height; ++p) {
    const uint16_t* s = &png.samples[p * channels];
    if (png.color_type == 3) {
      for (int c = 0; c < 3; ++c) rgba.push_back(png.palette[3 * size_t{s[0]} + static_cast<size_t>(c)]);
      rgba.push_back(s[0] < png.palette_alpha.size() ? png.palette_alpha[s[0]] : uint8_t{255});
      continue;
    }
    const bool colour = (png.color_type & 2) != 0;
    for (size_t c = 0; c < 3; ++c) rgba.push_back(eight_bits(s[colour ? c : 0]));
    const bool keyed = !png.key.empty() && std::equal(png.key.begin(), png.key.end(), s);
    rgba.push_back((png.color_type & 4) != 0 ? eight_bits(s[channels - 1]) : keyed ? uint8_t{0} : uint8_t{255});
  }
  return rgba;
}

TEST(PngCodec, EveryKindOfSeedPictureDecodesToItsSamplesStoredOrCompressed) {
  // The checked-in corpus, where the source tree is at hand (not under node).
  const std::filesystem::path corpus =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "png-corpus";
  const bool with_corpus = std::filesystem::exists(corpus);
  for (const fuzz::PngSeed& seed : fuzz::PngSeeds()) {
    const std::vector<uint8_t> stored = PngSamplesBytes(seed.png);
    const Result plain = DecodeBytes(stored);
    EXPECT_EQ(Name(plain.verdict), "kDone") << seed.name;
    EXPECT_EQ(plain.rgba, ExpectedRgba(seed.png)) << seed.name;
    if (!with_corpus) continue;
    EXPECT_EQ(FileBytes(corpus / (seed.name + ".png")), stored) << seed.name << ": run png_fuzz_seeds fuzz/png-corpus";
    EXPECT_EQ(DecodeBytes(FileBytes(corpus / (seed.name + "-deflate.png"))).rgba, plain.rgba) << seed.name << ", compressed";
  }
}

// A file served through the reader, counting what was asked for.
struct CountingReader {
  std::vector<uint8_t> file;
  size_t served = 0;
  png::ReadBytes Reader() {
    return [this](uint8_t* into, size_t count) {
      const size_t got = std::min(count, file.size() - served);
      std::copy_n(file.begin() + static_cast<ptrdiff_t>(served), got, into);
      served += got;
      return got;
    };
  }
};

TEST(PngCodec, TheReaderStopsAtIendAndAtASignatureThatIsNotPng) {
  const std::vector<uint8_t> good = Grey(ZlibStored(kGreyRows));
  CountingReader png{Join(good, std::vector<uint8_t>(100000, 0xAB))};
  png::Picture picture;
  EXPECT_EQ(Name(png::Decode(png.Reader(), kMostPixels, picture)), "kDone");
  EXPECT_EQ(png.served, good.size());
  CountingReader text{std::vector<uint8_t>(100000, 'x')};
  EXPECT_EQ(Name(png::Decode(text.Reader(), kMostPixels, picture)), "kNotPng");
  EXPECT_EQ(text.served, png::kSignatureBytes);
  // A picture with too many pixels is judged on IHDR alone.
  CountingReader huge{PngBytes({{"IHDR", HeaderData(4096, 4096, 8, 0)}, {"IDAT", std::vector<uint8_t>(5000)}})};
  EXPECT_EQ(Name(png::Decode(huge.Reader(), kMostPixels, picture)), "kTooLarge");
  EXPECT_EQ(huge.served, size_t{33});
}

TEST(PngCodec, AStreamOfChunksWithoutEndStopsAtTheMostBytes) {
  // The signature, IHDR, then one 64 KiB text chunk after another, for ever.
  const std::vector<uint8_t> start = PngBytes({{"IHDR", HeaderData(2, 1, 8, 0)}});
  const std::vector<uint8_t> chunk = PngBytes({{"tEXt", std::vector<uint8_t>(65536, 'a')}});
  const std::vector<uint8_t> text(chunk.begin() + png::kSignatureBytes, chunk.end());
  uint64_t served = 0;
  const png::ReadBytes endless = [&](uint8_t* into, size_t count) {
    for (size_t k = 0; k < count; ++k, ++served)
      into[k] = served < start.size() ? start[static_cast<size_t>(served)]
                                      : text[static_cast<size_t>((served - start.size()) % text.size())];
    return count;
  };
  png::Picture picture;
  EXPECT_EQ(Name(png::Decode(endless, kMostPixels, picture)), "kTooLarge");
  EXPECT_LE(served, png::kMaxFileBytes);
  EXPECT_GT(served, png::kMaxFileBytes - 2 * text.size());
}

}  // namespace
