// The codec on libpng's build writes on zlib with its own row filters and
// reads 8-bit RGB and RGBA with them (inflated by libdeflate): its files are byte for byte the ones
// libpng writes at its defaults, and what libpng writes, with every filter,
// decodes to the picture it was written from; its Adler-32 is zlib's, and its
// judgement of deflate data zlib's.
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "png/deflate_check.h"
#include "png/png.h"
#include "png/row_filters.h"

namespace {

void Append(png_structp png, png_bytep data, size_t count) {
  auto* const bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + count);
}
void Flush(png_structp) {}

// libpng writing picture at its default settings.
std::vector<uint8_t> LibpngFile(const png::Picture& picture) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &bytes, Append, Flush);
    png_set_IHDR(png, info, picture.width, picture.height, 8,
                 picture.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t row_bytes = size_t{picture.width} * picture.channels;
    for (uint32_t y = 0; y < picture.height; ++y) png_write_row(png, picture.bytes.data() + y * row_bytes);
    png_write_end(png, info);
  } else {
    bytes.clear();
  }
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Pictures whose rows favour different filters: flat, ramps across and
// down, a smooth field (average, Paeth), noise (none), and sizes from one
// pixel (no filter but none, or sub or up alone) to larger than one IDAT
// chunk and than the window libpng shrinks for small pictures.
enum class Look { kFlat, kAcross, kDown, kField, kNoise };
png::Picture Make(uint32_t width, uint32_t height, uint32_t channels, Look look) {
  png::Picture picture{width, height, channels, {}};
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (uint32_t c = 0; c < channels; ++c) {
        seed = seed * 1103515245u + 12345u;
        uint32_t v = 0;
        switch (look) {
          case Look::kFlat: v = 90 + 40 * c; break;
          case Look::kAcross: v = x * (c + 1); break;
          case Look::kDown: v = y * 3 + c; break;
          case Look::kField: v = (x * x / 7 + y * 5 + x * y / 3 + c * 50) ^ ((seed >> 16) & 1); break;
          case Look::kNoise: v = seed >> 24; break;
        }
        picture.bytes.push_back(static_cast<uint8_t>(v));
      }
  return picture;
}

struct Case {
  uint32_t width, height, channels;
  Look look;
};

TEST(PngLibpngBytes, TheEncoderWritesLibpngsFileAndTheDecoderReadsBackEveryFilter) {
  const std::vector<Case> cases = {
      {1, 1, 3, Look::kNoise},    {1, 9, 4, Look::kField},    {9, 1, 3, Look::kField},
      {2, 2, 3, Look::kFlat},     {7, 5, 4, Look::kAcross},   {33, 17, 3, Look::kField},
      {64, 64, 4, Look::kNoise},  {100, 40, 3, Look::kDown},  {301, 211, 3, Look::kField},
      {640, 480, 3, Look::kField}, {257, 300, 4, Look::kField}, {640, 48, 3, Look::kNoise},
  };
  std::array<int, 5> filters_seen{};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " + std::to_string(c.channels) +
                 ", look " + std::to_string(static_cast<int>(c.look)));
    const png::Picture picture = Make(c.width, c.height, c.channels, c.look);
    const std::vector<uint8_t> libpng = LibpngFile(picture);
    ASSERT_FALSE(libpng.empty());
    EXPECT_EQ(png::Encode(picture), libpng);

    png::Picture rgba;
    ASSERT_EQ(png::Decode(libpng, uint64_t{1} << 22, rgba), png::Decoded::kDone);
    ASSERT_EQ(rgba.channels, 4u);
    std::vector<uint8_t> expected;
    for (size_t p = 0; p < size_t{c.width} * c.height; ++p) {
      expected.insert(expected.end(), picture.bytes.begin() + static_cast<ptrdiff_t>(p * c.channels),
                      picture.bytes.begin() + static_cast<ptrdiff_t>(p * c.channels + c.channels));
      if (c.channels == 3) expected.push_back(0xFF);
    }
    EXPECT_EQ(rgba.bytes, expected);

    png::RowFilter filter(c.width, c.height, c.channels);
    for (uint32_t y = 0; y < c.height; ++y) {
      std::copy_n(picture.bytes.begin() + static_cast<ptrdiff_t>(y * c.width * c.channels), c.width * c.channels,
                  filter.Row());
      ++filters_seen.at(filter.Filter()[0]);
    }
  }
  // Every filter was chosen somewhere, so each was written and read back.
  for (size_t f = 0; f < filters_seen.size(); ++f) EXPECT_GT(filters_seen[f], 0) << "filter " << f;
}

