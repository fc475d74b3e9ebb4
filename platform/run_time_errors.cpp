/*
 * Turns errno values from failed opens and transfers into the error numbers and dialog texts. To
 * tell a missing file from a missing folder, it checks with stat whether the path's folder is a
 * directory.
 */
#include "platform/run_time_errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace tornavex {
namespace {

bool FolderOfPathExists(const std::string& native) {
  const auto slash = native.find_last_of('/');
  // A bare file name lives in the current directory, so a missing one is File not found.
  if (slash == std::string::npos) return true;  // the current directory
  // "/x" checks "/"; "data/a.bin" checks "data", and if that is missing the error is Path not
  // found.
  const std::string folder = slash == 0 ? "/" : native.substr(0, slash);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
    // EISDIR also comes from NotAFileError when a directory is opened.
    case EISDIR:
      return kPermissionDenied;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDeviceUnavailable;
    default:
      // Any errno not listed here is reported as File not found.
      return kFileNotFound;
  }
}

int TransferErrorNumber(int error) {
  return error == EACCES || error == EPERM ? kPermissionDenied : kPathFileAccessError;
}

}  // namespace tornavex
