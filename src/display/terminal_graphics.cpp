/*
 * Turns a 5:6:5 screen into the escape sequences that draw it in a terminal, as a kitty PNG or a
 * sixel image, and reads the terminal's answers about which of these it takes. Both encoders
 * append to out and begin with a cursor move to the fit's first cell, because each image is placed
 * at the cursor. The sixel path maps each pixel to a palette index through a table made on first
 * use, then defines the same indices as colour registers, so PaletteColour has to undo what
 * NearestPaletteColour does. Apart from that table nothing is kept between calls.
 */
#include "display/terminal_graphics.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "png/png.h"
#include "png/rgb565.h"

namespace display {
namespace {

constexpr size_t kChunk = 4096;  // base64 bytes a chunk, as the protocol asks

// Three bytes make a 24-bit group, cut into four 6-bit digits from the top. A short last group of
// n bytes gives n + 1 digits and is filled with '=': the single byte 4Dh gives digits 19 and 16,
// so "TQ==".
std::string base64(const std::vector<uint8_t>& bytes) {
  constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t k = 0; k < bytes.size(); k += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - k);
    uint32_t group = uint32_t{bytes[k]} << 16;
    if (n > 1) group |= uint32_t{bytes[k + 1]} << 8;
    if (n > 2) group |= bytes[k + 2];
    for (size_t d = 0; d < 4; ++d) text += d <= n ? kDigits[group >> (18 - 6 * d) & 0x3F] : '=';
  }
  return text;
}

void append_number(std::string& out, int value) {
  std::array<char, 12> digits;
  // to_chars writes no terminator, so its end pointer bounds the text; 12 characters hold even
  // "-2147483648", so it cannot fail.
  out.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
}

// The length of the answer that bytes begins with: an APC (ESC _ ... ESC \),
// a DCS (ESC P ... ESC \) or a CSI (ESC [ ... final byte); 0 when there is
// none, or not whole yet.
size_t answer_length(std::string_view bytes, bool& string) {
  string = bytes.substr(0, 2) == "\x1b_" || bytes.substr(0, 2) == "\x1bP";
  if (string) {
    const size_t end = bytes.find("\x1b\\", 2);
    return end == std::string_view::npos ? 0 : end + 2;
  }
  if (bytes.substr(0, 2) != "\x1b[") return 0;
  // Parameter bytes such as digits, ';' and '?' (3Fh) lie below 40h, so the first byte from 40h to
  // 7Eh ends the sequence: "ESC [ ? 6 2 ; 4 c" gives 8.
  for (size_t k = 2; k < bytes.size(); ++k)
    if (bytes[k] >= 0x40 && bytes[k] <= 0x7E) return k + 1;
  return 0;
}

// Whether a whole DCS answer to XTGETTCAP says the terminal has the
// capability named in hex: "1+r", the name, then "=" and its value or the
// string's end ("0+r" answers that it has not).
bool capability_found(std::string_view sequence, std::string_view hex_name) {
  constexpr std::string_view kFound = "\x1bP1+r";
  if (!sequence.starts_with(kFound) || sequence.substr(kFound.size(), hex_name.size()) != hex_name) return false;
  // What follows the name must end it; otherwise a longer name that merely starts with hex_name
  // would count as found.
  const std::string_view rest = sequence.substr(kFound.size() + hex_name.size());
  return rest.starts_with('=') || rest == "\x1b\\";
}

void append_sixel_run(std::string& out, char sixel, int count) {
  // A repeat takes at least three bytes ("!4~"), so it is shorter than plain sixels only from a
  // count of 4.
  if (count > 3) {
    out += '!';
    append_number(out, count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// The palette index of every 5:6:5 word, made once.
const std::vector<uint8_t>& palette_of_words() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(65536);
    for (size_t word = 0; word < t.size(); ++word) t[word] = NearestPaletteColour(Rgb888(static_cast<uint16_t>(word)));
    return t;
  }();
  return table;
}

}  // namespace

// n must be at least 16: below that k wraps round and the index runs past kLevels. For 196, k is
// 180 and the levels are 5, 0, 0, so FF0000h; 244 is the grey 8 + 10 * 12 = 128.
uint32_t PaletteColour(uint8_t n) {
  constexpr uint32_t kLevels[] = {0, 95, 135, 175, 215, 255};
  if (n >= 232) {
    const uint32_t grey = 8 + 10 * (n - 232u);
    return grey << 16 | grey << 8 | grey;
  }
  const uint32_t k = n - 16u;
  return kLevels[k / 36] << 16 | kLevels[k / 6 % 6] << 8 | kLevels[k % 6];
}

