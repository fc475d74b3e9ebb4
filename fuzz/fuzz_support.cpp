#include "fuzz/fuzz_support.h"

namespace tornavex::fuzz {
namespace {

// No fuzz target may reach a dialog: the phases it runs raise no errors.
class NoDialogHost : public Host {
 public:
  bool AskContinue(int error_number, std::string_view) override {
    std::fprintf(stderr, "unexpected run-time error %d\n", error_number);
    std::abort();
  }
  void ShowOutOfMemory() override { std::abort(); }
};

}  // namespace

Program& FreshProgram() {
  static NoDialogHost host;
  static Platform platform(host, "");
  static Program program(platform);
  program.track_count = 0;
  program.source_folder.clear();
  program.tracks = {};
  program.sid_model.clear();
  program.table_variant.clear();
  program.write_position = 0;
  return program;
}

}  // namespace tornavex::fuzz
