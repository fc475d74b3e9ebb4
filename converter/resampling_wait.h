// The instructions for the raw 8-bit copies and the wait for those files.
#pragma once

#include "converter/program.h"

namespace tornavex {

// Returns once every track has a ".aiff" or ".raw" file beside its WAV
// file, and sets each track's resampled extension.
void AwaitResampledFiles(Program& program);

}  // namespace tornavex
