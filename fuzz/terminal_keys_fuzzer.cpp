// The libFuzzer target on the terminal's key decoder (DecodeTerminalKey):
// the bytes a terminal or a pipe may send, decoded the way standard input is
// read. Each input is split in two: the first bytes choose where the rest is
// cut into the pieces that arrive one read at a time, the rest is what
// arrives. Checked, besides what the sanitizers watch:
//  - a call never takes more bytes than it was given, and a key always takes
//    at least one;
//  - at the end of input (complete) a call always takes a byte, so reading
//    can never stop on bytes it cannot get past;
//  - the keys are the same however the bytes are cut into reads.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_keys.h"

namespace {

using Keys = std::vector<platform::Key>;

void fail(const char* what) {
  std::fprintf(stderr, "terminal keys: %s\n", what);
  std::abort();
}

// Takes the keys at the front of pending: all of them when complete, else up
// to a sequence that needs more bytes to tell.
void take_keys(std::string& pending, bool complete, Keys& keys) {
  while (!pending.empty()) {
    size_t used = 0;
    const std::optional<platform::Key> key = platform::DecodeTerminalKey(pending, complete, used);
    if (used > pending.size()) fail("took more bytes than it was given");
    if (key && used == 0) fail("gave a key for no bytes");
    if (used == 0) {
      if (complete) fail("took nothing at the end of input");
      return;
    }
    if (key) keys.push_back(*key);
    pending.erase(0, used);
  }
}

// The keys of the reads in order, and at the end of input the rest. Then the
// decoder is left as it started: a byte that is no parameter ends any long
// sequence it was still skipping.
Keys decode(const std::vector<std::string_view>& reads) {
  Keys keys;
  std::string pending;
  for (const std::string_view read : reads) {
    pending.append(read);
    take_keys(pending, false, keys);
  }
  take_keys(pending, true, keys);
  size_t used = 0;
  (void)platform::DecodeTerminalKey("\x01", true, used);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::vector<uint8_t> cuts = provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegralInRange<size_t>(0, 16));
  const std::string bytes = provider.ConsumeRemainingBytesAsString();
  std::vector<std::string_view> reads;
  size_t at = 0;
  for (const uint8_t cut : cuts) {
    const size_t length = std::min<size_t>(cut, bytes.size() - at);
    reads.push_back(std::string_view(bytes).substr(at, length));
    at += length;
  }
  reads.push_back(std::string_view(bytes).substr(at));
  if (decode(reads) != decode({bytes})) fail("the keys depend on how the bytes were cut into reads");
  return 0;
}
