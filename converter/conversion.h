// The conversion stage: every track's resampled file mapped through the
// chosen Mahoney table, block by block with its progress on the track's
// row, and written into the image in one piece.
#pragma once

#include "converter/program.h"

namespace tornavex {

void ConvertTracks(Program& program);

}  // namespace tornavex
