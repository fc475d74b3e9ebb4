/*
 * Lays out a dialog as a grid of code page 437 cells, with text lines above a row of framed
 * buttons. The grid is shown as a fixed-size X window centred over its owner and painted pixel by
 * pixel from the glyph table. Lay fills the cells once in the constructor, and Paint redraws the
 * whole grid on the last Expose of each series. Handle turns key presses, a left click on a
 * button, or a close request into a choice, which the caller polls through choice(). Destroying
 * the box destroys its window.
 */
#include "platform/window/message_box.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/window/glyphs.h"

namespace tornavex {
namespace {

// A button is a frame of code page 437 box lines around its label; the
// button that Enter chooses has a double frame.
constexpr int kButtonWidth = 10;
constexpr int kButtonHeight = 3;
constexpr int kButtonGap = 2;
constexpr int kMargin = 2;
// The box is never narrower than this, even for short text and a single button.
constexpr int kMinColumns = 30;

// The six box-drawing bytes that make up a button frame.
struct Frame {
  std::uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr Frame kSingleFrame{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr Frame kDoubleFrame{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};

// X colour channels are 16-bit, so each 8-bit channel is scaled by 257, turning 0xAA into 0xAAAA.
// If the default colormap cannot supply the colour, the screen's black pixel is returned instead.
unsigned long AllocatePixel(Display* display, Rgb colour) {
  XColor wanted{};
  wanted.red = static_cast<unsigned short>(colour.red * 257);
  wanted.green = static_cast<unsigned short>(colour.green * 257);
  wanted.blue = static_cast<unsigned short>(colour.blue * 257);
  wanted.flags = DoRed | DoGreen | DoBlue;
  const Colormap map = DefaultColormap(display, DefaultScreen(display));
  if (XAllocColor(display, map, &wanted) == 0) return BlackPixel(display, DefaultScreen(display));
  return wanted.pixel;
}

// Sets property to a single atom, the one that names value.
void SetAtomProperty(Display* display, Window window, const char* property, const char* value) {
  Atom atom = XInternAtom(display, value, False);
  XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&atom), 1);
}

}  // namespace

MessageBox::MessageBox(Display* display, Window owner, const std::string& title,
                       const std::vector<std::string>& lines, std::vector<MessageBoxButton> buttons)
    : display_(display), buttons_(std::move(buttons)) {
  // Must come first, because the window's pixel size is derived from columns_ and rows_.
  Lay(lines);
  const int width = columns_ * kGlyphWidth;
  const int height = rows_ * kGlyphHeight;

  // Centred over the owner where it stands now.
  int x = 0;
  int y = 0;
  XWindowAttributes owner_attributes{};
  Window child = 0;
  const Window root = DefaultRootWindow(display_);
  // If the owner's attributes cannot be read, x and y stay 0 and the box goes to the root's top
  // left.
  if (XGetWindowAttributes(display_, owner, &owner_attributes) != 0) {
    XTranslateCoordinates(display_, owner, root, 0, 0, &x, &y, &child);
    // Example: an owner 640 pixels wide and a box 240 wide put the box 200 pixels right of the
    // owner's left edge.
    x += (owner_attributes.width - width) / 2;
    y += (owner_attributes.height - height) / 2;
  }

  XSetWindowAttributes attributes{};
  attributes.background_pixel = AllocatePixel(display_, kLightGrey);
  attributes.event_mask =
      ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  // A box larger than its owner can get a negative offset, which is clamped to 0 here.
  window_ = XCreateWindow(display_, root, std::max(x, 0), std::max(y, 0),
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                          &attributes);

  XStoreName(display_, window_, title.c_str());
  // Sets the title a second time, as UTF-8 bytes under _NET_WM_NAME, alongside the name that
  // XStoreName stores.
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                  XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  long pid = static_cast<long>(::getpid());
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  XSetTransientForHint(display_, window_, owner);
  SetAtomProperty(display_, window_, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
  SetAtomProperty(display_, window_, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");

  XSizeHints* size = XAllocSizeHints();
  // Equal minimum and maximum sizes ask the window manager for a fixed size; USPosition asks it to
  // keep the computed place.
  size->flags = USPosition | PSize | PMinSize | PMaxSize;
  size->x = x;
  size->y = y;
  size->width = size->min_width = size->max_width = width;
  size->height = size->min_height = size->max_height = height;
  XSetWMNormalHints(display_, window_, size);
  XFree(size);

  // With WM_DELETE_WINDOW registered, a close request arrives as a ClientMessage rather than the
  // window manager destroying the window, and Handle decides what it means.
  delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display_, window_, &delete_window_, 1);
  XMapRaised(display_, window_);
  XFlush(display_);
}

MessageBox::~MessageBox() {
  XDestroyWindow(display_, window_);
  XFlush(display_);
}

void MessageBox::Lay(const std::vector<std::string>& lines) {
  const int button_count = static_cast<int>(buttons_.size());
  // Buttons sit side by side with gaps between them; two buttons take 2 × 10 + 1 × 2 = 22 columns.
  const int buttons_width = button_count * kButtonWidth + (button_count - 1) * kButtonGap;
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // The widest of the minimum, the longest line plus both margins, and the buttons plus both
  // margins; a 40-character line gives 44 columns.
  columns_ = std::max({kMinColumns, static_cast<int>(longest) + 2 * kMargin,
                       buttons_width + 2 * kMargin});
  // A blank row, the lines, a blank row, the buttons, a blank row.
  rows_ = 1 + static_cast<int>(lines.size()) + 1 + kButtonHeight + 1;
  // Every cell starts as a space, and the text and frames overwrite it.
  cells_.assign(static_cast<std::size_t>(columns_ * rows_), ' ');
  // Line i goes in row 1 + i, below the top blank row, indented by the margin.
  for (std::size_t i = 0; i < lines.size(); ++i) Put(1 + static_cast<int>(i), kMargin, lines[i]);

  // Centres the row of buttons: 30 columns and a 22-column row give first column 4.
  const int first_column = (columns_ - buttons_width) / 2;
  for (int i = 0; i < button_count; ++i) {
    // Each button's frame takes the three rows just above the bottom blank row.
    places_.push_back({first_column + i * (kButtonWidth + kButtonGap), rows_ - 1 - kButtonHeight});
  }
  DrawButtons();
}

// Writes text bytes into the cells one by one, stopping at the last column so text never spills
// into the next row.
void MessageBox::Put(int row, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < columns_; ++i) {
    cells_[static_cast<std::size_t>(row * columns_ + column) + i] = static_cast<std::uint8_t>(text[i]);
  }
}

void MessageBox::DrawButtons() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    // The first button is the one Enter chooses, so it alone gets the double frame.
    const Frame& frame = i == 0 ? kDoubleFrame : kSingleFrame;
    const ButtonPlace& place = places_[i];
    const int inner = kButtonWidth - 2;
    const std::string& label = buttons_[i].label;
    // Centres the label in the 8 inner columns, with any odd space going to the right: "Yes" gets
    // 2 spaces on the left and 3 on the right.
    const int left_pad = (inner - static_cast<int>(label.size())) / 2;
    std::string top(1, static_cast<char>(frame.top_left));
    top += std::string(static_cast<std::size_t>(inner), static_cast<char>(frame.horizontal));
    top += static_cast<char>(frame.top_right);
    std::string middle(1, static_cast<char>(frame.vertical));
    middle += std::string(static_cast<std::size_t>(left_pad), ' ') + label;
    middle += std::string(static_cast<std::size_t>(inner - left_pad) - label.size(), ' ');
    middle += static_cast<char>(frame.vertical);
    std::string bottom(1, static_cast<char>(frame.bottom_left));
    bottom += std::string(static_cast<std::size_t>(inner), static_cast<char>(frame.horizontal));
    bottom += static_cast<char>(frame.bottom_right);
    Put(place.row, place.column, top);
    Put(place.row + 1, place.column, middle);
    Put(place.row + 2, place.column, bottom);
  }
}

