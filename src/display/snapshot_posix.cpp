// PNG snapshots on POSIX systems, through the PNG codec (png/png.h). The
// picture is written to a temporary file in the target's folder and renamed
// over the target only when it is complete; what is at the target decides
// first whether it may be replaced at all.
#include "display/snapshot.h"

#include "png/png.h"
#include "platform/adapter.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace display {
namespace {

namespace fs = std::filesystem;

// Symbolic links followed from the asked-for name at most, as many as the
// kernel follows in one path.
constexpr int kLinkLimit = 40;
// The temporary name ends in a dot and this many random characters.
constexpr size_t kRandomLength = 6;
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Taken names tried before giving up; each try is one of 62^6 names.
constexpr int kNameTries = 100;
// The permission bits a replaced file keeps: not set-user-ID, set-group-ID
// or sticky, which mean nothing on a picture.
constexpr mode_t kPermissionBits = 0777;

// Encodes into an open file, the whole picture at once.
bool encode_png(std::FILE* file, ScreenBytes screen) {
  const std::vector<uint8_t> png = png::Encode(png::ScreenPicture(screen));
  return !png.empty() && std::fwrite(png.data(), 1, png.size(), file) == png.size();
}

// The name that is written, after the symbolic links, and what is there now.
struct Target {
  fs::path path;
  bool exists = false;
  struct stat status {};
};

// Follows symbolic links from the asked-for name to the name that is written:
// the first that is not a link, or that does not exist (a new name, or the
// name a dangling link points to). False with the reason set.
bool find_target(const std::string& asked, Target& target, std::string& reason) {
  target.path = asked;
  for (int links = 0;; ++links) {
    if (::lstat(target.path.c_str(), &target.status) != 0) {
      if (errno != ENOENT || asked.empty()) break;
      target.exists = false;
      return true;
    }
    if (!S_ISLNK(target.status.st_mode)) {
      target.exists = true;
      return true;
    }
    if (links == kLinkLimit) {
      errno = ELOOP;
      break;
    }
    std::error_code failure;
    const fs::path content = fs::read_symlink(target.path, failure);
    if (failure) {
      errno = failure.value();
      break;
    }
    target.path = target.path.parent_path() / content;  // an absolute content replaces the folder
  }
  reason = std::strerror(errno);
  return false;
}

// How a refusal names what is there instead of a regular file.
const char* kind_of(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    default: return "not a regular file";
  }
}

// Whether the target may be written; false with the reason set. Only a new
// name or a regular file with one name that may be written qualifies. Root
// may write anything, so a file with no write bit at all counts as read-only
// whoever asks.
bool may_write(const Target& target, std::string& reason) {
  const struct stat& status = target.status;
  if (!target.exists) {
    const fs::path name = target.path.filename();
    if (name.empty() || name == "." || name == "..") reason = std::strerror(EISDIR);
    return reason.empty();
  }
  if (S_ISDIR(status.st_mode)) {
    reason = std::strerror(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    reason = std::string("it is ") + kind_of(status.st_mode) + "; only a regular file is replaced";
  } else if (status.st_nlink > 1) {
    reason = "it has " + std::to_string(status.st_nlink) + " hard links, which replacing it would break";
  } else if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    reason = std::strerror(errno);
  } else if ((status.st_mode & 0222) == 0) {
    reason = "it is read-only";
  }
  return reason.empty();
}

// The temporary name without its random part: the target's name and a dot,
// the name cut (at the start of a UTF-8 character) where the whole would be
// longer than the folder allows, so that it fits wherever the target's does.
std::string temporary_stem(const fs::path& folder, const std::string& name) {
  long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;
  const size_t suffix = kRandomLength + 1;
  const size_t room = static_cast<size_t>(limit) > suffix ? static_cast<size_t>(limit) - suffix : 0;
  size_t keep = std::min(name.size(), room);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + ".";
}

