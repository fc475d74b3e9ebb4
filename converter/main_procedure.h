// The whole run: the start screen, every phase in turn and the closing
// prompt.
#pragma once

#include "converter/program.h"

namespace tornavex {

// Ends only by throwing ProgramEnd (through EndProgram or a stop).
[[noreturn]] void RunMainProcedure(Program& program);

}  // namespace tornavex
