// raster-picture-diff ACTUAL.png EXPECTED.png DIFF.png: compares two PNG
// pictures pixel by pixel (red, green, blue and alpha of 8 bits). Equal:
// exit code 0 and nothing written. Different: DIFF.png shows the expected
// picture dimmed to a quarter of its brightness with every differing pixel
// in pure red (the whole of the larger picture when the sizes differ), one
// line on standard output says how many pixels differ and where the first
// is, and the exit code is 1. A file that cannot be read or written: a
// message on standard error and exit code 2.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/replace_file.h"
#include "png/png.h"

namespace {

constexpr uint64_t kMaxPixels = uint64_t{1} << 22;

bool read_picture(const char* path, png::Picture& picture) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "raster-picture-diff: cannot read %s\n", path);
    return false;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (png::Decode(bytes, kMaxPixels, picture) != png::Decoded::kDone) {
    std::fprintf(stderr, "raster-picture-diff: %s is not a PNG picture this library reads\n", path);
    return false;
  }
  return true;
}

// Writes the diff picture: natively it replaces the file whole
// (ReplaceFileWhole); under node on the host's files (the browser build's
// NODERAWFS) that one's mode and sync calls fail, so there a plain write.
bool write_picture(const char* path, const std::vector<uint8_t>& bytes) {
#ifdef __EMSCRIPTEN__
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file.flush()) return true;
  std::fprintf(stderr, "raster-picture-diff: cannot write %s\n", path);
  return false;
#else
  platform::ReplaceFailure failure;
  if (platform::ReplaceFileWhole(path, bytes, failure)) return true;
  std::fprintf(stderr, "raster-picture-diff: %s\n", failure.Describe("cannot write", path).c_str());
  return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: raster-picture-diff ACTUAL.png EXPECTED.png DIFF.png\n");
    return 2;
  }
  png::Picture actual, expected;
  if (!read_picture(argv[1], actual) || !read_picture(argv[2], expected)) return 2;
  const bool same_size = actual.width == expected.width && actual.height == expected.height;
  png::Picture diff{std::max(actual.width, expected.width), std::max(actual.height, expected.height), 4, {}};
  diff.bytes.assign(size_t{diff.width} * diff.height * 4, 0);
  uint64_t differing = 0;
  std::string first;
  for (uint32_t y = 0; y < diff.height; ++y) {
    for (uint32_t x = 0; x < diff.width; ++x) {
      uint8_t* out = &diff.bytes[(size_t{y} * diff.width + x) * 4];
      const bool inside = x < expected.width && y < expected.height && x < actual.width && y < actual.height;
      const uint8_t* e = inside ? &expected.bytes[(size_t{y} * expected.width + x) * 4] : nullptr;
      const uint8_t* a = inside ? &actual.bytes[(size_t{y} * actual.width + x) * 4] : nullptr;
      if (inside && e[0] == a[0] && e[1] == a[1] && e[2] == a[2] && e[3] == a[3]) {
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(e[c] / 4);
        out[3] = 255;
        continue;
      }
      out[0] = 255, out[1] = 0, out[2] = 0, out[3] = 255;
      if (same_size && ++differing == 1) {
        char text[96];
        std::snprintf(text, sizeof text, " (the first at %u, %u: actual #%02X%02X%02X%02X, expected #%02X%02X%02X%02X)", x,
                      y, a[0], a[1], a[2], a[3], e[0], e[1], e[2], e[3]);
        first = text;
      }
    }
  }
  if (same_size && differing == 0) return 0;
  if (!write_picture(argv[3], png::Encode(diff))) return 2;
  if (same_size)
    std::printf("%llu of %llu pixels differ%s\n", static_cast<unsigned long long>(differing),
                static_cast<unsigned long long>(uint64_t{diff.width} * diff.height), first.c_str());
  else
    std::printf("the sizes differ: actual %ux%u, expected %ux%u\n", actual.width, actual.height, expected.width,
                expected.height);
  return 1;
}
