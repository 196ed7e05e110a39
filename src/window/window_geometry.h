// Where the window puts the 640 x 480 picture: whole-number scales only, so
// every emulated pixel is a square block of the same size, with black borders
// around it. Sizes in pixels are what the renderer draws into (the drawable);
// sizes in points are what the desktop measures windows in. The two differ on
// HiDPI displays.
#pragma once

#include <algorithm>
#include <cstdint>

#include <raster/screen.h>

namespace display {

using graphics::kScreenHeight;
using graphics::kScreenPixels;
using graphics::kScreenWidth;

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The largest whole scale of 640 x 480 that fits in width x height; at least 1.
[[nodiscard]] constexpr int FittingScale(int width, int height) noexcept {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

// The picture's place in an output of width x height pixels: the largest whole
// multiple of 640 x 480 that fits, centred. An output smaller than 640 x 480
// gets the largest 4:3 rectangle instead, since no whole scale fits; an empty
// output gets an empty rectangle.
[[nodiscard]] constexpr PictureRect PlacePicture(int width, int height) noexcept {
  if (width <= 0 || height <= 0) return {};
  int w = 0;
  int h = 0;
  if (width >= kScreenWidth && height >= kScreenHeight) {
    const int scale = FittingScale(width, height);
    w = kScreenWidth * scale;
    h = kScreenHeight * scale;
  } else if (int64_t{width} * 3 <= int64_t{height} * 4) {
    w = width;
    h = width * 3 / 4;
  } else {
    w = height * 4 / 3;
    h = height;
  }
  return {(width - w) / 2, (height - h) / 2, w, h};
}

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The centre of the emulated pixel (x, y) of the picture placed at place, in
// the drawable's pixels: where the host's pointer goes when the program
// moves the emulated one.
[[nodiscard]] constexpr ScreenPoint PixelCentre(const PictureRect& place, int x, int y) noexcept {
  return {static_cast<int>(place.x + (int64_t{x} * 2 + 1) * place.width / (2 * kScreenWidth)),
          static_cast<int>(place.y + (int64_t{y} * 2 + 1) * place.height / (2 * kScreenHeight))};
}

// The screen pixel under the point (x, y) of a window of points_width x
// points_height points whose drawable measures pixels_width x pixels_height
// pixels, with the picture placed by PlacePicture: through the display's
// pixel density, the borders and the scale; a point on a border or off the
// window gives the nearest pixel of the picture's edge.
[[nodiscard]] constexpr ScreenPoint ScreenPointAt(int x, int y, int points_width, int points_height, int pixels_width,
                                                  int pixels_height) noexcept {
  if (points_width <= 0 || points_height <= 0) return {};
  const PictureRect place = PlacePicture(pixels_width, pixels_height);
  if (place.width <= 0 || place.height <= 0) return {};
  // Floor division, so that a point left of or above the picture stays there.
  const auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const int64_t px = floor_div(int64_t{x} * pixels_width, points_width);
  const int64_t py = floor_div(int64_t{y} * pixels_height, points_height);
  const int64_t sx = floor_div((px - place.x) * kScreenWidth, place.width);
  const int64_t sy = floor_div((py - place.y) * kScreenHeight, place.height);
  return {static_cast<int>(std::clamp<int64_t>(sx, 0, kScreenWidth - 1)),
          static_cast<int>(std::clamp<int64_t>(sy, 0, kScreenHeight - 1))};
}

// The size in points to open the window at: the largest whole scale whose
// picture, in pixels, fits the desktop's usable area. The window was created
// at points_width x points_height and its drawable measures pixels_width x
// pixels_height, which gives the display's pixel density; usable_width x
// usable_height is the usable area in points. Rounded up to whole points so
// the drawable holds the whole picture.
[[nodiscard]] constexpr WindowSize OpeningWindowSize(int usable_width, int usable_height, int points_width,
                                                     int points_height, int pixels_width,
                                                     int pixels_height) noexcept {
  if (points_width <= 0 || points_height <= 0 || pixels_width <= 0 || pixels_height <= 0)
    return {kScreenWidth, kScreenHeight};
  const auto to_pixels = [](int points, int from, int to) {
    return static_cast<int>(int64_t{std::max(points, 0)} * to / from);
  };
  const auto to_points = [](int pixels, int from, int to) {
    return static_cast<int>((int64_t{pixels} * from + to - 1) / to);
  };
  const int scale = FittingScale(to_pixels(usable_width, points_width, pixels_width),
                                 to_pixels(usable_height, points_height, pixels_height));
  return {to_points(kScreenWidth * scale, points_width, pixels_width),
          to_points(kScreenHeight * scale, points_height, pixels_height)};
}

}  // namespace display