void MessageBox::Paint() {
  const int screen = DefaultScreen(display_);
  const int width = columns_ * kGlyphWidth;
  const int height = rows_ * kGlyphHeight;
  // Creates the image without pixel storage, in the default visual and depth, with rows padded to
  // 32 bits; its bytes_per_line then sizes the buffer.
  XImage* image = XCreateImage(display_, DefaultVisual(display_, screen),
                               static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, 0,
                               nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height),
                               32, 0);
  // On any failure nothing is drawn on this Expose.
  if (image == nullptr) return;
  image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) *
                                               static_cast<std::size_t>(height)));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return;
  }
  const unsigned long ink = AllocatePixel(display_, kBlack);
  const unsigned long paper = AllocatePixel(display_, kLightGrey);
  // Every pixel of the grid is set: ink where the glyph pixel is lit, paper elsewhere.
  PaintCells(cells_, columns_, [&](int x, int y, bool lit) { XPutPixel(image, x, y, lit ? ink : paper); });
  GC gc = DefaultGC(display_, screen);
  XPutImage(display_, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  XDestroyImage(image);  // frees the pixels too
  XFlush(display_);
}

// Turns a pixel into its cell by integer division and returns the button whose 10 by 3 frame holds
// that cell; the frame lines count as part of the button.
std::optional<int> MessageBox::ButtonAt(int x, int y) const {
  const int column = x / kGlyphWidth;
  const int row = y / kGlyphHeight;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const ButtonPlace& place = places_[i];
    if (column >= place.column && column < place.column + kButtonWidth && row >= place.row &&
        row < place.row + kButtonHeight) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

bool MessageBox::Handle(XEvent& event) {
  // Events of other windows are left to the caller.
  if (event.xany.window != window_) return false;
  switch (event.type) {
    case Expose:
      // Only the last Expose of a series repaints, and it repaints the whole box.
      if (event.xexpose.count == 0) Paint();
      break;
    case MapNotify:
      // Keys go to the box, as they go to a system message box.
      XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
      break;
    case KeyPress: {
      char text[8] = {};
      KeySym keysym = NoSymbol;
      const int length = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
      // Enter, on the main keyboard or the keypad, always chooses the first button.
      if (keysym == XK_Return || keysym == XK_KP_Enter) {
        Choose(0);
      } else if (buttons_.size() == 1 && (keysym == XK_Escape || keysym == XK_space)) {
        Choose(0);
      } else if (length == 1) {
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
          if (buttons_[i].hotkey == key) Choose(static_cast<int>(i));
        }
      }
      break;
    }
    case ButtonPress:
      // Remembers which button the left press fell on, or none.
      if (event.xbutton.button == Button1) pressed_ = ButtonAt(event.xbutton.x, event.xbutton.y);
      break;
    case ButtonRelease:
      // A click chooses only if the release lands on the same button as the press; dragging off
      // before releasing cancels it.
      if (event.xbutton.button == Button1 && pressed_ &&
          ButtonAt(event.xbutton.x, event.xbutton.y) == pressed_) {
        Choose(*pressed_);
      }
      // Every release clears the pressed button, so each choice needs a fresh press.
      pressed_.reset();
      break;
    case ClientMessage:
      // Like the system's box: a lone OK button may be closed, Yes/No may not.
      if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window_ && buttons_.size() == 1) {
        Choose(0);
      }
      break;
    default:
      break;
  }
  // Every event for this window counts as handled, even one that changed nothing.
  return true;
}

}  // namespace tornavex
