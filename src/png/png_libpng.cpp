// The PNG codec on libpng and zlib, reading from and writing to memory.
// Files of 8-bit RGB or RGBA, the ones this library writes, are read on
// libdeflate (twice zlib's speed at inflating) and written on zlib alone,
// with the filters of row_filters.h: libpng's row-at-a-time filtering and
// transforms cost as much as the inflating or more. Writing keeps libpng's defaults (its filter choice, zlib's default
// level, its strategy and window), so the file is byte for byte the one
// libpng writes.
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "png/chunks.h"
#include "png/deflate_check.h"
#include "png/png.h"
#include "png/row_filters.h"

namespace png {
namespace {

// libpng's own handlers print to standard error; ours only go back to the
// setjmp.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// The file being read: what is left of it.
struct Source {
  std::span<const uint8_t> rest;
};

// libpng asks for the next count bytes; a file that ends first is cut off.
void read_from_memory(png_structp png, png_bytep out, size_t count) {
  auto* const source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->rest.size()) png_error(png, "cut off");
  std::memcpy(out, source->rest.data(), count);
  source->rest = source->rest.subspan(count);
}


// Appends a chunk: its length, type, data and CRC.
void PutChunk(std::vector<uint8_t>& file, std::string_view type, std::span<const uint8_t> data) {
  const size_t start = file.size();
  file.resize(start + 4);
  PutBigEndian32(&file[start], static_cast<uint32_t>(data.size()));
  file.insert(file.end(), type.begin(), type.end());
  file.insert(file.end(), data.begin(), data.end());
  const auto crc = static_cast<uint32_t>(
      crc32(crc32(0, nullptr, 0), file.data() + start + 4, static_cast<uInt>(file.size() - start - 4)));
  file.resize(file.size() + 4);
  PutBigEndian32(&file[file.size() - 4], crc);
}

// The bytes of image data in each IDAT chunk that libpng writes.
constexpr size_t kIdatBytes = 8192;

// A PNG file of 8-bit samples from its image data (a zlib stream): the
// signature, IHDR, the data in IDAT chunks as libpng divides it, IEND.
std::vector<uint8_t> FileOf(uint32_t width, uint32_t height, uint8_t color_type, std::span<const uint8_t> stream) {
  static constexpr std::array<uint8_t, kSignatureBytes> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> file(kSignature.begin(), kSignature.end());
  file.reserve(stream.size() + stream.size() / kIdatBytes * 12 + 64);
  std::array<uint8_t, kIhdrBytes> ihdr{};
  PutBigEndian32(&ihdr[0], width);
  PutBigEndian32(&ihdr[4], height);
  ihdr[8] = 8;
  ihdr[9] = color_type;
  PutChunk(file, "IHDR", ihdr);
  for (size_t at = 0; at < stream.size(); at += kIdatBytes)
    PutChunk(file, "IDAT", stream.subspan(at, std::min(kIdatBytes, stream.size() - at)));
  PutChunk(file, "IEND", {});
  return file;
}

// What libpng does to a small picture's zlib header: the window it states
// made the smallest that holds size bytes, its check bits mended.
void OptimizeWindow(std::span<uint8_t> stream, uint64_t size) {
  if (size > 16384 || stream.size() < 2) return;
  const unsigned cmf = stream[0];
  if ((cmf & 0x0F) != 8 || (cmf & 0xF0) > 0x70) return;
  unsigned info = cmf >> 4;
  uint64_t half = uint64_t{1} << (info + 7);
  if (size > half) return;
  do {
    half >>= 1;
    --info;
  } while (info > 0 && size <= half);
  stream[0] = static_cast<uint8_t>((cmf & 0x0F) | info << 4);
  const unsigned flags = stream[1] & 0xE0u;
  stream[1] = static_cast<uint8_t>(flags + 0x1F - ((unsigned{stream[0]} << 8) + flags) % 0x1F);
}

// The checked file with its IDAT chunks joined into one, in the first one's
// place. libpng refuses image data that is not one whole zlib stream with its
// right Adler-32 inflating to exactly the bytes the picture needs (benign
// errors are errors here), except for bytes after the stream in a later IDAT
// chunk, which it skips and stb's codec refuses: in one chunk they are bytes
// after the stream in that chunk, which libpng refuses too. So the image data
// is inflated once, by libpng.
std::vector<uint8_t> with_one_idat(std::span<const uint8_t> checked) {
  std::vector<uint8_t> file(checked.begin(), checked.begin() + kSignatureBytes);
  std::vector<uint8_t> image_data;
  const auto put_chunk = [&file](std::string_view type, std::span<const uint8_t> data) {
    PutChunk(file, type, data);
  };
  bool joined = false;
  ForEachChunk(checked, [&](std::string_view type, std::span<const uint8_t> data) {
    if (type == "IDAT") {
      image_data.insert(image_data.end(), data.begin(), data.end());
      return;
    }
    if (!image_data.empty() && !joined) {
      put_chunk("IDAT", image_data);
      joined = true;
    }
    put_chunk(type, data);
  });
  return file;
}

// Asks libpng for 8-bit RGBA, whatever the file holds; for a palette
// picture, for its indices, a byte each (ApplyPalette gives the colours).
void request_rgba(png_structp png, png_infop info) {
  const png_byte type = png_get_color_type(png, info);
  png_set_interlace_handling(png);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
    png_read_update_info(png, info);
    return;
  }
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency_chunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency_chunk) png_set_tRNS_to_alpha(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !transparency_chunk) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
}

