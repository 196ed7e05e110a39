// The chunk walker (chunks.h): reads a PNG file chunk by chunk, never more
// than the chunk in hand and never a piece larger than 64 KiB at once, so a
// chunk that claims more than the file holds costs no memory, and applies
// the rules of png.h before either codec sees a byte.
#include "png/chunks.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace png {
namespace {

constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;  // 2^31 - 1, the format's limit
constexpr size_t kReadPiece = 65536;

bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads count bytes onto the end of bytes, a piece at a time; false when
// the file ends first.
bool read_onto(const ReadBytes& read, std::vector<uint8_t>& bytes, size_t count) {
  while (count > 0) {
    const size_t piece = std::min(count, kReadPiece);
    const size_t at = bytes.size();
    // Grows by one piece only, after the piece before it has arrived in full.
    bytes.resize(at + piece);
    const size_t got = read(bytes.data() + at, piece);
    // Cuts off what the read did not fill, so bytes holds file data alone. A short count is taken
    // as the file's end, so read must deliver all it is asked for while it can.
    bytes.resize(at + got);
    if (got != piece) return false;
    count -= piece;
  }
  return true;
}

// Whether the bit depth is one the colour type allows.
bool depth_allowed(uint8_t color_type, uint8_t depth) {
  switch (color_type) {
    case kColorGrey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kColorPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kColorRgb:
    case kColorGreyAlpha:
    case kColorRgba: return depth == 8 || depth == 16;
    default: return false;
  }
}

// The walk's state: what has been seen so far.
class Walk {
 public:
  Walk(uint64_t max_pixels, Header& header) : max_pixels_(max_pixels), header_(header) {}

  // Judges the chunk (type and data) that follows what came before; kDone
  // when it breaks no rule. keep tells whether the codec needs it.
  Decoded Judge(std::string_view type, std::span<const uint8_t> data, bool& keep) {
    keep = false;
    const bool idat = type == "IDAT";
    // Any other chunk closes the run of IDATs, even one that is skipped afterwards; a later IDAT
    // is then refused, since the picture's data must be consecutive.
    if (idat_ == Idat::kIn && !idat) idat_ = Idat::kAfter;
    if (type == "IHDR") return Ihdr(data, keep);
    if (!ihdr_seen_) return Decoded::kNotPng;
    if (type == "PLTE") return Plte(data, keep);
    if (type == "tRNS") return Trns(data, keep);
    if (idat) {
      // A palette picture needs its PLTE before the first IDAT.
      if (idat_ == Idat::kAfter || (header_.color_type == kColorPalette && palette_entries_ == 0)) return Decoded::kNotPng;
      idat_ = Idat::kIn;
      // An empty IDAT is dropped, yet it still opens the run, so a PLTE or tRNS after it is
      // refused.
      keep = !data.empty();
      with_data_ = with_data_ || keep;
      return Decoded::kDone;
    }
    // The end is accepted only when it is empty itself and some IDAT before it carried bytes.
    if (type == "IEND") {
      keep = true;
      return data.empty() && with_data_ ? Decoded::kDone : Decoded::kNotPng;
    }
    // An unknown critical chunk (its first letter upper case) cannot be skipped.
    return (type[0] & 0x20) == 0 ? Decoded::kNotPng : Decoded::kDone;
  }

 private:
  enum class Idat : uint8_t { kBefore, kIn, kAfter };

  Decoded Ihdr(std::span<const uint8_t> data, bool& keep) {
    // The exact size makes every fixed index below valid; a second IHDR is refused too.
    if (ihdr_seen_ || data.size() != kIhdrBytes) return Decoded::kNotPng;
    ihdr_seen_ = true;
    keep = true;
    // The caller's header is filled before its values are checked, so it may be relied on only
    // when the whole walk ends in kDone.
    header_ = {BigEndian32(&data[0]), BigEndian32(&data[4]), data[8], data[9], data[12] == 1};
    if (header_.width == 0 || header_.height == 0 || header_.width > kMaxChunkLength ||
        header_.height > kMaxChunkLength || !depth_allowed(header_.color_type, header_.bit_depth) || data[10] != 0 ||
        data[11] != 0 || data[12] > 1)
      return Decoded::kNotPng;
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass any limit.
    return uint64_t{header_.width} * header_.height > max_pixels_ ? Decoded::kTooLarge : Decoded::kDone;
  }

