// Seeded random call sequences, shared by the suite's differential tests with
// the adapter (tests/robustness_drawing_test.cpp) and on the core alone
// (tests/drawing/differential_core_test.cpp).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz/drawing_calls.h"
#include <raster/core.h>

namespace fuzz {

// Random calls of every operation, with arguments on the screen, near its
// edges, at the 16- and 32-bit limits, and anywhere.
inline Calls RandomCalls(std::mt19937& random, int count) {
  // The remainder is taken unsigned, so the result runs from 0 to n - 1 and is not negative. n
  // must be above 0: a remainder by zero is undefined.
  const auto pick = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  // Four equally likely sources. The first gives -30 to 669, which covers the screen and a margin
  // around it; the second gives -5 to 84, so that shapes often meet near the top left corner.
  const auto value = [&] {
    switch (pick(4)) {
      case 0: return pick(700) - 30;
      case 1: return pick(90) - 5;
      case 2: return kSpecialValues[static_cast<size_t>(pick(kSpecialValues.size()))];
      // All 32 random bits become the number, so about half of these are negative and few of them
      // land on the screen.
      default: return static_cast<int32_t>(random());
    }
  };
  // One text in three may have up to 299 characters, the others up to 11; both can be empty. The
  // bytes are arbitrary, so a zero byte can stand in the middle, and the length has to come from
  // the string rather than from a terminator.
  const auto text = [&] {
    std::string s(static_cast<size_t>(pick(3) == 0 ? pick(300) : pick(12)), ' ');
    for (char& c : s) c = static_cast<char>(pick(256));
    return s;
  };
  // One shape in eight may have up to 1199 points, the others up to 11, and none at all is
  // possible.
  const auto shape = [&] {
    const int32_t n = pick(8) == 0 ? pick(1200) : pick(12);
    if (pick(3) != 0) return Shape::Star(n, value(), value(), value(), value());
    std::vector<graphics::tPoint> list(static_cast<size_t>(n));
    // Points hold 16 bits, so the cast keeps the low half of a value: 65546 becomes 10.
    for (auto& p : list) p = {static_cast<int16_t>(value()), static_cast<int16_t>(value())};
    return Shape::List(list);
  };
  // Mostly parts inside a made image, now and then any values; sizes small,
  // near the image's or huge.
  const auto sprite = [&] {
    graphics::tSprite s;
    // One size in six is any value; of the rest a quarter are 0 and the others lie between 0 and
    // 89.
    const auto size = [&] { return pick(6) == 0 ? value() : pick(4) == 0 ? 0 : pick(90); };
    s.Left = pick(5) == 0 ? value() : pick(40);
    s.Top = pick(5) == 0 ? value() : pick(40);
    // INT32_MAX reaches past the edge of whatever image is current, so a quarter of the parts have
    // to be cut to it.
    s.Width = pick(4) == 0 ? INT32_MAX : size();
    s.Height = pick(4) == 0 ? INT32_MAX : size();
    // The cast lets through numbers up to 8, the same turn that the sprites seed can write only as
    // a cast.
    s.Turn = static_cast<graphics::tTurn>(pick(9));
    s.ScaledWidth = pick(2) == 0 ? 0 : size();
    s.ScaledHeight = pick(2) == 0 ? 0 : size();
    s.Mode = static_cast<graphics::tPutMode>(pick(10));
    s.Alpha = pick(3) == 0 ? pick(256) : 255;
    return s;
  };
  // Quarter turns, whole degrees, fractions and any value.
  const auto angle = [&] {
    // Angles count in 64ths of a degree. The first case gives -360 to 360 degrees in steps of 90,
    // the second whole degrees from -360 to 359, and the third 0 up to 359 63/64 degrees.
    switch (pick(4)) {
      case 0: return 64 * 90 * (pick(9) - 4);
      case 1: return 64 * (pick(720) - 360);
      case 2: return pick(64 * 360);
      default: return value();
    }
  };
  Calls calls;
  // Each pass appends one call, so the sequence has count calls, and none when count is 0 or less.
  // What a call finds depends on the calls drawn before it: a PutImage may come before the first
  // MakeImage or long after the last.
  for (int k = 0; k < count; ++k) {
    // pick stops one short of kCount, so that case is never drawn. The switch has no default,
    // which lets a compiler warn when a new operation has no case here.
    switch (static_cast<Op>(pick(static_cast<int32_t>(Op::kCount)))) {
      case Op::kSetColor: calls.SetColor(value(), value(), value()); break;
      case Op::kSetBkColor: calls.SetBkColor(value(), value(), value()); break;
      case Op::kSetViewport: calls.SetViewport(value(), value(), value(), value()); break;
      case Op::kDrawPutPixel: calls.DrawPutPixel(value(), value()); break;
      case Op::kGetPixel: calls.GetPixel(value(), value()); break;
      case Op::kDrawHLine: calls.DrawHLine(value(), value(), value()); break;
      case Op::kDrawVLine: calls.DrawVLine(value(), value(), value()); break;
      case Op::kDrawLine: calls.DrawLine(value(), value(), value(), value()); break;
      case Op::kLine: calls.Line(value(), value(), value(), value()); break;
      case Op::kRectangle: calls.Rectangle(value(), value(), value(), value()); break;
      // The count is drawn apart from the shape, so it seldom equals the number of points in the
      // list: it may be negative, smaller or far larger. The other polygon calls do the same.
      case Op::kDrawPoly: calls.DrawPoly(value(), shape()); break;
      case Op::kDrawDrawPoly: calls.DrawDrawPoly(value(), shape()); break;
      // Columns run from -1 to 82 and rows from -1 to 32, so most positions fall on the text
      // screen and some just beside it.
      case Op::kGotoXY: calls.GotoXY(pick(84) - 1, pick(34) - 1); break;
      case Op::kTextColor: calls.TextColor(value(), value(), value()); break;
      case Op::kTextBackground: calls.TextBackground(value(), value(), value()); break;
      case Op::kPutChar: calls.PutChar(pick(256)); break;
      case Op::kWriteS: calls.WriteS(text()); break;
      case Op::kWriteI: calls.WriteI(value()); break;
      case Op::kWriteSF: calls.WriteSF(text(), value()); break;
      case Op::kWriteIF: calls.WriteIF(value(), value()); break;
      case Op::kCloseGraph: calls.CloseGraph(); break;
      case Op::kSetBank: calls.SetBank(value()); break;
      // The row stays within 0 to 15 and the bits within one byte, so each of these calls has
      // arguments in range.
      case Op::kSetGlyph: calls.SetGlyph(pick(256), pick(16), pick(256)); break;
      case Op::kFillPoly: calls.FillPoly(value(), shape()); break;
      case Op::kDrawFillPoly: calls.DrawFillPoly(value(), shape()); break;
      case Op::kClearDevice: calls.ClearDevice(); break;
      case Op::kResetDefaults: calls.ResetDefaults(); break;
      case Op::kOutputToScreen: calls.OutputToScreen(); break;
      case Op::kClearScreen: calls.ClearScreen(); break;
      case Op::kInitGraph: calls.InitGraph(); break;
      case Op::kBar: calls.Bar(value(), value(), value(), value()); break;
      case Op::kDrawBar: calls.DrawBar(value(), value(), value(), value()); break;
      case Op::kCircle: calls.Circle(value(), value(), value()); break;
      case Op::kDrawCircle: calls.DrawCircle(value(), value(), value()); break;
      case Op::kFillCircle: calls.FillCircle(value(), value(), value()); break;
      case Op::kDrawFillCircle: calls.DrawFillCircle(value(), value(), value()); break;
      case Op::kEllipse: calls.Ellipse(value(), value(), value(), value()); break;
      case Op::kDrawEllipse: calls.DrawEllipse(value(), value(), value(), value()); break;
      case Op::kFillEllipse: calls.FillEllipse(value(), value(), value(), value()); break;
      case Op::kDrawFillEllipse: calls.DrawFillEllipse(value(), value(), value(), value()); break;
      case Op::kOutTextXY: calls.OutTextXY(value(), value(), text()); break;
      case Op::kDrawOutTextXY: calls.DrawOutTextXY(value(), value(), text()); break;
      case Op::kMakeImage:
        // Seven times in eight a side is small, at most 699 by 59, so that most images can be made
        // and later put calls have something to draw. Any value in the remaining case brings
        // negative and huge sides.
        calls.MakeImage(pick(8) == 0 ? value() : pick(700), pick(8) == 0 ? value() : pick(60), pick(4) == 0 ? 1 : 0,
                        value(), pick(2) == 0 ? value() : 0xF81F);
        break;
      case Op::kGetImage: calls.GetImage(value(), value(), value(), value()); break;
      case Op::kDrawGetImage: calls.DrawGetImage(value(), value(), value(), value()); break;
      case Op::kPutImage: calls.PutImage(value(), value(), pick(10)); break;
      case Op::kDrawPutImage: calls.DrawPutImage(value(), value(), pick(10)); break;
      case Op::kMakeAlpha: calls.MakeAlpha(pick(4) == 0 ? 1 : 0, value()); break;
      // Half of the opacities are 0 to 255; the other half can lie far outside, to reach the
      // handling of both ends.
      case Op::kPutImageAlpha: calls.PutImageAlpha(value(), value(), pick(10), pick(2) == 0 ? pick(256) : value()); break;
      case Op::kDrawPutImageAlpha:
        calls.DrawPutImageAlpha(value(), value(), pick(10), pick(2) == 0 ? pick(256) : value());
        break;
      case Op::kPutSprite: calls.PutSprite(value(), value(), sprite()); break;
      case Op::kDrawPutSprite: calls.DrawPutSprite(value(), value(), sprite()); break;
      case Op::kRotateSprite: calls.RotateSprite(value(), value(), sprite(), angle()); break;
      case Op::kDrawRotateSprite: calls.DrawRotateSprite(value(), value(), sprite(), angle()); break;
      case Op::kMakeTileMap:
        // Tile sides are usually 1 to 20. The 1 + keeps zero out of the usual case, leaving it to
        // value(), since a tile without width or height would spoil most maps.
        calls.MakeTileMap(pick(8) == 0 ? value() : pick(60), pick(8) == 0 ? value() : pick(40),
                          pick(6) == 0 ? value() : 1 + pick(20), pick(6) == 0 ? value() : 1 + pick(20),
                          pick(4) == 0 ? 1 : 0, value());
        break;
      case Op::kPutTileMap: calls.PutTileMap(value(), value(), pick(10), pick(2) == 0 ? pick(256) : 255); break;
      case Op::kDrawPutTileMap: calls.DrawPutTileMap(value(), value(), pick(10), pick(2) == 0 ? pick(256) : 255); break;
      case Op::kMakeImage8:
        calls.MakeImage8(pick(8) == 0 ? value() : pick(700), pick(8) == 0 ? value() : pick(60), pick(4) == 0 ? 1 : 0,
                         value(), pick(256));
        break;
      case Op::kMakePalette: calls.MakePalette(value()); break;
      case Op::kPutImage8: calls.PutImage8(value(), value(), pick(10), pick(2) == 0 ? pick(256) : 255); break;
      case Op::kDrawPutImage8: calls.DrawPutImage8(value(), value(), pick(10), pick(2) == 0 ? pick(256) : 255); break;
      case Op::kOutTextXYScaled: calls.OutTextXYScaled(value(), value(), text(), pick(4) == 0 ? value() : pick(9)); break;
      case Op::kDrawOutTextXYScaled:
        calls.DrawOutTextXYScaled(value(), value(), text(), pick(4) == 0 ? value() : pick(9));
        break;
      // The usual heights run from 0 to kMaxFontHeight + 1, so both the height below the smallest
      // and the one above the largest come up.
      case Op::kMakeFont: calls.MakeFont(pick(8) == 0 ? value() : pick(graphics::kMaxFontHeight + 2), pick(4) == 0 ? 1 : 0, value()); break;
      case Op::kOutTextXYFont: calls.OutTextXYFont(value(), value(), text(), pick(4) == 0 ? value() : pick(6)); break;
      case Op::kDrawOutTextXYFont: calls.DrawOutTextXYFont(value(), value(), text(), pick(4) == 0 ? value() : pick(6)); break;
      // Listed only to make the switch complete.
      case Op::kCount: break;
    }
  }
  return calls;
}

}  // namespace fuzz
