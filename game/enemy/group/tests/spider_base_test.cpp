// The spider family's base on a test variant over a fixture row, in the
// arena: the two set-up phases by type, at once, a model that never comes;
// the ground snap along the spider's own up axis; the display scale, the
// camera interest and the ground spider's side tests; the creation
// sequence's AI mode and setAIMode; the lifetime, the height band and a
// held attack position; the death spin; the motion hook's alignment.
// Over a fighting row of 38 one-step sequences: the attack rectangle,
// attack positions, the walk and its arrival, the leg speed, actions and
// sequences, the modes of a frame, the approach and the attack, damage,
// death, the missile and the sound codes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "anim/Animation.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/enemy/group/tests/SpiderFixture.h"
#include "game/enemy/tests/ArenaFixture.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/player/Vehicle.h"

namespace enemytest {

namespace spider_base_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Each case builds a spider, drives it until it is ready and compares the number of calls with the
// table. TYPE_SPIDER needs three calls at one row per call, while TYPE_360 gets three rows per
// call and needs two. The second half sets s_bInitAtOnce, where no call may be needed at all.
TEST_F(SpiderBase, PhaseTwoLoadsByTypeOverFramesOrAtOnce) {
  using S = TEnemySpiderBase;
  struct Case {
    S::TYPE type;
    int frames;       // calls of phase 2 until done
    int rowsPerCall;  // what the incremental loader was given (1: never set)
  };
  const Case cases[] = {
      {S::TYPE_SPIDER, 3, 1}, {S::TYPE_WA, 1, 1},        {S::TYPE_WB, 1, 1},      {S::TYPE_360, 2, 3},
      {S::TYPE_360P, 2, 3},   {S::TYPE_360AMENBO, 2, 2}, {S::TYPE_SPIDER5, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TTestSpider* s = spider(c.type);
    EXPECT_FALSE(s->ready());
    // framesToReady drives the frames itself, so the check that the spider is not ready yet has to
    // come before it.
    EXPECT_EQ(framesToReady(s), c.frames);
    EXPECT_EQ(s->m_Modules.m_SOModule.m_iPocoRowsPerCall, c.rowsPerCall);
    EXPECT_EQ(s->m_Modules.m_SOModule.getCurrentSequence(), 0);
    // Ending goes through a request and two frames, so that the next case does not build its
    // spider while this one is still being taken down.
    s->setTerminate(true);
    frames(2);
  }
  // At once: set up when the constructor returns, every type.
  S::s_bInitAtOnce = true;
  for (int type = 0; type < S::TYPE_NUM; ++type) {
    SCOPED_TRACE(type);
    TTestSpider* s = spider(static_cast<S::TYPE>(type));
    EXPECT_TRUE(s->ready());
    EXPECT_TRUE(s->m_bInitAtOnce);
    // Set up at once, even the types that otherwise load two or three rows per call keep the count
    // of 1, since the incremental loader is never given another.
    EXPECT_EQ(s->m_Modules.m_SOModule.m_iPocoRowsPerCall, 1);
    // The hook count is read before the frame and compared as a difference, so the check does not
    // depend on how often the hook ran during set-up.
    const int hooks = s->m_iMotionHooks;
    frame();
    EXPECT_EQ(s->m_iMotionHooks, hooks + 1) << "calc runs from the first frame";
    s->setTerminate(true);
    frames(2);
  }
}

// The swap of phase 2 for calc keeps the procedure's place in the walk: a
// spider set up over frames runs among two other tasks where one set up at
// once, made at the same point, runs.
TEST_F(SpiderBase, AfterTheSwapCalcKeepsItsPlaceAmongTheTasks) {
  // The order of creation is the test: first, the two spiders, then last. Each spider notes the
  // frame counts of first and last when its calc runs. A calc that had slipped behind last in the
  // walk would find last's count already raised for that frame, and its pairs would differ from
  // those of the other spider.
  TTestEnemy* first = new TTestEnemy(3, at(0, 0, -200));
  TTestSpider* phased = spider(TEnemySpiderBase::TYPE_SPIDER);
  // The flag is static and matters while a spider is being constructed, so it is raised for atOnce
  // alone and lowered before anything else is made.
  TEnemySpiderBase::s_bInitAtOnce = true;
  TTestSpider* atOnce = spider(TEnemySpiderBase::TYPE_SPIDER, -60, -60);
  TEnemySpiderBase::s_bInitAtOnce = false;
  TTestEnemy* last = new TTestEnemy(3, at(0, 0, -200));
  // The spiders hold plain pointers to the two counters. That is why first and last are ended only
  // after the final frame has run.
  for (TTestSpider* s : {phased, atOnce}) {
    s->m_pBefore = &first->m_iFrames;
    s->m_pAfter = &last->m_iFrames;
  }
  frames(6);
  ASSERT_TRUE(phased->ready());
  ASSERT_GE(phased->m_seen.size(), 2u);
  // The frames both ran calc in: the same counts seen.
  const std::vector<std::pair<int, int>> tail(atOnce->m_seen.end() - static_cast<long>(phased->m_seen.size()),
                                              atOnce->m_seen.end());
  // The spider set up at once has run calc in more frames, so its list is longer. Taking as many
  // entries from its end as phased has lines both lists up on the same frames.
  EXPECT_EQ(phased->m_seen, tail);
  first->end();
  last->end();
}

// The spider ends itself during the frames, so its pointer must not be used afterwards. The handle
// is saved first and looked up in the id manager, and the count of 1 shows that five frames do not
// repeat the message.
TEST_F(SpiderBase, AModelTheBanksCannotGiveEndsTheSpiderOnce) {
  TTestSpider* s = spider(TEnemySpiderBase::TYPE_SPIDER, -50, -50, kMissing);
  const u32 id = s->ulHandle;
  frames(5);
  EXPECT_EQ(ov::_sIdManager::get(id), nullptr);
  EXPECT_EQ(said("TEnemySpiderBase: cannot load the model em_spider_missing.efo"), 1);
}

TEST_F(SpiderBase, TheGroundSnapFollowsTheSpidersOwnUpAxis) {
  // Tilted to the slope, 5 along the slope's normal above the point
  // (50, 50 s, -50): it lands there, not where a vertical drop meets the
  // slope.
  const float s = ArenaGround::kSlope;
  const _sVector3d n = {-0.5f, 0.8660254f, 0};
  const _sVector3d surface = {50, 50 * s, -50};
  // Five along the normal moves the start by -2.5 in x and about +4.33 in y, so it stands at x =
  // 47.5. Snapping along the tilted axis has to bring x back to 50, while a drop straight down
  // would leave it at 47.5; the last check on the slope tells the two apart.
  const _sVector3d start = surface + n * 5.0f;
  _sMatrix34 m = _sMatrix34::unit;
  // The axes are the columns of the matrix and the position is column 3. Both tilted axes come
  // from one turn of 30 degrees about z, so they stay square to each other and of length 1, and
  // the z column of the unit matrix can stay as it is.
  m.m[0][0] = 0.8660254f, m.m[1][0] = 0.5f;  // x along the slope
  m.m[0][1] = n.x, m.m[1][1] = n.y;          // y its normal
  m.m[0][3] = start.x, m.m[1][3] = start.y, m.m[2][3] = start.z;
  // TYPE_WA finishes its set-up in a single call, so one frame is enough for the snap to have
  // happened.
  auto* tilted = new TTestSpider(TEnemySpiderBase::TYPE_WA, kRow, m);
  frame();
  ASSERT_TRUE(tilted->ready());
  const _sVector3d landed = columnOf(tilted->m_matInit, 3);
  EXPECT_NEAR(landed.x, surface.x, 1e-3f);
  EXPECT_NEAR(landed.y, surface.y, 1e-3f);
  EXPECT_NEAR(tilted->m_Modules.m_MoveModule.m_vPos.x, surface.x, 1e-3f);
  EXPECT_GT(std::fabs(landed.x - start.x), 1.0f) << "a vertical drop would keep x";
  // Over the hole nothing is within 10: it stays.
  auto* floating = new TTestSpider(TEnemySpiderBase::TYPE_WA, kRow, at(-50, 5, 50));
  frame();
  EXPECT_EQ(columnOf(floating->m_matInit, 3), (_sVector3d{-50, 5, 50}));
}

TEST_F(SpiderBase, ScaleCameraCullingAndTheGroundSpidersSideTests) {
  using S = TEnemySpiderBase;
  for (float scale : {1.0f, 0.5f}) {
    S::s_fDispScale = scale;
    TTestSpider* s = spider(S::TYPE_WA);
    // The scale has to be read before the first frame, because the set-up in that frame multiplies
    // it by s_fDispScale. Read later, it would already hold the factor: at 0.5 the expected value
    // would be a quarter of the model's own scale.
    const _sVector3d before = s->m_Modules.m_SOModule.getScaleVector();
    frame();
    EXPECT_EQ(s->m_Modules.m_SOModule.getScaleVector(), before * scale);
  }
  // The display scale is static and would still be 0.5 from the loop above for the spiders that
  // follow.
  S::s_fDispScale = 1.0f;
  for (int type = 0; type < S::TYPE_NUM; ++type) {
    SCOPED_TRACE(type);
    TTestSpider* s = spider(static_cast<S::TYPE>(type));
    framesToReady(s);
    const VRBEnemyCameraModule& camera = s->m_Modules.m_CameraModule;
    // The camera takes an interest by default in three of the types only; the others, the ground
    // spider among them, start at priority 0.
    const bool interest = type == S::TYPE_WA || type == S::TYPE_360 || type == S::TYPE_360P;
    EXPECT_EQ(camera.m_iDefaultPriority, interest ? 1 : 0);
    EXPECT_EQ(camera.m_fDistanceLimit, 150.0f);
    EXPECT_TRUE(camera.m_bUseBone);
    EXPECT_EQ(s->m_Modules.m_SOModule.m_fCullRadius, 15.0f);
    const VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    const bool ground = type == S::TYPE_SPIDER;
    // The ground spider alone slides along what it runs into, tests side materials and climbs
    // steps up to 10. The other types keep collide mode 0, no side test and a step height of 3.
    EXPECT_EQ(move.m_iCollideMoveMode, ground ? VRBEnemyMoveModule::COLLIDEMOVE_SLIDE2 : 0);
    EXPECT_EQ(s->m_Collision.m_CheckModule.isEnableSideMaterial(), ground);
    if (ground) {
      EXPECT_EQ(s->m_Collision.m_CheckModule.getSideMaterialType(), 0x4000);
    }
    EXPECT_EQ(move.m_fStepHeight, ground ? 10.0f : 3.0f);
    // This compares pointers: the move module must refer to the manager's own inverse view matrix,
    // not to a copy that would stay behind when the camera moves.
    EXPECT_EQ(move.getDependMatrix(), gEnemyManager_getViewMatrixInv());
    EXPECT_TRUE(move.isEnableUpdateDependMatrix());
    EXPECT_FALSE(move.isEnableCalcDependMatrix());
    s->setTerminate(true);
  }
  // Without a pelvis the interest stays on the move module's position.
  TTestSpider* plain = spider(S::TYPE_WA, -50, -50, kNoPelvis);
  frame();
  EXPECT_FALSE(plain->m_Modules.m_CameraModule.m_bUseBone);
}

// The first half picks the creation sequence through the option data and reads the mode the set-up
// derives from it. The second half calls setAIMode directly: it returns the mode that was left,
// restarts the count only on a real change, and never leaves DEATH.
TEST_F(SpiderBase, TheCreationSequenceSetsTheAIModeAndSetAIModeKeepsItsRules) {
  using S = TEnemySpiderBase;
  struct Case {
    int sequence;
    S::AIMODE mode;
  };
  for (const Case& c : {Case{0, S::NONE}, Case{1, S::APPEAR}, Case{2, S::APPEARATTACK}}) {
    SCOPED_TRACE(c.sequence);
    VRBEnemyOptionData option;
    option.setSequenceSetType(VRBEnemyOptionData::SEQSET_SEQ);
    option.setSequenceParam(c.sequence);
    TTestSpider* s = spider(S::TYPE_WA, -50, -50, kRow, &option);
    // The flag is raised before the set-up runs, so that the frame shows who clears it: only a
    // spider created attacking loses m_bFree.
    s->m_Modules.m_MoveModule.m_bFree = true;
    frame();
    EXPECT_EQ(s->m_eAIMode, c.mode);
    EXPECT_EQ(s->m_Modules.m_MoveModule.m_bFree, c.mode != S::APPEARATTACK);
  }
  TTestSpider* s = spider(S::TYPE_WA);
  frame();
  s->m_iAIModeCnt = 7;
  EXPECT_EQ(s->setAIMode(S::NONE), S::NONE);
  EXPECT_EQ(s->m_iAIModeCnt, 7) << "unchanged: the count goes on";
  EXPECT_EQ(s->setAIMode(S::WAIT), S::NONE);
  EXPECT_EQ(s->m_iAIModeCnt, 0);
  EXPECT_EQ(s->setAIMode(S::DEATH), S::WAIT);
  // DEATH is final. The call reports DEATH as the previous mode and changes nothing, so a caller
  // cannot tell from the return value alone whether its request was taken.
  EXPECT_EQ(s->setAIMode(S::WAIT), S::DEATH);
  EXPECT_EQ(s->m_eAIMode, S::DEATH);
  EXPECT_STREQ(S::strAIModeName[S::APPEARATTACK], "APPEARATTACK");
}

TEST_F(SpiderBase, EachFrameStartsWithoutMovesAndActionsNeedTheGround) {
  TTestSpider* s = spider(TEnemySpiderBase::TYPE_WA);
  frames(3);
  EXPECT_TRUE(s->m_bWaterCheck);
  s->m_eAIMode = TEnemySpiderBase::WAIT;  // a mode the base's AI leaves still
  // Both vectors are given values by hand, so that the frame has something to clear. WAIT adds no
  // movement of its own, which would hide the reset.
  s->m_vecMove = {1, 2, 3};
  s->m_vecRot = {0, 0.5f, 0};
  frame();
  EXPECT_EQ(s->m_vecMove, _sVector3d::zero);
  EXPECT_EQ(s->m_vecRot, _sVector3d::zero);

  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  // isEnableAction depends on the ground flag and on the running actions. The spider has to stand
  // first, or the checks below would fail for a reason other than the one they name.
  ASSERT_TRUE(move.m_bOnGround);
  EXPECT_TRUE(s->isEnableAction());
  move.m_bOnGround = false;
  EXPECT_FALSE(s->isEnableAction()) << "in the air";
  move.m_bOnGround = true;
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  so.setAction(2, 0);
  EXPECT_TRUE(s->isEnableAction()) << "an action of priority 0 does not count";
  // The limit lies between priorities 0 and 1. The walking and turning actions are requested with
  // priority 0, so they never block the next action, while an action of priority 1 blocks until
  // endAction.
  so.setAction(2, 1);
  EXPECT_FALSE(s->isEnableAction()) << "an action of priority 1 runs";
  so.endAction(2);
  EXPECT_TRUE(s->isEnableAction());
}

TEST_F(SpiderBase, TheLifetimeLimitEndsASpiderOnFrame3600) {
  TTestSpider* s = spider(TEnemySpiderBase::TYPE_WA);
  // The handle is taken while the spider lives, since the loop runs past its end. If it never
  // ended, gone would stay -1 and the check would fail instead of looping on; the 100 extra walks
  // leave room for a late end to be reported with its number.
  const u32 id = s->ulHandle;
  int gone = -1;
  for (int n = 1; n <= 3700 && gone < 0; ++n) {
    m_tasks->execute();
    if (ov::_sIdManager::get(id) == nullptr) gone = n;
  }
  // The first walk runs phase 2 (a type that loads at once); the 3600th
  // frame of calc after it ends the spider.
  EXPECT_EQ(gone, 1 + 3600);
}

TEST_F(SpiderBase, TheHeightBandAndAHeldAttackPosition) {
  TTestSpider* s = spider(TEnemySpiderBase::TYPE_WA);
  frame();
  // The band counts only once m_bDeathHeight is set. The spider stays on the ground throughout and
  // the band is moved instead, so no physics takes part in the result.
  s->m_bDeathHeight = true;
  s->m_fDeathHeightMin = -1;
  s->m_fDeathHeightMax = 1;
  frames(3);
  EXPECT_FALSE(s->getTerminate()) << "standing at y = 0, inside the band";
  s->m_fDeathHeightMin = 0.5f;  // the ground now lies below the band
  frame();
  EXPECT_TRUE(s->getTerminate());

  TTestSpider* holder = spider(TEnemySpiderBase::TYPE_WA);
  frame();
  // The reservation is made directly with the manager and then written into the spider's fields,
  // as lockAttackPos would leave them. Ending the holder must give the position back, so the
  // manager's next query names the same index again.
  const int held = gEnemyManager_reserveAttackPosition(holder);
  ASSERT_GE(held, 0);
  holder->m_iAttackPos = held;
  holder->m_bAttackPosLock = true;
  EXPECT_NE(gEnemyManager_checkReserveAttackPosition(), held);
  holder->end();
  EXPECT_EQ(gEnemyManager_checkReserveAttackPosition(), held);
}

// A second generator with the same seed foretells the draws. The spider must be the next to draw
// after the seeding, and in this order: two angles for the axis, then the speed. A draw added
// before them or between them would shift every value.
TEST_F(SpiderBase, TheDeathSpinComesFromTwoDrawsAndAThird) {
  constexpr float kPi = 3.14159265f;
  for (u32 seed : {1u, 77u, kSpeciesSeed}) {
    SCOPED_TRACE(seed);
    ov::_sRandom::initRandMT(seed);
    std::mt19937 predict(seed);
    const auto draw = [&] { return ov::_sRandom::toUnitFloat(static_cast<u32>(predict())); };
    const float a = draw() * kPi, b = draw() * kPi, r = draw();
    TTestSpider* s = spider(TEnemySpiderBase::TYPE_WA);
    const _sVector3d axis = s->m_vecDeathRotAxis;
    // Two angles give an axis of length 1 whatever they are, as the squares add up to cos²b (cos²a
    // + sin²a) + sin²b = 1. No normalising is needed, and no draw can give a zero axis.
    EXPECT_NEAR(axis.x, std::cos(a) * std::cos(b), 1e-6f);
    EXPECT_NEAR(axis.y, std::sin(b), 1e-6f);
    EXPECT_NEAR(axis.z, std::sin(a) * std::cos(b), 1e-6f);
    // The speed lies between 5 and 15 degrees a step, in radians. A third draw of 0.5 gives 10
    // degrees, about 0.1745.
    const float lo = 5.0f * kPi / 180.0f, hi = 15.0f * kPi / 180.0f;
    EXPECT_NEAR(s->m_fDeathRotSpd, lo + (hi - lo) * r, 1e-6f);
    EXPECT_GE(s->m_fDeathRotSpd, lo);
    EXPECT_LE(s->m_fDeathRotSpd, hi);
    s->end();
  }
}

TEST_F(SpiderBase, TheMotionHookAlignsAStandingSpiderOnly) {
  TTestSpider* s = spider(TEnemySpiderBase::TYPE_WA, 50, -50);
  frame();
  ov::_sTree* body = s->m_Modules.m_SOModule.getTree(0);
  ASSERT_NE(body, nullptr);
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  const float sl = ArenaGround::kSlope;
  // The position and the ground hit are written by hand and the motion function is called
  // directly, so the alignment is seen alone, without a frame that would move the spider or find
  // its ground anew.
  move.m_vPos = {50, 50 * sl, -50};
  move.m_GroundHit.nrm = {-0.5f, 0.8660254f, 0};
  // Standing on the slope: its normal becomes the up axis; the hook runs.
  move.m_bOnGround = true;
  int hooks = s->m_iMotionHooks;
  s->ebProcessMotionFunc();
  // The body's matrix may carry a scale, so the axis is not of length 1. The x part of the normal,
  // -0.5, is multiplied by the axis's own length before the comparison.
  EXPECT_NEAR(body->mtxBase.m[0][1], -0.5f * length(columnOf(body->mtxBase, 1)), 1e-4f);
  EXPECT_EQ(s->m_iMotionHooks, hooks + 1);
  // Airborne: the tilt stays, the hook runs.
  const _sMatrix34 tilted = body->mtxBase;
  move.m_bOnGround = false;
  move.m_vPos = {-50, 0, -50};
  s->ebProcessMotionFunc();
  EXPECT_EQ(columnOf(body->mtxBase, 1), columnOf(tilted, 1));
  EXPECT_EQ(s->m_iMotionHooks, hooks + 2);
  // Dead: nothing, not even the hook.
  move.m_bOnGround = true;
  s->m_Modules.m_LifeModule.m_fLife = 0;
  s->ebProcessMotionFunc();
  EXPECT_EQ(columnOf(body->mtxBase, 1), columnOf(tilted, 1));
  EXPECT_EQ(s->m_iMotionHooks, hooks + 2);
}

// The attack rectangle follows the view: the design's 1360 x 768 frame with
// margins of 100, and any other view scaled from it.
TEST(SpiderStatics, TheAttackRectangleScalesWithTheView) {
  using S = TEnemySpiderBase;
  // The window size is global. It is saved here and put back at the end, followed by another
  // initStaticValue, because the rectangle is computed only in that call and would otherwise keep
  // the values of 640 x 480.
  const u32 w0 = ov::_sSystem::ulWindowSizeX, h0 = ov::_sSystem::ulWindowSizeY;
  struct Case {
    u32 w, h;
    float sx, sy, ex, ey;
  };
  // Each axis has its own scale. For 640 x 480 it is 640 / 1360 = 0.470588 across and 480 / 768 =
  // 0.625 down, so the margins of 100 become 47.0588 and 62.5 and the far edges 1260 * 0.470588 =
  // 592.941 and 668 * 0.625 = 417.5.
  for (const Case& c : {Case{1360, 768, 100, 100, 1260, 668}, Case{640, 480, 47.0588f, 62.5f, 592.941f, 417.5f}}) {
    SCOPED_TRACE(c.w);
    ov::_sSystem::ulWindowSizeX = c.w;
    ov::_sSystem::ulWindowSizeY = c.h;
    S::initStaticValue();
    EXPECT_NEAR(S::s_fAttackPosSX, c.sx, 1e-3f);
    EXPECT_NEAR(S::s_fAttackPosSY, c.sy, 1e-3f);
    EXPECT_NEAR(S::s_fAttackPosEX, c.ex, 1e-3f);
    EXPECT_NEAR(S::s_fAttackPosEY, c.ey, 1e-3f);
  }
  ov::_sSystem::ulWindowSizeX = w0;
  ov::_sSystem::ulWindowSizeY = h0;
  S::initStaticValue();
}

TEST(SpiderStatics, TheSoundItemsMapToTheFamilysCodes) {
  using SE = VRBEnemySoundModule;
  struct Case {
    SE::ITEM_SE item;
    int code;
  };
  // Both hit stages share one code. The items expected to give -1 are those for which the family
  // has no code, so a caller has to test for -1 before using the result.
  const Case cases[] = {{SE::SE_FIRST, 0xff4403},       {SE::SE_ATTACK, 0x12b4406},
                        {SE::SE_ATTACK_HIT, 0x4131800}, {SE::SE_HIT, 0xff4811},
                        {SE::SE_HIT_STAGE1, 0xff4407},  {SE::SE_HIT_STAGE2, 0xff4407},
                        {SE::SE_DEATH, 0xff440e},       {SE::SE_FREE1, -1},
                        {SE::SE_HIT_NODAMAGE, -1},      {SE::SE_FREE8, -1},
                        {SE::SE_SIGHT_BREAK, -1},       {SE::SE_SIGHT_BREAK_LARGE, -1},
                        {SE::SE_SIGHT_BREAK_LAST, -1}};
  // The code table needs no model: the hook reads nothing of the spider.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(TEnemySpiderBase::getSoundCodeFor(c.item), c.code);
  }
}


TEST_F(SpiderFight, AHeldPositionMovesOnlyToOneAtLeastThreeLower) {
  // With everything taken first, the releases below decide exactly which positions are free: 7
  // alone, then 5 and later 3.
  reserveAll();
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_WA);
  gEnemyManager_releaseAttackPosition(nullptr, 7);
  s->lockAttackPos();
  ASSERT_EQ(s->m_iAttackPos, 7);
  EXPECT_TRUE(s->m_bAttackPosLock);
  gEnemyManager_releaseAttackPosition(nullptr, 5);
  s->lockAttackPos();
  EXPECT_EQ(s->m_iAttackPos, 7) << "5 is only 2 lower";
  // From 7, position 3 is 4 lower and worth the change, where 5 was not. The margin keeps a spider
  // from swapping places each time a slightly better one falls free.
  gEnemyManager_releaseAttackPosition(nullptr, 3);
  s->lockAttackPos();
  EXPECT_EQ(s->m_iAttackPos, 3);
  EXPECT_TRUE(reserved(3));
  EXPECT_FALSE(reserved(7)) << "the old one released";

