// Keys, waits, pause and stop, and the check point that every step of the
// converter ends with.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

#include "platform/run_time_errors.h"
#include "platform/text_screen_platform.h"

namespace tornavex {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at its keys and flags.
constexpr auto kSleepPoll = std::chrono::milliseconds(9);
constexpr auto kPromptPoll = std::chrono::milliseconds(100);
constexpr auto kPausePoll = std::chrono::milliseconds(10);
// How long ReadKey waits for a press when none is queued. The converter
// asks for keys in a loop; giving up the time slice alone turns that loop
// into a spin when nothing else wants the core.
constexpr auto kReadKeyWait = std::chrono::milliseconds(4);

constexpr std::string_view kPromptText = "Press any key to continue";

// Sleeps until the counter moves away from `seen` or the time is up.
void WaitForChange(const std::atomic<std::uint32_t>& counter, std::uint32_t seen,
                   std::chrono::nanoseconds timeout) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                std::atomic<std::uint32_t>::is_always_lock_free);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec relative{static_cast<std::time_t>(seconds.count()),
                          static_cast<long>((timeout - seconds).count())};
  ::syscall(SYS_futex, &counter, FUTEX_WAIT_PRIVATE, seen, &relative, nullptr, 0);
}

void WakeWaiters(std::atomic<std::uint32_t>& counter) {
  ::syscall(SYS_futex, &counter, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

void TextScreenPlatform::ThrowIfStopped() {
  if (StopRequested()) throw ProgramEnd{0};
}

void TextScreenPlatform::WaitWhilePaused() {
  while (PauseRequested()) {
    ThrowIfStopped();
    std::this_thread::sleep_for(kPausePoll);
  }
}

void TextScreenPlatform::CheckPoint() {
  WaitWhilePaused();
  ThrowIfStopped();
  last_step_failed_ = false;
  if (pending_error_ == kNoError) return;
  const int error = pending_error_;
  const bool go_on = host_.AskContinue(error, ErrorText(error));
  ThrowIfStopped();
  if (!go_on) throw ProgramEnd{0};
  pending_error_ = kNoError;
  last_step_failed_ = true;
}

void TextScreenPlatform::PressKey(Key key) {
  // The key that ends a pause is swallowed.
  if (pause_requested_.exchange(false, std::memory_order_acq_rel)) return;
  keys_.Push(key);
  key_presses_.fetch_add(1, std::memory_order_release);
  WakeWaiters(key_presses_);
}

std::string TextScreenPlatform::ReadKey() {
  const std::uint32_t presses = key_presses_.load(std::memory_order_acquire);
  auto key = keys_.Pop();
  if (!key) {
    WaitForChange(key_presses_, presses, kReadKeyWait);
    key = keys_.Pop();
  }
  CheckPoint();
  return key ? key->Text() : std::string();
}

void TextScreenPlatform::SleepSeconds(int seconds) {
  const std::uint32_t presses = key_presses_.load(std::memory_order_acquire);
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (pending_error_ == kNoError && Clock::now() < until) {
    ThrowIfStopped();
    if (key_presses_.load(std::memory_order_acquire) != presses) break;
    std::this_thread::sleep_for(kSleepPoll);
  }
  CheckPoint();
}

void TextScreenPlatform::EndAtClosingPrompt() {
  CloseAllFiles();
  screen_.WriteRow(kPromptRow, kPromptText);
  keys_.Clear();
  while (keys_.Empty()) {
    ThrowIfStopped();
    std::this_thread::sleep_for(kPromptPoll);
  }
  throw ProgramEnd{0};
}

}  // namespace tornavex
