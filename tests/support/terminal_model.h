// A small model of a terminal for the tests: the grid of cells that the
// escape bytes of the terminal picture leave, each cell's foreground and
// background and the character it holds (the upper half block, a space, or
// text). It knows only what a picture sends (cursor moves, colours, the
// erase, printable characters in UTF-8, the private modes set and reset
// around them, which it ignores) and what tmux's capture of a pane adds (a line feed after
// each row, SGR 39 and 49), and reports anything else as not understood.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ModelCell {
  static constexpr uint32_t kDefault = 0xFF000000;  // the terminal's own colour
  uint32_t foreground = kDefault, background = kDefault;
  bool block = false;           // U+2580
  char32_t character = U' ';  // what the cell shows
  // The colours of the cell's top and bottom halves.
  [[nodiscard]] uint32_t Top() const { return block ? foreground : background; }
  [[nodiscard]] uint32_t Bottom() const { return background; }
};

class TerminalModel {
 public:
  TerminalModel(int columns, int rows) : columns_(columns), rows_(rows), cells_(Size()) {}

  // Applies bytes; false with the reason in error at the first byte it does
  // not understand. Palette colours are kept as their index.
  bool Apply(std::string_view bytes, std::string& error) {
    size_t k = 0;
    while (k < bytes.size()) {
      const auto lead = static_cast<unsigned char>(bytes[k]);
      if (lead >= 0xC0 && lead < 0xF0) {  // two or three bytes of UTF-8
        const size_t length = lead >= 0xE0 ? 3 : 2;
        if (k + length > bytes.size()) return Fail(error, "a cut character", k);
        char32_t c = lead & (length == 3 ? 0x0F : 0x1F);
        for (size_t m = 1; m < length; ++m) c = c << 6 | (static_cast<unsigned char>(bytes[k + m]) & 0x3F);
        Put(c);
        k += length;
      } else if (lead >= 0x20 && lead < 0x7F && lead != 0x1B) {
        Put(static_cast<char32_t>(lead));
        ++k;
      } else if (bytes[k] == '\n') {  // as a capture of the screen ends each row
        ++row_;
        column_ = 0;
        ++k;
      } else if (bytes.substr(k, 2) == "\x1b[") {
        const size_t end = bytes.find_first_of("HmJhl", k + 2);
        if (end == std::string_view::npos) return Fail(error, "an unended sequence", k);
        if (!Sequence(bytes.substr(k + 2, end - k - 2), bytes[end])) return Fail(error, "a sequence", k);
        k = end + 1;
      } else {
        return Fail(error, "a byte", k);
      }
    }
    return true;
  }

  [[nodiscard]] const ModelCell& At(int column, int row) const {
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
  }
  [[nodiscard]] int CharactersWritten() const { return written_; }

 private:
  [[nodiscard]] size_t Size() const { return static_cast<size_t>(columns_) * static_cast<size_t>(rows_); }

  static bool Fail(std::string& error, const char* what, size_t at) {
    error = std::string("not understood: ") + what + " at byte " + std::to_string(at);
    return false;
  }

  static std::vector<uint32_t> Numbers(std::string_view text) {
    std::vector<uint32_t> numbers{0};
    for (char c : text) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + static_cast<uint32_t>(c - '0');
      }
    }
    return numbers;
  }

  bool Sequence(std::string_view parameters, char final_byte) {
    // The private modes (alternate screen, cursor, mouse) show no cells.
    if (final_byte == 'h' || final_byte == 'l') return !parameters.empty() && parameters[0] == '?';
    const std::vector<uint32_t> n = Numbers(parameters);
    if (final_byte == 'H') {
      if (n.size() != 2 || n[0] < 1 || n[1] < 1) return false;
      row_ = static_cast<int>(n[0]) - 1;
      column_ = static_cast<int>(n[1]) - 1;
      return true;
    }
    if (final_byte == 'J') {
      if (n != std::vector<uint32_t>{2}) return false;
      cells_.assign(Size(), ModelCell{});
      return true;
    }
    for (size_t k = 0; k < n.size();) {
      if (n[k] == 0 || n[k] == 39 || n[k] == 49) {
        if (n[k] != 49) foreground_ = ModelCell::kDefault;
        if (n[k] != 39) background_ = ModelCell::kDefault;
        ++k;
        continue;
      }
      if ((n[k] != 38 && n[k] != 48) || k + 1 >= n.size()) return false;
      uint32_t& colour = n[k] == 38 ? foreground_ : background_;
      if (n[k + 1] == 5 && k + 2 < n.size()) {
        colour = n[k + 2];
        k += 3;
      } else if (n[k + 1] == 2 && k + 4 < n.size()) {
        colour = n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4];
        k += 5;
      } else {
        return false;
      }
    }
    return true;
  }

  void Put(char32_t character) {
    ++written_;
    if (row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) return;
    ModelCell& cell = cells_[static_cast<size_t>(row_) * static_cast<size_t>(columns_) + static_cast<size_t>(column_)];
    cell = {foreground_, background_, character == U'\u2580', character};
    ++column_;
  }

  int columns_, rows_;
  std::vector<ModelCell> cells_;
  int row_ = 0, column_ = 0;
  uint32_t foreground_ = ModelCell::kDefault, background_ = ModelCell::kDefault;
  int written_ = 0;
};
