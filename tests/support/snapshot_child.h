// rasterdemo-columns as the snapshot's process tests run it: headless, its
// snapshot named, and the stripes it leaves.
#pragma once

#include <filesystem>
#include <string>

#include "demo_programs.h"
#include "png_reader.h"
#include "robustness_child.h"

// rasterdemo-columns headless in folder with the font, writing its snapshot
// to snapshot when Enter ends graphics mode.
inline robustness::ChildOptions ColumnsWriting(const std::filesystem::path& folder, const std::string& snapshot) {
  std::filesystem::copy_file(RASTER_FONT_FILE, folder / "font.ftb");
  robustness::ChildOptions options = HeadlessStart(kColumnsProgram, folder);
  for (auto& [name, value] : options.env)
    if (name == "RASTER_SNAPSHOT") value = snapshot;
  return options;
}

// Whether path holds the whole picture of rasterdemo-columns.
inline bool HoldsStripes(const std::filesystem::path& path) {
  RgbImage screen;
  return ReadRgbPng(path.string(), screen) && screen.At(0, 0) == kStripeBlue && screen.At(1, 0) == kStripeWhite &&
         screen.At(639, 479) == kStripeWhite;
}
