// ToScreenCodes on any byte string and width: only the codes the C64's
// lower-case character set maps to, exactly width of them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "converter/screen_codes.h"
#include "fuzz/fuzz_support.h"

namespace {

bool AllowedScreenCode(std::uint8_t code) {
  return code <= 27 || code == 29 || code == 30 || (code >= 32 && code <= 63) ||
         (code >= 65 && code <= 90) || code == 100;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tornavex;
  if (size == 0) return 0;
  const int width = data[0] % 64;  // the first byte picks the width
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string codes = ToScreenCodes(text, width);

  TORNAVEX_FUZZ_CHECK(codes.size() == static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(codes[i]);
    TORNAVEX_FUZZ_CHECK(AllowedScreenCode(code));
    if (i >= text.size()) TORNAVEX_FUZZ_CHECK(code == 32);
    const auto in = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
    if (in >= 'A' && in <= 'Z') TORNAVEX_FUZZ_CHECK(code == in);
    if (in >= 'a' && in <= 'z') TORNAVEX_FUZZ_CHECK(code == in - 96);
  }
  // A longer text gives the same codes as its first width bytes.
  TORNAVEX_FUZZ_CHECK(ToScreenCodes(text.substr(0, static_cast<std::size_t>(width)), width) == codes);
  return 0;
}
