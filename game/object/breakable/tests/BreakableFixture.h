// The ground of the breakable pieces' tests: the stage manager's fixture
// stage with an enemy arrangement whose control model holds the pieces'
// bones, a game task manager, the collision manager, a bank of the pieces'
// models (the stalactite's four shapes, the signboard set's six) and
// collision files (squares made by the collision data writer), the enemy
// manager for the crashes' damage (nobody joined: the shared life takes
// it), the score manager with two players, the bullet-mark manager, the
// layout table and the audio request log. The game camera of the game's
// 2048 x 768 window looks down -z; shots are segments from it with the
// players' check flags. Header only.
#pragma once

#include "game/enemy/tests/ArrangeFixture.h"
// (the stage-data writer before the bank fixtures' window headers)
#include "game/shell/tests/BankFixtures.h"
#include "game/enemy/tests/SpeciesModels.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionData.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/object/breakable/OsoKanban.h"
#include "game/object/breakable/OsoManager.h"
#include "game/object/breakable/OsoShounyu.h"
#include "game/player/BulletMark.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/ScoreManager.h"

namespace breakabletest {

using V3 = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;

inline M34 at(float x, float y, float z) { return arrangetest::placedAt(x, y, z); }

// A wall rectangle across x and y at depth z of its own space, hx and hy
// each way around (cx, cy).
inline std::vector<s32> rectangle(float cx, float cy, float z, float hx, float hy) {
  vrbColliTools::BlockBuilder b;
  b.group(vrbColliTools::kColourWall);
  b.triangle({cx - hx, cy - hy, z}, {cx - hx, cy + hy, z}, {cx + hx, cy + hy, z})
      .triangle({cx - hx, cy - hy, z}, {cx + hx, cy + hy, z}, {cx + hx, cy - hy, z});
  return b.words();
}

inline banktest::Bytes collisionBytes(const vrtest::TempDir& dir, const std::vector<s32>& block,
                                      const std::string& name) {
  return enemytest::collisionFileBytes(vrbColliTools::makeCollisionObject(block), dir.file(name));
}

// The signboard set's bones in area a: parts a, b, c and d 10 apart at
// height 20 and depth -200, the gates at depth -150.
inline std::vector<vrbStageTools::ControlBone> kanbanBones(bool withPartB = true) {
  std::vector<vrbStageTools::ControlBone> bones = {
      {"partsT_a__esp__parts03b__esp__mon01a", at(-20, 20, -200)},
      {"partsT_a__esp__parts03b__esp__mon01c", at(20, 20, -200)},
      {"partsT_a__esp__parts03b__esp__mon01d", at(0, 30, -200)},
      {"partsT_a__esp__parts03b__esp__mon02a", at(-30, 0, -150)},
      {"partsT_a__esp__parts03b__esp__mon02b", at(30, 0, -150)}};
  if (withPartB) bones.push_back({"partsT_a__esp__parts03b__esp__mon01b", at(0, 20, -200)});
  return bones;
}

class BreakableSuite : public stagetest::StageSuite {
 protected:
  static constexpr float kPi = 3.14159265f;

  void SetUp() override {
    // The game's window, before the presentation objects take its size.
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    StageSuite::SetUp();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    TEnemyArrange::s_iStageNo = -1;
    TEnemyArrange::s_bChangeInit = false;
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    openPieces();
    new_EnemyManager();
    g_pEnemyManager->m_iDamageWindow = TEnemyManager::kImmunityFrames;
    new_BulletMarkManager();
    g_pFenwirth = new vrbFenwirth();
    saved[0] = g_pPlayer1;
    saved[1] = g_pPlayer2;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    g_pScoreManager = &scores;
    acpPlayer::s_bNoPlayer = true;
    acpPlayer::s_fLife = 100;
    camera({0, 15, 0});
  }
  void TearDown() override {
    delete tasks;  // the pieces, the manager and the arrangement end with it
    tasks = nullptr;
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    delete_BulletMarkManager();
    delete_EnemyManager();
    delete_CollisionManager();
    g_pScoreManager = nullptr;
    g_pPlayer1 = saved[0];
    g_pPlayer2 = saved[1];
    acpPlayer::s_bNoPlayer = false;
    TEnemyArrange::s_iStageNo = -1;
    TEnemyArrange::s_bChangeInit = false;
    ov::_sSystem::ulWindowSizeX = windowX;
    ov::_sSystem::ulWindowSizeY = windowY;
    StageSuite::TearDown();  // the banks' layouts go before the layout runtime
    delete VudFenwirthSystem::_pInstance;
    VudFenwirthSystem::_pInstance = nullptr;
    QvContainer::DeleteAll();
  }

