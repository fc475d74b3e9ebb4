// What the converter calls of its platform, and nothing else: the character
// screen, keys and waits, the run-time error check, the file services and
// the command line. The window side (key presses, pause and stop requests,
// the cells it draws) is in text_screen_platform.h, which the converter
// never includes.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace tornavex {

enum class OpenMode { kRead, kReadWrite };

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Screen ---
  virtual void ClearScreen() = 0;
  // One item at the cursor; line_end adds a line end right after it.
  virtual void PrintItem(std::string_view text, bool line_end) = 0;
  void PrintItem(std::string_view text) { PrintItem(text, false); }
  void PrintLine(std::string_view text) { PrintItem(text, true); }
  // A number printed as an item: its number text followed by one blank.
  virtual void PrintNumber(std::int64_t value, bool line_end) = 0;
  void PrintNumber(std::int64_t value) { PrintNumber(value, false); }
  virtual void LocateCursor(int row, int column) = 0;
  virtual int CursorRow() = 0;
  // TabTo printed as an item (no line end).
  virtual void TabTo(int column) = 0;

  // --- Keys and waits ---
  // One character, a zero byte and a scan code for an extended key, or "".
  // Never waits for long: at most a few milliseconds when no key is queued.
  virtual std::string ReadKey() = 0;
  // Returns early on a key press, a stop, or a pending run-time error.
  virtual void SleepSeconds(int seconds) = 0;
  // Pause, stop, then the error dialog for a step that raised an error.
  // Runs at the end of every operation here; the converter calls it itself
  // between steps that make no platform call.
  virtual void CheckPoint() = 0;
  // Closing prompt on row 25; ends the program after a key.
  [[noreturn]] void EndProgram() {
    EndAtClosingPrompt();
    std::terminate();  // not reached: the platform ends the program there
  }
  // True when the last operation raised an error that was answered Yes:
  // the converter counts a test whose evaluation failed as met.
  virtual bool LastStepFailed() const = 0;

  // --- Files, numbered 1 or 2. Paths use "\" or "/" alike. ---
  virtual void OpenFile(int number, std::string_view path, OpenMode mode) = 0;
  // Fills the whole buffer from a 1-based position; zero bytes past the end.
  virtual void ReadAt(int number, std::int64_t position, std::span<std::uint8_t> buffer) = 0;
  virtual void WriteAt(int number, std::int64_t position, std::span<const std::uint8_t> bytes) = 0;
  virtual std::int64_t FileLength(int number) = 0;
  // Cuts an open file to a length (keeps the image at its size).
  virtual void TruncateFile(int number, std::int64_t length) = 0;
  virtual void CloseFile(int number) = 0;
  virtual bool FileExists(std::string_view path) = 0;

  // --- Command line ---
  virtual const std::string& CommandLineText() const = 0;

 protected:
  // The closing prompt; never returns. A noreturn call through a virtual
  // function is not known as one, hence the wrapper above.
  [[noreturn]] virtual void EndAtClosingPrompt() = 0;
};

}  // namespace tornavex
