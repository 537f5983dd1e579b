/*
 * Fakes a user's pointer and keyboard on an X display through the XTest extension. Each Hands
 * opens its own display connection, throwing when there is none, and closes it on destruction.
 * click moves the pointer to a window point, presses button 1 and gives that window the input
 * focus; type sends a string one key at a time through press.
 */
#include "hands.hpp"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace vevuru::e2e::shell {

using namespace std::chrono_literals;

Hands::Hands() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) throw std::runtime_error("no X display");
}

Hands::~Hands() { XCloseDisplay(display_); }

void Hands::click(Window window, int x, int y) {
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  // XTest moves the pointer in root-window coordinates, so the window point is translated first.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                        &child);
  XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  // No window manager gives the window the keyboard on a click; the hand does.
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XFlush(display_);
}

void Hands::type(const std::string& text) {
  for (const char c : text) press(c == ' ' ? XK_space : static_cast<KeySym>(c));
}

void Hands::press(KeySym key) {
  const KeyCode code = XKeysymToKeycode(display_, key);
  // A key whose unshifted symbol differs from the wanted one, such as an uppercase letter, is sent
  // with Shift held around it.
  const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != key;
  const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
  if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
  XFlush(display_);
  // Key by key, as typed: the page handles each before the next arrives.
  std::this_thread::sleep_for(20ms);
}

}  // namespace vevuru::e2e::shell
