// A small X client that acts as the user: it finds a program's windows by
// title, reads their pixels, types keys and clicks through XTest, and asks
// a window to close as a window manager does. Xlib stays out of this header
// so that tests need not see its macros.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/cell_reader.h"

namespace tornavex::e2e {

using XWindow = unsigned long;

class XDriver {
 public:
  // Connects to the display, e.g. ":3"; throws when it cannot.
  explicit XDriver(const std::string& display_name);
  ~XDriver();
  XDriver(const XDriver&) = delete;
  XDriver& operator=(const XDriver&) = delete;

  // The viewable top-level windows of process pid with exactly this title.
  std::vector<XWindow> FindWindows(const std::string& title, pid_t pid);
  // The titles of pid's viewable top-level windows.
  std::vector<std::string> WindowTitles(pid_t pid);
  // The window's pixels; throws when the window has gone.
  Picture Capture(XWindow window);

  void Focus(XWindow window);
  // Presses and releases the key of an X keysym (XK_...), with Control
  // held when asked; Shift is added where the keymap needs it.
  void PressKeySym(unsigned long keysym, bool control = false);
  // Types text: printable ASCII, '\r' for Return.
  void Type(const std::string& text);
  // A left click at a point of the window.
  void Click(XWindow window, int x, int y);
  // WM_DELETE_WINDOW, as a window manager sends on its close button.
  void SendClose(XWindow window);
  // A round trip: the server has handled every request made before, and
  // has sent out the events they caused.
  void Sync();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace tornavex::e2e
