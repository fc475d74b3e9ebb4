#include "platform/numbers.h"

#include <cfenv>
#include <cmath>

namespace tornavex {

std::string NumberText(std::int64_t value) {
  if (value < 0) return "-" + std::to_string(std::uint64_t{0} - static_cast<std::uint64_t>(value));
  return " " + std::to_string(value);
}

std::string NumberText(float whole_value) {
  return NumberText(static_cast<std::int64_t>(whole_value));
}

float FloorValue(float x) { return std::floor(x); }

std::int64_t RoundToInteger(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

void SetUpRealArithmetic() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace tornavex
