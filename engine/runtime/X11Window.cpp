// The display, the window, full-screen switching and the X error hook.
#include "engine/runtime/X11Window.h"

#include <X11/Xatom.h>
#include <dlfcn.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"

namespace ov {

// Opens the X display, chooses a GLX visual and creates the game's window, either plain, shrunk to
// fit the desktop, or full-screen with a display-mode switch. sWinProc_MakeWindow drives this: it
// fills the display and screen globals first, because the visual choice and the window creation
// read them. The full-screen path saves pointer position, viewport and mode in globals, and
// sWinProc_ChangeNormalScreen later restores the desktop from them. X errors raised along the way
// go through sHookXErrorHandler to the console and on to the handler that was installed before.
Display* g_pDisplay = nullptr;
Window g_hWin = 0;
Window g_hRootWin = 0;
s32 g_Screen = 0;
s32 g_ScreenWidth = 0;
s32 g_ScreenHeight = 0;
s32 g_ScreenWidthMM = 0;
s32 g_ScreenHeightMM = 0;
s32 g_Connection = 0;
Atom g_atomWMProtocols = 0;
Atom g_atomWMDeleteWindow = 0;
// The handler that was in place before sWinProc_MakeWindow; the hook passes each error on to it,
// and it is put back if the display can't be opened.
XErrorHandler sOldXErrorHandler = nullptr;
// The mode in force before the full-screen switch. Its contents count only while
// g_DisplayModeValid is non-zero; otherwise no mode is restored.
XF86VidModeModeLine g_DisplayMode{};
s32 g_DisplayModeClock = 0;
s32 g_DisplayModeValid = 0;
s32 g_DisplayViewPortX = 0;
s32 g_DisplayViewPortY = 0;
s32 g_DisplayPointerX = 0;
s32 g_DisplayPointerY = 0;
s32 g_GameModeSizeX = 0;
s32 g_GameModeSizeY = 0;
// Takes precedence over FLAG_FULL_SCREEN: the window is fitted to the screen instead, and
// sWinProc_ChangeNormalScreen has nothing to undo.
bool g_bDesktopWindow = false;
// The size the window is really created with. With g_bDesktopWindow it can be smaller than
// ulWindowSizeX by ulWindowSizeY.
s32 g_WindowWidth = 0;
s32 g_WindowHeight = 0;
const char* g_pWindowTitle = nullptr;
const char* g_pStartFailure = nullptr;

namespace {

// How long the full-screen switch keeps asking for the pointer grab.
constexpr long kPointerGrabSeconds = 3;
// A tenth of a millisecond, so three seconds allow 30000 tries at most.
constexpr long kPointerGrabRetryNanoseconds = 100000;

constexpr long kWindowEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                  ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
                                  PointerMotionMask | ButtonMotionMask | ExposureMask |
                                  VisibilityChangeMask | StructureNotifyMask |
                                  SubstructureNotifyMask;
// Pins the exact set of selected events; changing the mask means changing this number too.
static_assert(kWindowEventMask == 0xBA07F);

// The monotonic clock is not moved by changes to the wall-clock time, so the pointer-grab deadline
// can't jump.
double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool hasVidModeExtension() {
  int eventBase = 0;
  int errorBase = 0;
  return XF86VidModeQueryExtension(g_pDisplay, &eventBase, &errorBase) != 0;
}

// Switches to the first mode whose size matches; true when it did.
bool switchToMode(u32 width, u32 height, s32 clock, bool matchClock) {
  // Entering full screen passes matchClock false and takes any mode of the right size. Going back
  // passes true, because several modes can share a size and differ only in dot clock. The search
  // ends at the first match, whether or not the switch succeeds.
  int count = 0;
  XF86VidModeModeInfo** modes = nullptr;
  if (!XF86VidModeGetAllModeLines(g_pDisplay, g_Screen, &count, &modes) || modes == nullptr) {
    return false;
  }
  bool switched = false;
  for (int i = 0; i < count; ++i) {
    const XF86VidModeModeInfo* m = modes[i];
    if (m->hdisplay == width && m->vdisplay == height &&
        (!matchClock || static_cast<s32>(m->dotclock) == clock)) {
      switched = XF86VidModeSwitchToMode(g_pDisplay, g_Screen, modes[i]) != 0;
      break;
    }
  }
  XFree(modes);
  return switched;
}

// X has no call that simply hides the pointer, so the window gets a cursor whose mask has no bit
// set and which therefore draws nothing. The 32 bytes are 16 x 16 pixels at one bit each. Cursor
// and pixmap can be freed at once, as the server keeps the cursor while the window uses it.
void hidePointer() {
  static const char kEmpty[32] = {};
  Pixmap pixmap = XCreateBitmapFromData(g_pDisplay, g_hWin, kEmpty, 16, 16);
  XColor black{};
  XColor exact{};
  XAllocNamedColor(g_pDisplay, DefaultColormap(g_pDisplay, g_Screen), "black", &black, &exact);
  Cursor cursor = XCreatePixmapCursor(g_pDisplay, pixmap, pixmap, &black, &black, 0, 0);
  XDefineCursor(g_pDisplay, g_hWin, cursor);
  XFreeCursor(g_pDisplay, cursor);
  XFreePixmap(g_pDisplay, pixmap);
}

}  // namespace

// Returns true only with a window made. Once the display is open, each failure goes through
// sWinProc_CloseWindow before false is returned.
bool sWinProc_MakeWindow() {
  if ((_sSystem::ulFlags & _sSystem::FLAG_X_THREADS) != 0) {
    // XInitThreads has to come before any other Xlib call, hence its place ahead of the error
    // handler and the display.
    Status ok = XInitThreads();
    _sDebug::putConsole("%s(%d): XInitThreads %s.\n", "src/system/ov_X11proc", __LINE__,
                        ok != 0 ? "succeeded" : "failed");
  }
  sOldXErrorHandler = XSetErrorHandler(&sHookXErrorHandler);

  // A null name makes Xlib use the DISPLAY environment variable, which is why the message below
  // prints that variable.
  g_pDisplay = XOpenDisplay(nullptr);
  if (g_pDisplay == nullptr) {
    _sDebug::putConsole("Error: unable to open display '%s'\n", "(NULL)");
    const char* name = std::getenv("DISPLAY");
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSystem] err: unable to open display '%s'.\n",
                             name != nullptr ? name : "(NULL)");
    XSetErrorHandler(sOldXErrorHandler);
    return false;
  }
  g_Screen = DefaultScreen(g_pDisplay);
  g_hRootWin = RootWindow(g_pDisplay, g_Screen);
  g_ScreenWidth = DisplayWidth(g_pDisplay, g_Screen);
  g_ScreenHeight = DisplayHeight(g_pDisplay, g_Screen);
  g_ScreenWidthMM = DisplayWidthMM(g_pDisplay, g_Screen);
  g_ScreenHeightMM = DisplayHeightMM(g_pDisplay, g_Screen);
  g_Connection = ConnectionNumber(g_pDisplay);

  XVisualInfo* visual = fgChooseVisual();
  if (visual == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSystem] err: no GLX visual with RGBA, double buffer, depth%s.\n",
                             (_sSystem::ulFlags & _sSystem::FLAG_NO_STENCIL_BUFFER) != 0 ? "" : " and stencil");
    sWinProc_CloseWindow();
    return false;
  }
  g_WindowWidth = static_cast<s32>(_sSystem::ulWindowSizeX);
  g_WindowHeight = static_cast<s32>(_sSystem::ulWindowSizeY);
  if (g_bDesktopWindow) {
    sWinProc_FitToScreen(g_WindowWidth, g_WindowHeight, g_ScreenWidth, g_ScreenHeight, &g_WindowWidth,
                         &g_WindowHeight);
  }
  bool made = (_sSystem::ulFlags & _sSystem::FLAG_FULL_SCREEN) != 0 && !g_bDesktopWindow
                  ? sWinProc_ChangeFullScreen(visual)
                  : sWinProc_MakeWindowSub(visual);
  // Both window paths only read the visual, so it is released here whatever the outcome.
  XFree(visual);
  if (!made) {
    sWinProc_CloseWindow();
  }
  return made;
}

