// The sound files: WAV in every supported layout decoded to the value, Ogg
// Vorbis to its rate, channels, length and pitch, and damaged or foreign
// files answered with their error and the sample left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <raster/sound.h>

namespace {

using services::Sample;
using services::SoundError;

std::vector<std::byte> bytes_of(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (const int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

void put(std::vector<std::byte>& out, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::byte>(v >> (8 * i) & 0xFF));
}
void put_tag(std::vector<std::byte>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(tag[i]));
}

struct WavLayout {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 8'000;
  uint16_t bits = 16;
  bool extensible = false;
  bool extra_chunk = false;  // an odd-sized "LIST" chunk before the data, padded
};

// A WAV file of layout with data as its data chunk's bytes.
std::vector<std::byte> wav(const WavLayout& l, const std::vector<std::byte>& data) {
  std::vector<std::byte> out;
  put_tag(out, "RIFF");
  put(out, 0, 4);  // readers do not rely on the RIFF size
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put(out, l.extensible ? 40 : 16, 4);
  put(out, l.extensible ? 0xFFFE : l.format, 2);
  put(out, l.channels, 2);
  put(out, l.rate, 4);
  put(out, l.rate * l.channels * l.bits / 8, 4);
  put(out, l.channels * l.bits / 8u, 2);
  put(out, l.bits, 2);
  if (l.extensible) {
    put(out, 22, 2);
    put(out, l.bits, 2);
    put(out, 0, 4);
    put(out, l.format, 2);  // the sub-format GUID's first two bytes
    for (int i = 0; i < 14; ++i) out.push_back(std::byte{0});
  }
  if (l.extra_chunk) {
    put_tag(out, "LIST");
    put(out, 3, 4);
    for (int i = 0; i < 4; ++i) out.push_back(std::byte{0x55});
  }
  put_tag(out, "data");
  put(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(WavFiles, EveryLayoutDecodesToSixteenBitValues) {
  struct Case {
    const char* name;
    WavLayout layout;
    std::vector<std::byte> data;
    std::vector<int16_t> values;
  };
  const Case cases[] = {
      {"16-bit mono", {1, 1, 8'000, 16}, bytes_of({0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F}), {0x1234, -32'768, 32'767}},
      {"8-bit mono, unsigned", {1, 1, 11'025, 8}, bytes_of({0x80, 0x00, 0xFF, 0x81}), {0, -32'768, 32'512, 256}},
      {"16-bit stereo", {1, 2, 44'100, 16}, bytes_of({0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0xFE, 0xFF}), {1, -1, 2, -2}},
      {"8-bit stereo", {1, 2, 22'050, 8}, bytes_of({0x00, 0xFF, 0x80, 0x80}), {-32'768, 32'512, 0, 0}},
      {"extensible", {1, 2, 96'000, 16, true}, bytes_of({0x05, 0x00, 0x06, 0x00}), {5, 6}},
      {"odd chunk padded", {1, 1, 1, 16, false, true}, bytes_of({0x07, 0x00}), {7}},
      {"odd byte left over", {1, 1, 8'000, 16}, bytes_of({0x07, 0x00, 0x09}), {7}},
  };
  for (const Case& c : cases) {
    Sample sample;
    const std::vector<std::byte> file = wav(c.layout, c.data);
    ASSERT_EQ(services::DecodeSample(file, sample), SoundError::kNone) << c.name;
    EXPECT_EQ(sample.rate, static_cast<int32_t>(c.layout.rate)) << c.name;
    EXPECT_EQ(sample.channels, c.layout.channels) << c.name;
    EXPECT_EQ(*sample.frames, c.values) << c.name;
  }
}

TEST(SoundFiles, DamagedAndForeignFilesAnswerWithTheirErrorAndLeaveTheSample) {
  const std::vector<std::byte> one = bytes_of({0, 0});
  std::vector<std::byte> truncated = wav({}, bytes_of({1, 0, 2, 0}));
  truncated.resize(truncated.size() - 1);
  std::vector<std::byte> no_data = wav({}, one);
  no_data.resize(36);
  std::vector<std::byte> data_first;
  put_tag(data_first, "RIFF");
  put(data_first, 0, 4);
  put_tag(data_first, "WAVE");
  put_tag(data_first, "data");
  put(data_first, 2, 4);
  put(data_first, 0, 2);
  std::vector<std::byte> huge_chunk = wav({}, one);
  huge_chunk[16] = std::byte{0xFF};
  huge_chunk[19] = std::byte{0xFF};
  struct Case {
    const char* name;
    std::vector<std::byte> file;
    SoundError error;
  };
  const Case cases[] = {
      {"nothing", {}, SoundError::kUnknownFormat},
      {"a PNG", bytes_of({0x89, 'P', 'N', 'G', 13, 10, 26, 10}), SoundError::kUnknownFormat},
      {"RIFF but AVI", bytes_of({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}), SoundError::kUnknownFormat},
      {"float samples", wav({3, 1, 8'000, 32}, one), SoundError::kUnsupported},
      {"24-bit", wav({1, 1, 8'000, 24}, bytes_of({0, 0, 0})), SoundError::kUnsupported},
      {"ADPCM", wav({2, 1, 8'000, 4}, one), SoundError::kUnsupported},
      {"six channels", wav({1, 6, 8'000, 16}, std::vector<std::byte>(12)), SoundError::kUnsupported},
      {"no channels", wav({1, 0, 8'000, 16}, one), SoundError::kUnsupported},
      {"extensible float", wav({3, 2, 8'000, 16, true}, one), SoundError::kUnsupported},
      {"rate 0", wav({1, 1, 0, 16}, one), SoundError::kDamaged},
      {"rate 1 MHz", wav({1, 1, 1'000'000, 16}, one), SoundError::kDamaged},
      {"data cut short", truncated, SoundError::kDamaged},
      {"no data chunk", no_data, SoundError::kDamaged},
      {"data before fmt", data_first, SoundError::kDamaged},
      {"fmt chunk larger than the file", huge_chunk, SoundError::kDamaged},
      {"empty data", wav({}, {}), SoundError::kEmpty},
      {"half a stereo frame", wav({1, 2, 8'000, 16}, one), SoundError::kEmpty},
      {"Ogg page of garbage", bytes_of({'O', 'g', 'g', 'S', 0, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}), SoundError::kDamaged},
  };
  for (const Case& c : cases) {
    Sample sample;
    sample.rate = 123;
    EXPECT_EQ(services::DecodeSample(c.file, sample), c.error) << c.name;
    EXPECT_EQ(sample.rate, 123) << c.name;
    EXPECT_EQ(sample.frames, nullptr) << c.name;
  }
}

std::vector<std::byte> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto bytes = std::as_bytes(std::span(chars));
  return {bytes.begin(), bytes.end()};
}

// Sign changes of one channel.
int crossings(const Sample& sample, int channel) {
  int count = 0;
  int last = 0;
  for (size_t f = 0; f < sample.Length(); ++f) {
    const int v = (*sample.frames)[f * static_cast<size_t>(sample.channels) + static_cast<size_t>(channel)];
    const int sign = v > 200 ? 1 : v < -200 ? -1 : 0;
    if (sign != 0 && last != 0 && sign != last) ++count;
    if (sign != 0) last = sign;
  }
  return count;
}

TEST(OggFiles, DecodeToTheirRateChannelsLengthAndPitch) {
  // A 440 Hz sine of a quarter second, encoded lossily; the stereo file's
  // right channel is the left one negated.
  Sample mono;
  ASSERT_EQ(services::LoadSample(RASTER_SOUND_DATA "/tone-mono-22050.ogg", mono), SoundError::kNone);
  EXPECT_EQ(mono.rate, 22'050);
  EXPECT_EQ(mono.channels, 1);
  EXPECT_EQ(mono.Length(), 5'512u);
  EXPECT_NEAR(crossings(mono, 0), 220, 2);
  Sample stereo;
  ASSERT_EQ(services::LoadSample(RASTER_SOUND_DATA "/tone-stereo-44100.ogg", stereo), SoundError::kNone);
  EXPECT_EQ(stereo.rate, 44'100);
  EXPECT_EQ(stereo.channels, 2);
  EXPECT_EQ(stereo.Length(), 11'025u);
  int64_t product = 0;
  for (size_t f = 0; f < stereo.Length(); ++f) product += int64_t{(*stereo.frames)[2 * f]} * (*stereo.frames)[2 * f + 1];
  EXPECT_LT(product, 0);
  EXPECT_NEAR(crossings(stereo, 1), 220, 2);
}

TEST(OggFiles, CutShortOrMissingAnswerWithAnError) {
  std::vector<std::byte> ogg = read_file(RASTER_SOUND_DATA "/tone-mono-22050.ogg");
  ASSERT_GT(ogg.size(), 200u);
  ogg.resize(100);  // inside the headers
  Sample sample;
  EXPECT_EQ(services::DecodeSample(ogg, sample), SoundError::kDamaged);
  EXPECT_EQ(services::LoadSample(RASTER_SOUND_DATA "/no-such-file.ogg", sample), SoundError::kCannotOpen);
  EXPECT_EQ(services::LoadSample(RASTER_SOUND_DATA, sample), SoundError::kCannotOpen);
  EXPECT_EQ(sample.frames, nullptr);
  EXPECT_STREQ(services::SoundErrorText(SoundError::kDamaged), "the file is damaged");
}

// Found by the fuzzer: a setup header whose sparse codebook is cut off left
// the decoder's memory for it behind (LeakSanitizer saw it).
TEST(OggFiles, DamagedCodebookIsAnErrorAndLeavesNothingAllocated) {
  Sample sample;
  EXPECT_EQ(services::LoadSample(RASTER_SOUND_DATA "/damaged-codebook.ogg", sample), SoundError::kDamaged);
  EXPECT_EQ(sample.frames, nullptr);
}

// Found by the fuzzer: comment headers whose counts and lengths run past
// their packet, or past the file's end, made the decoder write outside its
// memory, write to memory it had freed, or read a list it never allocated
// (AddressSanitizer and UndefinedBehaviorSanitizer saw each); now each is an
// error.
TEST(OggFiles, CommentsPastTheirHeaderAreAnError) {
  for (const char* name : {"comment-write-outside-memory.ogg", "comment-use-after-free.ogg",
                           "comment-list-null-on-clean-up.ogg", "comment-header-cut-short.ogg"}) {
    Sample sample;
    EXPECT_EQ(services::LoadSample(std::string(RASTER_SOUND_DATA "/") + name, sample), SoundError::kDamaged) << name;
    EXPECT_EQ(sample.frames, nullptr) << name;
  }
}

// Found by the fuzzer: a damaged stream whose samples decode far outside
// -1 to 1 overflowed the decoder's conversion to 16 bits; they are clipped.
TEST(OggFiles, SamplesOutOfRangeAreClipped) {
  Sample sample;
  ASSERT_EQ(services::LoadSample(RASTER_SOUND_DATA "/samples-overflow-conversion.ogg", sample), SoundError::kNone);
  EXPECT_EQ(sample.channels, 2);
  EXPECT_EQ(sample.Length(), 7'872u);
  EXPECT_TRUE(std::any_of(sample.frames->begin(), sample.frames->end(), [](int16_t v) { return v == 32'767 || v == -32'767; }));
}

}  // namespace
