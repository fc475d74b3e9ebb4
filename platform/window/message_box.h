// A message box of the project's own in place of the system's: a top-level
// X window kept above its owner, drawn with the screen's glyphs (black on
// light grey), with buttons chosen by mouse or by their letter keys; Enter
// chooses the first button. It lives on the side connection and is served
// on the main thread.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tornavex {

struct MessageBoxButton {
  std::string label;
  char hotkey;  // lower case
};

class MessageBox {
 public:
  MessageBox(Display* display, Window owner, const std::string& title,
             const std::vector<std::string>& lines, std::vector<MessageBoxButton> buttons);
  ~MessageBox();
  MessageBox(const MessageBox&) = delete;
  MessageBox& operator=(const MessageBox&) = delete;

  // Handles an event of this box's window; false for any other window.
  bool Handle(XEvent& event);
  // The index of the chosen button, once one is chosen.
  std::optional<int> choice() const { return choice_; }

 private:
  struct ButtonPlace {
    int column = 0;  // leftmost cell of its frame
    int row = 0;     // top cell of its frame
  };

  void Lay(const std::vector<std::string>& lines);
  void Put(int row, int column, std::string_view text);
  void DrawButtons();
  void Paint();
  std::optional<int> ButtonAt(int x, int y) const;
  void Choose(int index) { choice_ = index; }

  Display* display_;
  Window window_ = 0;
  Atom delete_window_ = 0;
  std::vector<MessageBoxButton> buttons_;
  std::vector<ButtonPlace> places_;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::uint8_t> cells_;
  std::optional<int> pressed_;
  std::optional<int> choice_;
};

}  // namespace tornavex
