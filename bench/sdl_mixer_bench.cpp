// SDL_mixer mixing the same voices (bench/sound_scenes.h). SDL_mixer mixes
// only inside its audio device's callback, so its call to open the device
// is answered here: the callback is kept, and the benchmark calls it as a
// device would, a buffer at a time, with no device and no thread. Every
// other call of SDL_OpenAudioDevice goes to SDL.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdio>
#include <vector>

#include "bench/register.h"
#include "bench/sound_scenes.h"

namespace {

SDL_AudioCallback mixer_callback = nullptr;
void* mixer_data = nullptr;
bool capturing = false;

}  // namespace

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                                 SDL_AudioSpec* obtained, int allowed_changes) {
  if (!capturing) {
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    return real(device, iscapture, desired, obtained, allowed_changes);
  }
  mixer_callback = desired->callback;
  mixer_data = desired->userdata;
  if (obtained != nullptr) *obtained = *desired;
  return 0x7FFF'FFFF;  // a device SDL does not know: its pause and lock calls do nothing
}

namespace bench {
namespace {

std::vector<int16_t> sample_values;
std::vector<Uint8> stream(4 * kMixBlock);
Mix_Chunk* chunk = nullptr;

bool start() {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  capturing = true;
  const bool opened = Mix_OpenAudioDevice(48'000, AUDIO_S16SYS, 2, kMixBlock, nullptr, 0) == 0;
  capturing = false;
  if (!opened || mixer_callback == nullptr) return false;
  Mix_AllocateChannels(kMixVoices);
  sample_values = MixSample();
  chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sample_values.data()),
                            static_cast<Uint32>(sample_values.size() * sizeof(int16_t)));
  return chunk != nullptr;
}

auto channels(int voices) {
  return [voices] {
    Mix_HaltChannel(-1);
    for (int c = 0; c < voices; ++c) {
      Mix_PlayChannel(c, chunk, -1);
      Mix_Volume(c, MIX_MAX_VOLUME / voices);
    }
  };
}

void mix_block() { mixer_callback(mixer_data, stream.data(), static_cast<int>(stream.size())); }

}  // namespace

void RegisterSdlMixer() {
  if (!start()) {
    std::fprintf(stderr, "SDL_mixer does not start: no SDL_mixer benchmarks\n");
    return;
  }
  Add("Mix1Voice/sdl2_mixer", kMixBlock, channels(1), mix_block);
  Add("Mix16Voices/sdl2_mixer", int64_t{kMixVoices} * kMixBlock, channels(kMixVoices), mix_block);
}

}  // namespace bench
