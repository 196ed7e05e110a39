// Programs that sound, run as processes with their audio snapshot: on a
// scripted clock the snapshot is the reference's mix frame for frame; on the
// real clock a half-second tone lasts its 24,000 frames and the speaker's
// square wave has the divisor's period; a snapshot that cannot be written
// ends the program with 101; a damaged file never ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "reference/sound.h"
#include "sound/wav_reader.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kHalfSecond = 596'591;  // timer ticks

// Runs the probe doing what, with env added (a later setting wins).
ProcessResult run_probe(const fs::path& folder, const std::string& what,
                        std::vector<std::pair<std::string, std::string>> env = {}) {
  ProcessOptions options;
  options.directory = folder.string();
  options.env = {{"SOUND_PROBE", what}, {"RASTER_AUDIO", "none"}, {"RASTER_AUDIO_SNAPSHOT", "out.wav"}};
  for (const auto& setting : env) {
    const auto same = std::find_if(options.env.begin(), options.env.end(),
                                   [&](const auto& e) { return e.first == setting.first; });
    if (same != options.env.end())
      same->second = setting.second;
    else
      options.env.push_back(setting);
  }
  return RunProcess(RASTER_SOUND_PROBE, options);
}

std::vector<int16_t> stereo_of(const std::vector<int32_t>& mono) {
  std::vector<int16_t> out;
  for (const int32_t v : mono) out.insert(out.end(), {static_cast<int16_t>(v), static_cast<int16_t>(v)});
  return out;
}

// The frame of the first difference, or -1.
int64_t first_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return pa == a.end() && pb == b.end() ? -1 : (pa - a.begin()) / 2;
}

// Sign changes of the left side over frames [first, end).
int sign_changes(const std::vector<int16_t>& v, size_t first, size_t end) {
  int count = 0;
  int last = 0;
  for (size_t f = first; f < end; ++f) {
    const int sign = v[2 * f] > 0 ? 1 : v[2 * f] < 0 ? -1 : 0;
    if (sign != 0 && last != 0 && sign != last) ++count;
    if (sign != 0) last = sign;
  }
  return count;
}

