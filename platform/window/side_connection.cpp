#include "platform/window/side_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>

#include "platform/window/keys.h"

namespace tornavex {
namespace {

// freeglut delivers a key within one pass of its loop, a frame at most;
// a pause that waits far longer waits for a press it will never deliver.
constexpr auto kLongestKeyWait = std::chrono::milliseconds(300);

}  // namespace

std::unique_ptr<SideConnection> SideConnection::Open() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  return std::unique_ptr<SideConnection>(new SideConnection(display));
}

SideConnection::~SideConnection() { XCloseDisplay(display_); }

void SideConnection::Watch(Window window) {
  watched_ = window;
  XSelectInput(display_, window, KeyPressMask);
  long pid = static_cast<long>(::getpid());
  XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  XFlush(display_);
}

void SideConnection::Serve(TextScreenPlatform& platform, MessageBox* box) {
  TakeEvents(platform, box);
  ReleasePauses(platform, true);
}

void SideConnection::BeforeDeliveredKey(TextScreenPlatform& platform, MessageBox* box) {
  XSync(display_, False);
  TakeEvents(platform, box);
  ReleasePauses(platform, false);
}

void SideConnection::AfterDeliveredKey(TextScreenPlatform& platform) {
  // After the round trip every press that freeglut delivers has been seen
  // here, so one it delivers that was not counted here cannot let a later
  // pause jump ahead of the keys pressed before it.
  keys_delivered_ = std::min(keys_delivered_ + 1, keys_for_freeglut_);
  ReleasePauses(platform, false);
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
      held_pauses_.push_back({keys_for_freeglut_, Clock::now()});
      return;
    case BreakKeyAction::kNone:
      break;
  }
  char text[8];
  KeySym looked_up = NoSymbol;
  const int length = XLookupString(&press, text, sizeof text, &looked_up, nullptr);
  if (FreeglutReportsPress(looked_up, length > 0)) ++keys_for_freeglut_;
}

void SideConnection::ReleasePauses(TextScreenPlatform& platform, bool give_up_on_late_keys) {
  const Clock::time_point now = Clock::now();
  while (!held_pauses_.empty()) {
    const HeldPause& pause = held_pauses_.front();
    if (pause.keys_before > keys_delivered_) {
      if (!give_up_on_late_keys || now - pause.seen < kLongestKeyWait) return;
      // The presses it waited for count as lost, or every later pause
      // would wait for them too.
      keys_delivered_ = pause.keys_before;
    }
    platform.RequestPause();
    held_pauses_.pop_front();
  }
}

}  // namespace tornavex
