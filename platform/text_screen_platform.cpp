/*
 * Maps the converter's screen operations onto the Screen cell model and runs the converter's body
 * on the calling thread. A ProgramEnd becomes the exit code, and exhausted memory brings up the
 * host's box. Each screen operation ends with CheckPoint, so any error RaiseError records during
 * that operation is reported at the end of its own step.
 */
#include "platform/text_screen_platform.h"

#include <new>

#include "platform/numbers.h"
#include "platform/run_time_errors.h"

namespace tornavex {

TextScreenPlatform::TextScreenPlatform(Host& host, std::string command_line_text)
    : host_(host), command_line_text_(std::move(command_line_text)) {}

TextScreenPlatform::~TextScreenPlatform() { CloseAllFiles(); }

int TextScreenPlatform::Run(const std::function<void(TextScreenPlatform&)>& body) {
  int exit_code = 0;
  try {
    body(*this);
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  } catch (const std::bad_alloc&) {
    // Closes the files before the out-of-memory box, which returns only once acknowledged; the
    // exit code stays 0.
    CloseAllFiles();
    host_.ShowOutOfMemory();
  }
  CloseAllFiles();
  return exit_code;
}

void TextScreenPlatform::RaiseError(int error_number) {
  // Only the first error of a step is kept; later ones are dropped while an error is still
  // pending.
  if (pending_error_ == kNoError) pending_error_ = error_number;
}

// --- Screen output: the cell model does the work; every operation is a
// step of its own, with its check point. ---

void TextScreenPlatform::ClearScreen() {
  screen_.Clear();
  CheckPoint();
}

void TextScreenPlatform::PrintItem(std::string_view text, bool line_end) {
  screen_.Print(text, line_end);
  CheckPoint();
}

void TextScreenPlatform::PrintNumber(std::int64_t value, bool line_end) {
  std::string text = NumberText(value);
  // A space is appended after NumberText's digits before printing.
  text.push_back(' ');
  PrintItem(text, line_end);
}

void TextScreenPlatform::LocateCursor(int row, int column) {
  // Rows and columns count from 1. Out of range, the cursor stays put and the error is raised, yet
  // CheckPoint still runs to report it.
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    RaiseError(kIllegalFunctionCall);
  } else {
    screen_.Locate(row, column);
  }
  CheckPoint();
}

int TextScreenPlatform::CursorRow() {
  const int row = screen_.CursorRow();
  CheckPoint();
  return row;
}

void TextScreenPlatform::TabTo(int column) {
  screen_.TabTo(column);
  CheckPoint();
}

}  // namespace tornavex
