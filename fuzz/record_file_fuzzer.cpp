// The libFuzzer target on the record file's parser (record_file.h): any
// bytes, cut into lines as a replay reads them. Checked, besides what the
// sanitizers watch:
//  - a line it refuses has a message to say why;
//  - a line it takes is written back (FormatRecordLine) as a line that it
//    takes again, saying the same, and written the same the second time;
//  - a header and a date line it takes are written back the same way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record_file.h"

namespace {

void fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "record file: %s: \"%.*s\"\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

void check_line(std::string_view text) {
  using namespace platform;
  RecordHeader header;
  LineType type = LineType::kNothing;
  RecordLine line;
  if (const std::optional<std::string> error = ParseRecordLine(text, type, line, header)) {
    if (error->empty()) fail("refused with no message", text);
    return;
  }
  if (type == LineType::kDate) {
    const std::string written = FormatRecordDate(header);
    RecordHeader again;
    if (ParseRecordLine(written, type, line, again) || FormatRecordDate(again) != written)
      fail("a date line is not read back as written", text);
    return;
  }
  if (type != LineType::kEvent) return;
  const std::string written = FormatRecordLine(line);
  RecordLine again;
  if (ParseRecordLine(written, type, again, header)) fail("a line written back is refused", text);
  if (type != LineType::kEvent || !(again == line)) fail("a line written back says something else", text);
  if (FormatRecordLine(again) != written) fail("a line is written differently the second time", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  bool first = true;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view text = bytes.substr(start, end - start);
    if (first) {
      platform::RecordHeader header;
      if (!platform::ParseRecordHeader(text, header)) {
        platform::RecordHeader again;
        if (platform::ParseRecordHeader(platform::FormatRecordHeader(header), again) ||
            again.virtual_clock != header.virtual_clock)
          fail("a header written back is not read the same", text);
      }
      first = false;
    }
    check_line(text);
    start = end + 1;
  }
  return 0;
}