// The row pointers libpng reads through. The picture and they live outside
// the functions that call setjmp, so that nothing those change after the
// setjmp is a local of their own.
std::vector<png_bytep> rows_of(Picture& picture) {
  std::vector<png_bytep> rows(picture.height);
  const size_t row_bytes = size_t{picture.width} * picture.channels;
  for (size_t y = 0; y < picture.height; ++y) rows[y] = picture.bytes.data() + y * row_bytes;
  return rows;
}

Decoded read_png(png_structp png, png_infop info, Picture& rgba, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return Decoded::kNotPng;
  // The chunk walker judged the size and the chunks already; libpng's own
  // limit of a million pixels would refuse pictures the walker allows.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  // The walker leaves out every chunk libpng would have to allocate for (text,
  // profiles); this limit keeps it so should one get through.
  png_set_chunk_malloc_max(png, kMaxFileBytes);
  // What libpng only warns of by default is damage too (image data that is
  // too long, a bad Adler-32), as stb's decoder (png_stb.cpp) refuses it.
  png_set_benign_errors(png, 0);
  png_read_info(png, info);
  request_rgba(png, info);
  rgba.width = png_get_image_width(png, info);
  rgba.height = png_get_image_height(png, info);
  rgba.channels = static_cast<uint32_t>(png_get_channels(png, info));
  rgba.bytes.resize(size_t{rgba.width} * rgba.height * rgba.channels);
  rows = rows_of(rgba);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return Decoded::kDone;
}

