// A stalactite drawn under Xvfb from the game camera before and after a
// player's shot breaks it: the intact model (a tall green column) gives way
// to the broken one (a short red stump). The two frames are kept as
// pictures for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionManager.h"
#include "game/object/ObjBase.h"
#include "game/object/breakable/OsoShounyu.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/tests/BankFixtures.h"

namespace oso_picture_gl_test {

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

const int kGreen[3] = {40, 200, 60};
const int kRed[3] = {220, 40, 40};
const int kClear[3] = {0, 0, 0};

class StalactitePicture : public vrtest::PresentationGLSuite {};

TEST_F(StalactitePicture, AShotTurnsTheColumnIntoAStump) {
  // The stalactite's file: the large one's two shapes, then the small
  // one's intact column and broken stump.
  ov::sdb::SceneBuilder b("parts02c_nyuseki");
  auto colour = [&](const char* name, const int rgb[3]) {
    return b.addMaterial(name, {.fillType = 2,
                                .cullMode = 2,
                                .emission = {static_cast<u8>(rgb[0]), static_cast<u8>(rgb[1]),
                                             static_cast<u8>(rgb[2]), 255},
                                .shaderDesc = 0x2});
  };
  auto* green = colour("green", kGreen);
  auto* red = colour("red", kRed);
  for (const char* name : {"dainyu", "dainyu_broken"}) {
    b.addShapeHeader(name, {{b.addBox(std::string(name) + "Mesh", {.format = "P", .size = {1, 1, 1}}), red}});
  }
  b.addShapeHeader("shounyu", {{b.addBox("columnMesh", {.format = "P", .size = {12, 50, 12}}), green}});
  b.addShapeHeader("shounyu_broken", {{b.addBox("stumpMesh", {.format = "P", .size = {16, 14, 16}}), red}});
  banktest::MountedBank bank("stalactite");
  bank.add("system/model/parts02c_nyuseki.efo", b.bytes());
  ASSERT_TRUE(bank.open());

  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  // The game camera and the camera the layers draw with, posed alike: level
  // with the sight point, 100 before the stalactite.
  for (int slot : {acpCameraManager::CAMERA_NORM, acpCameraManager::CAMERA_GAME}) {
    acpCamera* camera = stack.cameras().getCamera(slot);
    camera->vPosition = {0, 15, 0};
    camera->vTarget = {0, 15, -100};
    camera->vUp = {0, 1, 0};
    camera->setPerspective(3.14159265f / 2, 1.3333334f, 1, 1001);
    camera->setLookAt();
  }
  stack.cameras().m_iCurrentIndex = acpCameraManager::CAMERA_GAME;

  ov::_sIdManager::initialize();
  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
  new_CollisionManager();

  _sMatrix34 at = _sMatrix34::unit;
  at.m[1][3] = 50;
  at.m[2][3] = -100;
  auto* rock = new TOsoShounyu(0, VRBOso::TYPE_SHOUNYU, at);
  auto step = [&] {
    stack.frame();
    tasks->execute();
    stack.drawn();
  };
  step();
  ASSERT_EQ(rock->m_Sight.getValidNumber(), 1);

  auto probe = [&](const std::vector<u8>& shown, const _sVector3d& p, const int rgb[3], const char* what) {
    _sVector3d s;
    TObjBase::getProject(&s, &p, nullptr);  // the game camera into the main view
    const int x = static_cast<int>(std::lround(s.x)), y = static_cast<int>(std::lround(s.y));
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
    EXPECT_TRUE(vrtest::nearColour(&shown[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4], x, y, rgb))
        << what;
  };
  const _sVector3d middle = {0, 50, -94}, top = {0, 70, -94}, side = {30, 50, -94};

  frame(stack, [&] { tasks->execute(); });
  const std::vector<u8> before =
      vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/stalactite_intact.png");
  probe(before, middle, kGreen, "the column's middle");
  probe(before, top, kGreen, "the column's top");
  probe(before, side, kClear, "beside it");

  // Player 1 shoots through the sight's sphere, 35 below the stalactite.
  VRBCollisionCheckModule check;
  check.m_iType = -1;
  check.m_iFlags = 3;
  check.m_bGrid = true;
  check.m_bLand = false;
  check.getCollisionL({0, 15, -300}, {0, 15, 0});
  step();
  ASSERT_EQ(rock->m_Oso.m_iState, VRBOso::STATE_BROKEN);

  frame(stack, [&] { tasks->execute(); });
  const std::vector<u8> after =
      vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/stalactite_broken.png");
  probe(after, middle, kRed, "the stump");
  probe(after, top, kClear, "where the column's top was");
  probe(after, side, kClear, "beside it");

  tasks.reset();
  delete_CollisionManager();
}

}  // namespace

}  // namespace oso_picture_gl_test