// The GL driver that the GLX library loads for the display stays loaded
// until the process ends. Closing the display would otherwise unload it
// while blocks it allocated for itself at set-up are still referenced from
// its own static data only: unloaded, that data is no longer there for the
// leak checker to find them from, and every GL program's exit reported
// them as lost.
namespace {

// Collects the path of each loaded object with "/dri/" in it, then reopens it. RTLD_NOLOAD loads
// nothing new and only finds what is already there, while RTLD_NODELETE marks it to stay. The
// names are copied because they are used after the walk has ended.
void pinGlDrivers() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        const char* name = info->dlpi_name;
        if (name != nullptr && std::strstr(name, "/dri/") != nullptr) {
          static_cast<std::vector<std::string>*>(out)->emplace_back(name);
        }
        return 0;
      },
      &drivers);
  // Outside the walk, which holds the loader's lock.
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

// Builds a zero-terminated list in which GLX_RGBA and GLX_DOUBLEBUFFER stand alone and each other
// entry is followed by its value. The sizes are minimums. With stencil and multisampling the list
// takes 18 entries plus the terminator, within the 24 available. The result is null when nothing
// fits; otherwise the caller frees it with XFree.
XVisualInfo* fgChooseVisual() {
  int attributes[24];
  int n = 0;
  attributes[n++] = GLX_RGBA;
  attributes[n++] = GLX_DOUBLEBUFFER;
  attributes[n++] = GLX_RED_SIZE;
  attributes[n++] = 8;
  attributes[n++] = GLX_GREEN_SIZE;
  attributes[n++] = 8;
  attributes[n++] = GLX_BLUE_SIZE;
  attributes[n++] = 8;
  attributes[n++] = GLX_ALPHA_SIZE;
  attributes[n++] = 8;
  if ((_sSystem::ulFlags & _sSystem::FLAG_NO_STENCIL_BUFFER) == 0) {
    attributes[n++] = GLX_STENCIL_SIZE;
    attributes[n++] = 8;
  }
  attributes[n++] = GLX_DEPTH_SIZE;
  attributes[n++] = 24;
  if (_sScene::ulFSAASample != 0) {
    attributes[n++] = GLX_SAMPLE_BUFFERS_ARB;
    attributes[n++] = 1;
    attributes[n++] = GLX_SAMPLES_ARB;
    attributes[n++] = static_cast<int>(_sScene::ulFSAASample);
  }
  attributes[n] = 0;
  XVisualInfo* visual = g_gl.glXChooseVisual(g_pDisplay, g_Screen, attributes);
  // Must follow glXChooseVisual, since only then is the driver loaded and visible to the walk.
  pinGlDrivers();
  return visual;
}

