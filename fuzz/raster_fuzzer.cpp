// libFuzzer target on the drawing core alone: each input is a sequence of
// calls of the graphics unit with arbitrary 32-bit arguments
// (drawing_calls.h), made on the core and on the per-pixel reference. The
// present calls need the emulated adapter, which this target does not link:
// they are decoded like any call and skipped on both sides. Memory errors and
// undefined behaviour are the sanitizers' findings; a difference from the
// reference is this target's: it prints the calls as code for a regression
// test and aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "fuzz/differential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  if (fuzz::RunDifferential<fuzz::PresentsSkipped>(input).same) return 0;
  const fuzz::Outcome traced = fuzz::RunDifferential<fuzz::PresentsSkipped>(input, true);
  std::fprintf(stderr, "raster_fuzzer: the library differs from the reference %s\n%s;\n",
               traced.mismatch.c_str(), traced.code.c_str());
  std::abort();
}
