// Mode switches and frame presentation through the VBE adapter's 64 KB window.
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include <raster/graphics.h>
#include "core/span_fill.h"
#include "graphics/frame_clock.h"
#include "platform/adapter.h"

namespace graphics {
namespace {

constexpr int32_t kWindowWords = 16384;                                   // 64 KB of 32-bit words
constexpr int32_t kScreenWords = kScreenWidth * kScreenHeight * 2 / 4;  // 153,600
static_assert(sizeof(tScreen) == 65536);

tScreen& window() { return *reinterpret_cast<tScreen*>(platform::VideoWindow()); }

// Walks the screen's words in order through the window, which moves every
// 16,384 words: positions 0 to 8 whole, the first 6,144 words of position 9.
// At each position, store(window, index of its first word, words there).
template <typename Store>
void for_each_window_position(Store store) {
  for (int32_t i = 0; i < kScreenWords; i += kWindowWords) {
    SetBank(static_cast<int16_t>(i / kWindowWords));
    store(window(), static_cast<size_t>(i), static_cast<size_t>(std::min(kWindowWords, kScreenWords - i)));
  }
}

}  // namespace

void InitGraph() {
  // The monitor is plugged in before the adapter first shows a picture; it
  // reads the grid's text in the font table.
  display::ConnectToAdapter();
  display::SetGridTextFont(&TextMassiv);
  platform::Registers regs{.ax = platform::kVbeSetMode, .bx = platform::kVbeMode640x480x16};
  platform::Int10(regs);
}

void CloseGraph() {
  platform::Registers regs{.ax = platform::kSetVideoMode | platform::kTextMode80x25};
  platform::Int10(regs);
}

void SetBank(int16_t bank) {
  platform::Registers regs{.ax = platform::kVbeWindowControl, .bx = 0, .dx = static_cast<uint16_t>(bank)};
  platform::Int10(regs);
}

void Sync() {
  while ((platform::InPortW(platform::kStatusPort) & platform::kRetraceBit) != 0) {
  }
  while ((platform::InPortW(platform::kStatusPort) & platform::kRetraceBit) == 0) {
  }
}

void ClearScreen() {
  // Every word of the window holds two pixels of BC, so the window is a span
  // of twice as many pixels and takes the span store, whose wide stores a
  // plain loop over the words would not get.
  const tColor color = BC;
  Sync();
  for_each_window_position([color](tScreen& window, size_t, size_t words) {
    detail::FillSpan(reinterpret_cast<tColor*>(window.data()), 2 * words, color);
  });
}

void OutputToScreen() {
  Sync();
  CopyBufToScreen();
}

void CopyBufToScreen() {
  // Buf viewed as 32-bit words, the left pixel of each pair in the low half,
  // as video memory holds them: one block copy per window position.
  const auto* source = reinterpret_cast<const unsigned char*>(Buf.data());
  for_each_window_position([source](tScreen& window, size_t first, size_t words) {
    std::memcpy(window.data(), source + 4 * first, 4 * words);
  });
}

}  // namespace graphics
