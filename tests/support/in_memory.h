// The converter on the in-memory platform: a scripted error dialog, keys
// pushed by the test, and a run on a thread of its own with the closing
// prompt answered, so a phase or a whole run is tested without a window.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text_screen_platform.h"

namespace tornavex::testing {

struct DialogShown {
  int error_number;
  std::string text;
};

class ScriptedHost : public Host {
 public:
  // Answers for the error dialogs, in order; No once they run out.
  void AnswerDialogs(std::vector<bool> answers);
  bool AskContinue(int error_number, std::string_view text) override;
  void ShowOutOfMemory() override;

  std::vector<DialogShown> dialogs() const;
  int out_of_memory_boxes() const;

 private:
  mutable std::mutex mutex_;
  std::vector<bool> answers_;
  std::size_t next_answer_ = 0;
  std::vector<DialogShown> dialogs_;
  int out_of_memory_boxes_ = 0;
};

struct RunResult {
  int exit_code = -1;
  bool prompt_shown = false;  // the run ended through the closing prompt
  bool timed_out = false;
};

class InMemoryPlatform {
 public:
  explicit InMemoryPlatform(std::string command_line_text = "");

  ScriptedHost host;
  TextScreenPlatform platform;

  // Runs body on a thread of its own until the program ends. The closing
  // prompt is answered with a key; after the timeout, which only bounds a
  // run gone wrong, the run is stopped.
  RunResult Run(const std::function<void(TextScreenPlatform&)>& body,
                std::chrono::milliseconds timeout = std::chrono::seconds(120));
  void PressKeys(const std::string& keys);
  std::string Row(int row) const { return platform.screen().RowText(row); }
  // Row text without trailing blanks.
  std::string TrimmedRow(int row) const;
};

// A fresh folder under the system's temp folder, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as the converter names it: backslashes, ending with one.
  std::string ConverterFolder() const;
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::vector<std::uint8_t> Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A small tmpfs mounted on a fresh folder for the fault cases (a full disk,
// a read-only folder); mounting needs root. Unmounted afterwards.
class TmpfsMount {
 public:
  explicit TmpfsMount(std::size_t bytes);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  // Why mounting failed, for a clear skip message.
  const std::string& failure() const { return failure_; }
  const std::filesystem::path& path() const { return folder_.path(); }
  std::string ConverterFolder() const { return folder_.ConverterFolder(); }
  bool MakeReadOnly();

 private:
  TempFolder folder_;
  bool mounted_ = false;
  std::string failure_;
};

// A path as a drop hands it to the converter: a full path on drive Z:
// with backslashes.
std::string ConverterPath(const std::filesystem::path& path);

}  // namespace tornavex::testing
