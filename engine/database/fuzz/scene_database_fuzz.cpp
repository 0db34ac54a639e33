// Reads untrusted bytes as a scene database file, as a memory load does, and
// runs everything that works on a loaded database without GL: the acceptance
// checks, the shape headers' counters, name lists and UV handlers, the
// display lists' index ranges and the name and bone lookups. A file whose
// imports stay unresolved is examined through its first object, as loading
// does. Every failure must be reported, never crash or leak.
#include <cstddef>
#include <cstdint>

#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"

using namespace ov::_sSerial;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  palvoren::System::initializeSystem(0, nullptr);
  ov::_sDebug::setConsoleSink(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  palvoren::Serializer s;
  palvoren::Object* root = s.deserializeFromMemory(data, static_cast<u32>(size),
                                                   palvoren::Serializer::BUFFER_TYPE_DETECT);
  if (root == nullptr && s._pDatabase != nullptr && s._pDatabase->getNumObjects() > 0) {
    root = s._pDatabase->getObject(0);
    root->link();
  }
  _sSceneDatabase* db = _sSceneDatabase::dynamicCast(root);
  if (db != nullptr) {
    db->checkAcceptance();
    for (s32 i = 0; i < db->displayList.getSize(); ++i) {
      if (db->getDisplayList(i) != nullptr) db->getDisplayList(i)->initializePrimitiveList();
    }
    for (s32 i = 0; i < db->shapeHeader.getSize(); ++i) {
      if (db->getShapeHeader(i) != nullptr) db->getShapeHeader(i)->initialize();
    }
    for (const char* name : {"", "root", "m"}) {
      db->getBoneByName(name);
      db->getBoneByFullName(name);
      db->getStateByName(name);
      db->getTextureByFullName(name);
    }
    for (s32 i = 0; i < db->getUserFileNumber(); ++i) db->getUserFileName(i);
  }
  if (root != nullptr) root->unlink();
  return 0;
}
