// GIF files read back by giflib's decoder, for the tests of the writers and
// the capture: each image with its place, colour table, pixels and delay,
// every image checked to have its own table, a control block that keeps it
// in place without transparency, and no loop extension in the file.
#pragma once

#include <gtest/gtest.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/gif_writer.h"

namespace gif_test {

using display::GifImage;

struct Reader {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

inline int ReadBytes(GifFileType* gif, GifByteType* into, int count) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count), reader->bytes->size() - reader->at);
  std::memcpy(into, reader->bytes->data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

// What giflib reads back of a file: each image as GifImage.
inline std::vector<GifImage> Decode(const std::vector<uint8_t>& bytes, int& width, int& height) {
  Reader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadBytes, &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif == nullptr) return {};
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  width = gif->SWidth;
  height = gif->SHeight;
  EXPECT_EQ(gif->SColorMap, nullptr) << "no global colour table";
  std::vector<GifImage> images;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GifImage image;
    image.left = saved.ImageDesc.Left;
    image.top = saved.ImageDesc.Top;
    image.width = saved.ImageDesc.Width;
    image.height = saved.ImageDesc.Height;
    const ColorMapObject* table = saved.ImageDesc.ColorMap;
    EXPECT_NE(table, nullptr) << "image " << i << " has its own table";
    for (int c = 0; table != nullptr && c < table->ColorCount; ++c)
      image.colours.push_back(uint32_t{table->Colors[c].Red} << 16 | uint32_t{table->Colors[c].Green} << 8 |
                              table->Colors[c].Blue);
    image.indices.assign(saved.RasterBits, saved.RasterBits + image.width * image.height);
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "image " << i << " has a control block";
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    image.delay = control.DelayTime;
    images.push_back(image);
  }
  // Played once: no application extension (the loop) anywhere.
  for (int e = 0; e < gif->ExtensionBlockCount; ++e)
    EXPECT_NE(gif->ExtensionBlocks[e].Function, APPLICATION_EXT_FUNC_CODE);
  DGifCloseFile(gif, &error);
  return images;
}

}  // namespace gif_test
