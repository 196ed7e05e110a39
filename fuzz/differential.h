// The differential check: the calls that an input spells are made on the
// drawing core and on its reference (reference/drawing.h). After every call
// the colours, viewport and cursor must agree, every GetPixel must return the
// reference's pixel, and the frame buffer must equal the reference's before
// anything clears it and at the end.
//
// The present calls (InitGraph, CloseGraph, SetBank, OutputToScreen,
// ClearScreen) need the emulated adapter. The Presents parameter says what
// becomes of them: PresentsSkipped, for a build on the core alone such as the
// fuzzer, decodes them as every build does, so an input spells the same calls
// everywhere, and then makes them on neither side; AdapterPresents
// (adapter_presents.h) makes them on the adapter and on the reference of the
// presentation and checks the mode, the window position and the screen.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fuzz/drawing_calls.h"
#include <raster/core.h>
#include "reference/drawing.h"
#include "reference/frame.h"
#include "reference/text.h"

namespace fuzz {

// The verdict of one run. same starts true and can only turn false, in Runner::Expect, which fills
// in mismatch at the same moment, so mismatch is empty exactly while same holds. An empty input
// gives calls 0 and still passes through the checks at the end.
struct Outcome {
  bool same = true;
  size_t calls = 0;      // the calls made, the one that differed included
  std::string mismatch;  // what differed, after which call
  std::string code;      // with tracing: the calls made, as Calls() builder code
};

// For testing the check itself: runs after each call of the library (numbered
// from 1) and before the comparison.
using Tamper = void (*)(size_t call);

// The present calls on the core alone: decoded, then skipped on both sides.
struct PresentsSkipped {};

namespace differential_detail {

// Adds "name is actual, expected expected; " to out where the two differ.
inline void CheckValue(std::string& out, const char* name, int64_t actual, int64_t expected) {
  // Both values arrive widened to 64 bits, so colours, coordinates and flags share one comparison.
  // Text is appended, not assigned, so several fields that differ after one call end up in one
  // message, and an untouched out means that all agreed.
  if (actual != expected)
    out += std::string(name) + " is " + std::to_string(actual) + ", expected " + std::to_string(expected) + "; ";
}

// Builder code for the arguments of a traced call.
inline std::string Code(int32_t v) {
  // INT32_MIN needs its name: in C++ the literal 2147483648 does not fit an int before the minus
  // is applied, so the printed number would have a wider type. The Code overloads must stay above
  // Runner, because lookup for a plain int32_t inside the template Trace finds only those already
  // declared.
  return v == INT32_MIN ? std::string("INT32_MIN") : std::to_string(v);
}
inline std::string Code(std::string_view s) {
  // The size is written out beside the literal because a string_view built from a pointer alone
  // would end at the first zero byte, and the texts may contain any byte.
  std::string text = "std::string_view(\"";
  for (char c : s) {
    // Where char is signed, a byte from 0x80 up would be negative and the shifts below would not
    // give octal digits.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
      text += c;
    } else {
      // Always three octal digits, the most that such an escape takes, so a digit that follows in
      // the text is not swallowed by it. Byte 200 gives 3, 1 and 0, written as \310.
      const char octal[] = {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + ((u >> 3) & 7)),
                            static_cast<char>('0' + (u & 7)), '\0'};
      text += octal;
    }
  }
  return text + "\", " + std::to_string(s.size()) + ")";
}
inline std::string Code(const Shape& shape) {
  std::string text;
  // A list is written as its points, while the other kinds are written as the parameters that
  // generate them. The vertices are then computed again when the code is run, by the same
  // Shape::Vertices that CallShape uses.
  if (shape.kind == Shape::Kind::kList) {
    text = "fuzz::Shape::List({";
    for (size_t k = 0; k < shape.list.size(); ++k)
      text += (k == 0 ? "{" : ", {") + Code(shape.list[k].x) + ", " + Code(shape.list[k].y) + "}";
    return text + "})";
  }
  text = shape.kind == Shape::Kind::kStar ? "fuzz::Shape::Star(" : "fuzz::Shape::Walk(";
  for (size_t k = 0; k < shape.params.size(); ++k) text += (k == 0 ? "" : ", ") + Code(shape.params[k]);
  return text + ")";
}

// Makes one input's calls on both sides. Each handler reads all its arguments, traces them, calls
// the library and then the reference with equal values, and passes any difference in a result to
// Expect. Reading must not depend on Presents or on tracing, or the same bytes would spell other
// calls in another build.
template <typename Presents>
class Runner {
 public:
  // Used with if constexpr, whose untaken branch is not instantiated in a template. That is why
  // PresentsSkipped can be an empty struct without Start, Present or SetBank.
  static constexpr bool kPresents = !std::is_same_v<Presents, PresentsSkipped>;

  Runner(reference::Graphics& drawing, Presents& presents, bool trace, Tamper tamper)
      : ref_(drawing), presents_(presents), trace_(trace), tamper_(tamper) {}

