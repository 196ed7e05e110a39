// A child stopped at a chosen system call through ptrace, for the tests that
// need something to happen at one precise point of a program's run however it
// is scheduled: a signal in the middle of a write, a look at a file before it
// is renamed, a write that fails as on a full disk. Linux on x86-64 or
// 64-bit ARM.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#if defined(__aarch64__)
#include <elf.h>
#endif

namespace robustness {

using SyscallInfo = __ptrace_syscall_info;

class SyscallTrace {
 public:
  // Seizes the running child pid and stops it; Attached() says whether that
  // worked.
  explicit SyscallTrace(pid_t pid) : pid_(pid) {
    attached_ = ::ptrace(PTRACE_SEIZE, pid, 0, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC) == 0 &&
                ::ptrace(PTRACE_INTERRUPT, pid, 0, 0) == 0;
    attached_ = attached_ && NextStop() && status_ >> 16 == PTRACE_EVENT_STOP;
  }
  ~SyscallTrace() { Detach(); }
  SyscallTrace(const SyscallTrace&) = delete;
  SyscallTrace& operator=(const SyscallTrace&) = delete;

  [[nodiscard]] bool Attached() const { return attached_; }

  // Runs the child until it enters a system call for which stop holds, and
  // leaves it stopped there; a signal it gets meanwhile is given back to it.
  // False if it cannot be traced or ended first.
  bool RunToEntry(const std::function<bool(const SyscallInfo&)>& stop) {
    while (Resume()) {
      SyscallInfo call{};
      if (AtSyscall(call) && call.op == PTRACE_SYSCALL_INFO_ENTRY && stop(call)) return true;
    }
    return false;
  }

  // From a stop at a system call's entry, runs the call and stops at its
  // exit, when it has done its work.
  bool RunToExit() {
    while (Resume()) {
      SyscallInfo call{};
      if (AtSyscall(call) && call.op == PTRACE_SYSCALL_INFO_EXIT) return true;
    }
    return false;
  }

  // From a stop at a system call's entry: the call is not made, and the
  // program sees it fail with error, as if the kernel had returned it; the
  // child stops at the call's exit.
  bool FailCall(int error) {
    if (!SetSyscallNumber(-1) || !RunToExit()) return false;
    return SetReturnValue(-error);
  }

  // Lets the child run on untraced; a signal sent while it was stopped takes
  // effect then.
  bool Detach() {
    if (!attached_) return false;
    attached_ = false;
    return ::ptrace(PTRACE_DETACH, pid_, 0, 0) == 0;
  }

 private:
  bool NextStop() {
    return ::waitpid(pid_, &status_, 0) == pid_ && WIFSTOPPED(status_);
  }

  // Lets the child go on to its next system call stop or signal, passing on
  // the signal it stopped for, if it stopped for one (not for a system call
  // or an event: the interrupt, a group stop, an exec).
  bool Resume() {
    if (!attached_) return false;
    const int signal_number = WSTOPSIG(status_);
    const bool signal_stop = signal_number != (SIGTRAP | 0x80) && status_ >> 16 == 0;
    if (::ptrace(PTRACE_SYSCALL, pid_, 0, signal_stop ? signal_number : 0) != 0 || !NextStop()) {
      attached_ = false;
      return false;
    }
    return true;
  }

  bool AtSyscall(SyscallInfo& call) const {
    return WSTOPSIG(status_) == (SIGTRAP | 0x80) && ::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof call, &call) > 0;
  }

#if defined(__x86_64__)
  bool SetSyscallNumber(long number) const {
    user_regs_struct regs{};
    if (::ptrace(PTRACE_GETREGS, pid_, 0, &regs) != 0) return false;
    regs.orig_rax = static_cast<unsigned long long>(number);
    return ::ptrace(PTRACE_SETREGS, pid_, 0, &regs) == 0;
  }
  bool SetReturnValue(long value) const {
    user_regs_struct regs{};
    if (::ptrace(PTRACE_GETREGS, pid_, 0, &regs) != 0) return false;
    regs.rax = static_cast<unsigned long long>(value);
    return ::ptrace(PTRACE_SETREGS, pid_, 0, &regs) == 0;
  }
#elif defined(__aarch64__)
  bool SetSyscallNumber(long number) const {
    int value = static_cast<int>(number);
    iovec io{&value, sizeof value};
    return ::ptrace(PTRACE_SETREGSET, pid_, NT_ARM_SYSTEM_CALL, &io) == 0;
  }
  bool SetReturnValue(long value) const {
    user_regs_struct regs{};
    iovec io{&regs, sizeof regs};
    if (::ptrace(PTRACE_GETREGSET, pid_, NT_PRSTATUS, &io) != 0) return false;
    regs.regs[0] = static_cast<unsigned long long>(value);
    return ::ptrace(PTRACE_SETREGSET, pid_, NT_PRSTATUS, &io) == 0;
  }
#else
  bool SetSyscallNumber(long) const { return false; }
  bool SetReturnValue(long) const { return false; }
#endif

  pid_t pid_;
  bool attached_ = false;
  int status_ = 0;
};

// Whether call is a write(2) to a file in folder, as the process's
// descriptor table names it.
inline bool WritesIntoFolder(pid_t pid, const SyscallInfo& call, const std::filesystem::path& folder) {
  if (call.entry.nr != SYS_write) return false;
  std::error_code error;
  const std::filesystem::path file = std::filesystem::read_symlink(
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(call.entry.args[0]), error);
  return !error && file.parent_path() == std::filesystem::weakly_canonical(folder, error);
}

}  // namespace robustness
