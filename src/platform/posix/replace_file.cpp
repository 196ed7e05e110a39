// ReplaceFileWhole on POSIX systems. The bytes are written to a temporary
// file in the target's folder and renamed over the target only when they are
// complete; what is at the target decides first whether it may be replaced at
// all.
#include "platform/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;
using Step = ReplaceFailure::Step;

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

// Sets failure to the step and errno's error; false.
bool fail(ReplaceFailure& failure, Step step, int error) {
  return failure.Set(step, static_cast<unsigned long>(error), std::strerror(error));
}

bool refuse(ReplaceFailure& failure, std::string reason) { return failure.Set(Step::kRefused, 0, std::move(reason)); }

// The name that is written, after the symbolic links, and what is there now.
struct Target {
  fs::path path;
  bool exists = false;
  struct stat status {};
};

// Follows symbolic links from the asked-for name to the name that is written:
// the first that is not a link, or that does not exist (a new name, or the
// name a dangling link points to). False with the failure set.
bool find_target(const std::string& asked, Target& target, ReplaceFailure& failure) {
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
    std::error_code error;
    const fs::path content = fs::read_symlink(target.path, error);
    if (error) {
      errno = error.value();
      break;
    }
    target.path = target.path.parent_path() / content;  // an absolute content replaces the folder
  }
  return fail(failure, Step::kCreate, errno);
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

// Whether the target may be written; false with the failure set. Only a new
// name or a regular file with one name that may be written qualifies. Root
// may write anything, so a file with no write bit at all counts as read-only
// whoever asks.
bool may_write(const Target& target, ReplaceFailure& failure) {
  const struct stat& status = target.status;
  if (!target.exists) {
    const fs::path name = target.path.filename();
    return !(name.empty() || name == "." || name == "..") || refuse(failure, std::strerror(EISDIR));
  }
  if (S_ISDIR(status.st_mode)) return refuse(failure, std::strerror(EISDIR));
  if (!S_ISREG(status.st_mode))
    return refuse(failure, std::string("it is ") + kind_of(status.st_mode) + "; only a regular file is replaced");
  if (status.st_nlink > 1)
    return refuse(failure, "it has " + std::to_string(status.st_nlink) + " hard links, which replacing it would break");
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return fail(failure, Step::kCreate, errno);
  if ((status.st_mode & 0222) == 0) return refuse(failure, "it is read-only");
  return true;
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
      name += kNameCharacters[static_cast<size_t>(bits % kNameCharacters.size())];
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

// Writes the bytes into the open temporary file and makes them durable;
// false with the failure set. The descriptor is closed either way.
bool write_whole(int fd, std::span<const uint8_t> bytes, ReplaceFailure& failure) {
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return fail(failure, Step::kWrite, error);
  }
  errno = 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (!ok) fail(failure, Step::kWrite, errno != 0 ? errno : EIO);
  if (ok && (std::fflush(file) != 0 || ::fsync(fd) != 0)) ok = fail(failure, Step::kWrite, errno);
  if (std::fclose(file) != 0 && ok) ok = fail(failure, Step::kWrite, errno);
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

// Writes the bytes under a temporary name beside the target and renames it
// over the target; false with the failure set, and no temporary file left.
bool replace_target(const Target& target, std::span<const uint8_t> bytes, ReplaceFailure& failure) {
  const SignalsHeldBack held;
  fs::path temporary;
  const int fd = create_temporary(target, target.exists ? 0600 : 0666, temporary);
  if (fd < 0) return fail(failure, Step::kCreate, errno);
  if (target.exists) keep_owner_and_mode(fd, target.status);
  bool ok = write_whole(fd, bytes, failure);
  if (ok && std::rename(temporary.c_str(), target.path.c_str()) != 0) ok = fail(failure, Step::kCreate, errno);
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

bool ReplaceFileWhole(const std::string& path, std::span<const uint8_t> bytes, ReplaceFailure& failure) {
  failure = {};
  if (path.find('\0') != std::string::npos) return fail(failure, Step::kCreate, ENOENT);
  Target target;
  if (find_target(path, target, failure) && may_write(target, failure) && replace_target(target, bytes, failure))
    return true;
  if (target.path != fs::path(path)) failure.link_target = target.path.string();
  return false;
}

}  // namespace platform