  // Its position leaves the formation: the first free enabled one.
  g_pEnemyManager->m_AttackPoint.m_bEnable[3] = false;
  s->lockAttackPos();
  EXPECT_EQ(s->m_iAttackPos, 5);
  EXPECT_FALSE(reserved(3));
  // And stays when the first free one is out of the formation too.
  g_pEnemyManager->m_AttackPoint.m_bEnable[5] = false;
  // The free positions are now 3 and 7. The first of them, 3, is disabled, and the spider does not
  // look further to 7 but keeps 5, although 5 is disabled as well.
  g_pEnemyManager->m_AttackPoint.m_bEnable[3] = false;
  s->lockAttackPos();
  EXPECT_EQ(s->m_iAttackPos, 5);
  for (int i = 0; i < CAttackPointModule::kNum; ++i) g_pEnemyManager->m_AttackPoint.m_bEnable[i] = true;

  s->unlockAttackPos();
  EXPECT_EQ(s->m_iAttackPos, -1);
  EXPECT_FALSE(s->m_bAttackPosLock);
  EXPECT_FALSE(reserved(5));
}

TEST_F(SpiderFight, WithAllTwentyTakenItHoldsMinusOne) {
  reserveAll();
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_WA);
  for (int n = 0; n < 3; ++n) s->lockAttackPos();
  EXPECT_EQ(s->m_iAttackPos, -1);
  // The lock flag says that the spider asked, not that it got a position. Code that uses
  // m_iAttackPos has to check it for -1 even when the flag is set, and the release must skip -1 as
  // well.
  EXPECT_TRUE(s->m_bAttackPosLock);
  s->unlockAttackPos();
  EXPECT_FALSE(s->m_bAttackPosLock);
  for (int i = 0; i < CAttackPointModule::kNum; ++i) EXPECT_TRUE(reserved(i)) << i << ": nothing released for -1";
}

