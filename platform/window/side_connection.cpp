#include "platform/window/side_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>

#include "platform/window/keys.h"

namespace tornavex {

std::unique_ptr<SideConnection> SideConnection::Open() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  return std::unique_ptr<SideConnection>(new SideConnection(display));
}

SideConnection::~SideConnection() { XCloseDisplay(display_); }

void SideConnection::Watch(Window window, Display* freeglut) {
  watched_ = window;
  freeglut_ = freeglut;
  XSelectInput(display_, window, KeyPressMask);
  long pid = static_cast<long>(::getpid());
  XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  XFlush(display_);
}

void SideConnection::Serve(TextScreenPlatform& platform, MessageBox* box) {
  ++passes_;
  TakeEvents(platform, box);
  ReleasePauses(platform);
  ReleasePausesFreeglutHasPassed(platform);
}

void SideConnection::BeforeDeliveredKey(TextScreenPlatform& platform, MessageBox* box) {
  XSync(display_, False);
  TakeEvents(platform, box);
  ReleasePauses(platform);
}

void SideConnection::AfterDeliveredKey(TextScreenPlatform& platform) {
  // After the round trip every press that freeglut delivers has been seen
  // here, so one it delivers that was not counted here cannot let a later
  // pause jump ahead of the keys pressed before it.
  keys_delivered_ = std::min(keys_delivered_ + 1, keys_for_freeglut_);
  ReleasePauses(platform);
}

void SideConnection::TakeEvents(TextScreenPlatform& platform, MessageBox* box) {
  while (XPending(display_) > 0) {
    XEvent event{};
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) {
      // As freeglut does, so that both read a press the same way.
      XRefreshKeyboardMapping(&event.xmapping);
    } else if (event.type == KeyPress && event.xkey.window == watched_) {
      TakeKeyPress(event.xkey, platform);
    } else if (box != nullptr) {
      box->Handle(event);
    }
  }
}

void SideConnection::TakeKeyPress(XKeyEvent& press, TextScreenPlatform& platform) {
  // Act on presses only: a held key repeats as presses anyway.
  const KeySym unshifted = XLookupKeysym(&press, 0);
  switch (BreakKeyActionFor(unshifted, (press.state & ControlMask) != 0)) {
    case BreakKeyAction::kStop:
      // It ends the program whatever came before it.
      platform.RequestStop();
      return;
    case BreakKeyAction::kPause:
      held_pauses_.push_back({keys_for_freeglut_});
      return;
    case BreakKeyAction::kNone:
      break;
  }
  char text[8];
  KeySym looked_up = NoSymbol;
  const int length = XLookupString(&press, text, sizeof text, &looked_up, nullptr);
  if (FreeglutReportsPress(looked_up, length > 0)) ++keys_for_freeglut_;
}

void SideConnection::ReleasePauses(TextScreenPlatform& platform) {
  while (!held_pauses_.empty() && held_pauses_.front().keys_before <= keys_delivered_) {
    platform.RequestPause();
    held_pauses_.pop_front();
  }
}

// A pause still held waits for a press counted here that freeglut has not
// delivered: either it is still on its way through freeglut's connection,
// or freeglut passes it over, so that it never comes. Which one is told by
// events alone, never by a clock, so a slow machine only makes the wait
// longer: freeglut handles its connection's events in the server's order,
// and in every pass all that it has read. A round trip on that connection
// reads in every event sent before it, so once the pass after the round
// trip is over, freeglut has handled the pause and every press before it.
void SideConnection::ReleasePausesFreeglutHasPassed(TextScreenPlatform& platform) {
  while (!held_pauses_.empty()) {
    const HeldPause& pause = held_pauses_.front();
    if (pause.caught_up_in_pass == 0 || pause.caught_up_in_pass == passes_) break;
    // The presses it waited for count as lost, or every later pause would
    // wait for them too.
    keys_delivered_ = std::max(keys_delivered_, pause.keys_before);
    platform.RequestPause();
    held_pauses_.pop_front();
  }
  bool behind = false;
  for (HeldPause& pause : held_pauses_) {
    if (pause.caught_up_in_pass == 0) {
      pause.caught_up_in_pass = passes_;
      behind = true;
    }
  }
  // Serve comes after freeglut's events in each pass, so the events read
  // here are handled before the next Serve.
  if (behind) XSync(freeglut_, False);
}

}  // namespace tornavex
