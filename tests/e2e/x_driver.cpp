/*
 * Drives an X display through one Xlib connection, playing the part of the user for end-to-end
 * tests. Windows are found by walking the whole window tree from the root and keeping the viewable
 * ones whose _NET_WM_PID matches the program, optionally filtered by title. Capture turns a
 * window's image into RGB pixels using the masks of the window's visual. Keys and clicks are faked
 * through XTest, with a round trip after each event, and closing is asked for with the
 * WM_DELETE_WINDOW client message. A process-wide error handler records X errors instead of ending
 * the process; Capture resets the recorded code, round-trips and then checks it.
 */
#include "tests/e2e/x_driver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <bit>
#include <functional>
#include <stdexcept>

namespace tornavex::e2e {
namespace {

// A window may vanish between finding and reading it; the default handler
// would end the test process for that.
int g_last_error = 0;
// Returning 0 lets Xlib carry on; only the last error code is kept, so a caller must reset
// g_last_error before the requests it checks.
int RecordError(Display*, XErrorEvent* event) {
  g_last_error = event->error_code;
  return 0;
}

// Scales one colour channel to 0..255: the masked bits are shifted down to bit 0 and divided by
// the largest value the mask holds. For a 5-bit red mask 0xF800 the shift is 11 and top is 31, so
// a channel value of 31 gives 255 and 16 gives 131; a zero mask gives 0.
std::uint8_t Component(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = mask >> shift;
  return static_cast<std::uint8_t>(value * 255 / top);
}

}  // namespace

struct XDriver::Impl {
  Display* display = nullptr;

  // Visits the window first and then its children depth first; when XQueryTree fails, for instance
  // because the window has gone, the window itself has still been visited but its subtree is
  // skipped.
  template <typename Visit>
  void ForEachWindow(Window window, Visit&& visit) {
    visit(window);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
    for (unsigned i = 0; i < count; ++i) ForEachWindow(children[i], visit);
    if (children != nullptr) XFree(children);
  }

  // Reads one 32-bit CARDINAL; Xlib hands format-32 property data back as an array of long, hence
  // the long pointer. Returns -1 when the property is missing or has another shape.
  long Pid(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data != nullptr && items == 1 && format == 32) {
      pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return pid;
  }

  // Empty when the window has no WM_NAME.
  std::string Title(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
  }

  bool Viewable(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
  }

  // Walks the whole tree: under a window manager the top-level windows sit
  // inside its frames.
  void ForEachProgramWindow(pid_t pid, const std::function<void(Window, const std::string&)>& visit) {
    // The round trip lets the server handle every earlier request, such as a map or an unmap,
    // before the tree is read.
    XSync(display, False);
    ForEachWindow(DefaultRootWindow(display), [&](Window window) {
      // The root can never be a program window, so only its descendants are reported.
      if (window == DefaultRootWindow(display) || Pid(window) != pid || !Viewable(window)) return;
      visit(window, Title(window));
    });
  }

  // Each faked key event gets its own round trip, so the server has handled it before the next one
  // is sent.
  void Key(KeyCode code, bool down) {
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
  }
};

// The destructor does not run when a constructor throws, so both failure paths delete impl_
// themselves, and the second also closes the display it opened.
XDriver::XDriver(const std::string& display_name) : impl_(new Impl) {
  impl_->display = XOpenDisplay(display_name.c_str());
  if (impl_->display == nullptr) {
    delete impl_;
    throw std::runtime_error("cannot open X display " + display_name);
  }
  // The handler is set for the whole process, not just this connection.
  XSetErrorHandler(RecordError);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(impl_->display, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(impl_->display);
    delete impl_;
    throw std::runtime_error("X display " + display_name + " has no XTEST extension");
  }
}

XDriver::~XDriver() {
  XCloseDisplay(impl_->display);
  delete impl_;
}

std::vector<XWindow> XDriver::FindWindows(const std::string& title, pid_t pid) {
  std::vector<XWindow> found;
  impl_->ForEachProgramWindow(pid, [&](Window window, const std::string& name) {
    if (name == title) found.push_back(window);
  });
  return found;
}

std::vector<std::string> XDriver::WindowTitles(pid_t pid) {
  std::vector<std::string> titles;
  impl_->ForEachProgramWindow(pid, [&](Window, const std::string& name) { titles.push_back(name); });
  return titles;
}

// Throws when the window has gone or its pixels cannot be read; otherwise returns width times
// height pixels in rows from top to bottom.
Picture XDriver::Capture(XWindow window) {
  Display* display = impl_->display;
  g_last_error = 0;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    throw std::runtime_error("window has gone");
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // X errors arrive asynchronously, so the round trip makes sure any error caused by XGetImage has
  // reached RecordError before g_last_error is tested.
  XSync(display, False);
  if (image == nullptr || g_last_error != 0) {
    if (image != nullptr) XDestroyImage(image);
    throw std::runtime_error("cannot read the window's pixels");
  }
  Picture picture{attributes.width, attributes.height, {}};
  picture.pixels.reserve(static_cast<std::size_t>(picture.width * picture.height));
  const Visual* visual = attributes.visual;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      picture.pixels.push_back({Component(pixel, visual->red_mask), Component(pixel, visual->green_mask),
                                Component(pixel, visual->blue_mask)});
    }
  }
  XDestroyImage(image);
  return picture;
}

void XDriver::Focus(XWindow window) {
  XRaiseWindow(impl_->display, window);
  XSetInputFocus(impl_->display, window, RevertToPointerRoot, CurrentTime);
  XSync(impl_->display, False);
}

// Shift is added when the keysym is not on the key's first level but is on its second; for
// example, XK_A is found on the 'a' key and needs Shift. Modifiers go down before the key and come
// up after it, in reverse order. Throws when no key produces the keysym.
void XDriver::PressKeySym(unsigned long keysym, bool control) {
  Display* display = impl_->display;
  const KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) throw std::runtime_error("the keymap has no key for keysym " + std::to_string(keysym));
  const bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != keysym &&
                     XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
  const KeyCode control_code = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
  if (control) impl_->Key(control_code, true);
  if (shift) impl_->Key(shift_code, true);
  impl_->Key(code, true);
  impl_->Key(code, false);
  if (shift) impl_->Key(shift_code, false);
  if (control) impl_->Key(control_code, false);
}

void XDriver::Type(const std::string& text) {
  for (char c : text) {
    if (c == '\r') {
      PressKeySym(XK_Return);
    } else if (c >= 0x20 && c < 0x7F) {
      // For printable ASCII the keysym value equals the character code, so 'k' is pressed as the
      // keysym 0x6B.
      PressKeySym(static_cast<unsigned char>(c));  // Latin-1 keysyms are the characters
    } else {
      throw std::runtime_error("cannot type character " + std::to_string(static_cast<int>(c)));
    }
  }
}

void XDriver::Click(XWindow window, int x, int y) {
  Display* display = impl_->display;
  int root_x = 0;
  int root_y = 0;
  Window child = 0;
  // XTest motion is given in screen coordinates, so the point in the window is first translated to
  // the root window.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  XSync(display, False);
}

void XDriver::SendClose(XWindow window) {
  Display* display = impl_->display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, in the same way
  // a window manager delivers WM_DELETE_WINDOW.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

void XDriver::Sync() {
  // The server writes out the events a request caused to all clients at
  // once, the reply to this round trip among them; the second round trip
  // is only answered after that.
  XSync(impl_->display, False);
  XSync(impl_->display, False);
}

}  // namespace tornavex::e2e
