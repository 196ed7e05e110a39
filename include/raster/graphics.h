// The graphics unit whole (raster::graphics): the drawing core of
// <raster/core.h>, the presentation that copies the frame buffer to the
// emulated VBE adapter, the font loader and the PNG files of images.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <raster/core.h>

namespace graphics {

// The unit's start-up as a program runs it first thing: ResetDefaults, then
// InitText. A missing or unreadable font file stops the program.
void StartGraphicsUnit();

// ---------------------------------------------------------------------------
// Video mode and frame presentation (the emulated VBE adapter)
// ---------------------------------------------------------------------------

// The adapter's 64 KB video window at A0000h as 32-bit words: a store to word j
// lands in video memory at byte (window position * 65536) + 4 * j.
using tScreen = std::array<int32_t, 16384>;

// Switches the adapter to VBE mode 111h (640 x 480, 65,536 colours).
void InitGraph();
// Switches the adapter back to 80 x 25 colour text mode 03h.
void CloseGraph();
// Moves window A to position bank (in 64 KB units); a position outside video
// memory is ignored.
void SetBank(int16_t bank);
// Returns at the start of the next vertical retrace.
void Sync();
// Fills the whole screen with BC after the retrace wait; Buf is unchanged.
void ClearScreen();
// Copies all of Buf to the screen after the retrace wait, one 64 KB window
// position at a time (positions 0 to 9).
void OutputToScreen();

// ---------------------------------------------------------------------------
// Frame pacing
// ---------------------------------------------------------------------------

// A frame loop presents with PresentFrame instead of OutputToScreen, at a
// rate it may choose, and reads how its frames went:
//   tFixedStep loop;
//   for (;;) {
//     for (int32_t n = FixedSteps(loop); n > 0; --n) Update();  // 1/60 s each
//     Draw();
//     PresentFrame();
//   }
// The pace's time is emulated at the adapter's rate: its refreshes, 1/60 s
// each, whatever the host's clock says, so a game steps the same on every
// host (and uncapped, with SetRetraceTiming(kImmediate), one refresh a
// present). At another rate or uncapped it is the monotonic clock.

inline constexpr int32_t kAdapterFrameRate = 60;  // the adapter's refreshes a second
inline constexpr int32_t kMaxFrameRate = 1000;

// Sets the rate PresentFrame paces at, in frames a second: kAdapterFrameRate
// (the default) waits for the adapter's retrace, as OutputToScreen does;
// another rate from 1 to kMaxFrameRate presents at the next of the instants
// k / rate s of the monotonic clock (k whole), without the retrace wait; 0
// presents at once, uncapped. A rate outside 0..kMaxFrameRate is taken as the
// nearest of them. Without a call, RASTER_FRAME_RATE=N (0 to 1000) or
// =uncapped sets it when the first frame is presented; any other value is
// ignored. A change of rate starts the timing afresh: the next present
// measures no time and drops no frame.
void SetFrameRate(int32_t rate) noexcept;
// The rate PresentFrame paces at now.
[[nodiscard]] int32_t FrameRate() noexcept;

// Copies Buf to the screen as OutputToScreen does, once the frame's time
// has come at the frame rate, and counts the frame.
void PresentFrame();
// The frames PresentFrame has presented.
[[nodiscard]] int64_t FrameCount() noexcept;
// The time between the last two presents, in milliseconds: at the adapter's
// rate 1000 / 60 for each refresh between their retraces; 0 until the
// second present and on the first present after a change of rate.
[[nodiscard]] double FrameMilliseconds() noexcept;
// The pace's time at the last present, in nanoseconds from the first one:
// the sum of the times between presents (at the adapter's rate, refresh r
// after the first present's is at ceil(r * 10^9 / 60) ns).
[[nodiscard]] int64_t FrameTime() noexcept;
// The frames dropped since the first present: at the adapter's rate, the
// retraces that began between two presents other than the one the second
// waited for; at another rate, the instants k / rate s that passed while a
// frame was late, less the one it was presented for; uncapped, none.
[[nodiscard]] int64_t FramesDropped() noexcept;

// A fixed-step loop: game time advances in steps of 1 / StepsPerSecond s,
// however long the frames take. Stepped is FixedSteps' own count (-1 before
// the first call).
struct tFixedStep {
  int32_t StepsPerSecond = kAdapterFrameRate;
  int32_t MaxSteps = 8;  // at most this many steps a frame; the rest are skipped, as after a pause
  int64_t Stepped = -1;
};
// The steps to run before drawing the next frame: the steps of 1 /
// StepsPerSecond s whose ends FrameTime() has passed since the previous
// call, so floor(FrameTime() * StepsPerSecond / 10^9) steps in all; 1 on the
// first call. Each call returns at most MaxSteps (and at least 0), counting
// the rest as done. StepsPerSecond below 1: 0.
[[nodiscard]] int32_t FixedSteps(tFixedStep& loop) noexcept;


// The file InitText reads, by its bare name in the current directory.
inline constexpr const char* kFontFileName = "font.ftb";

// Loads "font.ftb" from the current directory into TextMassiv: byte 16 * c + r
// of the file is row r of glyph c; positions at or past the end of a short
// file become 1Ah, bytes past 4096 are never read. A failed open, read or
// close stops the program with the run-time error derived from the system's
// error code (2 when the file is missing, 5 when access is denied or the name
// is a directory); the report says which directory it looked in and where the
// installed copy of the font is.
void InitText();

// For programs that build on the library and may run from anywhere (the
// design's programs call InitText): InitTextFrom reads the font as InitText
// does, from path, absolute or relative to the current directory, and stops
// the program the same way when it cannot; InitTextBuiltIn fills TextMassiv
// from the copy of font.ftb compiled into the library and needs no file.
void InitTextFrom(const std::string& path);
void InitTextBuiltIn() noexcept;

// Fonts of other cell sizes, for OutTextXY's font forms. LoadFont reads a
// font of 256 glyphs of height rows from the file path (absolute or relative
// to the current directory) into font, as InitTextFrom reads the 8 x 16 one:
// byte height * c + r of the file is row r of glyph c, positions at or past
// the end of a short file become 1Ah, bytes past 256 * height are never
// read, and a failed open, read or close stops the program with its
// run-time error. A height outside 1..kMaxFontHeight opens nothing and leaves
// font with no glyphs, not valid. The package installs font8x8.ftb and
// font8x14.ftb beside font.ftb.
void LoadFont(const std::string& path, int32_t height, tFont& font);
// The copy built into the library of the font of height 8, 14 or 16 rows
// (font8x8.ftb, font8x14.ftb, font.ftb); for any other height a font with no
// glyphs, which draws nothing.
[[nodiscard]] tFont BuiltInFont(int32_t height);


// What LoadPng and SavePng report about the picture. A file operation that
// fails stops the program with its run-time error instead, as InitText does:
// 2 when the file or its folder is missing, 3 when a name on the path is not
// a folder, 5 when access is denied, the name is a folder or SavePng refuses
// what is there (see SavePng), 100 when a read fails, 101 when a write does.
enum class tImageError : uint8_t {
  kNone,      // done
  kNotPng,    // not a PNG file, or a damaged or cut-off one
  kTooLarge,  // more than kMaxImagePixels pixels, or a file past 64 MiB
  //             (more than any picture of that many pixels needs)
  kNotValid,  // SavePng: an image that is not valid, or has no pixels
  kFileError, // TryLoadPng: a file operation failed (LoadPng stops the program instead)
};

// A file operation that failed, as TryLoadPng reports it: Code is the
// run-time error LoadPng stops the program with (2, 3, 5, 100, as above) and
// Message its report, "cannot open NAME: " and the system's reason; Code 0
// and an empty Message when no file operation failed.
struct tFileError {
  int32_t Code = 0;
  std::string Message;
};

// The most pixels that LoadPng reads and SavePng writes: 4,194,304, so 8 MB
// of colour words (2048 x 2048, or 13 screens).
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 22;

// Reads the PNG file name into image. Any PNG is taken (palette, grey, 16-bit
// channels, alpha, interlaced), its values as stored, without gamma: 16-bit
// channels are first scaled to 8 bits, then each pixel becomes
// NearestColor(r, g, b). A pixel whose alpha is below one half (below 128 of
// 255) becomes image.Transparent as it is on entry; an opaque pixel that would
// be that colour gets green's lowest bit flipped instead, the nearest other
// colour, so it stays visible. On kNone image holds the picture; otherwise it
// is unchanged. A name holding a NUL byte names no file.
// The file is read chunk by chunk, each chunk checked as it comes: a file
// that does not start with the PNG signature is not read further, nothing
// after IEND is read, and a file that would run past 64 MiB before IEND is
// kTooLarge, so a device or a FIFO without end is read only that far. Every
// build gives one verdict for a file, whichever library decodes it: a wrong
// CRC on any chunk, ancillary ones too, a misplaced or duplicated PLTE or
// tRNS, a tRNS longer than the palette or of the wrong length, IDAT chunks
// that are not consecutive, image data that is damaged, short, too long,
// with a wrong Adler-32 or with bytes after its zlib stream, and a palette
// index past the end of PLTE are all kNotPng; empty IDAT chunks are valid
// and skipped.
[[nodiscard]] tImageError LoadPng(const std::string& name, tImage& image);
// LoadPng for a program that carries on without the picture (drawing a
// sprite of its own instead): the same reading and the same verdicts, but a
// file operation that fails (a missing file, a folder, one that may not be
// read, a failed read) never stops the program: it gives kFileError, with
// error saying what LoadPng would have stopped with. error is cleared on
// every other result; image changes only on kNone.
[[nodiscard]] tImageError TryLoadPng(const std::string& name, tImage& image, tFileError& error);
// Decodes the PNG file whose bytes the caller has read into file, keeping its
// alpha, and never stops the program: any PNG that LoadPng takes, each pixel
// NearestColor(r, g, b) with no colour made transparent, and Alpha each
// pixel's alpha as an 8-bit value (255 for a file without alpha); Transparent
// is kept. kNotPng or kTooLarge as LoadPng gives them, leaving image as it
// was.
[[nodiscard]] tImageError DecodePng(std::span<const uint8_t> file, tImage& image);
// Writes image to the file name as an 8-bit PNG: each channel widened by bit
// replication (so LoadPng gives back the same words); RGBA with alpha from
// the image's Alpha where it has one (so DecodePng gives back the same
// image), otherwise with alpha 0 where a pixel is the image's Transparent
// colour and 255 elsewhere, or RGB when no pixel is that colour (the same
// picture, smaller). An image that is
// not valid, is empty or holds more than kMaxImagePixels pixels is reported
// and nothing is written. The file is replaced whole or not at all, by the
// snapshot's rules (WritePng in <raster/display.h>): the picture is written
// under a temporary name in the same folder and renamed over name once it is
// complete, so a reader sees the old file or the new one, and a failed write
// (101: a full disk, a file size limit) leaves the old file as it was and no
// temporary file; a signal that ends a program (SIGKILL and faults aside;
// Ctrl+C on Windows) waits until the file is in place. On POSIX a symbolic
// link is followed to its final target and stays a link, a replaced file
// keeps its permission bits and a new one gets 0666 less the umask. Refused
// with run-time error 5, nothing changed: a device, FIFO, socket or folder, a
// file with more than one hard link, and a read-only file: one the process
// may not write, or one that nobody may (no write bit at all, or the
// read-only attribute on Windows), which root is refused too.
[[nodiscard]] tImageError SavePng(const std::string& name, const tImage& image);


}  // namespace graphics
