/*
 * Holds the 25 by 80 cells row by row as atomic bytes, along with a cursor that only the
 * converter's thread moves. Each visible change ends in Touch, a release increment of the
 * generation. A reader that loads it with acquire therefore sees at least the cells written before
 * that increment. Print and TabTo defer the break after column 80 and scroll only rows 1 to 24.
 */
#include "platform/screen.h"

namespace tornavex {
namespace {

constexpr std::uint8_t kBlank = ' ';

// Index(1, 1) is 0 and Index(25, 80) is 1999.
int Index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

}  // namespace

Screen::Screen() {
  for (auto& cell : cells_) cell.store(kBlank, std::memory_order_relaxed);
}

void Screen::Touch() { generation_.fetch_add(1, std::memory_order_release); }

void Screen::Put(int row, int column, std::uint8_t byte) {
  cells_[Index(row, column)].store(byte, std::memory_order_relaxed);
}

std::uint8_t Screen::Cell(int row, int column) const {
  return cells_[Index(row, column)].load(std::memory_order_relaxed);
}

std::string Screen::RowText(int row) const {
  std::string text(kScreenColumns, ' ');
  for (int column = 1; column <= kScreenColumns; ++column) {
    text[column - 1] = static_cast<char>(Cell(row, column));
  }
  return text;
}

void Screen::Clear() {
  for (auto& cell : cells_) cell.store(kBlank, std::memory_order_relaxed);
  row_ = 1;
  column_ = 1;
  break_pending_ = false;
  Touch();
}

// A break on row 24 scrolls rows 2 to 24 up by one and blanks row 24.
void Screen::LineBreak() {
  break_pending_ = false;
  column_ = 1;
  if (row_ < kPrintAreaRows) {
    ++row_;
    return;
  }
  // Scroll the print area only; the prompt row stays where it is.
  for (int row = 1; row < kPrintAreaRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      Put(row, column, Cell(row + 1, column));
    }
  }
  for (int column = 1; column <= kScreenColumns; ++column) Put(kPrintAreaRows, column, kBlank);
  row_ = kPrintAreaRows;
}

void Screen::Print(std::string_view text, bool line_end) {
  if (!text.empty()) {
    if (break_pending_) {
      LineBreak();
    } else if (column_ != 1 && column_ + static_cast<int>(text.size()) - 1 > kScreenColumns) {
      LineBreak();
    }
    for (char c : text) {
      if (break_pending_) LineBreak();
      Put(row_, column_, static_cast<std::uint8_t>(c));
      // Writing column 80 leaves the cursor there, so a line_end or a Locate that follows causes
      // no extra blank line.
      if (column_ == kScreenColumns) {
        break_pending_ = true;  // the wrap waits for the next output
      } else {
        ++column_;
      }
    }
  }
  if (line_end) LineBreak();
  Touch();
}

void Screen::Locate(int row, int column) {
  row_ = row;
  column_ = column;
  break_pending_ = false;
}

int Screen::CursorRow() const {
  // With a break pending, the next character lands on the following row, or on row 24 again after
  // a scroll.
  if (break_pending_) return row_ < kPrintAreaRows ? row_ + 1 : kPrintAreaRows;
  return row_;
}

void Screen::TabTo(int column) {
  // A tab to a column left of the cursor, or with a break pending, starts a new line and pads it
  // with blanks.
  if (break_pending_ || column_ > column) {
    LineBreak();
  }
  while (column_ < column) {
    Put(row_, column_, kBlank);
    ++column_;
  }
  Touch();
}

void Screen::WriteRow(int row, std::string_view text) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    std::size_t i = static_cast<std::size_t>(column - 1);
    Put(row, column, i < text.size() ? static_cast<std::uint8_t>(text[i]) : kBlank);
  }
  Touch();
}

}  // namespace tornavex
