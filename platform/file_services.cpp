// The file services: numbered files opened, read and written at 1-based
// positions, with every failure turned into its run-time error.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/command_line.h"
#include "platform/run_time_errors.h"
#include "platform/text_screen_platform.h"

namespace tornavex {
namespace {

// Why an opened entry is no file to read or write (0 when it is one). A
// FIFO or a device would block a read or never end it; it is refused as a
// device that is not ready.
int NotAFileError(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return EIO;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return ENXIO;
  return 0;
}

// Opening never waits, not even on a FIFO that nobody writes to; a file
// that passes NotAFileError is then used with ordinary blocking calls.
int OpenWithoutWaiting(const std::string& native, int flags) {
  return ::open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
}

off_t Offset(std::int64_t position, std::size_t done) {
  return static_cast<off_t>(position - 1 + static_cast<std::int64_t>(done));
}

struct Transfer {
  std::size_t bytes = 0;  // moved before the end, the error or a full disk
  int error = 0;          // errno of the call that failed, or 0
};

// Moves `wanted` bytes in as many calls as the system needs. `step` moves
// what it can from the given count on and returns as read() or write()
// do; a call that moves nothing ends the transfer.
template <typename Step>
Transfer TransferAll(std::size_t wanted, Step step) {
  Transfer moved;
  while (moved.bytes < wanted) {
    const ssize_t got = step(moved.bytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      moved.error = errno;
      break;
    }
    if (got == 0) break;
    moved.bytes += static_cast<std::size_t>(got);
  }
  return moved;
}

}  // namespace

TextScreenPlatform::OpenedFile* TextScreenPlatform::FileFor(int number) {
  if (number < 1 || number > kMaxFileNumber) return nullptr;
  OpenedFile& file = files_[static_cast<std::size_t>(number)];
  return file.fd >= 0 ? &file : nullptr;
}

void TextScreenPlatform::OpenFile(int number, std::string_view path, OpenMode mode) {
  if (number < 1 || number > kMaxFileNumber) {
    RaiseError(kBadFileNameOrNumber);
    CheckPoint();
    return;
  }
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
    opened.readable = opened.writable = true;
    if (opened.fd < 0) {
      first_error = errno;
      opened.fd = OpenWithoutWaiting(native, O_RDONLY);
      opened.writable = false;
      if (opened.fd < 0) {
        opened.fd = OpenWithoutWaiting(native, O_WRONLY);
        opened.readable = false;
        opened.writable = true;
      }
    }
  }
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
    files_[static_cast<std::size_t>(number)] = opened;
  }
  CheckPoint();
}

void TextScreenPlatform::ReadAt(int number, std::int64_t position, std::span<std::uint8_t> buffer) {
  OpenedFile* file = FileFor(number);
  if (file == nullptr) {
    RaiseError(kBadFileNameOrNumber);
  } else if (!file->readable) {
    RaiseError(kPathFileAccessError);
  } else if (position < 1) {
    RaiseError(kIllegalFunctionCall);
  } else {
    const Transfer moved = TransferAll(buffer.size(), [&](std::size_t done) {
      return ::pread(file->fd, buffer.data() + done, buffer.size() - done, Offset(position, done));
    });
    if (moved.error != 0) RaiseError(TransferErrorNumber(moved.error));
    // Where the file ends first, the rest of the buffer becomes zero bytes.
    if (pending_error_ == kNoError) {
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(moved.bytes), buffer.end(), std::uint8_t{0});
    }
  }
  CheckPoint();
}

void TextScreenPlatform::WriteAt(int number, std::int64_t position, std::span<const std::uint8_t> bytes) {
  OpenedFile* file = FileFor(number);
  if (file == nullptr) {
    RaiseError(kBadFileNameOrNumber);
  } else if (!file->writable) {
    RaiseError(kPathFileAccessError);
  } else if (position < 1) {
    RaiseError(kIllegalFunctionCall);
  } else {
    const Transfer moved = TransferAll(bytes.size(), [&](std::size_t done) {
      return ::pwrite(file->fd, bytes.data() + done, bytes.size() - done, Offset(position, done));
    });
    if (moved.error != 0) {
      RaiseError(TransferErrorNumber(moved.error));
    } else if (moved.bytes < bytes.size()) {
      RaiseError(kPathFileAccessError);  // a full disk takes no further byte
    }
  }
  CheckPoint();
}

std::int64_t TextScreenPlatform::FileLength(int number) {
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

void TextScreenPlatform::TruncateFile(int number, std::int64_t length) {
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

void TextScreenPlatform::CloseFile(int number) {
  if (OpenedFile* file = FileFor(number)) {
    ::close(file->fd);
    *file = OpenedFile{};
  }
}

void TextScreenPlatform::CloseAllFiles() {
  for (int number = 1; number <= kMaxFileNumber; ++number) CloseFile(number);
}

bool TextScreenPlatform::FileExists(std::string_view path) {
  struct stat info {};
  const std::string native = NativePath(path);
  const bool exists = ::stat(native.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  CheckPoint();
  return exists;
}

}  // namespace tornavex
