// A GL context for tests that need the real driver: a private Xvfb, a small
// window and a context made current, with the engine's GL table and
// capability flags filled from it. Tests skip when Xvfb cannot start.
// Header only; one context at a time; main thread only.
#pragma once

#include <stdlib.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "testkit/XvfbServer.h"

namespace vrtest {

class GLContext {
 public:
  GLContext() {
    if (!server().running()) {
      m_why = server().why();
      return;
    }
    setenv("DISPLAY", server().display().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The driver keeps no shader cache under the home directory.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    m_display = display();
    if (m_display == nullptr) {
      m_why = "no display " + server().display();
      return;
    }
    ov::g_glh_helper_glx.create_glx();
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = ov::g_gl.glXChooseVisual(m_display, DefaultScreen(m_display), attributes);
    if (visual == nullptr) {
      m_why = "no RGB visual";
      return;
    }
    const Window root = RootWindow(m_display, visual->screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(m_display, root, visual->visual, AllocNone);
    m_colormap = set.colormap;
    m_window = XCreateWindow(m_display, root, 0, 0, 64, 64, 0, visual->depth, InputOutput, visual->visual,
                             CWColormap, &set);
    m_context = ov::g_gl.glXCreateContext(m_display, visual, nullptr, True);
    XFree(visual);
    if (m_context == nullptr || !ov::g_gl.glXMakeCurrent(m_display, m_window, m_context)) {
      m_why = "no GL context";
      return;
    }
    // The loader asks the engine's display for the GLX strings.
    ov::g_pDisplay = m_display;
    ov::g_glh_helper.reset();
    ov::g_glh_helper.init_extensions();
    m_ready = true;
  }

  ~GLContext() {
    ov::g_glh_helper.reset();
    ov::resetGLEntryPoints();
    if (m_display == nullptr) {
      return;
    }
    ov::g_glh_helper_glx.create_glx();
    if (m_context != nullptr) {
      ov::g_gl.glXMakeCurrent(m_display, None, nullptr);
      ov::g_gl.glXDestroyContext(m_display, m_context);
    }
    if (m_window != 0) XDestroyWindow(m_display, m_window);
    if (m_colormap != 0) XFreeColormap(m_display, m_colormap);
    XSync(m_display, False);
    ov::g_pDisplay = nullptr;
  }

  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  bool ready() const { return m_ready; }
  const std::string& why() const { return m_why; }
  // True when the driver advertises the extension.
  static bool advertises(const char* name) {
    return ov::hasExtensionName(ov::g_glh_helper.getExtensionString(), name);
  }

 private:
  // One server and one connection for the whole test program. The
  // connection stays open: closing it unloads the driver, whose own
  // allocations would then read as leaks.
  static XvfbServer& server() {
    static XvfbServer s;
    return s;
  }
  static Display* display() {
    static Display* d = XOpenDisplay(server().display().c_str());
    return d;
  }

  bool m_ready = false;
  std::string m_why;
  Display* m_display = nullptr;
  Window m_window = 0;
  Colormap m_colormap = 0;
  GLXContext m_context = nullptr;
};

}  // namespace vrtest
