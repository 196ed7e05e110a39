// Images: GetImage takes the rectangle cut to the screen or viewport,
// PutImage combines pixel by pixel in each mode and clips, and images that
// are not valid or modes outside the list draw nothing; against worked cases
// and the reference of the whole unit.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <raster/core.h>
#include "reference/frame.h"
#include "shapes_test_support.h"

namespace {

namespace g = graphics;
using g::tImage;
using g::tPutMode;
using shapes_test::Call;

// A frame in which every pixel differs from its neighbours.
void PatternFrame() {
  // Neighbours in a row differ by 7 and neighbours in a column by 640, so a block read or drawn
  // one pixel off shows up in a comparison. The words go straight into Buf, so the viewport has no
  // say here.
  for (size_t y = 0; y < 480; ++y)
    for (size_t x = 0; x < 640; ++x) g::Buf[y][x] = static_cast<g::tColor>(y * 640 + x * 7 + 0x5A5A);
}

// The pixel count is not checked against width and height, because the tests for images that are
// not valid build theirs here too. Transparent keeps whatever tImage gives it until the caller
// sets it.
tImage Image(int32_t width, int32_t height, std::vector<g::tColor> pixels) {
  tImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels = std::move(pixels);
  return image;
}

// A valid image of random words, about one in four the transparent colour.
tImage RandomImage(std::mt19937& random, int32_t width, int32_t height) {
  // The sides are widened to size_t before multiplying, so neither may be negative; a side of zero
  // gives an image without pixels.
  tImage image = Image(width, height, std::vector<g::tColor>(static_cast<size_t>(width) * static_cast<size_t>(height)));
  image.Transparent = static_cast<g::tColor>(random());
  for (g::tColor& p : image.Pixels) p = random() % 4 == 0 ? image.Transparent : static_cast<g::tColor>(random());
  return image;
}

class ImageTest : public shapes_test::ShapesTest {
 protected:
  void SetUp() override {
    ShapesTest::SetUp();
    PatternFrame();
  }
};

TEST_F(ImageTest, DrawGetImageTakesTheRectangleCutToTheScreen) {
  // Both corners belong to the rectangle and may come in either order: 10 to 13 is 4 columns, and
  // -5 to 3 is cut to 0 to 3, again 4. A rectangle wholly off the screen must give 0 x 0. In the
  // last case the uncut width does not fit in 32 bits.
  struct Case {
    int32_t x1, y1, x2, y2;
    int32_t left, top, width, height;  // what it takes
  };
  const std::vector<Case> cases = {
      {10, 20, 13, 22, 10, 20, 4, 3},   {13, 22, 10, 20, 10, 20, 4, 3},        {5, 5, 5, 5, 5, 5, 1, 1},
      {-5, -5, 3, 2, 0, 0, 4, 3},       {630, 470, 700, 500, 630, 470, 10, 10}, {640, 0, 700, 10, 0, 0, 0, 0},
      {0, -9, 10, -1, 0, 0, 0, 0},      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 640, 480},
  };
  for (const Case& c : cases) {
    // The image starts with a size and pixels of its own, so anything left over from before the
    // call is noticed. Only Transparent has to survive it.
    tImage image = Image(3, 3, std::vector<g::tColor>(9, 0xAAAA));
    image.Transparent = 0x1111;
    g::DrawGetImage(c.x1, c.y1, c.x2, c.y2, image);
    const std::string call = Call("DrawGetImage", c.x1, c.y1, c.x2, c.y2);
    // The size checks are ASSERTs because the loop below indexes Pixels by the expected size and
    // would read past the end of a smaller image.
    ASSERT_EQ(image.Width, c.width) << call;
    ASSERT_EQ(image.Height, c.height) << call;
    ASSERT_EQ(image.Pixels.size(), static_cast<size_t>(c.width * c.height)) << call;
    EXPECT_EQ(image.Transparent, 0x1111) << call;
    // Mismatches are counted and reported once; the full-screen case alone compares 307200 pixels.
    size_t wrong = 0;
    for (int32_t j = 0; j < c.height; ++j)
      for (int32_t i = 0; i < c.width; ++i)
        wrong += image.Pixels[static_cast<size_t>(j * c.width + i)] != g::GetPixel(c.left + i, c.top + j) ? 1u : 0u;
    EXPECT_EQ(wrong, 0u) << call;
  }
}

