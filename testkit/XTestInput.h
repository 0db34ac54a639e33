// Pointer, key and button events sent through the X test extension on a
// connection the test owns, for tests under a private Xvfb. Each call waits
// until the server has handled the event, so a client that syncs afterwards
// sees it. Link X11::Xtst. Header only.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vrtest {

class XTestInput {
 public:
  // Events on `display`; pointer positions are relative to a window whose
  // top left corner is at (windowX, windowY) on the root window.
  XTestInput(Display* display, int windowX, int windowY)
      : m_display(display), m_windowX(windowX), m_windowY(windowY) {}

  // Whether the server has the extension.
  bool available() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(m_display, &event, &error, &major, &minor);
  }
  void moveTo(int x, int y) const {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), m_windowX + x, m_windowY + y, 0);
    XSync(m_display, False);
  }
  void key(KeySym sym, bool down) const {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, sym), down, 0);
    XSync(m_display, False);
  }
  void button(unsigned int number, bool down) const {
    XTestFakeButtonEvent(m_display, number, down, 0);
    XSync(m_display, False);
  }

 private:
  Display* m_display;
  int m_windowX, m_windowY;
};

}  // namespace vrtest
