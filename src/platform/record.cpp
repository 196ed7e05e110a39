// The seam of record and replay. A recording writes each line as it happens
// (and flushes it, so a program that crashes leaves its record). A replay
// reads the whole file first, so a bad file stops the program before it
// starts; then a strict replay walks the lines in order, and a virtual one
// keeps the machine's time itself and gives each input when it is due.
#include "platform/record.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/replay_inputs.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The largest record file a replay reads: a record of hours of input.
constexpr size_t kFileLimit = size_t{256} << 20;

// A parsed line with its place in the file, kept so that a divergence or the report at the exit
// can name it.
struct Line {
  RecordLine line;
  size_t number = 0;  // in the file, from 1
};

// What a replay works from. After load_replay the two lists stay as they are and only the
// positions and the time move, so references into the lists stay valid. A strict replay leaves
// stdin_lines empty, since misplaced refuses such lines there.
struct Replay {
  std::string name;
  RecordHeader header;
  std::vector<Line> lines;        // strict: all; virtual: the inputs
  std::vector<Line> stdin_lines;  // virtual: the pieces of standard input
  size_t next = 0;
  size_t next_stdin = 0;
  size_t stdin_taken = 0;  // bytes of stdin_lines[next_stdin] already read
  size_t last_line = 0;    // the file's number of lines
  int64_t now = 0;         // the machine's time, microseconds
  double speed = -1;       // 0: as fast as it goes; below 0: as the display decides
  Clock::time_point host_start;
};

struct Recorder {
  std::string name;
  std::FILE* file = nullptr;
  RecordHeader header;
};

RecordMode mode = RecordMode::kOff;
Replay replay;
Recorder recorder;
// How many open InputGates are alive. Above 0, a further gate belongs to an input already let in,
// so it opens without a line of its own.
int gate_depth = 0;
// True while give hands a recorded input to the program. In a replay this is what opens an
// outermost gate, so an input from the host finds it closed.
bool giving = false;

[[noreturn]] void file_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), message.c_str());
  std::fflush(stderr);
  ExitProgram(kRecordFileError);
}

// Microseconds since MachineOrigin, the zero point of the times in a record; at() turns such a
// number back into a time point.
int64_t host_micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - MachineOrigin()).count();
}

Clock::time_point at(int64_t micros) { return MachineOrigin() + std::chrono::microseconds(micros); }

void write(const std::string& text) {
  if (std::fputs(text.c_str(), recorder.file) < 0 || std::fputc('\n', recorder.file) < 0 ||
      std::fflush(recorder.file) != 0)
    file_error("cannot write the record " + recorder.name + ": " + std::strerror(errno));
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int m, int d) {
  // The year is counted from March, so that the leap day comes last and one formula gives the days
  // before each month. 1970-01-01 counts as year 1969: era 4, yoe 369, doy 306, doe 135080, and 4
  // * 146097 + 135080 - 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  // Division rounds toward zero, so a negative year is moved down by 399 first to reach the era
  // below it: year -1 gives -400 / 400 = -1, and yoe is 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::tm civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The leap days are taken out before the division by 365. For day 0, doe 135080 gives (135080 -
  // 92 + 3 - 0) / 365 = 369; doy 306 and mp 10 then lead to 1 January, and the year goes up by one
  // to 1970.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  std::tm t{};
  t.tm_year = static_cast<int>(y - 1900);
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_yday = static_cast<int>(z - 719468 - days_from_civil(y, 1, 1));
  // The remainder can be as low as -6 for days before 1970; adding 11 keeps the sum positive and
  // gives day 0 the weekday 11 % 7 = 4.
  t.tm_wday = static_cast<int>(((z - 719468) % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  return t;
}

void start_recording(std::string_view name) {
  recorder.name = std::string(name);
  recorder.file = std::fopen(recorder.name.c_str(), "w");
  if (recorder.file == nullptr) file_error("cannot write the record " + recorder.name + ": " + std::strerror(errno));
  const LocalTime now = HostLocalTime();
  recorder.header.year = now.local.tm_year + 1900;
  recorder.header.month = now.local.tm_mon + 1;
  recorder.header.day = now.local.tm_mday;
  recorder.header.hour = now.local.tm_hour;
  recorder.header.minute = now.local.tm_min;
  // A leap second (tm_sec 60) is written as 59.
  recorder.header.second = std::min(now.local.tm_sec, 59);
  recorder.header.microsecond = static_cast<int>(now.nanoseconds / 1000);
  write(FormatRecordHeader(recorder.header));
  write("# Written by " + ProgramName() + " under RASTER_RECORD; replay it with RASTER_REPLAY=" + recorder.name +
        " (docs/record-replay.md).");
  write(FormatRecordDate(recorder.header));
}

std::string read_whole(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) file_error("cannot read the record " + name + ": " + std::strerror(errno));
  std::string text;
  char block[65536];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    text.append(block, got);
    // Checked after each block, so the text grows at most one block past the limit, however long
    // the file is.
    if (text.size() > kFileLimit) {
      std::fclose(file);
      file_error(name + ": the record is larger than " + std::to_string(kFileLimit >> 20) + " MiB");
    }
  }
  // The error flag has to be read before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) file_error("cannot read the record " + name + ": " + std::strerror(errno));
  return text;
}

