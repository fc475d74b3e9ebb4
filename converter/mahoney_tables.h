// The six constant Mahoney tables (SID 6581 and 8580, three variants each)
// and their load into the working table.
#pragma once

#include <string_view>

#include "converter/program.h"

namespace tornavex {

// The table chosen by the two answers: SID model "1" (6581) or "2" (8580),
// variant "1" (256 linear values), "2" (128) or "3" (64). Null for any other
// pair; the questions never give one, and LoadMahoneyTable then leaves the
// working table as it was.
const MahoneyTable* MahoneyTableFor(std::string_view sid_model, std::string_view table_variant);

// Copies the table chosen by the program's answers into its working table.
void LoadMahoneyTable(Program& program);

}  // namespace tornavex
