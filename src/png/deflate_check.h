// zlib's judgement of deflate data, without inflating it: the blocks and
// their codes read symbol by symbol under the rules zlib's inflate keeps,
// only the count of bytes kept. libdeflate, which inflates the image data
// of 8-bit RGB and RGBA files, takes some data zlib refuses (the length and
// distance codes past the alphabets, more codes than the alphabets have, the
// unused half of a code of one symbol, a distance from an empty code); this
// check keeps the codec's verdicts zlib's.
#pragma once

#include <cstdint>
#include <span>

namespace png {

// True when zlib inflates deflate (raw deflate data, no zlib header or
// check) without error to exactly size bytes, its last block ending in the
// last byte of deflate.
[[nodiscard]] bool ZlibTakes(std::span<const uint8_t> deflate, uint64_t size);

}  // namespace png
