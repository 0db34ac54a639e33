// The program's entry point.
#include <errno.h>
#include <time.h>

#include "base/reflection/System.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/system/MainLoop.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VR_LEAK_CHECK_BEFORE_CLOSE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VR_LEAK_CHECK_BEFORE_CLOSE 1
#endif
#endif

int main(int argc, char** argv) {
  palvoren::System::initializeSystem(0, nullptr);
  ov::sWinProc_SetCommandLine(argc, argv);
  ov::g_isUse_Joystick = false;
  ov::g_isUse_Keyboard = false;
  ov::g_isUse_Mouse = false;
  ov::_sSystem::create();

  // The game's hook starts the engine itself.
  ov::_sSystem::userInitialize();
  ov::sWinProc_MainLoop();

#ifdef VR_LEAK_CHECK_BEFORE_CLOSE
  // The engine has released everything by now. Closing the display unloads
  // the GL driver, whose own allocations would then read as leaks, so the
  // sanitizer's leak check runs here, once, instead of at exit.
  __lsan_do_leak_check();
#endif
  ov::sWinProc_CloseWindow();
  s32 status = ov::_sSystem::slTerminateStatus;
  palvoren::System::terminateSystem();
  timespec linger{5, 0};
  while (nanosleep(&linger, &linger) != 0 && errno == EINTR) {
  }
  return status;
}