  // Sets both sides to the same start, then makes one call after another until the input ends or
  // something differs. It is meant to run once per Runner, since outcome_, the images and the font
  // are not reset here.
  Outcome Run(std::span<const uint8_t> input) {
    // The library's globals and the static reference outlive a run, so both are reset before the
    // first call. The font is loaded again too, as an earlier input may have changed glyphs in
    // TextMassiv through SetGlyph.
    graphics::ResetDefaults();
    ref_.ResetDefaults();
    reference::LoadMadeUpFont();
    if constexpr (kPresents) presents_.Start();
    if (trace_) outcome_.code = "fuzz::Calls()";
    Reader in(input);
    while (!in.AtEnd() && outcome_.same) {
      // Counted before the call is made, so that a mismatch found inside Call already carries this
      // call's number, the first being 1.
      ++outcome_.calls;
      Call(in);
      // By now both sides have made the call and its returned values have been compared. What
      // tamper changes can therefore show only in the state and buffer checks that follow, not in
      // a result such as that of GetPixel.
      if (tamper_ != nullptr) tamper_(outcome_.calls);
      // The buffer is not compared here in an untraced run, as that costs a whole frame per call.
      // If call 3 draws a wrong pixel that stays until the input ends with call 10, an untraced
      // run reports it after call 10, and a traced one after call 3.
      if (outcome_.same) Expect(StateDifferences());
      // A traced run looks for the first call after which Buf differs.
      if (trace_ && outcome_.same) Expect(reference::Differences(graphics::Buf, ref_.buf, "Buf"));
    }
    // Catches what was drawn since the last clear. After an earlier mismatch it is skipped,
    // because the loop stopped there and the first difference is the one to report.
    if (outcome_.same) Expect(reference::Differences(graphics::Buf, ref_.buf, "Buf at the end"));
    if constexpr (kPresents)
      if (outcome_.same) Expect(presents_.ScreenDifferences("the screen at the end"));
    return outcome_;
  }

 private:
  template <typename... Args>
  void Trace(const char* name, const Args&... args) {
    // Leaves before any string is built, so an untraced run pays almost nothing for its Trace
    // calls.
    if (!trace_) return;
    std::string text = std::string("\n    .") + name + "(";
    // The comma fold goes through the arguments from left to right, and first holds back the
    // separator before the first one. Trace("DrawHLine", 5, 0, 9) adds .DrawHLine(5, 0, 9) on a
    // line of its own, and a call without arguments gets empty brackets.
    bool first = true;
    ((text += (first ? "" : ", ") + Code(args), first = false), ...);
    outcome_.code += text + ")";
  }

  // The single place where a run fails. An empty string means agreement, so callers pass their
  // result on without testing it. Once a difference is recorded later ones are dropped, as they
  // may only be its consequences.
  void Expect(const std::string& difference) {
    if (difference.empty() || !outcome_.same) return;
    outcome_.same = false;
    outcome_.mismatch = "after call " + std::to_string(outcome_.calls) + ": " + difference;
  }

  // Compares the library's globals with the reference's fields after each call, whatever the call
  // was, so a drawing procedure that disturbs a colour, the viewport or the cursor is caught at
  // once. All fields are gathered before reporting.
  [[nodiscard]] std::string StateDifferences() const {
    std::string out;
    const auto check = [&out](const char* name, int64_t actual, int64_t expected) {
      CheckValue(out, name, actual, expected);
    };
    check("CC", graphics::CC, ref_.cc);
    check("BC", graphics::BC, ref_.bc);
    check("XLeft", graphics::XLeft, ref_.left);
    check("YTop", graphics::YTop, ref_.top);
    check("XRight", graphics::XRight, ref_.right);
    check("YBottom", graphics::YBottom, ref_.bottom);
    check("WhereX", graphics::WhereX, ref_.where_x);
    check("WhereY", graphics::WhereY, ref_.where_y);
    check("ColorText", graphics::ColorText, ref_.color_text);
    check("ColorBgText", graphics::ColorBgText, ref_.color_bg_text);
    if constexpr (kPresents) presents_.StateDifferences(out);
    return out;
  }

  void Call(Reader& in);
  void CallShape(Reader& in, Op op);
  void CallPresent(Reader& in, Op op);
  void CallFigure(Reader& in, Op op);
  void CallText(Reader& in, Op op);
  void CallImage(Reader& in, Op op);
  void CallSprite(Reader& in, Op op);
  void CallTileMap(Reader& in, Op op);
  void CallImage8(Reader& in, Op op);
  void CallTextScaled(Reader& in, Op op);
  void CallTextFont(Reader& in, Op op);

  // The reference and the presents belong to RunDifferential and outlive this object. The members
  // below the outcome belong to one run and start out empty.
  reference::Graphics& ref_;
  Presents& presents_;
  bool trace_;
  Tamper tamper_;
  Outcome outcome_;
  // The image of the image calls, the library's and the reference's.
  graphics::tImage image_, ref_image_;
  // The map of the tile map calls, which both sides draw.
  graphics::tTileMap map_;
  // The 8-bit image and the palette of the palette image calls.
  graphics::tImage8 image8_;
  // The braces give the palette defined entries, because an input may put an 8-bit image before
  // any MakePalette call.
  graphics::tPalette palette_{};
  // The font of the font calls.
  graphics::tFont font_;
};

