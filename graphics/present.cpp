// Mode switches and frame presentation through the VBE adapter's 64 KB window.
#include <cstring>

#include "graphics/graphics.h"
#include "platform/adapter.h"

namespace graphics {
namespace {

constexpr int32_t kWindowWords = 16384;                                   // 64 KB of 32-bit words
constexpr int32_t kScreenWords = kScreenWidth * kScreenHeight * 2 / 4;  // 153,600
static_assert(kScreenWords % 8 == 0 && kWindowWords % 8 == 0, "copy groups never straddle a window");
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
  SetBank(0);
  for (int32_t i = 0, j = 0; i < kScreenWords; ++i, ++j) {
    if (j == kWindowWords) {
      j = 0;
      SetBank(static_cast<int16_t>(i / kWindowWords));
    }
    Window()[static_cast<size_t>(j)] = pattern;
  }
}

void OutputToScreen() {
  Sync();
  SetBank(0);
  // Buf viewed as 32-bit words, eight per pass: the left pixel of each pair in
  // the low half, as video memory holds them. One window test per pass.
  const auto* source = reinterpret_cast<const unsigned char*>(Buf.data());
  int32_t i = 0;
  int32_t j = 0;
  do {
    if (j == kWindowWords) {
      j = 0;
      SetBank(static_cast<int16_t>(i / kWindowWords));
    }
    std::memcpy(&Window()[static_cast<size_t>(j)], source + 4 * i, 8 * 4);
    i += 8;
    j += 8;
  } while (i != kScreenWords);
}

}  // namespace graphics