void EncodeSixelFrame(std::span<const std::byte, graphics::kScreenBytes> screen, const TerminalFit& fit,
                      int cell_width, int cell_height, std::string& out) {
  const int width = fit.columns * cell_width, height = fit.rows * cell_height;
  if (width <= 0 || height <= 0) return;
  const std::vector<uint8_t>& palette = palette_of_words();
  std::vector<uint8_t> image(static_cast<size_t>(width) * static_cast<size_t>(height));
  bool used[256] = {};
  for (int j = 0; j < height; ++j) {
    // The centre stays on the screen: the last j gives 2 * height - 1 over 2 * height, so y is at
    // most kScreenHeight - 1.
    const int y = (2 * j + 1) * graphics::kScreenHeight / (2 * height);
    for (int i = 0; i < width; ++i) {
      const int x = (2 * i + 1) * graphics::kScreenWidth / (2 * width);
      uint16_t word;
      std::memcpy(&word, screen.data() + 2 * (static_cast<size_t>(y) * graphics::kScreenWidth + static_cast<size_t>(x)),
                  sizeof word);
      const uint8_t n = palette[word];
      image[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)] = n;
      used[n] = true;
    }
  }
  // The terminal counts rows and columns from 1, the fit from 0.
  out += "\x1b[";
  append_number(out, fit.top + 1);
  out += ';';
  append_number(out, fit.left + 1);
  out += "H\x1bPq\"1;1;";
  append_number(out, width);
  out += ';';
  append_number(out, height);
  for (int n = 0; n < 256; ++n) {
    if (!used[n]) continue;
    const uint32_t rgb = PaletteColour(static_cast<uint8_t>(n));
    out += '#';
    append_number(out, n);
    out += ";2";
    for (const int shift : {16, 8, 0}) {
      out += ';';
      // Adding 127 before the division rounds to nearest: level 135 gives 13627 / 255 = 53
      // percent, where plain division would give 52.
      append_number(out, static_cast<int>(((rgb >> shift & 0xFF) * 100 + 127) / 255));
    }
  }
  std::vector<char> row(static_cast<size_t>(width));
  // A sixel covers six rows, so the image goes out in bands of six; a height of 16 gives bands at
  // 0, 6 and 12, the last with four rows.
  for (int band = 0; band < height; band += 6) {
    bool in_band[256] = {};
    for (int j = band; j < std::min(band + 6, height); ++j)
      for (int i = 0; i < width; ++i) in_band[image[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)]] = true;
    // Each colour in the band gets its own pass over it. A pixel has one index, so the passes
    // never set the same pixel twice and together cover the band.
    for (int n = 0; n < 256; ++n) {
      if (!in_band[n]) continue;
      int last = -1;  // the last column with a sixel of n
      for (int i = 0; i < width; ++i) {
        int bits = 0;
        for (int k = 0; k < 6 && band + k < height; ++k)
          if (image[static_cast<size_t>(band + k) * static_cast<size_t>(width) + static_cast<size_t>(i)] == n) bits |= 1 << k;
        // Bit 0 is the top row, and 63 moves the six bits into '?' to '~': rows 0 and 2 set give
        // 63 + 5, 'D'.
        row[static_cast<size_t>(i)] = static_cast<char>(63 + bits);
        if (bits != 0) last = i;
      }
      out += '#';
      append_number(out, n);
      // Empty sixels after the last column of this colour are left out, since '$' goes back to the
      // left edge anyway.
      for (int i = 0; i <= last;) {
        int run = 1;
        while (i + run <= last && row[static_cast<size_t>(i + run)] == row[static_cast<size_t>(i)]) ++run;
        append_sixel_run(out, row[static_cast<size_t>(i)], run);
        i += run;
      }
      out += '$';
    }
    // '-' steps down a band, so it goes only between bands and not after the last.
    if (band + 6 < height) out += '-';
  }
  out += "\x1b\\";
}

// Takes whole answers one by one, advancing used past each, and stops at the first bytes that are
// not one. If complete is still false, the answer may be cut short: read again from the front once
// more bytes have come.
GraphicsAnswer ReadGraphicsAnswer(std::string_view bytes) {
  GraphicsAnswer answer;
  for (;;) {
    bool string = false;  // an APC or DCS string
    const size_t length = answer_length(bytes.substr(answer.used), string);
    if (length == 0) return answer;
    const std::string_view sequence = bytes.substr(answer.used, length);
    answer.used += length;
    if (string && sequence.starts_with("\x1b_Gi=31;") && sequence.find(";OK") != std::string_view::npos)
      answer.kitty = true;
    if (string && (capability_found(sequence, "524742") || capability_found(sequence, "5463"))) answer.true_colour = true;
    if (!string && sequence.substr(0, 3) == "\x1b[?" && sequence.back() == 'c') {
      answer.complete = true;
      // Drops "ESC [ ?" and the final 'c', which leaves "62;4" of "ESC [ ? 62;4c". Each field is
      // compared whole, so 14 or 42 does not pass for 4.
      std::string_view attributes = sequence.substr(3, sequence.size() - 4);
      while (!attributes.empty()) {
        const size_t end = std::min(attributes.find(';'), attributes.size());
        if (attributes.substr(0, end) == "4") answer.sixel = true;
        attributes.remove_prefix(std::min(end + 1, attributes.size()));
      }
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
    // Only the first chunk carries the picture's keys; later ones carry just m, which is 1 while
    // more follow. 10,000 digits go as 4096, 4096 and 1808 with m 1, 1, 0. As 4096 is a multiple
    // of 4, no base64 group is split.
    if (at == 0) {
      out += "a=T,f=100,i=1,q=2,C=1,c=";
      append_number(out, fit.columns);
      out += ",r=";
      append_number(out, fit.rows);
      out += ',';
    }
    out += at + kChunk < data.size() ? "m=1;" : "m=0;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
}

}  // namespace display