// The bars, circles and ellipses: the library's procedure, with a circle's
// radius given twice, and which of the reference's draws the same.
struct Figure {
  Op op;
  const char* name;
  // One signature for all the figures, so that CallFigure needs no cases. The circle entries are
  // lambdas that ignore the fourth argument.
  void (*draw)(int32_t, int32_t, int32_t, int32_t);
  // circle means that three integers are read instead of four. bar chooses the reference's bar
  // over its ellipse, clipped chooses the form without the Draw prefix, and filled matters only
  // for the ellipses.
  bool circle, bar, clipped, filled;
};
// Must have a row for each Op that Call hands to CallFigure, which looks the row up without a
// fallback. The array's size has to grow with the rows.
inline constexpr std::array<Figure, 10> kFigures = {{
    {Op::kBar, "Bar", graphics::Bar, false, true, true, false},
    {Op::kDrawBar, "DrawBar", graphics::DrawBar, false, true, false, false},
    {Op::kCircle, "Circle", [](int32_t x, int32_t y, int32_t r, int32_t) { graphics::Circle(x, y, r); }, true,
     false, true, false},
    {Op::kDrawCircle, "DrawCircle", [](int32_t x, int32_t y, int32_t r, int32_t) { graphics::DrawCircle(x, y, r); },
     true, false, false, false},
    {Op::kFillCircle, "FillCircle", [](int32_t x, int32_t y, int32_t r, int32_t) { graphics::FillCircle(x, y, r); },
     true, false, true, true},
    {Op::kDrawFillCircle, "DrawFillCircle",
     [](int32_t x, int32_t y, int32_t r, int32_t) { graphics::DrawFillCircle(x, y, r); }, true, false, false, true},
    {Op::kEllipse, "Ellipse", graphics::Ellipse, false, false, true, false},
    {Op::kDrawEllipse, "DrawEllipse", graphics::DrawEllipse, false, false, false, false},
    {Op::kFillEllipse, "FillEllipse", graphics::FillEllipse, false, false, true, true},
    {Op::kDrawFillEllipse, "DrawFillEllipse", graphics::DrawFillEllipse, false, false, false, true},
}};

// A bar, circle or ellipse: four integers (three for a circle), in argument
// order.
template <typename Presents>
void Runner<Presents>::CallFigure(Reader& in, Op op) {
  // The result is dereferenced directly, which holds because the ten cases in Call that lead here
  // are the ten rows of kFigures.
  const Figure& f = *std::find_if(kFigures.begin(), kFigures.end(), [op](const Figure& e) { return e.op == op; });
  const int32_t a = in.Int(), b = in.Int(), c = in.Int();
  // A circle takes its radius for both axes and reads no fourth integer, which would shift all the
  // input after it. A circle at 100, 80 with radius 20 is checked against the reference's ellipse
  // 100, 80, 20, 20.
  const int32_t d = f.circle ? c : in.Int();
  f.circle ? Trace(f.name, a, b, c) : Trace(f.name, a, b, c, d);
  f.draw(a, b, c, d);
  if (f.bar) {
    f.clipped ? ref_.Bar(a, b, c, d) : ref_.DrawBar(a, b, c, d);
  } else {
    f.clipped ? ref_.Ellipse(a, b, c, d, f.filled) : ref_.DrawEllipse(a, b, c, d, f.filled);
  }
}

// Text at any pixel, and the text's size as the reference counts it.
template <typename Presents>
void Runner<Presents>::CallText(Reader& in, Op op) {
  const int32_t x = in.Int(), y = in.Int();
  const std::string s = in.Text();
  const bool clipped = op == Op::kOutTextXY;
  Trace(clipped ? "OutTextXY" : "DrawOutTextXY", x, y, std::string_view(s));
  clipped ? graphics::OutTextXY(x, y, s) : graphics::DrawOutTextXY(x, y, s);
  clipped ? ref_.OutTextXY(x, y, s) : ref_.DrawOutTextXY(x, y, s);
  std::string sizes;
  // Each byte is 8 pixels wide and the height is 16 whatever the text: 12 characters must give 96
  // by 16, and an empty string 0 by 16. The position plays no part, so text off the screen is
  // measured too.
  CheckValue(sizes, "TextWidth", graphics::TextWidth(s), 8 * static_cast<int64_t>(s.size()));
  CheckValue(sizes, "TextHeight", graphics::TextHeight(s), 16);
  Expect(sizes);
}

