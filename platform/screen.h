// The 80 by 25 character screen as a cell model: cursor, pending line break,
// print area and scroll. The converter's thread writes it; the window's
// thread reads the cells to draw them, so every cell is an atomic byte.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace tornavex {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Printing scrolls within rows 1 to 24; row 25 belongs to the closing prompt.
inline constexpr int kPrintAreaRows = 24;
inline constexpr int kPromptRow = 25;

class Screen {
 public:
  Screen();

  void Clear();
  void Print(std::string_view text, bool line_end);
  // Moves the cursor and drops a pending break; the caller checks the range.
  void Locate(int row, int column);
  // The row the next character will stand in.
  int CursorRow() const;
  // TabTo printed as an item starting at the cursor.
  void TabTo(int column);
  // Writes a whole row from column 1 without moving the cursor or scrolling;
  // the rest of the row becomes blank.
  void WriteRow(int row, std::string_view text);

  std::uint8_t Cell(int row, int column) const;
  // The row's 80 bytes, as shown.
  std::string RowText(int row) const;
  // Bumped on every change, so a redraw can skip an unchanged screen.
  std::uint32_t Generation() const { return generation_.load(std::memory_order_acquire); }

  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool break_pending() const { return break_pending_; }

 private:
  void Put(int row, int column, std::uint8_t byte);
  void LineBreak();
  void Touch();

  std::array<std::atomic<std::uint8_t>, kScreenRows * kScreenColumns> cells_;
  std::atomic<std::uint32_t> generation_{0};
  // Only the converter's thread moves the cursor.
  int row_ = 1;
  int column_ = 1;
  // A text that filled column 80 defers its line break to the next output.
  bool break_pending_ = false;
};

}  // namespace tornavex
