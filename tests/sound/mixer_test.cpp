// The mixer against the reference (support/reference/sound.h), frame for
// frame: the speaker's square wave, every wave of the tones with their
// envelopes, samples resampled, looped, panned, the clip and the voices'
// limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/speaker.h"
#include "reference/sound.h"
#include "sound/mixer.h"

namespace {

using services::Sample;
using services::Tone;
using services::VoiceSettings;
using services::Wave;

// The tick the test's port writes are stamped with.
int64_t scripted_tick = 0;
int64_t read_scripted_tick() { return scripted_tick; }

// Feeds the device's changes to a mixer, as the sound layer does.
class MixerOnSpeaker : public platform::SpeakerObserver {
 public:
  // The tick source and the observer are set for the whole platform, not for one object, so only
  // one MixerOnSpeaker may be alive at a time.
  MixerOnSpeaker() {
    platform::SetTickSource(read_scripted_tick);
    platform::SetSpeakerObserver(this);
  }
  // Both hooks are cleared here so that the device never calls an observer that is gone. The next
  // fixture installs them again.
  ~MixerOnSpeaker() override {
    platform::SetSpeakerObserver(nullptr);
    platform::SetTickSource(nullptr);
  }
  // Mixes every frame before the one holding tick, then hands over the change. That frame itself
  // stays unmixed, so a change in its middle can still be weighed by its ticks.
  void SpeakerChanged(int64_t tick, const platform::SpeakerState& state) override {
    while (mixer.Frame() < sound::FrameOfTick(tick)) Mix(1);
    mixer.SpeakerChanged(tick, state);
  }
  void Mix(int64_t frames) {
    // A frame is two values, left then right, hence twice the count.
    std::vector<int16_t> chunk(static_cast<size_t>(2 * frames));
    mixer.Mix(chunk.data(), static_cast<size_t>(frames));
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  void Write(int64_t tick, uint16_t port, uint8_t value) {
    // The clock is moved before the port write, because the device stamps the change with it. The
    // same write is logged for the reference, so both sides work from one list.
    scripted_tick = tick;
    writes.push_back({tick, port, value});
    platform::OutPortB(port, value);
  }
  // Sound(hz)'s writes at tick.
  void Sound(int64_t tick, uint32_t count) {
    // Timer channel 2 as a square wave, its count sent low byte first, then high. The last write
    // raises the gate and the speaker bit, so the count is complete before the wave starts.
    Write(tick, 0x43, 0xB6);
    Write(tick, 0x42, static_cast<uint8_t>(count & 0xFF));
    Write(tick, 0x42, static_cast<uint8_t>(count >> 8 & 0xFF));
    Write(tick, 0x61, 0x03);
  }

  sound::Mixer mixer;
  // Left and right alternate from frame 0 on, so the left value of frame f is out[2 * f].
  std::vector<int16_t> out;
  std::vector<reference::PortWrite> writes;
};

// The first frame where two mixes differ, printed as the frame and both values.
std::string first_difference(const std::vector<int16_t>& actual, const std::vector<int16_t>& expected) {
  // The sizes are compared first, since the loop indexes expected by the length of actual. Equal
  // mixes give an empty string, so a failing EXPECT_EQ prints the place of the difference.
  if (actual.size() != expected.size())
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected[i])
      return "frame " + std::to_string(i / 2) + (i % 2 == 0 ? " left: " : " right: ") + std::to_string(actual[i]) +
             " instead of " + std::to_string(expected[i]);
  return "";
}

// The reference gives the speaker as one value a frame, and the mixer plays it equally on both
// sides.
std::vector<int16_t> stereo_of(const std::vector<int32_t>& mono) {
  std::vector<int16_t> out;
  for (const int32_t v : mono) out.insert(out.end(), {static_cast<int16_t>(v), static_cast<int16_t>(v)});
  return out;
}

TEST(Speaker, SquareWaveOfTheDivisorsPeriodAgreesWithTheTimerTickByTick) {
  struct Case {
    uint32_t count;
    int64_t start;  // tick of Sound
    int64_t stop;   // tick of NoSound
  };
  // A frame is about 24.86 ticks, so counts 3, 2 and 1 fit many periods into one frame, while
  // 65,535 and 0, which the timer takes as 65,536, spread one over thousands of frames. Odd counts
  // have halves that cannot be equal.
  for (const Case c : {Case{2711, 0, 596'591}, Case{2712, 1'234, 300'001}, Case{65'535, 7, 500'000},
                       Case{3, 100, 20'000}, Case{2, 101, 20'000}, Case{1, 5, 9'000}, Case{0, 0, 140'000}}) {
    MixerOnSpeaker m;
    m.Sound(c.start, c.count);
    m.Write(c.stop, 0x61, 0x00);
    const int64_t frames = sound::FrameOfTick(c.stop) + 100;
    // The write at stop has already mixed the frames before it, so only the rest is asked for: the
    // 100 frames that show the silence.
    m.Mix(frames - m.mixer.Frame());
    EXPECT_EQ(first_difference(m.out, stereo_of(reference::Speaker(m.writes, frames))), "") << "count " << c.count;
  }
}

TEST(Speaker, FourHundredFortyHertzCrossesZeroAtTheDivisorsHalfPeriods) {
  MixerOnSpeaker m;
  m.Sound(0, 1'193'182 / 440);  // 2711 ticks: 440.1 Hz
  m.Write(596'591, 0x61, 0x00); // half a second
  m.Mix(24'100 - m.mixer.Frame());
  // Sign changes in 0.5 s: two a period, 2711 ticks a period.
  int crossings = 0;
  // The wave starts high, so starting from 1 keeps its first frame from counting as a crossing.
  // Frames of value 0 leave the sign alone.
  int last_sign = 1;
  for (size_t i = 0; i < m.out.size(); i += 2) {
    const int sign = m.out[i] > 0 ? 1 : m.out[i] < 0 ? -1 : 0;
    if (sign != 0 && sign != last_sign) ++crossings;
    if (sign != 0) last_sign = sign;
  }
  // Multiplied before dividing: 1,193,182 / 2711 gives 440 whole half periods.
  EXPECT_EQ(crossings, 2 * 596'591 / 2711);
  // The level while it sounds, and silence after NoSound.
  EXPECT_EQ(m.out[0], 8'192);
  // Tick 596,591 is exactly frame 24,000, so this is 50 frames after the stop.
  EXPECT_EQ(m.out[2 * 24'050], 0);
}

TEST(Speaker, ChangesInsideAFrameWeighItsTicks) {
  // The gate rises in the middle of frame 10 (ticks 249 to 273).
  MixerOnSpeaker m;
  m.Write(0, 0x43, 0xB6);
  m.Write(0, 0x42, 0x00);
  m.Write(0, 0x42, 0x10);  // 4096 ticks: stays high for the frame
  m.Write(261, 0x61, 0x03);
  m.Mix(12 - m.mixer.Frame());
  EXPECT_EQ(m.out[2 * 9], 0);
  // The gate is up for 13 of the frame's 25 ticks: 13 * 8,192 / 25 = 4,259, rounded down.
  EXPECT_EQ(m.out[2 * 10], (274 - 261) * 8'192 / (274 - 249));
  EXPECT_EQ(m.out[2 * 11], 8'192);
}

// Converts by number, so both enums must list their waves in the same order.
reference::Wave reference_wave(Wave w) { return static_cast<reference::Wave>(static_cast<int>(w)); }

TEST(Tones, EveryWaveWithItsEnvelopeAgreesWithTheReference) {
  struct Case {
    Wave wave;
    double hz, duty;
    services::Envelope envelope;
    int32_t length_ms;
    VoiceSettings settings;
  };
  const Case cases[] = {
      {Wave::kSine, 440, 0.5, {}, 500, {}},
      {Wave::kSquare, 1000, 0.25, {5, 10, 0.5, 20}, 100, {0.5, -0.5, 1.0, false}},
      {Wave::kTriangle, 330, 0.5, {0, 0, 1.0, 7}, 60, {1.0, 1.0, 1.5, false}},
      {Wave::kSaw, 97.5, 0.5, {13, 0, 0.3, 0}, 50, {0.8, 0.25, 1.0, false}},
      {Wave::kNoise, 8000, 0.5, {1, 2, 0.7, 3}, 40, {1.0, 0.0, 0.5, false}},
      {Wave::kSquare, 0, 1.0, {0, 3, 0.0, 0}, 10, {}},
  };
  for (const Case& c : cases) {
    sound::Mixer mixer;
    ASSERT_EQ(mixer.PlayTone({c.wave, c.hz, c.duty, c.envelope, c.length_ms}, c.settings), 0);
    // 48 frames a millisecond, and 50 more to see the voice end. The second case takes (100 + 20)
    // * 48 + 50 = 5,810 frames.
    const int64_t frames = int64_t{c.length_ms + c.envelope.release_ms} * 48 + 50;
    std::vector<int16_t> out(static_cast<size_t>(2 * frames));
    mixer.Mix(out.data(), static_cast<size_t>(frames));
    reference::ToneVoice v{reference_wave(c.wave), c.hz, c.duty, c.settings.volume, c.settings.pan, c.settings.pitch,
                           c.envelope.attack_ms * 48, c.envelope.decay_ms * 48, c.envelope.release_ms * 48,
                           c.envelope.sustain, c.length_ms * 48};
    const std::vector<reference::Placed> placed{{0, reference::PlayTone(v, frames)}};
    EXPECT_EQ(first_difference(out, reference::Mix(placed, {}, frames)), "") << "wave " << static_cast<int>(c.wave);
    EXPECT_FALSE(mixer.VoicePlaying(0));
  }
}

TEST(Tones, StopVoiceStartsTheReleaseFromTheLevelReached) {
  sound::Mixer mixer;
  // Length 0 means the tone sounds until it is stopped.
  const int voice = mixer.PlayTone({Wave::kSaw, 200, 0.5, {10, 10, 0.5, 5}, 0}, {});
  std::vector<int16_t> out(2 * 2'000);
  mixer.Mix(out.data(), 700);
  EXPECT_TRUE(mixer.VoicePlaying(voice));
  // Frame 700 is 220 frames into the 480 of the decay, so the release must start between full
  // level and the sustain of 0.5.
  mixer.StopVoice(voice);
  mixer.Mix(out.data() + 2 * 700, 1'300);
  reference::ToneVoice v{reference::Wave::kSaw, 200, 0.5, 1, 0, 1, 480, 480, 240, 0.5, 700};
  const std::vector<reference::Placed> placed{{0, reference::PlayTone(v, 2'000)}};
  EXPECT_EQ(first_difference(out, reference::Mix(placed, {}, 2'000)), "");
  EXPECT_FALSE(mixer.VoicePlaying(voice));
}

Sample make_sample(std::vector<int16_t> values, int channels, int32_t rate) {
  Sample s;
  s.rate = rate;
  s.channels = channels;
  s.frames = std::make_shared<const std::vector<int16_t>>(std::move(values));
  return s;
}

TEST(Samples, ResampledLoopedAndPannedAsTheReference) {
  struct Case {
    int channels;
    int32_t rate;
    VoiceSettings settings;
  };
  // Lengths of one and two frames make every frame the last or next to it.
  for (const size_t length : {size_t{1}, size_t{2}, size_t{300}}) {
    // Volume 2.5 and pan 3 lie outside the other cases' ranges. The reference gets the same
    // numbers, so both must treat them alike.
    for (const Case c : {Case{1, 48'000, {}}, Case{2, 48'000, {1, 0, 1, true}}, Case{1, 11'025, {0.7, -0.3, 1.0, false}},
                         Case{2, 44'100, {1, 0.6, 1.3, false}}, Case{1, 22'050, {1, 0, 0.9, true}},
                         Case{2, 96'000, {0.5, -1, 1.0, true}}, Case{1, 8'000, {2.5, 3, 1, false}},
                         Case{2, 48'000, {1, 0, 0.5, true}}}) {
      std::vector<int16_t> ramp;
      for (size_t i = 0; i < length * static_cast<size_t>(c.channels); ++i)
        ramp.push_back(static_cast<int16_t>(static_cast<int>(i) * 211 % 60'000 - 30'000));
      sound::Mixer mixer;
      ASSERT_EQ(mixer.PlaySample(make_sample(ramp, c.channels, c.rate), c.settings), 0);
      // Longer than any case that does not loop: 300 frames at 8,000 Hz last 1,800. By the end
      // only looping voices may still play.
      constexpr int64_t kFrames = 3'000;
      std::vector<int16_t> out(2 * kFrames);
      mixer.Mix(out.data(), 1'000);  // in two calls: a run crosses the blocks' and the calls' ends
      mixer.Mix(out.data() + 2'000, kFrames - 1'000);
      const reference::SampleVoice v{ramp, c.channels, c.rate, c.settings.volume, c.settings.pan, c.settings.pitch,
                                     c.settings.loop};
      const std::vector<reference::Placed> placed{{0, reference::PlaySample(v, kFrames)}};
      EXPECT_EQ(first_difference(out, reference::Mix(placed, {}, kFrames)), "") << "rate " << c.rate << ", " << length;
      EXPECT_EQ(mixer.VoicePlaying(0), c.settings.loop) << "rate " << c.rate << ", " << length;
    }
  }
}

TEST(Samples, SetVoiceChangesVolumeAndPanFromTheNextFrame) {
  std::vector<int16_t> values;
  // 2,000 values are 1,000 stereo frames, or 1,500 at the mixer's rate, so the sample outlasts the
  // 900 mixed.
  for (int i = 0; i < 2'000; ++i) values.push_back(static_cast<int16_t>(i * 37 % 20'000 - 10'000));
  sound::Mixer mixer;
  ASSERT_EQ(mixer.PlaySample(make_sample(values, 2, 32'000), {}), 0);
  std::vector<int16_t> out(2 * 900);
  mixer.Mix(out.data(), 300);
  mixer.SetVoice(0, {0.5, 0.75, 1.0, false});
  mixer.Mix(out.data() + 600, 600);
  // Before the change the voice as it started, after it as if it had
  // started with the new settings: the position goes on either way.
  reference::SampleVoice before{values, 2, 32'000};
  reference::SampleVoice after = before;
  after.volume = 0.5;
  after.pan = 0.75;
  const std::vector<reference::Placed> first{{0, reference::PlaySample(before, 900)}};
  const std::vector<reference::Placed> second{{0, reference::PlaySample(after, 900)}};
  std::vector<int16_t> expected = reference::Mix(first, {}, 300);
  const std::vector<int16_t> rest = reference::Mix(second, {}, 900);
  // Value 600 is frame 300, where the settings changed.
  expected.insert(expected.end(), rest.begin() + 600, rest.end());
  EXPECT_EQ(first_difference(out, expected), "");
}

TEST(Mix, LoudVoicesClipInsteadOfWrapping) {
  sound::Mixer mixer;
  const Sample loud = make_sample(std::vector<int16_t>(100, 30'000), 1, 48'000);
  const Sample low = make_sample(std::vector<int16_t>(100, -30'000), 1, 48'000);
  ASSERT_GE(mixer.PlaySample(loud, {}), 0);
  ASSERT_GE(mixer.PlaySample(loud, {}), 0);
  std::vector<int16_t> out(2 * 100);
  mixer.Mix(out.data(), 100);
  // The sum is 60,000, which would wrap to -5,536 in 16 bits.
  EXPECT_EQ(out[0], 32'767);
  sound::Mixer other;
  ASSERT_GE(other.PlaySample(low, {}), 0);
  ASSERT_GE(other.PlaySample(low, {}), 0);
  // -60,000 * 0.9 = -54,000 still clips. Clipping before the master volume would give about
  // -29,491 instead.
  other.SetMasterVolume(0.9);
  other.Mix(out.data(), 100);
  EXPECT_EQ(out[1], -32'768);
}

TEST(Mix, SixteenVoicesAtOnceAndNoMore) {
  sound::Mixer mixer;
  // Each tone has length 0, so none frees its voice, and the lowest free number is handed out.
  for (int v = 0; v < services::kVoices; ++v) EXPECT_EQ(mixer.PlayTone({Wave::kSine, 100.0 + v, 0.5, {}, 0}, {0.05}), v);
  EXPECT_EQ(mixer.PlayTone({}, {}), -1);
  mixer.StopVoice(5);  // no release: free at its next frame
  std::vector<int16_t> out(2 * 4);
  mixer.Mix(out.data(), 1);
  EXPECT_EQ(mixer.PlayTone({}, {}), 5);
  EXPECT_EQ(mixer.PlaySample(Sample{}, {}), -1);
}

TEST(Mix, MasterVolumeScalesTheSpeakerAndTheVoices) {
  MixerOnSpeaker m;
  m.Sound(0, 4'000);
  ASSERT_EQ(m.mixer.PlayTone({Wave::kSquare, 100, 0.5, {}, 0}, {0.5}), 0);
  m.mixer.SetMasterVolume(0.25);
  m.Mix(10);
  // Volumes are in 65,536ths, rounded down at each step: the voice gives 16,383, the sum is
  // 24,575, and a quarter of it is 6,143.
  EXPECT_EQ(m.out[0], (8'192 + (32'767 * 32'768 >> 16)) * 16'384 >> 16);
}

}  // namespace
