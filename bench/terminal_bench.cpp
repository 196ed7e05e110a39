// The terminal picture: the time to encode a frame and the bytes it sends,
// sent whole (as after a resize) and sending only the cells that changed, for
// the stripe programs' frames, the example's (its golden picture) and an
// animation (a bar moving 8 pixels a frame over the example's picture), in
// two terminal sizes and both colour forms; and a screen of grid text (every
// cell a character, in the built-in font), which goes as text; and the
// example's frame as a kitty PNG and as a sixel image of 1,000 x 740 pixels
// (a 100 x 40 terminal of 10 x 20-pixel cells). bytes_per_frame is the mean
// of what one encode appended.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/register.h"
#include "bench/terminal_frames.h"
#include "display/terminal_graphics.h"
#include "display/terminal_picture.h"
#include "png/png.h"

#include <unistd.h>

namespace bench {

std::vector<uint16_t> ExampleFrame() {
  std::vector<uint16_t> frame(graphics::kScreenPixels, 0);
  std::ifstream file(RASTER_GOLDEN_DIR "/raster-example.png", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  png::Picture picture;
  if (png::Decode(bytes, graphics::kScreenPixels, picture) != png::Decoded::kDone ||
      picture.width != graphics::kScreenWidth || picture.height != graphics::kScreenHeight) {
    std::fprintf(stderr, "raster-example.png not read: the example's frame is black\n");
    return frame;
  }
  for (size_t k = 0; k < frame.size(); ++k) {
    const uint8_t* p = &picture.bytes[k * picture.channels];
    frame[k] = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
  }
  return frame;
}

namespace {

using Frame = std::vector<uint16_t>;
using display::TerminalColours;
using display::TerminalFit;

std::span<const std::byte, graphics::kScreenBytes> bytes_of(const Frame& frame) {
  return std::span<const std::byte, graphics::kScreenBytes>(reinterpret_cast<const std::byte*>(frame.data()),
                                                            graphics::kScreenBytes);
}

Frame stripes(bool rows) {
  Frame frame(graphics::kScreenPixels);
  for (int y = 0; y < graphics::kScreenHeight; ++y)
    for (int x = 0; x < graphics::kScreenWidth; ++x)
      frame[static_cast<size_t>(y * graphics::kScreenWidth + x)] =
          (rows ? y : x) % 2 == 0 ? (rows ? 0x07C0 : 0x001F) : 0xFFDF;
  return frame;
}

// Every cell of the grid a printable character, yellow on blue.
Frame grid_text(const display::GridFont& font) {
  Frame frame(graphics::kScreenPixels);
  for (int cy = 0; cy < 30; ++cy)
    for (int cx = 0; cx < 80; ++cx) {
      const auto& glyph = font[static_cast<size_t>(0x21 + (cx + 80 * cy) % 94)];
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          frame[static_cast<size_t>((16 * cy + y) * graphics::kScreenWidth + 8 * cx + x)] =
              (glyph[static_cast<size_t>(y)] & 0x80 >> x) != 0 ? 0xFFC0 : 0x001F;
    }
  return frame;
}

std::vector<Frame> animation(const Frame& background) {
  std::vector<Frame> frames;
  for (int k = 0; k < 60; ++k) {
    Frame frame = background;
    for (int y = 200; y < 280; ++y)
      for (int x = 8 * k; x < 8 * k + 64 && x < graphics::kScreenWidth; ++x)
        frame[static_cast<size_t>(y * graphics::kScreenWidth + x)] = 0xF800;
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Encodes frames in turn; whole: each as to a terminal that shows nothing.
void add(const std::string& name, std::vector<Frame> frames, bool whole, int columns, int rows,
         TerminalColours colours, const display::GridFont* font) {
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    display::TerminalPicture picture;
    std::string out;
    picture.Encode(bytes_of(frames.back()), columns, rows, colours, out, font);
    size_t sent = 0, next = 0;
    for (auto _ : state) {
      out.clear();
      if (whole) picture.Forget();
      picture.Encode(bytes_of(frames[next]), columns, rows, colours, out, font);
      next = (next + 1) % frames.size();
      sent += out.size();
      benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kAvgIterations);
  });
}

// The animation program (terminal_fps.cpp), its block moving over bars or
// every cell changing (scene "every-cell"), in a tmux pane of columns x rows
// on a tmux server of its own, in 24-bit colour: the frames per second that
// the display sent of the adapter's 60, while tmux takes them in as fast as
// it can. The program's file appears whole when it ends; it is waited for
// for up to a minute.
void add_tmux(const std::string& scene, int columns, int rows) {
  const std::string name = "TerminalInTmux/" + scene + "/" + std::to_string(columns) + "x" + std::to_string(rows) +
                           "/24bit/raster";
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("raster-bench-tmux-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "tmux.conf") << "set -g status off\nset -g default-terminal tmux-256color\n";
    const std::string tmux = "tmux -S '" + (folder / "socket").string() + "' -f '" + (folder / "tmux.conf").string() + "'";
    const fs::path result = folder / "frames";
    for (auto _ : state) {
      fs::remove(result);
      const std::string start = tmux + " new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                                " -e RASTER_DISPLAY=terminal -e COLORTERM=truecolor '" RASTER_TERMINAL_FPS_PROGRAM " " +
                                result.string() + " 120 " + scene + "'";
      if (std::system(start.c_str()) != 0) {
        state.SkipWithError("tmux did not start (is it installed?)");
        break;
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (!fs::exists(result) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      static_cast<void>(std::system((tmux + " kill-server 2> /dev/null").c_str()));
      long refreshes = 0, sent = 0, milliseconds = 0;
      std::ifstream(result) >> refreshes >> sent >> milliseconds;
      if (milliseconds <= 0) {
        state.SkipWithError("the animation did not end within a minute");
        break;
      }
      state.counters["frames_per_second"] = 1000.0 * static_cast<double>(sent) / static_cast<double>(milliseconds);
      state.counters["refreshes_per_second"] =
          1000.0 * static_cast<double>(refreshes) / static_cast<double>(milliseconds);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  })->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

void RegisterTerminal() {
  for (const char* scene : {"animation", "every-cell"})
    for (const auto& [columns, rows] : {std::pair{80, 24}, std::pair{200, 60}, std::pair{640, 240}})
      add_tmux(scene, columns, rows);
  const Frame picture = ExampleFrame();
  static display::GridFont font;
  graphics::InitTextBuiltIn();
  font = graphics::TextMassiv;
  const std::pair<const char*, std::vector<Frame>> scenes[] = {{"columns", {stripes(false)}},
                                                               {"rows", {stripes(true)}},
                                                               {"example", {picture}},
                                                               {"animation", animation(picture)},
                                                               {"text", {grid_text(font)}}};
  const std::pair<int, int> sizes[] = {{80, 24}, {200, 60}};
  for (const auto& [scene, frames] : scenes)
    for (const auto& [columns, rows] : sizes)
      for (const TerminalColours colours : {TerminalColours::kTrueColour, TerminalColours::kPalette256})
        for (const bool whole : {true, false}) {
          const std::string name = std::string("TerminalEncode/") + scene + "/" + (whole ? "whole" : "changes") + "/" +
                                   std::to_string(columns) + "x" + std::to_string(rows) + "/" +
                                   (colours == TerminalColours::kTrueColour ? "24bit" : "256") + "/raster";
          add(name, frames, whole, columns, rows, colours, &font);
        }
  const TerminalFit fit = display::FitToTerminal(100, 39);
  for (const bool sixel : {false, true})
    benchmark::RegisterBenchmark(sixel ? "TerminalEncode/example/sixel/100x40/256/raster"
                                       : "TerminalEncode/example/kitty/100x40/24bit/raster",
                                 [=](benchmark::State& state) {
                                   std::string out;
                                   size_t sent = 0;
                                   for (auto _ : state) {
                                     out.clear();
                                     if (sixel) {
                                       display::EncodeSixelFrame(bytes_of(picture), fit, 10, 20, out);
                                     } else {
                                       display::EncodeKittyFrame(bytes_of(picture), fit, out);
                                     }
                                     sent += out.size();
                                     benchmark::DoNotOptimize(out.data());
                                   }
                                   state.counters["bytes_per_frame"] =
                                       benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kAvgIterations);
                                 });
}

}  // namespace bench
