// A program that builds on the library and leaves out a call, for the tests
// of what it is then told; LEAVE_OUT says which: "window-call" sets graphics
// mode without services::EnableWindowDisplay(), "graphics-mode" draws and
// presents without InitGraph. It runs from anywhere, on the built-in font.
#include <cstdlib>
#include <string_view>

#include <raster/graphics.h>

int main() {
  namespace g = graphics;
  const char* const leave_out = std::getenv("LEAVE_OUT");
  const bool graphics_mode = leave_out == nullptr || std::string_view(leave_out) != "graphics-mode";
  g::InitTextBuiltIn();
  if (graphics_mode) g::InitGraph();
  g::SetColor(255, 255, 255);
  g::FillPoly(3, {{10, 10}, {50, 10}, {30, 40}});
  g::OutputToScreen();
  if (graphics_mode) g::CloseGraph();
  return 0;
}
