// A converter program for fuzz targets: one Program made once (its 16 MiB
// zero block is too costly to make per input), reset before every input.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "converter/program.h"

namespace tornavex::fuzz {

Program& FreshProgram();

// Reports a broken invariant and aborts, so libFuzzer keeps the input.
#define TORNAVEX_FUZZ_CHECK(condition)                                              \
  do {                                                                              \
    if (!(condition)) {                                                             \
      std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__, \
                   __LINE__);                                                       \
      std::abort();                                                                 \
    }                                                                               \
  } while (false)

}  // namespace tornavex::fuzz
