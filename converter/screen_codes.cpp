#include "converter/screen_codes.h"

#include <cstdint>
#include <string>

namespace tornavex {
namespace {

constexpr std::uint8_t kBlankCode = 32;

// The C64's lower-case character set: small letters at 1 to 26, capitals
// at their ASCII codes; what it cannot show becomes a blank.
std::uint8_t ScreenCode(std::uint8_t v) {
  // The C64 set has no backslash; a comma keeps a path readable.
  if (v == '\\') v = ',';
  if (v <= 32) return kBlankCode;
  if (v <= 63) return v;
  if (v == '@') return 0;
  if (v <= 90) return v;
  switch (v) {
    case '[': return 27;
    case ']': return 29;
    case '^': return 30;
    case '_': return 100;
    case '`': return kBlankCode;
    default: break;
  }
  if (v >= 'a' && v <= 'z') return static_cast<std::uint8_t>(v - 96);
  return kBlankCode;
}

}  // namespace

std::string ToScreenCodes(const std::string& text, int width) {
  std::string codes;
  if (width <= 0) return codes;
  codes.reserve(static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < static_cast<std::size_t>(width); ++i) {
    const std::uint8_t v = i < text.size() ? static_cast<std::uint8_t>(text[i]) : kBlankCode;
    codes.push_back(static_cast<char>(ScreenCode(v)));
  }
  return codes;
}

}  // namespace tornavex