// The image drawn as a sprite, put or rotated.
template <typename Presents>
void Runner<Presents>::CallSprite(Reader& in, Op op) {
  namespace g = graphics;
  const int32_t x = in.Int(), y = in.Int();
  const g::tSprite sprite = in.ReadSprite();
  const bool rotated = op == Op::kRotateSprite || op == Op::kDrawRotateSprite;
  const bool clipped = op == Op::kPutSprite || op == Op::kRotateSprite;
  // Read only for the rotating calls, after the sprite, in step with the argument order that the
  // trace writes.
  const int32_t angle = rotated ? in.Int() : 0;
  if (trace_) {
    // Written by hand, as no Code overload takes a sprite. The values are positional, so their
    // order must follow the fields of tSprite. Turn and Mode are written as casts of their
    // numbers, which also works for a value that has no enumerator.
    const std::string fields = "{" + Code(sprite.Left) + ", " + Code(sprite.Top) + ", " + Code(sprite.Width) + ", " +
                               Code(sprite.Height) + ", graphics::tTurn(" + Code(int32_t{static_cast<uint8_t>(sprite.Turn)}) +
                               "), " + Code(sprite.ScaledWidth) + ", " + Code(sprite.ScaledHeight) +
                               ", graphics::tPutMode(" + Code(int32_t{static_cast<uint8_t>(sprite.Mode)}) + "), " +
                               Code(sprite.Alpha) + "}";
    const char* name = op == Op::kPutSprite       ? "PutSprite"
                       : op == Op::kDrawPutSprite ? "DrawPutSprite"
                       : op == Op::kRotateSprite  ? "RotateSprite"
                                                  : "DrawRotateSprite";
    outcome_.code += std::string("\n    .") + name + "(" + Code(x) + ", " + Code(y) + ", " + fields +
                     (rotated ? ", " + Code(angle) : std::string()) + ")";
  }
  if (rotated) {
    // Converted once, so both sides turn by the same double. The trace keeps the integer as read,
    // not the degrees, so no precision is lost in printing.
    const double degrees = AngleOf(angle);
    clipped ? g::RotateSprite(x, y, image_, sprite, degrees) : g::DrawRotateSprite(x, y, image_, sprite, degrees);
    clipped ? ref_.RotateSprite(x, y, ref_image_, sprite, degrees)
            : ref_.DrawRotateSprite(x, y, ref_image_, sprite, degrees);
  } else {
    clipped ? g::PutSprite(x, y, image_, sprite) : g::DrawPutSprite(x, y, image_, sprite);
    clipped ? ref_.PutSprite(x, y, ref_image_, sprite) : ref_.DrawPutSprite(x, y, ref_image_, sprite);
  }
}

// Text at a scale, and its size as the reference counts it.
template <typename Presents>
void Runner<Presents>::CallTextScaled(Reader& in, Op op) {
  const int32_t x = in.Int(), y = in.Int();
  const std::string s = in.Text();
  const int32_t scale = in.Int();
  const bool clipped = op == Op::kOutTextXYScaled;
  Trace(clipped ? "OutTextXYScaled" : "DrawOutTextXYScaled", x, y, std::string_view(s), scale);
  clipped ? graphics::OutTextXY(x, y, s, scale) : graphics::DrawOutTextXY(x, y, s, scale);
  clipped ? ref_.OutTextXY(x, y, s, scale) : ref_.DrawOutTextXY(x, y, s, scale);
  // Worked out in 64 bits and then capped: 10 characters at scale 3 give 240, while at scale
  // 100000000 the product 8000000000 becomes INT32_MAX. A scale below 1 must give 0 for both width
  // and height.
  const int64_t wide = scale < 1 ? 0 : std::min<int64_t>(8 * static_cast<int64_t>(s.size()) * scale, INT32_MAX);
  const int64_t high = scale < 1 ? 0 : std::min<int64_t>(16 * int64_t{scale}, INT32_MAX);
  std::string sizes;
  CheckValue(sizes, "TextWidth", graphics::TextWidth(s, scale), wide);
  CheckValue(sizes, "TextHeight", graphics::TextHeight(s, scale), high);
  Expect(sizes);
}

// Making the font, and text in it at a scale with its size as the reference
// counts it.
template <typename Presents>
void Runner<Presents>::CallTextFont(Reader& in, Op op) {
  if (op == Op::kMakeFont) {
    const int32_t height = in.Int(), shortfall = in.Int(), seed = in.Int();
    Trace("MakeFont", height, shortfall, seed);
    // One font serves both sides, so a difference in the text that follows comes from the drawing
    // and not from the glyphs.
    font_ = MadeFont(height, shortfall, seed);
    return;
  }
  const int32_t x = in.Int(), y = in.Int();
  const std::string s = in.Text();
  const int32_t scale = in.Int();
  const bool clipped = op == Op::kOutTextXYFont;
  Trace(clipped ? "OutTextXYFont" : "DrawOutTextXYFont", x, y, std::string_view(s), scale);
  clipped ? graphics::OutTextXY(x, y, s, font_, scale) : graphics::DrawOutTextXY(x, y, s, font_, scale);
  clipped ? ref_.OutTextXY(x, y, s, font_, scale) : ref_.DrawOutTextXY(x, y, s, font_, scale);
  // The conditions under which text has a size at all: a scale of at least 1, a height from 1 to
  // kMaxFontHeight, and Height entries in Rows for each of 256 characters, 3584 for height 14.
  // Height is known to be positive before the cast to size_t, where a negative value would wrap.
  const bool drawn = scale >= 1 && font_.Height >= 1 && font_.Height <= graphics::kMaxFontHeight &&
                     font_.Rows.size() >= 256 * static_cast<size_t>(font_.Height);
  // The width is 8 pixels a character whatever the font's height. Five characters at height 14 and
  // scale 2 must measure 80 by 28.
  const int64_t wide = drawn ? std::min<int64_t>(8 * static_cast<int64_t>(s.size()) * scale, INT32_MAX) : 0;
  const int64_t high = drawn ? std::min<int64_t>(int64_t{font_.Height} * scale, INT32_MAX) : 0;
  std::string sizes;
  CheckValue(sizes, "TextWidth", graphics::TextWidth(s, font_, scale), wide);
  CheckValue(sizes, "TextHeight", graphics::TextHeight(s, font_, scale), high);
  Expect(sizes);
}