// Whether a line of this kind belongs in a file with this clock.
std::optional<std::string> misplaced(const RecordLine& line, bool virtual_clock) {
  // True for what only a strict replay can answer from its lines: a clock read, or another kind
  // that is neither an input nor a piece of standard input.
  const bool host_read = IsClockRead(line.kind) || (!IsInput(line.kind) && line.kind != RecordKind::kStdin);
  if (virtual_clock && host_read)
    return "a virtual record keeps no reads (\"" + std::string(KindWord(line.kind)) +
           "\"); only inputs and \"stdin\" lines";
  if (!virtual_clock && line.kind == RecordKind::kStdin)
    return "\"stdin\" lines belong in a virtual record; a recorded one has \"read\" lines";
  return std::nullopt;
}

void load_replay(std::string_view name) {
  replay.name = std::string(name);
  const std::string text = read_whole(replay.name);
  size_t start = 0;
  size_t number = 0;
  bool header_seen = false;
  int64_t last_time = 0;
  while (start < text.size()) {
    ++number;
    // The last line may lack its newline: end is then the text's size, and start = end + 1 ends
    // the loop. A newline at the very end of the file adds no empty line.
    size_t end = text.find('\n', start);
    const bool ended = end != std::string::npos;
    if (!ended) end = text.size();
    const std::string_view row(text.data() + start, end - start);
    start = end + 1;
    // file_error exits the program, so no check below goes on with a line that failed.
    const auto fail = [&](const std::string& what) {
      file_error(replay.name + ":" + std::to_string(number) + ": " + what +
                 (ended ? "" : " (the file ends within this line: is it cut short?)"));
    };
    if (row.find('\0') != std::string_view::npos) fail("the line holds a NUL byte: this is not a text file");
    // The first line has to be the header, because the later lines are checked against its kind of
    // clock.
    if (!header_seen) {
      if (auto error = ParseRecordHeader(row, replay.header)) fail(*error);
      header_seen = true;
      continue;
    }
    LineType type = LineType::kNothing;
    RecordLine line;
    if (auto error = ParseRecordLine(row, type, line, replay.header)) fail(*error);
    if (type != LineType::kEvent) continue;
    if (auto error = misplaced(line, replay.header.virtual_clock)) fail(*error);
    // Equal times are allowed, going back is not. The order is checked across both lists before
    // they are split; GiveReplayedInputs and due_stdin look only at the next entry of their list
    // and rely on it.
    if (line.time < last_time)
      fail("the time " + std::to_string(line.time) + " is before the line above's, " + std::to_string(last_time));
    last_time = line.time;
    auto& into = line.kind == RecordKind::kStdin ? replay.stdin_lines : replay.lines;
    into.push_back({std::move(line), number});
  }
  // Only a file without a single byte gets here, as a first line that is no header has already
  // failed above.
  if (!header_seen) file_error(replay.name + ":1: the file is empty; a record starts with \"raster-record 1\"");
  replay.last_line = number;
}

