// A second client of a test's X server standing in for a window manager:
// finds a program's top-level window by its title, asks it to close as a
// window manager does (WM_DELETE_WINDOW), and reads its pixels. Header only.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vrtest {

class WindowManager {
 public:
  explicit WindowManager(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
  ~WindowManager() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  Display* display() const { return m_display; }

  // The top-level window with this title, or 0.
  Window find(const char* title) {
    Window root = DefaultRootWindow(m_display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(m_display, root, &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(m_display, children[i], &name) != 0 && name != nullptr) {
          if (std::strcmp(name, title) == 0) found = children[i];
          XFree(name);
        }
      }
      if (children != nullptr) XFree(children);
    }
    return found;
  }

  Window waitFor(const char* title, int attempts) {
    for (int i = 0; i < attempts; ++i) {
      if (Window w = find(title)) return w;
      usleep(100000);
    }
    return 0;
  }

  void requestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
  }

  // The window's pixels as RGBA, top row first; empty when it cannot be read.
  std::vector<uint8_t> grab(Window window, unsigned width, unsigned height) {
    XImage* image = XGetImage(m_display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    std::vector<uint8_t> rgba;
    if (image == nullptr) return rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    auto channel = [](unsigned long pixel, unsigned long mask) {
      int shift = 0;
      while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
      }
      return static_cast<uint8_t>((pixel >> shift) & 0xFF);
    };
    for (unsigned y = 0; y < height; ++y) {
      for (unsigned x = 0; x < width; ++x) {
        unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
        rgba.push_back(channel(pixel, image->red_mask));
        rgba.push_back(channel(pixel, image->green_mask));
        rgba.push_back(channel(pixel, image->blue_mask));
        rgba.push_back(0xFF);
      }
    }
    XDestroyImage(image);
    return rgba;
  }

 private:
  Display* m_display;
};

}  // namespace vrtest
