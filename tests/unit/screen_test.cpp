/*
 * Checks Screen, a text grid of 80 columns with a cursor. Its line break waits while the last
 * column is full, and its print area of rows 1 to 24 scrolls under a fixed prompt row. Each case
 * replays Print, PrintLine, Locate and TabTo steps on a fresh Screen. It then compares the cursor,
 * the pending-break flag, CursorRow() and the trimmed rows it names. Two small tests at the end
 * cover NumberText and FloorValue.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/numbers.h"

namespace tornavex {
namespace {

// Trailing blanks are dropped because RowText returns all 80 cells of a row.
std::string Trimmed(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One output call of a case, as the converter's screen calls make them.
struct Step {
  // One kind per screen call, so a case is a plain list of steps.
  enum class Kind { kPrint, kPrintLine, kLocate, kTabTo };
  Kind kind;
  std::string text = {};
  int row = 0;
  int column = 0;
};

Step Print(std::string text) { return {Step::Kind::kPrint, std::move(text)}; }
Step PrintLine(std::string text) { return {Step::Kind::kPrintLine, std::move(text)}; }
Step Locate(int row, int column) { return {Step::Kind::kLocate, {}, row, column}; }
Step TabTo(int column) { return {Step::Kind::kTabTo, {}, 0, column}; }

// kPrintLine is Print with its line-end flag set; that is how an empty PrintLine after a full row
// only completes the pending break.
void Apply(Screen& screen, const Step& step) {
  switch (step.kind) {
    case Step::Kind::kPrint: screen.Print(step.text, false); break;
    case Step::Kind::kPrintLine: screen.Print(step.text, true); break;
    case Step::Kind::kLocate: screen.Locate(step.row, step.column); break;
    case Step::Kind::kTabTo: screen.TabTo(step.column); break;
  }
}

// What a fresh screen shows after a case's steps.
struct ScreenState {
  int cursor_row;
  int cursor_column;
  bool break_pending;
  // Differs from cursor_row only while a break is pending. After 80 'x' on row 1 the cursor stays
  // at row 1 column 80, but CursorRow() is 2. On row 24 both stay 24.
  int next_character_row;  // CursorRow()
  // The rows that matter, without trailing blanks.
  std::vector<std::pair<int, std::string>> rows;
};

TEST(ScreenTest, OutputStepsAndTheStateTheyLeave) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    ScreenState expected;
  };
  const std::string a70(70, 'a');
  const std::string x80(80, 'x');
  const std::string x79(79, 'x');
  const std::string blanks60(60, ' ');
  const std::string located_abc = std::string(9, ' ') + "abc";
  const std::string progress = "konvertiere Track 1 ...";
  // Trace of the first two cases: after 70 'a' the cursor is at column 71. Twelve characters would
  // end at column 82, so the whole item moves to row 2 and leaves the cursor at column 13. Ten
  // characters end exactly at 80 and leave a break pending. Only text longer than a row wraps by
  // characters, as the 85 'w' case shows: 80 on row 1 and 5 on row 2.
  const std::vector<Case> cases = {
      // An item of 12 characters from column 71 does not fit; one of 10 does.
      {"item that does not fit starts on the next row",
       {Print(a70), Print("0123456789AB")}, {2, 13, false, 2, {{1, a70}, {2, "0123456789AB"}}}},
      {"item that fits exactly stays on its row",
       {Print(a70), Print("0123456789")}, {1, 80, true, 2, {{1, a70 + "0123456789"}}}},
      {"full last column defers the break", {Print(x80)}, {1, 80, true, 2, {{1, x80}, {2, ""}}}},
      {"deferred break taken by the next text", {Print(x80), Print("y")}, {2, 2, false, 2, {{2, "y"}}}},
      {"line end right after a full row breaks once", {PrintLine(x80)}, {2, 1, false, 2, {}}},
      {"text after that line end stays on the next row",
       {PrintLine(x80), PrintLine("next")}, {3, 1, false, 3, {{2, "next"}}}},
      {"empty line end after a pending break only completes it",
       {Print(x80), PrintLine("")}, {2, 1, false, 2, {}}},
      {"text after that empty line end", {Print(x80), PrintLine(""), Print("z")}, {2, 2, false, 2, {{2, "z"}}}},
      {"long text wraps by characters",
       {Print(std::string(85, 'w'))}, {2, 6, false, 2, {{1, std::string(80, 'w')}, {2, "wwwww"}}}},
      {"pending break on row 24 leaves CursorRow on 24",
       {Locate(24, 1), Print(std::string(80, 'q'))}, {24, 80, true, 24, {}}},
      {"TabTo before its column", {TabTo(61)}, {1, 61, false, 1, {}}},
      // Column 64 is past 10: the next row, 9 blanks.
      {"TabTo past its column", {TabTo(61), Print("abc"), TabTo(10)}, {2, 10, false, 2, {{1, blanks60 + "abc"}}}},
      {"text replaces only the cells it reaches",
       {Print(progress), Locate(1, 25), Print(" 0 "), PrintLine("Bytes konvertiert"),
        Locate(1, 25), Print(" 25000 "), PrintLine("Bytes konvertiert")},
       {2, 1, false, 2, {{1, progress + "  25000 Bytes konvertiert"}}}},
      {"Locate cancels a pending break", {Print(x80), Locate(5, 10)}, {5, 10, false, 5, {{1, x80}}}},
      {"text after that Locate starts at the located cell",
       {Print(x80), Locate(5, 10), Print("abc")}, {5, 13, false, 5, {{1, x80}, {2, ""}, {5, located_abc}}}},
      {"text after a Locate back on the full row",
       {Print(x80), Locate(1, 1), Print("y")}, {1, 2, false, 1, {{1, "y" + x79}, {2, ""}}}},
  };
  // Each case starts from a fresh Screen, so no cursor or pending break carries over between
  // cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    for (const Step& step : c.steps) Apply(screen, step);
    EXPECT_EQ(screen.cursor_row(), c.expected.cursor_row);
    EXPECT_EQ(screen.cursor_column(), c.expected.cursor_column);
    EXPECT_EQ(screen.break_pending(), c.expected.break_pending);
    EXPECT_EQ(screen.CursorRow(), c.expected.next_character_row);
    for (const auto& [row, text] : c.expected.rows) EXPECT_EQ(Trimmed(screen, row), text) << "row " << row;
  }
}

// The prompt row lies outside the scroll, so its text must survive 24 line ends. The cursor ends
// at row 24 column 1 with no break pending.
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

// Clear also blanks the prompt row, which scrolling never touches, and puts the cursor back at row
// 1 column 1.
TEST(ScreenTest, ClearBlanksEveryRowAndHomesCursor) {
  Screen screen;
  screen.WriteRow(25, "x");
  screen.Print("hello", false);
  screen.Clear();
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// Non-negative numbers get a leading blank where a minus would stand, so zero is two characters
// wide.
TEST(NumberTextTest, LeadingBlankOrMinus) {
  EXPECT_EQ(NumberText(std::int64_t{0}), " 0");
  EXPECT_EQ(NumberText(std::int64_t{-19}), "-19");
  EXPECT_EQ(NumberText(std::int64_t{35461}), " 35461");
}

// Rounds toward negative infinity, so -19.5 gives -20 rather than -19, and infinity passes
// unchanged.
TEST(FloorValueTest, RoundsDownAndKeepsInfinities) {
  EXPECT_EQ(FloorValue(-19.5f), -20.0f);
  EXPECT_EQ(FloorValue(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace tornavex
