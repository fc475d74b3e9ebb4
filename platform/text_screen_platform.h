// The platform the converter runs on, with the side that the window (or a
// test) works: it feeds key presses and pause and stop requests in, draws
// the screen's cells, answers the error dialog through a Host and runs the
// converter's body. Only atomics are shared between the two sides.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace tornavex {

// Thrown on the converter's thread to unwind it when the program ends:
// at the closing prompt, on a stop, or after No in the error dialog.
struct ProgramEnd {
  int exit_code = 0;
};

// The dialogs, as the window (or a test) shows them.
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

// File numbers the converter uses; no other is ever open.
inline constexpr int kMaxFileNumber = 2;

class TextScreenPlatform final : public Platform {
 public:
  TextScreenPlatform(Host& host, std::string command_line_text);
  ~TextScreenPlatform() override;
  TextScreenPlatform(const TextScreenPlatform&) = delete;
  TextScreenPlatform& operator=(const TextScreenPlatform&) = delete;

  // --- The converter's side (its thread), see Platform ---
  using Platform::PrintItem;
  using Platform::PrintNumber;
  void ClearScreen() override;
  void PrintItem(std::string_view text, bool line_end) override;
  void PrintNumber(std::int64_t value, bool line_end) override;
  void LocateCursor(int row, int column) override;
  int CursorRow() override;
  void TabTo(int column) override;

  std::string ReadKey() override;
  void SleepSeconds(int seconds) override;
  void CheckPoint() override;
  bool LastStepFailed() const override { return last_step_failed_; }

  void OpenFile(int number, std::string_view path, OpenMode mode) override;
  void ReadAt(int number, std::int64_t position, std::span<std::uint8_t> buffer) override;
  void WriteAt(int number, std::int64_t position, std::span<const std::uint8_t> bytes) override;
  std::int64_t FileLength(int number) override;
  void TruncateFile(int number, std::int64_t length) override;
  void CloseFile(int number) override;
  bool FileExists(std::string_view path) override;

  const std::string& CommandLineText() const override { return command_line_text_; }

  // Raises a run-time error as a failed operation does (the first one of a
  // step wins); the step's CheckPoint reports it.
  void RaiseError(int error_number);
  void CloseAllFiles();

  // Runs the converter's body on the calling thread and returns the exit
  // code once the program ends: the key at the closing prompt, a stop, No in
  // the error dialog, or exhausted memory (after its box). Files are closed.
  int Run(const std::function<void(TextScreenPlatform&)>& body);

  // --- The window's side (any thread) ---
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  KeyQueue& keys() { return keys_; }
  // A key press in the window: swallowed by a pending pause, else queued.
  void PressKey(Key key);
  void RequestPause() { pause_requested_.store(true, std::memory_order_release); }
  void RequestStop() { stop_requested_.store(true, std::memory_order_release); }
  bool StopRequested() const { return stop_requested_.load(std::memory_order_acquire); }
  bool PauseRequested() const { return pause_requested_.load(std::memory_order_acquire); }

 protected:
  [[noreturn]] void EndAtClosingPrompt() override;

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
  int pending_error_ = 0;
  bool last_step_failed_ = false;
  std::atomic<bool> pause_requested_{false};
  std::atomic<bool> stop_requested_{false};
  // Bumped on every queued key press, so a wait notices new keys even while
  // older ones still sit in the queue.
  std::atomic<std::uint32_t> key_presses_{0};
};

}  // namespace tornavex