// The position goes back at the attack's start, at death and when the
// spider is destroyed.
TEST_F(SpiderFight, ThePositionIsReleasedAtAttackDeathAndDestruction) {
  struct Case {
    const char* when;
    void (*act)(TTestSpider*);
  };
  const Case cases[] = {
      {"attack", [](TTestSpider* s) { s->m_Modules.m_AttackModule.beginAttack(); }},
      {"death", [](TTestSpider* s) { s->beginDeathFunc(); }},
      {"destruction", [](TTestSpider* s) { s->end(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    TTestSpider* s = fighter(TEnemySpiderBase::TYPE_SPIDER);
    s->lockAttackPos();
    // The index is copied before the action, because the destruction case leaves no spider to ask.
    // For the same reason the spider is ended afterwards only in the other two cases.
    const int held = s->m_iAttackPos;
    ASSERT_GE(held, 0);
    ASSERT_TRUE(reserved(held));
    c.act(s);
    EXPECT_FALSE(reserved(held));
    if (std::string(c.when) != "destruction") s->end();
  }
}

TEST_F(SpiderFight, TheAttackStartsWithActionEightAndEndAttackRestoresTheMove) {
  using S = TEnemySpiderBase;
  for (S::TYPE type : {S::TYPE_SPIDER, S::TYPE_360AMENBO}) {
    SCOPED_TRACE(type);
    TTestSpider* s = fighter(type);
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    // These values differ from what the attack sets, so each change is visible. The 360AMENBO type
    // must leave the camera alone: its extra value stays 9 and its priority stays the default,
    // where the ground spider gets 0 and 5.
    move.m_bFree = true;
    s->m_Modules.m_CameraModule.m_iExtra = 9;
    s->m_Modules.m_AttackModule.beginAttack();
    EXPECT_EQ(s->m_eAIMode, S::ATTACK);
    EXPECT_EQ(s->m_Modules.m_SOModule.getRequestedAction(), 8);
    EXPECT_FALSE(move.m_bFree);
    const bool amenbo = type == S::TYPE_360AMENBO;
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, amenbo ? s->m_Modules.m_CameraModule.m_iDefaultPriority : 5);
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iExtra, amenbo ? 9 : 0);

    // The two flags are put into a state an attack can leave behind, calculation on and gravity
    // off. Without the reset in endAttack the spider would go on following the matrix and would
    // not fall.
    move.setEnableCalcDependMatrix(true);
    move.setEnableGravity(false);
    s->endAttack();
    EXPECT_FALSE(move.m_Depend.m_bCalc);
    EXPECT_TRUE(move.m_bGravity);
    EXPECT_FALSE(s->m_Modules.m_AttackModule.isAttack());
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, s->m_Modules.m_CameraModule.m_iDefaultPriority);
    s->end();
  }
}