TEST_F(ImageTest, GetImageTakesViewportCoordinatesAndTheRectangleCutToTheViewport) {
  // Corners count from the viewport's origin: (150, 90)-(500, 500) in the first viewport starts at
  // (250, 140) on the screen and is cut at (299, 149), leaving 50 x 10. The third viewport has its
  // left edge beyond its right.
  for (const auto& [left, top, right, bottom] : {std::array{100, 50, 299, 149}, std::array{-50, -20, 100, 60},
                                                 std::array{300, 200, 100, 400}, std::array{600, 400, 900, 700}})
    for (const auto& [x1, y1, x2, y2] : {std::array{0, 0, 9, 9}, std::array{-20, -20, 30, 5},
                                         std::array{150, 90, 500, 500}, std::array{INT32_MAX, 0, INT32_MIN, 1}}) {
      g::SetViewport(left, top, right, bottom);
      tImage image, expected;
      g::GetImage(x1, y1, x2, y2, image);
      Reference().GetImage(x1, y1, x2, y2, expected);
      const std::string call = Call("SetViewport", left, top, right, bottom) + " " + Call("GetImage", x1, y1, x2, y2);
      EXPECT_EQ(image.Width, expected.Width) << call;
      EXPECT_EQ(image.Height, expected.Height) << call;
      EXPECT_EQ(image.Pixels, expected.Pixels) << call;
    }
}

TEST_F(ImageTest, EachModeCombinesTheImageWithThePixelsUnderIt) {
  // The transparent colour appears twice, since the modes other than kTransparent must treat it as
  // an ordinary word.
  tImage image = Image(3, 2, {0x0F0F, 0xF81F, 0x0000, 0xFFFF, 0x1234, 0xF81F});
  image.Transparent = 0xF81F;
  struct Case {
    tPutMode mode;
    // A plain function pointer, so the lambdas below cannot capture the image and the transparent
    // colour is written out again in the last one.
    g::tColor (*result)(g::tColor under, g::tColor over);
  };
  const std::vector<Case> cases = {
      {tPutMode::kCopy, [](g::tColor, g::tColor s) { return s; }},
      {tPutMode::kXor, [](g::tColor d, g::tColor s) { return static_cast<g::tColor>(d ^ s); }},
      {tPutMode::kAnd, [](g::tColor d, g::tColor s) { return static_cast<g::tColor>(d & s); }},
      {tPutMode::kOr, [](g::tColor d, g::tColor s) { return static_cast<g::tColor>(d | s); }},
      {tPutMode::kNot, [](g::tColor, g::tColor s) { return static_cast<g::tColor>(~s); }},
      {tPutMode::kTransparent, [](g::tColor d, g::tColor s) { return s == 0xF81F ? d : s; }},
  };
  for (const Case& c : cases) {
    PatternFrame();
    const g::tBuf before = g::Buf;
    g::DrawPutImage(101, 57, image, c.mode);
    // Results are worked out from the saved frame, and the whole frame is compared, so a pixel
    // changed outside the 3 x 2 block fails too. At (102, 57) the pattern holds 0xEBA4 and the
    // image 0xF81F: kXor gives 0x13BB, kTransparent leaves 0xEBA4.
    g::tBuf expected = before;
    for (size_t j = 0; j < 2; ++j)
      for (size_t i = 0; i < 3; ++i)
        expected[57 + j][101 + i] = c.result(before[57 + j][101 + i], image.Pixels[j * 3 + i]);
    EXPECT_TRUE(reference::SameFrame(g::Buf, expected)) << "mode " << static_cast<int>(c.mode);
  }
}

TEST_F(ImageTest, AnImageThatIsNotValidOrAModeOutsideTheListDrawsNothing) {
  struct Case {
    const char* name;
    tImage image;
    tPutMode mode;
  };
  // Two sizes catch a product taken in 32 bits: INT32_MAX squared wraps to 1 and 2 * INT32_MIN to
  // 0, and either would seem covered by the pixels supplied.
  const std::vector<Case> cases = {
      {"negative width", Image(-1, 2, std::vector<g::tColor>(4)), tPutMode::kCopy},
      {"negative height", Image(2, INT32_MIN, std::vector<g::tColor>(4)), tPutMode::kCopy},
      {"a pixel short", Image(3, 3, std::vector<g::tColor>(8)), tPutMode::kCopy},
      {"huge", Image(INT32_MAX, INT32_MAX, std::vector<g::tColor>(16)), tPutMode::kNot},
      {"no rows", Image(5, 0, {}), tPutMode::kNot},
      {"no columns", Image(0, 5, {}), tPutMode::kNot},
      {"mode 8", Image(2, 2, std::vector<g::tColor>(4, 0x1234)), static_cast<tPutMode>(8)},
      {"mode 255", Image(2, 2, std::vector<g::tColor>(4)), static_cast<tPutMode>(255)},
  };
  // One snapshot serves all cases because none may draw; once a case does, the later ones fail
  // with it.
  const g::tBuf before = g::Buf;
  for (const Case& c : cases) {
    g::DrawPutImage(0, 0, c.image, c.mode);
    g::PutImage(10, 10, c.image, c.mode);
    EXPECT_TRUE(reference::SameFrame(g::Buf, before)) << c.name;
  }
  // Words past Width * Height are ignored.
  g::DrawPutImage(0, 0, Image(1, 1, {0x0001, 0x0002}), tPutMode::kCopy);
  EXPECT_EQ(g::Buf[0][0], 0x0001);
  // The pattern's 0x5A61 must still be here, not the surplus word 0x0002.
  EXPECT_EQ(g::Buf[0][1], before[0][1]);
}

