// Reads a grid of glyph cells back from pixels into code page 437 bytes,
// with the glyph table that the window draws with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/glyphs.h"

namespace tornavex::e2e {

// An RGB picture, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  const Rgb& At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// The byte a glyph reads back as. Some glyphs are drawn by more than one
// code (the blank by 0x00, 0x20 and 0xFF): such a glyph reads as its lowest
// code from 0x20 up, so a blank always reads as ' '.
std::optional<std::uint8_t> CodeForGlyph(const Glyph& glyph);

struct CellReading {
  std::vector<std::string> rows;  // each exactly `columns` bytes
  std::string error;              // empty when every cell matched a glyph
  bool ok() const { return error.empty(); }
};

// Reads columns x rows cells from the top left of the picture. A pixel must
// be exactly ink or paper, and every cell must match a glyph; the error
// names the first cell that does not.
CellReading ReadCells(const Picture& picture, int columns, int rows, Rgb ink, Rgb paper);

// Paints cells as the window does; for tests of the reader itself.
Picture PaintPicture(const std::vector<std::string>& rows, Rgb ink, Rgb paper);

}  // namespace tornavex::e2e
