// Reading lines from standard input and from what is typed into the display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/input_queue.h"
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

TEST(ConsoleDeathTest, AFailedReadIsRunTimeError100) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  ::dup2(directory, STDIN_FILENO);
  EXPECT_EXIT(platform::ReadLine(), ::testing::ExitedWithCode(100), "run-time error 100: cannot read standard input");
}
