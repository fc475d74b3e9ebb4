// The window platform: a 640 by 400 freeglut window that draws the screen
// cells, feeds keys and stop requests into the platform core, shows the
// error dialogs, and runs the converter on a thread of its own.
#pragma once

#include <functional>

#include "platform/text_screen_platform.h"

namespace tornavex {

// Runs the whole program: start-up, the converter's thread, the event loop
// and the shutdown. Returns the process's exit code.
int RunWindowProgram(int argc, char** argv, const std::function<void(TextScreenPlatform&)>& converter_main);

}  // namespace tornavex
