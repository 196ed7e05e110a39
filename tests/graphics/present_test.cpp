// Mode switches and presentation against the emulated adapter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <raster/graphics.h>
#include "platform/adapter.h"
#include "reference/fixture.h"

namespace g = graphics;

namespace {

constexpr size_t kScreenBytes = sizeof(g::tBuf);

// A frame in which neighbouring pixels and every 64 KB window differ.
void DrawDistinctFrame() {
  for (size_t y = 0; y < 480; ++y)
    for (size_t x = 0; x < 640; ++x) g::Buf[y][x] = static_cast<g::tColor>(y * 640 + x + 1);
}

bool ScreenEqualsBuf() { return std::memcmp(platform::VideoMemory().data(), g::Buf.data(), kScreenBytes) == 0; }

bool ScreenIsFilledWith(g::tColor colour) {
  const auto screen = platform::ScreenBytes();
  for (size_t k = 0; k < screen.size(); k += 2) {
    uint16_t p;
    std::memcpy(&p, screen.data() + k, 2);
    if (p != colour) return false;
  }
  return true;
}

class Presentation : public reference::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    g::InitGraph();
  }
  void TearDown() override { g::CloseGraph(); }
};

// What the observer sees at each window move: the position, and whether the
// screen below it already holds Buf while the rest still holds the old frame.
struct Move {
  int position;
  bool copied_below;
  bool untouched_above;
};
std::vector<Move> moves;
g::tColor old_colour = 0;

void RecordMove(int position) {
  const auto memory = platform::VideoMemory();
  const size_t split = static_cast<size_t>(position) * 65536;
  bool untouched = true;
  for (size_t k = split; k + 1 < kScreenBytes; k += 2) {
    uint16_t p;
    std::memcpy(&p, memory.data() + k, 2);
    if (p != old_colour) {
      untouched = false;
      break;
    }
  }
  moves.push_back({position, std::memcmp(memory.data(), g::Buf.data(), split) == 0, untouched});
}

// Stands in for the display while a copy runs, recording every window move.
class MoveRecorder final : public platform::AdapterObserver {
 public:
  void ModeSet(platform::VideoMode /*mode*/) override {}
  void WindowMoved(int position) override { RecordMove(position); }
  void RetraceStarted(int64_t /*refresh*/) override {}
};

}  // namespace

TEST_F(Presentation, ModesSwitchAndGraphicsModeClearsVideoMemory) {
  EXPECT_EQ(platform::CurrentMode(), platform::VideoMode::kGraphics);
  DrawDistinctFrame();
  g::OutputToScreen();
  g::CloseGraph();
  EXPECT_EQ(platform::CurrentMode(), platform::VideoMode::kText);
  g::InitGraph();
  EXPECT_EQ(platform::CurrentMode(), platform::VideoMode::kGraphics);
  for (std::byte b : platform::VideoMemory()) ASSERT_EQ(b, std::byte{0});
}

TEST_F(Presentation, TheScreenEqualsBufAfterOutputToScreen) {
  DrawDistinctFrame();
  g::OutputToScreen();
  EXPECT_TRUE(ScreenEqualsBuf());
  // The last 24,576 bytes went through window position 9; nothing beyond.
  const auto memory = platform::VideoMemory();
  EXPECT_EQ(std::memcmp(memory.data() + 9 * 65536, reinterpret_cast<const std::byte*>(g::Buf.data()) + 9 * 65536,
                        24576),
            0);
  for (size_t k = kScreenBytes; k < memory.size(); ++k) ASSERT_EQ(memory[k], std::byte{0});
  EXPECT_EQ(platform::WindowPosition(), 9);
}

TEST_F(Presentation, ClearScreenFillsTheScreenAndLeavesBufAlone) {
  DrawDistinctFrame();
  const g::tBuf before = g::Buf;
  g::SetBkColor(31, 0, 31);
  g::ClearScreen();
  EXPECT_TRUE(ScreenIsFilledWith(0xF81F));
  EXPECT_TRUE(g::Buf == before);
  g::OutputToScreen();
  EXPECT_TRUE(ScreenEqualsBuf()) << "the previous frame shows again";
}

TEST_F(Presentation, TheWindowMovesNineTimesAtEvery16384Words) {
  g::SetBkColor(1, 1, 1);
  old_colour = g::BC;
  g::ClearScreen();
  g::SetBank(9);
  DrawDistinctFrame();
  moves.clear();
  const uint64_t moves_before = platform::Counters().window_moves;
  MoveRecorder recorder;
  platform::AdapterObserver* const display = platform::SetAdapterObserver(&recorder);
  g::OutputToScreen();
  platform::SetAdapterObserver(display);
  ASSERT_EQ(moves.size(), 10u);
  EXPECT_EQ(platform::Counters().window_moves - moves_before, 10u);
  for (int p = 0; p < 10; ++p) {
    EXPECT_EQ(moves[static_cast<size_t>(p)].position, p) << "position 0 first, then 1 to 9 in turn";
    EXPECT_TRUE(moves[static_cast<size_t>(p)].copied_below) << "move to " << p;
    EXPECT_TRUE(moves[static_cast<size_t>(p)].untouched_above) << "move to " << p;
  }
}

TEST_F(Presentation, EachPresentWaitsForARetraceOfItsOwn) {
  g::OutputToScreen();
  const platform::AdapterCounters first = platform::Counters();
  g::OutputToScreen();
  const platform::AdapterCounters second = platform::Counters();
  g::ClearScreen();
  const platform::AdapterCounters third = platform::Counters();
  EXPECT_GT(second.last_retrace, first.last_retrace);
  EXPECT_GT(third.last_retrace, second.last_retrace);
  EXPECT_GE(second.retraces, first.retraces + 1);
}

TEST_F(Presentation, SyncReturnsWhileTheRetraceBitIsSet) {
  // With the bit flipping at every status read, Sync's last read is told by
  // the next one: it returns at a read that saw the bit set, so the next
  // sees it clear. (On the clock, the 1.43 ms retrace can be over by the next
  // read when the thread is preempted in between, as on a loaded machine.)
  platform::SetRetraceTiming(platform::RetraceTiming::kImmediate);
  for (int run = 0; run < 2; ++run) {  // from either state of the bit
    g::Sync();
    EXPECT_EQ(platform::InPortW(platform::kStatusPort) & platform::kRetraceBit, 0) << "run " << run;
  }
  platform::SetRetraceTiming(platform::RetraceTiming::kRefresh);
}

TEST_F(Presentation, WindowPositionsOutsideVideoMemoryAreIgnored) {
  g::SetBank(3);
  const uint64_t moves_before = platform::Counters().window_moves;
  for (int16_t bad : {int16_t{16}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    g::SetBank(bad);
    EXPECT_EQ(platform::WindowPosition(), 3) << bad;
  }
  EXPECT_EQ(platform::Counters().window_moves, moves_before);
  g::SetBank(15);
  EXPECT_EQ(platform::WindowPosition(), 15);
}

TEST_F(Presentation, AWindowStoreLandsAtPositionTimes64KPlusFourTimesIndex) {
  g::SetBank(12);
  platform::VideoWindow()[100] = 0x11223344;
  int32_t stored;
  std::memcpy(&stored, platform::VideoMemory().data() + 12 * 65536 + 400, 4);
  EXPECT_EQ(stored, 0x11223344);
}
