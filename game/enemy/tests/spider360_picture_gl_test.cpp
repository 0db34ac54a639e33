// Two 360-degree spiders of kind 14 under Xvfb in the game's own frame, on
// their models from the data set the build writes, standing on land ahead
// of the camera: the near one (150 units) drawn whole, the far one (300
// units, beyond the eye distance) as its eyes alone. Where the near body
// projects its colours show; at the far one's eyes their yellow shows and
// its body's colours nowhere near. The frame is kept as a picture for a
// person to look at.
#include <gtest/gtest.h>

#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpider360.h"
// Then the suite: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/shell/BankManager.h"
#include "game/shell/TaskSystem.h"

namespace spider360_picture_gl_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

constexpr int kFrames = 20;
// The data set's colours (RRGGBB): the body, the head, the eyes.
constexpr unsigned kBody = 0xA07038, kHead = 0xD0A068, kEyes = 0xFFF040;

class Spider360Picture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("spider360_picture");
    ov::_sIdManager::initialize();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    m_banks = std::make_unique<vrbBankManager>();
    const std::string path = std::string(VR_DATA_DIR) + "/data/bank_stage1.xaf";
    ASSERT_TRUE(m_banks->openFileXaf(vrbBankManager::BANK_STAGE1, path.c_str())) << path;
    g_pBankManager = m_banks.get();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      g_pBankManager = nullptr;
      m_banks.reset();
      ov::_sSerial::_sSceneDatabase::killOccupants();
      ixo::AnimDatabase::terminate();
      m_tasks.reset();
      m_root.reset();
    }
    PresentationGLSuite::TearDown();
  }
  static bool near(const std::vector<u8>& frame, int x, int y, unsigned rgb) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return false;
    const u8* p = &frame[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    const int c[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                      static_cast<int>(rgb & 0xFF)};
    for (int i = 0; i < 3; ++i) {
      if (std::abs(p[i] - c[i]) > 3) return false;
    }
    return true;
  }
  // Pixels of the colour within r of (x, y).
  static int around(const std::vector<u8>& frame, int x, int y, int r, unsigned rgb) {
    int n = 0;
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) n += near(frame, x + dx, y + dy, rgb) ? 1 : 0;
    }
    return n;
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  std::unique_ptr<_acpTaskManager> m_tasks;
  std::unique_ptr<vrbBankManager> m_banks;
};

TEST_F(Spider360Picture, TheNearSpiderWholeTheFarOneAsItsEyes) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  m_banks->load("/model/enemy/", false);
  const auto look = [&] {
    acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
    view.vPosition = {0, 12, 0};
    view.vTarget = {0, 8, -100};
    view.setLookAt();
    view.updateViewFrustum();
    acpCamera& game = *stack.cameras().getCamera(acpCameraManager::CAMERA_GAME);
    game.vPosition = view.vPosition;
    game.vTarget = view.vTarget;
    game.mtxView = view.mtxView;
    game.m_mtxViewInv = view.m_mtxViewInv;
    game.m_iActive = 1;
  };
  look();
  new_EnemyManager();
  VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
  new_CollisionManager();
  VRBPal::CollisionDivObject* division = vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                                             .plane(vrbColliTools::kColourGround, 0, -900, -900, 900, 900)
                                             .build();
  auto land = std::make_unique<VRBCollisionLandModule>(division, "course");

  TEnemySpiderBase::s_bInitAtOnce = true;
  auto* nearSpider = static_cast<TEnemySpider360*>(new_Spider360(_sVector3d{-12, 0, -150}, nullptr));
  auto* farSpider = static_cast<TEnemySpider360*>(new_Spider360(_sVector3d{12, 0, -300}, nullptr));
  TEnemySpiderBase::s_bInitAtOnce = false;
  // Standing where they are put: no walk, no approach.
  for (TEnemySpider360* s : {nearSpider, farSpider}) s->m_listCommand = {{3, _sVector3d::zero}};

  for (int n = 0; n < kFrames; ++n) {
    frame(stack, [&] {
      look();
      m_tasks->execute();
    });
  }
  const std::vector<u8> shown =
      vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/spider360_near_far.png");

  const acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  const auto projected = [&](const _sVector3d& at, int* x, int* y) {
    _sVector3d p;
    view.getProject(&p, &at, nullptr);
    *x = static_cast<int>(std::lround(p.x));
    *y = static_cast<int>(std::lround(p.y));
    return p.z > 0;
  };
  ASSERT_FALSE(nearSpider->drewEyes());
  ASSERT_TRUE(farSpider->drewEyes());
  int x = 0, y = 0;
  ASSERT_TRUE(projected(nearSpider->getCenterPos(), &x, &y));
  EXPECT_GT(around(shown, x, y, 6, kBody) + around(shown, x, y, 6, kHead), 0) << "the near body at " << x << "," << y;
  EXPECT_EQ(around(shown, x, y, 12, kEyes), 0) << "no eyes drawn on the near spider";
  // The far spider: the eyes on its chest, none of its body.
  const _sMatrix34* chest = farSpider->m_Modules.m_SOModule.getNodeWorldMatrix("j_chest");
  ASSERT_NE(chest, nullptr);
  ASSERT_TRUE(projected({chest->m[0][3], chest->m[1][3], chest->m[2][3]}, &x, &y));
  EXPECT_GT(around(shown, x, y, 4, kEyes), 0) << "the far eyes at " << x << "," << y;
  EXPECT_EQ(around(shown, x, y, 8, kBody) + around(shown, x, y, 8, kHead), 0) << "no far body";

  land.reset();
  division->unlink();
  delete_CollisionManager();
  delete_EnemyManager();
  m_tasks->execute();
}

}  // namespace

}  // namespace spider360_picture_gl_test
