// A second connection to the X server, served on the main thread between
// freeglut's events. freeglut reports none of Pause, Break and Scroll Lock,
// so this connection selects key presses on the window itself; it also
// carries the message boxes, which freeglut knows nothing of.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/text_screen_platform.h"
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
  // Watches the program's window, which freeglut made on its connection
  // `freeglut`, for the break keys and names the process on it, so a
  // window manager (or a test) can tell whose window it is.
  void Watch(Window window, Display* freeglut);
  Window watched() const { return watched_; }

  // Handles every event that has arrived: break keys go to the platform,
  // the rest to the open message box. A stop takes effect at once; a pause
  // once freeglut has delivered every key pressed before it. Called once in
  // every pass of freeglut's loop, after freeglut has handled all the
  // events it had read.
  void Serve(TextScreenPlatform& platform, MessageBox* box);
  // freeglut's half of the order, around each key it delivers. Before the
  // key: a round trip brings in every press up to it, so a pause pressed
  // just before it takes effect first. After it: the key is counted, and a
  // pause pressed right after it takes effect.
  void BeforeDeliveredKey(TextScreenPlatform& platform, MessageBox* box);
  void AfterDeliveredKey(TextScreenPlatform& platform);

 private:
  struct HeldPause {
    std::uint64_t keys_before;  // presses for freeglut ahead of it
    // The pass of freeglut's loop in which freeglut's connection read every
    // event up to the pause; 0 while it has not.
    std::uint64_t caught_up_in_pass = 0;
  };

  explicit SideConnection(Display* display) : display_(display) {}
  void TakeEvents(TextScreenPlatform& platform, MessageBox* box);
  void TakeKeyPress(XKeyEvent& press, TextScreenPlatform& platform);
  void ReleasePauses(TextScreenPlatform& platform);
  void ReleasePausesFreeglutHasPassed(TextScreenPlatform& platform);

  Display* display_;
  Display* freeglut_ = nullptr;
  Window watched_ = 0;
  // Both sides see the window's presses in the server's order: counting
  // the presses that freeglut will deliver here, and those it has
  // delivered there, puts each pause in its place among the keys.
  std::uint64_t keys_for_freeglut_ = 0;
  std::uint64_t keys_delivered_ = 0;
  std::deque<HeldPause> held_pauses_;
  std::uint64_t passes_ = 0;
};

}  // namespace tornavex
