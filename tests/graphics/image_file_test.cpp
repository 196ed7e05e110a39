// LoadPng and SavePng: round trips, what each kind of PNG decodes to, alpha
// and the transparent colour, bad and huge files reported without a stop,
// files without end read no further than they need, and the failed file
// operations that stop the program with their run-time error.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <raster/graphics.h>
#include "file_bytes.h"
#include "png_reader.h"
#include "png_samples.h"
#include "system_messages.h"
#include "temp_dir.h"

namespace {

namespace g = graphics;
using g::tImage;
using g::tImageError;

// Tests reading and writing pictures of 16-bit colour words as PNG files. The fixture tests build
// a file from samples, chunks or raw bytes, pass it through LoadPng or SavePng and compare words,
// sizes and the returned tImageError. Bad contents and bad images come back as such a value, while
// a failed file operation ends the process, so those cases run in death-test children whose exit
// code and error text are checked. The endless and huge files also run in children, which turn
// LoadPng's verdict into their exit code. The caller's Transparent is an input to LoadPng, so it
// must be set before the call.
void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// About one pixel in five gets the image's transparent colour, which a random 16-bit word would
// hit only once in 65536. The sizes are widened before they are multiplied, so the product is not
// formed in 32-bit int.
tImage RandomImage(std::mt19937& random, int32_t width, int32_t height) {
  tImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (g::tColor& p : image.Pixels) p = random() % 5 == 0 ? image.Transparent : static_cast<g::tColor>(random());
  return image;
}

// The words LoadPng gives for the file, or the error; the image starts with
// the transparent colour given.
struct Loaded {
  tImageError error;
  tImage image;
};
// Transparent is set before LoadPng runs because the decoder marks clear pixels with it and moves
// opaque pixels away from it.
Loaded Load(const std::string& name, g::tColor transparent = g::kDefaultTransparent) {
  Loaded loaded{tImageError::kNone, {}};
  loaded.image.Transparent = transparent;
  loaded.error = g::LoadPng(name, loaded.image);
  return loaded;
}

// An 8-bit RGBA file's bytes as the PNG reader reads them back, 4 a pixel.
std::vector<uint8_t> RgbaOf(const std::string& name) {
  std::vector<uint8_t> rgba;
  // A file that cannot be read gives an empty vector, which fails a comparison with real pixels.
  return ReadRgbaPng(name, rgba) ? rgba : std::vector<uint8_t>{};
}

// The folder lasts as long as the fixture object, which is one test, so names such as kind.png can
// be used again in the next.
class PngFile : public ::testing::Test {
 protected:
  TempDir dir_;
};

// The colour type in a PNG file's header: 2 for RGB, 6 for RGBA.
int ColourTypeOf(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  // The signature takes 8 bytes, the IHDR length and type 8, width and height 8 and the bit depth
  // 1, so the colour type is byte 25 and 26 bytes are enough. A shorter file gives -1, which is no
  // colour type.
  std::vector<char> start(26);
  return file.read(start.data(), 26) ? static_cast<uint8_t>(start[25]) : -1;
}

// With a pixel of the transparent colour the file is RGBA; with none, RGB,
// which reads back the same.
TEST_F(PngFile, WhatSavePngWritesLoadPngGivesBackWordForWord) {
  // A fixed seed gives the same pictures on each run, so a failure can be repeated.
  std::mt19937 random(12);
  for (const bool transparent : {true, false})
    for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {1, 1000}, {640, 480}, {257, 3}}) {
      tImage image = RandomImage(random, width, height);
      // RandomImage used the default transparent colour; from here on those pixels are ordinary
      // ones. The new colour may occur in the picture by chance, so it is first cleared out by
      // flipping the lowest blue bit, as 1234h to 1235h, and then put back at pixel 0 when RGBA is
      // wanted. Without the clearing, the RGB case could hold a clear pixel and be written as
      // RGBA.
      image.Transparent = static_cast<g::tColor>(random());
      std::replace(image.Pixels.begin(), image.Pixels.end(), image.Transparent,
                   static_cast<g::tColor>(image.Transparent ^ 1));
      if (transparent) image.Pixels[0] = image.Transparent;
      ASSERT_EQ(g::SavePng("round.png", image), tImageError::kNone);
      EXPECT_EQ(ColourTypeOf("round.png"), transparent ? 6 : 2) << width << " x " << height;
      // The same transparent colour must go in, or clear pixels would come back as another word.
      const Loaded loaded = Load("round.png", image.Transparent);
      ASSERT_EQ(loaded.error, tImageError::kNone) << width << " x " << height;
      EXPECT_EQ(loaded.image.Width, width);
      EXPECT_EQ(loaded.image.Height, height);
      EXPECT_EQ(loaded.image.Pixels, image.Pixels) << width << " x " << height << (transparent ? ", RGBA" : ", RGB");
    }
}

