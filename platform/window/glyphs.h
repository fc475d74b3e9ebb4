// The character cells' look: 8 by 16 glyphs of code page 437 from the
// console font that the build turns into a table, and the painting of a
// grid of cells into pixels. The window and the message boxes draw with it,
// and the end-to-end tests read the pixels back with the same table.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tornavex {

inline constexpr int kGlyphCount = 256;
inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// One byte per pixel row, the leftmost pixel in the top bit.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

// Indexed by the code page 437 byte.
extern const std::array<Glyph, kGlyphCount> kCodePage437Glyphs;

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kLightGrey{0xAA, 0xAA, 0xAA};
inline constexpr Rgb kBlack{0x00, 0x00, 0x00};

inline bool GlyphPixelLit(std::uint8_t code, int x, int y) {
  return (kCodePage437Glyphs[code][static_cast<std::size_t>(y)] >> (kGlyphWidth - 1 - x)) & 1;
}

// Calls put(x, y, lit) for every pixel of a grid of cells, row by row from
// the top left; cells holds the rows one after another.
template <typename PutPixel>
void PaintCells(std::span<const std::uint8_t> cells, int columns, PutPixel&& put) {
  const int rows = static_cast<int>(cells.size()) / columns;
  for (int y = 0; y < rows * kGlyphHeight; ++y) {
    const int row = y / kGlyphHeight;
    for (int x = 0; x < columns * kGlyphWidth; ++x) {
      const std::uint8_t code = cells[static_cast<std::size_t>(row * columns + x / kGlyphWidth)];
      put(x, y, GlyphPixelLit(code, x % kGlyphWidth, y % kGlyphHeight));
    }
  }
}

}  // namespace tornavex
