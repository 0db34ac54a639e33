#include "base/reflection/System.h"

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/Object.h"
#include "base/reflection/SelfRegister.h"
#include "base/reflection/Serializer.h"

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
  // Libraries bind their file extensions while they register, so the table
  // comes first.
  Serializer::initializeSerializer();
  Object::initializeObjectSystem();
  SelfRegister::registerAll();
  _nInstance = 1;
}

void System::terminateSystem() {
  if (--_nInstance != 0) return;
  Object::terminateObjectSystem();
  // The libraries are gone; the table deletes the handlers they left bound.
  Serializer::terminateSerializer();
  Core::terminate();
}

}  // namespace palvoren
