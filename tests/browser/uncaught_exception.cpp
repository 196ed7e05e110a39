// A program of the browser build that ends with a C++ exception no catch
// takes, for the page test: a class of its own derived from
// std::runtime_error after a wait for the retrace (so thrown from a callback
// of the browser's), or with RASTER_TEST_THROW=int an int while it starts.
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <raster/raster.h>

namespace {

struct LevelMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void load_level(int number) {
  const char* kind = std::getenv("RASTER_TEST_THROW");
  if (kind != nullptr && std::strcmp(kind, "int") == 0) throw number;
  graphics::Sync();
  throw LevelMissing("level " + std::to_string(number) + " is not in the file");
}

}  // namespace

int main() {
  graphics::InitGraph();
  load_level(3);
}
