// The command line cut into the source folder and the dropped WAV files'
// base names and titles.
#pragma once

#include <string>

#include "converter/program.h"

namespace tornavex {

// Fills the source folder and up to kMaxTracks tracks from the text.
void SplitCommandLine(Program& program, const std::string& text);
// A base name without its leading "NN " track number, padded or cut to
// kTitleLength.
std::string TitleFromBaseName(const std::string& base_name);

}  // namespace tornavex
