// Feeds arbitrary bytes to the animation registry's memory loader. A
// database that loads is evaluated through its tracks, bound to a small
// two-tree model in every binding (by name, by index, mirrored, from a
// matching table) and played, copied and evaluated again, written again and
// must load again; whatever happens, the registry keeps no slot for a load
// that failed and releases everything when destroyed.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/core/Debug.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/SceneManager.h"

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

// The model the files animate: skeletons "a" (hip - eye_L, eye_R - body, a
// model of the states "skin" and "cloth" and the texture "water") and "b"
// (hip - eye_L), on a manager with a camera. The seeds' tracks name hip and
// eye, their materials skin and their textures water.
std::unique_ptr<ov::sdb::SceneBuilder> makeRig() {
  auto rig = std::make_unique<ov::sdb::SceneBuilder>("fuzz_rig");
  ov::sdb::SceneBuilder& b = *rig;
  auto* water = b.addTexture("water", b.addImage("water", ov::dds::pixelHeader(7, 8, 4, 1)));
  auto* header = b.addShapeHeader("body", {{b.addQuad("q0"), b.addMaterial("skin", {.textures = {water}})},
                                           {b.addQuad("q1"), b.addMaterial("cloth")}});
  auto* a = b.addSkeleton("a");
  b.addBone(a, "hip");
  b.addBone(a, "eye_L", {.parent = "hip"});
  b.addBone(a, "eye_R", {.parent = "eye_L"});
  b.addBone(a, "body", {.parent = "hip", .shapeHeader = header});
  auto* second = b.addSkeleton("b");
  b.addBone(second, "hip");
  b.addBone(second, "eye_L", {.parent = "hip"});
  return rig;
}

// The model the files animate: skeletons "a" (hip - eye_L - eye_R, hip -
// body, a model of the states "skin" and "cloth" and the texture "water")
// and "b" (hip - eye_L), on a manager with a camera, under a skeleton
// filter. The seeds' tracks name hip and eye, their materials skin and their
// textures water.
struct Stage {
  Stage() {
    camera.setPerspective(0.8f, 1.5f, 0.5f, 100.0f);
    manager.attachCamera(&camera);
    object._pSkeletonFilter = &filter;
  }

  std::unique_ptr<ov::sdb::SceneBuilder> rig = makeRig();
  ov::_sCamera camera;
  ov::_sSceneManager manager;
  SceneObject object{&manager, rig->database(), true, ~0u, 2, 1, 4};
  std::vector<ov::_sSerial::_sVector3d> offsets = std::vector<ov::_sSerial::_sVector3d>(8, {0.5f, 0.25f, 0.125f});
  SkeletonFilter filter{offsets.data(), 8};
};

void playOne(Animation& animation, SceneObject& object) {
  animation.start(Animation::PLAY_ONCE, 0.0f);
  for (float f : kFrames) {
    animation.update(f);
    animation.setCurrentFrame(f);
    animation.update();
  }
  Animation copy;
  animation.clone(&copy, &object);
  copy.start(Animation::PLAY_LOOP, 1.5f);
  copy.update();
  copy.setDefaultData("hip", 1);
  copy.stop(0.0f);
  animation.stop(0.0f);
}

void play(AnimDatabase* db) {
  static Stage* stage = new Stage;
  SceneObject& object = stage->object;
  for (const bool mirror : {false, true}) {
    for (const bool byName : {false, true}) {
      Animation animation(&object, db, 1, byName, mirror);
      playOne(animation, object);
    }
  }
  // A table from the name search, one tree out of range.
  std::vector<Animation::MatchingTableElement> table(static_cast<size_t>(db->_sceneNodePrimitiveVector.getSize()));
  for (s32 k = 0; k < db->_sceneNodePrimitiveVector.getSize(); ++k) {
    u32 tree = 0;
    const ov::_sSceneNode* node = Animation::searchSceneNodeByName(&object, &db->_sceneNodePrimitiveVector[k], tree);
    table[static_cast<size_t>(k)] = {node != nullptr ? node->name.c_str() : nullptr, k % 3 == 2 ? 9u : tree};
  }
  Animation fromTable(&object, db, 2, table.data(), false);
  playOne(fromTable, object);
  if (!object._pPlayingAnimationMap.empty()) __builtin_trap();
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
  play(db);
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
