// A program of the browser build for the page test of sound: its first
// sound call (the master volume) makes the page wait for a key to start the
// audio; at the second key it plays half a second of a noise tone (no
// stretch of it like another), lets the device play a fifth of a second
// more, and ends, writing its audio snapshot (RASTER_AUDIO_SNAPSHOT).
#include <optional>

#include <raster/raster.h>

namespace {

void wait_for_key() {
  for (;;) {
    const std::optional<services::Event> e = services::WaitEvent(-1);
    if (!e || e->type == services::EventType::kKeyDown) return;
  }
}

}  // namespace

int main() {
  graphics::InitGraph();
  services::SetMasterVolume(1.0);
  wait_for_key();  // starts the audio
  wait_for_key();
  const int voice = services::PlayTone({services::Wave::kNoise, 12'000, 0.5, {}, 500});
  while (services::VoicePlaying(voice)) services::Delay(10);
  services::Delay(200);
  graphics::CloseGraph();
  return 0;
}
