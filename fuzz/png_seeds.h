// The seed pictures of the PNG fuzzer (fuzz/png-corpus): every colour type
// at every bit depth it allows, plain and interlaced, and the three kinds of
// tRNS, small and of varied samples. make_png_seeds writes them as files of
// stored deflate blocks (tests/support/png_samples.h) and again compressed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "png_samples.h"

namespace fuzz {

struct PngSeed {
  std::string name;
  PngSamples png;
};

inline std::vector<PngSeed> PngSeeds() {
  struct Kind {
    const char* name;
    int color_type;
    int channels;
    std::vector<int> depths;
  };
  const std::vector<Kind> kinds = {{"grey", 0, 1, {1, 2, 4, 8, 16}}, {"rgb", 2, 3, {8, 16}},
                                   {"palette", 3, 1, {1, 2, 4, 8}},   {"grey-alpha", 4, 2, {8, 16}},
                                   {"rgba", 6, 4, {8, 16}}};
  constexpr uint32_t kWidth = 9, kHeight = 5;  // more than one Adam7 block across, rows of odd lengths
  std::vector<PngSeed> seeds;
  for (const Kind& kind : kinds)
    for (const int depth : kind.depths)
      for (const bool interlaced : {false, true}) {
        PngSamples png{kWidth, kHeight, kind.color_type, depth, interlaced, {}, {}, {}, {}};
        const uint32_t values = kind.color_type == 3 ? std::min(1u << depth, 6u) : 1u << depth;
        for (uint32_t k = 0; k < kWidth * kHeight * static_cast<uint32_t>(kind.channels); ++k)
          png.samples.push_back(static_cast<uint16_t>((k * 2654435761u >> 7) % values));
        if (kind.color_type == 3)
          for (uint32_t entry = 0; entry < values * 3; ++entry) png.palette.push_back(static_cast<uint8_t>(entry * 41));
        seeds.push_back({std::string(kind.name) + "-" + std::to_string(depth) + (interlaced ? "-interlaced" : ""), png});
      }
  // tRNS: a grey key, an RGB key, alpha for the first palette entries.
  const auto named = [&seeds](const std::string& name) {
    return *std::find_if(seeds.begin(), seeds.end(), [&name](const PngSeed& seed) { return seed.name == name; });
  };
  PngSeed grey_key = named("grey-8"), rgb_key = named("rgb-16"), palette_alpha = named("palette-8");
  grey_key.name += "-key";
  grey_key.png.key = {grey_key.png.samples[4]};
  rgb_key.name += "-key";
  rgb_key.png.key = {rgb_key.png.samples[3], rgb_key.png.samples[4], rgb_key.png.samples[5]};
  palette_alpha.name += "-alpha";
  palette_alpha.png.palette_alpha = {0, 100, 200};
  seeds.insert(seeds.end(), {grey_key, rgb_key, palette_alpha});
  return seeds;
}

}  // namespace fuzz