// What a hit does, by mode, type, sequence and how far its animation has
// played.
TEST_F(SpiderFight, AHitTurnsAndInterruptsByModeTypeSequenceAndProgress) {
  using S = TEnemySpiderBase;
  // The turn is 40 degrees, about 0.698 in radians, added to the turn the move module already
  // holds.
  constexpr float kTurn = 40.0f * 0.017453292f;
  // The outcomes differ in what the hit leaves behind. IGNORED changes nothing, TURN_ONLY turns
  // and notes the direction, HELD notes the direction but zeroes move and turn, and INTERRUPTED
  // turns, empties the sequence stack, ends the attack or approach and may choose a stagger walk
  // and an action.
  enum Outcome { IGNORED, TURN_ONLY, HELD, INTERRUPTED };
  struct Case {
    const char* what;
    S::TYPE type;
    S::AIMODE mode;
    int changeMode;  // s_iDamageSeqChangeMode
    bool attacking;
    int sequence;
    float progress;  // of the current animation, -1 for a zero-frame one
    Outcome outcome;
    int walk;    // the stagger walk on an interruption when the shot's side is negative (0: unchanged)
    int action;  // requested on an interruption (on the ground), -1 none
  };
  // The rows bracket the limits. In change mode 2 the ground spider's sequences 19 to 22 are held
  // at 0.5 of the animation and interrupted at 0.75; TYPE_WA's 35 is held at 0.4 and interrupted
  // at 0.6. In mode 1 a landing is interrupted even at 0.1, while the jumps 13 and 18 are held in
  // either mode.
  const Case cases[] = {
      {"missile wait", S::TYPE_360, S::MISSILE_WAIT, 2, false, 0, 0, IGNORED, 0, -1},
      {"missile", S::TYPE_360, S::MISSILE, 2, false, 0, 0, IGNORED, 0, -1},
      {"mode 4 turns only", S::TYPE_SPIDER, S::TO_WAIT, 4, true, 13, 0, TURN_ONLY, 0, -1},
      {"mode 3 keeps an attack", S::TYPE_SPIDER, S::ATTACK, 3, true, 20, 0.9f, TURN_ONLY, 0, -1},
      {"jump 13", S::TYPE_SPIDER, S::ATTACK, 2, true, 13, 0.9f, HELD, 0, -1},
      {"jump 18", S::TYPE_SPIDER, S::ATTACK, 1, true, 18, 0.9f, HELD, 0, -1},
      {"landing early", S::TYPE_SPIDER, S::ATTACK, 2, true, 19, 0.5f, HELD, 0, -1},
      {"landing late", S::TYPE_SPIDER, S::ATTACK, 2, true, 22, 0.75f, INTERRUPTED, 2, 11},
      {"landing, mode 1", S::TYPE_SPIDER, S::ATTACK, 1, true, 20, 0.1f, INTERRUPTED, 2, 11},
      {"landing of no frames", S::TYPE_SPIDER, S::ATTACK, 2, true, 21, -1, INTERRUPTED, 2, 11},
      {"not attacking", S::TYPE_SPIDER, S::TO_WAIT, 2, false, 13, 0, INTERRUPTED, 2, 11},
      {"WA catch 22", S::TYPE_WA, S::ATTACK, 2, true, 22, 0.9f, TURN_ONLY, 0, -1},
      {"WA catch 29", S::TYPE_WA, S::ATTACK, 2, true, 29, 0.9f, TURN_ONLY, 0, -1},
      {"WA hold early", S::TYPE_WA, S::ATTACK, 2, true, 35, 0.4f, HELD, 0, -1},
      {"WA hold late", S::TYPE_WA, S::ATTACK, 2, true, 35, 0.6f, INTERRUPTED, 6, 11},
      {"WA jump", S::TYPE_WA, S::ATTACK, 2, true, 13, 0.1f, INTERRUPTED, 6, 11},
      {"WB", S::TYPE_WB, S::ATTACK, 2, true, 13, 0.1f, INTERRUPTED, 0, 11},
      {"360", S::TYPE_360, S::TO_WAIT, 2, false, 0, 0, INTERRUPTED, 6, -1},
      {"360p", S::TYPE_360P, S::TO_WAIT, 2, false, 0, 0, INTERRUPTED, 6, -1},
      {"spider 5", S::TYPE_SPIDER5, S::TO_WAIT, 2, false, 0, 0, INTERRUPTED, 6, -1},
      {"amenbo", S::TYPE_360AMENBO, S::TO_WAIT, 2, false, 0, 0, INTERRUPTED, 0, -1},
  };
  for (const Case& c : cases) {
    // The shot's direction against the left vector: positive turns left.
    for (bool positive : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (positive ? ", side positive" : ", side negative"));
      S::s_iDamageSeqChangeMode = c.changeMode;
      TTestSpider* s = fighter(c.type);
      frame();
      VRBEnemySOModule& so = s->m_Modules.m_SOModule;
      VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
      // beginAttack sets the mode to ATTACK and requests action 8. So the request is cleared and
      // the mode written after it; otherwise the checks below would find the attack's request in
      // place of the hit's.
      if (c.attacking) s->m_Modules.m_AttackModule.beginAttack();
      so.clearActionRequest();
      s->m_eAIMode = c.mode;
      so.setSequence(c.sequence, 0);
      ASSERT_EQ(so.getCurrentSequence(), c.sequence);
      ixo::Animation* anim = so.getAnimation(so.getCurrentAnimation());
      ASSERT_NE(anim, nullptr);
      const u16 frames0 = anim->_frameCount;
      // A count of zero leaves no fraction to compute. Such an animation has to count as played
      // out, so the hit interrupts it. The count is changed in the animation itself and put back
      // right after the call.
      if (c.progress < 0) {
        anim->_frameCount = 0;
      } else {
        anim->_currentFrame = c.progress * static_cast<float>(anim->_frameCount);
      }
      // One entry on the stack makes the outcome readable: popSequence gives back this sequence
      // when the hit left the stack alone and -1 when the hit emptied it.
      so.pushSequence();
      move.m_bOnGround = true;
      // The move has a height part of 2, which must not reach the damage direction: (3, 2, 4) is
      // noted as (3, 0, 4).
      move.m_vMove = {3, 2, 4};
      move.m_vRot = {0, 0.25f, 0};
      s->m_iWalkSeq = 0;
      const _sVector3d left = so.getVecLeft();
      // The side is the sign of the hit direction along the left vector. Using that vector itself,
      // or its opposite, gives the clearest case of each side.
      s->m_Collision.m_vecHitDir = positive ? left : left * -1.0f;
      const float turn = positive ? kTurn : -kTurn;
      s->beginDamageFunc();
      anim->_frameCount = frames0;
      if (c.outcome == IGNORED) {
        EXPECT_FLOAT_EQ(move.m_vRot.y, 0.25f);
        EXPECT_EQ(s->m_vecDamageDir, _sVector3d::zero);
      } else if (c.outcome == HELD) {
        EXPECT_EQ(move.m_vRot, _sVector3d::zero);
        EXPECT_EQ(move.m_vMove, _sVector3d::zero);
        EXPECT_EQ(s->m_vecDamageDir, (_sVector3d{3, 0, 4}));
      } else {
        EXPECT_FLOAT_EQ(move.m_vRot.y, 0.25f + turn);
        EXPECT_EQ(s->m_vecDamageDir, (_sVector3d{3, 0, 4}));
      }
      // The control bit marks a hit that the ground spider is holding back. TYPE_WA is held in one
      // case too, but without the bit.
      EXPECT_EQ(s->getBeginDamageCtrlBit(), c.outcome == HELD && c.type == S::TYPE_SPIDER ? 1u : 0u);
      const bool interrupted = c.outcome == INTERRUPTED;
      EXPECT_EQ(so.popSequence().first, interrupted ? -1 : c.sequence) << "the stack emptied";
      // The stagger walks come in pairs by side: 2 or 3 for the ground spider, 6 or 7 for the
      // types listed with 6. TYPE_WB and the 360AMENBO type have none, and their walk stays 0.
      EXPECT_EQ(s->m_iWalkSeq, interrupted && c.walk != 0 ? c.walk + (positive ? 1 : 0) : 0);
      EXPECT_EQ(so.hasActionRequest() ? so.getRequestedAction() : -1, interrupted ? c.action : -1);
      if (interrupted) {
        EXPECT_FALSE(s->m_Modules.m_AttackModule.isAttack());
        EXPECT_FALSE(s->m_Modules.m_AttackModule.isToAttack());
      }
      s->setBeginDamageCtrlBit(0);
      s->end();
    }
  }
  S::s_iDamageSeqChangeMode = 2;
}