// Lengths about the 16-byte step and the reduction every 5552 bytes, of noise
// and of bytes all 255 (the largest sums), started from 1 and from a check
// carried on.
TEST(PngLibpngBytes, Adler32IsZlibs) {
  std::vector<uint8_t> noise(200000), full(200000, 0xFF);
  uint32_t seed = 7;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  for (const std::vector<uint8_t>* bytes : {&noise, &full})
    for (const size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{5551}, size_t{5552},
                           size_t{5553}, size_t{11104}, size_t{100003}, size_t{200000}})
      for (const uint32_t start : {1u, 0xFFF0FFF0u % 65521u * 65537u}) {
        const uLong expected = adler32(start, bytes->data(), static_cast<uInt>(n));
        EXPECT_EQ(png::Adler32(start, bytes->data(), n), expected) << n << " bytes from " << start;
      }
}

}  // namespace

namespace {

// zlib's verdict on raw deflate data: it inflates without error to exactly
// size bytes, its last block ending in the data's last byte.
bool ZlibInflates(const std::vector<uint8_t>& deflate, size_t size) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::vector<uint8_t> out(size + 1);
  z.next_in = const_cast<Bytef*>(deflate.data());
  z.avail_in = static_cast<uInt>(deflate.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const bool whole = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0 && z.total_out == size;
  inflateEnd(&z);
  return whole;
}

}  // namespace

// The codec's check of deflate data against zlib itself, on what zlib writes
// at every level and strategy, then damaged: bits flipped or bytes changed
// (in the block headers more often than anywhere), cut short, lengthened,
// and asked for a byte more or fewer. The same seed every run.
TEST(PngLibpngBytes, ZlibTakesWhatZlibInflatesAndNothingElse) {
  std::mt19937 random(29);
  size_t taken = 0, refused = 0;
  for (int k = 0; k < 20000; ++k) {
    const size_t size = 1 + random() % (k % 16 == 0 ? 20000 : 400);
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
      data[i] = i > 0 && random() % 3 != 0 ? data[i - 1] : static_cast<uint8_t>(random() % 4 == 0 ? random() : 7);
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, static_cast<int>(random() % 10), Z_DEFLATED, -MAX_WBITS, 8,
                           static_cast<int>(random() % 5)), Z_OK);
    std::vector<uint8_t> stream(deflateBound(&z, static_cast<uLong>(size)));
    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(size);
    z.next_out = stream.data();
    z.avail_out = static_cast<uInt>(stream.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    stream.resize(stream.size() - z.avail_out);
    deflateEnd(&z);
    for (uint32_t changes = random() % 4; changes > 0; --changes) {
      const size_t at = random() % std::min<size_t>(stream.size(), random() % 2 == 0 ? 40 : stream.size());
      switch (random() % 4) {
        case 0: stream[at] = static_cast<uint8_t>(stream[at] ^ 1u << random() % 8); break;
        case 1: stream[at] = static_cast<uint8_t>(random()); break;
        case 2: if (stream.size() > 1) stream.pop_back(); break;
        default: stream.push_back(static_cast<uint8_t>(random())); break;
      }
    }
    const size_t asked = random() % 8 == 0 ? size + random() % 3 - 1 : size;
    const bool zlib = ZlibInflates(stream, asked);
    ASSERT_EQ(png::ZlibTakes(stream, asked), zlib) << "case " << k << ": " << stream.size() << " bytes, " << asked;
    (zlib ? taken : refused) += 1;
  }
  // Both verdicts, many times each.
  EXPECT_GT(taken, 4000u);
  EXPECT_GT(refused, 4000u);
}
