// The PNG codec: whole PNG files to and from pictures of 8-bit channels in
// memory. One interface, two libraries behind it, chosen by CMake: libpng
// (png_libpng.cpp), or where it is missing (Windows, the browser) the
// single-file stb_image and stb_image_write (png_stb.cpp). The callers read
// and write the files themselves, so that each keeps its own way of failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <raster/screen.h>

namespace png {

// A picture of 8-bit channels, row by row with no gap: 3 channels are red,
// green and blue, 4 add alpha.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 4;
  std::vector<uint8_t> bytes;
};

enum class Decoded : uint8_t { kDone, kNotPng, kTooLarge };

// The 8 bytes every PNG file starts with.
inline constexpr size_t kSignatureBytes = 8;
// True when bytes begin with the PNG signature (its first 8 bytes).
[[nodiscard]] bool HasSignature(std::span<const uint8_t> bytes);

// The most bytes of a PNG file that are read: 64 MiB. The largest image
// data a picture of 2^22 pixels (kMaxImagePixels) can need is 40 MiB: 8 bytes
// a pixel at 16-bit RGBA, one filter byte a row, and Adam7's passes add fewer
// than 2 filter bytes a pixel more; stored (uncompressed) deflate blocks add
// 5 bytes in 65,535 and IDAT chunks 12 bytes each. The rest leaves room for
// the ancillary chunks (text, colour profiles, Exif) of real files.
inline constexpr uint64_t kMaxFileBytes = uint64_t{64} << 20;

// Reads up to count bytes of a file into into and returns how many; fewer
// than count only at the end of the file. The caller's own way of failing
// (a run-time error) handles a failed read.
using ReadBytes = std::function<size_t(uint8_t* into, size_t count)>;

// Decodes a PNG file into 8-bit RGBA: any PNG (palette, grey, 16-bit
// channels scaled to 8 bits, a tRNS chunk made alpha, alpha 255 where there
// is none, interlaced), its values as stored, without gamma; rgba is only
// complete on kDone. The file is read chunk by chunk (length, type, data,
// CRC) and judged by one set of rules, whichever library decodes it:
// - kNotPng for a file that does not start with the signature (nothing more
//   is read), a chunk cut off, a chunk length over 2^31 - 1, a type that is
//   not four ASCII letters, a wrong CRC on any chunk, ancillary ones too;
// - kNotPng unless IHDR comes first with 13 bytes: width and height 1 to
//   2^31 - 1, a bit depth the colour type allows, methods 0, interlacing 0
//   or 1; kTooLarge right after it for more than max_pixels pixels;
// - kTooLarge for a chunk that would take the file past kMaxFileBytes;
// - kNotPng for a second IHDR, PLTE or tRNS, an unknown critical chunk, a
//   PLTE in a grey picture, one that is not 1 to 256 entries of 3 bytes, or
//   one after IDAT; a palette picture without PLTE before IDAT;
// - kNotPng for a tRNS that is misplaced (after IDAT, before PLTE, in a
//   picture with alpha) or over-long (more entries than PLTE has, or than
//   the bit depth can index), or a key of the wrong length or with a sample
//   past the bit depth;
// - kNotPng for IDAT chunks that are not consecutive, none with data (empty
//   IDAT chunks are valid and skipped), or a non-empty IEND;
// - kNotPng for image data (the IDAT chunks' data joined) that is not one
//   whole zlib stream with its right Adler-32 and nothing after it, that
//   inflates to fewer or more bytes than the picture needs (inflating stops
//   there), or holds a palette index past the end of PLTE.
// Bytes after IEND are never read; ancillary chunks other than tRNS are
// checked and then skipped.
[[nodiscard]] Decoded Decode(const ReadBytes& read, uint64_t max_pixels, Picture& rgba);
// The same for a file in memory.
[[nodiscard]] Decoded Decode(std::span<const uint8_t> file, uint64_t max_pixels, Picture& rgba);

// Where DecodeRows puts a picture: its size first, then each row of 8-bit
// samples (channels 3, red, green and blue with alpha 255, or 4, RGBA),
// top to bottom, as soon as it is decoded. The rows come before the
// verdict, which may still be kNotPng (the image data's check at its end).
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Start(uint32_t width, uint32_t height) = 0;
  virtual void Row(uint32_t y, const uint8_t* samples, uint32_t channels) = 0;
};
// Decode's verdict for the file, its pixels handed to sink row by row: no
// picture of the whole file is kept where the codec need not make one (the
// codec on libpng inflates the image data of 8-bit RGB and RGBA whole, and
// undoes the filters in it).
[[nodiscard]] Decoded DecodeRows(const ReadBytes& read, uint64_t max_pixels, RowSink& sink);
[[nodiscard]] Decoded DecodeRows(std::span<const uint8_t> file, uint64_t max_pixels, RowSink& sink);

// A PNG file of 8 bits a channel holding picture (3 or 4 channels); empty
// when the library fails.
[[nodiscard]] std::vector<uint8_t> Encode(const Picture& picture);

// The one widening of 5:6:5 colour words for PNG files: count words held as
// bytes in the machine's byte order (as Buf, images and video memory hold
// them) become 8-bit red, green and blue by bit replication (rgb565.h), with
// alpha after them when transparent is given: 0 for that word, 255 for any
// other.
void WidenToBytes(const std::byte* words, size_t count, uint8_t* out, const uint16_t* transparent = nullptr);

// What the screen shows as a picture of 3 channels.
[[nodiscard]] Picture ScreenPicture(std::span<const std::byte, graphics::kScreenBytes> screen);

}  // namespace png
