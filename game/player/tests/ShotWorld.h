// A play's world for the shots and the bullet marks: the presentation
// objects (camera manager, the 3D world scene manager), the game task
// system with the collision managers, the enemy manager and the
// bullet-mark manager in it, the players (their manager's list of live
// shots), the layout table, a bank of mark models (metal and wood; the rock
// model is missing) and of the muzzle-flash layouts and the grass hit, the
// fixture ground (a land module: level GRASS ground at y = 0 over x and z
// from -400 to 400) and bodies to shoot at: polygon walls and spheres under
// matrices the test owns and moves.
//
// frame() is one pass of the game task manager (calc, then draw) in a new
// engine frame (the frame counter counts first); the
// camera is the game camera (slot 2), whose view and orientation the test
// sets.
//
// The bank manager's header comes before the input layer's, whose window
// system names collide with the engine's.
#pragma once

#include "game/shell/tests/BankFixtures.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/BulletMark.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "game/screens/GameParam.h"
#include "game/shell/util/StandInLog.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/TaskSystem.h"

namespace shottest {

using V3 = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;

inline M34 at(f32 x, f32 y, f32 z) { return M34{{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}}}; }

// A polygon body of one block under a matrix the test owns; its entries
// tell the marks notice when the body goes.
class Wall : public VRBCollisionModelModule {
 public:
  Wall(const std::vector<s32>& block, const M34* matrix) : VRBCollisionModelModule(1) {
    m_pObject = vrbColliTools::makeCollisionObject(block);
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

// A square of the colour at z = 0 in its own space, facing +z, 40 across.
inline std::vector<s32> wallBlock(u32 colour) {
  vrbColliTools::BlockBuilder b;
  b.group(colour);
  b.triangle({-20, -20, 0}, {-20, 20, 0}, {20, 20, 0}).triangle({-20, -20, 0}, {20, 20, 0}, {20, -20, 0});
  return b.words();
}

// A sphere body of a type word around a matrix the test owns.
class Sphere : public VRBCollisionNoModelModule {
 public:
  Sphere(f32 radius, s32 type, const M34* matrix) {
    init({radius, type});
    initMatrixPtr(matrix, 0);
    calc();
  }
};

class ShotWorld : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override {
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->main.m_pSceneManager8 = stack->layer(8);
    ov::_sIdManager::initialize();
    tasks = std::make_unique<_acpTaskManager>();
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    std::map<std::string, banktest::Bytes> files = {
        {"mark/bullet_metal.efo", banktest::sceneBytes("bullet_metal")},
        {"mark/bullet_wood.efo", banktest::sceneBytes("bullet_wood")},
    };
    for (const char* flash :
         {"mark/ny_machinegun00", "mark/ny_machinegun01", "mark/ny_slingshot00", "mark/mn_hit_grass01"}) {
      banktest::addLayout(files, flash);
    }
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "mark.xaf", files).c_str()));
    g_pBankManager = banks.get();
    banks->load("mark/", false);
    vrbColliTools::DivisionBuilder ground(-400.0f, -400.0f, 100.0f, 100.0f, 8, 8);
    for (int z = 0; z < 8; ++z) {
      for (int x = 0; x < 8; ++x) {
        const f32 x0 = -400.0f + 100.0f * static_cast<f32>(x), z0 = -400.0f + 100.0f * static_cast<f32>(z);
        ground.plane(vrbColliTools::kColourGround, 0.0f, x0, z0, x0 + 100.0f, z0 + 100.0f);
      }
    }
    VRBPal::CollisionDivObject* division = ground.build();
    land = std::make_unique<VRBCollisionLandModule>(division, "ground");
    division->unlink();  // the module holds its own reference
    land->setMatrixPtr(&M34::unit, 0);
    new_EnemyManager();
    new_BulletMarkManager();
    new_Player();
    g_pFenwirth = new vrbFenwirth();
    g_standInLog.clear();
    g_PlayerShotCounter = 0;
    g_GameParam = _cGameParam();
    ov::_sSystem::ulWindowSizeX = 1360;
    ov::_sSystem::ulWindowSizeY = 768;
    look(M34::unit);
  }
  void TearDown() override {
    delete_BulletMarkManager();
    delete_EnemyManager();
    land.reset();
    delete_CollisionManager();
    tasks.reset();  // the shots still flying leave the players' list
    delete_Player();
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    g_pBankManager = nullptr;
    banks.reset();
    delete VudFenwirthSystem::_pInstance;
    VudFenwirthSystem::_pInstance = nullptr;
    QvContainer::DeleteAll();
    stack.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    g_standInLog.clear();
  }

  acpCameraGame& camera() {
    return *static_cast<acpCameraGame*>(stack->cameras().getCamera(acpCameraManager::CAMERA_GAME));
  }
  // The game camera's view matrix (world to view) and, for the shots, its
  // orientation (the rotation of the view's inverse).
  void look(const M34& view) {
    camera().mtxView = view;
    camera().m_mtxViewInv.setInverse34(view);
    camera().m_mtxBase = camera().m_mtxViewInv;
    camera().m_mtxBase.m[0][3] = camera().m_mtxBase.m[1][3] = camera().m_mtxBase.m[2][3] = 0.0f;
  }
  // One pass of the game tasks: calc, then draw. The marks whose models
  // the draw queued are kept in `drawn`; the queue is then dropped as the
  // engine's draw phase would.
  // The slots of the running hit effects on the fixture ground (grass).
  static std::vector<int> grassHits() {
    std::vector<int> slots;
    const int data = g_pFenwirth->getDataNo("mn_hit_grass01.fnr", 2);
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[i];
      if (data >= 0 && s.iState == vrbFenwirth::STATE_RUNNING && s.iDataNo == data) slots.push_back(i);
    }
    return slots;
  }
  void frame() {
    ++ov::_sSystem::ulCount;
    tasks->execute();
    drawn.clear();
    for (TBulletMarkManager::CData* d = g_pBulletMarkManager != nullptr ? g_pBulletMarkManager->m_pFirst : nullptr;
         d != nullptr; d = d->m_pNext) {
      if ((d->m_Model.ulFlags & ov::_sModel::FLAG_QUEUED) != 0) drawn.push_back(d);
      d->m_Model.ulFlags &= ~ov::_sModel::FLAG_QUEUED;
    }
    stack->drawn();
  }
  // A segment query over the world with every type; its type word.
  static int shoot(const V3& start, const V3& end) {
    VRBCollisionCheckModule check;
    return check.getCollisionL(end, start);
  }

  vrtest::TempDir dir{"shots"};
  std::unique_ptr<vrtest::PresentationStack> stack;
  std::unique_ptr<_acpTaskManager> tasks;
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<VRBCollisionLandModule> land;
  std::vector<TBulletMarkManager::CData*> drawn;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

// The marks of the manager, newest first.
inline std::vector<TBulletMarkManager::CData*> marks() {
  std::vector<TBulletMarkManager::CData*> out;
  if (g_pBulletMarkManager == nullptr) return out;
  for (TBulletMarkManager::CData* d = g_pBulletMarkManager->m_pFirst; d != nullptr; d = d->m_pNext) out.push_back(d);
  return out;
}

}  // namespace shottest
