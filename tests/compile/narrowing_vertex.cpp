// Must not compile with warnings as errors: {x, y} of ints narrows to the
// 16-bit tPoint. It shows that the compile check can fail, and why Vertex is
// there.
#include <raster/graphics.h>

void DrawFromInts(int x, int y) { graphics::FillPoly(3, {{x, y}, {50, 10}, {30, 40}}); }
