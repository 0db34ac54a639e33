// The players' arm and weapon models drawn under Xvfb in the game's own
// frame: player 1's rising from the bottom edge in the left of the view,
// player 2's in the right, in the fixture's colours (unlit, the engine's flat
// shader); after
// OffSight and the sinking they are gone, and with the draw switch off
// nothing of them is drawn. The frames are kept as pictures for a person to
// look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"
// The bank fixtures before the input layer's headers (through the player's
// neighbours), whose window-system names collide with the engine's.
#include "game/shell/tests/BankFixtures.h"

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/SceneObject.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/player/UdeAnimMod.h"
#include "game/player/Vehicle.h"
#include "game/player/tests/ArmFiles.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/shell/GameLoop.h"
#include "game/shell/TaskSystem.h"
#include "testkit/TempDir.h"

namespace arms_picture_gl_test {

namespace {

using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
// The software renderer draws on the test's own thread: the dynamic TLS of
// its worker threads trips the leak checker's thread scan at exit.
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

// Frames of the raise and of the sinking after OffSight.
constexpr int kRaiseFrames = 20;

class ArmsPicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("arms_picture");
    ov::_sIdManager::initialize();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    g_pFenwirth = new vrbFenwirth();
    m_loop.m_iStage = 1;
    pGameLoop = &m_loop;
    m_scene.m_iState = vrbFNScene::kStateIdle;
    g_pFNScene = &m_scene;
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    m_banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(m_banks->openFileXaf(vrbBankManager::BANK_SYSTEM,
                                     banktest::pack(m_dir, "arms.xaf", armtest::armFiles({})).c_str()));
    g_pBankManager = m_banks.get();
    g_pVehicle = &m_vehicle;
    g_bUdeDraw = true;
    new_Player();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      delete_Player();
      g_bUdeDraw = true;
      g_pVehicle = nullptr;
      g_pBankManager = nullptr;
      m_banks.reset();
      ov::_sSerial::_sSceneDatabase::killOccupants();
      ixo::AnimDatabase::terminate();
      g_pFNScene = nullptr;
      pGameLoop = nullptr;
      delete g_pFenwirth;
      g_pFenwirth = nullptr;
      m_tasks.reset();
      m_root.reset();
    }
    PresentationGLSuite::TearDown();
  }

  // The view camera at the vehicle's eye looking down -z; the game camera
  // the arms are placed by takes the same matrices.
  void look(vrtest::PresentationStack& stack) {
    acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
    view.vPosition = m_eye;
    view.vTarget = {m_eye.x, m_eye.y, m_eye.z - 100.0f};
    view.setLookAt();
    view.updateViewFrustum();
    m_vehicle.m_vEyePos = m_eye;
  }
  // One game frame: both players place and add their arms (the aim
  // straight ahead) as their draw step does, and the raise counts down as
  // their step counts it.
  void frame(vrtest::PresentationStack& stack) {
    PresentationGLSuite::frame(stack, [&] {
      acpCameraManager& cameras = stack.cameras();
      const acpCamera& view = *cameras.getCamera(acpCameraManager::CAMERA_NORM);
      acpCamera& game = *cameras.getCamera(acpCameraManager::CAMERA_GAME);
      game.mtxView = view.mtxView;
      game.m_mtxViewInv = view.m_mtxViewInv;
      game.vPosition = view.vPosition;
      for (acpPlayer** slot : PlayerAddr) {
        acpPlayer& p = **slot;
        gan_v[p.index][0] = gan_v[p.index][1] = 0.0f;
        gan_v[p.index][2] = -800.0f;
        p.gunPut = 0;  // as the player's draw step starts
        p.put_sight();
        if (p.raiseCount > 0) --p.raiseCount;
      }
    });
  }
  std::vector<u8> picture(const char* name) const {
    return vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + name);
  }
  // Where the player's left arm stands in the window, origin top left.
  static std::pair<int, int> armOnScreen(const acpCamera& camera, const acpPlayer& p) {
    const ov::_sSerial::_sMatrix34& m = p.udeMods[acpUdeAnimMod::KIND_LEFT].sceneObject->_pTreeArray[0]->mtxBase;
    const _sVector3d at{m.m[0][3], m.m[1][3], m.m[2][3]};
    _sVector3d s;
    camera.getProject(&s, &at, nullptr);
    return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
  }
  static const u8* pixel(const std::vector<u8>& frame, std::pair<int, int> at) {
    return &frame[(static_cast<size_t>(at.second) * kWidth + static_cast<size_t>(at.first)) * 4];
  }
  // The arm, gun and weapon boxes: any of the fixture's three colours.
  static bool armColour(const u8* p) {
    for (const char* model : {"si_arm_r_l.efo", "si_arm_r_r.efo", "ny_fal_game.efo"}) {
      const ov::_sSerial::_sColor8 c = armtest::colourOf(model);
      if (std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2) return true;
    }
    return false;
  }
  // The arm-coloured pixels of the lower half of the window between columns
  // x0 and x1 (every second one each way).
  static int armPixels(const std::vector<u8>& frame, int x0, int x1) {
    int n = 0;
    for (int y = kHeight / 2; y < kHeight; y += 2) {
      for (int x = x0; x < x1; x += 2) n += armColour(pixel(frame, {x, y}));
    }
    return n;
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  vrtest::TempDir m_dir{"arms_picture"};
  std::unique_ptr<_acpTaskManager> m_tasks;
  std::unique_ptr<vrbBankManager> m_banks;
  usrGameLoop m_loop;
  vrbFNScene m_scene;
  acpVehicle m_vehicle;
  const _sVector3d m_eye{0.0f, 1.5f, 0.0f};
};

