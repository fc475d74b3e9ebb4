#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/numbers.h"

namespace tornavex {
namespace {

std::string Trimmed(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ScreenTest, ItemThatDoesNotFitStartsOnNextRow) {
  Screen screen;
  screen.Print(std::string(70, 'a'), false);
  screen.Print("0123456789AB", false);  // 12 characters from column 71
  EXPECT_EQ(Trimmed(screen, 1), std::string(70, 'a'));
  EXPECT_EQ(Trimmed(screen, 2), "0123456789AB");
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 13);
}

TEST(ScreenTest, ItemThatFitsExactlyStaysOnRow) {
  Screen screen;
  screen.Print(std::string(70, 'a'), false);
  screen.Print("0123456789", false);  // columns 71 to 80
  EXPECT_EQ(screen.RowText(1), std::string(70, 'a') + "0123456789");
  EXPECT_TRUE(screen.break_pending());
  EXPECT_EQ(screen.CursorRow(), 2);
}

TEST(ScreenTest, FullLastColumnDefersBreakUntilNextText) {
  Screen screen;
  screen.Print(std::string(80, 'x'), false);
  EXPECT_EQ(screen.cursor_row(), 1);
  screen.Print("y", false);
  EXPECT_EQ(Trimmed(screen, 2), "y");
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(ScreenTest, LineEndRightAfterFullRowCompletesBreakOnce) {
  Screen screen;
  screen.Print(std::string(80, 'x'), true);
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_FALSE(screen.break_pending());
  screen.Print("next", true);
  EXPECT_EQ(Trimmed(screen, 2), "next");
}

TEST(ScreenTest, EmptyLineEndAfterPendingBreakOnlyCompletesIt) {
  Screen screen;
  screen.Print(std::string(80, 'x'), false);
  screen.Print("", true);
  EXPECT_EQ(screen.cursor_row(), 2);
  screen.Print("z", false);
  EXPECT_EQ(Trimmed(screen, 2), "z");
}

TEST(ScreenTest, LongTextWrapsByCharacters) {
  Screen screen;
  screen.Print(std::string(85, 'w'), false);
  EXPECT_EQ(screen.RowText(1), std::string(80, 'w'));
  EXPECT_EQ(Trimmed(screen, 2), "wwwww");
}

TEST(ScreenTest, LineBreakOnRow24ScrollsPrintAreaOnly) {
  Screen screen;
  screen.WriteRow(kPromptRow, "prompt row");
  for (int row = 1; row <= 24; ++row) screen.Print("line " + std::to_string(row), true);
  // The 24th line end scrolled: line 1 is gone, line 24 stands on row 23.
  EXPECT_EQ(Trimmed(screen, 1), "line 2");
  EXPECT_EQ(Trimmed(screen, 23), "line 24");
  EXPECT_EQ(Trimmed(screen, 24), "");
  EXPECT_EQ(Trimmed(screen, 25), "prompt row");
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.CursorRow(), 24);
}

TEST(ScreenTest, CursorRowWithPendingBreakOnRow24StaysOn24) {
  Screen screen;
  screen.Locate(24, 1);
  screen.Print(std::string(80, 'q'), false);
  EXPECT_EQ(screen.CursorRow(), 24);
}

TEST(ScreenTest, TabToBeforeAndPastItsColumn) {
  Screen screen;
  screen.TabTo(61);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 61);
  screen.Print("abc", false);
  screen.TabTo(10);  // column 64 is past 10: next row, 9 blanks
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 10);
}

TEST(ScreenTest, TextReplacesOnlyTheCellsItReaches) {
  Screen screen;
  screen.Print("konvertiere Track 1 ...", false);
  screen.Locate(1, 25);
  screen.Print(" 0 ", false);
  screen.Print("Bytes konvertiert", true);
  screen.Locate(1, 25);
  screen.Print(" 25000 ", false);
  screen.Print("Bytes konvertiert", true);
  EXPECT_EQ(Trimmed(screen, 1), "konvertiere Track 1 ...  25000 Bytes konvertiert");
}

TEST(ScreenTest, ClearBlanksEveryRowAndHomesCursor) {
  Screen screen;
  screen.WriteRow(25, "x");
  screen.Print("hello", false);
  screen.Clear();
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(NumberTextTest, LeadingBlankOrMinus) {
  EXPECT_EQ(NumberText(std::int64_t{0}), " 0");
  EXPECT_EQ(NumberText(std::int64_t{-19}), "-19");
  EXPECT_EQ(NumberText(std::int64_t{35461}), " 35461");
}

TEST(FloorValueTest, RoundsDownAndKeepsInfinities) {
  EXPECT_EQ(FloorValue(-19.5f), -20.0f);
  EXPECT_EQ(FloorValue(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace tornavex
