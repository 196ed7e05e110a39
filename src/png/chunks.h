// The chunk walker in front of both codecs: it reads a PNG file chunk by
// chunk through a callback, judges it by one set of rules (png.h, Decode),
// and hands the codec only what it needs, so that libpng and stb give one
// verdict for every file and neither sees a chunk longer than the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "png/png.h"

namespace png {

// The 8 bytes of length and type before a chunk's data, and the CRC after it.
inline constexpr size_t kChunkHeadBytes = 8, kChunkCrcBytes = 4;
inline constexpr size_t kIhdrBytes = 13;  // IHDR's data, right after the signature

// The PNG format's CRC-32 of count bytes (a chunk's type and data).
[[nodiscard]] uint32_t ChunkCrc(const uint8_t* bytes, size_t count);
[[nodiscard]] uint32_t BigEndian32(const uint8_t* bytes);
void PutBigEndian32(uint8_t* bytes, uint32_t value);

// What IHDR says about the picture.
struct Header {
  uint32_t width = 0, height = 0;
  uint8_t bit_depth = 0, color_type = 0;
  bool interlaced = false;
};
inline constexpr uint8_t kColorGrey = 0, kColorRgb = 2, kColorPalette = 3, kColorGreyAlpha = 4, kColorRgba = 6;

// Reads a PNG file through read as far as its IEND chunk, judged by the
// rules in png.h, the first broken one giving the verdict; nothing after
// IEND is read. On kDone, checked holds the signature, IHDR, PLTE (palette
// pictures only), tRNS, the IDAT chunks that hold data and IEND, each with
// its CRC, and header what IHDR says; the other chunks are left out.
[[nodiscard]] Decoded ReadChunks(const ReadBytes& read, uint64_t max_pixels, std::vector<uint8_t>& checked,
                                 Header& header);

// Calls visit(type, data) for each chunk of a file that ReadChunks passed.
template <typename Visit>
void ForEachChunk(std::span<const uint8_t> checked, Visit visit) {
  for (size_t at = kSignatureBytes; at < checked.size();) {
    const uint32_t length = BigEndian32(&checked[at]);
    visit(std::string_view(reinterpret_cast<const char*>(&checked[at + 4]), 4),
          checked.subspan(at + kChunkHeadBytes, length));
    at += kChunkHeadBytes + length + kChunkCrcBytes;
  }
}

// The bytes the image data inflates to: a filter byte and the packed
// samples for each row of each pass (Adam7's seven, a pass without pixels
// left out, when interlaced). Both codecs inflate no more than this, so a
// small file that would inflate to gigabytes costs no memory or time.
[[nodiscard]] uint64_t FilteredBytes(const Header& header);

// The colours of a palette picture: PLTE's entries, 3 bytes each, and
// tRNS's alpha for the first of them (255 for the rest).
struct Palette {
  std::span<const uint8_t> colours, alpha;
};
// The palette of a file that ReadChunks passed; empty for a picture without.
[[nodiscard]] Palette PaletteOf(std::span<const uint8_t> checked);
// The RGBA of a palette picture from its indices, a byte each; false for an
// index past the end of PLTE. Both codecs decode palette pictures so: libpng
// checks no index at 8 bits and stb reads a colour it never set.
[[nodiscard]] bool ApplyPalette(std::span<const uint8_t> indices, const Palette& palette, std::vector<uint8_t>& rgba);

// Each codec's decoding of a file that ReadChunks passed: kDone or kNotPng.
[[nodiscard]] Decoded DecodeChecked(std::span<const uint8_t> checked, const Header& header, Picture& rgba);
// The same into a sink (png.h, DecodeRows).
[[nodiscard]] Decoded DecodeCheckedRows(std::span<const uint8_t> checked, const Header& header, RowSink& sink);
// A decoded RGBA picture handed to sink row by row.
void FeedRows(const Picture& rgba, RowSink& sink);

}  // namespace png
