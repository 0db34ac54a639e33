// Twelve spores drawn under Xvfb: white boxes tinted with the four tints,
// added at 0.8 transparency onto the black clear colour. Each spore's
// centre shows its tint at 0.8 and the space between them the clear colour.
// The frame is kept as a picture for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/object/ObjSpore.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/tests/BankFixtures.h"

namespace spore_picture_gl_test {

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

class SporePicture : public vrtest::PresentationGLSuite {};

TEST_F(SporePicture, TwelveSporesShowTheirTintsAddedAtEightTenths) {
  ov::sdb::SceneBuilder b("mn_houshi_model");
  auto* white =
      b.addMaterial("white", {.fillType = 2, .cullMode = 2, .emission = {255, 255, 255, 255}, .shaderDesc = 0x2});
  b.addShapeHeader("spore", {{b.addBox("sporeMesh", {.format = "P", .size = {1.0f, 1.0f, 1.0f}}), white}});
  banktest::MountedBank bank("spores");
  bank.add("system/model/mn_houshi_model.efo", b.bytes());
  ASSERT_TRUE(bank.open());

  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  // The game camera and the camera the layers draw with, posed alike.
  for (int slot : {acpCameraManager::CAMERA_NORM, acpCameraManager::CAMERA_GAME}) {
    acpCamera* camera = stack.cameras().getCamera(slot);
    camera->vPosition = {0, 0, 0};
    camera->vTarget = {0, 0, -100};
    camera->vUp = {0, 1, 0};
    camera->setPerspective(3.14159265f / 2, static_cast<float>(kWidth) / kHeight, 1, 1001);
    camera->setLookAt();
  }
  stack.cameras().m_iCurrentIndex = acpCameraManager::CAMERA_GAME;

  ov::_sIdManager::initialize();
  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);

  const int tints[4][3] = {{255, 255, 255}, {255, 200, 128}, {200, 255, 128}, {255, 255, 0}};
  std::vector<TObjSpore*> spores;
  for (int i = 0; i < 12; ++i) {
    auto* s = new TObjSpore(TObjSpore::kModel);
    const float x = -66.0f + 12.0f * static_cast<float>(i);
    s->m_core.m_matWorld.m[0][3] = x;
    s->m_core.m_matWorld.m[1][3] = (i % 2 == 0) ? 6.0f : -6.0f;
    s->m_core.m_matWorld.m[2][3] = -50.0f;
    s->m_core.m_vGravity = {0, 0, 0};
    s->m_core.setCollisionMode(1);
    s->m_iAiMode = s->m_iAiModeOld = TObjSpore::AIMODE_REST;  // still, at its own scale
    s->m_fPeriod = 1000.0f;
    s->m_fAliveTime = 1000.0f;
    s->m_fScale = 4.0f;
    s->m_iColorR = tints[i % 4][0];
    s->m_iColorG = tints[i % 4][1];
    s->m_iColorB = tints[i % 4][2];
    spores.push_back(s);
  }
  for (int i = 0; i < 70; ++i) {
    stack.frame();
    tasks->execute();
    stack.drawn();
  }
  frame(stack, [&] { tasks->execute(); });
  const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/spores.png");
  auto probe = [&](const _sVector3d& at, const int rgb[3], const char* what) {
    _sVector3d s;
    TObjBase::getProject(&s, &at, nullptr);  // the game camera into the main view
    const int x = static_cast<int>(std::lround(s.x)), y = static_cast<int>(std::lround(s.y));
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
    EXPECT_TRUE(vrtest::nearColour(&shown[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4], x, y, rgb))
        << what;
  };
  const int clear[3] = {0, 0, 0};
  for (size_t i = 0; i < spores.size(); ++i) {
    const _sMatrix34& w = spores[i]->m_core.m_matWorld;
    const int* tint = tints[i % 4];
    // 0.8 transparency: the filter's alpha is 204 of 255.
    const int added[3] = {tint[0] * 204 / 255, tint[1] * 204 / 255, tint[2] * 204 / 255};
    probe({w.m[0][3], w.m[1][3], w.m[2][3]}, added, "spore centre");
    probe({w.m[0][3], -w.m[1][3], w.m[2][3]}, clear, "in the other row");
  }
  TObjBase::s_bTerminateAll = true;
  tasks->execute();
  TObjBase::s_bTerminateAll = false;
  tasks.reset();
}

}  // namespace

}  // namespace spore_picture_gl_test