TEST_F(SpiderFight, AHitInTheAirAsksForTheAirDamage) {
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_SPIDER);
  frame();
  // The same hit on the ground asks for action 11; the ground flag alone makes it 12.
  s->m_Modules.m_MoveModule.m_bOnGround = false;
  s->beginDamageFunc();
  EXPECT_EQ(s->m_Modules.m_SOModule.getRequestedAction(), 12);
}

TEST_F(SpiderFight, DeathStopsEverythingAndThrowsTheBody) {
  using S = TEnemySpiderBase;
  struct Case {
    S::TYPE type;
    _sVector3d damageDir;
    _sVector3d vel;   // the death velocity
    _sVector3d push;  // added to the frame's move
    int priority;
  };
  // The damage direction is brought to length 2 and 4 is added upwards: (3, 0, 4) has length 5 and
  // gives (1.2, 4, 1.6), whose flat part is also the push on the frame's move. With a zero
  // direction, or a tiny upright one, the body only goes straight up and no division by a zero
  // length may spoil the result.
  const Case cases[] = {
      {S::TYPE_SPIDER, {3, 0, 4}, {1.2f, 4, 1.6f}, {1.2f, 0, 1.6f}, 1},
      {S::TYPE_WB, {0, 0, 0}, {0, 4, 0}, {0, 0, 0}, 0},
      {S::TYPE_WA, {0, 1e-4f, 0}, {0, 4, 0}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TTestSpider* s = fighter(c.type);
    frame();
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    VRBEnemySOModule& so = s->m_Modules.m_SOModule;
    // An approach, an attack, a stacked sequence, a requested one and leftover values are set up
    // first, so that each thing death has to stop or clear is really there.
    s->m_Modules.m_AttackModule.beginToAttack();
    s->m_Modules.m_AttackModule.beginAttack();
    so.pushSequence();
    so.requestSequence(2, -1);
    s->m_Collision.m_CheckModule.m_iFlags = 0x3001;
    s->m_Modules.m_LifeModule.m_vDamageDir = c.damageDir;
    move.m_vMove = _sVector3d::zero;
    move.m_bFree = true;
    s->m_vecDeathRot = {1, 1, 1};
    s->m_iAIModeCnt = 9;
    s->beginDeathFunc();
    EXPECT_EQ(s->m_eAIMode, S::DEATH);
    EXPECT_EQ(s->m_iAIModeCnt, 0);
    EXPECT_EQ(so.getRequestedAction(), 22);
    EXPECT_FALSE(so.hasSequenceRequest());
    EXPECT_EQ(so.popSequence().first, -1);
    EXPECT_FALSE(s->m_Modules.m_AttackModule.isAttack());
    EXPECT_FALSE(s->m_Modules.m_AttackModule.isToAttack());
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, c.priority);
    // Of the flags 0x3001 only the bit 0x1000 goes; the others have to survive.
    EXPECT_EQ(s->m_Collision.m_CheckModule.m_iFlags, 0x2001);
    for (int i = 0; i < 3; ++i) {
      // The loop walks x, y and z from the address of x, which relies on the three floats lying
      // next to each other in the vector.
      EXPECT_NEAR((&s->m_vecDeathVel.x)[i], (&c.vel.x)[i], 1e-5f) << i;
      EXPECT_NEAR((&move.m_vMove.x)[i], (&c.push.x)[i], 1e-5f) << i;
    }
    EXPECT_FALSE(move.m_bFree);
    EXPECT_EQ(s->m_vecDeathRot, _sVector3d::zero);
    // Dead already: the count restarts all the same.
    s->m_iAIModeCnt = 5;
    s->beginDeathFunc();
    EXPECT_EQ(s->m_iAIModeCnt, 0);
    s->end();
  }
}

// The walk's turn: a spider that never approached, 10000/65536 of a turn
// off its target and 20 frames into TO_WAIT, turns 532 units in a call; a
// second call turns again.
TEST_F(SpiderFight, TheWalksTurnIsLimitedAndAppliedByEachCall) {
  // Angles are counted in units of 1/65536 of a turn, so one unit is pi / 32768. The 10000 units
  // here are about 55 degrees, and the 532 allowed in a call about 2.9.
  constexpr float kUnit = 3.14159265f / 32768.0f;
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_SPIDER);
  frame();
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  const _sMatrix34& root = *s->m_Modules.m_SOModule.getWorldMatrix(0);
  const _sVector3d pos = columnOf(root, 3);
  // The heading is read from the z column of the root matrix, the spider's front, and the target
  // is laid 100 away at the wanted angle from it. That is far beyond any arrival distance, so both
  // calls have to return false.
  const float yaw = std::atan2(root.m[0][2], root.m[2][2]) + 10000.0f * kUnit;
  const _sVector3d target = pos + _sVector3d{std::sin(yaw), 0, std::cos(yaw)} * 100.0f;
  ASSERT_NEAR(VRBEnemyBase::getAngleDiff(&root, &target), 10000, 1);
  s->m_eAIMode = TEnemySpiderBase::TO_WAIT;
  s->m_iAIModeCnt = 20;
  // The turn is added to m_vRot, not written over it, which is why a second call doubles it. It
  // has to be zeroed before each separate measurement.
  move.m_vRot = _sVector3d::zero;
  EXPECT_FALSE(s->AImoveToWorldPos(target, false));
  EXPECT_NEAR(move.m_vRot.y, 532 * kUnit, 1e-6f);
  EXPECT_FLOAT_EQ(s->m_vecMove.z, 1.0f);
  EXPECT_FALSE(s->AImoveToWorldPos(target, false));
  EXPECT_NEAR(move.m_vRot.y, 2 * 532 * kUnit, 1e-6f);
  // Approach frames widen the limit by 16 each.
  move.m_vRot = _sVector3d::zero;
  // Ten approach frames add 10 * 16 = 160 units, so the limit is 692. The angle of 10000 is still
  // far above it, so the limit decides the result.
  s->m_Modules.m_AttackModule.m_iToAttackFrames = 10;
  s->AImoveToWorldPos(target, false);
  EXPECT_NEAR(move.m_vRot.y, (532 + 160) * kUnit, 1e-6f);
}

