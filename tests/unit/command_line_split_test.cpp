/*
 * Tests how a dropped command line is split into tracks: which items count as WAV files, which
 * folder is the source folder, and each track's base name and title. SplitOf runs SplitCommandLine
 * on a fresh Program bound to an in-memory platform and copies out the count, the folder, and each
 * track's base name and title, tracks being numbered from 1. Titles are compared as 29-character
 * fields padded with blanks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/command_line_split.h"
#include "converter/program.h"
#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

using testing::InMemoryPlatform;

struct SplitCase {
  std::string text;
  int track_count;
  std::string source_folder;
  std::vector<std::string> base_names;
};

struct Split {
  int track_count;
  std::string source_folder;
  std::vector<std::string> base_names;
  std::vector<std::string> titles;
};

// A fresh platform and Program per call keep one case's split from leaking into the next.
Split SplitOf(const std::string& text) {
  InMemoryPlatform run;
  Program program(run.platform);
  SplitCommandLine(program, text);
  Split split{program.track_count, program.source_folder, {}, {}};
  for (int number = 1; number <= program.track_count; ++number) {
    split.base_names.push_back(program.track(number).base_name);
    split.titles.push_back(program.track(number).title);
  }
  return split;
}

// Titles are stored as fields of 29 characters, so expected titles are padded with blanks to that
// width.
std::string Padded(const std::string& title) { return title + std::string(29 - title.size(), ' '); }

TEST(CommandLineSplitTest, ItemsFolderAndBaseNames) {
  const std::vector<SplitCase> cases = {
      {R"(C:\My Music\01 Intro.wav C:\My Music\02 Song.wav)", 2, R"(C:\My Music\)", {"01 Intro", "02 Song"}},
      {R"(C:\Music\01 Intro.WAV C:\Music\02 Song.wav)", 1, R"(C:\Music\)", {"02 Song"}},
      {R"(C:\Docs\notes.txt D:\Music\a.wav)", 1, R"(C:\Docs\)", {"a"}},
      {R"(C:\Music\Album)", 0, R"(C:\Music\)", {}},
      {R"(C:\Music\a.wav C:\Music\Album)", 1, R"(C:\Music\)", {"a"}},
      {R"(C:\Music\readme D:\Music\b.wav)", 1, R"(C:\Music\)", {"b"}},
      {R"(a.wav)", 1, "", {"a"}},
      {R"(C:\My.Music\a.wav)", 0, R"(C:\)", {}},
      {R"(C:\My.Music Files\a.wav)", 1, R"(C:\)", {"a"}},
      {R"(C:\Music\a.b c.wav)", 1, R"(C:\Music\)", {"a.b c"}},
      {R"(C:\Music\a.b.wav)", 0, R"(C:\Music\)", {}},
      {R"(C:\Music\a.wav.wav)", 0, R"(C:\Music\)", {}},
      {R"(C:\Music\a.jpeg D:\b.wav)", 1, R"(C:\Music\)", {"b"}},
      {R"(C:\x\f. y.wav)", 0, R"(C:\x\)", {}},
      {R"(C:\Music\a.wav )", 1, R"(C:\Music\)", {"a"}},
      {R"(C:\Music\.wav)", 1, R"(C:\Music\)", {""}},
      // A Linux drop: full paths with backslashes, no drive letter.
      {R"(\tmp\my music\01 Intro.wav \tmp\my music\b.wav)", 2, R"(\tmp\my music\)", {"01 Intro", "b"}},
      {R"(\tmp\x\a.wav \tmp\y\b.wav)", 2, R"(\tmp\x\)", {"a", "b"}},
  };
  // Each failure message carries the command line of its case.
  for (const SplitCase& c : cases) {
    const Split split = SplitOf(c.text);
    EXPECT_EQ(split.track_count, c.track_count) << c.text;
    EXPECT_EQ(split.source_folder, c.source_folder) << c.text;
    EXPECT_EQ(split.base_names, c.base_names) << c.text;
  }
}

TEST(CommandLineSplitTest, TitlesLoseTheirTrackNumber) {
  const Split split = SplitOf(R"(C:\My Music\01 Intro.wav C:\My Music\02 Song.wav)");
  EXPECT_EQ(split.titles, (std::vector<std::string>{Padded("Intro"), Padded("Song")}));
}

TEST(CommandLineSplitTest, AcceptsAtMostFourteenFilesAmongOthers) {
  std::string text;
  std::vector<std::string> expected;
  // Fifteen WAV items, each followed by two items of other types; only the first fourteen WAV
  // items become tracks.
  for (int i = 1; i <= 15; ++i) {
    const std::string name = (i < 10 ? "0" : "") + std::to_string(i) + " Track";
    text += R"(C:\Music\)" + name + R"(.wav D:\Other\notes.txt E:\Pics\cover.jpeg )";
    if (i <= 14) expected.push_back(name);
  }
  // Drops the blank that the last iteration leaves at the end.
  text.pop_back();
  const Split split = SplitOf(text);
  EXPECT_EQ(split.track_count, 14);
  EXPECT_EQ(split.source_folder, R"(C:\Music\)");
  EXPECT_EQ(split.base_names, expected);
}

// Only exactly two digits followed by a blank are cut off: "1 Intro", "01-Intro" and "123 X" stay
// whole, "01  Intro" keeps its second blank, and long names are cut to 29 characters.
TEST(CommandLineSplitTest, TitleRule) {
  const std::string long_name = "A base name of more than twenty-nine characters";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"01 Intro", "Intro"},
      {"1 Intro", "1 Intro"},
      {"01-Intro", "01-Intro"},
      {"123 X", "123 X"},
      {"0a Intro", "0a Intro"},
      {"01  Intro", " Intro"},
      {"01 ", ""},
      {"01", "01"},
      {"", ""},
      {long_name, long_name.substr(0, 29)},
  };
  for (const auto& [base_name, title] : cases) {
    EXPECT_EQ(TitleFromBaseName(base_name), Padded(title)) << '"' << base_name << '"';
  }
}

// The base name keeps all its characters; only the title loses "01 " and is cut to the 29
// characters "A base name of more than twen".
TEST(CommandLineSplitTest, LongBaseNameStaysWhole) {
  const Split split = SplitOf(R"(C:\Music\01 A base name of more than twenty-nine characters.wav)");
  ASSERT_EQ(split.track_count, 1);
  EXPECT_EQ(split.base_names[0], "01 A base name of more than twenty-nine characters");
  EXPECT_EQ(split.titles[0], "A base name of more than twen");
}

}  // namespace
}  // namespace tornavex
