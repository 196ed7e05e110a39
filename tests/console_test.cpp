// Reading lines from standard input and from the window's keyboard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "standard_input.h"

TEST(Console, LinesEndAtLfCrLfOrCrAndTheEndOfInputReturnsAtOnce) {
  FeedStandardInput("plain\ncrlf\r\ncr\rthen lf\n\n\r\nlast");
  const std::vector<std::string> expected = {"plain", "crlf", "cr", "then lf", "", "", "last", "", ""};
  for (const std::string& line : expected) EXPECT_EQ(platform::ReadLine(), line);
}

TEST(Console, WindowKeysEndALineWithEnterAndClosingEndsTheInput) {
  FeedStandardInput("");
  for (char key : std::string("hi\rnext")) platform::PushWindowKey(key);
  EXPECT_EQ(platform::ReadLine(), "hi");
  platform::CloseWindowKeyboard();
  EXPECT_EQ(platform::ReadLine(), "next");
  EXPECT_EQ(platform::ReadLine(), "");
}

TEST(ConsoleDeathTest, AFailedReadIsRunTimeError100) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  ::dup2(directory, STDIN_FILENO);
  EXPECT_EXIT(platform::ReadLine(), ::testing::ExitedWithCode(100), "run-time error 100: cannot read standard input");
}