// Arrival by type, transform and mode.
TEST_F(SpiderFight, ArrivalByTypeTransformAndMode) {
  using S = TEnemySpiderBase;
  struct Case {
    const char* what;
    S::TYPE type;
    bool free360;
    S::AIMODE mode;
    int modeFrames;
    _sVector3d offset;
    bool arrived;
  };
  // The offsets sit on either side of each limit. Height separates the transforms: (0, 50, 5)
  // arrives because only the flat 5 counts, while in the 360 transform (0, 9, 5) is about 10.3
  // away and does not. MOVE_TO_TARGET gives up on height after more than 300 frames, but only
  // within a flat distance of about 3.
  const Case cases[] = {
      {"approach inside 10", S::TYPE_SPIDER, false, S::TO_ATTACK, 0, {0, 0, 9.9f}, true},
      {"approach outside 10", S::TYPE_SPIDER, false, S::TO_ATTACK, 0, {0, 0, 10.1f}, false},
      {"height ignored", S::TYPE_SPIDER, false, S::ATTACK, 0, {0, 50, 5}, true},
      {"amenbo inside 30", S::TYPE_360AMENBO, false, S::TO_ATTACK, 0, {0, 0, 29}, true},
      {"amenbo outside 30", S::TYPE_360AMENBO, false, S::TO_ATTACK, 0, {0, 0, 31}, false},
      {"waiting: below 5", S::TYPE_SPIDER, false, S::TO_WAIT, 0, {0, 0, 4.9f}, true},
      {"waiting: 5", S::TYPE_SPIDER, false, S::TO_WAIT, 0, {0, 0, 5.1f}, false},
      {"360: 3D distance", S::TYPE_360, true, S::TO_ATTACK, 0, {0, 9, 5}, false},
      {"360 move, 300 frames", S::TYPE_360, true, S::MOVE_TO_TARGET, 300, {0, 20, 3}, false},
      {"360 move, 301 frames", S::TYPE_360, true, S::MOVE_TO_TARGET, 301, {0, 20, 3}, true},
      {"360 move, flat too long", S::TYPE_360, true, S::MOVE_TO_TARGET, 301, {0, 20, 3.2f}, false},
      {"normal move, 301 frames", S::TYPE_360, false, S::MOVE_TO_TARGET, 301, {0, 20, 11}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTestSpider* s = fighter(c.type);
    frame();
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    // The transform is set by hand because it does not follow from the type: the last row runs a
    // TYPE_360 in the normal transform, where the rule for more than 300 frames does not help.
    move.setTransformMode(c.free360 ? VRBEnemyMoveModule::TRANSFORM_360 : VRBEnemyMoveModule::TRANSFORM_NORMAL);
    s->m_eAIMode = c.mode;
    s->m_iAIModeCnt = c.modeFrames;
    s->m_vecMove = _sVector3d::zero;
    // With a rate of 0.5 the forward move shows both that the rate is applied and whether the
    // spider is still driven: 0.5 when it is, 0 when it has stopped.
    s->m_fMoveSpeedRate = 0.5f;
    EXPECT_EQ(s->AImoveToWorldPos(move.m_vPos + c.offset, false), c.arrived);
    // Arrived, only the amenbo keeps gliding.
    const bool glides = !c.arrived || c.type == S::TYPE_360AMENBO;
    EXPECT_FLOAT_EQ(s->m_vecMove.z, glides ? 0.5f : 0.0f);
    s->end();
  }
}

TEST_F(SpiderFight, ForwardOnlyNeverSteersBackAgainstTheBaseDirection) {
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_SPIDER);
  frame();
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  s->m_eAIMode = TEnemySpiderBase::TO_ATTACK;
  const _sVector3d b = *gEnemyManager_getBaseDirection();
  ASSERT_NEAR(length(b), 1.0f, 1e-4f);
  // Swapping x and z with one sign changed gives a direction square to the base direction on the
  // ground, of the same length 1.
  const _sVector3d side = {-b.z, 0, b.x};
  const _sMatrix34& root = *s->m_Modules.m_SOModule.getWorldMatrix(0);
  const auto turnTo = [&](const _sVector3d& target, bool forwardOnly) {
    move.m_vRot = _sVector3d::zero;
    // Half a turn is 32768 units, so a limit of 100000 never cuts the angle. The turn then shows
    // the whole direction steered to, and two targets can be compared through it.
    s->m_iTurnLimit = 100000;  // the whole angle
    s->AImoveToWorldPos(target, forwardOnly);
    return move.m_vRot.y;
  };
  // Behind along the base direction and 100 to the side: forward only
  // steers to the side point alone; far enough that no push is added.
  const _sVector3d behind = move.m_vPos - b * 60.0f + side * 100.0f;
  const _sVector3d sidePoint = move.m_vPos + side * 100.0f;
  EXPECT_NEAR(turnTo(behind, true), turnTo(sidePoint, false), 1e-4f);
  // Guards the check above it: the two targets lie about 31 degrees apart as seen from the spider,
  // so equal turns there cannot come from both calls ignoring the flag.
  EXPECT_GT(std::fabs(turnTo(behind, true) - turnTo(behind, false)), 0.1f);
  // A target 12 away along the side is pushed 18 ahead along b.
  const _sVector3d nearPoint = move.m_vPos + side * 12.0f;
  EXPECT_NEAR(turnTo(nearPoint, true), turnTo(nearPoint + b * 18.0f, false), 1e-4f);
  (void)root;
}

TEST_F(SpiderFight, TheLegSpeedEasesTowardTheOffset) {
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_SPIDER);
  ASSERT_EQ(g_pVehicle, nullptr);
  s->m_fMotSpeed = 1.0f;
  s->setMotSpeedTimesOffset(10.0f, 123.0f);
  // One call closes a twentieth of the gap to the target. An offset of 10 gives the target 10 / 26
  // = 0.384615, so 1 becomes 1 - 0.05 * 0.615385 = 0.969231. The second argument, 123, leaves no
  // trace in the result.
  EXPECT_NEAR(s->m_fMotSpeed, 0.969231f, 1e-6f);
  // The ride's speed of 1.2037038 a frame raises the target by 1.
  {
    acpVehicle vehicle;
    vehicle.m_vVelocity = _sVector3d{0.6f, 0, 0.8f} * 1.2037038f;
    // The global points to a local object, so it is set back to null before the block ends. The
    // direction (0.6, 0, 0.8) has length 1, so the factor is the speed itself, and the target
    // becomes 1.384615.
    g_pVehicle = &vehicle;
    s->m_fMotSpeed = 1.0f;
    s->setMotSpeedTimesOffset(10.0f, 0.0f);
    g_pVehicle = nullptr;
    EXPECT_NEAR(s->m_fMotSpeed, 1.0f + 0.05f * (10.0f / 26.0f), 1e-6f);
  }
  // The offsets of the waits and the approach from the signed distance.
  struct Case {
    float s, wait, approach;
  };
  // The points fit 0.1 per unit ahead and 2.5 per unit behind for the waits, kept within -140 and
  // 40: 100 gives 10 and -50 gives -125. The approach is kept within -40 and 40 on both sides,
  // which -50 and 100 already reach.
  for (const Case& c :
       {Case{100, 10, 40}, Case{-50, -125, -40}, Case{1000, 40, 40}, Case{-1000, -140, -40}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.s);
    EXPECT_FLOAT_EQ(TEnemySpiderBase::waitSpeedOffset(c.s), c.wait);
    EXPECT_FLOAT_EQ(TEnemySpiderBase::approachSpeedOffset(c.s), c.approach);
  }
  // The signed distance: negative behind the spider's front.
  const _sVector3d front = s->m_Modules.m_SOModule.getVecFront();
  const _sVector3d pos = s->m_Modules.m_MoveModule.m_vPos;
  EXPECT_NEAR(s->signedDistance(pos + front * 100.0f), 100.0f, 1e-3f);
  // The extra 30 in height must not count: the distance is measured along the ground.
  EXPECT_NEAR(s->signedDistance(pos - front * 50.0f + _sVector3d{0, 30, 0}), -50.0f, 1e-3f);
}

TEST_F(SpiderFight, ActionsComeAtTheThresholdsWhenAllowed) {
  struct Case {
    float move, rot;
    int action;
  };
  // The limit lies above 0.01, which itself asks for nothing. Moving goes before turning: with a
  // move of 0.02 and a turn of 0.5 the spider asks for action 2, not 5, and the turn counts only
  // when the move is too small.
  const Case cases[] = {{0.02f, 0.5f, 2}, {-0.02f, 0.5f, 3},    {0.01f, 0.02f, 5},
                        {0, -0.02f, 4},   {-0.01f, -0.01f, -1}, {0.005f, 0, -1}};
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_SPIDER);
  frame();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  for (bool allowed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.move);
      so.clearActionRequest();
      // The ground flag stands for the whole permission here: without it isEnableAction refuses,
      // and no request may appear even for the large values.
      move.m_bOnGround = allowed;
      s->m_vecMove = {0, 0, c.move};
      s->m_vecRot = {0, c.rot, 0};
      s->ebProcessActionFunc();
      EXPECT_EQ(so.hasActionRequest() ? so.getRequestedAction() : -1, allowed ? c.action : -1);
      if (so.hasActionRequest()) {
        // Priority 0 matters: isEnableAction does not count such an action as running, so the next
        // frame can replace a walk or a turn at once.
        EXPECT_EQ(so.getRequestedActionPriority(), 0);
      }
    }
  }
}

