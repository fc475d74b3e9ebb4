// What the user reads in the error box for each reason the system gives,
// without having to bring the reason about: many of them (a read-only disk,
// a missing medium, a busy executable) need root or special devices.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/run_time_errors.h"
#include "platform/platform.h"
#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

using testing::TempFolder;

std::string Name(int error) { return std::string(std::strerror(error)) + " (" + std::to_string(error) + ")"; }

TEST(ErrorNumbersTest, FailedOpens) {
  TempFolder folder;
  folder.Write("notes.txt", {});
  const std::string existing = folder.path().string();
  const std::string missing = existing + "/no such folder";
  const std::string not_a_folder = existing + "/notes.txt";
  const struct {
    int error;
    std::string path;
    int number;
  } cases[] = {
      // A missing entry is the file when its folder is there, else the path.
      {ENOENT, existing + "/missing.wav", kFileNotFound},
      {ENOENT, "missing.wav", kFileNotFound},  // in the current folder
      {ENOENT, "/missing.wav", kFileNotFound},
      {ENOENT, missing + "/missing.wav", kPathNotFound},
      {ENOENT, not_a_folder + "/missing.wav", kPathNotFound},
      {ENOTDIR, not_a_folder + "/x.wav", kPathNotFound},
      // Whatever keeps the user from the file.
      {EACCES, existing + "/locked.wav", kPermissionDenied},
      {EPERM, existing + "/locked.wav", kPermissionDenied},
      {EROFS, existing + "/TORNAVEX.reu", kPermissionDenied},
      {ETXTBSY, existing + "/TORNAVEX.reu", kPermissionDenied},
      {EBUSY, existing + "/TORNAVEX.reu", kPermissionDenied},
      {EISDIR, existing, kPermissionDenied},
      // A device that is not there.
      {ENXIO, "/dev/fifo", kDeviceUnavailable},
      {ENODEV, "/dev/x", kDeviceUnavailable},
      {ENOMEDIUM, "/media/cd/a.wav", kDeviceUnavailable},
      // Anything else reads as a file that could not be found.
      {EIO, existing + "/a.wav", kFileNotFound},
      {EMFILE, existing + "/a.wav", kFileNotFound},
      {ENAMETOOLONG, existing + "/a.wav", kFileNotFound},
      {ELOOP, existing + "/a.wav", kFileNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenErrorNumber(c.error, c.path), c.number) << Name(c.error) << " opening " << c.path;
  }
}

TEST(ErrorNumbersTest, FailedReadsWritesAndSizeChanges) {
  const struct {
    int error;
    int number;
  } cases[] = {
      {EACCES, kPermissionDenied}, {EPERM, kPermissionDenied},      {ENOSPC, kPathFileAccessError},
      {EDQUOT, kPathFileAccessError}, {EFBIG, kPathFileAccessError}, {EIO, kPathFileAccessError},
      {EROFS, kPathFileAccessError},  {EBADF, kPathFileAccessError}, {EINVAL, kPathFileAccessError},
  };
  for (const auto& c : cases) EXPECT_EQ(TransferErrorNumber(c.error), c.number) << Name(c.error);
}

}  // namespace
}  // namespace tornavex
