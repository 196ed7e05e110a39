// Runs a program as a child process with a given folder, environment
// additions and standard input, and collects what it wrote and its exit code.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
  int exit_code = -1;  // the exit status, or 128 + signal number
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::string directory;                                    // current folder; empty keeps ours
  std::vector<std::pair<std::string, std::string>> env;     // set in the child
  std::vector<std::string> unset;                           // removed in the child
  std::string input;                                        // its standard input, then the end
  bool unreadable_input = false;    // instead: a standard input that every read fails on
  bool output_reader_gone = false;  // standard output a pipe whose reader is gone (out stays empty)
};

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options);

// The settings of a program run without a window that writes a snapshot
// screen.png when graphics mode ends.
[[nodiscard]] inline std::vector<std::pair<std::string, std::string>> HeadlessEnvironment() {
  return {{"RASTER_DISPLAY", "headless"}, {"RASTER_SNAPSHOT", "screen.png"}};
}

// A headless run in `folder`, with `input` on standard input.
inline ProcessOptions HeadlessRun(const std::filesystem::path& folder, std::string input) {
  ProcessOptions options;
  options.directory = folder.string();
  options.env = HeadlessEnvironment();
  options.input = std::move(input);
  return options;
}