TEST_F(PngFile, SavePngWidensEachChannelByBitReplicationAndMarksTheTransparentColour) {
  tImage image;
  image.Width = 4;
  image.Height = 1;
  // 0841h has red 1, green 2 and blue 1. Five bits widen as v << 3 | v >> 2 and six as v << 2 | v
  // >> 4, so each channel becomes 8; the clear pixel keeps these colour bytes beside its alpha of
  // 0. For 8410h, red and blue 16 give 128 + 4 = 132 and green 32 gives 128 + 2 = 130.
  image.Transparent = 0x0841;
  image.Pixels = {0xFFFF, 0xF800, 0x0841, 0x8410};
  ASSERT_EQ(g::SavePng("widened.png", image), tImageError::kNone);
  EXPECT_EQ(RgbaOf("widened.png"), (std::vector<uint8_t>{255, 255, 255, 255, 255, 0, 0, 255, 8, 8, 8, 0,  //
                                                         132, 130, 132, 255}));
}

TEST_F(PngFile, EveryKindOfPngDecodesToTheNearestWords) {
  struct Case {
    const char* name;
    PngSamples png;
    std::vector<g::tColor> expected;
  };
  const g::tColor t = g::kDefaultTransparent;
  // Alpha below 128 becomes the transparent colour and the rest is taken as opaque, without
  // blending: 127 gives t, 128 the pixel's own colour. Wide alpha is scaled first, so 7FFFh
  // becomes 127 and is clear. Two-bit grey is multiplied by 85, as 3 * 85 = 255. The last case
  // keeps an opaque pixel from turning clear: 255, 0, 255 would be F81Fh, the transparent colour
  // itself, so its lowest green bit is flipped to give F83Fh.
  const std::vector<Case> cases = {
      {"RGB", {3, 1, 2, 8, false, {255, 255, 255, 0, 4, 0, 128, 64, 32}, {}, {}, {}},
       {0xFFFF, 0x0020, g::NearestColor(128, 64, 32)}},
      {"RGBA, alpha either side of one half",
       {3, 1, 6, 8, false, {10, 20, 30, 127, 10, 20, 30, 128, 1, 2, 3, 0}, {}, {}, {}},
       {t, g::NearestColor(10, 20, 30), t}},
      {"grey", {3, 1, 0, 8, false, {0, 100, 255}, {}, {}, {}},
       {0x0000, g::NearestColor(100, 100, 100), 0xFFFF}},
      {"grey, 1 bit", {3, 1, 0, 1, false, {1, 0, 1}, {}, {}, {}}, {0xFFFF, 0x0000, 0xFFFF}},
      {"grey, 2 bits", {4, 1, 0, 2, false, {0, 1, 2, 3}, {}, {}, {}},
       {0x0000, g::NearestColor(85, 85, 85), g::NearestColor(170, 170, 170), 0xFFFF}},
      {"grey and alpha", {2, 1, 4, 8, false, {200, 255, 200, 0}, {}, {}, {}},
       {g::NearestColor(200, 200, 200), t}},
      {"16-bit RGB, scaled to 8 bits", {3, 1, 2, 16, false, {0xFFFF, 0x8080, 0x7FFF, 0x0000, 0x0101, 0x00FF,
                                                            0x1234, 0xABCD, 0x5555}, {}, {}, {}},
       {g::NearestColor(255, 128, 127), g::NearestColor(0, 1, 1), g::NearestColor(0x12, 0xAB, 0x55)}},
      {"16-bit grey and alpha", {2, 1, 4, 16, false, {0xFFFF, 0x7FFF, 0x0000, 0x8000}, {}, {}, {}},
       {t, 0x0000}},
      {"palette with alpha", {3, 1, 3, 8, false, {2, 0, 1}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 0, 200}, {}},
       {0x001F, 0xF800, t}},
      {"palette, 1 bit", {3, 1, 3, 1, false, {0, 1, 1}, {0, 0, 0, 255, 255, 255}, {}, {}}, {0x0000, 0xFFFF, 0xFFFF}},
      {"grey with a transparent value", {3, 1, 0, 8, false, {7, 8, 9}, {}, {}, {8}},
       {g::NearestColor(7, 7, 7), t, g::NearestColor(9, 9, 9)}},
      {"RGB with a transparent value", {2, 1, 2, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}, {4, 5, 6}},
       {g::NearestColor(1, 2, 3), t}},
      {"an opaque pixel of the transparent colour", {1, 1, 2, 8, false, {255, 0, 255}, {}, {}, {}}, {0xF83F}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WritePngSamples("kind.png", c.png)) << c.name;
    const Loaded loaded = Load("kind.png");
    ASSERT_EQ(loaded.error, tImageError::kNone) << c.name;
    EXPECT_EQ(loaded.image.Width, static_cast<int32_t>(c.png.width)) << c.name;
    EXPECT_EQ(loaded.image.Height, static_cast<int32_t>(c.png.height)) << c.name;
    EXPECT_EQ(loaded.image.Pixels, c.expected) << c.name;
    EXPECT_EQ(loaded.image.Transparent, t) << c.name;
  }
}

