#include "child_process.h"

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <utility>

#include "robustness_child.h"

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options) {
  robustness::ChildOptions child_options;
  child_options.argv = {program};
  child_options.directory = options.directory;
  child_options.env = options.env;
  child_options.unset = options.unset;
  if (options.unreadable_input) child_options.in = robustness::Stream::Path("/dev/null", O_WRONLY);
  if (options.output_reader_gone) child_options.out = robustness::Stream::BrokenPipe();
  // A child that ends before it has read all its input must not end the test.
  ::signal(SIGPIPE, SIG_IGN);
  robustness::Child child(child_options);
  child.Type(options.input);
  // The guard only keeps a hanging program from hanging the test.
  const robustness::ChildResult ended = child.Wait(std::chrono::seconds(600));
  return {ended.status, ended.out, ended.err};
}
