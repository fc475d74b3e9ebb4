#include "platform/window/side_connection.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include "platform/window/keys.h"

namespace tornavex {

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

void SideConnection::Serve(Platform& platform, MessageBox* box, bool catch_up) {
  if (catch_up) XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event{};
    XNextEvent(display_, &event);
    if (event.type == KeyPress && event.xkey.window == watched_) {
      // Act on presses only: a held key repeats as presses anyway.
      const KeySym keysym = XLookupKeysym(&event.xkey, 0);
      switch (BreakKeyActionFor(keysym, (event.xkey.state & ControlMask) != 0)) {
        case BreakKeyAction::kPause: platform.RequestPause(); break;
        case BreakKeyAction::kStop: platform.RequestStop(); break;
        case BreakKeyAction::kNone: break;
      }
    } else if (box != nullptr) {
      box->Handle(event);
    }
  }
}

}  // namespace tornavex
