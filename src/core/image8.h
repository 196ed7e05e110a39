// The choice of PutImage8's look-up. Internal to the graphics unit.
//
// On x86-64 processors with AVX-512 (BW and VL, checked once at start-up),
// a put copied or put transparent at full opacity looks up 32 indices at a
// time in the palette held in eight 64-byte registers, and rows of up to 16
// pixels two rows at a time; elsewhere, and with mixing, eight at a time in
// plain C++. Both draw exactly the same pixels.
#pragma once

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
// Not for Windows: its GCC does not realign the stack for 64-byte registers
// spilled there.
#define RASTER_HAVE_WIDE_LOOK_UP 1
#else
#define RASTER_HAVE_WIDE_LOOK_UP 0
#endif

namespace graphics::detail {

// True where PutImage8 takes the AVX-512 look-up; false where it is not
// built or the processor lacks it. Tests clear it to reach the other.
extern bool use_wide_look_up;

}  // namespace graphics::detail
