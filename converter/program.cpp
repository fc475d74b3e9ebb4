#include "converter/program.h"

namespace tornavex {

Program::Program(Platform& platform)
    : io(platform), read_buffer(kReadBufferSize, 0), zero_block(kImageSize, 0) {}

}  // namespace tornavex
