// A converter program for fuzz targets, made afresh for every input so that
// no input sees state left by the one before.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "converter/program.h"
#include "platform/text_screen_platform.h"

namespace tornavex::fuzz {

// No fuzz target may reach a dialog: the phases it runs raise no errors.
class NoDialogHost : public Host {
 public:
  bool AskContinue(int error_number, std::string_view text) override;
  void ShowOutOfMemory() override;
};

// A Program on a platform of its own, both newly constructed.
class FreshProgram {
 public:
  FreshProgram() : platform_(host_, ""), program_(platform_) {}
  FreshProgram(const FreshProgram&) = delete;
  FreshProgram& operator=(const FreshProgram&) = delete;

  Program& program() { return program_; }

 private:
  NoDialogHost host_;
  TextScreenPlatform platform_;
  Program program_;
};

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
