/*
 * Runs the engine's frames between X events and turns SIGINT or SIGTERM into a quit request. The
 * handler only stores the signal number and resets the signal actions. The loop picks the number
 * up at its next pass, so a signal that arrives during a frame takes effect after that frame
 * returns.
 */
#include "engine/system/MainLoop.h"

#include <signal.h>

#include <cstdio>

#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"

namespace ov {

namespace {

volatile sig_atomic_t g_quitSignal = 0;
// Keeps the message and the request to one time, while g_quitSignal keeps its number for
// sWinProc_QuitSignal.
bool g_quitSignalTaken = false;

void restoreDefault(int signo) {
  struct sigaction action{};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signo, &action, nullptr);
}

void onQuitSignal(int signo) {
  g_quitSignal = signo;
  // Only async-signal-safe calls here: the loop does the rest.
  struct sigaction current{};
  // A SIGINT left ignored at start must not become deadly after a SIGTERM, so it is reset only if
  // this handler is installed.
  if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == &onQuitSignal) restoreDefault(SIGINT);
  restoreDefault(SIGTERM);
}

void takeQuitSignal() {
  if (g_quitSignal == 0 || g_quitSignalTaken) return;
  g_quitSignalTaken = true;
  std::fprintf(stderr, "%s: ending in order (a second signal ends at once)\n",
               g_quitSignal == SIGINT ? "SIGINT" : "SIGTERM");
  _sSystem::ulFlags |= _sSystem::FLAG_QUIT_REQUESTED;
}

}  // namespace

void sWinProc_QuitOnSignals() {
  struct sigaction action{};
  action.sa_handler = &onQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  struct sigaction previous{};
  if (sigaction(SIGINT, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
    sigaction(SIGINT, &action, nullptr);
  }
  sigaction(SIGTERM, &action, nullptr);
}

int sWinProc_QuitSignal() { return g_quitSignal; }

void sWinProc_MainLoop() {
  for (;;) {
    takeQuitSignal();
    // Without a display there are no events; frames still run until the
    // engine reports its end.
    if (g_pDisplay != nullptr && XPending(g_pDisplay) > 0) {
      XEvent event;
      XNextEvent(g_pDisplay, &event);
      sWinProc_HandleEvent(&event);
      continue;
    }
    _sSystem::execute();
    // Tested before FLAG_TERMINATE_NOW, because terminate() must not run again on an engine that
    // ended within the frame.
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
