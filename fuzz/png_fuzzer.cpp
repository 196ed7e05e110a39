// libFuzzer target on LoadPng's decoder: each input is a file for the chunk
// walker and the PNG codec behind it (graphics::DecodeImage), built on libpng
// (png_fuzzer) and on stb (png_stb_fuzzer). Where both are at hand,
// png_fuzzer decodes each input with stb as well (png_stb_decode.h) and
// the two must give the same verdict and the same pixels. Memory errors,
// undefined behaviour and allocations past -malloc_limit_mb are the
// sanitizers' and libFuzzer's findings; an image that does not fit its own
// size, a picture past the most pixels or a difference between the codecs
// is this target's.
//
// A random change to a PNG file almost always breaks a CRC or the zlib
// stream's Adler-32, and then the decoder stops at that check. The custom
// mutator mends both (and the signature) after libFuzzer's change, except
// now and then, so that the inputs reach the image data and the codecs.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include <raster/graphics.h>
#include "png/chunks.h"
#include "png/image_pixels.h"
#if defined(RASTER_PNG_BOTH_CODECS)
#include "fuzz/png_stb_decode.h"
#endif

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

constexpr uint8_t kSignature[png::kSignatureBytes] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kMostInflated = size_t{16} << 20;  // the mutator inflates no more than this

struct Chunk {
  size_t at;  // where its length field starts
  uint32_t length;
  bool idat;
};

// The whole chunks of data, in order.
std::vector<Chunk> chunks_of(const uint8_t* data, size_t size) {
  std::vector<Chunk> chunks;
  for (size_t at = png::kSignatureBytes; size - at >= png::kChunkHeadBytes + png::kChunkCrcBytes;) {
    const uint32_t length = png::BigEndian32(data + at);
    if (length > size - at - png::kChunkHeadBytes - png::kChunkCrcBytes) break;
    chunks.push_back({at, length, std::equal(data + at + 4, data + at + 8, "IDAT")});
    at += png::kChunkHeadBytes + length + png::kChunkCrcBytes;
  }
  return chunks;
}

// Writes the Adler-32 of what the IDAT chunks' zlib stream inflates to after
// its deflate data, where it belongs, when the stream inflates at all.
void mend_adler(uint8_t* data, const std::vector<Chunk>& chunks) {
  std::vector<uint8_t*> places;  // each byte of the image data, in the file
  for (const Chunk& chunk : chunks)
    if (chunk.idat)
      for (uint32_t k = 0; k < chunk.length; ++k) places.push_back(data + chunk.at + png::kChunkHeadBytes + k);
  if (places.size() < 6) return;
  std::vector<uint8_t> stream(places.size());
  std::transform(places.begin(), places.end(), stream.begin(), [](const uint8_t* p) { return *p; });
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return;  // raw deflate after the 2-byte header: no check of its own
  z.next_in = stream.data() + 2;
  z.avail_in = static_cast<uInt>(stream.size() - 2);
  uLong sum = adler32(0, nullptr, 0);
  int status = Z_OK;
  std::vector<uint8_t> piece(65536);
  while (status == Z_OK && z.total_out < kMostInflated) {
    z.next_out = piece.data();
    z.avail_out = static_cast<uInt>(piece.size());
    status = inflate(&z, Z_NO_FLUSH);
    sum = adler32(sum, piece.data(), static_cast<uInt>(piece.size() - z.avail_out));
    if (status == Z_BUF_ERROR && z.avail_out != 0) break;  // the input ran out
    if (status == Z_BUF_ERROR) status = Z_OK;
  }
  const size_t end = 2 + z.total_in;
  inflateEnd(&z);
  if (status != Z_STREAM_END || end + 4 > places.size()) return;
  for (int k = 0; k < 4; ++k) *places[end + static_cast<size_t>(k)] = static_cast<uint8_t>(sum >> (24 - 8 * k));
}

// Makes data a PNG file as far as framing goes: the signature, the Adler-32
// of the image data and every whole chunk's CRC right.
void mend(uint8_t* data, size_t size) {
  if (size < png::kSignatureBytes) return;
  std::copy(std::begin(kSignature), std::end(kSignature), data);
  const std::vector<Chunk> chunks = chunks_of(data, size);
  mend_adler(data, chunks);
  for (const Chunk& chunk : chunks)
    png::PutBigEndian32(data + chunk.at + png::kChunkHeadBytes + chunk.length,
                        png::ChunkCrc(data + chunk.at + 4, size_t{chunk.length} + 4));
}

[[noreturn]] void finding(const char* what, const graphics::tImage& image) {
  std::fprintf(stderr, "png_fuzzer: %s: %d x %d, %zu pixels\n", what, image.Width, image.Height, image.Pixels.size());
  std::abort();
}

// The stb codec must agree with the libpng codec on the file.
void compare_codecs(std::span<const uint8_t> file) {
#if defined(RASTER_PNG_BOTH_CODECS)
  png::Picture picture;
  const auto verdict = static_cast<int>(png::Decode(file, static_cast<uint64_t>(graphics::kMaxImagePixels), picture));
  std::vector<uint8_t> stb_rgba;
  const int stb_verdict = fuzz::StbDecode(file, static_cast<uint64_t>(graphics::kMaxImagePixels), stb_rgba);
  if (verdict != stb_verdict) {
    std::fprintf(stderr, "png_fuzzer: libpng's verdict is %d, stb's %d\n", verdict, stb_verdict);
    std::abort();
  }
  if (verdict == static_cast<int>(png::Decoded::kDone) && picture.bytes != stb_rgba) {
    std::fprintf(stderr, "png_fuzzer: libpng and stb decode %u x %u to different pixels\n", picture.width, picture.height);
    std::abort();
  }
#else
  static_cast<void>(file);
#endif
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  // One input in 16 keeps whatever the change broke, for the checks themselves.
  if (seed % 16 != 0) mend(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  graphics::tImage image;
  image.Transparent = graphics::kDefaultTransparent;
  const graphics::tImageError error = graphics::DecodeImage(std::span<const uint8_t>(data, size), image.Transparent, image);
  if (error == graphics::tImageError::kNone) {
    if (!image.Valid() || image.Width == 0 || image.Height == 0) finding("an image that is not valid", image);
    if (int64_t{image.Width} * image.Height > graphics::kMaxImagePixels) finding("more than the most pixels", image);
  } else if (image.Width != 0 || !image.Pixels.empty()) {
    finding("a refused file changed the image", image);
  }
  compare_codecs(std::span<const uint8_t>(data, size));
  return 0;
}
