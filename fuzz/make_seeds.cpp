// Writes the seed corpus: one file per sequence of seed_calls.h, named after it.
// Usage: raster_fuzz_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/seed_calls.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  for (const fuzz::Seed& seed : fuzz::SeedCalls()) {
    std::ofstream file(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
    const auto& bytes = seed.calls.Bytes();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], seed.name);
      return 1;
    }
  }
  return 0;
}
