#include "engine/system/ProgramMain.h"

#include <errno.h>
#include <time.h>

#include <cstdio>
#include <cstring>

#include "base/platform/DiagnosisRepeats.h"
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

namespace ov {

namespace {

// What a person can do about a start that failed for `why`.
const char* remedyFor(const char* why) {
  if (std::strcmp(why, "no window") == 0) {
    return "check DISPLAY, or unset it so that scripts/run.sh starts its own Xvfb";
  }
  if (std::strstr(why, "scale") != nullptr) {
    return "use a screen of at least 2048 x 768 or a driver with framebuffer objects and blits, or unset DISPLAY "
           "so that scripts/run.sh starts its own Xvfb";
  }
  return "use a display with OpenGL shaders (Mesa's software renderer has them: LIBGL_ALWAYS_SOFTWARE=1), "
         "or unset DISPLAY so that scripts/run.sh starts its own Xvfb";
}

}  // namespace

int sWinProc_RunProgram(int argc, char** argv) {
  sWinProc_QuitOnSignals();
  palvoren::System::initializeSystem(0, nullptr);
  // A report the game repeats every frame is counted, not repeated.
  vud::Platform::setDiagnosisHandler(vud::countingDiagnosisHandler);
  sWinProc_SetCommandLine(argc, argv);
  g_isUse_Joystick = false;
  g_isUse_Keyboard = false;
  g_isUse_Mouse = false;
  _sSystem::create();

  // The game's hook starts the engine itself. A start that failed has said
  // why; the process then ends with a failure, not an orderly end's status.
  _sSystem::userInitialize();
  const char* startFailure = g_pStartFailure;
  sWinProc_MainLoop();

#ifdef VR_LEAK_CHECK_BEFORE_CLOSE
  // The engine has released everything by now. Closing the display unloads
  // the GL driver, whose own allocations would then read as leaks, so the
  // sanitizer's leak check runs here, once, instead of at exit.
  __lsan_do_leak_check();
#endif
  sWinProc_CloseWindow();
  s32 status = _sSystem::slTerminateStatus;
  palvoren::System::terminateSystem();
  vud::flushDiagnosisRepeats();
  if (startFailure != nullptr) {
    const char* name = argc > 0 && argv[0] != nullptr ? argv[0] : "program";
    const char* slash = std::strrchr(name, '/');
    std::fprintf(stderr, "%s: cannot start: %s: %s\n", slash != nullptr ? slash + 1 : name, startFailure,
                 remedyFor(startFailure));
    return 1;
  }
  timespec linger{5, 0};
  while (nanosleep(&linger, &linger) != 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace ov