void read_speed() {
  const std::optional<std::string_view> speed = Setting("RASTER_REPLAY_SPEED");
  if (!speed) return;
  if (*speed == "max") {
    // With 0, pace returns at once and never holds the replay back.
    replay.speed = 0;
    return;
  }
  char* end = nullptr;
  const std::string text(*speed);
  const double factor = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "2x" is refused. The range test is
  // negated so that NaN, for which both comparisons are false, is refused too.
  if (end != text.c_str() + text.size() || !(factor > 0 && factor <= 1e6))
    file_error("RASTER_REPLAY_SPEED=" + text + ": a factor above 0 (2 is twice as fast), or max");
  replay.speed = factor;
}

// At the exit: the record closed, or what a replay left said.
void finish() {
  if (mode == RecordMode::kRecord && recorder.file != nullptr) {
    std::fclose(recorder.file);
    recorder.file = nullptr;
  }
  if (mode != RecordMode::kReplay) return;
  // Inputs after the last read came as the program ended (its display
  // closing): nothing could see them. A read left is another matter.
  const auto left = std::find_if(replay.lines.begin() + static_cast<std::ptrdiff_t>(replay.next), replay.lines.end(),
                                 [](const Line& line) { return !IsInput(line.line.kind); });
  // This is a message only; the program's exit code stays as it is.
  if (left != replay.lines.end())
    std::fprintf(stderr, "%s: the program ended at line %zu of the replay of %s, before %zu of its reads\n",
                 ProgramName().c_str(), left->number, replay.name.c_str(),
                 static_cast<size_t>(std::count_if(left, replay.lines.end(),
                                                   [](const Line& line) { return !IsInput(line.line.kind); })));
}

void start() {
  const std::optional<std::string_view> record = Setting("RASTER_RECORD");
  const std::optional<std::string_view> replay_name = Setting("RASTER_REPLAY");
  if (record && replay_name) file_error("RASTER_RECORD and RASTER_REPLAY are both set; a run does one or the other");
  if (record) {
    mode = RecordMode::kRecord;  // first: the header's writes ask for the mode
    start_recording(*record);
  } else if (replay_name) {
    // The mode is still off while the file is loaded, so a bad file exits without the exit
    // functions seeing a replay.
    load_replay(*replay_name);
    read_speed();
    // Taken after the loading, so that the time spent reading the file does not count against the
    // pace.
    replay.host_start = Clock::now();
    mode = replay.header.virtual_clock ? RecordMode::kReplayVirtual : RecordMode::kReplay;
  }
  // Registered last: a file_error during the start exits without running finish.
  if (mode != RecordMode::kOff) std::atexit(finish);
}

std::string line_text(const Line& line) { return FormatRecordLine(line.line); }

// The place a replay stopped at, and what the program asked for there.
[[noreturn]] void diverge(const std::string& asked) {
  std::string where;
  if (replay.next < replay.lines.size()) {
    const Line& line = replay.lines[replay.next];
    where = "at line " + std::to_string(line.number) + ": the program asked for " + asked + ", where the record has \"" +
            line_text(line) + "\" (" + std::string(KindMeaning(line.line.kind)) + ")";
  } else {
    where = "after its last line (" + std::to_string(replay.last_line) + "): the program asked for " + asked +
            ", and the record has nothing more";
  }
  std::fprintf(stderr, "%s: the replay of %s diverged %s\n", ProgramName().c_str(), replay.name.c_str(),
               where.c_str());
  replay.next = replay.lines.size();  // the exit's own report of lines left would repeat this
  std::fflush(stderr);
  ExitProgram(kReplayDiverged);
}

std::string asked_for(RecordKind kind) {
  return std::string(KindMeaning(kind)) + " (\"" + std::string(KindWord(kind)) + "\")";
}

void give(const RecordLine& line) {
  giving = true;
  GiveRecordedInput(line);
  giving = false;
}

// Holds a replay back to the file's pace: the host's clock at the replay's
// start plus the machine's time over the speed.
void pace() {
  if (replay.speed == 0) return;
  // Without a speed setting, a replay shown in a window keeps the record's own pace, and one that
  // is not runs without holding.
  const double speed = replay.speed > 0 ? replay.speed : ReplayShownInWindow() ? 1.0 : 0.0;
  if (speed == 0) return;
  // With now at 3,000,000 and a speed of 2, the hold lasts until 1.5 s after host_start. The
  // moment is worked out from the start and not from the last hold, so small delays do not add up.
  HoldReplayUntil(replay.host_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(
                                          static_cast<double>(replay.now) / speed)));
}

