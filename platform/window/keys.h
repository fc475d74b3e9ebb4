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

enum class BreakKeyAction { kNone, kPause, kStop };

// A key press seen by the X connection that watches the window. keysym is
// the key's unshifted symbol, so Ctrl+Pause counts whatever the keymap
// makes of it (X names it Break).
BreakKeyAction BreakKeyActionFor(unsigned long keysym, bool control_held);

}  // namespace tornavex
