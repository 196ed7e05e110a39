// The GIF writer where giflib is missing (Windows, the browser build): the
// GIF89a blocks written by hand and the pixels by a variable-width LZW
// encoder (codes of up to 12 bits, a clear code when the table is full), as
// the GIF89a format defines them.
#include "display/gif_writer.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace display {
namespace {

constexpr int kMaxCodes = 4096;

void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Codes packed least significant bit first, in sub-blocks of up to 255 bytes.
class CodeOutput {
 public:
  explicit CodeOutput(std::vector<uint8_t>& out) : out_(out) {}
  void Put(int code, int width) {
    bits_ |= static_cast<uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    if (count_ > 0) Byte(static_cast<uint8_t>(bits_ & 0xFF));
    Flush();
    out_.push_back(0);  // the block terminator
  }

 private:
  void Byte(uint8_t byte) {
    block_.push_back(byte);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    if (block_.empty()) return;
    out_.push_back(static_cast<uint8_t>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  std::vector<uint8_t>& out_;
  std::vector<uint8_t> block_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

// The string table: (prefix code, next index) -> code, open addressing.
class Table {
 public:
  Table() { Clear(); }
  void Clear() { std::fill(keys_.begin(), keys_.end(), -1); }
  // The slot of key: where it is, or the empty slot where it goes.
  size_t Slot(int32_t key) const {
    size_t slot = (static_cast<uint32_t>(key) * 2654435761u) >> (32 - kBits);
    while (keys_[slot] != -1 && keys_[slot] != key) slot = (slot + 1) & (kSize - 1);
    return slot;
  }
  [[nodiscard]] int Code(size_t slot, int32_t key) const { return keys_[slot] == key ? codes_[slot] : -1; }
  void Put(size_t slot, int32_t key, int code) {
    keys_[slot] = key;
    codes_[slot] = static_cast<int16_t>(code);
  }

 private:
  static constexpr int kBits = 13;
  static constexpr size_t kSize = size_t{1} << kBits;  // twice the codes, so probes stay short
  std::array<int32_t, kSize> keys_{};
  std::array<int16_t, kSize> codes_{};
};

void compress(std::vector<uint8_t>& out, std::span<const uint8_t> indices, int minimum) {
  out.push_back(static_cast<uint8_t>(minimum));
  const int clear = 1 << minimum;
  const int end = clear + 1;
  CodeOutput codes(out);
  auto table = std::make_unique<Table>();
  int width = minimum + 1;
  int next = end + 1;
  // The decoder adds its entry one code later than the encoder, so it widens
  // its codes when the encoder's next code is one past the width's range.
  const auto put = [&](int code) {
    while (next > (1 << width) && width < 12) ++width;
    codes.Put(code, width);
  };
  put(clear);
  if (indices.empty()) {
    put(end);
    codes.Finish();
    return;
  }
  int current = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const int32_t key = (current << 8) | indices[i];
    const size_t slot = table->Slot(key);
    const int found = table->Code(slot, key);
    if (found >= 0) {
      current = found;
      continue;
    }
    put(current);
    if (next < kMaxCodes) {
      table->Put(slot, key, next++);
    } else {
      put(clear);
      table->Clear();
      width = minimum + 1;
      next = end + 1;
    }
    current = indices[i];
  }
  put(current);
  put(end);
  codes.Finish();
}

}  // namespace

struct GifWriter::State {
  std::vector<uint8_t> bytes;
};

GifWriter::GifWriter(int width, int height) : state_(std::make_unique<State>()) {
  std::vector<uint8_t>& out = state_->bytes;
  for (const char c : std::string_view("GIF89a")) out.push_back(static_cast<uint8_t>(c));
  put16(out, width);
  put16(out, height);
  out.push_back(0x70);  // no global colour table, 8 bits of colour resolution
  out.push_back(0);     // background colour index
  out.push_back(0);     // no aspect ratio
}

GifWriter::~GifWriter() = default;

bool GifWriter::Add(const GifImage& image, std::string& error) {
  std::vector<uint8_t>& out = state_->bytes;
  const int bits = GifTableBits(image.colours.size());
  // The graphic control extension: do not dispose, the delay, no transparency.
  out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04});
  put16(out, image.delay);
  out.insert(out.end(), {0x00, 0x00});
  out.push_back(0x2C);
  put16(out, image.left);
  put16(out, image.top);
  put16(out, image.width);
  put16(out, image.height);
  out.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));  // a local colour table of 2^bits
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    const uint32_t colour = i < image.colours.size() ? image.colours[i] : 0;
    out.insert(out.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                           static_cast<uint8_t>(colour)});
  }
  compress(out, image.indices, std::max(2, bits));
  error.clear();
  return true;
}

std::vector<uint8_t> GifWriter::Finish(std::string& error) {
  state_->bytes.push_back(0x3B);
  error.clear();
  return std::move(state_->bytes);
}

}  // namespace display
