// Reading lines from standard input and from what is typed into the display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/input_queue.h"
#include "standard_input.h"

TEST(Console, LinesEndAtLfCrLfOrCrAndTheEndOfInputReturnsAtOnce) {
  FeedStandardInput("plain\ncrlf\r\ncr\rthen lf\n\n\r\nlast");
  const std::vector<std::string> expected = {"plain", "crlf", "cr", "then lf", "", "", "last", "", ""};
  for (const std::string& line : expected) EXPECT_EQ(platform::ReadLine(), line);
}

TEST(Console, DisplayKeysEndALineWithEnterAndClosingEndsTheInput) {
  FeedStandardInput("");
  for (char key : std::string("hi\rnext")) platform::PushInput(key);
  EXPECT_EQ(platform::ReadLine(), "hi");
  platform::EndInput();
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