  // The pieces' files as a bank of their own beside the stage's.
  void openPieces() {
    std::map<std::string, banktest::Bytes> files;
    files["pieces/parts02c_nyuseki.efo"] =
        banktest::sceneBytes("parts02c_nyuseki", {"dainyu", "dainyu_broken", "shounyu", "shounyu_broken"});
    files["pieces/ye_5st_kanban.efo"] =
        banktest::sceneBytes("ye_5st_kanban", {"gate_a", "gate_b", "kanban_a", "kanban_b", "kanban_c", "kanban_d"});
    // The bodies stand in front of the sights' spheres and stop the shots
    // they take. A stalactite's: a low wide bar 15 in front of its sight
    // point (35 below the matrix), 80 across and 6 high, so that shots
    // pass above it to the sphere or hit it far outside the sight's circle.
    for (const char* name : {"col_colli_shounyu.pvo", "col_colli_dainyu.pvo"}) {
      files[std::string("pieces/") + name] = collisionBytes(dir, rectangle(0, -35, 15, 40, 3), name);
    }
    // A signboard's: 8 across, 10 in front of its sight point.
    for (const char* name : {"col_colli_kanban_a.pvo", "col_colli_kanban_b.pvo", "col_colli_kanban_c.pvo"}) {
      files[std::string("pieces/") + name] = collisionBytes(dir, rectangle(0, 0, 10, 4, 4), name);
    }
    // The falls' effects and the stalactites' set piece.
    for (const TOsoKanban::Part& part : TOsoKanban::kParts) {
      const std::string effect = part.effect;
      banktest::addLayout(files, "pieces/" + effect.substr(0, effect.size() - 4));
    }
    banktest::addLayout(files, "pieces/mn_broken_syounyuu02");
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_TEST, banktest::pack(dir, "pieces.xaf", files).c_str()));
    banks->load("pieces/", false);
  }
  // Stage 3 from its first area with these points in its control model.
  void arrange(const std::vector<vrbStageTools::ControlBone>& bones) {
    std::string error;
    const std::string archive = dir.file("bank_arrange.xaf");
    ASSERT_TRUE(arrangetest::arrangeFiles(bones).pack(dir.file("arrange"), archive, &error)) << error;
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_ARRANGE, archive.c_str()));
    stage->init(3, 0);
    new_VRBEnemyArrange();
    ASSERT_NE(g_pEnemyArrange, nullptr);
    g_pEnemyArrange->calc();
  }
  // The game camera at `eye` looking down -z, tan(fov / 2) = 1, aspect 4 / 3.
  void camera(const V3& eye) {
    // Posed after the camera manager's step, which would have the game
    // camera follow the fixture's vehicle.
    acpCamera* c = stack->cameras().getCamera(acpCameraManager::CAMERA_GAME);
    c->m_iActive = 1;
    stack->cameras().exec();
    c->vPosition = eye;
    c->vTarget = {eye.x, eye.y, eye.z - 50};
    c->setPerspective(kPi / 2, 1.3333334f, 1, 1001);
    c->setLookAt();
    eyePoint = eye;
  }
  void frame() {
    ++ov::_sSystem::ulCount;
    tasks->execute();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A player's shot from the camera to `end`, as the shots ask the
  // collision manager: reported, with the player's flag.
  void shoot(const V3& end, int player = 0, float power = 10) const {
    VRBCollisionCheckModule check;
    check.m_iType = -1;
    check.m_iFlags = player == 0 ? 3 : 5;
    check.m_bGrid = true;
    check.m_bLand = false;
    check.m_bFirstOnly = false;
    check.m_fPower = power;
    check.getCollisionL(end, eyePoint);
  }
  // The marks in the game: the mark manager's frame takes away those
  // flagged for deletion.
  static int marks() { return g_pBulletMarkManager->m_iDataNum; }
  // Three marks on no body 20 in front of the camera (the last hit
  // forgotten first).
  void addMarks() const {
    vrbSetColliExResult(nullptr, nullptr, tagNL_COLLI_RESULT{});
    nlGetColliResult()->pos = {eyePoint.x, eyePoint.y, eyePoint.z - 20};
    for (int i = 0; i < 3; ++i) TBulletMarkManager::addBulletMark({1, 0, 0}, 0);
  }
  int cues(const char* kind, u32 id) const {
    int n = 0;
    for (const vrbRequestLogEntry& e : log.of(kind)) n += e.id == id ? 1 : 0;
    return n;
  }
  // Whether the model was queued for drawing since the last ask.
  static bool drawn(ov::_sModel& model) {
    const bool queued = (model.ulFlags & ov::_sModel::FLAG_QUEUED) != 0;
    model.ulFlags &= ~ov::_sModel::FLAG_QUEUED;
    return queued;
  }
  // Running layout slots of the file.
  static int effects(const char* file) {
    const int data = g_pFenwirth->getDataNo(file, 2);
    int n = 0;
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      const vrbFenwirth::SSlot& slot = g_pFenwirth->m_slot[i];
      n += data >= 0 && slot.iState == vrbFenwirth::STATE_RUNNING && slot.iDataNo == data ? 1 : 0;
    }
    return n;
  }
  int points(int player) const { return player == 0 ? one.score : two.score; }

  u32 windowX = ov::_sSystem::ulWindowSizeX, windowY = ov::_sSystem::ulWindowSizeY;
  _acpTaskManager* tasks = nullptr;
  acpPlayer one{0}, two{1};
  acpPlayer* saved[2] = {};
  ScoreManager scores;
  V3 eyePoint = {0, 0, 0};
  audiotest::RequestLogScope log;
};

}  // namespace breakabletest
