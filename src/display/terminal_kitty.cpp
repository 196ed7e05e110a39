/*
 * Draws a 5:6:5 screen as a kitty graphics picture and reads the terminal's answer on whether it
 * takes that protocol. The encoder makes a PNG of the screen, turns it into base64 and appends it
 * in chunks after a cursor move to the fit's first cell. The reader steps over whole answers until
 * the device attributes come. No state is kept between calls.
 */
#include "display/terminal_kitty.h"

#include <array>
#include <charconv>
#include <vector>

#include "png/png.h"

namespace display {
namespace {

constexpr size_t kChunk = 4096;  // base64 bytes a chunk, as the protocol asks

std::string base64(const std::vector<uint8_t>& bytes) {
  constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t k = 0; k < bytes.size(); k += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - k);
    uint32_t group = uint32_t{bytes[k]} << 16;
    if (n > 1) group |= uint32_t{bytes[k + 1]} << 8;
    if (n > 2) group |= bytes[k + 2];
    // n bytes fill n + 1 digits and the rest is '=': 4Dh 61h gives digits 19, 22 and 4, so "TWE=".
    for (size_t d = 0; d < 4; ++d) text += d <= n ? kDigits[group >> (18 - 6 * d) & 0x3F] : '=';
  }
  return text;
}

void append_number(std::string& out, int value) {
  std::array<char, 12> digits;
  out.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
}

// The length of the answer that bytes begins with: an APC (ESC _ ... ESC \)
// or a CSI (ESC [ ... final byte); 0 when there is none, or not whole yet.
size_t answer_length(std::string_view bytes, bool& apc) {
  apc = bytes.substr(0, 2) == "\x1b_";
  if (apc) {
    const size_t end = bytes.find("\x1b\\", 2);
    // A string without its end yet gives 0, so the caller leaves it unused until the rest has
    // come.
    return end == std::string_view::npos ? 0 : end + 2;
  }
  if (bytes.substr(0, 2) != "\x1b[") return 0;
  for (size_t k = 2; k < bytes.size(); ++k)
    if (bytes[k] >= 0x40 && bytes[k] <= 0x7E) return k + 1;
  return 0;
}

}  // namespace

// Other whole CSI answers are counted in used and otherwise ignored. Reading ends at the device
// attributes, so bytes behind them, such as typed keys, stay outside used.
KittyAnswer ReadKittyAnswer(std::string_view bytes) {
  KittyAnswer answer;
  for (;;) {
    bool apc = false;
    const size_t length = answer_length(bytes.substr(answer.used), apc);
    if (length == 0) return answer;
    const std::string_view sequence = bytes.substr(answer.used, length);
    answer.used += length;
    if (apc && sequence.starts_with("\x1b_Gi=31;") && sequence.find(";OK") != std::string_view::npos)
      answer.kitty = true;
    if (!apc && sequence.substr(0, 3) == "\x1b[?" && sequence.back() == 'c') {
      answer.complete = true;
      return answer;
    }
  }
}

void EncodeKittyFrame(std::span<const std::byte, graphics::kScreenBytes> screen, const TerminalFit& fit,
                      std::string& out) {
  const std::string data = base64(png::Encode(png::ScreenPicture(screen)));
  out += "\x1b[";
  append_number(out, fit.top + 1);
  out += ';';
  append_number(out, fit.left + 1);
  out += 'H';
  for (size_t at = 0; at < data.size(); at += kChunk) {
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=100,i=1,q=2,C=1,c=";
      append_number(out, fit.columns);
      out += ",r=";
      append_number(out, fit.rows);
      out += ',';
    }
    // The test is strict, so data that ends exactly at a chunk's end marks that chunk as last:
    // 8192 digits give two chunks, m 1 then 0.
    out += at + kChunk < data.size() ? "m=1;" : "m=0;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
}

}  // namespace display
