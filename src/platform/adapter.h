// The emulated display adapter: a VBE adapter with 1 MiB of video memory seen
// through a 64 KB window at A0000h, a VGA input status register whose retrace
// bit follows a 60 Hz refresh, and the video BIOS calls that drive it.
//
// It is a device and nothing more: it shows, saves and reads nothing itself.
// What happens to it (a mode set, a window move, a retrace) it tells its one
// observer, the display layer, which shows video memory.
//
// The first block is what a program on the real machine has (interrupt 10h,
// the status port, the window); the second lets displays and tests look at
// the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <raster/screen.h>
#include "platform/services.h"
#include "registers.h"

namespace platform {

constexpr uint16_t kStatusPort = 0x3DA;         // VGA input status #1
constexpr uint8_t kRetraceBit = 0x08;           // bit 3: vertical retrace in progress
constexpr uint16_t kSetVideoMode = 0x0000;      // AH = 00h: set video mode, AL = mode
constexpr uint16_t kTextMode80x25 = 0x03;       // AL: 80 x 25 colour text
constexpr uint16_t kVbeSetMode = 0x4F02;        // AX: VBE set mode, BX = mode
constexpr uint16_t kVbeWindowControl = 0x4F05;  // AX: VBE display window control
constexpr uint16_t kVbeMode640x480x16 = 0x0111; // BX: 640 x 480, 5:6:5, windowed
constexpr size_t kWindowBytes = 65536;          // window A: 64 KB, 64 KB granularity
constexpr size_t kVideoMemoryBytes = 1u << 20;  // 16 window positions

// Video BIOS, interrupt 10h: AX = 0003h (text mode), AX = 4F02h with BX =
// 0111h (mode 111h; clears video memory), AX = 4F05h with BX = 0000h and DX =
// position (moves window A; a position outside video memory is ignored).
// Other calls do nothing. No result is returned.
void Int10(Registers& regs);

// 16-bit read of an I/O port. Port 3DAh reports the retrace bit; while the
// caller polls and the bit's next change is far off, the read waits for it
// (through the program's one wait, see wait.h) instead of returning the same
// value again. Other ports read as 0.
[[nodiscard]] uint16_t InPortW(uint16_t port);

// The video window at A0000h: 16,384 32-bit words over video memory at the
// current window position.
[[nodiscard]] int32_t* VideoWindow();

// --- Looking at the device ---

enum class VideoMode { kText, kGraphics };

// The mode last set through interrupt 10h; text mode until the first switch.
[[nodiscard]] VideoMode CurrentMode();
// Window A's position in 64 KB units, 0 to 15.
[[nodiscard]] int WindowPosition();

// All of video memory, as bytes.
[[nodiscard]] std::span<const std::byte, kVideoMemoryBytes> VideoMemory();

struct AdapterCounters {
  uint64_t window_moves = 0;   // accepted window moves
  uint64_t retraces = 0;       // retrace starts seen by status reads (bit 0, then 1)
  int64_t last_retrace = -1;   // refresh number of the latest retrace start seen
};
[[nodiscard]] AdapterCounters Counters();

// What the adapter tells its observer, each right after it happened.
class AdapterObserver {
 public:
  virtual ~AdapterObserver() = default;
  // A mode was set: graphics (video memory cleared) or text.
  virtual void ModeSet(VideoMode mode) = 0;
  // Window A was moved to position (also to the position it had).
  virtual void WindowMoved(int position) = 0;
  // A status read saw a retrace begin: refresh is its number.
  virtual void RetraceStarted(int64_t refresh) = 0;
};

// The one observer (null: none); returns the previous one.
AdapterObserver* SetAdapterObserver(AdapterObserver* observer);

// RetraceTiming and SetRetraceTiming are the program's (<raster/display.h>).

}  // namespace platform
