// A bone chain drawn under Xvfb: a strip of six bones, each carrying a box,
// hangs from a root that swung 10 units sideways and stopped. The boxes
// show along the line where the links hang now, and the window's clear
// colour where the straight chain hung before the swing. The frame is kept
// as a picture for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjModuleChain.h"

namespace chain_picture_gl_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
// The software renderer draws on the test's own thread: the dynamic TLS of
// its worker threads trips the leak checker's thread scan at exit.
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);
// ... and so does the thread of the driver's shader disk cache.
[[maybe_unused]] const bool kNoShaderCache = (setenv("MESA_SHADER_CACHE_DISABLE", "true", 0), true);

class ChainPicture : public vrtest::PresentationGLSuite {};

TEST_F(ChainPicture, TheStripHangsWhereItsRootSwungTo) {
  // Six bones 2 apart down -y, each with a green box of 0.8.
  ov::sdb::SceneBuilder b("strip");
  auto* green = b.addMaterial("green", {.fillType = 2, .cullMode = 2, .emission = {0, 255, 0, 255}, .shaderDesc = 0x2});
  auto* box = b.addShapeHeader("box", {{b.addBox("boxMesh", {.format = "P", .size = {0.8f, 0.8f, 0.8f}}), green}});
  auto* skeleton = b.addSkeleton("strip");
  std::string parent;
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "j_s" + std::to_string(i);
    b.addBone(skeleton, name,
              {.parent = parent,
               .shapeHeader = box,
               .translation = parent.empty() ? _sVector3d{0, 0, 0} : _sVector3d{0, -2, 0}});
    parent = name;
  }
  ov::_sSerial::_sSceneDatabase* database = vrtest::load(b.bytes());
  ASSERT_NE(database, nullptr);

  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  ov::_sTree tree;
  tree.initialize(stack.layer(8), database);
  _sMatrix34 root = _sMatrix34::unit;
  root.m[0][3] = -5.0f;
  root.m[1][3] = 5.0f;
  root.m[2][3] = -40.0f;
  VrbObjModuleChain chain;
  tree.mtxBase = root;
  tree.update();
  chain.initRoot(&tree, "j_s1", &root, false);
  chain.setPramAllChain(0.1f, 0.05f, 0.1f, 0.2f, 2, 2, 3, 0.5f);
  auto step = [&] {
    chain.calcFrontUpdate();
    tree.mtxBase = root;
    tree.update();
    chain.calcLearUpdate();
  };
  for (int i = 0; i < 60; ++i) step();
  // Where the straight chain hangs before the swing.
  std::vector<_sVector3d> before;
  for (VrbObjModuleChain* l = &chain; l != nullptr; l = l->m_pNext) {
    before.push_back({l->m_matWorld.m[0][3], l->m_matWorld.m[1][3], l->m_matWorld.m[2][3]});
  }
  root.m[0][3] = 5.0f;  // one frame's swing, then still
  for (int i = 0; i < 40; ++i) step();

  const acpCamera* camera = stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  frame(stack, [&] { tree.addScene(); });
  const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/chain_swung.png");
  auto pixel = [&](const _sVector3d& at) {
    _sVector3d s;
    camera->getProject(&s, &at, nullptr);
    const int x = static_cast<int>(std::lround(s.x)), y = static_cast<int>(std::lround(s.y));
    EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
    return std::make_pair(x, y);
  };
  const int greenRgb[3] = {0, 255, 0}, clear[3] = {0, 0, 0};
  // Every bone's box on the hanging line (node i at link i - 1's place).
  for (int i = 1; i <= 6; ++i) {
    const _sMatrix34* w = tree.getNodeWorldMatrix(tree.getNodeByName(("j_s" + std::to_string(i)).c_str())->ulNodeIndex);
    const auto [x, y] = pixel({w->m[0][3], w->m[1][3], w->m[2][3]});
    EXPECT_TRUE(
        vrtest::nearColour(&shown[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4], x, y, greenRgb))
        << "bone " << i;
  }
  // The old line is empty.
  for (size_t i = 1; i < before.size(); ++i) {
    const auto [x, y] = pixel(before[i]);
    EXPECT_TRUE(vrtest::nearColour(&shown[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4], x, y, clear))
        << "link " << i;
  }
}

}  // namespace

}  // namespace chain_picture_gl_test