// Making the 8-bit image and the palette, and putting the image through it.
template <typename Presents>
void Runner<Presents>::CallImage8(Reader& in, Op op) {
  namespace g = graphics;
  if (op == Op::kMakeImage8) {
    const int32_t width = in.Int(), height = in.Int(), shortfall = in.Int(), seed = in.Int(), transparent = in.Int();
    Trace("MakeImage8", width, height, shortfall, seed, transparent);
    // A single copy is enough for both sides, unlike image_ and ref_image_, because no call reads
    // an 8-bit image back from the buffer.
    image8_ = MadeImage8(width, height, shortfall, seed, transparent);
    return;
  }
  if (op == Op::kMakePalette) {
    const int32_t seed = in.Int();
    Trace("MakePalette", seed);
    palette_ = MadePalette(seed);
    return;
  }
  const int32_t x = in.Int(), y = in.Int(), mode_value = in.Int(), alpha = in.Int();
  // Only the low byte of the integer counts, so 258 becomes 2 and -1 becomes 255. The trace
  // records the integer before the cut. The tile map and image calls treat their modes in the same
  // way.
  const auto mode = static_cast<g::tPutMode>(static_cast<uint8_t>(mode_value));
  const bool clipped = op == Op::kPutImage8;
  Trace(clipped ? "PutImage8" : "DrawPutImage8", x, y, mode_value, alpha);
  clipped ? g::PutImage8(x, y, image8_, palette_, mode, alpha) : g::DrawPutImage8(x, y, image8_, palette_, mode, alpha);
  clipped ? ref_.PutImage8(x, y, image8_, palette_, mode, alpha)
          : ref_.DrawPutImage8(x, y, image8_, palette_, mode, alpha);
}

// Making the tile map, and drawing it with the image as its sheet.
template <typename Presents>
void Runner<Presents>::CallTileMap(Reader& in, Op op) {
  namespace g = graphics;
  if (op == Op::kMakeTileMap) {
    const int32_t columns = in.Int(), rows = in.Int(), tile_width = in.Int(), tile_height = in.Int();
    const int32_t shortfall = in.Int(), seed = in.Int();
    Trace("MakeTileMap", columns, rows, tile_width, tile_height, shortfall, seed);
    // Both sides draw from this one map, but each takes the tiles from its own image, so an image
    // captured by GetImage can serve as the sheet. Without an earlier MakeTileMap the map is the
    // default one.
    map_ = MadeTileMap(columns, rows, tile_width, tile_height, shortfall, seed);
    return;
  }
  const int32_t x = in.Int(), y = in.Int(), mode_value = in.Int(), alpha = in.Int();
  const auto mode = static_cast<g::tPutMode>(static_cast<uint8_t>(mode_value));
  const bool clipped = op == Op::kPutTileMap;
  Trace(clipped ? "PutTileMap" : "DrawPutTileMap", x, y, mode_value, alpha);
  clipped ? g::PutTileMap(x, y, image_, map_, mode, alpha) : g::DrawPutTileMap(x, y, image_, map_, mode, alpha);
  clipped ? ref_.PutTileMap(x, y, ref_image_, map_, mode, alpha) : ref_.DrawPutTileMap(x, y, ref_image_, map_, mode, alpha);
}

