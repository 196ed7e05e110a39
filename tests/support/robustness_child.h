// A program started as a child process with exactly the standard streams a
// robustness test gives it: a pipe, nothing at all (the descriptor closed),
// a path opened in the child (a directory, /dev/full), a descriptor of the
// test's (a terminal), or a pipe whose reading end is closed before the
// child writes. The test can signal it while it runs and then collects what
// it wrote and how it ended.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace robustness {

struct Stream {
  enum class Kind { kPipe, kClosed, kPath, kDescriptor, kBrokenPipe } kind = Kind::kPipe;
  std::string path;  // kPath
  int flags = 0;     // kPath: the open flags
  int fd = -1;       // kDescriptor

  static Stream Pipe() { return {}; }
  static Stream Closed() { return {Kind::kClosed, "", 0, -1}; }
  static Stream Path(std::string path, int flags) { return {Kind::kPath, std::move(path), flags, -1}; }
  static Stream Descriptor(int fd) { return {Kind::kDescriptor, "", 0, fd}; }
  static Stream BrokenPipe() { return {Kind::kBrokenPipe, "", 0, -1}; }
};

struct ChildOptions {
  std::vector<std::string> argv;  // argv[0] is the program, looked up in PATH without a slash
  std::string directory;          // the child's current folder; empty keeps the test's
  std::vector<std::pair<std::string, std::string>> env;  // set in the child
  std::vector<std::string> unset;                        // removed from the child's environment
  // In a process group of its own, whose parent (the test) is in another:
  // a group that is not orphaned, so that job control can stop it (the
  // system ignores SIGTSTP in an orphaned group, as the test's may be).
  bool own_process_group = false;
  Stream in = Stream::Pipe(), out = Stream::Pipe(), err = Stream::Pipe();
};

struct ChildResult {
  int status = -1;  // the exit code, or 128 + the number of the signal that ended it
  std::string out;
  std::string err;
};

class Child {
 public:
  explicit Child(const ChildOptions& options) {
    const std::vector<std::string> environment = Environment(options);
    std::vector<char*> envp, argv;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    for (const std::string& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const Stream* streams[3] = {&options.in, &options.out, &options.err};
    int ours[3] = {-1, -1, -1}, theirs[3] = {-1, -1, -1};
    for (int k = 0; k < 3; ++k) {
      const Stream::Kind kind = streams[k]->kind;
      if (kind != Stream::Kind::kPipe && kind != Stream::Kind::kBrokenPipe) continue;
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
      ours[k] = k == 0 ? fds[1] : fds[0];
      theirs[k] = k == 0 ? fds[0] : fds[1];
    }
    // The far end of a broken pipe is gone before the child starts.
    for (int k = 1; k < 3; ++k)
      if (streams[k]->kind == Stream::Kind::kBrokenPipe) {
        ::close(ours[k]);
        ours[k] = -1;
      }
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) RunChild(options, streams, theirs, argv.data(), envp.data(), test);
    for (int fd : theirs)
      if (fd >= 0) ::close(fd);
    input_ = ours[0];
    output_ = ours[1];
    error_ = ours[2];
  }
  ~Child() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    for (int fd : {input_, output_, error_})
      if (fd >= 0) ::close(fd);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] pid_t Pid() const { return pid_; }

  // Writes to the child's standard input (when it is a pipe); false if it is gone.
  bool Type(std::string_view text) {
    while (!text.empty()) {
      const ssize_t put = ::write(input_, text.data(), text.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
  }
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }

  bool Signal(int signal_number) const { return ::kill(pid_, signal_number) == 0; }

  // Collects what the child writes until it has ended and its streams are
  // drained. A child still running after the guard time is killed (status
  // 128 + 9): the guard only keeps a hanging program from hanging the test.
  ChildResult Wait(std::chrono::seconds guard = std::chrono::seconds(60)) {
    CloseInput();
    ChildResult result;
    const auto end = std::chrono::steady_clock::now() + guard;
    bool out_open = output_ >= 0, err_open = error_ >= 0, ended = false;
    int status = 0;
    while (!ended || out_open || err_open) {
      pollfd fds[2] = {{out_open ? output_ : -1, POLLIN, 0}, {err_open ? error_ : -1, POLLIN, 0}};
      if (::poll(fds, 2, ended ? 1000 : 10) == 0 && ended) break;  // held open by someone else
      if (fds[0].revents != 0) Drain(output_, result.out, out_open);
      if (fds[1].revents != 0) Drain(error_, result.err, err_open);
      if (!ended) ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended && std::chrono::steady_clock::now() > end) ::kill(pid_, SIGKILL);
    }
    waited_ = true;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
  }

 private:
  static std::vector<std::string> Environment(const ChildOptions& options) {
    std::vector<std::string> environment;
    const auto replaced = [&options](std::string_view entry) {
      const std::string_view name = entry.substr(0, entry.find('='));
      for (const auto& [set, value] : options.env)
        if (name == set) return true;
      for (const std::string& unset : options.unset)
        if (name == unset) return true;
      return false;
    };
    for (char** e = environ; *e != nullptr; ++e)
      if (!replaced(*e)) environment.emplace_back(*e);
    for (const auto& [name, value] : options.env) environment.push_back(name + "=" + value);
    return environment;
  }

  // In the child, between fork and exec: only system calls.
  [[noreturn]] static void RunChild(const ChildOptions& options, const Stream* const* streams, const int* theirs,
                                    char** argv, char** envp, pid_t test) {
    // A test that dies takes its children with it (an X server included).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != test) ::_exit(124);
    ::signal(SIGPIPE, SIG_DFL);  // as a program started from a shell has it
    if (options.own_process_group && ::setpgid(0, 0) != 0) ::_exit(126);
    int fds[3];
    for (int k = 0; k < 3; ++k) {
      const Stream& s = *streams[k];
      fds[k] = s.kind == Stream::Kind::kPath ? ::open(s.path.c_str(), s.flags | O_CLOEXEC)
               : s.kind == Stream::Kind::kDescriptor ? s.fd
               : s.kind == Stream::Kind::kClosed     ? -1
                                                     : theirs[k];
      if (s.kind != Stream::Kind::kClosed && fds[k] < 0) ::_exit(125);
    }
    // Moved above the standard numbers first, so that no dup2 overwrites a
    // descriptor that a later one still needs.
    for (int& fd : fds)
      if (fd >= 0) fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    for (int k = 0; k < 3; ++k) {
      if (fds[k] >= 0) {
        ::dup2(fds[k], k);
      } else {
        ::close(k);
      }
    }
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    ::execvpe(argv[0], argv, envp);
    ::_exit(127);
  }

  static void Drain(int fd, std::string& into, bool& open) {
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0)
      into.append(chunk, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
      open = false;
  }

  pid_t pid_ = -1;
  bool waited_ = false;
  int input_ = -1, output_ = -1, error_ = -1;
};

