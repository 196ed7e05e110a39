// The console and the program's end: lines read from standard input (or
// typed into the display), checked writes to standard output, the program's
// name, and the run-time error exit that stops it on a failed file or
// console operation, with one line on standard error and the error number
// as the exit code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace services {

// Call first thing in main. A program started with standard input, output or
// error closed would hand that descriptor number to the next file it opens,
// and the display's connection could then be read as typed keys or written
// with report lines: each closed one gets a stand-in that keeps the number
// taken, and a write to a closed pipe is reported instead of ending the
// program.
void PrepareStandardStreams();

// The longest line ReadLine returns: the rest of a longer line is read and
// skipped up to its end, so that an endless line costs no memory.
constexpr size_t kLineLimit = 65536;

// Reads one line from standard input, or typed into the display, whichever
// comes first, and returns it without its end; in the display, Backspace
// takes back the last character. A terminal gets its line editing and echo
// back for the line, if the keyboard had turned them off. A line ends at LF,
// CR LF or CR (Enter in the display); the end of standard input, or the
// display being closed, ends the last line and is no error. A failed read
// stops the program with run-time error 100.
std::string ReadLine();

// Checked writes to standard output, unbuffered, so that each one's outcome
// is known when it returns; a failed write stops the program with run-time
// error 101. WriteFixedPoint writes value with decimals digits after the
// point, the last one rounded half away from zero, no point for 0 decimals,
// a minus sign for a negative value and no padding.
void WriteStandardOutput(std::string_view text);
void WriteFixedPoint(long double value, int decimals);
void WriteLineEnd();

// Run-time error numbers, after the DOS error codes of the failed call.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;

// Reports "PROGRAM: run-time error CODE: CAUSE" on standard error and exits
// with CODE.
[[noreturn]] void RunTimeError(int code, std::string_view cause);

// Ends the program with code through std::exit, as the run-time error exit
// and a lost display do.
[[noreturn]] void ExitProgram(int code);

// The program's name, as reports and the window title show it.
void SetProgramName(std::string_view argv0);
[[nodiscard]] const std::string& ProgramName();

}  // namespace services
