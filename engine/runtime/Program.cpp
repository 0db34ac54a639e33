// The steps of main below the frame loop: command line and program path,
// the handling of one event, and the closing of the window.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"

namespace ov {

// Turns the arguments of main into one command-line string and a program path, and X events into
// entries of the key and button tables and into system flags. sWinProc_HandleEvent first shows an
// event to the observer, then sorts it by type: keys and buttons change the tables, a close
// request changes _sSystem::ulFlags. sWinProc_CloseWindow takes the window down separately and
// leaves g_pDisplay null, so nothing may use the display after it.
char g_pCmdLine[kCmdLineSize] = {};
char** g_pCmdLineArray = nullptr;
bool g_isUse_Keyboard = false;
bool g_isUse_Mouse = false;
bool g_isUse_Joystick = false;
u8 g_ucX11KeyTrgList[kKeyTableSize] = {};
u8 g_ucX11ButtonTrgList[kMouseButtons] = {};

namespace {

EventObserver g_eventObserver = nullptr;
void* g_eventObserverContext = nullptr;

// Appends text to the command line, cutting it where the buffer ends.
void appendCmdLine(u32& length, const char* text) {
  // One place is kept for the closing zero, so at most kCmdLineSize - 1 characters are stored.
  // length belongs to the caller, so each call continues where the last one ended.
  while (*text != 0 && length + 1 < kCmdLineSize) {
    g_pCmdLine[length++] = *text++;
  }
  g_pCmdLine[length] = 0;
}

// The other case of a letter, or 0.
u32 otherCase(KeySym key) {
  if (key >= 'a' && key <= 'z') {
    return static_cast<u32>(key - 'a' + 'A');
  }
  if (key >= 'A' && key <= 'Z') {
    return static_cast<u32>(key - 'A' + 'a');
  }
  return 0;
}

void handleKey(XKeyEvent* event, bool pressed) {
  KeySym key = 0;
  XLookupString(event, nullptr, 0, &key, nullptr);
  // The KeySym itself is the table index, so a value at or past kKeyTableSize must be turned away
  // before the write.
  if (key >= kKeyTableSize) {
    _sDebug::putConsole("got un-expected KeySym '%lX'\n", static_cast<unsigned long>(key));
    return;
  }
  g_ucX11KeyTrgList[key] = pressed ? 1 : 0;
  u32 other = otherCase(key);
  if (!pressed && other != 0) {
    // Shift may be released before the letter: the release then names the
    // other case, and both must read as up.
    g_ucX11KeyTrgList[other] = 0;
  }
}

void handleButton(const XButtonEvent* event, bool pressed) {
  if (event->button < 1 || event->button > kMouseButtons) {
    _sDebug::putConsole("got un-expected MouseButton '%d'\n", event->button);
    return;
  }
  if (g_isUse_Mouse) {
    // X numbers buttons from 1, the table from 0: button 1 goes to entry 0.
    g_ucX11ButtonTrgList[event->button - 1] = pressed ? 1 : 0;
  }
}

}  // namespace

void sWinProc_GuessExecPath(const char* programName) {
  const char* slash = programName != nullptr ? std::strrchr(programName, '/') : nullptr;
  if (slash != nullptr) {
    _sSystem::setWorkDirectory(programName);
    // The offset of the last slash: in "/opt/a/run" it is 6, and a zero at that place leaves
    // "/opt/a".
    u32 cut = static_cast<u32>(slash - programName);
    if (cut < _sSystem::kTextSize) {
      _sSystem::strExecPath[cut] = 0;
    }
    return;
  }
  char cwd[8192];
  _sSystem::setWorkDirectory(getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "");
}

void sWinProc_SetCommandLine(int argc, char** argv) {
  g_pCmdLineArray = argv;
  sWinProc_GuessExecPath(argv != nullptr && argc > 0 ? argv[0] : nullptr);

  u32 length = 0;
  g_pCmdLine[0] = 0;
  // argv[0] is the program and is left out; the arguments "a" and "b" give "a b", with no space
  // after the last.
  for (int i = 1; argv != nullptr && i < argc; ++i) {
    if (argv[i] != nullptr) {
      appendCmdLine(length, argv[i]);
    }
    if (i + 1 < argc) {
      appendCmdLine(length, " ");
    }
  }

  char link[64];
  std::snprintf(link, sizeof(link), "/proc/%u/exe", static_cast<unsigned>(getpid()));
  char resolved[PATH_MAX];
  // On Linux this link leads to the running binary. If it cannot be resolved, the guess made from
  // argv[0] stands.
  if (realpath(link, resolved) != nullptr) {
    _sSystem::setWorkDirectory(resolved);
  }
}

void sWinProc_SetEventObserver(EventObserver observer, void* context) {
  g_eventObserver = observer;
  g_eventObserverContext = context;
}

void sWinProc_HandleEvent(XEvent* event) {
  if (g_eventObserver != nullptr) g_eventObserver(event, g_eventObserverContext);
  switch (event->type) {
    case KeyPress:
    case KeyRelease:
      if (g_isUse_Keyboard) {
        handleKey(&event->xkey, event->type == KeyPress);
      }
      break;
    case ButtonPress:
    case ButtonRelease:
      handleButton(&event->xbutton, event->type == ButtonPress);
      break;
    case ClientMessage:
      if (event->xclient.message_type == g_atomWMProtocols &&
          static_cast<Atom>(event->xclient.data.l[0]) == g_atomWMDeleteWindow) {
        vud::Platform::diagnosis(vud::EL_INFO, "get ClientMessage\n");
        // Only flags change here; the window stays until sWinProc_CloseWindow.
        _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_WINDOW_ACTIVE);
        _sSystem::ulFlags |= _sSystem::FLAG_QUIT_REQUESTED;
      }
      break;
    default:
      break;
  }
}

void sWinProc_CloseWindow() {
  // A null display means there is nothing to close, so a second call does nothing.
  if (g_pDisplay == nullptr) {
    return;
  }
  XSetErrorHandler(sOldXErrorHandler);
  XSetCloseDownMode(g_pDisplay, DestroyAll);
  if (g_hWin != 0) {
    XDestroyWindow(g_pDisplay, g_hWin);
    XFlush(g_pDisplay);
  }
  g_hWin = 0;
  XCloseDisplay(g_pDisplay);
  g_pDisplay = nullptr;
}

}  // namespace ov
