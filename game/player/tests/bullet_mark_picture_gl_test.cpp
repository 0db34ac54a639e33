// A bullet mark drawn under Xvfb in the game's own frame: a gun shot on a
// fixture wall leaves the metal mark (an unlit box of the fixture's
// colour) where it struck, and after delBulletMark of the wall's matrix the
// mark is gone. The frames are kept as pictures for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"
// The bank fixtures before the input layer's headers (through the player's
// neighbours), whose window-system names collide with the engine's.
#include "game/shell/tests/BankFixtures.h"

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/player/BulletMark.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/shell/TaskSystem.h"
#include "testkit/TempDir.h"

namespace bullet_mark_picture_gl_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The window of this test program (the arms' pictures share it).
constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

constexpr ov::_sSerial::_sColor8 kMarkColour = {0, 200, 255, 255};  // blue, green, red, alpha

// The metal mark: one unlit box, 2 across, 0.5 high along the normal.
banktest::Bytes markModel() {
  ov::sdb::SceneBuilder b("bullet_metal");
  auto* material = b.addMaterial("bullet_metal_material", {.lightingModel = 0, .emission = kMarkColour, .shaderDesc = 2});
  ov::sdb::Mesh box = b.addBox("bullet_metal_box", {.size = {2.0f, 0.5f, 2.0f}});
  auto* header = b.addShapeHeader("bullet_metal_shape", {{box, material}});
  b.addBone(b.addSkeleton("bullet_metal"), "root", {.shapeHeader = header});
  return b.bytes();
}

// A wall of iron facing +z, 40 across, under a matrix.
class Wall : public VRBCollisionModelModule {
 public:
  explicit Wall(const _sMatrix34* matrix) : VRBCollisionModelModule(1) {
    vrbColliTools::BlockBuilder b;
    b.group(vrbColliTools::kColourWall);
    b.triangle({-20, -20, 0}, {-20, 20, 0}, {20, 20, 0}).triangle({-20, -20, 0}, {20, 20, 0}, {20, -20, 0});
    m_pObject = vrbColliTools::makeCollisionObject(b.words());
    initObject(m_pObject, 0);
    setMatrixPtr(matrix, 0);
    calc();
  }
  ~Wall() override {
    VRBCollisionGridModule::terminate();
    m_pObject->unlink();
  }
  VRBPal::CollisionObject* m_pObject;
};

class BulletMarkPicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("bullet_mark_picture");
    ov::_sIdManager::initialize();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    m_banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(m_banks->openFileXaf(vrbBankManager::BANK_SYSTEM,
                                     banktest::pack(m_dir, "mark.xaf", {{"mark/bullet_metal.efo", markModel()}}).c_str()));
    g_pBankManager = m_banks.get();
    m_banks->load("mark/", false);
    new_Player();
    new_BulletMarkManager();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      delete_BulletMarkManager();
      delete_CollisionManager();
      m_tasks.reset();
      delete_Player();
      g_pBankManager = nullptr;
      m_banks.reset();
      ov::_sSerial::_sSceneDatabase::killOccupants();
      VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
      m_root.reset();
    }
    PresentationGLSuite::TearDown();
  }

  // The view camera at the eye looking down -z; the game camera (the
  // shots' orientation, the marks' view) takes the same matrices.
  void frame(vrtest::PresentationStack& stack) {
    PresentationGLSuite::frame(stack, [&] {
      acpCameraManager& cameras = stack.cameras();
      acpCamera& view = *cameras.getCamera(acpCameraManager::CAMERA_NORM);
      view.vPosition = m_eye;
      view.vTarget = {m_eye.x, m_eye.y, m_eye.z - 100.0f};
      view.setLookAt();
      view.updateViewFrustum();
      auto& game = *static_cast<acpCameraGame*>(cameras.getCamera(acpCameraManager::CAMERA_GAME));
      game.mtxView = view.mtxView;
      game.m_mtxViewInv = view.m_mtxViewInv;
      game.m_mtxBase = _sMatrix34::unit;
      m_tasks->execute();
    });
  }
  std::vector<u8> picture(const char* name) const {
    return vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + name);
  }
  static const u8* pixel(const std::vector<u8>& frame, std::pair<int, int> at) {
    return &frame[(static_cast<size_t>(at.second) * kWidth + static_cast<size_t>(at.first)) * 4];
  }
  static ::testing::AssertionResult colourAt(const std::vector<u8>& frame, std::pair<int, int> at, const u8* rgb) {
    const int want[3] = {rgb[0], rgb[1], rgb[2]};
    return vrtest::nearColour(pixel(frame, at), at.first, at.second, want);
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  vrtest::TempDir m_dir{"bullet_mark_picture"};
  std::unique_ptr<_acpTaskManager> m_tasks;
  std::unique_ptr<vrbBankManager> m_banks;
  const _sVector3d m_eye{0.0f, 1.5f, 0.0f};
};

TEST_F(BulletMarkPicture, AShotOnAWallLeavesTheMarkWhereItStruckUntilTheWallsMarksGo) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  const _sMatrix34 wallAt = {{{1, 0, 0, 0}, {0, 1, 0, 1.5f}, {0, 0, 1, -30}}};
  Wall wall(&wallAt);
  frame(stack);
  const std::pair<int, int> empty{kWidth / 2, 10};
  const std::vector<u8> before = picture("mark_before.png");
  const std::vector<u8> clear(pixel(before, empty), pixel(before, empty) + 4);

  // Aimed a little right of straight ahead, so the shot meets the wall
  // aslant and leaves a mark.
  gan_v[0][0] = 200.0f;
  gan_v[0][1] = 0.0f;
  gan_v[0][2] = -800.0f;
  col_pos1P = m_eye;
  new tskPlayerShotGun(60.0f, 60, 0.0f, 0, 1);
  frame(stack);
  ASSERT_EQ(g_pBulletMarkManager->m_iDataNum, 1);
  const TBulletMarkManager::CData& mark = *g_pBulletMarkManager->m_pFirst;
  ASSERT_TRUE(mark.m_bModelValid);
  const _sVector3d hit{mark.m_mtxWorld.m[0][3], mark.m_mtxWorld.m[1][3], mark.m_mtxWorld.m[2][3]};
  EXPECT_NEAR(hit.z, -29.9f, 1e-3f);
  EXPECT_NEAR(hit.x, 7.5f, 1e-3f);
  _sVector3d s;
  stack.cameras().getCamera(acpCameraManager::CAMERA_NORM)->getProject(&s, &hit, nullptr);
  const std::pair<int, int> at{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
  ASSERT_TRUE(at.first > kWidth / 2 && at.first < kWidth && at.second > 0 && at.second < kHeight)
      << at.first << "," << at.second;
  frame(stack);  // drawn by the engine in the frame after
  const std::vector<u8> marked = picture("mark_on_wall.png");
  const u8 colour[3] = {kMarkColour.r, kMarkColour.g, kMarkColour.b};
  EXPECT_TRUE(colourAt(marked, at, colour));
  EXPECT_TRUE(colourAt(before, at, clear.data()));

  TBulletMarkManager::delBulletMark(&wallAt);
  frame(stack);
  frame(stack);
  const std::vector<u8> gone = picture("mark_gone.png");
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 0);
  EXPECT_TRUE(colourAt(gone, at, clear.data()));
}

}  // namespace

}  // namespace bullet_mark_picture_gl_test
