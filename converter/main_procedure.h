// The whole run: the start screen, every phase in turn and the closing
// prompt.
#pragma once

#include "converter/program.h"

namespace tornavex {

// Never returns: the run ends through EndProgram or a stop.
[[noreturn]] void RunMainProcedure(Program& program);

}  // namespace tornavex
