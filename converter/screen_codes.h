// Text turned into the C64's screen codes, as the player shows titles.
#pragma once

#include <string>

namespace tornavex {

// Exactly width codes (none for a width of 0 or below): the text's first
// width characters, then blanks.
std::string ToScreenCodes(const std::string& text, int width);

}  // namespace tornavex