// Random bits for a temporary name; where the kernel gives none, the clock,
// the process and a count still make names that differ from try to try.
uint64_t random_bits() {
  uint64_t bits = 0;
#ifdef __EMSCRIPTEN__
  // The browser's random numbers; Emscripten has no getrandom.
  if (::getentropy(&bits, sizeof bits) == 0) return bits;
#else
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
#endif
  static uint64_t counter = 0;
  timespec now{};
  std::timespec_get(&now, TIME_UTC);
  return (static_cast<uint64_t>(now.tv_nsec) ^ uint64_t{static_cast<uint32_t>(::getpid())} << 32) +
         ++counter * 0x9E3779B97F4A7C15u;
}

// Creates a new file beside the target under a free random name, with mode
// before the umask; the descriptor, or -1 with errno set. The kernel applies
// the umask (or the folder's default ACL), as for any new file.
int create_temporary(const Target& target, mode_t mode, fs::path& temporary) {
  const fs::path folder = target.path.has_parent_path() ? target.path.parent_path() : fs::path(".");
  const std::string stem = temporary_stem(folder, target.path.filename().string());
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string name = stem;
    for (uint64_t bits = random_bits(); name.size() < stem.size() + kRandomLength; bits /= kNameCharacters.size())
      name += kNameCharacters[bits % kNameCharacters.size()];
    temporary = folder / name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A replaced file keeps its owner and group where this process may give
// them (root may; others may keep a group they belong to), then its mode.
void keep_owner_and_mode(int fd, const struct stat& status) {
  if ((status.st_uid != ::geteuid() || status.st_gid != ::getegid()) &&
      ::fchown(fd, status.st_uid, status.st_gid) != 0)
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), status.st_gid));
  static_cast<void>(::fchmod(fd, status.st_mode & kPermissionBits));
}

// Writes the picture into the open temporary file and makes it durable;
// false with the reason set. The descriptor is closed either way.
bool write_whole(int fd, ScreenBytes screen, std::string& reason) {
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    ::close(fd);
    return false;
  }
  errno = 0;
  bool ok = encode_png(file, screen);
  if (!ok) reason = std::ferror(file) != 0 && errno != 0 ? std::strerror(errno) : "the PNG encoder failed";
  if (ok && (std::fflush(file) != 0 || ::fsync(fd) != 0)) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    reason = std::strerror(errno);
    ok = false;
  }
  return ok;
}

// While it lives, the calling thread holds back every signal that would end
// the program and does not come from a fault, and SIGXFSZ is ignored so that
// a file size limit fails the write (EFBIG) instead of ending the program.
// The temporary file is then renamed or removed before any of them can end
// the program; a signal that came meanwhile takes effect when this goes.
// SIGKILL cannot be held back. A fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGTRAP, SIGSYS) is not held: it means the program cannot go on, and the
// handler of a sanitizer or crash reporter has to see it.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t held;
    sigfillset(&held);
    for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGXFSZ, SIGCHLD, SIGCONT, SIGURG,
                              SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU})
      sigdelset(&held, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_mask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous_xfsz_);
  }
  ~SignalsHeldBack() {
    ::sigaction(SIGXFSZ, &previous_xfsz_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t previous_mask_;
  struct sigaction previous_xfsz_ {};
};

// Writes the picture under a temporary name beside the target and renames it
// over the target; false with the reason set, and no temporary file left.
bool replace_target(const Target& target, ScreenBytes screen, std::string& reason) {
  const SignalsHeldBack held;
  fs::path temporary;
  const int fd = create_temporary(target, target.exists ? 0600 : 0666, temporary);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (target.exists) keep_owner_and_mode(fd, target.status);
  bool ok = write_whole(fd, screen, reason);
  if (ok && std::rename(temporary.c_str(), target.path.c_str()) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

bool WritePng(const std::string& path, ScreenBytes screen, std::string& error) {
  Target target;
  std::string reason;
  if (find_target(path, target, reason) && may_write(target, reason) && replace_target(target, screen, reason))
    return true;
  error = "cannot write " + path;
  if (target.path != fs::path(path)) error += " (a link to " + target.path.string() + ")";
  error += ": " + reason;
  return false;
}

}  // namespace display
