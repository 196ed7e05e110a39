// The font loader on streams and on files that change under it: what the
// table holds afterwards, and how much of the stream was taken.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <raster/graphics.h>
#include "platform/dos_file.h"
#include "robustness_child.h"
#include "temp_dir.h"

namespace g = graphics;

namespace {

uint8_t Pattern(size_t k) { return static_cast<uint8_t>(k % 251); }

std::vector<uint8_t> PatternBytes(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t k = 0; k < length; ++k) bytes[k] = Pattern(k);
  return bytes;
}

// How many table bytes differ from the first `from_stream` bytes of the
// pattern followed by 1Ah.
size_t TableErrors(size_t from_stream) {
  size_t wrong = 0;
  for (size_t c = 0; c < 256; ++c)
    for (size_t r = 0; r < 16; ++r) {
      const size_t k = 16 * c + r;
      wrong += g::TextMassiv[c][r] != (k < from_stream ? Pattern(k) : uint8_t{0x1A}) ? 1u : 0u;
    }
  return wrong;
}

}  // namespace

TEST(FontStream, AFifoThatNeverEndsGivesItsFirst4096BytesAndNoMore) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("font.ftb", 0644), 0);
  const int writer = ::open("font.ftb", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::vector<uint8_t> stream = PatternBytes(65536);
  ASSERT_EQ(::write(writer, stream.data(), stream.size()), 65536);
  g::InitText();
  EXPECT_EQ(TableErrors(4096), 0u);
  // What the loader left in the FIFO: the rest of the stream, from byte 4096.
  std::vector<uint8_t> rest(65536);
  EXPECT_EQ(::read(writer, rest.data(), rest.size()), 65536 - 4096);
  EXPECT_EQ(rest[0], Pattern(4096));
  ::close(writer);
}

TEST(FontStream, AStalledWriterIsWaitedForAndItsCloseEndsTheStream) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("font.ftb", 0644), 0);
  const int writer = ::open("font.ftb", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::vector<uint8_t> stream = PatternBytes(1000);
  ASSERT_EQ(::write(writer, stream.data(), stream.size()), 1000);
  bool waited = false;
  // The loader runs on this thread; the writer closes once the loader waits.
  std::thread closer([&] {
    waited = robustness::Eventually([] { return robustness::ReadingFrom(::getpid(), "font.ftb"); });
    ::close(writer);
  });
  g::InitText();
  closer.join();
  EXPECT_TRUE(waited) << "the loader read on after the 1000 bytes instead of waiting";
  EXPECT_EQ(TableErrors(1000), 0u);
}

TEST(FontStream, AFifoWithoutAWriterIsAnEmptyStream) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("font.ftb", 0644), 0);
  g::InitText();
  EXPECT_EQ(TableErrors(0), 0u);
}

// The bytes that a file has when they are read are the bytes the table gets:
// a file cut short after it was opened gives 1Ah from the cut on; one that
// was removed or replaced after the open is still read whole.
TEST(FontStream, AFileThatChangesAfterItsOpenGivesTheBytesItHoldsWhenRead) {
  struct Case {
    const char* name;
    std::function<void()> change;
    size_t from_file;
  };
  const std::vector<Case> cases = {
      {"cut to 1000 bytes", [] { std::filesystem::resize_file("font.ftb", 1000); }, 1000},
      {"cut to nothing", [] { std::filesystem::resize_file("font.ftb", 0); }, 0},
      {"removed", [] { std::filesystem::remove("font.ftb"); }, 4096},
      {"replaced by a short file",
       [] {
         std::ofstream("other.ftb", std::ios::binary) << "x";
         std::filesystem::rename("other.ftb", "font.ftb");
       },
       4096},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::vector<uint8_t> bytes = PatternBytes(4096);
    std::ofstream("font.ftb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    platform::ReadOnlyFile file(g::kFontFileName);
    c.change();
    for (auto& glyph : g::TextMassiv)
      for (uint8_t& row : glyph) row = file.ReadByte();
    file.Close();
    EXPECT_EQ(TableErrors(c.from_file), 0u) << c.name;
  }
}
