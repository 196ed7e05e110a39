// PNG snapshots of what the emulated screen shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <raster/screen.h>

namespace display {

using graphics::kScreenBytes;
using graphics::kScreenHeight;
using graphics::kScreenWidth;

// A 640 x 480 picture of 5:6:5 words, row-major, in the machine's byte order,
// as video memory holds it (platform::ScreenBytes()); a frame of 16-bit
// words becomes one through std::as_bytes.
using ScreenBytes = std::span<const std::byte, kScreenBytes>;

// Writes a 640 x 480 picture of 5:6:5 pixels as an 8-bit RGB PNG, widening
// each channel by bit replication. The file appears whole or not at all: it is
// written under a temporary name in the same folder (the name shortened where
// needed, so that it fits wherever path fits) and renamed over the final name.
// A symbolic link is followed to its final target, which is replaced in its
// own folder; the link stays a link. Only a regular file or a new name is
// written. Refused, with nothing changed: a device, FIFO, socket or folder; a
// read-only file (one the process may not write, or one with no write bit at
// all, which root is refused too); and a file with more than one hard link,
// since replacing that name would silently cut it off from the others and
// writing it in place could leave a half-written picture behind. A replaced
// file keeps its permission bits (and its owner and group where the process
// may give them); a new file gets 0666 less the umask. While the temporary
// file exists, every signal that ends a program by default waits until it is
// renamed or removed, except faults and SIGKILL, which cannot wait (SIGKILL
// can leave the temporary file behind); SIGXFSZ is ignored meanwhile, so a
// file size limit fails the write instead of ending the program. Returns
// false and sets error, which names path and never the temporary file, on
// failure.
bool WritePng(const std::string& path, ScreenBytes screen, std::string& error);

// True when path ends in another extension than extension (".png", in
// lower case), in any case, as picture.jpg does for ".png", where the data
// would pass for another format. A name without an extension says nothing
// of the format and is allowed.
[[nodiscard]] bool NamesAnotherFormat(std::string_view path, std::string_view extension);

// Writes what video memory shows to the file that RASTER_SNAPSHOT names, if
// it names one. A name with another extension than .png, in any case
// (picture.jpg), is refused and nothing is written; a name without an
// extension is written as PNG. A failure is reported on standard error as "snapshot: ..."
// and returns false (the display layer then changes the exit code, see
// display.h); true when the picture was written or none was asked for.
bool SnapshotScreenIfAsked();

// The pictures of chosen presents, RASTER_SNAPSHOT_FRAMES=N,M,...: the
// picture the Nth present (counted from 1: every OutputToScreen or
// ClearScreen, or whatever else moved the adapter's window before the screen
// was shown) put on the screen goes to NAME-N.EXT beside the snapshot
// RASTER_SNAPSHOT=NAME.EXT names (NAME-N.png for a name without an
// extension), written as WritePng writes. Each failure is reported on
// standard error as "snapshot: ...": a file not written, a list that is not
// positive numbers separated by commas, the list without RASTER_SNAPSHOT,
// and a present that never came (said when the program ends).
class FrameSnapshots {
 public:
  // Reads the settings; a list it cannot take is reported at once.
  FrameSnapshots();
  // The present with the number present shows screen.
  void Presented(int64_t present, ScreenBytes screen);
  // The program ends after presents presents; false when anything failed.
  bool Finish(int64_t presents);

 private:
  std::vector<int64_t> frames_;  // ascending, each once
  std::string stem_, extension_;
  bool failed_ = false;
};

}  // namespace display
