/*
 * Runs the converter's operations on the screen model, the key queue and the numbered files. Each
 * operation records at most one error through RaiseError and ends in CheckPoint, which waits out a
 * pause, ends the program on a stop, and lets the host decide on a pending error. Every end
 * travels as a ProgramEnd exception up to Run, which closes all files and returns its exit code.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <new>
#include <thread>

#include "platform/command_line.h"
#include "platform/error_numbers.h"
#include "platform/numbers.h"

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

// Why an opened entry is no file to read or write (0 when it is one). A
// FIFO or a device would block a read or never end it; it is refused as a
// device that is not ready.
int NotAFileError(int fd) {
  // A failed fstat is reported as EIO, and a directory as EISDIR, which OpenErrorNumber turns into
  // Permission denied. Any other kind of entry that is not a regular file gets ENXIO, which
  // becomes Device unavailable.
  struct stat info {};
  if (::fstat(fd, &info) != 0) return EIO;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return ENXIO;
  return 0;
}

// Opening never waits, not even on a FIFO that nobody writes to; a file
// that passes NotAFileError is then used with ordinary blocking calls.
int OpenWithoutWaiting(const std::string& native, int flags) {
  // O_CLOEXEC keeps the descriptor out of programs started later; on create, the mode 0666 is
  // still reduced by the umask.
  return ::open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
}

// Sleeps until the counter moves away from `seen` or the time is up.
void WaitForChange(const std::atomic<std::uint32_t>& counter, std::uint32_t seen,
                   std::chrono::nanoseconds timeout) {
  // The futex call reads the atomic's address as a plain 32-bit word, which these checks
  // guarantee.
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                std::atomic<std::uint32_t>::is_always_lock_free);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  // The timeout is split for timespec: 4 ms gives {0, 4000000}.
  const timespec relative{static_cast<std::time_t>(seconds.count()),
                          static_cast<long>((timeout - seconds).count())};
  ::syscall(SYS_futex, &counter, FUTEX_WAIT_PRIVATE, seen, &relative, nullptr, 0);
}

// INT_MAX wakes every thread waiting on the counter.
void WakeWaiters(std::atomic<std::uint32_t>& counter) {
  ::syscall(SYS_futex, &counter, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

std::string_view ErrorText(int error_number) {
  switch (error_number) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kBadFileNameOrNumber: return "Bad file name or number";
    case kFileNotFound: return "File not found";
    case kDeviceUnavailable: return "Device unavailable";
    case kPermissionDenied: return "Permission denied";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    default: return "Unprintable error";
  }
}

Platform::Platform(Host& host, std::string command_line_text)
    : host_(host), command_line_text_(std::move(command_line_text)) {}

Platform::~Platform() { CloseAllFiles(); }

// A stop or a closing prompt ends the body with its exit code. Running out of memory shows the
// host's notice and returns 0. Files are closed before that notice, and closing them again
// afterwards does nothing, because CloseFile skips numbers that are not open.
int Platform::Run(const std::function<void(Platform&)>& body) {
  int exit_code = 0;
  try {
    body(*this);
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  } catch (const std::bad_alloc&) {
    CloseAllFiles();
    host_.ShowOutOfMemory();
  }
  CloseAllFiles();
  return exit_code;
}

// --- Errors and check points ---

void Platform::RaiseError(int error_number) {
  // The first error of a step wins; later ones are dropped until CheckPoint clears it.
  if (pending_error_ == kNoError) pending_error_ = error_number;
}

void Platform::ThrowIfStopped() {
  if (StopRequested()) throw ProgramEnd{0};
}

void Platform::WaitWhilePaused() {
  while (PauseRequested()) {
    ThrowIfStopped();
    std::this_thread::sleep_for(kPausePoll);
  }
}

// A pause is waited out before the stop check, so a stop also ends a pause. With an error pending,
// the host is asked whether to go on: No ends the program, and Yes clears the error and marks the
// step as failed.
void Platform::CheckPoint() {
  WaitWhilePaused();
  ThrowIfStopped();
  // Reset on every call, so LastStepFailed describes only the latest step.
  last_step_failed_ = false;
  if (pending_error_ == kNoError) return;
  const int error = pending_error_;
  const bool go_on = host_.AskContinue(error, ErrorText(error));
  // A stop requested while the dialog was open wins over its answer.
  ThrowIfStopped();
  if (!go_on) throw ProgramEnd{0};
  pending_error_ = kNoError;
  last_step_failed_ = true;
}

// --- Screen ---

void Platform::ClearScreen() {
  screen_.Clear();
  CheckPoint();
}

void Platform::PrintItem(std::string_view text, bool line_end) {
  screen_.Print(text, line_end);
  CheckPoint();
}

void Platform::PrintNumber(std::int64_t value, bool line_end) {
  std::string text = NumberText(value);
  // The item gets a trailing blank: -5 prints as "-5 " and 7 as " 7 ".
  text.push_back(' ');
  PrintItem(text, line_end);
}

void Platform::LocateCursor(int row, int column) {
  // Rows 1 to 25 and columns 1 to 80 are accepted; out of range, the cursor stays where it was.
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    RaiseError(kIllegalFunctionCall);
  } else {
    screen_.Locate(row, column);
  }
  CheckPoint();
}

int Platform::CursorRow() {
  const int row = screen_.CursorRow();
  CheckPoint();
  return row;
}

void Platform::TabTo(int column) {
  screen_.TabTo(column);
  CheckPoint();
}

// --- Keys and waits ---

void Platform::PressKey(Key key) {
  // The key that ends a pause is swallowed.
  if (pause_requested_.exchange(false, std::memory_order_acq_rel)) return;
  // A full queue drops the key, yet the counter below still moves, so a sleep still ends on this
  // press.
  keys_.Push(key);
  key_presses_.fetch_add(1, std::memory_order_release);
  WakeWaiters(key_presses_);
}

std::string Platform::ReadKey() {
  // The counter is read before the Pop. A press that arrives after an empty Pop then changes it,
  // and the futex wait returns at once instead of missing it.
  const std::uint32_t presses = key_presses_.load(std::memory_order_acquire);
  auto key = keys_.Pop();
  if (!key) {
    WaitForChange(key_presses_, presses, kReadKeyWait);
    key = keys_.Pop();
  }
  CheckPoint();
  // When no key came within the short wait, the result is the empty string.
  return key ? key->Text() : std::string();
}

void Platform::SleepSeconds(int seconds) {
  const std::uint32_t presses = key_presses_.load(std::memory_order_acquire);
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  // The loop ends on a pending error, the end of the time, or a key press, and a stop throws. Zero
  // or negative seconds skip it and only check.
  while (pending_error_ == kNoError && Clock::now() < until) {
    ThrowIfStopped();
    if (key_presses_.load(std::memory_order_acquire) != presses) break;
    WaitForChange(key_presses_, presses, kSleepPoll);
  }
  CheckPoint();
}

// Keys queued before the prompt are discarded, so only a press made after it ends the program.
void Platform::EndProgram() {
  CloseAllFiles();
  screen_.WriteRow(kPromptRow, kPromptText);
  keys_.Clear();
  while (keys_.Empty()) {
    ThrowIfStopped();
    std::this_thread::sleep_for(kPromptPoll);
  }
  throw ProgramEnd{0};
}

// --- Files ---

Platform::OpenedFile* Platform::FileFor(int number) {
  // Numbers outside 1 to kMaxFileNumber, or with no open descriptor, count as not open.
  if (number < 1 || number > kMaxFileNumber) return nullptr;
  OpenedFile& file = files_[static_cast<std::size_t>(number)];
  return file.fd >= 0 ? &file : nullptr;
}

void Platform::OpenFile(int number, std::string_view path, OpenMode mode) {
  if (number < 1 || number > kMaxFileNumber) {
    RaiseError(kBadFileNameOrNumber);
    CheckPoint();
    return;
  }
  // Reopening a number closes its previous file first, even when the new open then fails.
  CloseFile(number);
  const std::string native = NativePath(path);
  OpenedFile opened;
  int first_error = 0;
  if (mode == OpenMode::kRead) {
    opened.fd = OpenWithoutWaiting(native, O_RDONLY);
    opened.readable = true;
    if (opened.fd < 0) first_error = errno;
  } else {
    // Never truncate: an existing file keeps its content and length.
    opened.fd = OpenWithoutWaiting(native, O_RDWR | O_CREAT);
    // A read-write open creates the file if needed. If that fails, it retries read-only, then
    // write-only. Example: a file without write permission fails the first open but opens
    // read-only with writable false, so a later WriteAt raises Path/File access error.
    opened.readable = opened.writable = true;
    if (opened.fd < 0) {
      first_error = errno;
      // The first failure's errno is the one reported, whatever the fallbacks return.
      opened.fd = OpenWithoutWaiting(native, O_RDONLY);
      opened.writable = false;
      if (opened.fd < 0) {
        opened.fd = OpenWithoutWaiting(native, O_WRONLY);
        opened.readable = false;
        opened.writable = true;
      }
    }
  }
  // An entry that passed is switched back to blocking mode, so reads and writes wait as usual.
  if (opened.fd >= 0) {
    if (const int refusal = NotAFileError(opened.fd); refusal != 0) {
      ::close(opened.fd);
      opened.fd = -1;
      first_error = refusal;
    } else {
      ::fcntl(opened.fd, F_SETFL, ::fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);
    }
  }
  if (opened.fd < 0) {
    RaiseError(OpenErrorNumber(first_error, native));
  } else {
    // The slot is filled only on success; after a failure the number stays closed.
    files_[static_cast<std::size_t>(number)] = opened;
  }
  CheckPoint();
}

void Platform::ReadAt(int number, std::int64_t position, std::span<std::uint8_t> buffer) {
  OpenedFile* file = FileFor(number);
  if (file == nullptr) {
    RaiseError(kBadFileNameOrNumber);
  } else if (!file->readable) {
    RaiseError(kPathFileAccessError);
  } else if (position < 1) {
    RaiseError(kIllegalFunctionCall);
  } else {
    std::size_t done = 0;
    while (done < buffer.size()) {
      // Positions are 1-based, so position 1 reads from offset 0.
      const ssize_t got = ::pread(file->fd, buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(position - 1 + static_cast<std::int64_t>(done)));
      if (got < 0) {
        if (errno == EINTR) continue;
        RaiseError(TransferErrorNumber(errno));
        break;
      }
      if (got == 0) break;  // end of file: the rest becomes zero bytes
      done += static_cast<std::size_t>(got);
    }
    // On a short read the rest of the buffer is zeroed: 16 bytes from position 5 of a 10-byte file
    // reads 6 bytes and zeroes the last 10.
    if (pending_error_ == kNoError) {
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), std::uint8_t{0});
    }
  }
  CheckPoint();
}

void Platform::WriteAt(int number, std::int64_t position, std::span<const std::uint8_t> bytes) {
  OpenedFile* file = FileFor(number);
  if (file == nullptr) {
    RaiseError(kBadFileNameOrNumber);
  } else if (!file->writable) {
    RaiseError(kPathFileAccessError);
  } else if (position < 1) {
    RaiseError(kIllegalFunctionCall);
  } else {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::pwrite(file->fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(position - 1 + static_cast<std::int64_t>(done)));
      if (put < 0) {
        if (errno == EINTR) continue;
        RaiseError(TransferErrorNumber(errno));
        break;
      }
      // A write that moves no bytes is treated as an access error, which also keeps the loop from
      // spinning.
      if (put == 0) {
        RaiseError(kPathFileAccessError);
        break;
      }
      done += static_cast<std::size_t>(put);
    }
  }
  CheckPoint();
}

std::int64_t Platform::FileLength(int number) {
  std::int64_t length = 0;
  OpenedFile* file = FileFor(number);
  struct stat info {};
  if (file == nullptr) {
    RaiseError(kBadFileNameOrNumber);
  } else if (::fstat(file->fd, &info) != 0) {
    RaiseError(kPathFileAccessError);
  } else {
    length = static_cast<std::int64_t>(info.st_size);
  }
  CheckPoint();
  return length;
}

void Platform::TruncateFile(int number, std::int64_t length) {
  OpenedFile* file = FileFor(number);
  if (file == nullptr) {
    RaiseError(kBadFileNameOrNumber);
  } else if (!file->writable) {
    RaiseError(kPathFileAccessError);
  } else if (::ftruncate(file->fd, static_cast<off_t>(length)) != 0) {
    RaiseError(TransferErrorNumber(errno));
  }
  CheckPoint();
}

// Closing a number that is not open is silently ignored, and no check point runs here.
void Platform::CloseFile(int number) {
  if (OpenedFile* file = FileFor(number)) {
    ::close(file->fd);
    *file = OpenedFile{};
  }
}

void Platform::CloseAllFiles() {
  for (int number = 1; number <= kMaxFileNumber; ++number) CloseFile(number);
}

bool Platform::FileExists(std::string_view path) {
  struct stat info {};
  const std::string native = NativePath(path);
  // stat follows links. A directory counts as not existing, and any stat failure gives false
  // without raising an error.
  const bool exists = ::stat(native.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  CheckPoint();
  return exists;
}

}  // namespace tornavex
