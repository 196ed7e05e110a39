// Reading lines from standard input and from what is typed into the display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "death_test_style.h"
#include "platform/console.h"
#include "platform/input_queue.h"
#include "platform/standard_input_block.h"
#include "platform/keyboard.h"
#include "standard_input.h"

TEST(Console, LinesEndAtLfCrLfOrCrAndTheEndOfInputReturnsAtOnce) {
  FeedStandardInput("plain\ncrlf\r\ncr\rthen lf\n\n\r\nlast");
  const std::vector<std::string> expected = {"plain", "crlf", "cr", "then lf", "", "", "last", "", ""};
  for (const std::string& line : expected) EXPECT_EQ(platform::ReadLine(), line);
}

// Keys as the window's keyboard queues them: Enter ends the line, Backspace
// takes back a character, keys without one add nothing; a program that
// handles closing sees the close as the end of the input.
TEST(Console, DisplayKeysEndALineWithEnterAndClosingEndsTheInput) {
  FeedStandardInput("");
  using platform::Key;
  namespace scan = platform::scan;
  for (const Key key : {Key{scan::kH, 'h'}, Key{scan::kI, 'i'}, Key{scan::kEnter, '\r'}, Key{scan::kN, 'n'},
                        Key{scan::kX, 'x'}, Key{scan::kBackspace, '\b'}, Key{scan::kUp, 0xE0}, Key{scan::kF1, 0x00},
                        Key{scan::kE, 'e'}})
    ASSERT_TRUE(platform::PushKey(key));
  EXPECT_EQ(platform::ReadLine(), "hi");
  platform::HandleWindowClose();
  platform::RequestClose();
  EXPECT_EQ(platform::ReadLine(), "ne");
  EXPECT_EQ(platform::ReadLine(), "");
  EXPECT_TRUE(platform::WindowCloseRequested());
}

// A line longer than kLineLimit comes back cut to its first kLineLimit
// bytes, the rest of it is skipped to its end, and the next line is whole.
// ReadLine reads 16 KiB blocks, so the CR of the first case is the last byte
// of a block and its LF the first of the next; so it is in the fifth case,
// in the middle of the part skipped.
TEST(Console, ALineLongerThanTheLimitIsCutAndTheRestOfItSkipped) {
  constexpr size_t kBlock = 16384;
  constexpr size_t kLimit = platform::kLineLimit;
  struct Case {
    size_t length;
    const char* end;
  };
  const Case cases[] = {{kBlock - 1, "\r\n"}, {kLimit - 1, "\n"},         {kLimit, "\n"},
                        {kLimit + 1, "\n"},    {5 * kLimit - 1, "\r\n"}, {3 * kLimit + 7, "\r"}};
  for (const Case& c : cases) {
    // A pattern whose period does not divide the limit, so that any other
    // part of the line than its start would differ.
    std::string line(c.length, ' ');
    for (size_t k = 0; k < c.length; ++k) line[k] = static_cast<char>('a' + k % 23);
    FeedStandardInputFromMemory(line + c.end + "next\n");
    const std::string expected = line.substr(0, kLimit);
    const std::string got = platform::ReadLine();
    EXPECT_EQ(got.size(), expected.size()) << "a line of " << c.length;
    EXPECT_TRUE(got == expected) << "a line of " << c.length;
    EXPECT_EQ(platform::ReadLine(), "next") << "after a line of " << c.length;
    EXPECT_EQ(platform::ReadLine(), "") << "after a line of " << c.length;
  }
}

// One read takes both lines of "one\ntwo\r": the second waits in the block
// for the next call. The LF that completes the CR LF comes in a later read
// and is no empty line of its own.
TEST(Console, BytesAfterALineEndStayForTheNextCallAndACrLfAcrossTwoReadsIsOneEnd) {
  StandardInputPipe input;
  ASSERT_TRUE(input.Write("one\ntwo\r"));
  EXPECT_EQ(platform::ReadLine(), "one");
  EXPECT_FALSE(platform::BufferedStandardInput().empty());
  EXPECT_EQ(platform::ReadLine(), "two");
  EXPECT_TRUE(platform::BufferedStandardInput().empty());
  ASSERT_TRUE(input.Write("\nthree\n"));
  input.Close();
  EXPECT_EQ(platform::ReadLine(), "three");
  EXPECT_EQ(platform::ReadLine(), "");
}

TEST(ConsoleDeathTest, AFailedReadIsRunTimeError100) {
  UseReexecutingDeathTests();
  FeedStandardInputThatFails();
  EXPECT_EXIT(platform::ReadLine(), ::testing::ExitedWithCode(100), "run-time error 100: cannot read standard input");
}
