// Small skeleton models with named nodes for the game-object tests, written
// with the scene database writer and packed into a test bank that the bank
// manager (g_pBankManager) serves while the bank lives. Use it inside a suite
// that has the scene tables up (ModelBank::SetUpTestSuite / TearDownTestSuite
// from the suite's own). Header only.
//
//   objtest::ModelBank bank;
//   bank.add("system/model/si_test.efo", objtest::skeletonModel("si_test", {{"j_root"}, {"j_wrist_R", "j_root", {1, 2, 0}}}));
//   ASSERT_TRUE(bank.open());   // loads every file; getSceneDatabase("si_test.efo", 1) then finds it
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/shell/BankManager.h"
#include "game/shell/tests/BankFixtures.h"
#include "testkit/TempDir.h"

namespace objtest {

// A node of a skeleton model: its name, its parent's name (empty: a root),
// its translation from the parent and its scale.
struct ModelNode {
  std::string name;
  std::string parent{};
  ov::_sSerial::_sVector3d translation{0, 0, 0};
  ov::_sSerial::_sVector3d scale{1, 1, 1};
};

// A scene database "name" with a skeleton of the nodes in the order given
// (parents before children) and one quad shape on each of the first
// `shapes` nodes (a model of more than one shape is used as a tree).
inline banktest::Bytes skeletonModel(const std::string& name, const std::vector<ModelNode>& nodes, int shapes = 1) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {});
  ov::sdb::Mesh quad = b.addQuad(name + "_quad");
  std::vector<ov::_sSerial::_sShapeHeader*> shape;
  for (int i = 0; i < shapes; ++i) {
    shape.push_back(b.addShapeHeader(name + (i == 0 ? "_body" : "_body" + std::to_string(i)), {{quad, material}}));
  }
  auto* skeleton = b.addSkeleton(name);
  std::size_t index = 0;
  for (const ModelNode& node : nodes) {
    b.addBone(skeleton, node.name,
              {.parent = node.parent,
               .shapeHeader = index < shape.size() ? shape[index] : nullptr,
               .translation = node.translation,
               .scale = node.scale});
    ++index;
  }
  return b.bytes();
}

// The files packed as the system bank of a bank manager of its own, which is
// g_pBankManager until the bank ends.
class ModelBank {
 public:
  // The scene tables and a recording GL driver, for the suite.
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }

  bool open() { return m_bank.open(); }
  void add(const std::string& path, banktest::Bytes bytes) { m_bank.add(path, std::move(bytes)); }
  vrbBankManager& banks() { return m_bank.banks(); }

 private:
  banktest::MountedBank m_bank{"objects"};
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

}  // namespace objtest
