// The block of standard input that lines and keys are both read from.
#include "platform/standard_input_block.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

constexpr size_t kBlockBytes = 16384;

// Bytes read from standard input and not yet taken: block[next, filled).
std::array<char, kBlockBytes> block;
size_t next = 0;
size_t filled = 0;
bool given_to_display = false;

}  // namespace

ReadResult ReadStandardInput() {
  // What is left moves to the front, so the new bytes follow it.
  if (next > 0) {
    std::memmove(block.data(), block.data() + next, filled - next);
    filled -= next;
    next = 0;
  }
  if (filled == block.size()) return ReadResult::kBytes;
  size_t got = 0;
  const ReadResult result = ReadStandardInputInto(block.data() + filled, block.size() - filled, got);
  filled += got;
  return result;
}

std::string_view BufferedStandardInput() { return {block.data() + next, filled - next}; }

void TakeStandardInput(size_t count) { next += std::min(count, filled - next); }

void GiveStandardInputToDisplay(bool given) { given_to_display = given; }

bool StandardInputGivenToDisplay() { return given_to_display; }

}  // namespace platform
