// The two questions: the SID model and the Mahoney table variant.
#pragma once

#include "converter/program.h"

namespace tornavex {

// Asks both (only when there are tracks) and keeps the answering keys.
void AskSidAndTable(Program& program);

}  // namespace tornavex
