// What WritePng does with what is already at the path: it replaces only a
// regular file with one name that may be written, or creates a new one; it
// follows symbolic links to their final target; a replaced file keeps its
// mode and a new one follows the umask; a long name that fits the folder is
// written; and no signal or file size limit leaves a temporary file behind.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "display/snapshot.h"
#include "file_fixtures.h"
#include "png_reader.h"
#include "robustness_child.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;
using robustness::FolderEntries;

// A picture with a known first and last pixel.
const std::array<uint16_t, graphics::kScreenPixels>& test_picture() {
  static const auto pixels = [] {
    static std::array<uint16_t, graphics::kScreenPixels> p{};
    p.fill(0x07C0);
    p.front() = 0x001F;
    p.back() = 0xFFDF;
    return &p;
  }();
  return *pixels;
}

bool write_picture(const std::string& path, std::string& error) {
  return display::WritePng(path, std::as_bytes(std::span(test_picture())), error);
}

// Whether path holds the whole test picture.
bool holds_picture(const fs::path& path) {
  RgbImage image;
  return ReadRgbPng(path.string(), image) && image.width == 640 && image.height == 480 &&
         image.At(0, 0) == 0x0000FF && image.At(1, 0) == 0x00FB00 && image.At(639, 479) == 0xFFFBFF;
}

// The names created in the folder that watcher watches since it began.
Entries created_names(int watcher) {
  Entries names;
  alignas(inotify_event) char events[8192];
  for (ssize_t got; (got = ::read(watcher, events, sizeof events)) > 0;)
    for (ssize_t k = 0; k < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + k);
      if (event->len > 0) names.emplace_back(event->name);
      k += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  return names;
}

bool valid_utf8(const std::string& text) {
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const size_t length = lead < 0x80          ? 1
                          : (lead >> 5) == 0x06 ? 2
                          : (lead >> 4) == 0x0E ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || k + length > text.size()) return false;
    for (size_t c = 1; c < length; ++c)
      if ((static_cast<unsigned char>(text[k + c]) & 0xC0) != 0x80) return false;
    k += length;
  }
  return true;
}

// In a death test's child: sends signal_number to this thread as soon as a
// file is created in the current folder, then writes shot.png. The signal
// comes while the temporary file is being written.
void write_with_signal_at_creation(int signal_number) {
  ::signal(signal_number, SIG_DFL);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and SIGABRT leave no core file in the folder
  const int watcher = ::inotify_init1(IN_CLOEXEC);
  if (watcher < 0 || ::inotify_add_watch(watcher, ".", IN_CREATE) < 0) std::_Exit(3);
  const pthread_t writer = ::pthread_self();
  std::thread sender([&] {
    pollfd ready{watcher, POLLIN, 0};
    if (::poll(&ready, 1, 30000) == 1) ::pthread_kill(writer, signal_number);
  });
  std::string error;
  const bool written = write_picture("shot.png", error);
  sender.join();
  std::fprintf(stderr, "the signal did not end the program; written: %d %s\n", written, error.c_str());
  std::_Exit(4);
}

// In a death test's child: writes shot.png under a file size limit of one
// block, prints the error and exits 0 if the write failed and SIGXFSZ is
// back to its default action.
void write_under_size_limit() {
  const rlimit one_block{1024, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &one_block) != 0) std::_Exit(3);
  std::string error;
  const bool written = write_picture("shot.png", error);
  struct sigaction after {};
  ::sigaction(SIGXFSZ, nullptr, &after);
  std::fprintf(stderr, "%s\n", error.c_str());
  std::_Exit(written ? 4 : after.sa_handler != SIG_DFL ? 5 : 0);
}

}  // namespace

TEST(SnapshotFiles, RefusesWhatIsNotARegularFileAndLeavesItAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string report;  // the error WritePng gives
  };
  const Case cases[] = {
      {"pipe", [] { ASSERT_EQ(::mkfifo("pipe", 0644), 0); },
       "cannot write pipe: it is a FIFO; only a regular file is replaced"},
      {"socket", [] { MakeSocket("socket"); }, "cannot write socket: it is a socket; only a regular file is replaced"},
      {"folder", [] { fs::create_directory("folder"); }, "cannot write folder: Is a directory"},
      {"link",
       [] {
         ASSERT_EQ(::mkfifo("pipe", 0644), 0);
         fs::create_symlink("pipe", "link");
       },
       "cannot write link (a link to pipe): it is a FIFO; only a regular file is replaced"},
      {"loop", [] { fs::create_symlink("loop", "loop"); }, "cannot write loop: Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.make();
    const Entries before = FolderEntries(".");
    const struct stat was = StatusOf(c.name);
    std::string error;
    EXPECT_FALSE(write_picture(c.name, error)) << c.name;
    EXPECT_EQ(error, c.report);
    const struct stat is = StatusOf(c.name);
    EXPECT_EQ(is.st_ino, was.st_ino) << c.name << " is still the same node";
    EXPECT_EQ(is.st_mode, was.st_mode) << c.name;
    EXPECT_EQ(FolderEntries("."), before) << c.name << ": nothing added";
  }
}

