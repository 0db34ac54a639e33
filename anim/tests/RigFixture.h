// The playback tests' scene and animations: a scene database made with the
// scene builder, a scene object over it on a scene manager with a camera, and
// animation databases made with the animation writer and loaded through the
// registry (which numbers editor tracks of one name). Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The tree fixtures first: the window system's headers behind the scene
// manager define names the vertex formats use.
#include "engine/runtime/scene/tests/TreeFixtures.h"

#include "anim/AnimDatabase.h"
#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "anim/tools/AnimWriter.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/SceneManager.h"

namespace animtest {

using ov::_sModelNode;
using ov::_sNode;
using ov::_sSceneNode;
using ov::_sTree;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;

// Database "rig":
//   shape header "body": two quads drawn with the materials "skin" (textured
//   with "pattern") and "cloth": two colour handlers, one UV handler;
//   skeleton "rig" (tree 0), in walk order with node indices:
//     root 0 (at 1, 2, 3) - spine 1 - arm_L 2 - hand_L 4
//                                   - arm_R 3 - hand_R 5
//                                   - body 6 (model node, header "body")
//   skeleton "prop" (tree 1): prop 0 - hand_L 1, eye_l 2, footL 3 and
//   longName() 4 (300 characters ending in "_R").
struct Rig {
  Rig() : b("rig") {
    auto* pattern = b.addTexture("pattern", b.addImage("pattern", ov::dds::pixelHeader(7, 8, 4, 1)));
    header = b.addShapeHeader("body", {{b.addQuad("q0"), b.addMaterial("skin", {.textures = {pattern}})},
                                       {b.addQuad("q1"), b.addMaterial("cloth")}});
    auto* rig = b.addSkeleton("rig");
    b.addBone(rig, "root", {.translation = {1, 2, 3}});
    b.addBone(rig, "spine", {.parent = "root", .translation = {0, 1, 0}});
    b.addBone(rig, "arm_L", {.parent = "spine", .translation = {1, 0, 0}});
    b.addBone(rig, "arm_R", {.parent = "spine", .translation = {-1, 0, 0}});
    b.addBone(rig, "hand_L", {.parent = "arm_L", .translation = {1, 0, 0}});
    b.addBone(rig, "hand_R", {.parent = "arm_R", .translation = {-1, 0, 0}});
    b.addBone(rig, "body", {.parent = "spine", .shapeHeader = header});
    auto* prop = b.addSkeleton("prop");
    b.addBone(prop, "prop", {.translation = {0, 0, 5}});
    b.addBone(prop, "hand_L", {.parent = "prop"});
    b.addBone(prop, "eye_l", {.parent = "prop"});
    b.addBone(prop, "footL", {.parent = "prop"});
    b.addBone(prop, longName('R'), {.parent = "prop"});
  }
  static std::string longName(char side) { return std::string(298, 'n') + "_" + side; }
  ov::sdb::_sSceneDatabase* database() const { return b.database(); }

  ov::sdb::SceneBuilder b;
  ov::sdb::_sShapeHeader* header;
};

// The rig as a scene object of both trees (or one skeleton) on a scene
// manager whose camera the camera tracks drive.
struct RigScene {
  explicit RigScene(u32 skeleton = ~0u) : object(&manager, rig.database(), true, skeleton, 4, 1, 32) {
    camera.setPerspective(0.8f, 1.5f, 0.5f, 100.0f);
    manager.attachCamera(&camera);
  }
  _sTree& tree(u32 t) { return *object._pTreeArray[t]; }
  _sSceneNode* node(u32 t, const char* name, u32 n = 0) {
    return vrtest::sceneNode(tree(t).getNodeByName(name, n));
  }
  ov::_sModel* bodyModel() { return vrtest::modelNode(tree(0).getNodeByName("body"))->getModel(); }

  Rig rig;
  ov::_sCamera camera;
  ov::_sSceneManager manager;
  ixo::SceneObject object;
};

// A database of the writer's tables, through its file and the registry;
// released with the fixture.
class Loaded {
 public:
  explicit Loaded(const ixo::writer::Animation& animation) {
    const std::vector<u8> file = ixo::writer::bytes(animation);
    db = ixo::AnimDatabase::createFromMemory(file.data(), static_cast<u32>(file.size()), 0);
  }
  ~Loaded() {
    if (db != nullptr) db->destroy();
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  ixo::AnimDatabase* db = nullptr;
};

// A node track that stands still, of a name (and same-name index).
inline ixo::writer::NodeTrack still(const std::string& name, u8 sameNameIndex = 0) {
  ixo::writer::NodeTrack track;
  track.name = name;
  track.sameNameIndex = sameNameIndex;
  return track;
}

// Where a node lies: its tree's index (past the trees when none) and name.
inline std::pair<u32, std::string> where(const ixo::SceneObject& object, const _sNode* node) {
  const _sNode* root = node;
  while (root->getParent() != nullptr) root = root->getParent();
  u32 t = 0;
  while (t < object._treeNumber && object._pTreeArray[t]->pRoot != root) ++t;
  return {t, node->name.c_str() != nullptr ? node->name.c_str() : ""};
}

// The nodes an animation bound, in the order of its active array.
inline std::vector<std::pair<u32, std::string>> boundNodes(const ixo::Animation& animation) {
  std::vector<std::pair<u32, std::string>> nodes;
  for (const auto& a : animation._pTransformAnimatorArray) nodes.push_back(where(*animation._pSceneObject, a->_pSceneNode));
  for (const auto& a : animation._pPrimitiveAnimatorArray) nodes.push_back(where(*animation._pSceneObject, a->_pSceneNode));
  return nodes;
}

inline void expectNear(const _sQuaternion& got, const _sQuaternion& want, f32 tolerance = 1e-6f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
  EXPECT_NEAR(got.w, want.w, tolerance);
}

inline void expectNear(const _sVector3d& got, const _sVector3d& want, f32 tolerance = 1e-6f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace animtest