// The image data of a checked file inflated whole, by the codec's rules: one
// zlib stream, exactly the bytes the rows need, nothing after it. The
// header's rules are zlib's: deflate, a window of at most 32 KiB, the check
// bits, no preset dictionary. libdeflate inflates the deflate data inside
// it, into a buffer of exactly the bytes the rows need (it refuses a stream
// that would write one more), and ZlibTakes refuses what zlib would of what
// libdeflate takes; the Adler-32 after it is left to the caller.
class ImageData {
 public:
  ImageData(std::span<const uint8_t> checked, size_t needed) {
    std::span<const uint8_t> stream;
    size_t chunks = 0;
    ForEachChunk(checked, [&](std::string_view type, std::span<const uint8_t> data) {
      if (type != "IDAT") return;
      if (++chunks == 1) stream = data;
      else if (chunks == 2) joined_.assign(stream.begin(), stream.end());
      if (chunks >= 2) joined_.insert(joined_.end(), data.begin(), data.end());
    });
    if (chunks >= 2) stream = joined_;
    constexpr size_t kHeadBytes = 2, kCheckBytes = 4;
    if (stream.size() < kHeadBytes + kCheckBytes || (stream[0] & 0x0F) != Z_DEFLATED || stream[0] >> 4 > 7 ||
        (stream[0] << 8 | stream[1]) % 31 != 0 || (stream[1] & 0x20) != 0)
      return;
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    // Not zeroed: every byte is written before it is read.
    bytes_.reset(new (std::nothrow) uint8_t[needed]);
    if (inflater == nullptr || bytes_ == nullptr) return;
    size_t taken = 0, inflated = 0;
    const std::span<const uint8_t> deflate = stream.subspan(kHeadBytes, stream.size() - kHeadBytes - kCheckBytes);
    if (libdeflate_deflate_decompress_ex(inflater.get(), deflate.data(), deflate.size(), bytes_.get(), needed, &taken,
                                         &inflated) != LIBDEFLATE_SUCCESS ||
        inflated != needed || taken != deflate.size() || !ZlibTakes(deflate, needed))
      return;
    adler_ = BigEndian32(stream.data() + stream.size() - kCheckBytes);
    whole_ = true;
  }

  // False unless the stream was whole, of the bytes needed.
  [[nodiscard]] bool Whole() const { return whole_; }
  [[nodiscard]] uint8_t* Bytes() { return bytes_.get(); }
  // The Adler-32 the stream ends in.
  [[nodiscard]] uint32_t Adler() const { return adler_; }

 private:
  std::vector<uint8_t> joined_;  // the IDAT chunks' data, when there are more than one
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t adler_ = 0;
  bool whole_ = false;
};

// Whether the file is one that decode_true_colour reads: 8-bit RGB or RGBA,
// not interlaced, without tRNS.
bool true_colour_8(std::span<const uint8_t> checked, const Header& header) {
  if (header.bit_depth != 8 || header.interlaced || (header.color_type != kColorRgb && header.color_type != kColorRgba))
    return false;
  bool key = false;
  ForEachChunk(checked, [&key](std::string_view type, std::span<const uint8_t>) { key = key || type == "tRNS"; });
  return !key;
}

// An 8-bit RGB or RGBA picture decoded on libdeflate: the image data
// inflated whole, then each row checked into the Adler-32, unfiltered in
// place against the one above and handed to sink while it is in the cache.
Decoded decode_true_colour(std::span<const uint8_t> checked, const Header& header, RowSink& sink) {
  const uint32_t channels = header.color_type == kColorRgba ? 4 : 3;
  const size_t row_bytes = size_t{header.width} * channels;
  ImageData data(checked, (row_bytes + 1) * header.height);
  if (!data.Whole()) return Decoded::kNotPng;
  const std::vector<uint8_t> zeros(row_bytes);
  const uint8_t* above = zeros.data();
  uint32_t adler = 1;
  sink.Start(header.width, header.height);
  uint8_t* row = data.Bytes();
  for (uint32_t y = 0; y < header.height; ++y, row += row_bytes + 1) {
    adler = Adler32(adler, row, row_bytes + 1);
    if (!Unfilter(row[0], row + 1, above, row_bytes, channels)) return Decoded::kNotPng;
    sink.Row(y, row + 1, channels);
    above = row + 1;
  }
  return adler == data.Adler() ? Decoded::kDone : Decoded::kNotPng;
}

// The rows widened to the RGBA picture that Decode gives.
class PictureSink final : public RowSink {
 public:
  explicit PictureSink(Picture& rgba) : rgba_(rgba) {}
  void Start(uint32_t width, uint32_t height) override {
    rgba_.width = width;
    rgba_.height = height;
    rgba_.channels = 4;
    rgba_.bytes.resize(size_t{width} * height * 4);
  }
  void Row(uint32_t y, const uint8_t* samples, uint32_t channels) override {
    uint8_t* out = rgba_.bytes.data() + size_t{y} * rgba_.width * 4;
    if (channels == 4) {
      std::memcpy(out, samples, size_t{rgba_.width} * 4);
      return;
    }
    for (uint32_t x = 0; x < rgba_.width; ++x, samples += 3, out += 4) {
      out[0] = samples[0];
      out[1] = samples[1];
      out[2] = samples[2];
      out[3] = 0xFF;
    }
  }

