#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace tornavex {
namespace {

TEST(CommandLineTextTest, ArgumentsBecomeFullPathsOnDriveZJoinedByBlanks) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{"/home/u/My Music/01 Intro.wav"}, "Z:\\home\\u\\My Music\\01 Intro.wav"},
      {{"a.wav", "/x/b.wav"}, "Z:\\start\\dir\\a.wav Z:\\x\\b.wav"},
      {{"sub/c.wav"}, "Z:\\start\\dir\\sub\\c.wav"},
      // "." and ".." steps would put a "." before the file name.
      {{"./a.wav", "../up/b.wav", "/x/./y/../c.wav"}, "Z:\\start\\dir\\a.wav Z:\\start\\up\\b.wav Z:\\x\\c.wav"},
      {{"/"}, "Z:\\"},
      // An empty argument stays empty, between its blanks.
      {{""}, ""},
      {{"", "/a.wav"}, " Z:\\a.wav"},
      {{"/a.wav", "", "/b.wav"}, "Z:\\a.wav  Z:\\b.wav"},
      {{"/a.wav", ""}, "Z:\\a.wav "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLineFromArguments(c.arguments, "/start/dir"), c.expected)
        << "first argument: " << (c.arguments.empty() ? "(none)" : c.arguments.front());
  }
}

TEST(CommandLineTextTest, DriveZPathsOpenFromTheUnixRoot) {
  const struct {
    const char* converter_path;
    const char* native;
  } cases[] = {
      {"Z:\\a\\b c.wav", "/a/b c.wav"},
      {"Z:/a/b.wav", "/a/b.wav"},
      {"Z:\\", "/"},
      // Only a leading drive Z: is the root; relative names stay relative.
      {"TORNAVEX.reu", "TORNAVEX.reu"},
      {"sub\\Z:\\x.raw", "sub/Z:/x.raw"},
      {"C:\\x.wav", "C:/x.wav"},
      {"Z:", "Z:"},
  };
  for (const auto& c : cases) EXPECT_EQ(NativePath(c.converter_path), c.native) << c.converter_path;
}

}  // namespace
}  // namespace tornavex
