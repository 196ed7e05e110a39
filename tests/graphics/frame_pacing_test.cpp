// Frame pacing in emulated time: at the adapter's rate its refreshes (each
// retrace wait one refresh, SetRetraceTiming(kImmediate)), at other rates and
// uncapped a scripted clock whose waits jump to their deadline. Nothing here
// reads the wall clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <raster/display.h>
#include <raster/graphics.h>
#include "graphics/frame_clock.h"
#include "platform/adapter.h"
#include "reference/fixture.h"

namespace g = graphics;

namespace {

constexpr int64_t kMs = 1'000'000;  // nanoseconds

// The time is what the test sets; a wait moves it to its deadline.
class ScriptedClock final : public g::FrameClock {
 public:
  int64_t Now() override { return now; }
  void WaitUntil(int64_t time) override {
    waits.push_back(time);
    if (time > now) now = time;
  }
  int64_t now = 0;
  std::vector<int64_t> waits;
};

void SetFrameRateSetting(const char* value) {
#if defined(_WIN32)
  ::_putenv_s("RASTER_FRAME_RATE", value);
#else
  ::setenv("RASTER_FRAME_RATE", value, 1);
#endif
}

bool ScreenEqualsBuf() { return std::memcmp(platform::VideoMemory().data(), g::Buf.data(), sizeof(g::tBuf)) == 0; }

class FramePacing : public reference::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    services::SetRetraceTiming(services::RetraceTiming::kImmediate);
    g::SetFrameClock(&clock_);
    g::InitGraph();
  }
  void TearDown() override {
    g::CloseGraph();
    g::SetFrameClock(nullptr);
    services::SetRetraceTiming(services::RetraceTiming::kRefresh);
  }

  // A frame drawn and presented: a new picture each time, so the screen
  // shows whether this one reached it.
  void Present() {
    g::Buf[7][9] = static_cast<g::tColor>(g::Buf[7][9] + 1);
    g::PresentFrame();
    EXPECT_TRUE(ScreenEqualsBuf()) << "frame " << g::FrameCount();
  }

  ScriptedClock clock_;
};

// Each present at the adapter's rate waits for the next retrace; a frame
// that takes longer (more retraces pass) drops the ones it missed.
TEST_F(FramePacing, TheAdaptersRateCountsItsRefreshes) {
  g::SetFrameRate(g::kAdapterFrameRate);
  const int64_t frames = g::FrameCount(), dropped = g::FramesDropped(), start = g::FrameTime();
  Present();
  EXPECT_EQ(g::FrameMilliseconds(), 0.0) << "the first present of a rate measures nothing";
  const uint64_t retraces = platform::Counters().retraces;
  Present();
  EXPECT_EQ(platform::Counters().retraces, retraces + 1);
  EXPECT_NEAR(g::FrameMilliseconds(), 1000.0 / 60, 1e-6);
  g::Sync();  // a slow frame: two more refreshes pass before its present
  g::Sync();
  Present();
  EXPECT_NEAR(g::FrameMilliseconds(), 3000.0 / 60, 1e-6);
  EXPECT_EQ(g::FramesDropped() - dropped, 2);
  EXPECT_EQ(g::FrameCount() - frames, 3);
  EXPECT_EQ(g::FrameTime() - start, 66'666'667) << "4 refreshes after the first present: ceil(4e9 / 60) ns";
  EXPECT_TRUE(clock_.waits.empty()) << "the retrace paces, not the clock";
}

// At 50 frames a second each present waits for the next 20 ms instant; one
// that comes late presents at once and drops the instants it passed.
TEST_F(FramePacing, AnotherRateWaitsForItsInstantsOnTheClock) {
  clock_.now = 5 * kMs;
  g::SetFrameRate(50);
  const uint64_t retraces = platform::Counters().retraces;
  const int64_t dropped = g::FramesDropped();
  Present();  // at 5 ms, instant 0's frame
  Present();  // waits for 20 ms
  EXPECT_EQ(g::FrameMilliseconds(), 15.0);
  clock_.now += 3 * kMs;  // drawing takes 3 ms
  Present();  // waits for 40 ms
  EXPECT_EQ(g::FrameMilliseconds(), 20.0);
  clock_.now += 50 * kMs;  // 90 ms: instants 60 and 80 ms passed
  Present();
  EXPECT_EQ(g::FrameMilliseconds(), 50.0);
  EXPECT_EQ(g::FramesDropped() - dropped, 1) << "60 ms dropped, 80 ms presented late";
  Present();  // waits for 100 ms
  EXPECT_EQ(clock_.waits, (std::vector<int64_t>{20 * kMs, 40 * kMs, 100 * kMs}));
  EXPECT_EQ(platform::Counters().retraces, retraces) << "no retrace wait";
  EXPECT_EQ(g::FrameRate(), 50);
}