TEST_F(PngFile, AnInterlacedFileDecodesAsTheSamePictureUninterlaced) {
  std::mt19937 random(2);
  // Neither 13 nor 11 is a multiple of 8, the side of the interlacing pattern's block, so the
  // passes also meet incomplete blocks at the right and bottom edges.
  PngSamples png{13, 11, 2, 8, false, {}, {}, {}, {}};
  for (size_t k = 0; k < 13 * 11 * 3; ++k) png.samples.push_back(static_cast<uint16_t>(random() % 256));
  ASSERT_TRUE(WritePngSamples("plain.png", png));
  png.interlaced = true;
  ASSERT_TRUE(WritePngSamples("interlaced.png", png));
  const Loaded plain = Load("plain.png"), interlaced = Load("interlaced.png");
  ASSERT_EQ(plain.error, tImageError::kNone);
  ASSERT_EQ(interlaced.error, tImageError::kNone);
  EXPECT_EQ(interlaced.image.Pixels, plain.image.Pixels);
  // Two decodes that were wrong in the same way would still be equal, so one pixel is checked
  // against its source: column 7 of row 5 is pixel 72, whose samples start at 216.
  EXPECT_EQ(plain.image.Pixels[5 * 13 + 7],
            g::NearestColor(png.samples[(5 * 13 + 7) * 3], png.samples[(5 * 13 + 7) * 3 + 1],
                            png.samples[(5 * 13 + 7) * 3 + 2]));
}

TEST_F(PngFile, TheTransparentColourOnEntryMarksTransparentPixels) {
  // The pixels are clear black, opaque black and an opaque green of 4. That green is 4 * 63 / 255
  // = 0.99, rounded to 1, which is 0020h without any adjustment, so two different source colours
  // end as the same word.
  ASSERT_TRUE(WritePngSamples("alpha.png", {3, 1, 6, 8, false, {0, 0, 0, 0, 0, 0, 0, 255, 0, 4, 0, 255}, {}, {}, {}}));
  const Loaded loaded = Load("alpha.png", 0x0000);
  ASSERT_EQ(loaded.error, tImageError::kNone);
  EXPECT_EQ(loaded.image.Transparent, 0x0000);
  // Opaque black is the transparent colour here, so it becomes 0020h.
  EXPECT_EQ(loaded.image.Pixels, (std::vector<g::tColor>{0x0000, 0x0020, 0x0020}));
}