// /dev/null and /dev/full themselves, which root could replace: safe to
// name only because they are refused, and checked to be devices still.
TEST(SnapshotFiles, RefusesADeviceNodeAndLeavesItADevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root could replace a device node; the FIFO case covers the rest";
  for (const char* device : {"/dev/null", "/dev/full"}) {
    const struct stat was = StatusOf(device);
    ASSERT_TRUE(S_ISCHR(was.st_mode)) << device;
    std::string error;
    EXPECT_FALSE(write_picture(device, error)) << device;
    EXPECT_EQ(error,
              std::string("cannot write ") + device + ": it is a character device; only a regular file is replaced");
    const struct stat is = StatusOf(device);
    EXPECT_TRUE(S_ISCHR(is.st_mode)) << device;
    EXPECT_EQ(is.st_rdev, was.st_rdev) << device;
    EXPECT_EQ(is.st_ino, was.st_ino) << device;
  }
  for (const std::string& name : FolderEntries("/dev"))
    EXPECT_FALSE(name.rfind("null.", 0) == 0 || name.rfind("full.", 0) == 0) << name << " left in /dev";
}

TEST(SnapshotFiles, RefusesAReadOnlyOrHardLinkedFileAndKeepsIt) {
  struct Case {
    const char* name;
    mode_t mode;
    bool second_name;  // a hard link "other" to the same file
    const char* because;  // the end of the error, for root and for others
  };
  const bool root = ::geteuid() == 0;
  const Case cases[] = {
      {"read-only", 0444, false, root ? "it is read-only" : "Permission denied"},
      {"owner-only-read", 0400, false, root ? "it is read-only" : "Permission denied"},
      {"hard-linked", 0644, true, "it has 2 hard links, which replacing it would break"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeFile(c.name, "old", c.mode);
    if (c.second_name) fs::create_hard_link(c.name, "other");
    const Entries before = FolderEntries(".");
    const struct stat was = StatusOf(c.name);
    std::string error;
    EXPECT_FALSE(write_picture(c.name, error)) << c.name;
    EXPECT_EQ(error, std::string("cannot write ") + c.name + ": " + c.because);
    const struct stat is = StatusOf(c.name);
    EXPECT_EQ(is.st_ino, was.st_ino) << c.name;
    EXPECT_EQ(is.st_mode, was.st_mode) << c.name;
    EXPECT_EQ(is.st_nlink, was.st_nlink) << c.name;
    EXPECT_EQ(FileContents(c.name), "old") << c.name;
    EXPECT_EQ(FolderEntries("."), before) << c.name;
  }
}

TEST(SnapshotFiles, WritesThroughSymbolicLinksToTheirFinalTargetAndKeepsTheLinks) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to; the first is written
    std::string target;                                      // the file that gets the picture
    bool target_exists;
  };
  const Case cases[] = {
      {"relative, into a folder", {{"shot.png", "pictures/real.png"}}, "pictures/real.png", true},
      {"a chain", {{"shot.png", "middle"}, {"middle", "pictures/../pictures/real.png"}}, "pictures/real.png", true},
      {"a link in the folder", {{"shot.png", "pictures/hop"}, {"pictures/hop", "real.png"}}, "pictures/real.png", true},
      {"dangling", {{"shot.png", "pictures/new.png"}}, "pictures/new.png", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory("pictures");
    if (c.target_exists) MakeFile(c.target, "old", 0644);
    for (const auto& [name, points_to] : c.links) fs::create_symlink(points_to, name);
    const Entries outer = FolderEntries("."), inner = FolderEntries("pictures");
    std::string error;
    EXPECT_TRUE(write_picture(c.links.front().first, error)) << c.label << ": " << error;
    for (const auto& [name, points_to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(name)) << c.label << ": " << name << " stays a link";
      EXPECT_EQ(fs::read_symlink(name), points_to) << c.label;
    }
    EXPECT_TRUE(holds_picture(c.target)) << c.label;
    EXPECT_EQ(FolderEntries("."), outer) << c.label;
    Entries expected_inner = inner;
    if (!c.target_exists) expected_inner.push_back(fs::path(c.target).filename());
    std::sort(expected_inner.begin(), expected_inner.end());
    EXPECT_EQ(FolderEntries("pictures"), expected_inner) << c.label << ": no temporary file stays beside the target";
  }
  // An absolute link into another folder: the temporary file is made there.
  TempDir dir;
  TempDir elsewhere;
  MakeFile(elsewhere.path() / "real.png", "old", 0600);
  fs::create_symlink(elsewhere.path() / "real.png", dir.path() / "shot.png");
  std::string error;
  EXPECT_TRUE(write_picture((dir.path() / "shot.png").string(), error)) << error;
  EXPECT_TRUE(holds_picture(elsewhere.path() / "real.png"));
  EXPECT_EQ(FolderEntries(elsewhere.path()), Entries{"real.png"});
  EXPECT_EQ(FolderEntries(dir.path()), Entries{"shot.png"});
  EXPECT_EQ(StatusOf(elsewhere.path() / "real.png").st_mode & 07777, 0600u);
}