  Decoded Plte(std::span<const uint8_t> data, bool& keep) {
    // Bit 1 of the colour type means colour: it is clear in 0 and 4 (grey, grey with alpha) and
    // set in 2, 3 and 6.
    const bool grey = (header_.color_type & 2) == 0;
    if (grey || palette_entries_ != 0 || trns_seen_ || idat_ != Idat::kBefore || data.empty() || data.size() % 3 != 0 ||
        data.size() > 3 * 256)
      return Decoded::kNotPng;
    // Never 0 here, as empty data was refused, so 0 elsewhere means that no PLTE has come.
    palette_entries_ = data.size() / 3;
    // RGB pictures may suggest a palette; nothing decodes through it.
    keep = header_.color_type == kColorPalette;
    return Decoded::kDone;
  }

  Decoded Trns(std::span<const uint8_t> data, bool& keep) {
    if (trns_seen_ || idat_ != Idat::kBefore) return Decoded::kNotPng;
    trns_seen_ = true;
    keep = true;
    // The largest value a sample can have: 3 at depth 2, 255 at depth 8. Ihdr has already limited
    // the depth, so the shift stays in range.
    const uint32_t sample_max = header_.bit_depth == 16 ? 0xFFFFu : (1u << header_.bit_depth) - 1;
    // The transparent colour has one big-endian 16-bit value per channel, whatever the depth. At
    // depth 4 the bytes 00 0F fit, while 00 10 is refused.
    const auto key_fits = [&](size_t samples) {
      if (data.size() != 2 * samples) return false;
      for (size_t k = 0; k < samples; ++k)
        if ((uint32_t{data[2 * k]} << 8 | data[2 * k + 1]) > sample_max) return false;
      return true;
    };
    switch (header_.color_type) {
      case kColorGrey: return key_fits(1) ? Decoded::kDone : Decoded::kNotPng;
      case kColorRgb: return key_fits(3) ? Decoded::kDone : Decoded::kNotPng;
      case kColorPalette: {
        // Alpha is allowed only for entries a pixel can name: with 200 colours at depth 4, at most
        // 16. Without a PLTE this is 0, so a tRNS that comes before its palette is refused.
        const size_t indexable = std::min<size_t>(palette_entries_, size_t{1} << header_.bit_depth);
        return !data.empty() && data.size() <= indexable ? Decoded::kDone : Decoded::kNotPng;
      }
      default: return Decoded::kNotPng;  // the picture has alpha already
    }
  }

  uint64_t max_pixels_;
  Header& header_;
  // with_data_ is set once an IDAT held at least one byte; IEND needs it.
  bool ihdr_seen_ = false, trns_seen_ = false, with_data_ = false;
  size_t palette_entries_ = 0;
  Idat idat_ = Idat::kBefore;
};

}  // namespace

