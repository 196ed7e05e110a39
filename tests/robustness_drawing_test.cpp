// The differential check of the fuzzer, run as ordinary tests: the seed
// sequences, the committed corpus and seeded random byte strings are made as
// calls on the graphics unit and on the plain per-pixel reference, which must
// agree. Under the sanitizer build these also show that arbitrary arguments
// stay inside every buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/differential.h"
#include "fuzz/seed_calls.h"
#include "graphics/graphics.h"
#include "platform/adapter.h"

namespace {

// Feeds byte strings that encode drawing calls to fuzz::RunDifferential and expects the unit and
// the reference to agree. The bytes come from the named seeds, the corpus folder, a generator of
// calls and a generator of raw bytes, both with fixed seeds. When a run disagrees, Explain()
// repeats it with tracing to get the calls as code. The last two tests turn to the check itself:
// planted changes must be reported, and the reference must draw pixels worked out by hand. The
// corpus is located from __FILE__, so the source tree has to be where it was at compile time.
const std::filesystem::path kCorpus = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus";

// A file that cannot be opened gives an empty vector, so a missing corpus file shows up as a
// difference from its seed.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The failing calls as code, to paste into a regression test.
std::string Explain(const std::vector<uint8_t>& input) {
  // Tracing is turned on only here. The message after << is evaluated only when an assertion
  // fails, so passing inputs are not run a second time.
  const fuzz::Outcome traced = fuzz::RunDifferential(input, true);
  return traced.mismatch + "\n" + traced.code + ";";
}

class DifferentialCheck : public ::testing::Test {
 protected:
  // Runs before each TEST_F, so the settings hold even when one test is started alone. The last
  // argument of setenv, 1, replaces a value inherited from the shell.
  void SetUp() override {
    // Presents stay in memory: no window, no snapshot file.
    ::setenv("RASTER_DISPLAY", "headless", 1);
    ::unsetenv("RASTER_SNAPSHOT");
  }
};

}  // namespace

TEST_F(DifferentialCheck, EverySeedSequenceAgreesWithTheReference) {
  for (const fuzz::Seed& seed : fuzz::SeedCalls()) {
    const fuzz::Outcome outcome = fuzz::RunDifferential(seed.calls.Bytes());
    EXPECT_TRUE(outcome.same) << seed.name << " " << Explain(seed.calls.Bytes());
    // A seed that decoded to almost nothing would agree trivially; this makes sure it really
    // draws.
    EXPECT_GT(outcome.calls, 10u) << seed.name;
  }
}

TEST_F(DifferentialCheck, TheCommittedCorpusHoldsTheSeedsAndAgreesWithTheReference) {
  for (const fuzz::Seed& seed : fuzz::SeedCalls())
    EXPECT_EQ(FileBytes(kCorpus / seed.name), seed.calls.Bytes()) << seed.name << ": run raster_fuzz_seeds fuzz/corpus";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    ++files;
    const std::vector<uint8_t> input = FileBytes(entry.path());
    EXPECT_TRUE(fuzz::RunDifferential(input).same) << entry.path() << " " << Explain(input);
  }
  // The corpus may hold further inputs besides the seeds, so the count is only a lower bound.
  EXPECT_GE(files, fuzz::SeedCalls().size());
}

