// PNG files of every kind for the tests of LoadPng, written sample by sample
// (in stored deflate blocks, so that no PNG library or compressor is needed:
// Windows has neither): any colour type, bit depth and interlacing, with a palette
// and a tRNS chunk where asked; and a file's bytes built chunk by chunk, for
// headers no encoder would write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngSamples {
  uint32_t width = 1, height = 1;
  int color_type = 2;  // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  int bit_depth = 8;
  bool interlaced = false;
  // Row-major, the channels of each pixel in the file's order (one index for
  // a palette), each value in 0 .. 2^bit_depth - 1.
  std::vector<uint16_t> samples;
  std::vector<uint8_t> palette;       // colour type 3: red, green, blue for each entry
  std::vector<uint8_t> palette_alpha;  // colour type 3: tRNS, one alpha for each entry
  std::vector<uint16_t> key;           // colour types 0 and 2: the tRNS grey value, or red, green, blue
};

// False when the file cannot be written.
bool WritePngSamples(const std::string& path, const PngSamples& png);
// The bytes WritePngSamples writes.
std::vector<uint8_t> PngSamplesBytes(const PngSamples& png);

// A zlib stream of data in stored (uncompressed) deflate blocks.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& data);
// A zlib stream of the deflate data given: zlib's usual header, the data, and
// the Adler-32 of inflated, the bytes it should inflate to.
std::vector<uint8_t> ZlibOf(const std::vector<uint8_t>& deflate, const std::vector<uint8_t>& inflated);

// The bytes of a PNG file: the signature and the chunks given, each as its
// four-letter type and data, with length and CRC added.
struct PngChunk {
  std::string type;
  std::vector<uint8_t> data;
};
std::vector<uint8_t> PngBytes(const std::vector<PngChunk>& chunks);
// An IHDR chunk's data: width, height, bit depth, colour type, then zeros.
std::vector<uint8_t> HeaderData(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t color_type);