// Making, taking and putting the image; a taken image must equal the
// reference's.
template <typename Presents>
void Runner<Presents>::CallImage(Reader& in, Op op) {
  namespace g = graphics;
  if (op == Op::kMakeImage) {
    const int32_t width = in.Int(), height = in.Int(), shortfall = in.Int(), seed = in.Int(), transparent = in.Int();
    Trace("MakeImage", width, height, shortfall, seed, transparent);
    // Built once and copied, so both sides start from equal images. Only GetImage and DrawGetImage
    // fill the two separately.
    image_ = ref_image_ = MadeImage(width, height, shortfall, seed, transparent);
    return;
  }
  if (op == Op::kMakeAlpha) {
    const int32_t shortfall = in.Int(), seed = in.Int();
    Trace("MakeAlpha", shortfall, seed);
    MadeAlpha(image_, shortfall, seed);
    // Copied rather than made a second time, so the alpha values are equal on both sides by
    // construction.
    ref_image_.Alpha = image_.Alpha;
    return;
  }
  // Three integers that the puts and the gets have in common. For a put the third is the mode, and
  // for a get it is the third of four coordinates, with the last read further down.
  const int32_t a = in.Int(), b = in.Int(), c = in.Int();
  if (op == Op::kPutImageAlpha || op == Op::kDrawPutImageAlpha) {
    const int32_t alpha = in.Int();
    const auto mode = static_cast<g::tPutMode>(static_cast<uint8_t>(c));
    const bool clipped = op == Op::kPutImageAlpha;
    Trace(clipped ? "PutImageAlpha" : "DrawPutImageAlpha", a, b, c, alpha);
    clipped ? g::PutImage(a, b, image_, mode, alpha) : g::DrawPutImage(a, b, image_, mode, alpha);
    clipped ? ref_.PutImage(a, b, ref_image_, mode, alpha) : ref_.DrawPutImage(a, b, ref_image_, mode, alpha);
    return;
  }
  if (op == Op::kPutImage || op == Op::kDrawPutImage) {
    const auto mode = static_cast<g::tPutMode>(static_cast<uint8_t>(c));
    const bool clipped = op == Op::kPutImage;
    Trace(clipped ? "PutImage" : "DrawPutImage", a, b, c);
    clipped ? g::PutImage(a, b, image_, mode) : g::DrawPutImage(a, b, image_, mode);
    clipped ? ref_.PutImage(a, b, ref_image_, mode) : ref_.DrawPutImage(a, b, ref_image_, mode);
    return;
  }
  const int32_t d = in.Int();
  const bool clipped = op == Op::kGetImage;
  Trace(clipped ? "GetImage" : "DrawGetImage", a, b, c, d);
  // Each side captures from its own buffer into its own image. Those images feed later puts,
  // sprites and tile maps, so they are compared at once, before a wrong capture can pass for a
  // drawing error.
  clipped ? g::GetImage(a, b, c, d, image_) : g::DrawGetImage(a, b, c, d, image_);
  clipped ? ref_.GetImage(a, b, c, d, ref_image_) : ref_.DrawGetImage(a, b, c, d, ref_image_);
  std::string taken;
  CheckValue(taken, "the image's Width", image_.Width, ref_image_.Width);
  CheckValue(taken, "the image's Height", image_.Height, ref_image_.Height);
  CheckValue(taken, "the image's Transparent", image_.Transparent, ref_image_.Transparent);
  // Pixels are compared only when the size and the transparent colour agree, so the message names
  // the simplest cause. The same goes for Alpha after the pixels.
  if (taken.empty() && image_.Pixels != ref_image_.Pixels) taken = "the image's pixels differ";
  if (taken.empty() && image_.Alpha != ref_image_.Alpha) taken = "the image's Alpha differs";
  Expect(taken);
}

template <typename Presents>
void Runner<Presents>::CallShape(Reader& in, Op op) {
  const int32_t read = in.Int();
  const bool fill = op == Op::kFillPoly || op == Op::kDrawFillPoly;
  // Cut before tracing, so that the code shows the count really used: 65539 becomes 3, and 40000
  // becomes -25536.
  const int32_t n = fill ? static_cast<int16_t>(read) : read;  // the fills' count has 16 bits
  const Shape shape = in.ReadShape();
  Trace(op == Op::kDrawPoly       ? "DrawPoly"
        : op == Op::kDrawDrawPoly ? "DrawDrawPoly"
        : op == Op::kFillPoly     ? "FillPoly"
                                  : "DrawFillPoly",
        n, shape);
  const std::vector<graphics::tPoint> p = shape.Vertices();
  // The pointer form trusts n; the span form cuts n to the vertices given.
  const bool trusted = n <= static_cast<int64_t>(p.size());
  // Taken when n is larger than the number of vertices. With n 7 and 5 vertices the library gets
  // this span, since the pointer form would read past the end of p. A zero or negative n goes
  // through the pointer form.
  const std::span<const graphics::tPoint> all(p);
  // Loses nothing for the two fills, whose n was already cut to 16 bits. The other two calls pass
  // the full n and do not use it.
  const auto n16 = static_cast<int16_t>(n);
  switch (op) {
    case Op::kDrawPoly:
      trusted ? graphics::DrawPoly(n, p.data()) : graphics::DrawPoly(n, all);
      // A false result fails the run even if the pixels agree: it says that the reference's own
      // clipping went beyond the passes it allows. Line and Rectangle are treated the same way.
      if (!ref_.DrawPoly(n, p)) Expect("the reference clip needed a fifth pass");
      break;
    case Op::kDrawDrawPoly:
      trusted ? graphics::DrawDrawPoly(n, p.data()) : graphics::DrawDrawPoly(n, all);
      ref_.DrawDrawPoly(n, p);
      break;
    case Op::kFillPoly:
      trusted ? graphics::FillPoly(n16, p.data()) : graphics::FillPoly(n16, all);
      ref_.FillPoly(n, p);
      break;
    default:
      trusted ? graphics::DrawFillPoly(n16, p.data()) : graphics::DrawFillPoly(n16, all);
      ref_.DrawFillPoly(n, p);
      break;
  }
}

