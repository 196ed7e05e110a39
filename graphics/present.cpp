// Mode switches and frame presentation through the VBE adapter's 64 KB window.
#include <algorithm>
#include <cstring>

#include "graphics/graphics.h"
#include "platform/adapter.h"

namespace graphics {
namespace {

constexpr int32_t kWindowWords = 16384;                                   // 64 KB of 32-bit words
constexpr int32_t kScreenWords = kScreenWidth * kScreenHeight * 2 / 4;  // 153,600
static_assert(sizeof(tScreen) == 65536);

tScreen& Window() { return *reinterpret_cast<tScreen*>(platform::VideoWindow()); }

}  // namespace

void InitGraph() {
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
  const int32_t pattern = static_cast<int32_t>(uint32_t{BC} * 0x10001u);
  Sync();
  // Word by word, moving the window every 16,384 words: positions 0 to 8
  // whole, the first 6,144 words of position 9.
  for (int32_t i = 0; i < kScreenWords; i += kWindowWords) {
    SetBank(static_cast<int16_t>(i / kWindowWords));
    tScreen& window = Window();
    const auto words = static_cast<size_t>(std::min(kWindowWords, kScreenWords - i));
    for (size_t j = 0; j < words; ++j) window[j] = pattern;
  }
}

void OutputToScreen() {
  Sync();
  // Buf viewed as 32-bit words, the left pixel of each pair in the low half,
  // as video memory holds them. The window moves every 16,384 words, and the
  // words between two moves go to one window position in order: one block
  // copy per position, 0 to 9.
  const auto* source = reinterpret_cast<const unsigned char*>(Buf.data());
  for (int32_t i = 0; i < kScreenWords; i += kWindowWords) {
    SetBank(static_cast<int16_t>(i / kWindowWords));
    const int32_t words = std::min(kWindowWords, kScreenWords - i);
    std::memcpy(Window().data(), source + 4 * static_cast<size_t>(i), 4 * static_cast<size_t>(words));
  }
}

}  // namespace graphics
