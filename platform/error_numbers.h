// The system's reasons for a failed file operation (errno values) as the
// program's error numbers, which users look up as the player's original
// tool numbered them.
#pragma once

#include <string>

namespace tornavex {

// An open that failed with `error`. `native` is the path as it was opened:
// whether its folder exists tells a missing file from a missing folder.
int OpenErrorNumber(int error, const std::string& native);

// A read, write or size change of an open file that failed with `error`.
int TransferErrorNumber(int error);

}  // namespace tornavex
