// Files as the tests of what a writer does with what is at its target make
// and inspect them: a file's contents, and on POSIX a file of a given text
// and mode, a socket and a node's status; on Windows the targets that the
// rules refuse there.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

inline std::string FileContents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// How many names the folder holds.
inline size_t EntryCount(const std::filesystem::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

#if defined(_WIN32)

// What may not be replaced on Windows, made in the current folder: the name,
// how it is made, the reason a writer gives, and how many names the folder
// holds afterwards. A regular one holds "kept".
struct RefusedTarget {
  const char* name;
  std::function<void()> prepare;
  const char* because;
  size_t entries;
};

inline std::vector<RefusedTarget> RefusedTargetsOnWindows() {
  namespace fs = std::filesystem;
  return {
      {"read-only.png",
       [] {
         std::ofstream("read-only.png") << "kept";
         fs::permissions("read-only.png", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       "it is read-only", 1},
      {"linked.png",
       [] {
         std::ofstream("linked.png") << "kept";
         fs::create_hard_link("linked.png", "other-name");
       },
       "it has 2 hard links, which replacing it would break", 2},
      {"folder.png", [] { fs::create_directory("folder.png"); }, "it is a folder", 1},
  };
}

#else

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

inline void MakeFile(const std::filesystem::path& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// What lstat says of path; a mode of 0 when there is nothing.
inline struct stat StatusOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) status.st_mode = 0;
  return status;
}

// A socket bound at path and closed, so that only its node stays.
inline void MakeSocket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

#endif