TEST_F(PngFile, AFileThatIsNotAWholePngIsReportedAndTheImageKept) {
  ASSERT_TRUE(WritePngSamples("good.png", {20, 20, 2, 8, false, std::vector<uint16_t>(20 * 20 * 3, 77), {}, {}, {}}));
  const std::vector<uint8_t> good = FileBytes("good.png");
  std::vector<uint8_t> bad_crc = good;
  // The 8 bytes of signature, 4 of length, 4 of type and 13 of header data put the CRC at bytes 29
  // to 32.
  bad_crc[29] ^= 0xFF;  // IHDR's CRC
  std::vector<uint8_t> bad_data = good;
  // Counted from the end, IEND takes 12 bytes and the CRC before it 4, so the changed byte belongs
  // to the data of the chunk before IEND.
  bad_data[good.size() - 20] ^= 0x55;  // inside the compressed pixels
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G', '\n'}},
      {"a JPEG's start", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0}},
      {"the signature alone", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"a damaged header", bad_crc},
      {"damaged pixels", bad_data},
      {"no pixel data", PngBytes({{"IHDR", HeaderData(4, 4, 8, 2)}, {"IEND", {}}})},
  };
  // The cuts fall inside the signature, inside IHDR, right after IHDR (8 + 25 = 33), halfway,
  // right before IEND and one byte before the end. The last two show that a file with its pixel
  // data present is still refused unless IEND is complete.
  for (const size_t length : {size_t{7}, size_t{20}, size_t{33}, good.size() / 2, good.size() - 12, good.size() - 1})
    cases.push_back({"cut off", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(length))});
  for (const Case& c : cases) {
    WriteBytes("bad.png", c.bytes);
    tImage image;
    // A small picture with a known word makes any write to the image before the verdict visible.
    image.Width = 1;
    image.Height = 1;
    image.Pixels = {0x1234};
    EXPECT_EQ(g::LoadPng("bad.png", image), tImageError::kNotPng) << c.name << ", " << c.bytes.size() << " bytes";
    EXPECT_EQ(image.Width, 1) << c.name;
    EXPECT_EQ(image.Pixels, std::vector<g::tColor>{0x1234}) << c.name;
  }
}

TEST_F(PngFile, APictureOfMoreThanTheMostPixelsIsTooLarge) {
  // The limit is 2^22 = 4194304 pixels: 2049 * 2048 is 4196352, and the second size is over by a
  // single pixel. The product of the third needs 64 bits; cut to 32 it would be 1 and pass the
  // limit.
  for (const auto& [width, height] : {std::pair{2049u, 2048u}, {4194305u, 1u}, {0x7FFFFFFFu, 0x7FFFFFFFu}}) {
    // The size is judged before any pixel data is read.
    WriteBytes("huge.png", PngBytes({{"IHDR", HeaderData(width, height, 8, 6)}, {"IDAT", {1, 2, 3}}, {"IEND", {}}}));
    tImage image;
    EXPECT_EQ(g::LoadPng("huge.png", image), tImageError::kTooLarge) << width << " x " << height;
    // The image started out empty, and a refused file must not leave its claimed width behind.
    EXPECT_EQ(image.Width, 0);
  }
  // The most pixels load.
  const std::vector<uint16_t> white(2048 * 2048, 1);
  // One-bit grey keeps the file for 4194304 pixels small, and sample 1 at that depth is full
  // white.
  ASSERT_TRUE(WritePngSamples("most.png", {2048, 2048, 0, 1, false, white, {}, {}, {}}));
  const Loaded most = Load("most.png");
  ASSERT_EQ(most.error, tImageError::kNone);
  EXPECT_EQ(most.image.Pixels.size(), size_t{1} << 22);
  EXPECT_EQ(most.image.Pixels.back(), 0xFFFF);
}

