// A program that sounds, for the process tests: SOUND_PROBE says what (and
// SOUND_PROBE_FILE which file "load" loads). The "scripted" ones run on a clock of their own (the tick source),
// so their audio snapshot is known to the frame; the others wait on the real
// clock, as a program does.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <chrono>
#include <thread>

#include <raster/input.h>
#include <raster/sound.h>
#include "platform/speaker.h"
#include "sound/sound_layer.h"

namespace {

int64_t now = 0;
int64_t scripted() { return now; }

constexpr int64_t kHalfSecond = 596'591;  // ticks

services::Tone sine_440() { return {services::Wave::kSine, 440, 0.5, {}, 500}; }

}  // namespace

int main() {
  const char* asked = std::getenv("SOUND_PROBE");
  const char* file = std::getenv("SOUND_PROBE_FILE");
  const std::string_view what = asked != nullptr ? asked : "";
  if (what == "scripted-speaker") {
    platform::SetTickSource(scripted);
    services::Sound(440);
    now = kHalfSecond;
    services::NoSound();
    now = 2 * kHalfSecond;
  } else if (what == "scripted-tone") {
    platform::SetTickSource(scripted);
    now = 11'932;  // frame 480, 10 ms
    if (services::PlayTone(sine_440()) != 0) return 2;
    now = 2 * kHalfSecond;
  } else if (what == "scripted-late-device") {
    // Noise from tick 0, then the clock a second on at once: a device that
    // took frames only in real time is far behind. The program waits for it
    // to take two buffers past that second, and ends.
    platform::SetTickSource(scripted);
    // The tone starts at the first frame not yet mixed: 0, unless the device
    // took frames before it.
    if (services::PlayTone({services::Wave::kNoise, 12'000, 0.5, {}, 0}) != 0) return 2;
    std::printf("%lld\n", static_cast<long long>(sound::Counters().voice_start));
    now = 2 * kHalfSecond;
    static_cast<void>(services::VoicePlaying(0));
    while (sound::Counters().played < 48'000 + 1'024) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } else if (what == "speaker") {
    services::Sound(440);
    services::Delay(500);
    services::NoSound();
  } else if (what == "tone") {
    const int voice = services::PlayTone(sine_440());
    while (services::VoicePlaying(voice)) services::Delay(10);
  } else if (what == "noise") {
    // Half a second of noise that changes every 4 frames: no stretch of it
    // is like another, so a recording of it is found at one offset only.
    // Then a tenth of a second more, which the device plays out before the
    // program ends and closes it.
    const int voice = services::PlayTone({services::Wave::kNoise, 12'000, 0.5, {}, 500});
    while (services::VoicePlaying(voice)) services::Delay(10);
    services::Delay(100);
  } else if (what == "load" && file != nullptr) {
    services::Sample sample;
    const services::SoundError error = services::LoadSample(file, sample);
    std::printf("%s %d %d %zu\n", services::SoundErrorText(error), sample.rate, sample.channels, sample.Length());
    services::PlaySample(sample);
  } else {
    return 2;
  }
  return 0;
}
