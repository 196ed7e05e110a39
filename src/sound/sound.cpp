// The sound layer: the speaker's observer, the mixer on the emulated
// machine's clock, the device that plays it and the audio snapshot. Every
// call first mixes the frames up to this moment (timer ticks since the
// program started, as frames), then takes effect, so a change lands on the
// frame of its moment. A device asks for frames from its own thread: it
// gets those mixed already, and where they run short the mixer mixes ahead,
// so a change that comes later than what was mixed takes effect at the
// first frame not yet mixed. One lock keeps the two threads apart. The
// snapshot records what was played: the frames the device took, and while
// there is none (before it opens, or where none opens) the frames mixed.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <raster/settings.h>
#include <raster/sound.h>
#include "display/display.h"
#include "display/display_settings.h"
#include "platform/replace_file.h"
#include "platform/run_time_error.h"
#include "platform/speaker.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sound_layer.h"
#include "sound/wav_file.h"

namespace sound {
namespace {

// Mixed frames kept for the device at most; beyond it (a device that
// stalled, or one slow to start, as a sound server's stream can be) the
// oldest are dropped, so that a late device is not late for good: what it
// plays stays within a buffer of its moment, and a call within one 60 Hz
// frame of being heard.
constexpr size_t kQueueLimit = kDeviceFrames;
constexpr size_t kChunkFrames = 256;

std::optional<std::string_view> snapshot_asked() { return services::Setting("RASTER_AUDIO_SNAPSHOT"); }

// True when the name ends in another extension than .wav (in any case).
// Puts bytes at path whole or not at all, by the same rules as the picture
// snapshot; false with error saying why.
bool write_whole(const std::string& path, const std::vector<std::byte>& bytes, std::string& error) {
  platform::ReplaceFailure failure;
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (platform::ReplaceFileWhole(path, data, failure)) return true;
  error = failure.Describe("cannot write", path);
  return false;
}

bool names_another_format(std::string_view path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !extension.empty() && extension != ".wav";
}

// RASTER_AUDIO=none: no device; =device: the device; unset or anything
// else: the device unless the display is headless, which is neither seen
// nor heard.
bool device_wanted() {
  const std::optional<std::string_view> audio = services::Setting("RASTER_AUDIO");
  if (audio && *audio == "none") return false;
  if (audio && *audio == "device") return true;
  return display::DisplayAsked() != display::DisplayChoice::kHeadless;
}

class Engine final : public platform::SpeakerObserver, public FrameSource {
 public:
  Engine() : record_(snapshot_asked().has_value()) {
    platform::SetSpeakerObserver(this);
    {
      const std::lock_guard lock(mutex_);
      CatchUp(FrameOfTick(platform::TimerTicksNow()));
    }
    output_ = device_wanted() ? OpenOutput(*this) : OpenNoOutput();
    device_ = std::string_view(output_->Name()) != "none";
  }

  // Runs a call at this moment: the frames up to it mixed first.
  template <typename Call>
  auto Now(Call call) {
    const std::lock_guard lock(mutex_);
    CatchUp(FrameOfTick(platform::TimerTicksNow()));
    return call(mixer_);
  }

  void SpeakerChanged(int64_t tick, const platform::SpeakerState& state) override {
    const std::lock_guard lock(mutex_);
    CatchUp(FrameOfTick(tick));
    mixer_.SpeakerChanged(tick, state);
  }

  void Pull(int16_t* out, size_t frames) override {
    const std::lock_guard lock(mutex_);
    CountLate(frames);
    size_t n = 0;
    for (; n < frames && !queue_.empty(); ++n) {
      out[2 * n] = queue_.front();
      queue_.pop_front();
      out[2 * n + 1] = queue_.front();
      queue_.pop_front();
    }
    if (n < frames) mixer_.Mix(out + 2 * n, frames - n);
    Record(out, frames);
    // The queue holds the latest frames mixed: the device has had those before.
    played_ = mixer_.Frame() - static_cast<int64_t>(queue_.size() / 2);
  }

  [[nodiscard]] SoundCounters Counters() {
    const std::lock_guard lock(mutex_);
    return {mixer_.Frame(), played_, voice_start_, pulls_, late_pulls_, dropped_};
  }

  // A voice was started at the frame the mixer is at.
  void VoiceStarted() { voice_start_ = mixer_.Frame(); }

  // The program's end: the device stopped (what it had not taken yet was
  // never played), or without one the frames up to now mixed; the snapshot
  // written.
  void Finish() {
    output_ = OpenNoOutput();
    const std::lock_guard lock(mutex_);
    // Read either way, so that a record's reads of the clock do not depend
    // on whether this run had a device (record.h).
    const int64_t tick = platform::TimerTicksNow();
    if (!device_) CatchUp(FrameOfTick(tick));
    const std::optional<std::string_view> path = snapshot_asked();
    if (!path) return;
    std::string error;
    if (names_another_format(*path))
      error = "cannot write " + std::string(*path) + ": the audio snapshot is a WAV file, so its name must end in .wav";
    else if (write_whole(std::string(*path), WavFile(recorded_, kMixRate), error))
      return;
    std::fprintf(stderr, "audio snapshot: %s\n", error.c_str());
    display::ExitFileFailed();
  }

