/*
 * Formats whole numbers as text and prepares the thread's rounding and exception flags.
 */
#include "platform/numbers.h"

#include <cfenv>
#include <cmath>

namespace tornavex {

std::string NumberText(std::int64_t value) {
  // Negating in unsigned arithmetic gives the magnitude even for the lowest int64 value, which has
  // no positive counterpart.
  const std::uint64_t magnitude =
      value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text(1, value < 0 ? '-' : ' ');
  text.append(std::to_string(magnitude));
  return text;
}

float FloorValue(float x) { return std::floor(x); }

void SetUpRealArithmetic() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace tornavex
