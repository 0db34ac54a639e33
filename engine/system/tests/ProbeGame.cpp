// The game of the probe program: it reports what the engine recorded and
// how its frames went, and ends the engine on a close request.
#include <cstdio>

#include "base/reflection/Object.h"
#include "base/reflection/ObjectSystem.h"
#include "engine/runtime/System.h"

namespace {

int g_frames = 0;

}  // namespace

void ov::_sSystem::userInitialize() {
  std::printf("cmdline=[%s]\n", getCommandLine());
  std::printf("exec=[%s]\n", getWorkDirectory());
  // The object system runs before the game starts, with the record library
  // registered by its registrar.
  palvoren::ObjectSystem* objects = palvoren::Object::getObjectSystem();
  std::printf("record library=%s\n",
              objects != nullptr && objects->getLibraryByName("_sSerial") != nullptr ? "yes" : "no");
  strcpy(strTitleName, "probe");
  initialize(nullptr, 0);
  std::printf("flags=0x%x\n", ulFlags);
  std::fflush(stdout);
}

void ov::_sSystem::userExecute() {
  if (++g_frames == 100) {
    std::printf("frames 100\n");
    std::fflush(stdout);
  }
  if ((ulFlags & FLAG_QUIT_REQUESTED) != 0 && (ulFlags & FLAG_TERMINATED) == 0) {
    terminate();
  }
}

void ov::_sSystem::userTerminate() {
  std::printf("user terminate\n");
  std::fflush(stdout);
}