// The modes of a frame, each from a start state.
TEST_F(SpiderFight, TheModesOfAFrame) {
  using S = TEnemySpiderBase;
  // Both counters grow in every mode.
  for (int mode = 0; mode < S::AIMODE_NUM; ++mode) {
    SCOPED_TRACE(S::strAIModeName[mode]);
    TTestSpider* s = fighter(S::TYPE_WB);
    s->m_eAIMode = static_cast<S::AIMODE>(mode);
    s->m_iAIModeCnt = 3;
    s->m_iAICnt = 7;
    s->ebProcessAIFunc();
    EXPECT_EQ(s->m_iAICnt, 8);
    // A mode that stays goes on from 3 to 4. A change sets the count to 0 before the frame adds
    // its one, so the new mode starts at 1.
    EXPECT_EQ(s->m_iAIModeCnt, s->m_eAIMode == mode ? 4 : 1);
    s->end();
  }
  // Walk-away leaves the wait and the approach.
  for (S::AIMODE mode : {S::NONE, S::TO_WAIT, S::TO_ATTACK}) {
    TTestSpider* s = fighter(S::TYPE_WB);
    s->m_eAIMode = mode;
    s->m_bWalkAway = true;
    s->ebProcessAIFunc();
    EXPECT_EQ(s->m_eAIMode, S::WALKAWAY);
    s->end();
  }
  // The attack waits for its action, then ends back in TO_WAIT.
  TTestSpider* s = fighter(S::TYPE_SPIDER);
  frame();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  s->m_Modules.m_AttackModule.beginAttack();
  // beginAttack only requests action 8. Setting it makes it the running action, which the ATTACK
  // mode waits for; the mode may end only after endAction. Gravity is switched off below so that
  // its return shows that endAttack was run.
  so.setAction(8, 8);
  s->m_Modules.m_MoveModule.setEnableGravity(false);
  s->ebProcessAIFunc();
  EXPECT_EQ(s->m_eAIMode, S::ATTACK);
  so.endAction(8);
  s->ebProcessAIFunc();
  EXPECT_EQ(s->m_eAIMode, S::TO_WAIT);
  EXPECT_FALSE(s->m_Modules.m_AttackModule.isAttack());
  EXPECT_TRUE(s->m_Modules.m_MoveModule.m_bGravity);
  // Dead: the approach ends every frame.
  s->m_eAIMode = S::DEATH;
  s->m_Modules.m_AttackModule.beginToAttack();
  // DEATH is written on both sides of beginToAttack, so that the AI call surely runs in that mode
  // whatever the start of an approach does to it.
  s->m_eAIMode = S::DEATH;
  s->ebProcessAIFunc();
  EXPECT_FALSE(s->m_Modules.m_AttackModule.isToAttack());
  s->end();
}

TEST_F(SpiderFight, AppearingSetsTheCameraPriorityWhileItsCategoryPlays) {
  using S = TEnemySpiderBase;
  struct Case {
    int sequence;
    S::AIMODE mode;
    int priority;
  };
  for (const Case& c : {Case{1, S::APPEAR, 0}, Case{2, S::APPEARATTACK, 5}}) {
    SCOPED_TRACE(c.sequence);
    VRBEnemyOptionData option;
    option.setSequenceSetType(VRBEnemyOptionData::SEQSET_SEQ);
    option.setSequenceParam(c.sequence);
    TTestSpider* s = spider(S::TYPE_WB, -50, -50, kRow, &option);
    ASSERT_EQ(s->m_eAIMode, c.mode);
    // A priority of 3 is expected in neither case, so the check shows that the AI wrote 0 or 5
    // itself.
    s->m_Modules.m_CameraModule.setPriority(3);
    s->ebProcessAIFunc();
    EXPECT_EQ(s->m_eAIMode, c.mode);
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, c.priority);
    // Sequence 0 belongs to neither appearing category. The mode therefore ends on the next AI
    // call, by what is playing and not by a count of frames.
    s->m_Modules.m_SOModule.setSequence(0, 0);
    s->ebProcessAIFunc();
    EXPECT_EQ(s->m_eAIMode, S::TO_WAIT);
    s->end();
  }
}

TEST_F(SpiderFight, WithoutAFreePositionItWalksToPositionZeroAndNeverApproaches) {
  reserveAll();
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_SPIDER);
  for (int n = 0; n < 120; ++n) {
    frame();
    // The checks stop the test at the first frame that breaks the rule and give its number. An
    // approach needs a held position, so reaching the place walked to must never be enough.
    ASSERT_EQ(s->m_eAIMode, TEnemySpiderBase::NONE) << n;
    ASSERT_EQ(s->m_iAttackPos, -1);
    ASSERT_FALSE(s->m_Modules.m_AttackModule.isToAttack());
  }
}

// The approach's stand-off: 80 along the base direction, 120 square to it,
// turned by a predicted draw.
TEST_F(SpiderFight, TheApproachStandsOffByTheBaseDirection) {
  using S = TEnemySpiderBase;
  const _sMatrix34& view = *gEnemyManager_getViewMatrixInv();
  const _sVector3d camera = columnOf(view, 3);
  const _sVector3d b = *gEnemyManager_getBaseDirection();
  const _sVector3d side = {-b.z, 0, b.x};
  struct Case {
    const char* what;
    _sVector3d at;  // from the camera
    float standOff;
    S::TYPE type;
  };
  const Case cases[] = {{"along", b * 50.0f, 80, S::TYPE_SPIDER},
                        {"square", side * 50.0f, 120, S::TYPE_WB},
                        {"amenbo", side * 50.0f, 120, S::TYPE_360AMENBO},
                        {"at the camera", {0, 0, 0}, 80, S::TYPE_SPIDER}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTestSpider* s = fighter(c.type);
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    // The spider is put 7 below the point, so a stand-off that took height into account would miss
    // the expected lengths.
    move.m_vPos = camera + c.at + _sVector3d{0, -7, 0};
    s->m_Modules.m_CameraModule.m_iExtra = 4;
    const u32 seed = 99;
    ov::_sRandom::initRandMT(seed);
    std::mt19937 predict(seed);
    // The draw from 0 to 1 is centred and scaled to at most 0.15 pi, or 27 degrees, to either
    // side. beginToAttack has to be the first to draw after the seeding for the prediction to
    // hold.
    const float r = (ov::_sRandom::toUnitFloat(static_cast<u32>(predict())) - 0.5f) * 0.3f * 3.14159265f;
    s->m_Modules.m_AttackModule.beginToAttack();
    EXPECT_EQ(s->m_eAIMode, S::TO_ATTACK);
    // At the camera itself the 80 of the table does not apply: without a direction nothing lies
    // along the base direction, so the full 120 is expected, laid out from -z and turned by r.
    const bool degenerate = c.at == _sVector3d::zero;
    // A spider at the camera has no direction: c = 0, the identity frame.
    EXPECT_NEAR(s->m_fDstDistPlus, degenerate ? 120.0f : c.standOff, 1e-3f);
    EXPECT_NEAR(s->m_fToAttackParam, r, 1e-6f);
    EXPECT_LE(std::fabs(s->m_fToAttackParam), 0.15f * 3.14159265f + 1e-6f);
    EXPECT_NEAR(length(s->m_vecDstOffset), s->m_fDstDistPlus, 1e-3f);
    if (degenerate) {
      EXPECT_NEAR(s->m_vecDstOffset.x, std::sin(r) * 120.0f, 1e-3f);
      EXPECT_NEAR(s->m_vecDstOffset.z, -std::cos(r) * 120.0f, 1e-3f);
    } else {
      // Toward the spider, turned by r.
      const _sVector3d toward = _sVector3d{c.at.x, 0, c.at.z} * (1.0f / length(_sVector3d{c.at.x, 0, c.at.z}));
      // The offset divided by its length is a unit vector, so its product with the direction to
      // the spider is the cosine of the angle between them, which has to be that of the draw.
      EXPECT_NEAR(dot(s->m_vecDstOffset, toward) / s->m_fDstDistPlus, std::cos(r), 1e-3f);
    }
    const bool amenbo = c.type == S::TYPE_360AMENBO;
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, amenbo ? s->m_Modules.m_CameraModule.m_iDefaultPriority : 3);
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iExtra, amenbo ? 4 : 0);
    s->end();
  }
}

TEST_F(SpiderFight, AMissileWaitsInItsSlotAndFliesWithATimedSight) {
  using S = TEnemySpiderBase;
  struct Case {
    float life;
    int sightType;
    float lifeAfter;
  };
  // The life after the launch fits a cap of 25: 40 falls to 25, while 16 and 10 stay. The sight
  // keeps the life from before the cap, and its type is 1 for 10 and 2 for 16 and 40.
  for (const Case& c : {Case{40, 2, 25}, Case{10, 1, 10}, Case{16, 2, 16}}) {
    SCOPED_TRACE(c.life);
    TTestSpider* s = fighter(S::TYPE_360);
    frame();
    s->setAIModeMissileWait();
    EXPECT_EQ(s->m_eAIMode, S::MISSILE_WAIT);
    EXPECT_TRUE(s->m_bMissileWait);
    EXPECT_EQ(s->m_iMissileWaitSlot, s->getID() % 4);
    VRBEnemyLifeModule& life = s->m_Modules.m_LifeModule;
    life.m_fLife = life.m_fLifeMax = c.life;
    const u32 seed = 1234;
    ov::_sRandom::initRandMT(seed);
    std::mt19937 predict(seed);
    // Three draws are taken in a fixed order: the flight time, then the two coordinates of the
    // target. The remainder by 60 plus 120 gives 120 to 179 frames, so the warning at 40 always
    // fits inside the flight.
    const int time = static_cast<int>(static_cast<u32>(predict()) % 60u) + 120;
    const float rx = ov::_sRandom::toUnitFloat(static_cast<u32>(predict()));
    const float ry = ov::_sRandom::toUnitFloat(static_cast<u32>(predict()));
    s->setAIModeMissile();
    EXPECT_EQ(s->m_eAIMode, S::MISSILE);
    EXPECT_TRUE(s->m_bMissile);
    EXPECT_EQ(s->m_Modules.m_SOModule.getRequestedAction(), 22);
    EXPECT_EQ(s->m_iMissileTime, time);
    EXPECT_GE(time, 120);
    EXPECT_LE(time, 179);
    ASSERT_EQ(s->m_sight.sightNum, 1);
    // The sight holds the address of the pelvis matrix and so follows the bone. It has to go when
    // the spider dies, which is checked further down.
    EXPECT_EQ(s->m_sight.matrix, s->m_Modules.m_SOModule.getNodeWorldMatrix("j_pelvis"));
    EXPECT_EQ(s->m_sight.timeUpCount, time);
    EXPECT_EQ(s->m_sight.warnStartCount, 40);
    EXPECT_EQ(s->m_sight.sights[0].type, c.sightType);
    EXPECT_FLOAT_EQ(s->m_sight.sights[0].radius, 10.0f);
    EXPECT_FLOAT_EQ(s->m_sight.sights[0].life, c.life);
    EXPECT_FLOAT_EQ(life.m_fLife, c.lifeAfter);
    EXPECT_FLOAT_EQ(life.m_fLifeMax, c.lifeAfter);
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, 3);
    // The target is a point of the static attack rectangle, so initStaticValue must have run
    // before a missile is launched.
    EXPECT_NEAR(s->m_vecMissileTarget.x, S::s_fAttackPosSX + (S::s_fAttackPosEX - S::s_fAttackPosSX) * rx, 1e-3f);
    EXPECT_NEAR(s->m_vecMissileTarget.y, S::s_fAttackPosSY + (S::s_fAttackPosEY - S::s_fAttackPosSY) * ry, 1e-3f);
    EXPECT_EQ(s->m_vecMissileTarget.z, 30.0f);
    // A missile ignores hits; death deletes its sight.
    s->beginDamageFunc();
    EXPECT_EQ(s->m_vecDamageDir, _sVector3d::zero);
    s->beginDeathFunc();
    EXPECT_EQ(s->m_sight.sights, nullptr);
    s->end();
  }
}

