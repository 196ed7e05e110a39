// What files do alike on every system; opening, reading and closing are the
// system's own (dos_file_posix.cpp, dos_file_win32.cpp).
#include "platform/dos_file.h"

namespace platform {

uint8_t ReadOnlyFile::ReadByte() {
  if (next_ == filled_ && !at_end_) Refill();
  if (next_ == filled_) return kEndOfFileByte;
  return buffer_[next_++];
}

}  // namespace platform
