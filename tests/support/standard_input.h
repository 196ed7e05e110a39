// Standard input replaced by a pipe or a file in memory that holds a text,
// for the console and keyboard tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>

// Standard input becomes a pipe holding text, then the end of input; with
// end false the writing end stays open, so more could still come. The
// library reads standard input through its handle, which is what changes.
inline void FeedStandardInput(const std::string& text, bool end = true) {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, static_cast<DWORD>(text.size() + 1)), 0);
  DWORD put = 0;
  ASSERT_TRUE(text.empty() || ::WriteFile(write_end, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) != 0);
  ASSERT_EQ(put, text.size());
  if (end) ::CloseHandle(write_end);
  ASSERT_NE(::SetStdHandle(STD_INPUT_HANDLE, read_end), 0);
}

// Standard input becomes a file that holds text, as a file in memory does
// elsewhere: a temporary file, gone when the handle closes. A pipe would have
// to take all of a long text before anything reads it, which a pipe's
// buffer need not do: under wine such a write now and then waited forever.
inline void FeedStandardInputFromMemory(const std::string& text) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  ASSERT_NE(::GetTempPathW(MAX_PATH + 1, folder), 0u);
  ASSERT_NE(::GetTempFileNameW(folder, L"in", 0, name), 0u);
  const HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_NE(::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr), 0);
  ASSERT_EQ(put, text.size());
  ASSERT_NE(::SetFilePointer(file, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  ASSERT_NE(::SetStdHandle(STD_INPUT_HANDLE, file), 0);
}
// Standard input becomes a pipe that this keeps the writing end of.
class StandardInputPipe {
 public:
  StandardInputPipe() {
    HANDLE read_end = nullptr;
    if (::CreatePipe(&read_end, &write_end_, nullptr, 0) == 0) std::abort();
    ::SetStdHandle(STD_INPUT_HANDLE, read_end);
  }
  ~StandardInputPipe() { Close(); }
  StandardInputPipe(const StandardInputPipe&) = delete;
  StandardInputPipe& operator=(const StandardInputPipe&) = delete;

  // True when all of text went into the pipe.
  bool Write(const std::string& text) {
    DWORD put = 0;
    return ::WriteFile(write_end_, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) != 0 &&
           put == text.size();
  }
  // The end of input.
  void Close() {
    if (write_end_ != nullptr) ::CloseHandle(write_end_);
    write_end_ = nullptr;
  }

 private:
  HANDLE write_end_ = nullptr;
};

// Standard input becomes something that every read fails on: the writing
// end of a pipe.
inline void FeedStandardInputThatFails() {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 0), 0);
  ASSERT_NE(::SetStdHandle(STD_INPUT_HANDLE, write_end), 0);
}
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Standard input becomes a pipe holding text, then the end of input; with
// end false the writing end stays open, so more could still come.
inline void FeedStandardInput(const std::string& text, bool end = true) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  if (end) ::close(fds[1]);
  ::dup2(fds[0], STDIN_FILENO);
  ::close(fds[0]);
}

// Standard input becomes a file in memory holding text, then the end of
// input. Unlike a pipe it takes a text of any length before anything reads
// it, and each read gets all it asks for, so where a read's block ends in
// the text is known.
inline void FeedStandardInputFromMemory(const std::string& text) {
  const int file = ::memfd_create("standard-input", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(::lseek(file, 0, SEEK_SET), 0);
  ::dup2(file, STDIN_FILENO);
  ::close(file);
}

// Standard input becomes a pipe that this keeps the writing end of.
class StandardInputPipe {
 public:
  StandardInputPipe() {
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    write_end_ = ends[1];
  }
  ~StandardInputPipe() { Close(); }
  StandardInputPipe(const StandardInputPipe&) = delete;
  StandardInputPipe& operator=(const StandardInputPipe&) = delete;

  // True when all of text went into the pipe.
  bool Write(const std::string& text) {
    return ::write(write_end_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // The end of input.
  void Close() {
    if (write_end_ >= 0) ::close(write_end_);
    write_end_ = -1;
  }

 private:
  int write_end_ = -1;
};

// Standard input becomes something that every read fails on: a folder.
inline void FeedStandardInputThatFails() {
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  ::dup2(directory, STDIN_FILENO);
}
#endif
