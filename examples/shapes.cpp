// The procedures beside the design's: a plot whose labels are drawn over its
// axes, circles and ellipses (one cut at a viewport's edges), a bar chart in
// 8-bit colours, and a sprite taken from the frame and put back in four
// modes. Run it where font.ftb is in the current directory; Enter ends it.
#include <raster/raster.h>

#include <array>
#include <cmath>
#include <string>

namespace g = graphics;

namespace {

constexpr g::tColor kBackground = g::PackColor(0, 0, 6);

// A panel's frame and its title, drawn over the frame's top edge.
void Panel(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title) {
  g::SetColor(8, 12, 20);
  g::Rectangle(left, top, right, bottom);
  g::TextColor(31, 31, 0);
  g::DrawOutTextXY(left + 8, top - 7, title);
}

// A plot in its own viewport: axes, a grid, a curve of small discs, and
// labels that OutTextXY draws over all of them without erasing any.
void DrawPlot() {
  Panel(16, 32, 311, 231, " a plot ");
  g::SetViewport(17, 33, 310, 230);
  g::SetColor(4, 8, 12);
  for (int32_t x = 40; x < 294; x += 40) g::Line(x, 0, x, 197);
  for (int32_t y = 20; y < 198; y += 40) g::Line(0, y, 293, y);
  g::SetColor(31, 31, 31);
  g::Line(20, 100, 290, 100);  // the x axis
  g::Line(20, 5, 20, 190);     // the y axis
  g::SetColor(0, 31, 31);
  for (int32_t x = 20; x <= 280; x += 6) {
    const double angle = (x - 20) / 260.0 * 2 * 3.14159265358979;
    g::FillCircle(x, 100 - static_cast<int32_t>(std::lround(70 * std::sin(angle))), 2);
  }
  g::TextColor(31, 31, 31);
  g::OutTextXY(278, 104, "x");
  g::OutTextXY(6, 2, "y");
  g::OutTextXY(24, 92, "0");
  g::TextColor(0, 31, 31);
  g::OutTextXY(96, 36, "sin x");
  g::TextColor(31, 16, 0);
  g::OutTextXY(150, 150, "labels over lines");
  g::SetViewport(0, 0, 639, 479);
}

// Circles and ellipses, outlined and filled; the last filled circle is cut
// at the edges of a viewport.
void DrawCircles() {
  Panel(328, 32, 623, 231, " circles and ellipses ");
  for (int32_t r = 8; r <= 88; r += 10) {
    g::SetColor(r % 20 == 8 ? 31 : 8, 20, 31 - r / 4);
    g::DrawCircle(424, 134, r);
  }
  g::SetColor(31, 8, 8);
  g::DrawFillEllipse(566, 82, 44, 26);
  g::SetColor(31, 31, 0);
  g::DrawEllipse(566, 82, 52, 34);
  g::DrawEllipse(566, 82, 20, 44);
  g::SetViewport(522, 140, 612, 222);
  g::SetColor(0, 28, 8);
  g::FillCircle(60, 64, 56);
  g::SetColor(0, 24, 31);
  g::Rectangle(0, 0, 90, 82);  // the viewport's own edges
  g::SetViewport(0, 0, 639, 479);
}

// A bar chart in colours given as 8-bit channels, each value written above
// its bar.
void DrawBars() {
  Panel(16, 248, 311, 463, " bars ");
  const std::array<int32_t, 8> values = {42, 77, 130, 95, 160, 58, 120, 180};
  for (size_t k = 0; k < values.size(); ++k) {
    const auto left = static_cast<int32_t>(36 + 34 * k);
    g::CC = g::NearestColor(static_cast<int32_t>(40 + 30 * k), static_cast<int32_t>(230 - 20 * k), 150);
    g::DrawBar(left, 444 - values[k], left + 23, 444);
    g::TextColor(31, 31, 31);
    const std::string label = std::to_string(values[k]);
    g::DrawOutTextXY(left + 12 - g::TextWidth(label) / 2, 444 - values[k] - g::TextHeight(label) - 2, label);
  }
  g::SetColor(31, 31, 31);
  g::DrawLine(28, 445, 300, 445);
}

// A face drawn on the transparent colour, taken as an image and put back in
// four modes over stripes: the copy shows its magenta square, the transparent
// put only the face.
void DrawImages() {
  Panel(328, 248, 623, 463, " images ");
  for (int32_t y = 264; y <= 456; y += 8) {
    g::SetColor(y % 16 == 0 ? 10 : 4, 6, 14);
    g::DrawBar(336, y, 615, y + 3);
  }
  g::CC = g::kDefaultTransparent;
  g::DrawBar(348, 290, 395, 337);
  g::SetColor(31, 28, 0);
  g::DrawFillCircle(371, 313, 22);
  g::SetColor(0, 0, 0);
  g::DrawFillEllipse(363, 306, 3, 5);
  g::DrawFillEllipse(379, 306, 3, 5);
  g::DrawEllipse(371, 322, 10, 5);
  g::SetColor(31, 28, 0);
  g::DrawBar(360, 315, 382, 321);  // keeps the lower half of the mouth's ellipse
  g::tImage face;
  g::DrawGetImage(348, 290, 395, 337, face);
  const struct {
    g::tPutMode mode;
    int32_t x, y;
    const char* name;
  } puts[] = {{g::tPutMode::kCopy, 436, 290, "copy"},
              {g::tPutMode::kTransparent, 524, 290, "transparent"},
              {g::tPutMode::kXor, 436, 380, "xor"},
              {g::tPutMode::kNot, 524, 380, "not"}};
  g::TextColor(31, 31, 31);
  g::DrawOutTextXY(348, 344, "taken");
  for (const auto& p : puts) {
    g::DrawPutImage(p.x, p.y, face, p.mode);
    g::DrawOutTextXY(p.x, p.y + 54, p.name);
  }
}

}  // namespace

int main(int /*argc*/, char** argv) {
  services::PrepareStandardStreams();  // closed standard streams stay closed ones
  services::SetProgramName(argv[0] != nullptr ? argv[0] : "");
#if RASTER_HAVE_WINDOW
  services::EnableWindowDisplay();  // a window where a display exists
#endif
  g::StartGraphicsUnit();  // defaults, then font.ftb; a missing font stops here
  g::InitGraph();

  g::BC = kBackground;
  g::ClearDevice();
  DrawPlot();
  DrawCircles();
  DrawBars();
  DrawImages();
  g::ColorText = 0xFFFF;  // true white, which PackColor cannot give
  g::DrawOutTextXY(16, 464, "Text in FFFFh, set directly. Press Enter to end.");

  g::OutputToScreen();
  static_cast<void>(services::ReadLine());  // wait for Enter
  g::CloseGraph();
  return 0;
}
