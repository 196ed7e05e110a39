// libFuzzer target: each input is a sequence of calls of the graphics unit
// with arbitrary 32-bit arguments (drawing_calls.h), made on the library and
// on the per-pixel reference. Memory errors and undefined behaviour are the
// sanitizers' findings; a difference from the reference is this target's: it
// prints the calls as code for a regression test and aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/differential.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // Presents stay in memory: no window, no snapshot file.
  ::setenv("RASTER_DISPLAY", "headless", 1);
  ::unsetenv("RASTER_SNAPSHOT");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  if (fuzz::RunDifferential(input).same) return 0;
  const fuzz::Outcome traced = fuzz::RunDifferential(input, true);
  std::fprintf(stderr, "raster_fuzzer: the library differs from the reference %s\n%s;\n",
               traced.mismatch.c_str(), traced.code.c_str());
  std::abort();
}