 private:
  Picture& rgba_;
};

}  // namespace

Decoded DecodeChecked(std::span<const uint8_t> checked, const Header& header, Picture& rgba) {
  if (true_colour_8(checked, header)) {
    PictureSink sink(rgba);
    return decode_true_colour(checked, header, sink);
  }
  const std::vector<uint8_t> joined = with_one_idat(checked);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (png == nullptr) return Decoded::kNotPng;
  png_infop info = png_create_info_struct(png);
  Source source{joined};
  std::vector<png_bytep> rows;
  Decoded result = Decoded::kNotPng;
  if (info != nullptr) {
    png_set_read_fn(png, &source, read_from_memory);
    result = read_png(png, info, rgba, rows);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (result != Decoded::kDone || header.color_type != kColorPalette) return result;
  std::vector<uint8_t> colours;
  if (!ApplyPalette(rgba.bytes, PaletteOf(checked), colours)) return Decoded::kNotPng;
  rgba.channels = 4;
  rgba.bytes = std::move(colours);
  return Decoded::kDone;
}

Decoded DecodeCheckedRows(std::span<const uint8_t> checked, const Header& header, RowSink& sink) {
  if (true_colour_8(checked, header)) return decode_true_colour(checked, header, sink);
  Picture rgba;
  const Decoded decoded = DecodeChecked(checked, header, rgba);
  if (decoded == Decoded::kDone) FeedRows(rgba, sink);
  return decoded;
}

std::vector<uint8_t> Encode(const Picture& picture) {
  if (picture.width == 0 || picture.height == 0 || picture.width > PNG_UINT_31_MAX ||
      picture.height > PNG_UINT_31_MAX || (picture.channels != 3 && picture.channels != 4) ||
      picture.bytes.size() != size_t{picture.width} * picture.height * picture.channels)
    return {};
  const size_t row_bytes = size_t{picture.width} * picture.channels;
  RowFilter filter(picture.width, picture.height, picture.channels);
  const size_t filtered = (row_bytes + 1) * picture.height;
  const bool filtering = picture.width > 1 || picture.height > 1;
  // libpng's zlib settings: the default level, and the filtered strategy
  // unless no row can be filtered; a window no larger than a small
  // picture's filtered bytes need.
  const uint64_t size_for_window =
      row_bytes < 32768 && picture.height < 32768 ? filtered : uint64_t{0xFFFFFFFF};
  int window_bits = 15;
  if (size_for_window <= 16384)
    for (uint64_t half = uint64_t{1} << (window_bits - 1); size_for_window + 262 <= half; half >>= 1) --window_bits;
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8,
                   filtering ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  std::vector<uint8_t> stream(deflateBound(&z, static_cast<uLong>(filtered)));
  z.next_out = stream.data();
  z.avail_out = static_cast<uInt>(stream.size());
  bool ok = true;
  for (uint32_t y = 0; y < picture.height && ok; ++y) {
    std::memcpy(filter.Row(), picture.bytes.data() + y * row_bytes, row_bytes);
    z.next_in = const_cast<Bytef*>(filter.Filter());
    z.avail_in = static_cast<uInt>(row_bytes + 1);
    ok = deflate(&z, Z_NO_FLUSH) == Z_OK && z.avail_in == 0;
  }
  ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
  const size_t stream_bytes = stream.size() - z.avail_out;
  deflateEnd(&z);
  if (!ok) return {};
  OptimizeWindow(std::span<uint8_t>(stream.data(), stream_bytes), size_for_window);
  return FileOf(picture.width, picture.height, picture.channels == 4 ? kColorRgba : kColorRgb,
                std::span<const uint8_t>(stream.data(), stream_bytes));
}

}  // namespace png
