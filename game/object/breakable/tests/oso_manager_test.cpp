// The breakable-scenery manager on a game task manager and a stage manager:
// its receiver "vrbOso", its count and id table (the 50-entry bound, the
// end of the pieces still alive), the creators with and without a manager,
// the bullet marks flagged at once; the pieces' common part projecting
// through the game camera of a 2048 x 768 window; the collision module's
// shooter record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Vertex.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionData.h"
#include "game/object/ArrangeObject.h"
#include "game/object/ObjOso.h"
#include "game/object/breakable/Oso.h"
#include "game/object/breakable/OsoKanban.h"
#include "game/object/breakable/OsoManager.h"
#include "game/object/breakable/OsoShounyu.h"
#include "game/player/BulletMark.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

namespace oso_manager_test {

namespace {

using ov::_sIdManager;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Counts matching lines, not matches, so a text that occurs twice in one line counts once. The
// exact counts show that a refusal is reported once per call.
int linesWith(const vrtest::ConsoleCapture& console, const std::string& text) {
  int n = 0;
  for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// A task that stands for a piece in the id table.
class Piece : public _acpTask<Piece> {};

// Gives each test an empty id table and a fresh task manager. The tests that create a breakable
// manager terminate it themselves, which clears g_pOsoManager; the test without a manager depends
// on that.
class OsoManager : public testing::Test {
 protected:
  void SetUp() override {
    // Pieces are looked up by task handle through this table, so it is set up before any task
    // exists.
    _sIdManager::initialize();
    m_tasks = new _acpTaskManager();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    *g_dbgConsole.getDebugOutFlag() = true;
  }
  void TearDown() override {
    delete m_tasks;
    *g_dbgConsole.getDebugOutFlag() = false;
  }
  // One step of the tasks. Unlike the breakable fixture's frame, it leaves the system's frame
  // count alone.
  void frame() { m_tasks->execute(); }

  // Built before SetUp and destroyed after TearDown, so a manager created in a test finds a stage
  // manager to link its receiver to.
  VRBStageManager m_stage;
  _acpTaskManager* m_tasks = nullptr;
  vrtest::ConsoleCapture m_console;
};

TEST_F(OsoManager, TheReceiverTakesACommandTheNextFrame) {
  auto* manager = new VRBOsoManager;
  ASSERT_EQ(g_pOsoManager, manager);
  VRBEventModule* receiver = manager->m_pEvent;
  ASSERT_NE(receiver, nullptr);
  EXPECT_STREQ(receiver->name, "vrbOso");
  EXPECT_EQ(receiver->reply, VRBEventModule::IDLE);
  EXPECT_EQ(receiver->command, VRBEventModule::IDLE);
  EXPECT_EQ(receiver->ownerState, 0);
  EXPECT_FALSE(m_console.contains("vrbOso")) << "linked to the stage manager";

  // The command is written straight into the receiver. The manager's own task picks it up in the
  // next execute, sets it back to IDLE and leaves 2 in ownerState.
  receiver->command = VRBEventModule::COMMAND_FIRE;  // as the stage manager delivers it
  frame();
  EXPECT_EQ(receiver->command, VRBEventModule::IDLE);
  EXPECT_EQ(receiver->ownerState, 2);
  // Another command is taken without a mark.
  receiver->ownerState = 0;
  // ownerState was put back to 0 first, so a 2 left over from the fire command cannot be mistaken
  // for a new mark.
  receiver->command = 5;
  frame();
  EXPECT_EQ(receiver->command, VRBEventModule::IDLE);
  EXPECT_EQ(receiver->ownerState, 0);

  manager->terminate();
  EXPECT_EQ(g_pOsoManager, nullptr);
}

TEST_F(OsoManager, EveryFormRaisesTheCountUpToTheTableAndTypeZeroDoesNot) {
  // Values other than 0, so that the resets made by the manager's constructor can be seen.
  g_fOsoPosX = g_fOsoRotY = 3;
  g_iOsoType = 2;
  auto* manager = new VRBOsoManager;
  EXPECT_EQ(g_fOsoPosX, 0);
  EXPECT_EQ(g_fOsoRotY, 0);
  EXPECT_EQ(g_iOsoType, 0);

  const _sMatrix34 m = _sMatrix34::unit;
  // setOso returns the count after the call. Type 4 takes entry 0 though it builds nothing, so the
  // count is one of requests, not of living pieces.
  EXPECT_EQ(manager->setOso(4, m), 1);
  EXPECT_EQ(manager->setOso(1, m), 2);
  EXPECT_EQ(manager->setOso(3), 3);
  EXPECT_EQ(manager->setOso(0, _sVector3d::zero, 0, 0), 3) << "the position form's type 0 builds nothing";
  EXPECT_EQ(manager->setOso(2, _sVector3d::zero, 0, 0), 4);
  // Types 1 and 3 built a piece and recorded its task; type 4 and the
  // position form built nothing.
  EXPECT_EQ(manager->m_aiId[0], 0);
  // The dynamic_cast gives null both for an id that finds no task and for a piece of another
  // class, so one check covers both.
  EXPECT_NE(dynamic_cast<TOsoShounyu*>(static_cast<ov::_sTask*>(_sIdManager::get(static_cast<u32>(manager->m_aiId[1])))),
            nullptr);
  EXPECT_NE(dynamic_cast<TOsoKanban*>(static_cast<ov::_sTask*>(_sIdManager::get(static_cast<u32>(manager->m_aiId[2])))),
            nullptr);
  EXPECT_EQ(manager->m_aiId[3], 0);
  // Of the four entries taken, only the two that hold a piece's id are counted.
  EXPECT_EQ(manager->getOsoNum(), 2);
  new_TestOso(nullptr);
  new_TestOso_Flame(nullptr);
  EXPECT_EQ(manager->m_iCount, 4) << "the debug lantern asks with type 0";
  // Each of these creators takes one entry, so the count goes from 4 to 7.
  new_OsoShounyuM(m);
  new_OsoDainyuM(m);
  new_OsoKanban();
  EXPECT_EQ(manager->m_iCount, 7);

  while (manager->m_iCount < VRBOsoManager::kIdNum) manager->setOso(1, m);
  // The loop adds 43 entries to the 7, and the fiftieth is still accepted silently. The refusals
  // begin with the next request.
  EXPECT_FALSE(m_console.contains("no more is made"));
  EXPECT_EQ(manager->setOso(1, m), VRBOsoManager::kIdNum);
  new_OsoKanban();
  EXPECT_EQ(manager->m_iCount, VRBOsoManager::kIdNum);
  // One line from setOso and one from new_OsoKanban: the message is repeated at each refusal and
  // the count stays at 50.
  EXPECT_EQ(linesWith(m_console, "the breakable table holds 50 pieces; no more is made"), 2);
  manager->terminate();
}

TEST_F(OsoManager, ItsEndEndsThePiecesStillAliveAndPassesOverEndedOnes) {
  auto* manager = new VRBOsoManager;
  auto* ended = new Piece;
  auto* living = new Piece;
  // The handles are copied while both tasks exist, since the pointers must not be read after the
  // tasks end.
  const u32 endedId = ended->ulHandle, livingId = living->ulHandle;
  // The table is filled by hand with plain tasks, so the test needs no models. The count has to be
  // set with it.
  manager->m_aiId[0] = static_cast<int>(endedId);
  manager->m_aiId[1] = static_cast<int>(livingId);
  manager->m_iCount = 2;
  // The ended task's id stays in entry 0, so the manager meets a handle that no longer finds a
  // task before it reaches the living one.
  ended->terminate();
  manager->terminate();
  EXPECT_EQ(_sIdManager::get(livingId), nullptr);
  EXPECT_EQ(g_pOsoManager, nullptr);
}

TEST_F(OsoManager, CreatorsWithoutAManagerBuildNothingAndSaySo) {
  ASSERT_EQ(g_pOsoManager, nullptr);
  new_OsoShounyuM(_sMatrix34::unit);
  new_OsoDainyuM(_sMatrix34::unit);
  new_OsoKanban();
  new_TestOso(nullptr);
  // Each creator puts its own name in its message, so a count of 1 per name shows that none was
  // silent and none reported twice.
  EXPECT_EQ(linesWith(m_console, "new_OsoShounyuM: no breakable-scenery manager"), 1);
  EXPECT_EQ(linesWith(m_console, "new_OsoDainyuM: no breakable-scenery manager"), 1);
  EXPECT_EQ(linesWith(m_console, "new_OsoKanban: no breakable-scenery manager"), 1);
}

TEST_F(OsoManager, DeleteBulletMarkFlagsEveryMarkOfTheGame) {
  VRBOsoManager::DeleteBulletMark();  // none: nothing happens
  new_BulletMarkManager();
  ASSERT_NE(g_pBulletMarkManager, nullptr);
  for (int i = 0; i < 3; ++i) TBulletMarkManager::addBulletMark({1, 0, 0}, 0);
  ASSERT_EQ(g_pBulletMarkManager->m_iDataNum, 3);
  VRBOsoManager::DeleteBulletMark();
  int flagged = 0;
  // The marks are flagged but stay linked, so the list can still be walked to reach all three
  // after the call.
  for (const TBulletMarkManager::CData* mark = g_pBulletMarkManager->m_pFirst; mark != nullptr; mark = mark->m_pNext) {
    flagged += mark->m_bDelete ? 1 : 0;
  }
  EXPECT_EQ(flagged, 3);
  delete_BulletMarkManager();
}

// The game camera at the origin looking down -z with tan(fov / 2) = 1 and
// the game's aspect 4 / 3, in the game's 2048 x 768 window.
class OsoProjection : public testing::Test {
 protected:
  static constexpr float kPi = 3.14159265358979f;
  static constexpr float kAspect = 1.3333334f;

  void SetUp() override {
    // The window size is set before the presentation stack is built, because the presentation
    // objects take their size from it.
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    m_stack = std::make_unique<vrtest::PresentationStack>();
    acpCamera* c = m_stack->cameras().getCamera(acpCameraManager::CAMERA_GAME);
    c->vPosition = {0, 0, 0};
    c->vTarget = {0, 0, -50};
    c->setPerspective(kPi / 2, kAspect, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    m_stack->cameras().exec();
  }
  void TearDown() override {
    m_stack.reset();
    ov::_sSystem::ulWindowSizeX = m_windowX;
    ov::_sSystem::ulWindowSizeY = m_windowY;
  }

  // These initialisers run when the fixture is constructed, before SetUp changes the size, so
  // TearDown can restore the earlier values.
  u32 m_windowX = ov::_sSystem::ulWindowSizeX, m_windowY = ov::_sSystem::ulWindowSizeY;
  std::unique_ptr<vrtest::PresentationStack> m_stack;
  VRBOso m_oso;
};

TEST_F(OsoProjection, ScreenAndSpritePointsAgreeAndLengthsMatchHandValues) {
  // x = 512 (x / (aspect d)) + 1024 = 384 x / d + 1024; y = 384 - 384 y / d.
  struct Row {
    _sVector3d point;
    float x, y, depth;
  };
  // The second row gives x = 1024 + 28.8 = 1052.8 and y = 384 + 19.2 = 403.2; the third gives x =
  // 1024 - 256 = 768 and y = 384 - 192 = 192.
  const Row rows[] = {
      {{0, 0, -100}, 1024, 384, 100},
      {{3, -2, -40}, 1024 + 384 * 3 / 40.0f, 384 + 384 * 2 / 40.0f, 40},
      {{-60, 45, -90}, 1024 - 384 * 60 / 90.0f, 384 - 384 * 45 / 90.0f, 90},
  };
  for (const Row& r : rows) {
    _sVector3d screen, sprite;
    m_oso.getProject(&screen, &r.point, nullptr);
    m_oso.getProjectSprite(&sprite, &r.point, nullptr);
    EXPECT_NEAR(screen.x, r.x, 1e-2f);
    EXPECT_NEAR(screen.y, r.y, 1e-2f);
    // The z result is the distance along the view divided by 16777215, about 2.4e-6 at depth 40,
    // hence the much tighter tolerance.
    EXPECT_NEAR(screen.z, r.depth / 16777215.0f, 1e-9f);
    EXPECT_NEAR(sprite.x, screen.x, 1e-3f) << "the 1024-wide layer centred on the 2048-wide view";
    EXPECT_NEAR(sprite.y, screen.y, 1e-3f);
    // (768 / 2) / (tan 45 degrees x depth) x length.
    EXPECT_NEAR(m_oso.getProjectLength(&r.point, 10, &_sMatrix34::unit), 3840 / r.depth, 1e-3f);
  }
  // The matrix places the point for the length only.
  _sMatrix34 m = _sMatrix34::unit;
  // Moves the point 30 further away: local z -10 becomes -40, and 3840 / 40 = 96. Without the
  // matrix the depth would be 10 and the length 384.
  m.m[2][3] = -30;
  const _sVector3d local = {0, 0, -10};
  EXPECT_NEAR(m_oso.getProjectLength(&local, 10, &m), 96, 1e-3f);
}

TEST_F(OsoProjection, APointOnTheCameraPlaneStaysFinite) {
  // The depth here is 0, which would make the perspective division infinite.
  const _sVector3d onPlane = {5, 3, 0};
  _sVector3d screen, sprite;
  m_oso.getProject(&screen, &onPlane, nullptr);
  m_oso.getProjectSprite(&sprite, &onPlane, nullptr);
  for (const _sVector3d& p : {screen, sprite}) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // The depth used is 1.1920929e-07 instead of 0, so x is huge, about 384 * 5 / 1.19e-7 =
    // 1.6e10, but still finite.
    EXPECT_FLOAT_EQ(p.z, 1.1920929e-07f / 16777215.0f);
  }
}

TEST(OsoCollision, TheCheckFlagsNameTheShooter) {
  struct Row {
    s32 flags;
    bool hit;
    int player;  // after a start at 7
  };
  // Bit 1 is needed for a hit; bit 2 names player 0 and bit 4 player 1. With both set (7) player 0
  // is recorded, and with neither (1) the hit counts but the player stays as it was.
  const Row rows[] = {{3, true, 0}, {5, true, 1}, {7, true, 0}, {1, true, 7}, {2, false, 7}, {0, false, 7}};
  tagNL_COLLI_RESULT result = {};
  result.pos = {4, 5, 6};
  for (const Row& r : rows) {
    OsoCollisionModule module;
    // 7 is neither player's number, so an untouched record can be told from one set to 0 or 1.
    module.m_iPlayer = 7;
    VRBCollisionCheckModule check;
    check.m_iFlags = r.flags;
    module.setHitData(&result, &check);
    EXPECT_EQ(module.m_bHit, r.hit) << r.flags;
    EXPECT_EQ(module.m_iPlayer, r.player) << r.flags;
    // The result is copied only on a hit; otherwise the module's own zeroed one remains.
    EXPECT_EQ(module.m_HitResult.pos.z, r.hit ? 6.0f : 0.0f) << r.flags;
    // A null result must also not clear an earlier hit, so the flag is expected to keep its value
    // from the first call.
    module.setHitData(nullptr, &check);
    EXPECT_EQ(module.m_bHit, r.hit) << "a null result records nothing";
  }
}

}  // namespace

}  // namespace oso_manager_test