// The CRC-32 of PNG, low bit first. ReadChunks passes type and data together, as the length field
// is not covered.
uint32_t ChunkCrc(const uint8_t* bytes, size_t count) {
  // Eight tables, so that eight bytes take eight independent lookups rather
  // than a chain of eight: table[j][n] is the remainder of byte n followed by
  // j zero bytes.
  static const auto table = [] {
    std::array<std::array<uint32_t, 256>, 8> remainders{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      remainders[0][n] = c;
    }
    // Each table appends one more zero byte to the remainders of the table before it, so the
    // tables must be filled in this order.
    for (size_t j = 1; j < 8; ++j)
      for (size_t n = 0; n < 256; ++n)
        remainders[j][n] = remainders[0][remainders[j - 1][n] & 0xFF] ^ (remainders[j - 1][n] >> 8);
    return remainders;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    // The running remainder touches only the next four bytes. They are put together low byte first
    // by shifts, so the host's byte order does not matter. The first byte has seven more behind it
    // in the block, hence table 7; the last has none, hence table 0.
    const uint32_t low = crc ^ (uint32_t{bytes[k]} | uint32_t{bytes[k + 1]} << 8 | uint32_t{bytes[k + 2]} << 16 |
                                uint32_t{bytes[k + 3]} << 24);
    crc = table[7][low & 0xFF] ^ table[6][low >> 8 & 0xFF] ^ table[5][low >> 16 & 0xFF] ^ table[4][low >> 24] ^
          table[3][bytes[k + 4]] ^ table[2][bytes[k + 5]] ^ table[1][bytes[k + 6]] ^ table[0][bytes[k + 7]];
  }
  // The bytes left over go one at a time: an IHDR's 17 bytes of type and data make two blocks of
  // eight and one step here.
  for (; k < count; ++k) crc = table[0][(crc ^ bytes[k]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void PutBigEndian32(uint8_t* bytes, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(value >> (24 - 8 * k));
}

// The result refers to the bytes of checked, which must outlive it unchanged. For a grey or RGB
// picture alpha is the raw transparent colour of its tRNS, not a list of alpha values, so only
// palette pictures can use it as one.
Palette PaletteOf(std::span<const uint8_t> checked) {
  Palette palette;
  ForEachChunk(checked, [&palette](std::string_view type, std::span<const uint8_t> data) {
    if (type == "PLTE") palette.colours = data;
    if (type == "tRNS") palette.alpha = data;
  });
  return palette;
}

uint64_t FilteredBytes(const Header& header) {
  const uint64_t channels = header.color_type == kColorRgb         ? 3
                            : header.color_type == kColorGreyAlpha ? 2
                            : header.color_type == kColorRgba      ? 4
                                                                   : 1;
  const uint64_t bits = channels * header.bit_depth;
  // Each row is a filter byte and its pixels packed into whole bytes: 5 pixels of 1 bit take 1 +
  // (5 + 7) / 8 = 2 bytes.
  const auto rows = [bits](uint64_t width, uint64_t height) { return height * (1 + (width * bits + 7) / 8); };
  if (!header.interlaced) return rows(header.width, header.height);
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  // First column and row of each interlace pass, then its steps across and down.
  static constexpr std::array<Pass, 7> kAdam7 = {
      {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
  uint64_t bytes = 0;
  // A pass without pixels has no rows and so no filter bytes. A 3 by 3 grey picture of depth 8
  // skips the second and third passes and takes 2 + 2 + 3 + 4 + 4 = 15 bytes, against 12 without
  // interlacing.
  for (const Pass& p : kAdam7)
    if (header.width > p.x && header.height > p.y)
      bytes += rows((header.width - p.x + p.dx - 1) / p.dx, (header.height - p.y + p.dy - 1) / p.dy);
  return bytes;
}

// Takes one index per byte, already unpacked. When it returns false, rgba has its full size but is
// only partly filled.
bool ApplyPalette(std::span<const uint8_t> indices, const Palette& palette, std::vector<uint8_t>& rgba) {
  const size_t entries = palette.colours.size() / 3;
  rgba.resize(indices.size() * 4);
  uint8_t* out = rgba.data();
  for (const size_t index : indices) {
    // The walk never sees pixel values, so an index past the palette is first found here.
    if (index >= entries) return false;
    std::copy_n(&palette.colours[3 * index], 3, out);
    // tRNS may be shorter than the palette: with 4 colours and 2 alpha values, entries 2 and 3 are
    // opaque.
    out[3] = index < palette.alpha.size() ? palette.alpha[index] : uint8_t{255};
    out += 4;
  }
  return true;
}

// On kDone, checked holds the signature and the kept chunks, each whole with head and CRC, up to
// IEND. On any other result it holds whatever had been read and must not be decoded.
Decoded ReadChunks(const ReadBytes& read, uint64_t max_pixels, std::vector<uint8_t>& checked, Header& header) {
  checked.clear();
  if (!read_onto(read, checked, kSignatureBytes) || !HasSignature(checked)) return Decoded::kNotPng;
  Walk walk(max_pixels, header);
  uint64_t file_bytes = kSignatureBytes;
  for (;;) {
    const size_t start = checked.size();
    if (!read_onto(read, checked, kChunkHeadBytes)) return Decoded::kNotPng;
    const uint32_t length = BigEndian32(&checked[start]);
    // Good only until the next read_onto, which may move the buffer; that is why typed is taken
    // anew below.
    const uint8_t* type = &checked[start + 4];
    if (length > kMaxChunkLength || !std::all_of(type, type + 4, is_letter)) return Decoded::kNotPng;
    // IHDR comes first: a file that starts otherwise is not read further.
    if (start == kSignatureBytes && (length != kIhdrBytes || std::string_view(reinterpret_cast<const char*>(type), 4) != "IHDR"))
      return Decoded::kNotPng;
    // Counts skipped chunks as well, which checked.size() would not, and is tested before the
    // chunk's data is read.
    file_bytes += kChunkHeadBytes + length + kChunkCrcBytes;
    if (file_bytes > kMaxFileBytes) return Decoded::kTooLarge;
    if (!read_onto(read, checked, size_t{length} + kChunkCrcBytes)) return Decoded::kNotPng;
    const uint8_t* const typed = &checked[start + 4];
    if (BigEndian32(typed + 4 + length) != ChunkCrc(typed, size_t{length} + 4)) return Decoded::kNotPng;
    bool keep = false;
    const std::string_view name(reinterpret_cast<const char*>(typed), 4);
    const Decoded judged = walk.Judge(name, std::span<const uint8_t>(typed + 4, length), keep);
    if (judged != Decoded::kDone) return judged;
    // Whatever follows IEND is left unread.
    if (name == "IEND") return Decoded::kDone;
    // Forgets the skipped chunk, so the next one is read into its place.
    if (!keep) checked.resize(start);
  }
}

Decoded Decode(const ReadBytes& read, uint64_t max_pixels, Picture& rgba) {
  std::vector<uint8_t> checked;
  Header header;
  const Decoded walked = ReadChunks(read, max_pixels, checked, header);
  return walked == Decoded::kDone ? DecodeChecked(checked, header, rgba) : walked;
}

namespace {

// A file in memory read as the walker reads a file.
ReadBytes reader_of(std::span<const uint8_t>& file) {
  // Holds the caller's span by reference and moves its start forward with each read, so the span
  // must outlive the reader and is used up by it.
  return [&file](uint8_t* into, size_t count) {
    const size_t got = std::min(count, file.size());
    std::copy_n(file.begin(), got, into);
    file = file.subspan(got);
    return got;
  };
}

}  // namespace

Decoded Decode(std::span<const uint8_t> file, uint64_t max_pixels, Picture& rgba) {
  return Decode(reader_of(file), max_pixels, rgba);
}

Decoded DecodeRows(const ReadBytes& read, uint64_t max_pixels, RowSink& sink) {
  std::vector<uint8_t> checked;
  Header header;
  // The whole file is walked first, so the sink gets no call for a file that breaks a chunk rule.
  const Decoded walked = ReadChunks(read, max_pixels, checked, header);
  return walked == Decoded::kDone ? DecodeCheckedRows(checked, header, sink) : walked;
}

Decoded DecodeRows(std::span<const uint8_t> file, uint64_t max_pixels, RowSink& sink) {
  return DecodeRows(reader_of(file), max_pixels, sink);
}

// Gives a finished picture to a sink as rows: Start once, then each row from the top down,
// pointing into the picture's own bytes.
void FeedRows(const Picture& rgba, RowSink& sink) {
  sink.Start(rgba.width, rgba.height);
  const size_t row_bytes = size_t{rgba.width} * rgba.channels;
  for (uint32_t y = 0; y < rgba.height; ++y) sink.Row(y, rgba.bytes.data() + y * row_bytes, rgba.channels);
}

}  // namespace png
