// The differential check of the fuzzer, run as ordinary tests with the
// present calls made on the emulated adapter: the seed sequences, the
// committed corpus and seeded random byte strings are made as calls on the
// graphics unit and on the plain per-pixel references of the drawing and the
// presentation, which must agree. Under the sanitizer build these also show
// that arbitrary arguments stay inside every buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "fuzz/adapter_presents.h"
#include "fuzz/differential.h"
#include "fuzz/random_calls.h"
#include "fuzz/seed_calls.h"
#include <raster/graphics.h>
#include "platform/adapter.h"
#include "uniform_int.h"

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "corpus";

// The check with the present calls made on the adapter.
fuzz::Outcome RunWithPresents(const std::vector<uint8_t>& input, bool trace = false, fuzz::Tamper tamper = nullptr) {
  return fuzz::RunDifferential<fuzz::AdapterPresents>(input, trace, tamper);
}

// The failing calls as code, to paste into a regression test.
std::string Explain(const std::vector<uint8_t>& input) {
  const fuzz::Outcome traced = RunWithPresents(input, true);
  return traced.mismatch + "\n" + traced.code + ";";
}

class DifferentialCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Presents stay in memory: no window, no snapshot file.
#if defined(_WIN32)
    ::_putenv_s("RASTER_DISPLAY", "headless");
    ::_putenv_s("RASTER_SNAPSHOT", "");
#else
    ::setenv("RASTER_DISPLAY", "headless", 1);
    ::unsetenv("RASTER_SNAPSHOT");
#endif
  }
};

}  // namespace

TEST_F(DifferentialCheck, EverySeedSequenceAgreesWithTheReference) {
  for (const fuzz::Seed& seed : fuzz::SeedCalls()) {
    const fuzz::Outcome outcome = RunWithPresents(seed.calls.Bytes());
    EXPECT_TRUE(outcome.same) << seed.name << " " << Explain(seed.calls.Bytes());
    EXPECT_GT(outcome.calls, 10u) << seed.name;
    EXPECT_EQ(outcome.calls, seed.calls.Count()) << seed.name << ": every call was decoded as written";
  }
}

TEST_F(DifferentialCheck, TheCommittedCorpusHoldsTheSeedsAndAgreesWithTheReference) {
  for (const fuzz::Seed& seed : fuzz::SeedCalls())
    EXPECT_EQ(FileBytes(kCorpus / seed.name), seed.calls.Bytes()) << seed.name << ": run raster_fuzz_seeds fuzz/corpus";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    ++files;
    const std::vector<uint8_t> input = FileBytes(entry.path());
    EXPECT_TRUE(RunWithPresents(input).same) << entry.path() << " " << Explain(input);
  }
  EXPECT_GE(files, fuzz::SeedCalls().size());
}

TEST_F(DifferentialCheck, SeededRandomCallsAgreeWithTheReference) {
  std::mt19937 random(20240607);
  size_t calls = 0;
  for (int k = 0; k < 200; ++k) {
    const std::vector<uint8_t> input = fuzz::RandomCalls(random, 60).Bytes();
    const fuzz::Outcome outcome = RunWithPresents(input);
    ASSERT_TRUE(outcome.same) << "sequence " << k << " " << Explain(input);
    calls += outcome.calls;
  }
  EXPECT_EQ(calls, 200u * 60u) << "every call was decoded as written";
}

TEST_F(DifferentialCheck, SeededRandomBytesAgreeWithTheReference) {
  std::mt19937 random(7);
  for (int k = 0; k < 200; ++k) {
    std::vector<uint8_t> input(raster_test::UniformInt<size_t>(1, 1500)(random));
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    ASSERT_TRUE(RunWithPresents(input).same) << "input " << k << " " << Explain(input);
  }
}

// The check has teeth: a pixel, a global or the screen changed behind the
// reference's back is reported after the call that the change follows.
TEST_F(DifferentialCheck, ReportsAWrongPixelGlobalOrScreenAfterTheCallItFollows) {
  struct Case {
    const char* name;
    fuzz::Tamper tamper;
    const char* report;
  };
  const std::vector<Case> cases = {
      {"a pixel", [](size_t call) { if (call == 2) graphics::Buf[479][639] ^= 1; },
       "after call 4: Buf before the buffer is cleared: 1 pixels differ: (639, 479) is"},
      {"the drawing colour", [](size_t call) { if (call == 3) ++graphics::CC; }, "after call 3: CC is"},
      {"the cursor", [](size_t call) { if (call == 1) graphics::WhereY = 0; }, "after call 1: WhereY is 0, expected 1"},
      {"the screen",
       [](size_t call) { if (call == 6) const_cast<std::byte&>(platform::VideoMemory()[2]) ^= std::byte{1}; },
       "after call 7: the screen at the end: 1 pixels differ: (1, 0) is"},
  };
  const auto calls = fuzz::Calls()
                         .DrawLine(0, 0, 639, 479)
                         .Line(-5, -5, 700, 300)
                         .WriteS("ab")
                         .ClearDevice()
                         .InitGraph()
                         .OutputToScreen()
                         .DrawPutPixel(3, 3);
  ASSERT_TRUE(RunWithPresents(calls.Bytes()).same) << Explain(calls.Bytes());
  for (const Case& c : cases) {
    const fuzz::Outcome outcome = RunWithPresents(calls.Bytes(), false, c.tamper);
    EXPECT_FALSE(outcome.same) << c.name;
    EXPECT_EQ(outcome.mismatch.rfind(c.report, 0), 0u) << c.name << ": " << outcome.mismatch;
  }
}
