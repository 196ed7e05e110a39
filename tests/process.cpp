/*
 * Runs a program to its end and collects its output, error text and exit code. Three pipes join
 * parent and child. The parent sends the input and closes its end, then reads both outputs until
 * they close, and last waits for the child.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Reads once per call. An interrupted read leaves open set for another try; end of file or another
// error clears it.
void Drain(int fd, std::string& into, bool& open) {
  char chunk[4096];
  const ssize_t got = ::read(fd, chunk, sizeof chunk);
  if (got > 0)
    into.append(chunk, static_cast<size_t>(got));
  else if (got == 0 || errno != EINTR)
    open = false;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) std::abort();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // A child still holding in[1] would never see the end of its own input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // Done before execl, so a relative program path is taken from the new directory.
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : options.unset) ::unsetenv(name.c_str());
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  while (written < options.input.size()) {
    const ssize_t put = ::write(in[1], options.input.data() + written, options.input.size() - written);
    // A child may exit without reading all its input; its result is still collected.
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  ::close(in[1]);
  ProcessResult result;
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (out_open && fds[0].revents != 0) Drain(out[0], result.out, out_open);
    if (err_open && fds[1].revents != 0) Drain(err[0], result.err, err_open);
  }
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by signal 11, for example, gives 139.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}
