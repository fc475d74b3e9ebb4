// What the window's key events mean to the converter: keys for the queue,
// and the Pause, Break and Scroll Lock keys that freeglut never reports.
#pragma once

#include <optional>

#include "platform/key_queue.h"

namespace tornavex {

// A key that freeglut delivers as a character.
std::optional<Key> KeyForCharacter(unsigned char character);
// A key that freeglut delivers as a special key (GLUT_KEY_...): its PC scan
// code, or nothing for a modifier alone and keys the PC keyboard lacks.
std::optional<Key> KeyForSpecial(int glut_key);

// Whether freeglut hands a key press to the keyboard or special callback:
// every press that gives a character, and the keys on freeglut's own list
// of special keys, the modifiers alone among them. keysym is the symbol
// that XLookupString gives for the press, as freeglut looks it up.
bool FreeglutReportsPress(unsigned long keysym, bool gives_character);

enum class BreakKeyAction { kNone, kPause, kStop };

// A key press seen by the X connection that watches the window. keysym is
// the key's unshifted symbol, so Ctrl+Pause counts whatever the keymap
// makes of it (X names it Break).
BreakKeyAction BreakKeyActionFor(unsigned long keysym, bool control_held);

}  // namespace tornavex