// Decodes one call and makes it on both sides, directly or through a handler for its group. Calls
// that only set a colour or the cursor write the reference's field here, and the state check in
// Run then compares it.
template <typename Presents>
void Runner<Presents>::Call(Reader& in) {
  namespace g = graphics;
  const Op op = in.Call();
  // Three or four integers, read in argument order.
  const auto three = [&in] { const int32_t a = in.Int(), b = in.Int(), c = in.Int(); return std::array{a, b, c}; };
  // Separate declarators are evaluated from left to right. Written as the arguments of one
  // function call, the reads could happen in any order, and an input would spell different calls
  // under different compilers.
  const auto four = [&in] {
    const int32_t a = in.Int(), b = in.Int(), c = in.Int(), d = in.Int();
    return std::array{a, b, c, d};
  };
  switch (op) {
    case Op::kSetColor: {
      const auto [r, gr, b] = three();
      Trace("SetColor", r, gr, b);
      g::SetColor(r, gr, b);
      ref_.cc = reference::Pack(r, gr, b);
      break;
    }
    case Op::kSetBkColor: {
      const auto [r, gr, b] = three();
      Trace("SetBkColor", r, gr, b);
      g::SetBkColor(r, gr, b);
      ref_.bc = reference::Pack(r, gr, b);
      break;
    }
    case Op::kSetViewport: {
      const auto [x1, y1, x2, y2] = four();
      Trace("SetViewport", x1, y1, x2, y2);
      g::SetViewport(x1, y1, x2, y2);
      ref_.SetViewport(x1, y1, x2, y2);
      break;
    }
    case Op::kClearDevice:
    case Op::kResetDefaults: {
      // Both overwrite the whole buffer: what was drawn before is checked first.
      Expect(reference::Differences(g::Buf, ref_.buf, "Buf before the buffer is cleared"));
      // The clear is made even if the check above found a difference, which stays the one
      // reported. The number in that message is that of this clearing call, not of the call that
      // drew the wrong pixel.
      const bool reset = op == Op::kResetDefaults;
      Trace(reset ? "ResetDefaults" : "ClearDevice");
      reset ? g::ResetDefaults() : g::ClearDevice();
      reset ? ref_.ResetDefaults() : ref_.ClearDevice();
      break;
    }
    case Op::kDrawPutPixel: {
      const int32_t x = in.Int(), y = in.Int();
      Trace("DrawPutPixel", x, y);
      g::DrawPutPixel(x, y);
      ref_.Plot(x, y);
      break;
    }
    case Op::kGetPixel: {
      const int32_t x = in.Int(), y = in.Int();
      Trace("GetPixel", x, y);
      const g::tColor got = g::GetPixel(x, y), expected = ref_.Pixel(x, y);
      // Reported from inside the call, because a wrong return value leaves no trace in the buffer
      // or the state for the later checks to find.
      if (got != expected) Expect("GetPixel returned " + reference::Hex(got) + ", expected " + reference::Hex(expected));
      break;
    }
    case Op::kDrawHLine: {
      const auto [y, x1, x2] = three();
      Trace("DrawHLine", y, x1, x2);
      g::DrawHLine(y, x1, x2);
      ref_.DrawHLine(y, x1, x2);
      break;
    }
    case Op::kDrawVLine: {
      const auto [x, y1, y2] = three();
      Trace("DrawVLine", x, y1, y2);
      g::DrawVLine(x, y1, y2);
      ref_.DrawVLine(x, y1, y2);
      break;
    }
    case Op::kDrawLine: {
      const auto [x1, y1, x2, y2] = four();
      Trace("DrawLine", x1, y1, x2, y2);
      g::DrawLine(x1, y1, x2, y2);
      ref_.DrawLine(x1, y1, x2, y2);
      break;
    }
    case Op::kLine: {
      const auto [x1, y1, x2, y2] = four();
      Trace("Line", x1, y1, x2, y2);
      g::Line(x1, y1, x2, y2);
      if (!ref_.Line(x1, y1, x2, y2)) Expect("the reference clip needed a fifth pass");
      break;
    }
    case Op::kRectangle: {
      const auto [x1, y1, x2, y2] = four();
      Trace("Rectangle", x1, y1, x2, y2);
      g::Rectangle(x1, y1, x2, y2);
      if (!ref_.Rectangle(x1, y1, x2, y2)) Expect("the reference clip needed a fifth pass");
      break;
    }
    case Op::kDrawPoly:
    case Op::kDrawDrawPoly:
    case Op::kFillPoly:
    case Op::kDrawFillPoly:
      CallShape(in, op);
      break;
    case Op::kGotoXY: {
      const int32_t x = in.Int(), y = in.Int();
      Trace("GotoXY", x, y);
      g::GotoXY(x, y);
      ref_.where_x = x;
      ref_.where_y = y;
      break;
    }
    case Op::kTextColor: {
      const auto [r, gr, b] = three();
      Trace("TextColor", r, gr, b);
      g::TextColor(r, gr, b);
      ref_.color_text = reference::Pack(r, gr, b);
      break;
    }
    case Op::kTextBackground: {
      const auto [r, gr, b] = three();
      Trace("TextBackground", r, gr, b);
      g::TextBackground(r, gr, b);
      ref_.color_bg_text = reference::Pack(r, gr, b);
      break;
    }
    case Op::kPutChar: {
      // Kept to 0 to 255 before tracing, so -1 is traced as 255 and both sides get the same char.
      const int32_t code = in.Int() & 0xFF;
      Trace("PutChar", code);
      g::PutChar(static_cast<char>(code));
      ref_.PutChar(static_cast<char>(code));
      break;
    }
    case Op::kWriteS: {
      const std::string s = in.Text();
      Trace("WriteS", std::string_view(s));
      g::WriteS(s);
      ref_.WriteS(s);
      break;
    }
    case Op::kWriteI: {
      const int32_t n = in.Int();
      Trace("WriteI", n);
      g::WriteI(n);
      ref_.WriteI(n);
      break;
    }
    case Op::kWriteSF: {
      const std::string s = in.Text();
      const int32_t w = in.Int();
      Trace("WriteSF", std::string_view(s), w);
      g::WriteSF(s, w);
      ref_.WriteSF(s, w);
      break;
    }
    case Op::kWriteIF: {
      const int32_t n = in.Int(), w = in.Int();
      Trace("WriteIF", n, w);
      g::WriteIF(n, w);
      ref_.WriteIF(n, w);
      break;
    }
    case Op::kOutputToScreen:
    case Op::kClearScreen:
    case Op::kInitGraph:
    case Op::kCloseGraph:
    case Op::kSetBank:
      CallPresent(in, op);
      break;
    case Op::kSetGlyph: {
      const auto [code, row, bits] = three();
      Trace("SetGlyph", code, row, bits);
      // The casts to unsigned keep both indexes in range for negative input: code -1 becomes 255,
      // and row -1 becomes 15. bits keeps its low byte.
      g::TextMassiv[static_cast<uint32_t>(code) % 256][static_cast<uint32_t>(row) % 16] = static_cast<uint8_t>(bits);
      break;
    }
    case Op::kBar:
    case Op::kDrawBar:
    case Op::kCircle:
    case Op::kDrawCircle:
    case Op::kFillCircle:
    case Op::kDrawFillCircle:
    case Op::kEllipse:
    case Op::kDrawEllipse:
    case Op::kFillEllipse:
    case Op::kDrawFillEllipse:
      CallFigure(in, op);
      break;
    case Op::kOutTextXY:
    case Op::kDrawOutTextXY:
      CallText(in, op);
      break;
    case Op::kMakeImage:
    case Op::kGetImage:
    case Op::kDrawGetImage:
    case Op::kPutImage:
    case Op::kDrawPutImage:
    case Op::kMakeAlpha:
    case Op::kPutImageAlpha:
    case Op::kDrawPutImageAlpha:
      CallImage(in, op);
      break;
    case Op::kPutSprite:
    case Op::kDrawPutSprite:
    case Op::kRotateSprite:
    case Op::kDrawRotateSprite:
      CallSprite(in, op);
      break;
    case Op::kMakeTileMap:
    case Op::kPutTileMap:
    case Op::kDrawPutTileMap:
      CallTileMap(in, op);
      break;
    case Op::kMakeImage8:
    case Op::kMakePalette:
    case Op::kPutImage8:
    case Op::kDrawPutImage8:
      CallImage8(in, op);
      break;
    case Op::kOutTextXYScaled:
    case Op::kDrawOutTextXYScaled:
      CallTextScaled(in, op);
      break;
    case Op::kMakeFont:
    case Op::kOutTextXYFont:
    case Op::kDrawOutTextXYFont:
      CallTextFont(in, op);
      break;
    // Makes no call. Since the switch has no default, a compiler that warns about missing
    // enumerators will point here when an Op is added without a case.
    case Op::kCount:
      break;
  }
}