// --- Files without end, or far larger than any picture ---

// LoadPng's verdict on name, run by the caller in a child process, which
// ends by std::exit so that its TempDir is removed (temp_dir.h). On Linux
// outside AddressSanitizer (which reserves far more address space than it
// uses) the child may map only 256 MiB more than it has, so a LoadPng that
// read a file of gigabytes whole would fail there.
int VerdictInLittleMemory(const std::string& name) {
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  // The first number in statm is the size of the address space in pages. With 5000 pages of 4096
  // bytes the limit would be 20480000 + 268435456 = 288915456 bytes.
  const rlimit limit{pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) + (uint64_t{256} << 20), RLIM_INFINITY};
  // If the limit cannot be set, the function returns before LoadPng runs, so no verdict is given
  // without it.
  if (::setrlimit(RLIMIT_AS, &limit) != 0) return 100;
#endif
  tImage image;
  // A failed file operation ends the process inside LoadPng, so this line returns only when the
  // contents were judged.
  return static_cast<int>(g::LoadPng(name, image));
}

TEST(PngFileDeathTest, AHugeSparseFileIsJudgedOnItsFirstChunks) {
  // In this style the child starts the program again and repeats the test up to its own
  // EXPECT_EXIT. The folder and file are therefore made again in the child, and the steps before
  // the macro must work when repeated.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The data is one row of one pixel: filter type 0, then grey 7.
  const std::vector<uint8_t> small = PngBytes({{"IHDR", HeaderData(1, 1, 8, 0)}, {"IDAT", ZlibStored({0, 7})}, {"IEND", {}}});
  std::vector<uint8_t> claims = PngBytes({{"IHDR", HeaderData(1, 1, 8, 0)}});
  // A chunk starts with its length, high byte first: 7FFFFF00h is 2147483392, 256 bytes less than
  // 2 GiB. Only the claim is in the file, and zeros follow it.
  claims.insert(claims.end(), {0x7F, 0xFF, 0xFF, 0x00, 't', 'E', 'X', 't'});
  struct Case {
    const char* name;
    std::vector<uint8_t> start;  // then zeros to 3 GiB
    tImageError verdict;
  };
  const std::vector<Case> cases = {
      {"zeros", {}, tImageError::kNotPng},
      {"a small PNG, then zeros", small, tImageError::kNone},
      {"a text chunk of 2 GiB", claims, tImageError::kTooLarge},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes("huge.png", c.start);
    // Growing the file fills it with zeros, which a file system with sparse files need not store.
    // The cast comes before the shift because 3 << 30 does not fit a 32-bit int.
    std::filesystem::resize_file("huge.png", uintmax_t{3} << 30);
    EXPECT_EXIT(std::exit(VerdictInLittleMemory("huge.png")), ::testing::ExitedWithCode(static_cast<int>(c.verdict)),
                "")
        << c.name;
  }
}

#if !defined(_WIN32)
// A FIFO whose writer sends start and then repeats more for ever, from a
// thread of the child process that reads it. The writing end is open before
// the reader opens the FIFO, so that the reader never finds it without one.
void WriteWithoutEnd(const std::string& fifo, std::vector<uint8_t> start, std::vector<uint8_t> more) {
  // Opening a FIFO for writing alone would wait for a reader, and the reader is this same thread,
  // later. Linux opens it at once for reading and writing. As the descriptor also counts as a
  // reader, a write after LoadPng has closed its end waits on a full pipe and raises no SIGPIPE.
  const int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) std::_Exit(101);
  // A pipe holds a limited amount, so writing from the calling thread could block before LoadPng
  // began to read. The thread owns its buffers, which outlive this call, and it is detached
  // because it has no end to join; the exit of the process ends it.
  std::thread([fd, start = std::move(start), more = std::move(more)] {
    bool open = ::write(fd, start.data(), start.size()) == static_cast<ssize_t>(start.size());
    while (open) open = ::write(fd, more.data(), more.size()) == static_cast<ssize_t>(more.size());
  }).detach();
}

