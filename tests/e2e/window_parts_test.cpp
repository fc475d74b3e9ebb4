// The window's key mapping and the glyph reader, without a display.
#include <GL/freeglut.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/keys.h"
#include "tests/e2e/cell_reader.h"

namespace tornavex {
namespace {

// Each freeglut special key must map to an extended key carrying the PC scan code in the table, so
// F11 and F12 give 0x85 and 0x86 rather than following on from F10's 0x44.
TEST(WindowKeys, ExtendedKeysGiveTheirPcScanCodes) {
  const struct {
    int glut_key;
    std::uint8_t scan_code;
  } cases[] = {
      {GLUT_KEY_F1, 0x3B},       {GLUT_KEY_F2, 0x3C},       {GLUT_KEY_F10, 0x44},
      {GLUT_KEY_F11, 0x85},      {GLUT_KEY_F12, 0x86},      {GLUT_KEY_HOME, 0x47},
      {GLUT_KEY_UP, 0x48},       {GLUT_KEY_PAGE_UP, 0x49},  {GLUT_KEY_LEFT, 0x4B},
      {GLUT_KEY_RIGHT, 0x4D},    {GLUT_KEY_END, 0x4F},      {GLUT_KEY_DOWN, 0x50},
      {GLUT_KEY_PAGE_DOWN, 0x51}, {GLUT_KEY_INSERT, 0x52},  {GLUT_KEY_DELETE, 0x53},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyForSpecial(c.glut_key), Key::Extended(c.scan_code)) << "glut key " << c.glut_key;
  }
}

// KeyForSpecial returns an empty optional for Shift, Ctrl, Alt and Num Lock on either side, so
// pressing one of them alone adds nothing to the key queue.
TEST(WindowKeys, ModifiersAloneQueueNothing) {
  for (int glut_key : {GLUT_KEY_SHIFT_L, GLUT_KEY_SHIFT_R, GLUT_KEY_CTRL_L, GLUT_KEY_CTRL_R,
                       GLUT_KEY_ALT_L, GLUT_KEY_ALT_R, GLUT_KEY_NUM_LOCK}) {
    EXPECT_FALSE(KeyForSpecial(glut_key).has_value()) << "glut key " << glut_key;
  }
}

// Printable and control characters pass through as characters; only 0x7F, which freeglut delivers
// as a character, becomes the extended Delete key with scan code 0x53, the same code
// GLUT_KEY_DELETE gives above.
TEST(WindowKeys, CharactersStayCharactersButDeleteIsExtended) {
  EXPECT_EQ(KeyForCharacter('1'), Key::Char('1'));
  EXPECT_EQ(KeyForCharacter('\r'), Key::Char('\r'));
  EXPECT_EQ(KeyForCharacter(0x1B), Key::Char(0x1B));
  EXPECT_EQ(KeyForCharacter(0x7F), Key::Extended(0x53));
}

// Pause alone pauses; Pause, Break or Scroll Lock with Control stops; Scroll Lock without Control
// and an ordinary key with Control do neither.
TEST(WindowKeys, BreakKeysPauseOrStop) {
  const struct {
    unsigned long keysym;
    bool control;
    BreakKeyAction action;
  } cases[] = {
      {XK_Pause, false, BreakKeyAction::kPause},      {XK_Pause, true, BreakKeyAction::kStop},
      {XK_Break, true, BreakKeyAction::kStop},        {XK_Scroll_Lock, true, BreakKeyAction::kStop},
      {XK_Scroll_Lock, false, BreakKeyAction::kNone}, {XK_c, true, BreakKeyAction::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BreakKeyActionFor(c.keysym, c.control), c.action) << "keysym " << c.keysym << " control " << c.control;
  }
}

// Sixteen strings of sixteen characters hold codes 0 to 255 in order, so row r, column c holds
// code r * 16 + c; for example 0x41 sits in row 4, column 1.
std::vector<std::string> AllCodes() {
  std::vector<std::string> rows;
  for (int row = 0; row < 16; ++row) {
    std::string text;
    for (int column = 0; column < 16; ++column) text += static_cast<char>(row * 16 + column);
    rows.push_back(text);
  }
  return rows;
}

TEST(CellReader, EveryCodeReadsBackAsItselfExceptTheBlankLookalikes) {
  const e2e::CellReading reading = e2e::ReadCells(e2e::PaintPicture(AllCodes(), kLightGrey, kBlack), 16, 16,
                                                  kLightGrey, kBlack);
  ASSERT_TRUE(reading.ok()) << reading.error;
  for (int code = 0; code < 256; ++code) {
    // Codes 0x00 and 0xFF are expected back as a space, and every other code as itself.
    const int expected = code == 0x00 || code == 0xFF ? ' ' : code;
    EXPECT_EQ(static_cast<unsigned char>(reading.rows[code / 16][code % 16]), expected) << "code " << code;
  }
}

TEST(CellReader, NamesTheFirstCellThatIsNoGlyph) {
  e2e::Picture picture = e2e::PaintPicture({"ab", "cd"}, kBlack, kLightGrey);
  // One pixel in a third colour in row 2, column 1; then one flipped pixel.
  picture.pixels[static_cast<std::size_t>(20 * picture.width + 3)] = Rgb{1, 2, 3};
  // The pixel at x 3, y 20 falls in the cell the message calls row 2, column 1; its colour is
  // neither of the two colours passed to ReadCells.
  EXPECT_EQ(e2e::ReadCells(picture, 2, 2, kBlack, kLightGrey).error,
            "cell at row 2, column 1 has a pixel of neither colour");
  // Restoring that pixel leaves only the flipped pixel at x 9, y 5 wrong: it lies in row 1, column
  // 2 and has one of the two colours, so the cell fails by matching no glyph.
  picture.pixels[static_cast<std::size_t>(20 * picture.width + 3)] = kLightGrey;
  picture.pixels[static_cast<std::size_t>(5 * picture.width + 9)] =
      picture.At(9, 5) == kBlack ? kLightGrey : kBlack;
  EXPECT_EQ(e2e::ReadCells(picture, 2, 2, kBlack, kLightGrey).error, "cell at row 1, column 2 matches no glyph");
}

}  // namespace
}  // namespace tornavex
