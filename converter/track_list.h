// The list of tracks with their durations and sizes, and the total.
#pragma once

#include "converter/program.h"

namespace tornavex {

// Sets every track's size and lists the tracks from row 3 on.
void ListTracks(Program& program);

}  // namespace tornavex
