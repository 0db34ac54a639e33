#include "engine/system/MainLoop.h"

#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"

namespace ov {

void sWinProc_MainLoop() {
  for (;;) {
    // Without a display there are no events; frames still run until the
    // engine reports its end.
    if (g_pDisplay != nullptr && XPending(g_pDisplay) > 0) {
      XEvent event;
      XNextEvent(g_pDisplay, &event);
      sWinProc_HandleEvent(&event);
      continue;
    }
    _sSystem::execute();
    if ((_sSystem::ulFlags & _sSystem::FLAG_TERMINATED) != 0) {
      break;
    }
    if ((_sSystem::ulFlags & _sSystem::FLAG_TERMINATE_NOW) != 0) {
      _sSystem::terminate();
      break;
    }
  }
}

}  // namespace ov
