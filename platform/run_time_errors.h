// The run-time errors the converter can meet: their numbers, the texts the
// error dialog shows, and the system's reasons (errno values) for a failed
// file operation turned into them.
#pragma once

#include <string>
#include <string_view>

namespace tornavex {

// Numbered as the player's original tool numbered them, so that users can
// look them up.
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

// An open that failed with `error`. `native` is the path as it was opened:
// whether its folder exists tells a missing file from a missing folder.
int OpenErrorNumber(int error, const std::string& native);

// A read, write or size change of an open file that failed with `error`.
int TransferErrorNumber(int error);

}  // namespace tornavex
