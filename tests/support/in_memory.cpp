/*
 * Backs the in-memory test harness: a host that records error dialogs and out-of-memory boxes and
 * replays scripted answers, a runner that drives the converter on its own thread, and temp folders
 * and tmpfs mounts for file fixtures. Run polls the screen from the test thread every 5 ms,
 * presses a space whenever row 25 begins with the closing prompt, and asks the platform to stop
 * once the deadline has passed. ScriptedHost guards all its state with one mutex because the
 * converter thread calls it while the test thread reads it. TmpfsMount mounts over the folder its
 * TempFolder member creates, so the folder exists before the mount and is removed only after the
 * unmount.
 */
#include "tests/support/in_memory.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/command_line.h"
#include "tests/support/expected.h"

namespace tornavex::testing {

void ScriptedHost::AnswerDialogs(std::vector<bool> answers) {
  std::lock_guard lock(mutex_);
  answers_ = std::move(answers);
  next_answer_ = 0;
}

// Each dialog is recorded before it is answered; once the scripted answers run out, every later
// dialog is answered No (false).
bool ScriptedHost::AskContinue(int error_number, std::string_view text) {
  std::lock_guard lock(mutex_);
  dialogs_.push_back({error_number, std::string(text)});
  return next_answer_ < answers_.size() ? answers_[next_answer_++] : false;
}

void ScriptedHost::ShowOutOfMemory() {
  std::lock_guard lock(mutex_);
  ++out_of_memory_boxes_;
}

std::vector<DialogShown> ScriptedHost::dialogs() const {
  std::lock_guard lock(mutex_);
  return dialogs_;
}

int ScriptedHost::out_of_memory_boxes() const {
  std::lock_guard lock(mutex_);
  return out_of_memory_boxes_;
}

InMemoryPlatform::InMemoryPlatform(std::string command_line_text)
    : platform(host, std::move(command_line_text)) {}

RunResult InMemoryPlatform::Run(const std::function<void(TextScreenPlatform&)>& body,
                                std::chrono::milliseconds timeout) {
  RunResult result;
  std::atomic<bool> finished{false};
  std::atomic<int> exit_code{-1};
  // finished and exit_code are atomics because the polling loop below reads them on the test
  // thread while this thread writes them; finished is set only after exit_code is stored.
  std::thread converter([&] {
    exit_code.store(platform.Run(body));
    finished.store(true);
  });
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!finished.load()) {
    // The prompt can stay on row 25 across several 5 ms polls, so more than one key may be pushed
    // before the run ends.
    if (platform.screen().RowText(25).starts_with(kPrompt)) {
      result.prompt_shown = true;
      platform.PressKey(Key::Char(' '));
    }
    // timed_out makes the stop request go out once; the loop still waits for finished, so the run
    // must react to RequestStop for Run to return.
    if (std::chrono::steady_clock::now() > deadline && !result.timed_out) {
      result.timed_out = true;
      platform.RequestStop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Joining before reading exit_code ensures the converter thread's final store is seen.
  converter.join();
  result.exit_code = exit_code.load();
  return result;
}

void InMemoryPlatform::PressKeys(const std::string& keys) {
  for (char c : keys) platform.PressKey(Key::Char(static_cast<std::uint8_t>(c)));
}

std::string InMemoryPlatform::TrimmedRow(int row) const {
  std::string text = Row(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TempFolder::TempFolder() {
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable string and
  // path_ is taken from it only afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "tornavex-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Owner rights are added back first because a test may have taken write or search rights from
  // the folder, which would keep remove_all from deleting its contents; errors are ignored so the
  // destructor never throws.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// The trailing backslash lets a file name be appended directly, as the converter joins its folder
// and names.
std::string TempFolder::ConverterFolder() const { return ConverterPath(path_) + "\\"; }

std::filesystem::path TempFolder::Write(const std::string& name,
                                        const std::vector<std::uint8_t>& bytes) const {
  const auto file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::vector<std::uint8_t> TempFolder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TmpfsMount::TmpfsMount(std::size_t bytes) {
  // Without root the mount is not tried; failure_ records why and mounted_ stays false, so callers
  // check mounted() before using the folder.
  if (::geteuid() != 0) {
    failure_ = "mounting a tmpfs needs root";
    return;
  }
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
    failure_ = std::string("mount failed: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

TmpfsMount::~TmpfsMount() {
  // MNT_DETACH unmounts even while files on the tmpfs are still open; the TempFolder member is
  // destroyed after this body, so the mount point is removed only once it is unmounted.
  if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
}

// Remounts the same tmpfs read-only in place; false when nothing was mounted or the remount fails.
bool TmpfsMount::MakeReadOnly() {
  return mounted_ && ::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                             nullptr) == 0;
}

std::string ConverterPath(const std::filesystem::path& path) {
  return CommandLineFromArguments({path.string()}, CurrentFolder());
}

}  // namespace tornavex::testing
