// An outside program linked with the window that never calls
// services::EnableWindowDisplay: linking the window is enough to have it.
// Asked for a window where there is no display, it must be told that the
// display is missing, not the window backend.
#include <raster/raster.h>

int main() {
  graphics::InitTextBuiltIn();
  graphics::InitGraph();
  graphics::CloseGraph();
}
