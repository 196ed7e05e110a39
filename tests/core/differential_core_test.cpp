// The differential check as the fuzzer runs it, on the drawing core alone:
// this runner links no adapter, so the present calls are decoded and skipped
// on both sides. Every call of an input must still be decoded as written, so
// that the input means the same calls here as with the adapter, and all the
// drawing must agree with the reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz/differential.h"
#include "fuzz/random_calls.h"
#include "fuzz/seed_calls.h"
#include <raster/core.h>

namespace {

fuzz::Outcome RunOnTheCore(const std::vector<uint8_t>& input, fuzz::Tamper tamper = nullptr) {
  return fuzz::RunDifferential<fuzz::PresentsSkipped>(input, false, tamper);
}

// The failing calls as code, to paste into a regression test.
std::string Explain(const std::vector<uint8_t>& input) {
  const fuzz::Outcome traced = fuzz::RunDifferential<fuzz::PresentsSkipped>(input, true);
  return traced.mismatch + "\n" + traced.code + ";";
}

}  // namespace

TEST(DifferentialOnTheCore, EverySeedSequenceIsDecodedAsWrittenAndAgreesWithTheReference) {
  for (const fuzz::Seed& seed : fuzz::SeedCalls()) {
    const fuzz::Outcome outcome = RunOnTheCore(seed.calls.Bytes());
    EXPECT_TRUE(outcome.same) << seed.name << " " << Explain(seed.calls.Bytes());
    EXPECT_EQ(outcome.calls, seed.calls.Count()) << seed.name;
  }
}

TEST(DifferentialOnTheCore, SeededRandomCallsAreDecodedAsWrittenAndAgreeWithTheReference) {
  std::mt19937 random(20240607);
  for (int k = 0; k < 100; ++k) {
    const fuzz::Calls calls = fuzz::RandomCalls(random, 60);
    const fuzz::Outcome outcome = RunOnTheCore(calls.Bytes());
    ASSERT_TRUE(outcome.same) << "sequence " << k << " " << Explain(calls.Bytes());
    ASSERT_EQ(outcome.calls, calls.Count()) << "sequence " << k;
  }
}

// Between and after skipped presents the drawing is still checked: a pixel
// changed behind the reference's back after the third call is reported when
// ClearDevice is about to overwrite it, the seventh call, which SetBank's
// argument must not have thrown out of step.
TEST(DifferentialOnTheCore, ADrawingFaultAmongSkippedPresentsIsReportedAfterItsCall) {
  const auto calls = fuzz::Calls()
                         .InitGraph()
                         .SetBank(5)
                         .DrawPutPixel(3, 3)
                         .OutputToScreen()
                         .ClearScreen()
                         .CloseGraph()
                         .ClearDevice();
  ASSERT_TRUE(RunOnTheCore(calls.Bytes()).same) << Explain(calls.Bytes());
  const fuzz::Outcome outcome = RunOnTheCore(calls.Bytes(), [](size_t call) {
    if (call == 3) graphics::Buf[3][3] ^= 1;
  });
  EXPECT_FALSE(outcome.same);
  EXPECT_EQ(outcome.mismatch.rfind("after call 7: Buf before the buffer is cleared: 1 pixels differ: (3, 3) is", 0), 0u)
      << outcome.mismatch;
}
