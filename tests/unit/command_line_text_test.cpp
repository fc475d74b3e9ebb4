#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace tornavex {
namespace {

TEST(CommandLineTextTest, ArgumentsBecomeFullBackslashPathsJoinedByBlanks) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{"/home/u/My Music/01 Intro.wav"}, "\\home\\u\\My Music\\01 Intro.wav"},
      {{"a.wav", "/x/b.wav"}, "\\start\\dir\\a.wav \\x\\b.wav"},
      {{"sub/c.wav"}, "\\start\\dir\\sub\\c.wav"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLineFromArguments(c.arguments, "/start/dir"), c.expected);
  }
}

}  // namespace
}  // namespace tornavex