TEST_F(ImageTest, AnImageTakenAndPutBackElsewhereCopiesTheBlock) {
  tImage image;
  g::DrawGetImage(200, 100, 263, 131, image);
  g::tBuf expected = g::Buf;
  // The corners taken are inclusive, hence 64 columns and 32 rows. The target rows 300 to 331 lie
  // clear of the source, so putting the block back at the end changes nothing.
  for (size_t j = 0; j < 32; ++j)
    for (size_t i = 0; i < 64; ++i) expected[300 + j][17 + i] = g::Buf[100 + j][200 + i];
  g::DrawPutImage(17, 300, image, tPutMode::kCopy);
  EXPECT_TRUE(reference::SameFrame(g::Buf, expected));
  g::DrawPutImage(200, 100, image, tPutMode::kCopy);
  EXPECT_TRUE(reference::SameFrame(g::Buf, expected)) << "put back where it was taken";
}

TEST_F(ImageTest, PutImageIsClippedAtTheScreenAndTheViewport) {
  std::mt19937 random(4);
  const tImage image = RandomImage(random, 50, 30);
  const std::vector<std::array<int32_t, 4>> viewports = {
      {0, 0, 639, 479}, {100, 50, 299, 149}, {-50, -20, 100, 60}, {600, 400, 900, 700}, {300, 200, 100, 400}};
  // At (-49, -29) only the image's last pixel reaches the origin, and at (-50, 0) none does. At
  // (615, 465) the screen keeps 25 x 15 pixels. The extreme values test adding the origin and the
  // image size.
  const std::vector<std::pair<int32_t, int32_t>> places = {
      {0, 0}, {-10, -5}, {-49, -29}, {-50, 0}, {190, 140}, {615, 465}, {INT32_MIN, 0}, {INT32_MAX, INT32_MAX}};
  for (const auto& [left, top, right, bottom] : viewports)
    for (const auto& [x, y] : places)
      for (const tPutMode mode : {tPutMode::kCopy, tPutMode::kTransparent, tPutMode::kXor}) {
        // The pattern is laid afresh because kXor and kTransparent depend on what lies beneath.
        PatternFrame();
        g::SetViewport(left, top, right, bottom);
        Reference().PutImage(x, y, image, mode);
        g::PutImage(x, y, image, mode);
        ASSERT_TRUE(AsReference()) << Call("SetViewport", left, top, right, bottom) << " "
                                   << Call("PutImage", x, y) << " mode " << static_cast<int>(mode);
        // The viewport stays set, so DrawPutImage would be caught if it differed from the
        // reference in heeding it.
        PatternFrame();
        Reference().DrawPutImage(x, y, image, mode);
        g::DrawPutImage(x, y, image, mode);
        ASSERT_TRUE(AsReference()) << Call("DrawPutImage", x, y) << " mode " << static_cast<int>(mode);
      }
}

TEST_F(ImageTest, RandomImagesAgreeWithTheReference) {
  std::mt19937 random(8);
  // The range is -130 to 769, past the screen on all sides. The cast comes before the subtraction,
  // which would otherwise wrap in unsigned arithmetic.
  const auto coordinate = [&random] { return static_cast<int32_t>(random() % 900) - 130; };
  for (int k = 0; k < 200; ++k) {
    const tImage image = RandomImage(random, static_cast<int32_t>(random() % 700), static_cast<int32_t>(random() % 60));
    const auto mode = static_cast<tPutMode>(random() % 7);
    // Odd rounds keep the previous viewport, and the frame is not reset between rounds, so images
    // pile up on one another.
    if (k % 2 == 0) g::SetViewport(coordinate(), coordinate(), coordinate(), coordinate());
    const int32_t x = coordinate(), y = coordinate();
    Reference().PutImage(x, y, image, mode);
    g::PutImage(x, y, image, mode);
    ASSERT_TRUE(AsReference()) << Call("SetViewport", g::XLeft, g::YTop, g::XRight, g::YBottom) << " "
                               << Call("PutImage", x, y) << " of " << image.Width << " x " << image.Height
                               << ", mode " << static_cast<int>(mode);
  }
}

}  // namespace
