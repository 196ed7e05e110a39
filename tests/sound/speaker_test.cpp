// The emulated speaker's ports: Sound and NoSound program them as a program
// would by hand, the count's bytes and the gate make the device's state, and
// port 61h reads back its bits with timer 2's output in bit 5.
#include <gtest/gtest.h>

#include <cstdlib>

#include <raster/sound.h>
#include "platform/speaker.h"

namespace {

int64_t now = 0;
int64_t scripted() { return now; }

class Ports : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    ::_putenv_s("RASTER_AUDIO", "none");
#else
    ::setenv("RASTER_AUDIO", "none", 1);
#endif
    platform::SetTickSource(scripted);
  }
  void TearDown() override { platform::SetTickSource(nullptr); }
};

TEST_F(Ports, SoundSetsTheCountOfTheFrequencyAndBothBits) {
  struct Case {
    int32_t hz;
    uint32_t count;
  };
  for (const Case c : {Case{440, 2711}, Case{1000, 1193}, Case{19, 62'799}, Case{18, 65'536}, Case{1, 65'536},
                       Case{596'591, 2}, Case{596'592, 1}, Case{2'000'000, 1}}) {
    now += 1000;
    services::Sound(c.hz);
    const platform::SpeakerState state = platform::CurrentSpeaker();
    EXPECT_EQ(state.count, c.count) << c.hz << " Hz";
    EXPECT_TRUE(state.gate && state.data) << c.hz << " Hz";
    EXPECT_EQ(state.start, now) << c.hz << " Hz";
  }
  services::NoSound();
  EXPECT_FALSE(platform::CurrentSpeaker().gate || platform::CurrentSpeaker().data);
}

TEST_F(Ports, ProgrammedByHandTheSpeakerIsInTheStateSoundLeaves) {
  now = 5'000;
  services::Sound(440);
  const platform::SpeakerState by_sound = platform::CurrentSpeaker();
  services::NoSound();
  services::OutPortB(0x43, 0xB6);
  services::OutPortB(0x42, 2711 & 0xFF);
  services::OutPortB(0x42, 2711 >> 8);
  services::OutPortB(0x61, services::InPortB(0x61) | 3);
  EXPECT_EQ(platform::CurrentSpeaker(), by_sound);
}

TEST_F(Ports, PortSixtyOneReadsItsBitsAndTheTimersOutput) {
  now = 100;
  services::OutPortB(0x61, 0xC0);
  services::OutPortB(0x43, 0xB6);
  services::OutPortB(0x42, 11);  // odd: 6 ticks high, 5 low
  services::OutPortB(0x42, 0);
  services::Sound(0);            // NoSound: the other bits stay
  services::OutPortB(0x61, 0xC3);
  const uint8_t expected[] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1};
  for (int64_t t = 0; t < 13; ++t) {
    now = 100 + t;
    EXPECT_EQ(services::InPortB(0x61), expected[t] ? 0xC3 | 0x20 : 0xC3) << "tick " << t;
  }
  services::NoSound();
  EXPECT_EQ(services::InPortB(0x61), 0xC0 | 0x20);  // gate low: the output stays high
  EXPECT_EQ(services::InPortB(0x42), 0);
}

TEST_F(Ports, AControlWordStartsTheCountAgainAtItsLowByte) {
  services::OutPortB(0x43, 0xB6);
  services::OutPortB(0x42, 0x34);  // a low byte, then a new control word
  services::OutPortB(0x43, 0xB6);
  services::OutPortB(0x42, 0x00);
  services::OutPortB(0x42, 0x02);
  EXPECT_EQ(platform::CurrentSpeaker().count, 0x200u);
}

}  // namespace