// A strict replay's next line, which must be a read of kind: the inputs
// before it are given first, as the recording had them by then.
const RecordLine& expect(RecordKind kind) {
  GiveReplayedInputs();
  // After the inputs are given, next is at a read or at the end; a read of another kind means that
  // the program no longer does what it did in the recording.
  if (replay.next >= replay.lines.size() || replay.lines[replay.next].line.kind != kind) diverge(asked_for(kind));
  const RecordLine& line = replay.lines[replay.next++].line;
  // Only clock reads move a strict replay's time; other answers and inputs leave it where it is.
  if (IsClockRead(kind) && line.time != replay.now) {
    replay.now = line.time;
    pace();
  }
  return line;
}

// The virtual replay's piece of standard input that is due, if any.
const Line* due_stdin() {
  if (replay.next_stdin >= replay.stdin_lines.size()) return nullptr;
  const Line& line = replay.stdin_lines[replay.next_stdin];
  return line.line.time <= replay.now ? &line : nullptr;
}

bool stdin_exhausted() { return replay.next_stdin >= replay.stdin_lines.size(); }

// The time is taken here, after the host has answered, so a line that follows a wait carries the
// moment the wait ended.
void record_answer(RecordKind kind, int32_t a, std::string bytes = {}) {
  write(FormatRecordLine({.time = host_micros(), .kind = kind, .a = a, .bytes = std::move(bytes)}));
}

}  // namespace

// The first call, whoever makes it, starts the recording or replay that the settings ask for. A
// call made while start() is still running gets the mode set so far and does not start again.
RecordMode CurrentRecordMode() {
  // A flag, not a static's initialiser: a bad file exits from start(), and
  // the exit functions may ask for the mode again.
  static bool started = false;
  if (!started) {
    started = true;
    start();
  }
  return mode;
}

Clock::time_point MachineOrigin() {
  // Fixed at the first call. A replay has an origin of its own, so only the distances from it
  // match the recording, not the time points.
  static const Clock::time_point origin = Clock::now();
  return origin;
}

Clock::time_point MachineNow(RecordKind kind) {
  switch (CurrentRecordMode()) {
    case RecordMode::kOff: return Clock::now();
    case RecordMode::kRecord: {
      // The program gets the time cut to whole microseconds, the same number that the line holds,
      // so that a replay can return the same distance from the origin.
      const int64_t now = host_micros();
      write(FormatRecordLine({.time = now, .kind = kind, .bytes = {}}));
      return at(now);
    }
    case RecordMode::kReplay: return at(expect(kind).time);
    case RecordMode::kReplayVirtual:
      // Each read takes a microsecond, so a loop that waits on the clock
      // without sleeping still sees it move.
      return at(++replay.now);
  }
  return Clock::now();
}