TEST(SnapshotFiles, AReplacedFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
  struct Case {
    int existing;  // the old file's mode; -1 for none
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {
      {0600, 022, 0600}, {0640, 022, 0640}, {0666, 077, 0666}, {0604, 022, 0604},
      {04755, 022, 0755},  // set-user-ID means nothing on a picture
      {-1, 022, 0644},   {-1, 027, 0640},   {-1, 0, 0666},     {-1, 077, 0600},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.existing >= 0) MakeFile("shot.png", "old", static_cast<mode_t>(c.existing));
    const mode_t previous = ::umask(c.umask);
    std::string error;
    const bool written = write_picture("shot.png", error);
    ::umask(previous);
    EXPECT_TRUE(written) << error;
    EXPECT_TRUE(holds_picture("shot.png"));
    EXPECT_EQ(StatusOf("shot.png").st_mode & 07777, c.expected)
        << std::oct << "old mode " << c.existing << ", umask " << c.umask;
    EXPECT_EQ(FolderEntries("."), Entries{"shot.png"});
  }
}

TEST(SnapshotFiles, AFileReplacedByRootKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to someone else";
  TempDir dir;
  MakeFile("shot.png", "old", 0640);
  ASSERT_EQ(::chown("shot.png", 65534, 65534), 0);
  std::string error;
  EXPECT_TRUE(write_picture("shot.png", error)) << error;
  const struct stat is = StatusOf("shot.png");
  EXPECT_EQ(is.st_uid, 65534u);
  EXPECT_EQ(is.st_gid, 65534u);
  EXPECT_EQ(is.st_mode & 07777, 0640u);
  EXPECT_TRUE(holds_picture("shot.png"));
}

// The temporary name has to fit wherever the final name does, and may not cut
// a character in two; a message names the file asked for.
TEST(SnapshotFiles, ANameThatFitsTheFolderIsWrittenHoweverLong) {
  std::string accented;
  while (accented.size() < 250) accented += "\xC3\xA9";  // é, two bytes
  const std::string names[] = {std::string(250, 'a') + ".png", std::string(251, 'b') + ".png", accented + ".png",
                               "x" + accented + ".png"};
  for (const std::string& name : names) {
    ASSERT_LE(name.size(), 255u);
    TempDir dir;
    const int watcher = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(::inotify_add_watch(watcher, ".", IN_CREATE), 0);
    std::string error;
    EXPECT_TRUE(write_picture(name, error)) << name.size() << " bytes: " << error;
    const Entries created = created_names(watcher);
    ::close(watcher);
    EXPECT_TRUE(holds_picture(name)) << name.size() << " bytes";
    EXPECT_EQ(FolderEntries("."), Entries{name});
    ASSERT_EQ(created.size(), 1u) << "the temporary file, created once";
    EXPECT_LE(created[0].size(), 255u);
    EXPECT_TRUE(valid_utf8(created[0])) << created[0];
  }
  TempDir dir;
  const std::string too_long(256, 'd');
  std::string error;
  EXPECT_FALSE(write_picture(too_long, error));
  EXPECT_EQ(error, "cannot write " + too_long + ": File name too long");
  EXPECT_EQ(FolderEntries("."), Entries{});
}

// ulimit -f 1: the write fails with EFBIG and the program goes on, instead of
// SIGXFSZ ending it with a partial temporary file left; an existing file
// stays as it was.
TEST(SnapshotFiles, AFileSizeLimitFailsTheWriteAndLeavesNothingBehind) {
  for (const bool existing : {false, true}) {
    TempDir dir;
    if (existing) MakeFile("shot.png", "old", 0644);
    EXPECT_EXIT(write_under_size_limit(), ::testing::ExitedWithCode(0), "^cannot write shot\\.png: File too large\n$")
        << "existing file: " << existing;
    EXPECT_EQ(FolderEntries("."), existing ? Entries{"shot.png"} : Entries{});
    if (existing) {
      EXPECT_EQ(FileContents("shot.png"), "old");
    }
  }
}

// Every signal that ends a program by default and does not come from a fault:
// sent while the temporary file is written, it ends the program only after
// the picture is in place.
TEST(SnapshotFiles, ASignalDuringTheWriteEndsTheProgramOnlyOnceThePictureIsInPlace) {
  const int signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2,  SIGPIPE,  SIGALRM, SIGTERM,
                         SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX};
  for (const int signal_number : signals) {
    TempDir dir;
    EXPECT_EXIT(write_with_signal_at_creation(signal_number), ::testing::KilledBySignal(signal_number), "")
        << "signal " << signal_number;
    EXPECT_EQ(FolderEntries("."), Entries{"shot.png"}) << "signal " << signal_number;
    EXPECT_TRUE(holds_picture("shot.png")) << "signal " << signal_number;
  }
}
