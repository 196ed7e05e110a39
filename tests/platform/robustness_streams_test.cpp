// The stand-ins that keep closed standard streams' numbers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/standard_streams.h"

namespace {

// Runs check in a child whose standard streams are closed first when asked;
// returns its exit code, 0 when every check held.
int InChild(bool close_streams, int (*check)()) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (close_streams)
      for (int fd = 0; fd <= 2; ++fd) ::close(fd);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(StandardStreams, ClosedOnesKeepTheirNumbersAndFailAsClosedOnesDo) {
  // Each failed check sets one bit of the child's exit code.
  const int failed = InChild(true, [] {
    platform::PrepareStandardStreams();
    int bits = 0;
    const int next = ::open("/dev/null", O_RDONLY);
    if (next < 3) bits |= 1;  // a new file does not take a standard number
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) != -1 || errno != EBADF) bits |= 2;
    if (::write(STDOUT_FILENO, "x", 1) != -1 || errno != EBADF) bits |= 4;
    if (::write(STDERR_FILENO, "x", 1) != -1 || errno != EBADF) bits |= 8;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) < 0 || (input.revents & POLLIN) != 0) bits |= 16;  // no byte seems to wait
    struct sigaction pipe_action {};
    if (::sigaction(SIGPIPE, nullptr, &pipe_action) != 0 || pipe_action.sa_handler != SIG_IGN) bits |= 32;
    return bits;
  });
  EXPECT_EQ(failed, 0);
}

TEST(StandardStreams, OpenOnesAreLeftAsTheyAre) {
  const int failed = InChild(false, [] {
    struct stat before[3], after[3];
    for (int fd = 0; fd <= 2; ++fd)
      if (::fstat(fd, &before[fd]) != 0) return 64;  // the test runner's own streams
    platform::PrepareStandardStreams();
    int bits = 0;
    for (int fd = 0; fd <= 2; ++fd)
      if (::fstat(fd, &after[fd]) != 0 || after[fd].st_ino != before[fd].st_ino || after[fd].st_dev != before[fd].st_dev)
        bits |= 1 << fd;
    return bits;
  });
  EXPECT_EQ(failed, 0);
}
