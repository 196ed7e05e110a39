// Output to a terminal that takes it slowly: the writer never waits and
// loses nothing it was given, and the terminal display on a terminal that
// nobody reads keeps the program running, skips frames instead of queueing
// them, and sends the latest once the terminal takes bytes again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "await.h"
#include "display/terminal_output.h"
#include "display/terminal_picture.h"
#include "platform/standard_streams.h"
#include "png/rgb565.h"
#include "pseudo_terminal.h"
#include "robustness_child.h"
#include "temp_dir.h"
#include "terminal_model.h"
#include "terminal_reference.h"

namespace {

}  // namespace

TEST(TerminalOutput, NeverWaitsAndDeliversEveryByteInOrder) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  std::string sent;
  for (int k = 0; sent.size() < 1 << 20; ++k) sent += std::to_string(k) + ",";
  display::TerminalOutput output(ends[1]);
  output.Write(sent.substr(0, 1000));
  EXPECT_FALSE(output.Pending()) << "what fits goes at once";
  output.Write(sent.substr(1000));  // far more than a pipe holds: returns all the same
  EXPECT_TRUE(output.Pending());
  EXPECT_FALSE(output.Flush()) << "nobody has read";
  std::string received;
  while (output.Pending()) {
    ReadWaiting(ends[0], received);
    output.Flush();
  }
  ReadWaiting(ends[0], received);
  EXPECT_EQ(received, sent);
  ::close(ends[0]);
  // A terminal gone: the bytes are let go of, and the writer still never
  // waits (EPIPE here, as every program ignores SIGPIPE).
  platform::IgnoreBrokenPipe();
  output.Write("more");
  EXPECT_FALSE(output.Pending());
  ::close(ends[1]);
}

#ifdef RASTER_INPUT_PROBE
TEST(TerminalDisplay, ATerminalNobodyReadsSkipsFramesAndGetsTheLatestLater) {
  PseudoTerminal terminal;
  ASSERT_GE(terminal.terminal, 0);
  constexpr int kColumns = 200, kRows = 60, kFrames = 120;
  const winsize size{kRows, kColumns, 0, 0};
  ASSERT_EQ(::ioctl(terminal.terminal, TIOCSWINSZ, &size), 0);
  ASSERT_EQ(::fcntl(terminal.typist, F_SETFL, O_NONBLOCK), 0);
  TempDir dir;
  const std::filesystem::path report = dir.path() / "report.txt";
  robustness::ChildOptions options;
  options.argv = {RASTER_INPUT_PROBE, "frames", std::to_string(kFrames)};
  options.env = {{"RASTER_DISPLAY", "terminal"}, {"COLORTERM", "truecolor"}, {"INPUT_PROBE_REPORT", report.string()}};
  options.out = robustness::Stream::Descriptor(terminal.terminal);
  robustness::Child child(options);
  // Every frame presented while nothing was read.
  const auto reported = [&] {
    std::ifstream in(report);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(Await([&] { return reported() == "presented " + std::to_string(kFrames) + "\n"; })) << reported();

  // The last frame, and what it costs sent whole.
  const int k = kFrames - 1;
  std::vector<uint16_t> pixels(graphics::kScreenPixels);
  for (size_t y = 0; y < graphics::kScreenHeight; ++y)
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * graphics::kScreenWidth), graphics::kScreenWidth,
                static_cast<uint16_t>((k + y) % 32 * 2048 + (3 * k + y) % 32 * 64 + 7 * k % 32));
  const std::span<const std::byte, graphics::kScreenBytes> last(reinterpret_cast<const std::byte*>(pixels.data()),
                                                                graphics::kScreenBytes);
  display::TerminalPicture picture;
  std::string whole_frame;
  picture.Encode(last, kColumns, kRows, display::TerminalColours::kTrueColour, whole_frame);
  const display::TerminalFit fit = picture.Fit();
  const std::vector<uint32_t> halves = BoxFilterReference(
      [&](int x, int y) {
        return display::Rgb888(pixels[static_cast<size_t>(y) * graphics::kScreenWidth + static_cast<size_t>(x)]);
      },
      fit.columns, 2 * fit.rows);

  // Read now, the terminal comes to show the last frame.
  std::string received;
  const auto shows_last = [&] {
    ReadWaiting(terminal.typist, received);
    TerminalModel model(kColumns, kRows);
    std::string error;
    if (!model.Apply(received, error)) return false;
    for (int r = 0; r < fit.rows; ++r)
      for (int c = 0; c < fit.columns; ++c) {
        const ModelCell& cell = model.At(fit.left + c, fit.top + r);
        const size_t at = 2 * static_cast<size_t>(r) * static_cast<size_t>(fit.columns) + static_cast<size_t>(c);
        if (cell.Top() != halves[at] || cell.Bottom() != halves[at + static_cast<size_t>(fit.columns)]) return false;
      }
    return true;
  };
  EXPECT_TRUE(Await(shows_last));
  // Queued, every frame would have come: kFrames whole frames.
  EXPECT_LT(received.size(), whole_frame.size() * kFrames / 4)
      << received.size() << " bytes for " << kFrames << " frames of " << whole_frame.size();
  EXPECT_TRUE(child.Type("\n"));
  const robustness::ChildResult end = child.Wait();
  EXPECT_EQ(end.status, 0) << end.err;
}
#endif