bool sWinProc_MakeWindowSub(XVisualInfo* visual) {
  // A window whose visual differs from its parent's needs a colormap made for that visual. It also
  // needs an explicit border pixel, or the server answers XCreateWindow with a BadMatch error.
  Colormap colormap = XCreateColormap(g_pDisplay, g_hRootWin, visual->visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.colormap = colormap;
  attributes.event_mask = kWindowEventMask;
  const unsigned width = static_cast<unsigned>(g_WindowWidth);
  const unsigned height = static_cast<unsigned>(g_WindowHeight);
  g_hWin = XCreateWindow(g_pDisplay, g_hRootWin, 0, 0, width, height, 0, visual->depth, InputOutput, visual->visual,
                         CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  if (g_hWin == 0) {
    return false;
  }

  g_atomWMProtocols = XInternAtom(g_pDisplay, "WM_PROTOCOLS", False);
  g_atomWMDeleteWindow = XInternAtom(g_pDisplay, "WM_DELETE_WINDOW", False);

  char* title = g_pWindowTitle != nullptr ? const_cast<char*>(g_pWindowTitle) : _sSystem::strTitleName;
  XTextProperty name{};
  XStringListToTextProperty(&title, 1, &name);
  XSizeHints* sizeHints = XAllocSizeHints();
  XWMHints* wmHints = XAllocWMHints();
  // The hints are optional: if an allocation fails, the window is still created, just without
  // them.
  if (sizeHints != nullptr) {
    sizeHints->x = 0;
    sizeHints->y = 0;
    sizeHints->width = static_cast<int>(width);
    sizeHints->height = static_cast<int>(height);
    sizeHints->flags =
        (_sSystem::ulFlags & _sSystem::FLAG_FULL_SCREEN) != 0 ? (USPosition | USSize) : 0;
    if (g_bDesktopWindow) {
      // The picture is drawn for this size only: the window keeps it.
      sizeHints->min_width = sizeHints->max_width = sizeHints->width;
      sizeHints->min_height = sizeHints->max_height = sizeHints->height;
      sizeHints->flags |= PMinSize | PMaxSize;
    }
  }
  if (wmHints != nullptr) {
    wmHints->flags = StateHint;
    wmHints->initial_state = NormalState;
  }
  // The class names the program, so a desktop groups and finds its window.
  const char* program = g_pCmdLineArray != nullptr && g_pCmdLineArray[0] != nullptr ? g_pCmdLineArray[0] : "";
  const char* slash = std::strrchr(program, '/');
  // "/opt/demo/bin/game" gives the instance "game" and the class "Game". An empty name falls back
  // to "ov", so className[0] below always exists.
  std::string instance = slash != nullptr ? slash + 1 : program;
  if (instance.empty()) instance = "ov";
  std::string className = instance;
  className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  XClassHint classHint{instance.data(), className.data()};
  // The process id goes first: a desktop that finds the window by its name
  // finds the id with it.
  const unsigned long pid = static_cast<unsigned long>(getpid());
  // Xlib expects format-32 data as an array of long, even where long has 64 bits; that is why pid
  // is an unsigned long and not a 32-bit type.
  XChangeProperty(g_pDisplay, g_hWin, XInternAtom(g_pDisplay, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XSetWMProperties(g_pDisplay, g_hWin, &name, &name, nullptr, 0, sizeHints, wmHints, &classHint);
  if (name.value != nullptr) {
    XFree(name.value);
  }
  if (sizeHints != nullptr) {
    XFree(sizeHints);
  }
  if (wmHints != nullptr) {
    XFree(wmHints);
  }

  // With this protocol announced, a window manager's close button sends the program a message
  // instead of cutting its connection.
  XSetWMProtocols(g_pDisplay, g_hWin, &g_atomWMDeleteWindow, 1);
  XMapWindow(g_pDisplay, g_hWin);
  XStoreName(g_pDisplay, g_hWin, title);
  XFlush(g_pDisplay);
  return true;
}

// Saves the desktop's state, switches the mode, makes the window, then takes pointer, focus and
// keyboard. The saving has to come first, as the later steps change what is saved. A false return
// leaves no grab behind.
bool sWinProc_ChangeFullScreen(XVisualInfo* visual) {
  g_GameModeSizeX = static_cast<s32>(_sSystem::ulWindowSizeX);
  g_GameModeSizeY = static_cast<s32>(_sSystem::ulWindowSizeY);

  Window rootReturn = 0;
  Window childReturn = 0;
  int winX = 0;
  int winY = 0;
  unsigned int mask = 0;
  XQueryPointer(g_pDisplay, g_hRootWin, &rootReturn, &childReturn, &g_DisplayPointerX,
                &g_DisplayPointerY, &winX, &winY, &mask);

  g_DisplayModeValid = 0;
  if (hasVidModeExtension()) {
    XF86VidModeGetViewPort(g_pDisplay, g_Screen, &g_DisplayViewPortX, &g_DisplayViewPortY);
    int clock = 0;
    g_DisplayModeValid = XF86VidModeGetModeLine(g_pDisplay, g_Screen, &clock, &g_DisplayMode);
    g_DisplayModeClock = clock;
    if (g_DisplayModeValid == 0) {
      _sDebug::putConsole("XF86VidModeGetModeLine() failure.\n");
    }
    // The switch is tried only when the current mode could be read, because without it there would
    // be nothing to return to.
    bool switched = g_DisplayModeValid != 0 &&
                    switchToMode(_sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY, 0, false);
    if (!switched) {
      _sDebug::putConsole("sWinProc_ChangeFullScreen() : change screen settings failed.\n");
      vud::Platform::diagnosis(vud::EL_ERROR, "[_sSystem] err: no display mode of %u x %u.\n",
                               _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
      return false;
    }
  } else if (g_ScreenWidth < g_GameModeSizeX || g_ScreenHeight < g_GameModeSizeY) {
    // Without the display-mode extension the screen must already be large enough.
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSystem] err: screen %d x %d is smaller than %d x %d and its mode "
                             "cannot be switched.\n", g_ScreenWidth, g_ScreenHeight, g_GameModeSizeX,
                             g_GameModeSizeY);
    return false;
  }

  if (!sWinProc_MakeWindowSub(visual)) {
    _sDebug::putConsole("Create Window failed.\n");
    // The display mode may already have been switched, so it is put back before reporting failure.
    sWinProc_ChangeNormalScreen();
    return false;
  }
  XMoveWindow(g_pDisplay, g_hWin, 0, 0);
  // Waits until the server has handled the creation, mapping and move before the pointer is moved
  // and grabbed.
  XSync(g_pDisplay, False);
  XWarpPointer(g_pDisplay, 0, g_hRootWin, 0, 0, 0, 0, g_GameModeSizeX / 2, g_GameModeSizeY / 2);

  // The grab fails until the window is viewable; ask again, but not forever.
  double deadline = monotonicSeconds() + static_cast<double>(kPointerGrabSeconds);
  // The grab also confines the pointer to g_hWin, so it can't leave the picture.
  const long grabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask;
  while (XGrabPointer(g_pDisplay, g_hWin, True, grabMask, GrabModeAsync, GrabModeAsync, g_hWin,
                      None, CurrentTime) != GrabSuccess) {
    if (monotonicSeconds() > deadline) {
      vud::Platform::diagnosis(vud::EL_WARNING, "[_sSystem] warning: pointer grab failed for %ld s; going on.\n",
                               kPointerGrabSeconds);
      break;
    }
    timespec pause{0, kPointerGrabRetryNanoseconds};
    nanosleep(&pause, nullptr);
  }

  XSetInputFocus(g_pDisplay, g_hWin, RevertToNone, CurrentTime);
  if (g_DisplayModeValid != 0) {
    XF86VidModeSetViewPort(g_pDisplay, g_Screen, 0, 0);
    int x = 0;
    int y = 0;
    Window child = 0;
    // Finds where the window's origin really lies on the root and asks for the opposite position,
    // to cancel an offset such as a window manager's frame: an origin at (4, 24) leads to a move
    // to (-4, -24).
    XTranslateCoordinates(g_pDisplay, g_hWin, g_hRootWin, 0, 0, &x, &y, &child);
    XMoveWindow(g_pDisplay, g_hWin, -x, -y);
  }
  XGrabKeyboard(g_pDisplay, g_hWin, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  hidePointer();
  return true;
}

bool sWinProc_ChangeNormalScreen() {
  if (g_pDisplay == nullptr || g_bDesktopWindow) {
    return true;
  }
  // The grab confines the pointer to the window, so it must be released before the pointer can
  // return to its saved place.
  XUngrabPointer(g_pDisplay, CurrentTime);
  XUngrabKeyboard(g_pDisplay, CurrentTime);
  XWarpPointer(g_pDisplay, 0, g_hRootWin, 0, 0, 0, 0, g_DisplayPointerX, g_DisplayPointerY);
  if (g_DisplayModeValid == 0) {
    return true;
  }
  switchToMode(g_DisplayMode.hdisplay, g_DisplayMode.vdisplay, g_DisplayModeClock, true);
  XF86VidModeSetViewPort(g_pDisplay, g_Screen, g_DisplayViewPortX, g_DisplayViewPortY);
  XFlush(g_pDisplay);
  return true;
}

// Shrinks the game's size to fit the screen with its aspect kept, and never enlarges it. A 1280 x
// 720 game on a 1024 x 768 screen gives byWidth 737280 and byHeight 983040; the width is the
// tighter side, so the result is 1024 x 576. Any size of zero or less returns the game's size
// unchanged.
void sWinProc_FitToScreen(s32 gameWidth, s32 gameHeight, s32 screenWidth, s32 screenHeight, s32* width,
                          s32* height) {
  *width = gameWidth;
  *height = gameHeight;
  if (gameWidth <= 0 || gameHeight <= 0 || screenWidth <= 0 || screenHeight <= 0 ||
      (screenWidth >= gameWidth && screenHeight >= gameHeight)) {
    return;
  }
  // The side the screen limits more is filled; the other follows the aspect.
  const s64 byWidth = static_cast<s64>(screenWidth) * gameHeight;
  // Cross-multiplying compares the two scale factors without fractions, and 64 bits keep the
  // products from overflowing.
  const s64 byHeight = static_cast<s64>(screenHeight) * gameWidth;
  if (byWidth <= byHeight) {
    *width = screenWidth;
    *height = static_cast<s32>(byWidth / gameWidth);
  } else {
    *width = static_cast<s32>(byHeight / gameHeight);
    *height = screenHeight;
  }
  // Integer division can reach zero for extreme shapes: 10000 x 1 on a 100 x 100 screen gives
  // height 100 / 10000 = 0, and X rejects a window with a zero side.
  if (*width < 1) *width = 1;
  if (*height < 1) *height = 1;
}

// Logs first and only then calls the previous handler, because Xlib's default handler ends the
// process and nothing after it would be printed. Xlib ignores the returned value.
int sHookXErrorHandler(Display* display, XErrorEvent* event) {
  char text[512];
  XGetErrorText(display, event->error_code, text, sizeof(text));
  _sDebug::putConsole("error message  = %s\n", text);
  _sDebug::putConsole("error   code   = %d\n", event->error_code);
  _sDebug::putConsole("request code   = %d\n", event->request_code);
  _sDebug::putConsole("minor   code   = %d\n", event->minor_code);
  if (sOldXErrorHandler != nullptr) {
    sOldXErrorHandler(display, event);
  }
  return event->error_code;
}

}  // namespace ov
