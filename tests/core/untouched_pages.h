// Memory that is mapped, reads as zero bytes and is never touched unless
// read, for strings longer than a test could fill.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

class UntouchedPages {
 public:
  explicit UntouchedPages(size_t size) : size_(size) {
#if defined(_WIN32)
    data_ = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
#else
    data_ = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data_ == MAP_FAILED) data_ = nullptr;
#endif
  }
  ~UntouchedPages() {
    if (data_ == nullptr) return;
#if defined(_WIN32)
    ::VirtualFree(data_, 0, MEM_RELEASE);
#else
    ::munmap(data_, size_);
#endif
  }
  UntouchedPages(const UntouchedPages&) = delete;
  UntouchedPages& operator=(const UntouchedPages&) = delete;

  // The pages' first byte; null when they could not be mapped.
  [[nodiscard]] const char* data() const { return static_cast<const char*>(data_); }

 private:
  size_t size_;
  void* data_ = nullptr;
};
