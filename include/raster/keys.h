// Keys as the PC's BIOS keyboard services deliver them: a scan code of the
// keyboard's set 1 (what a program compares) and the character the key
// stands for (00h for keys without one, E0h for the grey keys of the
// enhanced keyboard). Characters follow the US layout, as the BIOS's own
// table does without a keyboard driver.
#pragma once

#include <cstdint>

namespace services {

struct Key {
  uint8_t scan = 0;       // set-1 scan code (make code); 0 for no key
  uint8_t character = 0;  // code page 437 character, 00h or E0h for none
  friend bool operator==(const Key&, const Key&) = default;
};

// What ReadKey returns when no key can come any more: standard input at its
// end with nothing else to read keys from, or the window closed by a
// program that handles closing itself.
inline constexpr Key kNoKey{0, 0};

// Set-1 make codes. The grey keys (arrows, Home, End, PgUp, PgDn, Ins, Del)
// have the codes of the keypad keys they duplicate.
namespace scan {
inline constexpr uint8_t kEscape = 0x01;
inline constexpr uint8_t k1 = 0x02, k2 = 0x03, k3 = 0x04, k4 = 0x05, k5 = 0x06;
inline constexpr uint8_t k6 = 0x07, k7 = 0x08, k8 = 0x09, k9 = 0x0A, k0 = 0x0B;
inline constexpr uint8_t kMinus = 0x0C, kEquals = 0x0D, kBackspace = 0x0E, kTab = 0x0F;
inline constexpr uint8_t kQ = 0x10, kW = 0x11, kE = 0x12, kR = 0x13, kT = 0x14;
inline constexpr uint8_t kY = 0x15, kU = 0x16, kI = 0x17, kO = 0x18, kP = 0x19;
inline constexpr uint8_t kLeftBracket = 0x1A, kRightBracket = 0x1B, kEnter = 0x1C, kControl = 0x1D;
inline constexpr uint8_t kA = 0x1E, kS = 0x1F, kD = 0x20, kF = 0x21, kG = 0x22;
inline constexpr uint8_t kH = 0x23, kJ = 0x24, kK = 0x25, kL = 0x26;
inline constexpr uint8_t kSemicolon = 0x27, kApostrophe = 0x28, kBackquote = 0x29, kLeftShift = 0x2A;
inline constexpr uint8_t kBackslash = 0x2B;
inline constexpr uint8_t kZ = 0x2C, kX = 0x2D, kC = 0x2E, kV = 0x2F, kB = 0x30, kN = 0x31, kM = 0x32;
inline constexpr uint8_t kComma = 0x33, kPeriod = 0x34, kSlash = 0x35, kRightShift = 0x36;
inline constexpr uint8_t kKeypadMultiply = 0x37, kAlt = 0x38, kSpace = 0x39, kCapsLock = 0x3A;
inline constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
inline constexpr uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
inline constexpr uint8_t kNumLock = 0x45, kScrollLock = 0x46;
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kKeypadMinus = 0x4A;
inline constexpr uint8_t kLeft = 0x4B, kKeypad5 = 0x4C, kRight = 0x4D, kKeypadPlus = 0x4E;
inline constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kInsert = 0x52, kDelete = 0x53;
inline constexpr uint8_t kF11 = 0x57, kF12 = 0x58;
}  // namespace scan

// The BIOS shift flags (interrupt 16h, AH = 02h).
namespace shift {
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kControl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;  // on
inline constexpr uint8_t kNumLock = 0x20;     // on
inline constexpr uint8_t kCapsLock = 0x40;    // on
inline constexpr uint8_t kInsert = 0x80;      // on
}  // namespace shift

}  // namespace services
