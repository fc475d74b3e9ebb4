/*
 * Translates freeglut's key callbacks into the converter's keys, with special keys given their PC
 * scan codes. It also classifies raw X key symbols for the side connection: whether freeglut will
 * report a press at all, and whether a press asks for a pause or a stop. Those two answers let the
 * side connection place each pause among the keys freeglut delivers.
 */
#include "platform/window/keys.h"

#include <GL/freeglut.h>
#include <X11/keysym.h>

namespace tornavex {
namespace {

// The PC keyboard's scan codes, as the converter reads an extended key.
constexpr std::uint8_t kScanF1 = 0x3B;  // F1 to F10 follow one after another
// F11 and F12 do not follow F10 among the scan codes, so they stand alone.
constexpr std::uint8_t kScanF11 = 0x85;
constexpr std::uint8_t kScanF12 = 0x86;
constexpr std::uint8_t kScanHome = 0x47;
constexpr std::uint8_t kScanUp = 0x48;
constexpr std::uint8_t kScanPageUp = 0x49;
constexpr std::uint8_t kScanLeft = 0x4B;
constexpr std::uint8_t kScanRight = 0x4D;
constexpr std::uint8_t kScanEnd = 0x4F;
constexpr std::uint8_t kScanDown = 0x50;
constexpr std::uint8_t kScanPageDown = 0x51;
constexpr std::uint8_t kScanInsert = 0x52;
constexpr std::uint8_t kScanDelete = 0x53;

constexpr unsigned char kDeleteCharacter = 0x7F;

}  // namespace

std::optional<Key> KeyForCharacter(unsigned char character) {
  // X gives the Delete key its character; on the PC it is an extended key.
  if (character == kDeleteCharacter) return Key::Extended(kScanDelete);
  return Key::Char(character);
}

std::optional<Key> KeyForSpecial(int glut_key) {
  if (glut_key >= GLUT_KEY_F1 && glut_key <= GLUT_KEY_F10) {
    // F1 to F10 run consecutively in both freeglut's codes and the scan codes, so the offset
    // carries over: F3 is GLUT_KEY_F1 + 2 and gives kScanF1 + 2.
    return Key::Extended(static_cast<std::uint8_t>(kScanF1 + (glut_key - GLUT_KEY_F1)));
  }
  switch (glut_key) {
    case GLUT_KEY_F11: return Key::Extended(kScanF11);
    case GLUT_KEY_F12: return Key::Extended(kScanF12);
    case GLUT_KEY_HOME: return Key::Extended(kScanHome);
    case GLUT_KEY_UP: return Key::Extended(kScanUp);
    case GLUT_KEY_PAGE_UP: return Key::Extended(kScanPageUp);
    case GLUT_KEY_LEFT: return Key::Extended(kScanLeft);
    case GLUT_KEY_RIGHT: return Key::Extended(kScanRight);
    case GLUT_KEY_END: return Key::Extended(kScanEnd);
    case GLUT_KEY_DOWN: return Key::Extended(kScanDown);
    case GLUT_KEY_PAGE_DOWN: return Key::Extended(kScanPageDown);
    case GLUT_KEY_INSERT: return Key::Extended(kScanInsert);
    case GLUT_KEY_DELETE: return Key::Extended(kScanDelete);
    default: return std::nullopt;  // Shift, Ctrl, Alt, Num Lock, keypad 5 ...
  }
}

// Must match freeglut's own behaviour exactly: the side connection counts these presses as keys
// freeglut will deliver. A key wrongly counted or left out here shifts where every later pause
// falls among the keys.
bool FreeglutReportsPress(unsigned long keysym, bool gives_character) {
  if (gives_character) return true;
  if (keysym >= XK_F1 && keysym <= XK_F12) return true;
  switch (keysym) {
    case XK_Left: case XK_KP_Left:
    case XK_Right: case XK_KP_Right:
    case XK_Up: case XK_KP_Up:
    case XK_Down: case XK_KP_Down:
    case XK_Prior: case XK_KP_Prior:
    case XK_Next: case XK_KP_Next:
    case XK_Home: case XK_KP_Home:
    case XK_End: case XK_KP_End:
    case XK_Insert: case XK_KP_Insert:
    // Num Lock, keypad Begin and the modifiers below are reported by freeglut even though
    // KeyForSpecial maps them to nothing, so they still count.
    case XK_Num_Lock: case XK_KP_Begin: case XK_KP_Delete:
    case XK_Shift_L: case XK_Shift_R:
    case XK_Control_L: case XK_Control_R:
    case XK_Alt_L: case XK_Alt_R:
    case XK_Meta_L: case XK_Meta_R:
    case XK_Super_L: case XK_Super_R:
      return true;
    default:
      return false;  // Pause, Break, Scroll Lock, Caps Lock, dead keys ...
  }
}

BreakKeyAction BreakKeyActionFor(unsigned long keysym, bool control_held) {
  switch (keysym) {
    case XK_Pause:
    case XK_Break:
      // Pause or Break pauses, and with Ctrl held it stops instead.
      return control_held ? BreakKeyAction::kStop : BreakKeyAction::kPause;
    case XK_Scroll_Lock:
      // Scroll Lock matters only with Ctrl, as a stop; alone it is ignored.
      return control_held ? BreakKeyAction::kStop : BreakKeyAction::kNone;
    default:
      return BreakKeyAction::kNone;
  }
}

}  // namespace tornavex