// The approach's end: a target ahead beyond the attack distance keeps
// walking; one behind does not hold the attack back; a slope between the
// spider's head and the camera delays it frame after frame; off screen the
// approach ends into TO_WAIT.
TEST_F(SpiderFight, TheApproachEndsInAnAttackOnlyInSightOfTheCamera) {
  using S = TEnemySpiderBase;
  one.sightOn = 1;
  // A wait of -1 keeps the manager from refusing an attack or an approach for coming too soon
  // after another, so that only the position and the view decide.
  g_pEnemyManager->setMinIntInAttack(-1);
  g_pEnemyManager->setMinIntToAttack(-1);
  struct Case {
    const char* what;
    _sVector3d eye, look;
    float targetAhead;  // the stand-off point along the spider's front
    S::AIMODE mode;     // after up to three frames of the AI in TO_ATTACK
    bool attacking;
  };
  const Case cases[] = {
      {"target ahead", {-50, 20, 0}, {-50, 0, -50}, 80, S::TO_ATTACK, false},
      {"target behind", {-50, 20, 0}, {-50, 0, -50}, -60, S::ATTACK, true},
      {"slope between", {60, 20, -50}, {-20, 0, -50}, -60, S::TO_ATTACK, false},
      {"off screen", {-50, 20, 0}, {-50, 20, 100}, -60, S::TO_WAIT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig->pose(c.eye, c.look);
    const bool slope = std::string(c.what) == "slope between";
    TTestSpider* s = fighter(S::TYPE_WB, slope ? -20 : -50, -50);
    // In WAIT the spider stays where it was put while the two frames bring the camera and the
    // ground under it up to date.
    s->m_eAIMode = S::WAIT;
    frames(2);
    const _sVector3d camera = columnOf(*gEnemyManager_getViewMatrixInv(), 3);
    ASSERT_NEAR(length(camera - c.eye), 0.0f, 1e-3f);
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    const _sVector3d pos = move.m_vPos;
    s->m_Modules.m_AttackModule.beginToAttack();
    ASSERT_EQ(s->m_eAIMode, S::TO_ATTACK);
    ASSERT_TRUE(gEnemyManager_canInAttack(s));
    s->m_fDstDistPlus = 200;  // within reach
    // The stand-off offset that puts the point where the case wants it.
    const _sVector3d b = *gEnemyManager_getBaseDirection();
    const float h = length(_sVector3d{camera.x - pos.x, 0, camera.z - pos.z});
    const _sVector3d front = s->m_Modules.m_SOModule.getVecFront();
    const _sVector3d target = pos + _sVector3d{front.x, 0, front.z} * c.targetAhead;
    // This solves the walk's own formula for the offset. The point walked to is the camera plus
    // the offset plus 0.3 of the flat distance h along the base direction, so taking the camera
    // and that share from the wanted target leaves the offset.
    s->m_vecDstOffset = target - camera - b * (0.3f * h);
    for (int n = 0; n < 3 && s->m_eAIMode == S::TO_ATTACK; ++n) {
      // The position and the ground flag are put back before each AI call, so that the geometry of
      // the case stays the same and only the calls add up.
      move.m_vPos = pos;
      move.m_bOnGround = true;
      s->ebProcessAIFunc();
    }
    EXPECT_EQ(s->m_eAIMode, c.mode);
    EXPECT_EQ(s->m_Modules.m_AttackModule.isAttack(), c.attacking);
    EXPECT_EQ(s->m_Modules.m_AttackModule.isToAttack(), c.mode == S::TO_ATTACK);
    if (slope) {
      // The camera moves to a clear view: the attack begins.
      rig->pose({-20, 20, 0}, {-20, 0, -50});
      frame();
      move.m_vPos = pos;
      move.m_bOnGround = true;
      s->ebProcessAIFunc();
      EXPECT_EQ(s->m_eAIMode, S::ATTACK);
    }
    s->m_Modules.m_AttackModule.destruct();
    s->end();
  }
}

TEST_F(SpiderFight, AnActionPlaysItsSequenceWithTheActionAttached) {
  TTestSpider* s = fighter(TEnemySpiderBase::TYPE_SPIDER);
  frame();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  // The flag lets the test spider turn actions into sequences. Action 8 becomes sequence 18, and
  // the request carries the action along, so that the two can end together. The pending action is
  // used up, shown by -1, and so cannot start the sequence twice.
  s->m_bMapActions = true;
  so.clearSequenceRequest();
  so.setActionForSequence(8, 8);
  s->ebProcessSequenceFunc();
  EXPECT_EQ(so.getRequestedSequence(), 18);
  EXPECT_EQ(so.getRequestedSequenceAction(), 8);
  EXPECT_EQ(so.getActionForSequence(), -1);
  EXPECT_EQ(s->m_iLastSequence, 18);
  s->m_bMapActions = false;
}

// Waiting at its held position, the spider begins the approach only when
// it has arrived, is on screen and the manager allows it; walking away it
// never does.
TEST_F(SpiderFight, AHeldPositionReachedOnScreenAndAllowedBeginsTheApproach) {
  using S = TEnemySpiderBase;
  one.sightOn = 1;
  struct Case {
    const char* what;
    _sVector3d offset;  // from the held position
    bool lookAway;
    int minInterval;  // the manager's wait between approaches
    bool approaches;
    S::AIMODE start = S::TO_WAIT;
  };
  // Each row after the first spoils one condition only. While waiting, the arrival limit is 5, so
  // 3 is inside and 8 outside; the interval of 1000 makes the manager refuse.
  const Case cases[] = {
      {"arrived", {0, 0, 3}, false, -1, true},
      {"not arrived", {0, 0, 8}, false, -1, false},
      {"off screen", {0, 0, 3}, true, -1, false},
      {"refused", {0, 0, 3}, false, 1000, false},
      {"walking away", {0, 0, 3}, false, -1, false, S::WALKAWAY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_pEnemyManager->setMinIntToAttack(c.minInterval);
    TTestSpider* s = fighter(S::TYPE_WB);
    s->m_eAIMode = S::WAIT;
    s->lockAttackPos();
    ASSERT_GE(s->m_iAttackPos, 0);
    const _sVector3d held = *gEnemyManager_getAttackPosition(s->m_iAttackPos);
    const _sVector3d at = held + c.offset;
    // The camera stands 60 towards +z and 30 above the spider. Looking at the spider puts it on
    // screen; looking on towards +z leaves it behind the camera.
    rig->pose(at + _sVector3d{0, 30, 60}, c.lookAway ? at + _sVector3d{0, 30, 200} : at);
    frames(2);
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    // The held position is read again, since the two frames with the new camera may have moved the
    // formation. An offset from the old value could then miss the arrival limit.
    move.m_vPos = *gEnemyManager_getAttackPosition(s->m_iAttackPos) + c.offset;
    move.m_bOnGround = true;
    // The mode of the case is set only now. Set before the two frames, it could have begun the
    // approach during them, ahead of the single call that is checked.
    s->m_eAIMode = c.start;
    s->ebProcessAIFunc();
    EXPECT_EQ(s->m_eAIMode, c.approaches ? S::TO_ATTACK : c.start);
    EXPECT_EQ(s->m_Modules.m_AttackModule.isToAttack(), c.approaches);
    s->m_Modules.m_AttackModule.destruct();
    s->end();
  }
}

}  // namespace
}  // namespace spider_base_test

}  // namespace enemytest
