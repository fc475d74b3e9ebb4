// A second connection to the X server, served on the main thread between
// freeglut's events. freeglut reports none of Pause, Break and Scroll Lock,
// so this connection selects key presses on the window itself; it also
// carries the message boxes, which freeglut knows nothing of.
#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "platform/platform.h"
#include "platform/window/message_box.h"

namespace tornavex {

class SideConnection {
 public:
  // Nothing when no X display can be opened.
  static std::unique_ptr<SideConnection> Open();
  ~SideConnection();
  SideConnection(const SideConnection&) = delete;
  SideConnection& operator=(const SideConnection&) = delete;

  Display* display() const { return display_; }
  // Watches the program's window for the break keys and names the process
  // on it, so a window manager (or a test) can tell whose window it is.
  void Watch(Window window);
  Window watched() const { return watched_; }
  // Handles every event that has arrived: break keys go to the platform,
  // the rest to the open message box. With catch_up, a round trip first
  // makes sure that every key pressed before now has arrived, so a Pause
  // is seen before the key that freeglut is about to deliver.
  void Serve(Platform& platform, MessageBox* box, bool catch_up = false);

 private:
  explicit SideConnection(Display* display) : display_(display) {}

  Display* display_;
  Window watched_ = 0;
};

}  // namespace tornavex