// Random calls of every operation, with arguments on the screen, near its
// edges, at the 16- and 32-bit limits, and anywhere.
fuzz::Calls RandomCalls(std::mt19937& random, int count) {
  // Gives 0 to n - 1. n must be above zero, and the remainder is taken unsigned so that it can't
  // be negative.
  const auto pick = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  // Four kinds of argument, equally likely: -30 to 669, which passes both edges of the 640 x 480
  // screen; -5 to 84, near the origin; one of the special values; and an arbitrary 32-bit number,
  // negative about half the time.
  const auto value = [&] {
    switch (pick(4)) {
      case 0: return pick(700) - 30;
      case 1: return pick(90) - 5;
      case 2: return fuzz::kSpecialValues[static_cast<size_t>(pick(fuzz::kSpecialValues.size()))];
      default: return static_cast<int32_t>(random());
    }
  };
  const auto text = [&] {
    // A third of the strings have up to 299 characters, enough to run over several lines of 80
    // columns; the others have at most 11. Both can be empty, and the bytes include zero and
    // control characters.
    std::string s(static_cast<size_t>(pick(3) == 0 ? pick(300) : pick(12)), ' ');
    for (char& c : s) c = static_cast<char>(pick(256));
    return s;
  };
  const auto shape = [&] {
    // Mostly 0 to 11 points, so empty and one-point shapes occur often; one in eight may have up
    // to 1199.
    const int32_t n = pick(8) == 0 ? pick(1200) : pick(12);
    if (pick(3) != 0) return fuzz::Shape::Star(n, value(), value(), value(), value());
    std::vector<graphics::tPoint> list(static_cast<size_t>(n));
    // The coordinates of a tPoint are cut to 16 bits here: 65546 becomes 10.
    for (auto& p : list) p = {static_cast<int16_t>(value()), static_cast<int16_t>(value())};
    return fuzz::Shape::List(list);
  };
  fuzz::Calls calls;
  for (int k = 0; k < count; ++k) {
    // An operation added to fuzz::Op needs a case here. Without one, a pick of it adds no call,
    // and the total checked in SeededRandomCallsAgreeWithTheReference falls short.
    switch (static_cast<fuzz::Op>(pick(static_cast<int32_t>(fuzz::Op::kCount)))) {
      case fuzz::Op::kSetColor: calls.SetColor(value(), value(), value()); break;
      case fuzz::Op::kSetBkColor: calls.SetBkColor(value(), value(), value()); break;
      case fuzz::Op::kSetViewport: calls.SetViewport(value(), value(), value(), value()); break;
      case fuzz::Op::kDrawPutPixel: calls.DrawPutPixel(value(), value()); break;
      case fuzz::Op::kGetPixel: calls.GetPixel(value(), value()); break;
      case fuzz::Op::kDrawHLine: calls.DrawHLine(value(), value(), value()); break;
      case fuzz::Op::kDrawVLine: calls.DrawVLine(value(), value(), value()); break;
      case fuzz::Op::kDrawLine: calls.DrawLine(value(), value(), value(), value()); break;
      case fuzz::Op::kLine: calls.Line(value(), value(), value(), value()); break;
      case fuzz::Op::kRectangle: calls.Rectangle(value(), value(), value(), value()); break;
      case fuzz::Op::kDrawPoly: calls.DrawPoly(value(), shape()); break;
      case fuzz::Op::kDrawDrawPoly: calls.DrawDrawPoly(value(), shape()); break;
      // Columns -1 to 82 and rows -1 to 32 surround the 80 x 30 text screen, whose positions count
      // from 1, so the cursor is also sent just outside each edge.
      case fuzz::Op::kGotoXY: calls.GotoXY(pick(84) - 1, pick(34) - 1); break;
      case fuzz::Op::kTextColor: calls.TextColor(value(), value(), value()); break;
      case fuzz::Op::kTextBackground: calls.TextBackground(value(), value(), value()); break;
      case fuzz::Op::kPutChar: calls.PutChar(pick(256)); break;
      case fuzz::Op::kWriteS: calls.WriteS(text()); break;
      case fuzz::Op::kWriteI: calls.WriteI(value()); break;
      case fuzz::Op::kWriteSF: calls.WriteSF(text(), value()); break;
      case fuzz::Op::kWriteIF: calls.WriteIF(value(), value()); break;
      case fuzz::Op::kCloseGraph: calls.CloseGraph(); break;
      case fuzz::Op::kSetBank: calls.SetBank(value()); break;
      case fuzz::Op::kSetGlyph: calls.SetGlyph(pick(256), pick(16), pick(256)); break;
      case fuzz::Op::kFillPoly: calls.FillPoly(value(), shape()); break;
      case fuzz::Op::kDrawFillPoly: calls.DrawFillPoly(value(), shape()); break;
      case fuzz::Op::kClearDevice: calls.ClearDevice(); break;
      case fuzz::Op::kResetDefaults: calls.ResetDefaults(); break;
      case fuzz::Op::kOutputToScreen: calls.OutputToScreen(); break;
      case fuzz::Op::kClearScreen: calls.ClearScreen(); break;
      case fuzz::Op::kInitGraph: calls.InitGraph(); break;
      // pick() stays below kCount, so this value is not drawn.
      case fuzz::Op::kCount: break;
    }
  }
  return calls;
}

