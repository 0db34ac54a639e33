// The program's entry point.
#include <errno.h>
#include <time.h>

#include "base/reflection/System.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/system/MainLoop.h"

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

  ov::sWinProc_CloseWindow();
  s32 status = ov::_sSystem::slTerminateStatus;
  palvoren::System::terminateSystem();
  timespec linger{5, 0};
  while (nanosleep(&linger, &linger) != 0 && errno == EINTR) {
  }
  return status;
}