TEST_F(FramePacing, UncappedPresentsAtOnceAndMeasuresTheClock) {
  g::SetFrameRate(0);
  const uint64_t retraces = platform::Counters().retraces;
  const int64_t dropped = g::FramesDropped();
  for (const int64_t work : {0, 7, 1, 40}) {
    clock_.now += work * kMs;
    Present();
    EXPECT_EQ(g::FrameMilliseconds(), static_cast<double>(work)) << work;
  }
  EXPECT_TRUE(clock_.waits.empty());
  EXPECT_EQ(platform::Counters().retraces, retraces);
  EXPECT_EQ(g::FramesDropped(), dropped);
}

TEST_F(FramePacing, RatesOutsideTheLimitsAreTakenAsTheNearestAndAChangeStartsAfresh) {
  g::SetFrameRate(-5);
  EXPECT_EQ(g::FrameRate(), 0);
  g::SetFrameRate(g::kMaxFrameRate + 1);
  EXPECT_EQ(g::FrameRate(), g::kMaxFrameRate);
  g::SetFrameRate(0);
  Present();
  clock_.now += 30 * kMs;
  Present();
  EXPECT_EQ(g::FrameMilliseconds(), 30.0);
  const int64_t time = g::FrameTime();
  g::SetFrameRate(25);
  clock_.now += 500 * kMs;  // far past any instant: no drop counted, nothing measured
  const int64_t dropped = g::FramesDropped();
  Present();
  EXPECT_EQ(g::FrameMilliseconds(), 0.0);
  EXPECT_EQ(g::FramesDropped(), dropped);
  EXPECT_EQ(g::FrameTime(), time);
  Present();
  EXPECT_EQ(g::FrameTime(), time + 40 * kMs - 530 * kMs % (40 * kMs));
}

// Steps of 1 / StepsPerSecond s: one a frame at the same rate however the
// nanoseconds round, the slow frame's steps after it, a long pause cut to
// MaxSteps, half as many at half the rate.
TEST_F(FramePacing, FixedStepsFollowTheFramesTime) {
  g::SetFrameRate(g::kAdapterFrameRate);
  g::tFixedStep sixty{.MaxSteps = 100};
  g::tFixedStep thirty{.StepsPerSecond = 30};
  g::tFixedStep capped{.MaxSteps = 4};
  g::tFixedStep none{.StepsPerSecond = 0};
  Present();
  EXPECT_EQ(g::FixedSteps(sixty), 1) << "the first call";
  EXPECT_EQ(g::FixedSteps(capped), 1);
  EXPECT_EQ(g::FixedSteps(none), 0);
  int32_t thirty_steps = g::FixedSteps(thirty);
  for (int frame = 1; frame <= 600; ++frame) {
    Present();
    ASSERT_EQ(g::FixedSteps(sixty), 1) << "frame " << frame;
    ASSERT_EQ(g::FixedSteps(capped), 1) << "frame " << frame;
    thirty_steps += g::FixedSteps(thirty);
  }
  EXPECT_EQ(thirty_steps, 301);
  for (int k = 0; k < 9; ++k) g::Sync();  // a pause of 9 refreshes
  Present();
  EXPECT_EQ(g::FixedSteps(sixty), 10);
  EXPECT_EQ(g::FixedSteps(capped), 4);
  Present();
  EXPECT_EQ(g::FixedSteps(capped), 1) << "the skipped steps are not made up";
  EXPECT_EQ(g::FixedSteps(sixty), 1);
  EXPECT_EQ(g::FixedSteps(sixty), 0) << "no time has passed";
}

// k frames at a rate that does not divide 10^9 ns make exactly k steps at
// the same rate.
TEST_F(FramePacing, StepsAtTheFrameRateAreOneAFrameOnTheClockToo) {
  for (const int64_t start : {int64_t{0}, int64_t{123'456'789}}) {
    clock_.now = start;
    g::SetFrameRate(144);
    g::tFixedStep loop{.StepsPerSecond = 144};
    Present();
    Present();  // the run's first time, from wherever its start lies between two steps
    static_cast<void>(g::FixedSteps(loop));
    for (int frame = 0; frame < 1000; ++frame) {
      Present();
      ASSERT_EQ(g::FixedSteps(loop), 1) << "frame " << frame << " from " << start << " ns";
    }
  }
}

// RASTER_FRAME_RATE is read at the first present, in a child that starts
// afresh; a call overrides it.
TEST(FramePacingDeathTest, TheSettingChoosesTheRate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;
    int32_t rate;
  };
  for (const Case c : {Case{"uncapped", 0}, Case{"0", 0}, Case{"30", 30}, Case{"1000", 1000}, Case{"1001", 60},
                       Case{"-1", 60}, Case{"fast", 60}, Case{"30x", 60}, Case{"", 60}}) {
    EXPECT_EXIT(
        {
          SetFrameRateSetting(c.value);
          services::SetRetraceTiming(services::RetraceTiming::kImmediate);
          ScriptedClock clock;
          g::SetFrameClock(&clock);
          g::PresentFrame();
          const bool chosen = g::FrameRate() == c.rate;
          g::SetFrameRate(12);
          std::exit(chosen && g::FrameRate() == 12 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "RASTER_FRAME_RATE=" << c.value;
  }
}

}  // namespace
