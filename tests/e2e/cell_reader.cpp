/*
 * Turns glyph cells back into bytes and back again. ReadCells cuts the picture into glyph-sized
 * cells, builds each cell's bit rows from its ink pixels and looks the result up through
 * CodeForGlyph. That lookup uses a glyph-to-code map built once, on first use. PaintPicture draws
 * text with the window's PaintCells, so a test can send text through pixels and read it back.
 */
#include "tests/e2e/cell_reader.h"

#include <map>
#include <span>

namespace tornavex::e2e {
namespace {

constexpr std::uint8_t kFirstPrintable = 0x20;

const std::map<Glyph, std::uint8_t>& GlyphCodes() {
  static const std::map<Glyph, std::uint8_t> codes = [] {
    std::map<Glyph, std::uint8_t> map;
    // Printable codes claim their glyphs first, then the control codes.
    for (int code = kFirstPrintable; code < kGlyphCount; ++code) {
      // emplace leaves a glyph already in the map alone, so a code only claims a glyph that no
      // earlier code has claimed.
      map.emplace(kCodePage437Glyphs[static_cast<std::size_t>(code)], static_cast<std::uint8_t>(code));
    }
    for (int code = 0; code < kFirstPrintable; ++code) {
      map.emplace(kCodePage437Glyphs[static_cast<std::size_t>(code)], static_cast<std::uint8_t>(code));
    }
    return map;
  }();
  return codes;
}

}  // namespace

std::optional<std::uint8_t> CodeForGlyph(const Glyph& glyph) {
  const auto& codes = GlyphCodes();
  const auto found = codes.find(glyph);
  if (found == codes.end()) return std::nullopt;
  return found->second;
}

CellReading ReadCells(const Picture& picture, int columns, int rows, Rgb ink, Rgb paper) {
  CellReading reading;
  // A larger picture is accepted; only its top-left columns x rows cells are read.
  if (picture.width < columns * kGlyphWidth || picture.height < rows * kGlyphHeight) {
    reading.error = "picture of " + std::to_string(picture.width) + "x" +
                    std::to_string(picture.height) + " is too small for " +
                    std::to_string(columns) + "x" + std::to_string(rows) + " cells";
    return reading;
  }
  for (int row = 0; row < rows; ++row) {
    std::string text;
    for (int column = 0; column < columns; ++column) {
      Glyph glyph{};
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          const Rgb& pixel = picture.At(column * kGlyphWidth + x, row * kGlyphHeight + y);
          if (pixel == ink) {
            // Bit 7 is the cell's leftmost pixel: x = 0 sets 0x80, x = 3 sets 0x10.
            glyph[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
          } else if (!(pixel == paper)) {
            // Reading stops here, and rows completed before this one stay in reading.rows
            // alongside the error.
            reading.error = "cell at row " + std::to_string(row + 1) + ", column " +
                            std::to_string(column + 1) + " has a pixel of neither colour";
            return reading;
          }
        }
      }
      const auto code = CodeForGlyph(glyph);
      if (!code) {
        reading.error = "cell at row " + std::to_string(row + 1) + ", column " +
                        std::to_string(column + 1) + " matches no glyph";
        return reading;
      }
      text += static_cast<char>(*code);
    }
    reading.rows.push_back(std::move(text));
  }
  return reading;
}

Picture PaintPicture(const std::vector<std::string>& rows, Rgb ink, Rgb paper) {
  // The column count comes from the first row alone; with no rows the picture is 0 by 0.
  const int columns = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  std::vector<std::uint8_t> cells;
  for (const std::string& row : rows) cells.insert(cells.end(), row.begin(), row.end());
  Picture picture{columns * kGlyphWidth, static_cast<int>(rows.size()) * kGlyphHeight, {}};
  picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
  // Nothing is painted for zero columns, so the picture keeps its default-constructed pixels.
  if (columns == 0) return picture;
  PaintCells(std::span<const std::uint8_t>(cells), columns, [&](int x, int y, bool lit) {
    picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = lit ? ink : paper;
  });
  return picture;
}

}  // namespace tornavex::e2e
