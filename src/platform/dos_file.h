// A file opened read-only and read one byte at a time, as DOS programs read
// typed files: reads past the end yield 1Ah. Every failure stops the program
// with the run-time error derived from the system's error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

constexpr uint8_t kEndOfFileByte = 0x1A;  // what a read past the end yields

class ReadOnlyFile {
 public:
  // Opens name; a missing file stops the program with run-time error 2, a
  // directory or a file that may not be read with 5. A non-empty open_note
  // is added in brackets after the report of a failed open, to say where the
  // file was looked for or where a copy is.
  explicit ReadOnlyFile(std::string name, const std::string& open_note = {});
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // The next byte, or 1Ah once the file is exhausted; a failed read stops
  // the program with run-time error 100.
  [[nodiscard]] uint8_t ReadByte();
  // Closes the file; a failed close stops the program with run-time error 100.
  void Close();

 private:
  void Refill();

  std::string name_;
#if defined(_WIN32)
  void* handle_ = nullptr;  // the system's HANDLE, null when closed
#else
  int fd_ = -1;
#endif
  bool at_end_ = false;
  size_t next_ = 0;
  size_t filled_ = 0;
  uint8_t buffer_[4096] = {};
};

}  // namespace platform