// The descriptor that the process is waiting to read from, as the kernel
// reports its current system call: a read of it, or a poll of it alone (the
// program waits for input in poll, then reads); -1 when it is in neither.
inline int ReadingDescriptor(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first;
  std::string second;
  if (!(file >> number >> first >> second)) return -1;
  if (number == SYS_read) return static_cast<int>(std::stol(first, nullptr, 16));
  const bool polling = number == SYS_ppoll
#ifdef SYS_poll
                       || number == SYS_poll
#endif
      ;
  if (!polling || std::stoul(second, nullptr, 16) != 1) return -1;
  // The one pollfd, read from the process's memory.
  const int memory = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (memory < 0) return -1;
  pollfd request{};
  const ssize_t got = ::pread(memory, &request, sizeof request, static_cast<off_t>(std::stoull(first, nullptr, 16)));
  ::close(memory);
  return got == static_cast<ssize_t>(sizeof request) && (request.events & POLLIN) != 0 ? request.fd : -1;
}

inline bool ReadingStandardInput(pid_t pid) { return ReadingDescriptor(pid) == 0; }

// Whether the process is reading from a file whose path ends with name.
inline bool ReadingFrom(pid_t pid, std::string_view name) {
  const int fd = ReadingDescriptor(pid);
  if (fd < 0) return false;
  std::error_code error;
  const std::string path =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error).string();
  return !error && path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
}

// The CPU time the process has used, in user and kernel mode together.
inline double CpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  // utime and stime are the 12th and 13th fields after the state, which
  // follows the parenthesised name.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skipped;
  for (int k = 0; k < 11; ++k) fields >> skipped;
  uint64_t user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Whether the process runs still: not ended, not waiting to be reaped.
inline bool Running(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] != 'Z';
}

// Waits until condition holds, checking every few milliseconds; false if it
// still does not after the guard time, which only keeps a broken program from
// hanging the test.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::seconds guard = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + guard;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace robustness