TEST(PngFileDeathTest, AStreamWithoutEndIsReadOnlyAsFarAsItNeeds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<uint8_t> small = PngBytes({{"IHDR", HeaderData(1, 1, 8, 0)}, {"IDAT", ZlibStored({0, 7})}, {"IEND", {}}});
  const std::vector<uint8_t> header = PngBytes({{"IHDR", HeaderData(1, 1, 8, 0)}});
  const std::vector<uint8_t> text_chunk = PngBytes({{"tEXt", std::vector<uint8_t>(65536, 'a')}});
  // PngBytes puts the 8-byte signature first. It is left off here, so that repeating these bytes
  // gives one whole chunk after another: 65536 bytes of text and 12 of length, type and CRC.
  const std::vector<uint8_t> text(text_chunk.begin() + 8, text_chunk.end());
  EXPECT_EXIT(std::exit(VerdictInLittleMemory("/dev/zero")), ::testing::ExitedWithCode(static_cast<int>(tImageError::kNotPng)), "");
  // Random bytes match the 8-byte signature with a chance of 1 in 2^64, so the verdict can be
  // relied on.
  EXPECT_EXIT(std::exit(VerdictInLittleMemory("/dev/urandom")), ::testing::ExitedWithCode(static_cast<int>(tImageError::kNotPng)), "");
  struct Case {
    const char* name;
    std::vector<uint8_t> start, more;
    tImageError verdict;
  };
  const std::vector<Case> cases = {
      {"a small PNG, then zeros", small, std::vector<uint8_t>(65536), tImageError::kNone},
      {"text chunks", header, text, tImageError::kTooLarge},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The child repeats this line in its own folder and so has its own FIFO, which its writer and
    // LoadPng share.
    ASSERT_EQ(::mkfifo("endless.png", 0644), 0);
    EXPECT_EXIT(
        {
          WriteWithoutEnd("endless.png", c.start, c.more);
          std::exit(VerdictInLittleMemory("endless.png"));
        },
        ::testing::ExitedWithCode(static_cast<int>(c.verdict)), "")
        << c.name;
  }
}
#endif

TEST_F(PngFile, SavePngRefusesAnImageItCannotWriteAndWritesNothing) {
  struct Case {
    const char* name;
    int32_t width, height;
    size_t pixels;
    tImageError error;
  };
  // The first two have a pixel count that equals width times height, 0, and are still not valid,
  // so the sides themselves must be positive. The last has the right count for its size, 2049 *
  // 2048, so only the limit of 2^22 pixels refuses it.
  const std::vector<Case> cases = {
      {"empty", 0, 0, 0, tImageError::kNotValid},          {"no rows", 4, 0, 0, tImageError::kNotValid},
      {"a pixel short", 3, 3, 8, tImageError::kNotValid},  {"a negative width", -1, 5, 5, tImageError::kNotValid},
      {"too many pixels", 2049, 2048, 2049 * 2048, tImageError::kTooLarge},
  };
  for (const Case& c : cases) {
    tImage image;
    image.Width = c.width;
    image.Height = c.height;
    image.Pixels.resize(c.pixels);
    EXPECT_EQ(g::SavePng("refused.png", image), c.error) << c.name;
    EXPECT_FALSE(std::filesystem::exists("refused.png")) << c.name;
  }
}

// --- Failed file operations stop the program ---

// A file operation that must stop the program: what the folder holds first,
// the name, and the exit code and report.
struct FailingFile {
  const char* name;
  // Runs inside the case's fresh folder, just before the operation.
  std::function<void()> prepare;
  // A std::string and not a C string, because one case has a NUL within the name.
  std::string file;
  int code;
  // A regular expression searched for in the child's error output, so the beginning of a message
  // is enough where its ending is left open.
  std::string report;
};