LocalTime MachineLocalTime() {
  if (CurrentRecordMode() == RecordMode::kOff) return HostLocalTime();
  // The date is the header's plus the time since the origin, in a recording too, so that the
  // program sees there what a replay will work out. A change of the host's clock during the run
  // does not show.
  const RecordHeader& h = CurrentRecordMode() == RecordMode::kRecord ? recorder.header : replay.header;
  const int64_t since = std::chrono::duration_cast<std::chrono::microseconds>(MachineNow(RecordKind::kDate) - MachineOrigin()).count();
  constexpr int64_t kDay = 86'400'000'000;
  // Whole days carry over into the date: 23:59:59 plus 2 s is 86,401,000,000, which is one day and
  // 1,000,000 left, so 00:00:01 on the next day.
  const int64_t micros = (h.hour * 3600 + h.minute * 60 + h.second) * int64_t{1'000'000} + h.microsecond + since;
  LocalTime time;
  time.local = civil_from_days(days_from_civil(h.year, h.month, h.day) + micros / kDay);
  const int64_t of_day = micros % kDay;
  time.local.tm_hour = static_cast<int>(of_day / 3'600'000'000);
  time.local.tm_min = static_cast<int>(of_day / 60'000'000 % 60);
  time.local.tm_sec = static_cast<int>(of_day / 1'000'000 % 60);
  time.local.tm_isdst = 0;
  time.nanoseconds = of_day % 1'000'000 * 1000;
  return time;
}

// In a replay the host's answer is ignored: a strict one takes it from the record, a virtual one
// from the inputs left.
bool HostAnswer(RecordKind kind, bool host_answer) {
  switch (CurrentRecordMode()) {
    case RecordMode::kOff: return host_answer;
    case RecordMode::kRecord: record_answer(kind, host_answer ? 1 : 0); return host_answer;
    case RecordMode::kReplay: return expect(kind).a != 0;
    case RecordMode::kReplayVirtual:
      // Events can come while the file has inputs left to give.
      return replay.next < replay.lines.size();
  }
  return host_answer;
}

bool Recording() { return CurrentRecordMode() == RecordMode::kRecord; }

InputGate::InputGate(RecordKind kind, int32_t a, int32_t b, int32_t c, std::string_view note) {
  const RecordMode now = CurrentRecordMode();
  if (gate_depth > 0 || now == RecordMode::kOff) {
    open_ = true;
  } else if (now == RecordMode::kRecord) {
    // Only the outermost gate writes a line, so an input that sets off others inside its gate is
    // recorded once and, when replayed, sets them off again.
    std::string line = FormatRecordLine({.time = host_micros(), .kind = kind, .a = a, .b = b, .c = c, .bytes = {}});
    if (!note.empty()) line += "  # " + std::string(note);
    write(line);
    open_ = true;
  } else {
    open_ = giving;
  }
  // Only an open gate counts, and the destructor takes back just that, so a closed gate does not
  // let a nested one in.
  if (open_) ++gate_depth;
}

InputGate::~InputGate() {
  if (open_) --gate_depth;
}

void GiveReplayedInputs() {
  const RecordMode now = CurrentRecordMode();
  if (now != RecordMode::kReplay && now != RecordMode::kReplayVirtual) return;
  while (replay.next < replay.lines.size()) {
    const RecordLine& line = replay.lines[replay.next].line;
    // A strict replay gives the inputs up to the next read whatever their times, since their place
    // among the reads decides; a virtual one stops at the first that is not due yet.
    if (!IsInput(line.kind) || (now == RecordMode::kReplayVirtual && line.time > replay.now)) return;
    // Moved on before the input is given, so that a read made while the program handles it looks
    // at the following line and does not give this one again.
    ++replay.next;
    give(line);
  }
}

// The earlier of the next line and, if asked for, the next piece of standard input; empty when
// neither is left. A piece already read in part still counts.
std::optional<int64_t> NextReplayedTime(bool with_standard_input) {
  std::optional<int64_t> next;
  if (replay.next < replay.lines.size()) next = replay.lines[replay.next].line.time;
  if (with_standard_input && !stdin_exhausted()) {
    const int64_t piece = replay.stdin_lines[replay.next_stdin].line.time;
    next = next ? std::min(*next, piece) : piece;
  }
  return next;
}

int64_t ReplayTime() { return replay.now; }

void SetReplayTime(int64_t micros) {
  // The machine's time never goes back; a moment already passed changes nothing and does not hold
  // the replay.
  if (micros <= replay.now) return;
  replay.now = micros;
  pace();
}

// The end counts as ready too, because a read there returns at once.
bool VirtualStandardInputReady() { return due_stdin() != nullptr || stdin_exhausted(); }

// Does not return: diverge ends the program.
void ReplayStarved(const std::string& asked) { diverge(asked); }



}  // namespace platform

