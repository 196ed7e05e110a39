// The mixer's cost and delay: one and 16 voices of a looping sample mixed a
// device's buffer at a time, the same resampled, 16 tones with envelopes;
// and the time from PlayTone to its first frame leaving the mixer for the
// device (SDL's dummy driver, which takes a buffer each buffer's time); and
// sound beside a 60 Hz present loop for 300 frames (bench/sound_soak.h, the
// device SDL_AUDIODRIVER names, else the dummy driver), with the device's late
// requests, the mixed frames it never took and the missed refreshes as
// counters.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "bench/register.h"
#include "bench/sound_scenes.h"
#include "bench/sound_soak.h"
#include <raster/sound.h>
#include "platform/adapter.h"
#include "sound/mixer.h"
#include "sound/sound_layer.h"

namespace bench {
namespace {

std::unique_ptr<sound::Mixer> mixer;
std::vector<int16_t> mixed(2 * kMixBlock);

services::Sample sample_at(int32_t rate) {
  services::Sample s;
  s.rate = rate;
  s.channels = 2;
  s.frames = std::make_shared<const std::vector<int16_t>>(MixSample());
  return s;
}

// A fresh mixer with voices copies of the sample looping.
auto samples(int voices, int32_t rate, double pitch) {
  return [=] {
    mixer = std::make_unique<sound::Mixer>();
    for (int v = 0; v < voices; ++v)
      static_cast<void>(mixer->PlaySample(sample_at(rate), {1.0 / voices, 0.0, pitch, true}));
  };
}

void mix_block() { mixer->Mix(mixed.data(), kMixBlock); }

// The time from PlayTone to the device's taking the tone's first frame.
void latency(benchmark::State& state) {
  ::setenv("RASTER_AUDIO", "device", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  services::SetMasterVolume(1.0);  // opens the device
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int voice = services::PlayTone({services::Wave::kSine, 440, 0.5, {}, 0}, {0.1});
    const int64_t first = sound::Counters().voice_start;
    while (sound::Counters().played <= first) std::this_thread::sleep_for(std::chrono::microseconds(100));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    services::StopVoice(voice);
  }
}

void beside_presents(benchmark::State& state) {
  ::setenv("RASTER_AUDIO", "device", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  RasterState();
  graphics::InitGraph();
  platform::SetRetraceTiming(platform::RetraceTiming::kRefresh);
  SoakResult total;
  for (auto _ : state) {
    const SoakResult r = Soak(300);
    total.late_pulls += r.late_pulls;
    total.dropped += r.dropped;
    total.missed += r.missed;
  }
  platform::SetRetraceTiming(platform::RetraceTiming::kImmediate);
  state.counters["late"] = static_cast<double>(total.late_pulls);
  state.counters["dropped"] = static_cast<double>(total.dropped);
  state.counters["missed"] = static_cast<double>(total.missed);
}

}  // namespace

void RegisterSound() {
  Add("Mix1Voice/raster", kMixBlock, samples(1, 48'000, 1.0), mix_block);
  Add("Mix16Voices/raster", int64_t{kMixVoices} * kMixBlock, samples(kMixVoices, 48'000, 1.0), mix_block);
  Add("Mix16VoicesResampled/raster", int64_t{kMixVoices} * kMixBlock, samples(kMixVoices, 44'100, 1.07), mix_block);
  Add("Mix16Tones/raster", int64_t{kMixVoices} * kMixBlock,
      [] {
        mixer = std::make_unique<sound::Mixer>();
        for (int v = 0; v < kMixVoices; ++v)
          static_cast<void>(mixer->PlayTone({static_cast<services::Wave>(v % 5), 110.0 * (v + 1), 0.3, {5, 50, 0.5, 100}, 0},
                                            {1.0 / kMixVoices}));
      },
      mix_block);
  benchmark::RegisterBenchmark("SoundLatency/raster", latency)->UseManualTime()->Iterations(200);
  benchmark::RegisterBenchmark("SoundBeside60Hz/raster", beside_presents)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
