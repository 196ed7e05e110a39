// The mix through SDL2's audio, with whatever driver SDL picks or
// SDL_AUDIODRIVER names (the disk driver writes the frames to a file). The
// device is opened for exactly the mix's format, so SDL converts nothing.
#include <SDL.h>

#include <cstdio>

#include "sound/output.h"

namespace sound {
namespace {

class SdlOutput final : public Output {
 public:
  explicit SdlOutput(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlOutput() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;
  [[nodiscard]] const char* Name() const override {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr ? driver : "SDL";
  }

 private:
  SDL_AudioDeviceID device_;
};

void pull(void* source, Uint8* stream, int bytes) {
  static_cast<FrameSource*>(source)->Pull(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
}

}  // namespace

std::unique_ptr<Output> OpenOutput(FrameSource& source) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (SDL_getenv("SDL_AUDIODRIVER") != nullptr) std::fprintf(stderr, "sound: no audio device: %s\n", SDL_GetError());
    return OpenNoOutput();
  }
  SDL_AudioSpec want{};
  want.freq = 48'000;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = pull;
  want.userdata = &source;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    if (SDL_getenv("SDL_AUDIODRIVER") != nullptr) std::fprintf(stderr, "sound: no audio device: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return OpenNoOutput();
  }
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<SdlOutput>(device);
}

}  // namespace sound
