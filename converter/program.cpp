#include "converter/program.h"

namespace tornavex {
namespace {

// One block for the whole process: making 16 MiB for every Program would
// make the fresh Program that each fuzz input gets too slow to fuzz with.
const std::vector<std::uint8_t>& ZeroBlock() {
  static const std::vector<std::uint8_t> block(kImageSize, 0);
  return block;
}

}  // namespace

Program::Program(Platform& platform)
    : io(platform), read_buffer(kReadBufferSize, 0), zero_block(ZeroBlock()) {}

}  // namespace tornavex
