// The Ogg Vorbis decoder behind DecodeSample (stb_vorbis), so that no other
// file sees which library decodes.
#pragma once

#include <cstddef>
#include <span>

#include <raster/sound.h>

namespace sound {

// Decodes a whole Ogg Vorbis stream of one or two channels.
[[nodiscard]] services::SoundError DecodeVorbis(std::span<const std::byte> file, services::Sample& sample);

}  // namespace sound
