// The GIF writer on giflib: its encoder writes into a byte vector through
// an output function, so the file can be put in place whole afterwards.
#include "display/gif_writer.h"

#include <gif_lib.h>

namespace display {
namespace {

// The encoder's output callback. UserData is the vector given to EGifOpen, and returning the full
// count tells giflib that the write succeeded; any other number would count as a failure.
int append(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

std::string describe(const char* step, int code) {
  const char* text = GifErrorString(code);
  return std::string("the GIF encoder failed (") + step + "): " + (text != nullptr ? text : "unknown error");
}

// A colour table padded with black to the power of two GIF stores.
ColorMapObject* make_table(const std::vector<uint32_t>& colours) {
  std::array<GifColorType, 256> entries{};
  for (size_t i = 0; i < colours.size() && i < entries.size(); ++i) {
    // The casts keep the low byte, so 0x123456 splits into 0x12, 0x34 and 0x56.
    entries[i].Red = static_cast<GifByteType>(colours[i] >> 16);
    entries[i].Green = static_cast<GifByteType>(colours[i] >> 8);
    entries[i].Blue = static_cast<GifByteType>(colours[i]);
  }
  // giflib accepts only power-of-two table sizes: five colours give 3 bits and 8 entries, the last
  // three black from the zeroed array. The entries are copied, so the local array may go.
  return GifMakeMapObject(1 << GifTableBits(colours.size()), entries.data());
}

}  // namespace

// The open encoder holds the address of bytes, so a State must stay where it was allocated. A null
// gif means closed or never opened, and a non-empty failed stops further images.
struct GifWriter::State {
  std::vector<uint8_t> bytes;
  GifFileType* gif = nullptr;
  std::string failed;  // why the encoder stopped, once it has
};

GifWriter::GifWriter(int width, int height) : state_(std::make_unique<State>()) {
  int code = 0;
  state_->gif = EGifOpen(&state_->bytes, append, &code);
  if (state_->gif == nullptr) {
    state_->failed = describe("open", code);
    return;
  }
  // The version must be chosen before the screen descriptor, because that call writes the file's
  // signature.
  EGifSetGifVersion(state_->gif, true);
  if (EGifPutScreenDesc(state_->gif, width, height, 8, 0, nullptr) == GIF_ERROR)
    state_->failed = describe("screen", state_->gif->Error);
}

// Closes an encoder that Finish never reached. Closing can still write to bytes, which is alive
// until this body ends.
GifWriter::~GifWriter() {
  if (state_->gif != nullptr) EGifCloseFile(state_->gif, nullptr);
}

bool GifWriter::Add(const GifImage& image, std::string& error) {
  State& s = *state_;
  if (s.failed.empty()) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = image.delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    // The image descriptor takes its own copy of the table, so this one is freed below whether or
    // not the writes succeed.
    ColorMapObject* table = make_table(image.colours);
    if (table == nullptr) {
      s.failed = "the GIF encoder failed (colour table): out of memory";
    } else if (EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension.data()) == GIF_ERROR) {
      s.failed = describe("control", s.gif->Error);
    } else if (EGifPutImageDesc(s.gif, image.left, image.top, image.width, image.height, false, table) ==
               GIF_ERROR) {
      s.failed = describe("image", s.gif->Error);
    } else {
      // EGifPutLine wants a writable row and masks its pixels in place, so each row is copied to
      // leave the caller's image untouched.
      std::vector<GifPixelType> row(static_cast<size_t>(image.width));
      for (int y = 0; y < image.height && s.failed.empty(); ++y) {
        const auto first = image.indices.begin() + static_cast<ptrdiff_t>(y) * image.width;
        std::copy(first, first + image.width, row.begin());
        if (EGifPutLine(s.gif, row.data(), image.width) == GIF_ERROR) s.failed = describe("pixels", s.gif->Error);
      }
    }
    if (table != nullptr) GifFreeMapObject(table);
  }
  error = s.failed;
  return s.failed.empty();
}

std::vector<uint8_t> GifWriter::Finish(std::string& error) {
  State& s = *state_;
  if (s.gif != nullptr) {
    int code = 0;
    const bool closed = EGifCloseFile(s.gif, &code) != GIF_ERROR;
    // Keeps the destructor from closing the encoder a second time.
    s.gif = nullptr;
    if (!closed && s.failed.empty()) s.failed = describe("close", code);
  }
  error = s.failed;
  // After a failure at any step the partial bytes are withheld and the caller gets an empty
  // vector.
  if (!s.failed.empty()) return {};
  return std::move(s.bytes);
}

}  // namespace display
