// Picture comparisons: what a program showed, read back from its snapshot,
// against the picture expected of it, pixel for pixel. A failing comparison
// writes NAME-actual.png, NAME-expected.png and NAME-diff.png (the pixels that
// differ white, the rest black) side by side in the test runner's folder,
// names the first pixels that differ and says how to record the change when
// it is intended.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <raster/graphics.h>
#include "png_reader.h"

// actual equals expected; otherwise the report above. refresh says what to
// do when the difference is intended.
::testing::AssertionResult PictureIs(const RgbImage& actual, const RgbImage& expected, const std::string& name,
                                     const std::string& refresh);

// A frame of 5:6:5 pixels as a snapshot of it shows it, each channel widened
// by bit replication.
[[nodiscard]] RgbImage AsRgb(const graphics::tBuf& frame);
