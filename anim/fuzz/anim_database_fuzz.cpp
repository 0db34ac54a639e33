// Feeds arbitrary bytes to the animation registry's memory loader. A
// database that loads is evaluated through its tracks, written again and
// must load again; whatever happens, the registry keeps no slot for a load
// that failed and releases everything when destroyed.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/core/Debug.h"

using namespace ixo;

namespace {

constexpr float kFrames[] = {0.0f, 1.5f, 29.0f, -1.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()};

volatile float gSink;

void evaluate(const AnimDatabase* db) {
  gSink = static_cast<float>(db->_pSceneProperty->_frameNumber);
  for (float f : kFrames) {
    ov::_sSerial::_sVector3d v;
    ov::_sSerial::_sQuaternion q;
    for (s32 i = 0; i < db->_sceneNodePrimitiveVector.getSize(); ++i) {
      db->_sceneNodePrimitiveVector[i].calcTranslation(v, f, true);
      db->_sceneNodePrimitiveVector[i].calcQuaternion(q, f, false);
      gSink = v.x + q.w;
    }
    for (s32 i = 0; i < db->_sceneNodePropertyVector.getSize(); ++i) {
      if (const SceneNodeProperty* node = db->_sceneNodePropertyVector[i]) {
        node->calcQuaternion(q, f, true);
        gSink = q.x + node->_sameNameIndex;
      }
    }
    for (s32 i = 0; i < db->_materialColorPrimitiveVector.getSize(); ++i) {
      db->_materialColorPrimitiveVector[i].calcDiffuseColor(v, f);
      gSink = v.y;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  static const bool quiet = [] {
    ov::_sDebug::setConsoleSink(nullptr);
    return true;
  }();
  (void)quiet;
  AnimDatabase* db = AnimDatabase::createFromMemory(data, static_cast<u32>(size), 0);
  if (db == nullptr) {
    if (AnimDatabase::searchEmptyID() != 1) __builtin_trap();
    return 0;
  }
  if (db->getID() != 1 || db->_pSceneProperty == nullptr || AnimDatabase::getSlot(1) != db) __builtin_trap();
  evaluate(db);
  const std::vector<u8> again = writer::bytes(db);
  if (!again.empty()) {
    AnimDatabase* back = AnimDatabase::createFromMemory(again.data(), static_cast<u32>(again.size()), 0);
    if (back == nullptr || writer::bytes(back) != again) __builtin_trap();
    back->destroy();
  }
  db->destroy();
  if (AnimDatabase::searchEmptyID() != 1) __builtin_trap();
  return 0;
}
