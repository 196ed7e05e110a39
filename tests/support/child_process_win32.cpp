// RunProcess on Windows: CreateProcessW with pipes for the three standard
// streams, a thread that writes the input and one that reads each output.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "child_process.h"

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

// Windows compares environment names without regard to case.
struct NoCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return ::_wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// The test's environment with the options' changes, as CreateProcessW takes
// it: NAME=value strings, sorted, each ended by a NUL, and a NUL at the end.
std::wstring environment_block(const ProcessOptions& options) {
  std::map<std::wstring, std::wstring, NoCase> variables;
  wchar_t* const block = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    const size_t equals = text.find(L'=', 1);  // names such as =C: begin with one
    if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  ::FreeEnvironmentStringsW(block);
  for (const std::string& name : options.unset) variables.erase(wide(name));
  for (const auto& [name, value] : options.env) variables[wide(name)] = wide(value);
  std::wstring result;
  for (const auto& [name, value] : variables) result += name + L"=" + value + L'\0';
  return result + L'\0';
}

// The program as the first word of a command line, quoted.
std::wstring command_line(const std::string& program) { return L"\"" + wide(program) + L"\""; }

// A pipe whose child end is inherited and whose parent end is not.
bool make_pipe(HANDLE& parent, HANDLE& child, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (::CreatePipe(&read_end, &write_end, &inherit, 0) == 0) return false;
  parent = child_reads ? write_end : read_end;
  child = child_reads ? read_end : write_end;
  ::SetHandleInformation(parent, HANDLE_FLAG_INHERIT, 0);
  return true;
}

void read_all(HANDLE from, std::string& into) {
  if (from == nullptr) return;
  char block[4096];
  DWORD got = 0;
  while (::ReadFile(from, block, sizeof block, &got, nullptr) != 0 && got > 0) into.append(block, got);
  ::CloseHandle(from);
}

// Writes all of text, stopping early when the child stops reading.
void write_all(HANDLE to, std::string text) {
  std::string_view left = text;
  DWORD put = 0;
  while (!left.empty() && ::WriteFile(to, left.data(), static_cast<DWORD>(left.size()), &put, nullptr) != 0)
    left.remove_prefix(put);
  ::CloseHandle(to);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options) {
  ProcessResult result;
  HANDLE in = nullptr, out = nullptr, err = nullptr;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  if (!make_pipe(in, startup.hStdInput, true) || !make_pipe(out, startup.hStdOutput, false) ||
      !make_pipe(err, startup.hStdError, false))
    return result;
  if (options.unreadable_input) {
    // The child gets the writing end, which can never be read from.
    std::swap(in, startup.hStdInput);
    ::SetHandleInformation(startup.hStdInput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    ::SetHandleInformation(in, HANDLE_FLAG_INHERIT, 0);
  }
  if (options.output_reader_gone) {
    ::CloseHandle(out);
    out = nullptr;
  }
  std::wstring command = command_line(program);
  std::wstring environment = environment_block(options);
  const std::wstring directory = wide(options.directory);
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                        environment.data(), directory.empty() ? nullptr : directory.c_str(), &startup,
                                        &process) != 0;
  const DWORD create_error = started ? 0 : ::GetLastError();
  ::CloseHandle(startup.hStdInput);
  ::CloseHandle(startup.hStdOutput);
  ::CloseHandle(startup.hStdError);
  std::thread writer(write_all, in, options.unreadable_input ? std::string() : options.input);
  std::thread out_reader(read_all, out, std::ref(result.out));
  std::thread err_reader(read_all, err, std::ref(result.err));
  // Wine's process creation has been seen to fail now and then: say why.
  if (!started) result.err = "CreateProcessW failed with error " + std::to_string(create_error) + "\n";
  if (started) {
    // The guard only keeps a hanging program from hanging the test.
    if (::WaitForSingleObject(process.hProcess, 600'000) == WAIT_TIMEOUT) ::TerminateProcess(process.hProcess, 124);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    result.exit_code = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  writer.join();
  out_reader.join();
  err_reader.join();
  return result;
}