TEST_F(ArmsPicture, EachPlayersArmsStandOnItsSideAndGoAfterOffSight) {
  vrtest::PresentationStack stack;
  // Layer 2 keeps the window: nothing composes the layers into it here.
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  look(stack);
  for (acpPlayer** slot : PlayerAddr) {
    (*slot)->initStage();
    (*slot)->OnSight();
  }
  for (int f = 0; f < kRaiseFrames; ++f) frame(stack);
  frame(stack);
  const acpCamera& camera = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  const std::vector<u8> raised = picture("arms_raised.png");
  const std::pair<int, int> left = armOnScreen(camera, *g_pPlayer1), right = armOnScreen(camera, *g_pPlayer2);
  // The view is the whole window. Each left wrist stands on its player's
  // side, at or a little below the bottom edge (the wide view is as high as
  // the design frame the arms are placed for), and the arms rise from there.
  EXPECT_TRUE(left.first > 0 && left.first < kWidth / 2 && left.second > kHeight * 3 / 4 &&
              left.second < kHeight * 5 / 4)
      << left.first << "," << left.second;
  EXPECT_TRUE(right.first > kWidth / 2 && right.first < kWidth && right.second > kHeight * 3 / 4 &&
              right.second < kHeight * 5 / 4)
      << right.first << "," << right.second;
  EXPECT_GT(armPixels(raised, 0, kWidth / 2), 2000);
  EXPECT_GT(armPixels(raised, kWidth / 2, kWidth), 2000);
  // Nothing of them at the top middle of the view.
  EXPECT_FALSE(armColour(pixel(raised, {kWidth / 2, 10})));

  // OffSight: 20 frames of sinking, then nothing of the arms.
  for (acpPlayer** slot : PlayerAddr) (*slot)->OffSight();
  for (int f = 0; f <= kRaiseFrames; ++f) frame(stack);
  const std::vector<u8> gone = picture("arms_gone.png");
  EXPECT_EQ(armPixels(gone, 0, kWidth), 0);
  EXPECT_FALSE(g_pPlayer1->getGunPut());
  EXPECT_FALSE(g_pPlayer2->getGunPut());
}

TEST_F(ArmsPicture, WithoutTheDrawSwitchNothingOfTheArmsIsDrawn) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  look(stack);
  for (acpPlayer** slot : PlayerAddr) {
    (*slot)->initStage();
    (*slot)->OnSight();
    (*slot)->raiseCount = 0;
  }
  frame(stack);
  const std::vector<u8> drawn = picture("arms_drawn.png");
  ASSERT_GT(armPixels(drawn, 0, kWidth / 2), 2000);
  ASSERT_GT(armPixels(drawn, kWidth / 2, kWidth), 2000);

  g_bUdeDraw = false;
  frame(stack);
  const std::vector<u8> off = picture("arms_undrawn.png");
  EXPECT_EQ(armPixels(off, 0, kWidth), 0);
}

}  // namespace

}  // namespace arms_picture_gl_test
