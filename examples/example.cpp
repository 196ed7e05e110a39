// A first program with the graphics unit: lines, a polygon clipped to a
// viewport, filled shapes and text, drawn into the frame buffer, presented,
// and shown until Enter. Run it where font.ftb is in the current directory.
#include <raster/raster.h>

namespace g = graphics;

namespace {

// Lines in screen coordinates, not clipped: four strokes through (160, 150)
// and a rectangle around them.
void DrawStar() {
  g::SetColor(31, 31, 31);
  g::DrawLine(70, 150, 250, 150);
  g::DrawLine(160, 60, 160, 240);
  g::DrawLine(70, 60, 250, 240);
  g::DrawLine(70, 240, 250, 60);
  g::SetColor(12, 12, 12);
  g::Rectangle(60, 50, 260, 250);
}

// Inside a viewport, coordinates start at its top-left corner and everything
// is cut at its edges: the arrow and the line reach beyond them.
void DrawClippedArrow() {
  g::SetViewport(360, 50, 599, 249);
  const g::tPoint arrow[] = {{-60, 80}, {170, 80}, {170, -20}, {290, 100}, {170, 220}, {170, 120}, {-60, 120}};
  g::SetColor(0, 28, 8);
  g::FillPoly(7, arrow);
  g::SetColor(31, 31, 0);
  g::Line(-50, -150, 400, 300);
  g::SetColor(0, 24, 31);
  g::Rectangle(0, 0, 239, 199);  // the viewport's own edges
  g::SetViewport(0, 0, 639, 479);
}

// Filled shapes in screen coordinates, not clipped: an octagon, a bow tie
// (self-intersecting, filled by the even-odd rule), a triangle, and a bar of
// spans whose green rises row by row. DrawHLine takes the row first.
void DrawFilledShapes() {
  const g::tPoint octagon[] = {{90, 280}, {150, 280}, {180, 310}, {180, 370},
                               {150, 400}, {90, 400}, {60, 370}, {60, 310}};
  g::SetColor(31, 4, 4);
  g::DrawFillPoly(8, octagon);
  const g::tPoint bow_tie[] = {{220, 290}, {300, 290}, {220, 370}, {300, 370}};
  g::SetColor(31, 31, 0);
  g::DrawFillPoly(4, bow_tie);
  const g::tPoint triangle[] = {{400, 290}, {480, 370}, {320, 370}};
  g::SetColor(28, 0, 28);
  g::DrawFillPoly(3, triangle);
  for (int32_t y = 290; y <= 400; ++y) {
    g::SetColor(31, (y - 290) * 31 / 110, 0);
    g::DrawHLine(y, 520, 590);
  }
}

// Text on the 80 x 30 grid of 8 x 16 cells, columns and rows from 1.
void WriteText() {
  g::TextBackground(0, 0, 6);
  g::TextColor(31, 31, 0);
  g::GotoXY(3, 2);
  g::WriteS("raster: lines, a clipped polygon, filled shapes and text");
  g::TextColor(31, 31, 31);
  g::GotoXY(3, 27);
  g::WriteS("White is PackColor(31, 31, 31) = ");
  g::WriteI(g::PackColor(31, 31, 31));
  g::WriteS(", not 65535: green is shifted by 6.");
  g::GotoXY(3, 28);
  g::WriteS("Press Enter to end.");
}

}  // namespace

int main(int /*argc*/, char** argv) {
  services::PrepareStandardStreams();  // closed standard streams stay closed ones
  services::SetProgramName(argv[0] != nullptr ? argv[0] : "");
#if RASTER_HAVE_WINDOW
  services::EnableWindowDisplay();  // a window where a display exists
#endif
  g::StartGraphicsUnit();  // defaults, then font.ftb; a missing font stops here
  g::InitGraph();          // mode 111h: 640 x 480, 65,536 colours

  g::SetBkColor(0, 0, 6);
  g::ClearDevice();
  DrawStar();
  DrawClippedArrow();
  DrawFilledShapes();
  WriteText();

  g::OutputToScreen();                      // copy the frame to the screen at the next retrace
  static_cast<void>(services::ReadLine());  // wait for Enter
  g::CloseGraph();                          // back to text mode
  return 0;
}
