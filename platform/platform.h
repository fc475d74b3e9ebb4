// The narrow platform the converter is written against: the character
// screen, the key queue, waits, the run-time error dialog, the file services
// and the command line. Nothing here knows about windows or OpenGL; the
// window (or a test) supplies a Host and feeds keys and stop requests in.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/key_queue.h"
#include "platform/screen.h"

namespace tornavex {

// The run-time errors the converter can meet, numbered as the player's
// original tool numbered them so that users can look them up.
enum ErrorNumber : int {
  kNoError = 0,
  kIllegalFunctionCall = 5,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The text the error dialog shows for an error number.
std::string_view ErrorText(int error_number);

// Thrown on the converter's thread to unwind it when the program ends:
// at the closing prompt, on a stop, or after No in the error dialog.
struct ProgramEnd {
  int exit_code = 0;
};

// What the window (or a test) provides to the platform core.
class Host {
 public:
  virtual ~Host() = default;
  // The run-time error dialog. Blocks the converter's thread until answered;
  // true is Yes. A stop requested while it is open also ends the wait
  // (the answer is then irrelevant: the caller checks for the stop).
  virtual bool AskContinue(int error_number, std::string_view text) = 0;
  // The fatal "Out of memory" box; returns once it has been acknowledged.
  virtual void ShowOutOfMemory() = 0;
};

enum class OpenMode { kRead, kReadWrite };

// File numbers the converter uses; no other is ever open.
inline constexpr int kMaxFileNumber = 2;

class Platform {
 public:
  Platform(Host& host, std::string command_line_text);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // --- Screen (converter's thread) ---
  void ClearScreen();
  // One item at the cursor; line_end adds a line end right after it.
  void PrintItem(std::string_view text, bool line_end = false);
  void PrintLine(std::string_view text) { PrintItem(text, true); }
  // A number printed as an item: its number text followed by one blank.
  void PrintNumber(std::int64_t value, bool line_end = false);
  void LocateCursor(int row, int column);
  int CursorRow();
  // TabTo printed as an item (no line end).
  void TabTo(int column);

  // --- Keys and waits (converter's thread) ---
  // One character, a zero byte and a scan code for an extended key, or "".
  std::string ReadKey();
  void SleepSeconds(int seconds);
  // Pause, stop, then the error dialog for a step that raised an error.
  // Runs at the end of every operation above and below; the converter
  // calls it itself between steps that make no platform call.
  void CheckPoint();
  // Closing prompt on row 25; ends the program after a key. Never returns.
  [[noreturn]] void EndProgram();

  // --- Files (converter's thread). Paths use "\" or "/" alike. ---
  void OpenFile(int number, std::string_view path, OpenMode mode);
  // Fills the whole buffer from a 1-based position; zero bytes past the end.
  void ReadAt(int number, std::int64_t position, std::span<std::uint8_t> buffer);
  void WriteAt(int number, std::int64_t position, std::span<const std::uint8_t> bytes);
  std::int64_t FileLength(int number);
  void CloseFile(int number);
  void CloseAllFiles();
  bool FileExists(std::string_view path);
  // Cuts an open file to a length (used to keep the image at its size).
  void TruncateFile(int number, std::int64_t length);

  // --- Command line ---
  const std::string& CommandLineText() const { return command_line_text_; }

  // True when the last operation raised an error that was answered Yes:
  // the converter counts a test whose evaluation failed as met.
  bool LastStepFailed() const { return last_step_failed_; }

  // --- Window side (any thread) ---
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  // A key press in the window: swallowed by a pending pause, else queued.
  void PressKey(Key key);
  void RequestPause() { pause_requested_.store(true, std::memory_order_release); }
  void RequestStop() { stop_requested_.store(true, std::memory_order_release); }
  bool StopRequested() const { return stop_requested_.load(std::memory_order_acquire); }
  bool PauseRequested() const { return pause_requested_.load(std::memory_order_acquire); }
  KeyQueue& keys() { return keys_; }

  // Raises a run-time error as a failed operation does (first one wins).
  void RaiseError(int error_number);

  // Runs the converter's body on the calling thread and returns the exit
  // code once the program ends: the key at the closing prompt, a stop, No in
  // the error dialog, or exhausted memory (after its box). Files are closed.
  int Run(const std::function<void(Platform&)>& body);

 private:
  struct OpenedFile {
    int fd = -1;
    bool readable = false;
    bool writable = false;
  };

  OpenedFile* FileFor(int number);
  // Ends a wait early or unwinds on a stop.
  void ThrowIfStopped();
  void WaitWhilePaused();

  Host& host_;
  std::string command_line_text_;
  Screen screen_;
  KeyQueue keys_;
  std::array<OpenedFile, kMaxFileNumber + 1> files_{};
  int pending_error_ = kNoError;
  bool last_step_failed_ = false;
  std::atomic<bool> pause_requested_{false};
  std::atomic<bool> stop_requested_{false};
  // Bumped on every key press, queued or not, so a wait notices new keys
  // even while older ones still sit in the queue.
  std::atomic<std::uint32_t> key_presses_{0};
};

}  // namespace tornavex
