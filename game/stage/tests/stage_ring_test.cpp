// The ring of area slots on a fixture stage made with the stage-data writer
// and loaded through the bank manager: placement ahead and behind, area
// changes, branch requests, the course-next and display commands, put, the
// queries and the miss paths.
#include "game/stage/tests/StageFixture.h"

#include <cmath>
#include <memory>

#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/Coin.h"

namespace stagetest {
namespace stage_ring_test {
namespace {

using M = ov::_sSerial::_sMatrix34;
using V = ov::_sSerial::_sVector3d;

// A turn about the vertical axis by `degrees` (90 takes +z to +x), then the
// translation.
M placed(f32 degrees, f32 x, f32 y, f32 z) {
  const double a = degrees * 3.14159265358979 / 180.0;
  const f32 c = static_cast<f32>(std::cos(a)), s = static_cast<f32>(std::sin(a));
  return {{{c, 0, s, x}, {0, 1, 0, y}, {-s, 0, c, z}}};
}

::testing::AssertionResult near(const M& got, const M& want) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const f32 tolerance = c == 3 ? 1e-2f : 1e-4f;
      if (!(std::fabs(got.m[r][c] - want.m[r][c]) <= tolerance)) {
        return ::testing::AssertionFailure() << "entry " << r << "," << c << ": " << got.m[r][c] << " want "
                                             << want.m[r][c];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

struct SlotWant {
  int offset;
  const _sm_stage_data_tbl* area;
  u32 id;
  M placement;
};

class StageRing : public StageSuite {
 protected:
  void expectSlots(const std::vector<SlotWant>& rows) {
    for (const SlotWant& row : rows) {
      SCOPED_TRACE(testing::Message() << "offset " << row.offset);
      VRBStageManager::AreaSlot& slot = at(row.offset);
      EXPECT_EQ(slot.pArea, row.area);
      EXPECT_EQ(slot.uAreaID, row.id);
      EXPECT_TRUE(near(slot.mtxOffset, row.placement));
      // The trees and the ground follow the slot.
      for (int i = 0; i < slot.iTreeNum; ++i) EXPECT_EQ(slot.tree[i].mtxBase, slot.mtxOffset);
      ASSERT_NE(slot.pGround, nullptr);
      EXPECT_EQ(slot.pGround->getMatrixPtr(0), &slot.mtxOffset);
    }
  }
  // The vehicle reaches the end of the current area.
  void change() { stage->nextArea(); }
  // The vehicle stands at `percent` of the current area's course: the next
  // exec takes that window.
  void standAt(f32 percent) {
    vehicle.m_fDistance = vehicle.m_fDistanceLast = vehicle.m_fLastFrame * percent / 100.0f;
  }
  // Trees queued in layer 8 by one put.
  u32 queued() {
    stack->layer(8)->initializePacketList();
    ov::_sScene::initializePacket();
    stack->layer(8)->beginPacketList();
    stage->put();
    return stack->layer(8)->getPacketNumber();
  }
};

TEST_F(StageRing, InitPlacesTheRingAheadAndBehind) {
  stage->init(3, 0);
  const M unit = M::unit;
  expectSlots({{0, &kAreaA, 1, unit},
               {1, &kAreaA, 2, placed(90, 0, 0, 600)},
               {2, &kAreaA, 3, placed(180, 600, 0, 600)},
               {3, &kAreaA, 4, placed(270, 600, 0, 0)},
               {-1, &kAreaA, 5, placed(270, 600, 0, 0)},
               {-2, &kAreaA, 6, placed(180, 600, 0, 600)},
               {-3, &kAreaA, 7, placed(90, 0, 0, 600)}});
  EXPECT_EQ(at(4).pArea, nullptr);
  EXPECT_EQ(&at(4), &at(-4));
  EXPECT_EQ(at(0).iTreeNum, 2);  // both of A's skeletons
  EXPECT_EQ(static_cast<RecordingGround*>(at(0).pGround)->file, "field/stageT/a.pvo");
  EXPECT_EQ(vehicle.m_strSpline, "field/stageT/a_loop.ixo");
  EXPECT_EQ(vehicle.m_mtxArea, M::unit);
  EXPECT_EQ(VRBEnemyArrange_getStageNo(), 3);
  EXPECT_TRUE(console.lines().empty()) << testing::PrintToString(console.lines());

  // Slot offsets of any size wrap.
  EXPECT_EQ(&at(8), &at(0));
  EXPECT_EQ(&at(-9), &at(-1));
  EXPECT_EQ(&at(0x7ffffff8), &at(0));
}

TEST_F(StageRing, AreaChangesKeepTheSlotsAheadAndRenewTheThirdAhead) {
  stage->init(3, 0);
  TEnemyArrange::s_bChangeInit = false;
  const VRBStageManager::AreaSlot* old = &at(0);
  change();
  EXPECT_EQ(&at(-1), old);
  expectSlots({{0, &kAreaA, 2, placed(90, 0, 0, 600)},
               {1, &kAreaA, 3, placed(180, 600, 0, 600)},
               {2, &kAreaA, 4, placed(270, 600, 0, 0)},
               {3, &kAreaA, 8, M::unit},
               {-1, &kAreaA, 1, M::unit}});
  EXPECT_EQ(stage->m_iNowSlot, 1);
  EXPECT_TRUE(near(vehicle.m_mtxArea, placed(90, 0, 0, 600)));
  // Without an arrangement the change is remembered for its creation.
  EXPECT_TRUE(TEnemyArrange::s_bChangeInit);
  TEnemyArrange::s_bChangeInit = false;
  change();
  // Ring slot 5 held A already (offset -3 at init): only a new id.
  EXPECT_EQ(&at(3), &stage->m_areaSlot[5]);
  expectSlots({{3, &kAreaA, 9, placed(90, 0, 0, 600)}});
}

TEST_F(StageRing, TheVehiclePassingItsSplinesEndChangesTheArea) {
  stage->init(3, 0);
  vehicle.init();
  console.clear();  // the fixture's banks hold no vehicle model or body
  EXPECT_EQ(vehicle.m_fLastFrame, 59.0f);
  vehicle.setTgtSpeed(216 * 10, 0);
  for (int i = 0; i < 5; ++i) vehicle.exec();
  EXPECT_EQ(stage->m_iNowSlot, 0);
  EXPECT_NEAR(vehicle.m_fDistance, 50.0f, 1e-3f);
  vehicle.exec();  // 60 passes the last frame 59: one frame over
  EXPECT_EQ(stage->m_iNowSlot, 1);
  EXPECT_NEAR(vehicle.m_fDistance, 1.0f, 1e-3f);
  EXPECT_EQ(vehicle.m_fDistanceLast, 0.0f);
  EXPECT_TRUE(near(vehicle.m_mtxArea, placed(90, 0, 0, 600)));
  // The course point of this frame already lies on the next area's spline.
  V pos, dir;
  vehicle.getSplinePos(vehicle.m_fDistance, &pos, &dir);
  EXPECT_EQ(vehicle.m_vCoursePos, pos);
  EXPECT_TRUE(console.lines().empty()) << testing::PrintToString(console.lines());
}

TEST_F(StageRing, BranchRequestsChangeTheNextAreaOrTheOneAfter) {
  stage->init(3, 0);
  // At 89 % the current area takes branch 1: B, then C, then nothing.
  standAt(89.0f);
  stage->course_change(1);
  stage->exec();
  EXPECT_EQ(stage->m_iCourseReq, -1);
  EXPECT_EQ(at(1).pArea, &kAreaB);
  EXPECT_EQ(at(2).pArea, &kAreaC);
  EXPECT_EQ(at(3).pArea, nullptr);
  EXPECT_EQ(at(3).pGround, nullptr);
  EXPECT_TRUE(near(at(1).mtxOffset, placed(0, 0, 0, 600)));
  EXPECT_TRUE(near(at(2).mtxOffset, placed(0, 0, 0, 1000)));
  // The vehicle takes B's course at the change.
  change();
  EXPECT_EQ(stage->m_pNowArea, &kAreaB);
  EXPECT_EQ(vehicle.m_strSpline, "field/stageT/b.ixo");

  // At 91 % the next A keeps its place and B follows it.
  fresh();
  stage->init(3, 0);
  standAt(91.0f);
  stage->course_change(1);
  stage->exec();
  EXPECT_EQ(at(1).pArea, &kAreaA);
  EXPECT_EQ(at(1).uAreaID, 2u);
  EXPECT_TRUE(near(at(1).mtxOffset, placed(90, 0, 0, 600)));
  EXPECT_EQ(at(2).pArea, &kAreaB);
  EXPECT_EQ(at(3).pArea, &kAreaC);
  EXPECT_TRUE(near(at(3).mtxOffset, placed(90, 1000, 0, 600)));

  // A request neither area can take stays pending, frame after frame.
  stage->init(3, 0);
  stage->course_change(3);
  for (int frame = 0; frame < 3; ++frame) stage->exec();
  EXPECT_EQ(stage->m_iCourseReq, 3);
  EXPECT_EQ(at(1).pArea, &kAreaA);
  // Outside 0-3: refused.
  stage->course_change(4);
  EXPECT_EQ(stage->m_iCourseReq, 3);
  EXPECT_EQ(count("course branch 4 refused"), 1);
}

TEST_F(StageRing, StageOneTakesTheBranchEarlyInAn03aPart) {
  VRBStageManager::setStageDataTbl(1, kStageD);
  for (const auto& [percent, next] : {std::pair{49.0f, &kAreaB}, std::pair{51.0f, &kAreaD}}) {
    stage->init(1, 0);
    standAt(percent);
    stage->course_change(1);
    stage->exec();
    EXPECT_EQ(at(1).pArea, next) << percent;
  }
}

TEST_F(StageRing, TheAreasBehindComeFromTheBranchesLeadingIn) {
  // B is reached from A's branch 1 (straight), A from A's branch 0.
  stage->init(3, 1);
  expectSlots({{0, &kAreaB, 1, M::unit},
               {1, &kAreaC, 2, placed(0, 0, 0, 400)},
               {-1, &kAreaA, 3, placed(0, 0, 0, -600)},
               {-2, &kAreaA, 4, placed(270, 600, 0, -600)}});
  EXPECT_EQ(at(2).pArea, nullptr);
  // Nothing of the list leads to C: the walk behind ends at once.
  static const _sm_stage_data_tbl* const kAlone[] = {&kAreaC, nullptr};
  VRBStageManager::setStageDataTbl(4, kAlone);
  fresh();
  stage->init(4, 0);
  for (int n = -3; n <= -1; ++n) EXPECT_EQ(at(n).pArea, nullptr) << n;
  EXPECT_EQ(at(0).uAreaID, 1u);
}

TEST_F(StageRing, AtTheEndOfTheCourseTheAreaStays) {
  stage->init(3, 2);  // C: no next area
  EXPECT_EQ(at(1).pArea, nullptr);
  EXPECT_EQ(stage->get_area_name(-1), std::string("partsT_b"));
  EXPECT_EQ(stage->get_area_name(-2), std::string("partsT_a"));
  change();
  EXPECT_EQ(stage->m_pNowArea, &kAreaC);
  EXPECT_EQ(stage->m_iNowSlot, 0);
  EXPECT_EQ(vehicle.m_strSpline, "field/stageT/c.ixo");
  EXPECT_EQ(count("area partsT_c has no next area"), 1);
}

TEST_F(StageRing, CourseNextHoldsReleasesAndRebases) {
  auto play = std::make_unique<enemytest::EnemyPlay>();
  // With enemies alive the hold runs out at the third change.
  for (int alive : {2, 0}) {
    SCOPED_TRACE(alive);
    play->setAlive(alive);
    stage->init(3, 0);
    stage->m_pEventCourseNext->command = VRBEventModule::COMMAND_FIRE;
    stage->m_pEventCourseNext->p[0] = 3;
    stage->exec();
    EXPECT_EQ(stage->m_iCourseNextHold, 3);
    const int changes = alive > 0 ? 3 : 1;
    for (int c = 0; c < changes; ++c) {
      EXPECT_EQ(stage->m_iCourseReq, -1);
      stage->m_pEventStageManager->reply = VRBEventModule::IDLE;
      change();
    }
    EXPECT_EQ(stage->m_iCourseReq, 1);
    EXPECT_EQ(stage->m_pEventStageManager->reply, VRBEventModule::REPLY_RELEASE);
    EXPECT_EQ(stage->m_iCourseNextHold, 0);
  }
  play.reset();

  // Command 3 re-bases the ring on the current area.
  fresh();
  stage->init(3, 0);
  change();
  change();
  vehicle.m_iResets = 0;
  stage->m_pEventCourseNext->command = 3;
  stage->exec();
  EXPECT_EQ(stage->m_pEventCourseNext->command, VRBEventModule::IDLE);
  expectSlots({{0, &kAreaA, 10, M::unit},
               {1, &kAreaA, 11, placed(90, 0, 0, 600)},
               {3, &kAreaA, 13, placed(270, 600, 0, 0)},
               {-1, &kAreaA, 14, placed(270, 600, 0, 0)},
               {-2, &kAreaA, 15, placed(180, 600, 0, 600)}});
  EXPECT_EQ(vehicle.m_mtxArea, M::unit);
  EXPECT_EQ(vehicle.m_iResets, 1);

  // On stage 6 the start is the half turn.
  VRBStageManager::setStageDataTbl(6, kStageT);
  stage->init(6, 0);
  expectSlots({{0, &kAreaA, at(0).uAreaID, placed(180, 0, 0, 0)},
               {1, &kAreaA, at(1).uAreaID, placed(270, 0, 0, -600)}});
  EXPECT_TRUE(near(vehicle.m_mtxArea, placed(180, 0, 0, 0)));
}

TEST_F(StageRing, PutQueuesTheShownSlots) {
  stage->init(3, 0);
  // Shown by default: offsets 0, 1, 2, -1, -2; every slot holds A (two
  // trees, one model each); ring slot 4 is empty.
  for (VRBStageManager::AreaSlot& slot : stage->m_areaSlot) {
    for (int i = 0; i < slot.iTreeNum; ++i) slot.tree[i].setEnableCulling(false);
  }
  EXPECT_EQ(queued(), 5u * 2u);
  stage->m_pEventStageDisp->command = VRBEventModule::COMMAND_FIRE;
  stage->m_pEventStageDisp->p[0] = 2;
  stage->m_pEventStageDisp->p[1] = 1;
  stage->m_pEventStageDisp->p[2] = 1;
  stage->exec();
  EXPECT_EQ(std::vector<bool>(stage->m_bDisp, stage->m_bDisp + 8),
            (std::vector<bool>{true, true, false, false, false, false, false, true}));
  EXPECT_TRUE(stage->m_bFarDisp);
  EXPECT_EQ(queued(), 3u * 2u);
  stage->setDisp(4, 4, false, true);
  EXPECT_EQ(queued(), 7u * 2u);

  // Nothing while a story scene is started or shown, or the draw stop holds.
  vrbFNScene scene;
  g_pFNScene = &scene;
  scene.m_bIdle = false;
  EXPECT_EQ(queued(), 0u);
  g_pFNScene = nullptr;
  g_ctxDebug.m_bPauseDraw = true;
  EXPECT_EQ(queued(), 0u);
  g_ctxDebug.m_bStep = true;
  EXPECT_EQ(queued(), 7u * 2u);
  g_ctxDebug.init();
}

TEST_F(StageRing, Queries) {
  stage->init(3, 0);
  EXPECT_EQ(stage->get_area_name(4), nullptr);
  EXPECT_EQ(stage->get_area_name(-4), nullptr);
  EXPECT_STREQ(stage->get_area_name(3), "partsT_a");
  EXPECT_EQ(VRBStageManager::getStageID(8), -1);
  EXPECT_EQ(VRBStageManager::getStageID(7), 7);
  EXPECT_TRUE(near(stage->getOffsetMatrixByAreaID(3), placed(180, 600, 0, 600)));
  EXPECT_EQ(stage->getOffsetMatrixByAreaID(99), M::unit);
  EXPECT_TRUE(console.lines().empty());
  at(2).pArea = nullptr;  // an id left on an empty slot
  EXPECT_EQ(stage->getOffsetMatrixByAreaID(3), M::unit);
  EXPECT_EQ(count("???? off_mat??"), 1);
  at(2).pArea = &kAreaA;
  EXPECT_EQ(VRBStageManager::getStageDataTbl(9), nullptr);
  stage->init(9, 0);
  EXPECT_EQ(count("stage 9 refused"), 1);
}

TEST_F(StageRing, StageOneShowsItsFirstPartWithoutAGame) {
  static const _sm_stage_data_tbl kPart = {kModel, "parts01a_02", 0, nullptr, nullptr, 0, {}, nullptr};
  static const _sm_stage_data_tbl* const kList[] = {&kPart, nullptr};
  VRBStageManager::setStageDataTbl(1, kList);
  ov::_sSerial::_sSceneDatabase* database = g_pBankManager->getSceneDatabase(kModel, 2);
  ASSERT_NE(database, nullptr);
  const auto* first = database->getSkeleton(getSkeletonNo(database, "parts01a_01"));
  const auto* second = database->getSkeleton(getSkeletonNo(database, "parts01a_02"));
  gsysCoin coin;
  g_pCoin = &coin;
  for (bool inGame : {false, true}) {
    coin.flag = inGame;
    stage->init(1, 0);
    ASSERT_EQ(at(0).iTreeNum, 1);
    EXPECT_EQ(static_cast<ov::_sSceneNode*>(at(0).tree[0].getNode(0))->pBone, (inGame ? second : first)->getBone(0)) << inGame;
  }
  g_pCoin = nullptr;
}

TEST_F(StageRing, SplineFormsAndMisses) {
  // The editor form places the next area the same way, and says so.
  EXPECT_TRUE(near(VRBStageManager::linkMatrix("field/stageT/old.ixo"), placed(90, 0, 0, 600)));
  EXPECT_EQ(count("old ixo..(field/stageT/old.ixo)"), 1);
  // A zero rotation is none.
  EXPECT_TRUE(near(VRBStageManager::linkMatrix("field/stageT/zero.ixo"), placed(0, 0, 0, 600)));
  // A missing spline follows unmoved after the bank manager's line.
  console.clear();
  EXPECT_EQ(VRBStageManager::linkMatrix("field/stageT/missing.ixo"), M::unit);
  EXPECT_EQ(count("cannot find"), 1);
  EXPECT_EQ(VRBStageManager::linkMatrix(nullptr), M::unit);

  // A missing model gives slots without trees.
  static const _sm_stage_data_tbl kBare = {"field/stageT/none.efo", "partsT_a", 0, "field/stageT/a.pvo", nullptr, 0,
                                           {{"field/stageT/none.ixo", &kBare}, {}, {}, {}}, nullptr};
  static const _sm_stage_data_tbl* const kList[] = {&kBare, nullptr};
  VRBStageManager::setStageDataTbl(4, kList);
  console.clear();
  stage->init(4, 0);
  for (int n = -3; n <= 3; ++n) {
    EXPECT_EQ(at(n).pArea, &kBare);
    EXPECT_EQ(at(n).iTreeNum, 0);
    EXPECT_EQ(at(n).mtxOffset, M::unit);
  }
  EXPECT_GE(count("cannot find"), 1);
  EXPECT_EQ(queued(), 0u);
}

}  // namespace
}  // namespace stage_ring_test
}  // namespace stagetest

namespace stagetest {
namespace stage_ring_test {
namespace {

// The collision world of a play: the game task system with the collision
// managers, which the land modules link into.
class StageGround : public StageRing {
 protected:
  void SetUp() override {
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_CollisionManager();
    StageRing::SetUp();
    VRBStageManager::setGroundMaker(nullptr);
  }
  void TearDown() override {
    stage.reset();  // the land modules leave the land cell first
    delete_CollisionManager();
    StageRing::TearDown();
  }
  // The module of the ground under a point, or null.
  static VRBCollisionModule* groundUnder(f32 x, f32 z) {
    if ((vrbGetCollisionV({x, 20.0f, z}, 0x8100) & 0x100) == 0) return nullptr;
    EXPECT_NEAR(vrbGetColliPosRef()->y, 0.0f, 1e-4f);
    return g_vrbColliResult.m_pModule;
  }