// Each case, in a fresh folder, stops operation(file) as it says.
void ExpectStops(const std::vector<FailingFile>& cases, void (*operation)(const std::string& file)) {
  // The child repeats the loop, so earlier cases are prepared there again, each in its own folder,
  // before it reaches the one it must run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const FailingFile& c : cases) {
    TempDir dir;
    c.prepare();
    EXPECT_EXIT(operation(c.file), ::testing::ExitedWithCode(c.code), c.report) << c.name;
  }
}

// The code tells the causes apart: 2 for a name that is not there, 5 for a folder, 3 where a path
// runs through a plain file, and 100 for a file that opens but fails on reading, as /proc/self/mem
// does at address 0. The NUL case gives the name's length, since the literal alone would end at
// "a".
TEST(PngFileDeathTest, AFileThatCannotBeOpenedOrReadStopsTheProgram) {
  ExpectStops(
      {
          {"missing", [] {}, "missing.png", 2, "run-time error 2: cannot open missing.png: " + NoSuchFileText()},
#if defined(_WIN32)  // a missing folder is a path not found there, as it was in DOS
          {"in a missing folder", [] {}, "no/such.png", 3, "run-time error 3: cannot open no/such.png"},
#else
          {"in a missing folder", [] {}, "no/such.png", 2, "run-time error 2: cannot open no/such.png"},
#endif
          {"under a file", [] { std::ofstream("plain"); }, "plain/x.png", 3,
           "run-time error 3: cannot open plain/x.png"},
          {"a NUL in its name", [] {}, std::string("a\0b", 3), 2, "run-time error 2"},
#if defined(_WIN32)
          {"a folder", [] { std::filesystem::create_directory("folder.png"); }, "folder.png", 5,
           "run-time error 5: cannot open folder.png"},
#else
          {"a folder", [] { std::filesystem::create_directory("folder.png"); }, "folder.png", 5,
           "run-time error 5: cannot open folder.png: Is a directory"},
          {"unreadable memory", [] {}, "/proc/self/mem", 100, "run-time error 100: cannot read /proc/self/mem"},
#endif
      },
      [](const std::string& file) {
        tImage image;
        // The result is dropped because the call must not return; if it did, the death test would
        // report that the child did not exit.
        static_cast<void>(g::LoadPng(file, image));
      });
}

TEST(PngFileDeathTest, AFileThatCannotBeCreatedOrWrittenStopsTheProgram) {
  ExpectStops(
      {
#if defined(_WIN32)
          {"in a missing folder", [] {}, "no/such.png", 3, "run-time error 3: cannot create no/such.png"},
          {"a folder", [] { std::filesystem::create_directory("folder.png"); }, "folder.png", 5,
           "run-time error 5: cannot create folder.png"},
#else
          {"in a missing folder", [] {}, "no/such.png", 2, "run-time error 2: cannot create no/such.png"},
          {"a folder", [] { std::filesystem::create_directory("folder.png"); }, "folder.png", 5,
           "run-time error 5: cannot create folder.png: Is a directory"},
          {"a device, refused", [] {}, "/dev/full", 5,
           "run-time error 5: cannot create /dev/full: it is a character device; only a regular file is replaced"},
#endif
      },
      [](const std::string& file) {
        // The picture is valid and within the limit, 90000 pixels, so SavePng cannot return early
        // with an image error and has to reach the file operation.
        tImage image;
        image.Width = 300;
        image.Height = 300;
        image.Pixels.assign(300 * 300, 0x5A5A);
        static_cast<void>(g::SavePng(file, image));
      });
}

TEST(PngFileDeathTest, AnUnreadableFileIsAccessDenied) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no permission bits: permissions only set a file read-only";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file, so access cannot be denied here";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  // The temporary stream is closed at the end of this statement, before the permissions are taken
  // away. The content does not matter, as opening already fails.
  std::ofstream("locked.png") << "x";
  std::filesystem::permissions("locked.png", std::filesystem::perms::none);
  tImage image;
  EXPECT_EXIT(static_cast<void>(g::LoadPng("locked.png", image)), ::testing::ExitedWithCode(5),
              "run-time error 5: cannot open locked.png: Permission denied");
}

}  // namespace
