// The species in view under Xvfb in the game's own frame, on their models
// from the data set the build writes: a dango wave crawling on a ground, a
// flight of dragonflies, a shoal of leaping small fish over a pond and a
// horsefly swarm, all made through the enemy manager as the set-up makes
// them, their tasks stepped and drawn a few dozen frames. Where a dango, a
// dragonfly, a fish or a horsefly projects, its species' colour shows (the
// horseflies drawn from the swarm's instanced batch, which the swarm fills
// anew each frame while the engine draws the one it submitted). The frame
// is kept as a picture for a person to look at.
#include <gtest/gtest.h>

// The species' headers first: the window system's headers, which the
// suite brings, define names they use.
#include "game/enemy/ai/EnemyAiFactories.h"
#include "game/enemy/ai/EnemyFishMicro.h"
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

namespace species_picture_gl_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
// The software renderer draws on the test's own thread: the dynamic TLS of
// its worker threads trips the leak checker's thread scan at exit.
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

constexpr int kFrames = 40;

// A species in view: its kind and the colours its model shows (RRGGBB).
struct SpeciesColours {
  const char* name;
  int kind;
  std::vector<unsigned> colours;
};

class SpeciesPicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("species_picture");
    ov::_sIdManager::initialize();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    m_banks = std::make_unique<vrbBankManager>();
    const std::pair<int, const char*> banks[] = {{vrbBankManager::BANK_COMMON, "bank_common.xaf"},
                                                 {vrbBankManager::BANK_STAGE1, "bank_stage1.xaf"},
                                                 {vrbBankManager::BANK_STAGE3, "bank_stage3.xaf"}};
    for (const auto& [bank, archive] : banks) {
      const std::string path = std::string(VR_DATA_DIR) + "/data/" + archive;
      ASSERT_TRUE(m_banks->openFileXaf(bank, path.c_str())) << path;
    }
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
  static const u8* pixel(const std::vector<u8>& frame, int x, int y) {
    return &frame[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
  }
  static bool near(const u8* p, unsigned rgb) {
    const int c[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                      static_cast<int>(rgb & 0xFF)};
    for (int i = 0; i < 3; ++i) {
      if (std::abs(p[i] - c[i]) > 3) return false;
    }
    return true;
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  std::unique_ptr<_acpTaskManager> m_tasks;
  std::unique_ptr<vrbBankManager> m_banks;
};

TEST_F(SpeciesPicture, DangosDragonfliesLeapingFishAndHorsefliesShowWhereTheyStand) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  // The models once the shader frame is up: their render states take its
  // shaders as they load.
  m_banks->load("/model/enemy/", false);
  // The view and the game camera at the eye, looking down -z.
  const auto look = [&] {
    acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
    view.vPosition = {0, 10, 0};
    view.vTarget = {0, 10, -100};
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
                                             .plane(vrbColliTools::kColourGround, -5, -900, -900, 0, 900)
                                             .plane(vrbColliTools::kColourWater, 0, 0, -900, 900, 900)
                                             .build();
  auto land = std::make_unique<VRBCollisionLandModule>(division, "course");

  // Dangos on the ground to the left (their offset turned by a half turn
  // about y), dragonflies ahead, a shoal that only leaps on the pond to the
  // right, horseflies above.
  TEnemyDango::s_eVarietyCreate = 0;
  for (int i = 0; i < 3; ++i) {
    TEnemyDango::s_vCreateOffset = {12.0f + 6.0f * static_cast<float>(i), 0, 45};
    gEnemyManager_createEnemy(1, _sMatrix34::unit, nullptr);
  }
  TEnemyDragonfly::s_eVarietyCreate = 0;
  TEnemyDragonfly::s_vCreateCameraOffsetPos = {0, 4, -25};
  for (int i = 0; i < 3; ++i) gEnemyManager_createEnemy(3, _sVector3d{0, 14, -25}, nullptr);
  TEnemyFishMicro::s_eVarietyCreate = 3;
  TEnemyFishMicro::s_vCreateCameraOffsetPos = {10, -10, -30};
  TEnemyFishMicro::s_fApperDepth = -30;
  TEnemyFishMicro::s_iPrvokeNum = 2;
  for (int i = 0; i < 8; ++i) gEnemyManager_createEnemy(4, _sVector3d{10, 0, -30}, nullptr);
  for (int i = 0; i < 12; ++i) gEnemyManager_createEnemy(8, _sVector3d{-4, 22, -40}, nullptr);

  for (int n = 0; n < kFrames; ++n) {
    frame(stack, [&] {
      look();
      m_tasks->execute();
    });
  }
  const std::vector<u8> shown =
      vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/species_in_view.png");

  const SpeciesColours species[] = {
      {"dango", 1, {0x6A4A30}},
      {"dragonfly", 3, {0x40A050}},
      {"small fish", 4, {0xB8C8D0, 0xC03028, 0xE0C8C8}},
      {"horsefly", 8, {0x586850, 0x8C9880}},
  };
  const acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  for (const SpeciesColours& s : species) {
    SCOPED_TRACE(s.name);
    int inView = 0, shownAt = 0;
    for (const VRBEnemyBase* enemy : *gEnemyManager_getEnemyBasePtr()) {
      if (enemy->getKind() != s.kind) continue;
      const _sVector3d at = enemy->getCenterPos();
      _sVector3d p;
      view.getProject(&p, &at, nullptr);
      const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
      if (x < 0 || x >= kWidth || y < 0 || y >= kHeight || p.z <= 0) continue;
      ++inView;
      bool hit = false;
      for (unsigned colour : s.colours) hit = hit || near(pixel(shown, x, y), colour);
      shownAt += hit ? 1 : 0;
    }
    EXPECT_GT(inView, 0);
    EXPECT_GT(shownAt, 0) << inView << " in view";
  }


  land.reset();
  division->unlink();
  delete_CollisionManager();
  delete_EnemyManager();
  m_tasks->execute();
}

}  // namespace

}  // namespace species_picture_gl_test