// A present call is read and traced in every build, SetBank with its
// argument; only a harness with the adapter makes it.
template <typename Presents>
void Runner<Presents>::CallPresent(Reader& in, Op op) {
  if (op == Op::kSetBank) {
    // Cut to 16 bits before tracing, so 65537 is traced and set as bank 1. The integer is read
    // even where the presents are skipped, which keeps the rest of the input aligned.
    const auto bank = static_cast<int16_t>(in.Int());
    Trace("SetBank", int32_t{bank});
    if constexpr (kPresents) presents_.SetBank(bank);
    return;
  }
  Trace(op == Op::kOutputToScreen ? "OutputToScreen"
        : op == Op::kClearScreen  ? "ClearScreen"
        : op == Op::kInitGraph    ? "InitGraph"
                                  : "CloseGraph");
  // Present gets the drawing's reference because OutputToScreen is checked against its buffer and
  // ClearScreen against its background colour. For CloseGraph it returns an empty string, which
  // Expect takes as agreement.
  if constexpr (kPresents) Expect(presents_.Present(op, ref_));
}

}  // namespace differential_detail

// Runs the calls of input on the graphics unit and the reference and says
// whether they agreed; with trace, the outcome carries the calls as code.
// Presents is PresentsSkipped or AdapterPresents (see the top of this file).
template <typename Presents>
Outcome RunDifferential(std::span<const uint8_t> input, bool trace = false, Tamper tamper = nullptr) {
  // One pair for each Presents type, kept from run to run, which also keeps the reference's frame
  // buffer off the stack. Runs must not overlap, as they would share these objects and the
  // library's globals.
  static reference::Graphics drawing;
  static Presents presents;
  // A new Runner for each input, so no image, map, palette or font carries over from the one
  // before.
  return differential_detail::Runner<Presents>(drawing, presents, trace, tamper).Run(input);
}

}  // namespace fuzz
