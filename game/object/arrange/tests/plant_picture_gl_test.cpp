// A kind 1 plant from the plant writer's files drawn under Xvfb through the
// game camera at frames 0 and 30 of its loop: the crown leans one way, then
// the other, so the tip shows the plant in both frames and a probe just
// inside the crown's edge on the side it leaves shows it only in the first.
// The frames are kept as pictures for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/tools/AnimWriter.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/object/ObjBase.h"
#include "game/object/arrange/ArrangePlant.h"
#include "game/object/arrange/tools/PlantWriter.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/tests/BankFixtures.h"

namespace plant_picture_gl_test {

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

class PlantPicture : public vrtest::PresentationGLSuite {};

bool lit(const u8* pixel) { return pixel[0] + pixel[1] + pixel[2] > 30; }

TEST_F(PlantPicture, TheCrownLeansAcrossTheLoop) {
  // The plant's shadow-casting states take the game's shaders.
  vrtest::GameShaderRoot shaders("plant_picture");
  vrtest::TempDir dir("plant_picture");
  banktest::MountedBank bank("plants");
  const SArrangeObject& d = SI_PLANT_A;
  bank.add(std::string("system/") + d.model, vrbPlantTools::plantModel(d.skeleton));
  for (int a = 0; a < kPlantAnimNum; ++a) {
    const std::string file = d.anims[a];
    bank.add("system/plants/si_plant_a/" + file,
             ixo::writer::bytes(vrbPlantTools::plantAnimation(file.substr(0, file.size() - 4), a)));
  }
  bank.add(std::string("system/plants/si_plant_a/") + d.collision,
           vrbPlantTools::leavesCollision(dir.file(d.collision)));
  ASSERT_TRUE(bank.open());

  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  for (int slot : {acpCameraManager::CAMERA_NORM, acpCameraManager::CAMERA_GAME}) {
    acpCamera* camera = stack.cameras().getCamera(slot);
    camera->vPosition = {0, 8, 40};
    camera->vTarget = {0, 8, 0};
    camera->vUp = {0, 1, 0};
    camera->setPerspective(3.14159265f / 3, static_cast<float>(kWidth) / kHeight, 1, 1001);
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
  auto* plant = dynamic_cast<TAOGrass*>(new_ArrangeObject(1, "plant", at, g_ElemDummy));
  ASSERT_NE(plant, nullptr);

  // The crown's centre: 2 above the tip bone, which the blend matrix
  // carries times the crown's inverse bind.
  auto crownOf = [&] {
    _sMatrix34 bind;
    bind.setInverse34(vrbPlantTools::invBind(1));
    const _sMatrix34 tip = plant->m_matBlend[1] * bind;
    return _sVector3d{tip.m[0][3] + 2 * tip.m[0][1], tip.m[1][3] + 2 * tip.m[1][1], tip.m[2][3] + 2 * tip.m[2][1]};
  };
  auto shown = [&](int loopFrame, const std::string& picture, _sVector3d* crown) {
    plant->m_fFrame = static_cast<float>(loopFrame);
    plant->updateMatrix();
    *crown = crownOf();
    frame(stack, [&] {
      VRBArrangeObject_ctrlPlant();
      plant->ctrlFunc();
      plant->drawFunc();
    });
    return vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + picture);
  };
  auto pixelAt = [&](const std::vector<u8>& pixels, const _sVector3d& point) {
    _sVector3d p;
    TObjBase::getProject(&p, &point, nullptr);
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
    return &pixels[(static_cast<size_t>(std::clamp(y, 0, kHeight - 1)) * kWidth +
                    static_cast<size_t>(std::clamp(x, 0, kWidth - 1))) * 4];
  };
  _sVector3d crown0, crown30;
  const std::vector<u8> first = shown(0, "plant_loop_0.png", &crown0);
  const std::vector<u8> second = shown(30, "plant_loop_30.png", &crown30);
  EXPECT_EQ(plant->m_bInScreen, 1);
  EXPECT_GT(std::fabs(crown30.x - crown0.x), 1.0f) << "the crown leans across";
  EXPECT_TRUE(lit(pixelAt(first, crown0))) << "the crown in frame 0";
  EXPECT_TRUE(lit(pixelAt(second, crown30))) << "the crown in frame 30";
  const float side = crown30.x > crown0.x ? -1.0f : 1.0f;
  const _sVector3d edge = {crown0.x + side * 5.0f, crown0.y, crown0.z + 6.0f};
  EXPECT_TRUE(lit(pixelAt(first, edge))) << "inside the crown's edge in frame 0";
  EXPECT_FALSE(lit(pixelAt(second, edge))) << "past the crown's edge in frame 30";

  VRBArrangeObjectBase::s_iTotalNum = 0;
  tasks.reset();  // the plant unlinks from the grid before it goes
  delete_CollisionManager();
}

}  // namespace

}  // namespace plant_picture_gl_test