namespace platform {

bool StandardInputReady(int timeout_ms) {
  switch (CurrentRecordMode()) {
    case RecordMode::kOff: return HostStandardInputReady(timeout_ms);
    case RecordMode::kRecord: {
      const bool ready = HostStandardInputReady(timeout_ms);
      record_answer(RecordKind::kReady, ready ? 1 : 0);
      return ready;
    }
    case RecordMode::kReplay: return expect(RecordKind::kReady).a != 0;
    case RecordMode::kReplayVirtual: {
      if (VirtualStandardInputReady()) return true;
      const int64_t piece = replay.stdin_lines[replay.next_stdin].line.time;
      // The wait passes in the machine's time only. With now at 5,000 and a timeout of 10 ms, a
      // piece at 12,000 moves the time there and is ready; one at 20,000 moves it to 15,000 and
      // the wait fails. A negative timeout waits for the piece however late it is.
      if (timeout_ms < 0 || piece <= replay.now + int64_t{timeout_ms} * 1000) {
        SetReplayTime(piece);
        return true;
      }
      SetReplayTime(replay.now + int64_t{timeout_ms} * 1000);
      return false;
    }
  }
  return false;
}

ReadResult ReadStandardInputInto(char* room, size_t size, size_t& got) {
  got = 0;
  switch (CurrentRecordMode()) {
    case RecordMode::kOff: return HostReadStandardInputInto(room, size, got);
    case RecordMode::kRecord: {
      const ReadResult result = HostReadStandardInputInto(room, size, got);
      // The result is kept as the enum's number and cast back in a strict replay, so renumbering
      // ReadResult would change what existing records mean. WaitingAnswer is kept in the same way.
      record_answer(RecordKind::kRead, static_cast<int32_t>(result), std::string(room, got));
      return result;
    }
    case RecordMode::kReplay: {
      const RecordLine& read = expect(RecordKind::kRead);
      // The recorded bytes must fit the room now offered, or the copy would run past it. expect
      // has already moved on, so next is set back for diverge to name this line.
      if (read.bytes.size() > size) {
        --replay.next;
        diverge("a read of at most " + std::to_string(size) + " bytes of standard input");
      }
      std::memcpy(room, read.bytes.data(), read.bytes.size());
      got = read.bytes.size();
      return static_cast<ReadResult>(read.a);
    }
    case RecordMode::kReplayVirtual: {
      if (stdin_exhausted()) return ReadResult::kEnd;
      // A read before the next piece is due blocks in the machine's time: the time jumps to the
      // piece.
      if (!VirtualStandardInputReady()) SetReplayTime(replay.stdin_lines[replay.next_stdin].line.time);
      const std::string& bytes = replay.stdin_lines[replay.next_stdin].line.bytes;
      // A piece larger than the room is handed out over several reads: 10 bytes with room for 4
      // come as 4, 4 and 2, and only the last moves on to the next piece.
      got = std::min(size, bytes.size() - replay.stdin_taken);
      std::memcpy(room, bytes.data() + replay.stdin_taken, got);
      replay.stdin_taken += got;
      if (replay.stdin_taken == bytes.size()) {
        ++replay.next_stdin;
        replay.stdin_taken = 0;
      }
      return ReadResult::kBytes;
    }
  }
  return ReadResult::kEnd;
}

std::optional<bool> StandardInputBytesWaiting(bool& ended) {
  ended = false;
  switch (CurrentRecordMode()) {
    case RecordMode::kOff: return HostStandardInputBytesWaiting(ended);
    case RecordMode::kRecord: {
      const std::optional<bool> waiting = HostStandardInputBytesWaiting(ended);
      // The optional and the flag become one number, with the end told apart from a plain no; the
      // strict replay below splits it up again.
      const WaitingAnswer answer = !waiting ? WaitingAnswer::kUnknown
                                   : *waiting ? WaitingAnswer::kYes
                                   : ended   ? WaitingAnswer::kEnd
                                             : WaitingAnswer::kNo;
      record_answer(RecordKind::kWaiting, static_cast<int32_t>(answer));
      return waiting;
    }
    case RecordMode::kReplay: {
      const auto answer = static_cast<WaitingAnswer>(expect(RecordKind::kWaiting).a);
      ended = answer == WaitingAnswer::kEnd;
      if (answer == WaitingAnswer::kUnknown) return std::nullopt;
      return answer == WaitingAnswer::kYes;
    }
    case RecordMode::kReplayVirtual:
      // With no piece left, ended is true and the answer is false; a piece that is not due yet
      // gives false for both.
      ended = stdin_exhausted();
      return due_stdin() != nullptr;
  }
  return std::nullopt;
}

LocalTime ReadLocalTime() { return MachineLocalTime(); }

}  // namespace platform
