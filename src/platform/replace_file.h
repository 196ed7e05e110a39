// Files that appear whole or not at all: the bytes are written under a
// temporary name in the target's folder and renamed over the target only when
// they are complete and durable. The snapshot (display) and SavePng (graphics)
// write their PNG files so; what each makes of a failure is its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Why ReplaceFileWhole failed.
struct ReplaceFailure {
  enum class Step : uint8_t {
    kNone,
    kRefused,  // what is at the name may not be replaced (see ReplaceFileWhole)
    kCreate,   // the name could not be looked up, the temporary file not made, or not renamed into place
    kWrite,    // the bytes could not be written or made durable (a full disk, a file size limit)
  };
  Step step = Step::kNone;
  // The system's error (errno, or GetLastError on Windows) for kCreate and
  // kWrite; 0 for a refusal.
  unsigned long error = 0;
  // Why, in words: the system's message, or what refused the target.
  std::string reason;
  // The name that was written instead of the one asked for, after following
  // symbolic links; empty when it is the same.
  std::string link_target;

  // "what path (a link to TARGET): reason", naming the name asked for and
  // never the temporary file.
  [[nodiscard]] std::string Describe(std::string_view what, const std::string& path) const;
  // Sets the step, error and reason; false, which the systems' code returns.
  bool Set(Step failed, unsigned long system_error, std::string why);
};

// Writes bytes to the file path, replacing what is there whole or leaving it
// as it was. A symbolic link is followed to its final target, which is
// replaced in its own folder; the link stays a link. Only a regular file or a
// new name is written. Refused, with nothing changed: a device, FIFO, socket
// or folder; a read-only file (one the process may not write, or one that
// nobody may: no write bit at all on POSIX, which root is refused too, or the
// read-only attribute on Windows); and a file with more than one hard link,
// since replacing that name would cut it off from the others and writing it
// in place could leave a half-written file behind. A replaced file keeps its
// permission bits (and its owner and group where the process may give them);
// a new file gets 0666 less the umask. The temporary name is the target's
// name, shortened where needed to fit the folder, a dot and six random
// characters. While the temporary file exists, every signal that ends a
// program by default waits until it is renamed or removed, except faults and
// SIGKILL, which cannot wait (SIGKILL can leave the temporary file behind);
// SIGXFSZ is ignored meanwhile, so a file size limit fails the write instead
// of ending the program; on Windows Ctrl+C and Ctrl+Break wait likewise.
// A name holding a NUL byte names no file. False with failure set, and no
// temporary file left.
[[nodiscard]] bool ReplaceFileWhole(const std::string& path, std::span<const uint8_t> bytes,
                                    ReplaceFailure& failure);

// The run-time error number of a failed replace: 5 (access denied) for a
// refused target, 101 (a write failed) when the bytes could not be written,
// and otherwise that of a failed open of the system's error, a read error
// counting as a write error.
[[nodiscard]] int ReplaceErrorNumber(const ReplaceFailure& failure);

}  // namespace platform