 private:
  // Reckons a request from the device against the clock: what the device
  // holds, the frames given less those a device that plays at the mix rate
  // has played since, and at most two buffers (a device asks when it has
  // room). A request that finds it more than a buffer's time short is late:
  // the device ran dry waiting; the reckoning then starts again from empty.
  void CountLate(size_t frames) {
    const auto now = std::chrono::steady_clock::now();
    if (pulls_ > 0) {
      held_ -= std::chrono::duration<double>(now - last_pull_).count() * kMixRate;
      if (held_ < -kDeviceFrames) ++late_pulls_;
      held_ = std::max(held_, 0.0);
    }
    held_ = std::min(held_ + static_cast<double>(frames), 2.0 * kDeviceFrames);
    last_pull_ = now;
    ++pulls_;
  }

  // Keeps frames that were played for the snapshot.
  void Record(const int16_t* frames, size_t count) {
    if (record_) recorded_.insert(recorded_.end(), frames, frames + 2 * count);
  }

  // Mixes up to frame (not including it), queueing the frames for the device,
  // or, with none, recording them as played.
  void CatchUp(int64_t frame) {
    int16_t chunk[2 * kChunkFrames];
    while (mixer_.Frame() < frame) {
      const auto frames = static_cast<size_t>(std::min<int64_t>(frame - mixer_.Frame(), kChunkFrames));
      mixer_.Mix(chunk, frames);
      if (device_)
        queue_.insert(queue_.end(), chunk, chunk + 2 * frames);
      else
        Record(chunk, frames);
    }
    if (queue_.size() > 2 * kQueueLimit) {
      const size_t excess = queue_.size() - 2 * kQueueLimit;
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(excess));
      dropped_ += static_cast<int64_t>(excess / 2);
    }
  }

  std::mutex mutex_;
  Mixer mixer_;
  const bool record_;
  std::vector<int16_t> recorded_;
  std::deque<int16_t> queue_;
  std::unique_ptr<Output> output_;
  bool device_ = false;
  int64_t played_ = 0;  // the first frame the device has not taken
  int64_t voice_start_ = -1;
  int64_t pulls_ = 0, late_pulls_ = 0, dropped_ = 0;
  double held_ = 0;  // frames the device holds, as CountLate reckons them
  std::chrono::steady_clock::time_point last_pull_;
};

Engine* engine_instance = nullptr;

void finish() {
  if (engine_instance != nullptr) engine_instance->Finish();
}

#if defined(__GLIBC__)
void finish_with_status(int /*status*/, void* /*argument*/) { finish(); }
#endif

// Made at the first sound call and kept past the program's end; it is
// finished by an exit function registered then, which therefore runs before
// the display layer's, so the exit code can still change.
Engine& engine() {
  static Engine* const instance = [] {
    auto* made = new Engine;
    engine_instance = made;
#if defined(__GLIBC__)
    ::on_exit(finish_with_status, nullptr);
#else
    std::atexit(finish);
#endif
    return made;
  }();
  return *instance;
}

}  // namespace

SoundCounters Counters() { return engine().Counters(); }

}  // namespace sound

namespace services {

void OutPortB(uint16_t port, uint8_t value) {
  static_cast<void>(sound::engine());
  platform::OutPortB(port, value);
}

uint8_t InPortB(uint16_t port) {
  static_cast<void>(sound::engine());
  return platform::InPortB(port);
}

void Sound(int32_t hz) {
  if (hz <= 0) {
    NoSound();
    return;
  }
  const int64_t count = std::clamp<int64_t>(platform::kTimerHz / hz, 1, 65'536);
  OutPortB(platform::kTimerControlPort, platform::kTimer2Square);
  OutPortB(platform::kTimer2Port, static_cast<uint8_t>(count & 0xFF));
  OutPortB(platform::kTimer2Port, static_cast<uint8_t>(count >> 8 & 0xFF));
  OutPortB(platform::kSystemControlPort,
           static_cast<uint8_t>(InPortB(platform::kSystemControlPort) | platform::kTimer2GateBit | platform::kSpeakerDataBit));
}

void NoSound() {
  const uint8_t bits = platform::kTimer2GateBit | platform::kSpeakerDataBit;
  OutPortB(platform::kSystemControlPort, static_cast<uint8_t>(InPortB(platform::kSystemControlPort) & ~bits));
}

int PlaySample(const Sample& sample, const VoiceSettings& settings) {
  sound::Engine& engine = sound::engine();
  return engine.Now([&](sound::Mixer& mixer) {
    engine.VoiceStarted();
    return mixer.PlaySample(sample, settings);
  });
}

int PlayTone(const Tone& tone, const VoiceSettings& settings) {
  sound::Engine& engine = sound::engine();
  return engine.Now([&](sound::Mixer& mixer) {
    engine.VoiceStarted();
    return mixer.PlayTone(tone, settings);
  });
}

void SetVoice(int voice, const VoiceSettings& settings) {
  sound::engine().Now([&](sound::Mixer& mixer) { mixer.SetVoice(voice, settings); });
}

void StopVoice(int voice) {
  sound::engine().Now([&](sound::Mixer& mixer) { mixer.StopVoice(voice); });
}

bool VoicePlaying(int voice) {
  return sound::engine().Now([&](sound::Mixer& mixer) { return mixer.VoicePlaying(voice); });
}

void SetMasterVolume(double volume) {
  sound::engine().Now([&](sound::Mixer& mixer) { mixer.SetMasterVolume(volume); });
}

}  // namespace services
