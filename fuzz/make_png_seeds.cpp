// Writes the PNG fuzzer's seed corpus: for each picture of png_seeds.h,
// NAME.png in stored deflate blocks and NAME-deflate.png with its image data
// compressed by zlib, so that the fuzzer starts from both kinds of block.
// Usage: make_png_seeds FOLDER
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/png_seeds.h"
#include "png/chunks.h"

namespace {

// The file's chunks, its image data inflated and compressed again.
std::vector<PngChunk> compressed(const std::vector<uint8_t>& file) {
  std::vector<PngChunk> chunks;
  for (size_t at = png::kSignatureBytes; at < file.size();) {
    const uint32_t length = png::BigEndian32(&file[at]);
    const auto data = file.begin() + static_cast<ptrdiff_t>(at + png::kChunkHeadBytes);
    chunks.push_back({std::string(file.begin() + static_cast<ptrdiff_t>(at + 4), data), {data, data + length}});
    at += png::kChunkHeadBytes + length + png::kChunkCrcBytes;
  }
  for (PngChunk& chunk : chunks) {
    if (chunk.type != "IDAT") continue;
    std::vector<uint8_t> rows(1 << 16), packed(compressBound(1 << 16));
    uLongf rows_size = rows.size(), packed_size = packed.size();
    if (uncompress(rows.data(), &rows_size, chunk.data.data(), chunk.data.size()) != Z_OK ||
        compress2(packed.data(), &packed_size, rows.data(), rows_size, Z_BEST_COMPRESSION) != Z_OK)
      return {};
    chunk.data.assign(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(packed_size));
  }
  return chunks;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file.flush().good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  for (const fuzz::PngSeed& seed : fuzz::PngSeeds()) {
    const std::string stem = std::string(argv[1]) + "/" + seed.name;
    const std::vector<uint8_t> stored = PngSamplesBytes(seed.png);
    const std::vector<PngChunk> deflated = compressed(stored);
    if (deflated.empty() || !write(stem + ".png", stored) || !write(stem + "-deflate.png", PngBytes(deflated))) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], stem.c_str());
      return 1;
    }
  }
  return 0;
}