  _acpTaskManager tasks;
};

TEST_F(StageGround, ADownwardQueryFindsTheGroundOfTheSlotUnderIt) {
  stage->init(3, 0);
  // The square course: A's strips along its four sides, 200 wide.
  for (int n = -3; n <= 3; ++n) ASSERT_TRUE(dynamic_cast<VRBCollisionLandModule*>(at(n).pGround) != nullptr) << n;
  EXPECT_EQ(groundUnder(0, 300), at(0).pGround);
  // Offsets 1 and -3 both hold A at the same place.
  VRBCollisionModule* side = groundUnder(300, 600);
  EXPECT_TRUE(side == at(1).pGround || side == at(-3).pGround);
  EXPECT_EQ(groundUnder(300, 300), nullptr);  // inside the square
  change();
  // The old current slot is behind now; the next one is current.
  EXPECT_EQ(groundUnder(300, 600), at(0).pGround);
  // The slot rebuilt third ahead lies where the first area lay, and its
  // ground went with it.
  VRBCollisionModule* first = groundUnder(0, 300);
  EXPECT_TRUE(first == at(-1).pGround || first == at(3).pGround);
  EXPECT_EQ(at(3).pGround->getMatrixPtr(0), &at(3).mtxOffset);
  EXPECT_EQ(groundUnder(0, -300), nullptr);
}

}  // namespace
}  // namespace stage_ring_test
}  // namespace stagetest
