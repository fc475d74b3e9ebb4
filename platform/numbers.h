// Number texts and the real arithmetic the converter relies on.
#pragma once

#include <cstdint>
#include <string>

namespace tornavex {

// Decimal digits after a blank (not negative) or a minus sign (negative).
std::string NumberText(std::int64_t value);

// Largest whole number not above x; infinities stay as they are.
float FloorValue(float x);

// Rounds an exact (or extended-precision) value once to single precision,
// to nearest with ties to even.
inline float ToSingle(long double x) { return static_cast<float>(x); }

// Sets up the real arithmetic for the calling thread: round to nearest,
// floating-point exceptions masked, so a division by zero gives an infinity
// or NaN instead of a trap.
void SetUpRealArithmetic();

}  // namespace tornavex
