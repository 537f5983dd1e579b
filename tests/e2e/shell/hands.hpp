#pragma once

#include <X11/Xlib.h>

#include <string>

namespace vevuru::e2e::shell {

// Pointer and keys on the virtual screen, as a user's.
class Hands {
 public:
  Hands();
  ~Hands();
  Hands(const Hands&) = delete;
  Hands& operator=(const Hands&) = delete;

  // A left click at a point of the window, which then has the keyboard.
  void click(Window window, int x, int y);
  void type(const std::string& text);
  void press(KeySym key);

 private:
  Display* display_;
};

}  // namespace vevuru::e2e::shell
