/*
 * Any dialog request aborts the run, so an input that raises an error is kept.
 */
#include "fuzz/fuzz_support.h"

namespace tornavex::fuzz {

bool NoDialogHost::AskContinue(int error_number, std::string_view) {
  std::fprintf(stderr, "unexpected run-time error %d\n", error_number);
  std::abort();
}

void NoDialogHost::ShowOutOfMemory() { std::abort(); }

}  // namespace tornavex::fuzz
