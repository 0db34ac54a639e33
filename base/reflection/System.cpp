#include "base/reflection/System.h"

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/Object.h"
#include "base/reflection/SelfRegister.h"

namespace palvoren {

s32 System::_nInstance = 0;

void System::initializeSystem(unsigned int flags, PlatformConfig* config) {
  if (_nInstance != 0) {
    ++_nInstance;
    return;
  }
  vud::Platform::setDiagnosisHandler(vud::defaultDiagnosisHandler);
  unsigned effective = (flags & 0xFFFFu) & ~(flags >> 16);
  ChunkProcessorBinary::_verifyClass = (effective & kVerifyClass) != 0;
  ChunkProcessorBinary::_verifyCRC = (effective & kVerifyCRC) != 0;
  Core::initialize(config);
  Object::initializeObjectSystem();
  SelfRegister::registerAll();
  _nInstance = 1;
}

void System::terminateSystem() {
  if (--_nInstance != 0) return;
  Object::terminateObjectSystem();
  Core::terminate();
}

}  // namespace palvoren
