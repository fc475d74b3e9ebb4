/*
 * Maps the errno of a failed open or transfer to the program's error numbers. For a missing entry
 * it checks whether the path's folder exists, choosing between file-not-found and path-not-found.
 */
#include "platform/error_numbers.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/platform.h"

namespace tornavex {
namespace {

bool FolderOfPathExists(const std::string& native) {
  const auto slash = native.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current directory
  // A slash at the start means the root: "/x.wav" checks "/".
  const std::string folder = slash == 0 ? "/" : native.substr(0, slash);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int OpenErrorNumber(int error, const std::string& native) {
  switch (error) {
    case ENOENT:
      return FolderOfPathExists(native) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EISDIR:
      return kPermissionDenied;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDeviceUnavailable;
    // Any reason not listed is reported as file-not-found.
    default:
      return kFileNotFound;
  }
}

int TransferErrorNumber(int error) {
  return error == EACCES || error == EPERM ? kPermissionDenied : kPathFileAccessError;
}

}  // namespace tornavex