TEST_F(DifferentialCheck, SeededRandomCallsAgreeWithTheReference) {
  std::mt19937 random(20240607);
  size_t calls = 0;
  for (int k = 0; k < 200; ++k) {
    const std::vector<uint8_t> input = RandomCalls(random, 60).Bytes();
    const fuzz::Outcome outcome = fuzz::RunDifferential(input);
    ASSERT_TRUE(outcome.same) << "sequence " << k << " " << Explain(input);
    calls += outcome.calls;
  }
  // Agreement alone would not show a call whose encoding swallowed bytes of the next one, since
  // both sides would receive the same wrong calls. The count would show it: 200 sequences of 60
  // make 12000.
  EXPECT_EQ(calls, 200u * 60u) << "every call was decoded as written";
}

TEST_F(DifferentialCheck, SeededRandomBytesAgreeWithTheReference) {
  std::mt19937 random(7);
  for (int k = 0; k < 200; ++k) {
    // Between 1 and 1500 bytes with no regard for call boundaries, so an input may end in the
    // middle of a call.
    std::vector<uint8_t> input(std::uniform_int_distribution<size_t>(1, 1500)(random));
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    ASSERT_TRUE(fuzz::RunDifferential(input).same) << "input " << k << " " << Explain(input);
  }
}

// The check has teeth: a pixel, a global or the screen changed behind the
// reference's back is reported after the call that the change follows.
TEST_F(DifferentialCheck, ReportsAWrongPixelGlobalOrScreenAfterTheCallItFollows) {
  struct Case {
    const char* name;
    fuzz::differential_detail::Runner::Tamper tamper;
    const char* report;
  };
  // Globals are reported after the very call that changed them. Pixels wait for the next full
  // comparison: the one changed at call 2 is reported at call 4, ClearDevice, and the screen byte
  // changed at call 6 at the end, after call 7. Byte 2 of the video memory belongs to pixel (1, 0)
  // because a pixel takes two bytes.
  const std::vector<Case> cases = {
      {"a pixel", [](size_t call) { if (call == 2) graphics::Buf[479][639] ^= 1; },
       "after call 4: Buf before the buffer is cleared: 1 pixels differ: (639, 479) is"},
      {"the drawing colour", [](size_t call) { if (call == 3) ++graphics::CC; }, "after call 3: CC is"},
      {"the cursor", [](size_t call) { if (call == 1) graphics::WhereY = 0; }, "after call 1: WhereY is 0, expected 1"},
      {"the screen",
       [](size_t call) { if (call == 6) const_cast<std::byte&>(platform::VideoMemory()[2]) ^= std::byte{1}; },
       "after call 7: the screen at the end: 1 pixels differ: (1, 0) is"},
  };
  // The reports above name calls by their place in this chain, counted from 1, so adding, removing
  // or moving a call changes the expected texts.
  const auto calls = fuzz::Calls()
                         .DrawLine(0, 0, 639, 479)
                         .Line(-5, -5, 700, 300)
                         .WriteS("ab")
                         .ClearDevice()
                         .InitGraph()
                         .OutputToScreen()
                         .DrawPutPixel(3, 3);
  // Without tampering the sequence must agree, or the mismatches below would prove nothing.
  ASSERT_TRUE(fuzz::RunDifferential(calls.Bytes()).same) << Explain(calls.Bytes());
  for (const Case& c : cases) {
    const fuzz::Outcome outcome = fuzz::RunDifferential(calls.Bytes(), false, c.tamper);
    EXPECT_FALSE(outcome.same) << c.name;
    // rfind from position 0 tests for a prefix, so the values printed after it are left open.
    EXPECT_EQ(outcome.mismatch.rfind(c.report, 0), 0u) << c.name << ": " << outcome.mismatch;
  }
}