TEST(AudioSnapshot, ScriptedSpeakerIsTheReferencesSquareWaveFrameForFrame) {
  const TempDir dir;
  const ProcessResult run = run_probe(dir.path(), "scripted-speaker");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const SnapshotWav wav = ReadSnapshotWav((dir.path() / "out.wav").string());
  ASSERT_TRUE(wav.ok);
  // Sound(440) at tick 0, NoSound half a second later, the end at 1 s.
  const std::vector<reference::PortWrite> writes{
      {0, 0x43, 0xB6}, {0, 0x42, 2711 & 0xFF}, {0, 0x42, 2711 >> 8}, {0, 0x61, 0x03}, {kHalfSecond, 0x61, 0x00}};
  ASSERT_EQ(wav.frames(), 48'000u);
  EXPECT_EQ(first_difference(wav.values, stereo_of(reference::Speaker(writes, 48'000))), -1);
  // 2711 ticks a period: 220 periods in the half second, two sign changes each.
  EXPECT_EQ(sign_changes(wav.values, 0, 48'000), 2 * (kHalfSecond / 2711));
}

TEST(AudioSnapshot, ScriptedToneIsTheReferencesSineFrameForFrame) {
  const TempDir dir;
  const ProcessResult run = run_probe(dir.path(), "scripted-tone");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const SnapshotWav wav = ReadSnapshotWav((dir.path() / "out.wav").string());
  ASSERT_TRUE(wav.ok);
  ASSERT_EQ(wav.frames(), 48'000u);
  reference::ToneVoice sine{reference::Wave::kSine, 440};
  sine.release_at = 24'000;
  const std::vector<reference::Placed> placed{{480, reference::PlayTone(sine, 24'000)}};
  EXPECT_EQ(first_difference(wav.values, reference::Mix(placed, {}, 48'000)), -1);
  // 220 periods less a hair (the phase step is rounded up): 439 sign
  // changes after the first frame's 0, and silence on either side.
  EXPECT_EQ(sign_changes(wav.values, 480, 480 + 24'000), 439);
  EXPECT_TRUE(std::all_of(wav.values.begin(), wav.values.begin() + 2 * 481, [](int16_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(wav.values.begin() + 2 * 24'480, wav.values.end(), [](int16_t v) { return v == 0; }));
}

// The frames from the first that is not silent to the last, [first, end).
std::pair<size_t, size_t> sounding(const std::vector<int16_t>& v) {
  size_t first = 0;
  while (first < v.size() / 2 && v[2 * first] == 0) ++first;
  size_t end = v.size() / 2;
  while (end > first && v[2 * (end - 1)] == 0) --end;
  return {first, end};
}

TEST(AudioSnapshot, ToneOfHalfASecondOnTheRealClockLastsItsFramesExactly) {
  const TempDir dir;
  const ProcessResult run = run_probe(dir.path(), "tone");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const SnapshotWav wav = ReadSnapshotWav((dir.path() / "out.wav").string());
  ASSERT_TRUE(wav.ok);
  const auto [first, end] = sounding(wav.values);
  ASSERT_GE(first, 1u);  // the sine's first frame is 0
  ASSERT_GE(wav.frames(), first - 1 + 24'000);
  reference::ToneVoice sine{reference::Wave::kSine, 440};
  sine.release_at = 24'000;
  const std::vector<reference::Placed> placed{{static_cast<int64_t>(first - 1), reference::PlayTone(sine, 24'000)}};
  EXPECT_EQ(first_difference(wav.values, reference::Mix(placed, {}, static_cast<int64_t>(wav.frames()))), -1);
}

TEST(AudioSnapshot, SpeakerOnTheRealClockHasTheDivisorsPeriodForAtLeastHalfASecond) {
  const TempDir dir;
  const ProcessResult run = run_probe(dir.path(), "speaker");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const SnapshotWav wav = ReadSnapshotWav((dir.path() / "out.wav").string());
  ASSERT_TRUE(wav.ok);
  const auto [first, end] = sounding(wav.values);
  // Delay(500) waits half a second at least: 23,999 whole frames or more.
  ASSERT_GE(end - first, 23'999u);
  // Each rise from low to high comes 2711 ticks after the last: at 48 kHz
  // 109.06 frames, so the rises lie 109 or 110 frames apart, and k periods
  // take k * 2711 ticks to within a frame.
  std::vector<size_t> rises;
  for (size_t f = first + 1; f < end; ++f)
    if (wav.values[2 * f - 2] < 0 && wav.values[2 * f] >= 0) rises.push_back(f);
  ASSERT_GE(rises.size(), 219u);
  for (size_t i = 1; i < rises.size(); ++i) EXPECT_TRUE(rises[i] - rises[i - 1] == 109 || rises[i] - rises[i - 1] == 110);
  const double periods = static_cast<double>(rises.size() - 1);
  EXPECT_NEAR(static_cast<double>(rises.back() - rises.front()), periods * 2711 * 48'000 / 1'193'182.0, 1.0);
}

TEST(AudioSnapshot, UnwritableSnapshotEndsTheProgramWithOneHundredOne) {
  struct Case {
    const char* name;
    std::string snapshot;
    const char* reason;
  };
  const TempDir dir;
  fs::create_directory(dir.path() / "folder.wav");
  std::ofstream(dir.path() / "linked.wav") << "x";
  fs::create_hard_link(dir.path() / "linked.wav", dir.path() / "other-name");
  // Said as the picture snapshot says it on each system.
#if defined(_WIN32)
  const char* const missing = "Path not found";
  const char* const folder = "it is a folder";
#else
  const char* const missing = "No such file";
  const char* const folder = "Is a directory";
#endif
  for (const Case& c : {Case{"missing folder", "no/such/out.wav", missing}, Case{"a folder", "folder.wav", folder},
                        Case{"another extension", "out.mp3", "must end in .wav"},
                        Case{"a file with two links", "linked.wav", "2 hard links"}}) {
    const ProcessResult run = run_probe(dir.path(), "scripted-tone", {{"RASTER_AUDIO_SNAPSHOT", c.snapshot}});
    EXPECT_EQ(run.exit_code, 101) << c.name;
    EXPECT_NE(run.err.find("audio snapshot: cannot write " + c.snapshot), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << ": " << run.err;
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder.wav"));
  EXPECT_EQ(fs::file_size(dir.path() / "linked.wav"), 1u);
  EXPECT_FALSE(fs::exists(dir.path() / "out.mp3"));
  // Only the four names made here and the hard link: no temporary file left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(AudioSnapshot, ReplacesAnExistingFileWhole) {
  const TempDir dir;
  std::ofstream(dir.path() / "out.wav") << std::string(1'000'000, 'x');
  const ProcessResult run = run_probe(dir.path(), "scripted-tone");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(ReadSnapshotWav((dir.path() / "out.wav").string()).ok);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SoundFiles, ADamagedFileIsAnErrorValueAndTheProgramGoesOn) {
  const TempDir dir;
  // A format chunk that claims 4 GiB.
  const std::string bad("RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\xff", 20);
  std::ofstream(dir.path() / "bad.wav") << bad;
  const ProcessResult run = run_probe(dir.path(), "load", {{"SOUND_PROBE_FILE", "bad.wav"}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string out = run.out;
  std::erase(out, '\r');  // Windows ends its text lines with CR LF
  EXPECT_EQ(out, "the file is damaged 0 0 0\n");
}

#if RASTER_SOUND_WITH_SDL
// What SDL's disk driver was given, as raw 16-bit stereo frames.
std::vector<int16_t> read_raw(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> values(b.size() / 2);
  std::memcpy(values.data(), b.data(), values.size() * 2);
  return values;
}

// A device a second behind the program's clock (the clock jumped) is given
// the last buffer's worth of the frames it missed, then the frames from the
// clock's moment on: what it plays stays within a buffer of its moment.
TEST(AudioDevice, ADeviceBehindTheClockIsGivenOnlyTheLastBufferItMissed) {
  const TempDir dir;
  const ProcessResult run = run_probe(dir.path(), "scripted-late-device",
                                      {{"RASTER_AUDIO", "device"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "disk.raw"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const SnapshotWav wav = ReadSnapshotWav((dir.path() / "out.wav").string());
  ASSERT_TRUE(wav.ok);
  const int64_t start = std::stoll(run.out);  // the tone's first frame
  const std::vector<reference::Placed> placed{{start, reference::PlayTone({reference::Wave::kNoise, 12'000}, 60'000)}};
  const std::vector<int16_t> mix = reference::Mix(placed, {}, 60'000);
  // What the device took before the jump, in whole buffers, from frame 0 on;
  // then the frames from a buffer before the second on.
  const int64_t before = first_difference(wav.values, std::vector<int16_t>(mix.begin(), mix.begin() + 2 * 48'000));
  ASSERT_GE(before, 0);
  EXPECT_EQ(before % 512, 0);
  const auto after = static_cast<size_t>(2 * before);
  ASSERT_GE(wav.values.size(), after + 2 * 1'024);
  const std::vector<int16_t> taken(wav.values.begin() + static_cast<std::ptrdiff_t>(after),
                                   wav.values.begin() + static_cast<std::ptrdiff_t>(after + 2 * 1'024));
  const std::vector<int16_t> expected(mix.begin() + 2 * (48'000 - 512), mix.begin() + 2 * (48'000 + 512));
  EXPECT_EQ(first_difference(taken, expected), -1);
}

TEST(AudioDevice, SdlsDiskDriverPlaysTheSnapshotsFrames) {
  const TempDir dir;
  const ProcessResult run = run_probe(dir.path(), "tone",
                                      {{"RASTER_AUDIO", "device"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "disk.raw"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const SnapshotWav wav = ReadSnapshotWav((dir.path() / "out.wav").string());
  ASSERT_TRUE(wav.ok);
  const std::vector<int16_t> disk = read_raw(dir.path() / "disk.raw");
  // The device played in buffers of 512 frames; it has the whole tone
  // (24,000 frames of it at least).
  ASSERT_GE(disk.size() / 2, 24'000u);
  EXPECT_EQ(disk.size() / 2 % 512, 0u);
  // From the tone's first frame on, the device played the snapshot's frames.
  // What comes before it is silence on both, though not as much: SDL writes
  // silent buffers of its own while the device is still paused, as many as
  // its thread gets round to before the program unpauses it.
  const auto nonzero = [](const std::vector<int16_t>& v) {
    return static_cast<size_t>(std::find_if(v.begin(), v.end(), [](int16_t x) { return x != 0; }) - v.begin()) / 2;
  };
  const size_t tone_in_wav = nonzero(wav.values), tone_on_disk = nonzero(disk);
  ASSERT_LT(tone_on_disk, disk.size() / 2);
  const size_t played_frames = disk.size() / 2 - tone_on_disk;
  ASSERT_LE(tone_in_wav + played_frames, wav.frames());
  const std::vector<int16_t> played(disk.begin() + static_cast<std::ptrdiff_t>(2 * tone_on_disk), disk.end());
  const std::vector<int16_t> snapshot(wav.values.begin() + static_cast<std::ptrdiff_t>(2 * tone_in_wav),
                                      wav.values.begin() + static_cast<std::ptrdiff_t>(2 * (tone_in_wav + played_frames)));
  EXPECT_EQ(first_difference(played, snapshot), -1);
}
#endif

}  // namespace