// The reference is written from the rules, not from the library: it draws
// the worked examples of those rules.
TEST(ReferenceDrawing, DrawsTheWorkedExamplesOfTheRules) {
  using Pixels = std::set<std::pair<int64_t, int64_t>>;
  // Draws on a reset screen in a marker colour and collects the pixels that have it. The screen is
  // static and shared by the cases, so ResetDefaults() has to remove the marks of the case before.
  const auto drawn_by = [](void (*draw)(fuzz::ReferenceScreen&)) {
    static fuzz::ReferenceScreen r;
    r.ResetDefaults();
    r.cc = 0xF81F;
    draw(r);
    Pixels drawn;
    for (int64_t y = 0; y < 480; ++y)
      for (int64_t x = 0; x < 640; ++x)
        if (r.Pixel(x, y) == 0xF81F) drawn.insert({x, y});
    return drawn;
  };
  Pixels half_slope;  // y = x / 2 rounded down, across the screen
  for (int64_t x = 0; x < 640; ++x) half_slope.insert({x, x / 2});
  struct Case {
    const char* name;
    void (*draw)(fuzz::ReferenceScreen&);
    Pixels pixels;
  };
  // Halves go to the lower row in these lines: in DrawLine(0, 0, 4, 2), x = 1 lies at 0.5 and x =
  // 3 at 1.5, drawn in rows 0 and 1. In DrawLine(0, 0, 6, 1), x = 3 lies at 0.5 and stays in row
  // 0, while x = 4 at 0.67 goes to row 1. Line(-1, 10, 1, 13) meets x = 0 at 11.5 and enters at
  // row 12. The rectangle has its corners swapped and leaves (11, 11) empty.
  const std::vector<Case> cases = {
      {"DrawLine(0, 0, 4, 2)", [](fuzz::ReferenceScreen& r) { r.DrawLine(0, 0, 4, 2); },
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"DrawLine(3, 0, 0, 1)", [](fuzz::ReferenceScreen& r) { r.DrawLine(3, 0, 0, 1); },
       {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
      {"DrawLine(0, 0, 6, 1)", [](fuzz::ReferenceScreen& r) { r.DrawLine(0, 0, 6, 1); },
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}}},
      {"DrawLine(3, 0, 0, 3)", [](fuzz::ReferenceScreen& r) { r.DrawLine(3, 0, 0, 3); },
       {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {"a line far off the screen, cut by the rounding rule",
       [](fuzz::ReferenceScreen& r) { r.DrawLine(-100000, -50000, 100000, 50000); }, half_slope},
      {"Line(-1, 10, 1, 13)", [](fuzz::ReferenceScreen& r) { r.Line(-1, 10, 1, 13); }, {{0, 12}, {1, 13}}},
      {"Rectangle(12, 12, 10, 10)", [](fuzz::ReferenceScreen& r) { r.Rectangle(12, 12, 10, 10); },
       {{10, 10}, {11, 10}, {12, 10}, {10, 11}, {12, 11}, {10, 12}, {11, 12}, {12, 12}}},
  };
  for (const Case& c : cases) EXPECT_EQ(drawn_by(c.draw), c.pixels) << c.name;
  // Line(-15, 0, 5, 42) is DrawLine(0, 31, 5, 42): the quotient 42/20 is
  // rounded to 64 bits first, which puts the offset just below 31.5.
  EXPECT_EQ(drawn_by([](fuzz::ReferenceScreen& r) { r.Line(-15, 0, 5, 42); }),
            drawn_by([](fuzz::ReferenceScreen& r) { r.DrawLine(0, 31, 5, 42); }));
  // Red is shifted by 11 and green by 6: 0xF800 + 0x07C0 + 0x001F = 0xFFDF, with bit 5 clear.
  // Parts are not limited to 31: blue 32 spills into bit 5, and red 32 gives 65536, which is 0 in
  // 16 bits.
  EXPECT_EQ(fuzz::ReferencePack(31, 31, 31), 0xFFDF);
  EXPECT_EQ(fuzz::ReferencePack(0, 0, 32), 0x0020);
  EXPECT_EQ(fuzz::ReferencePack(32, 0, 0), 0x0000);
  // Low16 keeps the low 16 bits as a signed number: 65546 - 65536 = 10, and -32769 + 65536 =
  // 32767.
  EXPECT_EQ(fuzz::Low16(65536 + 10), 10);
  EXPECT_EQ(fuzz::Low16(-32769), 32767);
}
