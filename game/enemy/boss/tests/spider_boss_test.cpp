// The spider boss in the enemy arena: its tables, the variant each creation
// gives, what every variant sets up, the waiting spider's end, the first
// fight's lanterns, the stage-5 spider's ground snap, mushrooms and minion
// anchors, and what its end leaves (SpiderBossFixture.h).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/enemy/boss/tests/SpiderBossFixture.h"

namespace enemytest {
namespace {

// --- tables ----------------------------------------------------------------------

TEST(SpiderBossData, SequencesCarryTheirCategoriesStepsAndSpotRows) {
  // The enum value indexes both the name table and the sequence table. The std::string makes this
  // compare text rather than addresses, and a slipped row stops the test before the loop relies on
  // the indices.
  ASSERT_EQ(std::string(Sequence_BossSpiderNameTbl[BOSS_SPIDER_SEQ_ATTACK_SPIDER]), "ATTACK_SPIDER");
  for (int i = 0; i < Sequence_BossSpider_Size; ++i) {
    SCOPED_TRACE(Sequence_BossSpiderNameTbl[i]);
    const SSequence& s = *Sequence_BossSpider[i];
    // Priority is the category in the high part plus a small rank. In category 3 the base is 3 *
    // 65536 = 196608, so a rank of 1 gives 196609, still far below category 4's 262144. Rows 21 to
    // 27 rank one above their base and row 28 two above.
    const int extra = i >= 21 && i <= 27 ? 1 : i == 28 ? 2 : 0;
    EXPECT_EQ(s.priority, s.category * 65536 + extra);
    for (int k = 0; k < s.stepNum; ++k) EXPECT_EQ(s.steps[k].speed, 1.0f);
  }
  // The last three fields describe a sequence's final step. Together with the step count they
  // catch a dropped or reordered step without listing whole sequences.
  struct Row {
    int seq, category, steps, lastAnimation, lastBlend;
    bool lastLoops;
  };
  const Row rows[] = {
      {BOSS_SPIDER_SEQ_WAIT, 0, 1, 52, -1, true},
      {BOSS_SPIDER_SEQ_APPEAR_STAGE5_LAST, 1, 2, 61, 0, false},
      {BOSS_SPIDER_SEQ_ATTACK_ARM, 3, 3, 3, 0, false},
      {BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5, 3, 5, 8, 0, false},
      {BOSS_SPIDER_SEQ_ATTACK_BODY_L, 3, 3, 14, 0, false},
      {BOSS_SPIDER_SEQ_ATTACK_JUMP, 3, 6, 20, 10, false},
      {BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, 3, 3, 65, 10, false},
      {BOSS_SPIDER_SEQ_DAMAGE_NORMAL, 4, 1, 40, 0, false},
      {BOSS_SPIDER_SEQ_DAMAGE_C_BELLY01_R, 4, 1, 38, 0, false},
      {BOSS_SPIDER_SEQ_DAMAGE_STAGE5, 4, 2, 59, -1, false},
      {BOSS_SPIDER_SEQ_DEAD, 5, 4, 49, -1, true},
      {BOSS_SPIDER_SEQ_DEAD_STAGE5, 5, 1, 67, -1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Sequence_BossSpiderNameTbl[r.seq]);
    const SSequence& s = *Sequence_BossSpider[r.seq];
    EXPECT_EQ(s.category, r.category);
    // A wrong count must stop here, because the next line indexes the last step by the expected
    // number and could read past the array.
    ASSERT_EQ(s.stepNum, r.steps);
    const SSequenceAnim& last = s.steps[r.steps - 1];
    EXPECT_EQ(last.animation, r.lastAnimation);
    EXPECT_EQ(last.blend, r.lastBlend);
    EXPECT_EQ(last.loop.get(), r.lastLoops);
  }

  // The stage-5 show's eight footsteps, each the footstep cue at its frame.
  const SAnimOptionDataSet& steps = *Sequence_BossSpider[BOSS_SPIDER_SEQ_APPEAR_STAGE5_LAST]->steps[0].options;
  const float stepFrames[] = {66, 76, 81, 87, 92, 95, 98, 101};
  // The loop below reads eight entries, so a shorter set has to stop the test first.
  ASSERT_EQ(steps.count, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(steps.entries[i].frame, stepFrames[i]);
    EXPECT_EQ(steps.entries[i].command, 19);
    // The same cue id that each creation opens its footstep handle with, so the two must change
    // together.
    EXPECT_EQ(steps.entries[i].argument.i, 0xFF3A0C);
  }
  // The minion throw's frame-65 rows: the throw, the shake, the seat, the air.
  const SAnimOptionDataSet& spider = *Sequence_BossSpider[BOSS_SPIDER_SEQ_ATTACK_SPIDER]->steps[0].options;
  ASSERT_EQ(spider.count, 7);
  // Each pair is an entry's index and its command. Entries 3 to 6 of the seven share the frame,
  // and their order in the set is checked as well.
  const int at65[][2] = {{3, 30}, {4, 24}, {5, 35}, {6, 36}};
  for (const auto& [i, command] : at65) {
    EXPECT_EQ(spider.entries[i].frame, 65.0f);
    EXPECT_EQ(spider.entries[i].command, command);
  }
  // Arguments are compared by address: the entries must point at these very objects, so an equal
  // copy elsewhere would fail.
  EXPECT_EQ(spider.entries[4].argument.p, &BossSpiderCamShakeAttackSpider);
  EXPECT_EQ(spider.entries[5].argument.p, &spider_ctrlseat_param);
  EXPECT_EQ(spider.entries[6].argument.p, &spider_ctrlair_param);
  EXPECT_EQ(spider_ctrlseat_param.type, 8);
  EXPECT_EQ(spider_ctrlseat_param.b, 1);
  EXPECT_EQ(terminate_ctrlair_param0.id, 1);
  EXPECT_EQ(terminate_ctrlair_param0.length, 90);
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ(BossSpiderCamShakeDead.amplitude, (_sVector3d{1.1f, 4.6f, 3.2f}));

  const SSequence& wait = *Sequence_BossSpiderWait[0];
  EXPECT_EQ(wait.stepNum, 1);
  EXPECT_TRUE(wait.steps[0].loop.get());
}

TEST(SpiderBossData, AnimationAndCollisionRowsNameTheirFiles) {
  EXPECT_STREQ(Animation_BossSpider[0].file, "boss_spi/kw_cspi_show01.ixo");
  EXPECT_STREQ(Animation_BossSpider[12].file, "boss_spi/kw_cspi_attack_bodyr_a.ixo");
  EXPECT_TRUE(Animation_BossSpider[12].mirror.get());
  EXPECT_FALSE(Animation_BossSpider[9].mirror.get());
  EXPECT_STREQ(Animation_BossSpider[55].file, "boss_spi/kw_cspi_walk_c.ixo");
  // The stage-5 table starts with the first table's rows in the same order, so a shared sequence
  // can use one animation number with either. Its own rows follow from 56 on, which is where the
  // stage-5 sequences find numbers such as 59, 61, 65 and 67.
  for (int i = 0; i < Animation_BossSpider_Size; ++i) {
    EXPECT_STREQ(Animation_BossSpiderStage5[i].file, Animation_BossSpider[i].file);
    EXPECT_EQ(Animation_BossSpiderStage5[i].mirror.get(), Animation_BossSpider[i].mirror.get());
  }
  EXPECT_STREQ(Animation_BossSpiderStage5[56].file, "mspi/kw_mspi_dead01a.ixo");
  EXPECT_STREQ(Animation_BossSpiderStage5[67].file, "mspi/kw_mspi_dead02.ixo");
  EXPECT_STREQ(Animation_BossSpiderWait[0].file, "boss_spi/kw_cspi_wait.ixo");

  const std::string dir = "enemy/tt_cobalt_spider_col/col_colli_";
  struct Row {
    int index;
    const char* joint;
    const char* file;
  };
  // A file need not carry its joint's name: right-hand joints reuse left-hand shapes, as j_arm1_R
  // does with j_arm1_L, and some legs borrow another leg's shape, as j_leg_a1_L does with
  // j_leg_d1_L.
  const Row rows[] = {
      {0, "j_arm1_L", "j_arm1_L"},      {1, "j_arm1_R", "j_arm1_L"},      {12, "j_chest", "j_chest"},
      {13, "j_jaw1_R", "j_jaw1_L"},     {16, "j_jaw2_L", "j_jaw2_L"},     {17, "j_leg_a1_L", "j_leg_d1_L"},
      {18, "j_leg_a1_R", "j_leg_a1_L"}, {24, "j_leg_a4_R", "j_leg_d4_L"}, {56, "j_leg_d5_R", "j_leg_d5_L"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.joint);
    EXPECT_STREQ(Collision_BossSpider[r.index].m_pJointName, r.joint);
    EXPECT_EQ(Collision_BossSpider[r.index].m_pFileName, dir + r.file + ".pvo");
    // Index 11 stays 11, while 13 becomes 14 and 56 becomes 57, the last of the 58 stage-5 rows.
    const int five = r.index < 12 ? r.index : r.index + 1;  // stage 5 adds the pelvis after the chest
    // The chest keeps its index but has a shape of its own in stage 5, checked after the loop.
    if (r.index != 12) {
      EXPECT_STREQ(Collision_BossSpiderStage5[five].m_pFileName, Collision_BossSpider[r.index].m_pFileName);
    }
  }
  EXPECT_STREQ(Collision_BossSpiderStage5[12].m_pFileName,
               "enemy/su_mushroom_spider_col/col_colli_j_su_mushroom_spider_chest.pvo");
  EXPECT_STREQ(Collision_BossSpiderStage5[13].m_pJointName, "j_pelvis");
  EXPECT_STREQ(Collision_BossSpiderStage5[13].m_pFileName,
               "enemy/su_mushroom_spider_col/col_colli_j_su_mushroom_spider_body.pvo");
  EXPECT_STREQ(Collision_BossSpiderWait[0].m_pJointName, "j_leg_d5_R");

  // The variant rows.
  const int animations[] = {56, 1, 68, 68}, collisions[] = {57, 1, 58, 58};
  for (int v = 0; v < kBossSpiderVariants; ++v) {
    // All variants share one kind, so the kind alone cannot tell them apart; the type set by
    // script command 3 does.
    EXPECT_EQ(BossSpiderData[v].kind, 22);
    EXPECT_EQ(BossSpiderData[v].animationCount, animations[v]);
    EXPECT_EQ(BossSpiderData[v].collisionCount, collisions[v]);
    EXPECT_STREQ(BossSpiderData[v].model, v < 2 ? "tt_cobalt_spider.efo" : "su_mushroom_spider.efo");
  }
}

// --- creation --------------------------------------------------------------------

TEST_F(SpiderBoss, ScriptCommandThreePicksTheVariantThatKindTwentyTwoMakes) {
  // The height of 40 is there to tell placements apart: a spider set on the ground ends at y 0,
  // one that merely took the matrix would stay at 40.
  const _sMatrix34 passed = at(-60, 40, -40);
  // Untouched: the first fight's spider at the area's origin, whatever the
  // matrix.
  Spider* first = static_cast<Spider*>(gEnemyManager_createEnemy(22, passed, nullptr));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->variant(), 0);
  expectNear(first->move().m_vPos, kArea, "the area's origin");
  EXPECT_EQ(first->so().getCurrentSequence(), BOSS_SPIDER_SEQ_APPEAR_SHOW01);
  EXPECT_FALSE(first->move().m_bGravity);
  EXPECT_FALSE(first->move().m_bSideCollision);
  EXPECT_FALSE(first->move().m_bGroundCollision);
  EXPECT_EQ(first->modules().m_PhaseModule.getPhase(), 0);
  EXPECT_EQ(first->m_Mushroom[0].id, 0) << "no mushrooms";

  Spider* grown = create(2, passed);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->variant(), 2);
  EXPECT_EQ(grown->so().m_iAnimationNum, 68);
  expectNear(grown->move().m_vPos, {-60, 0, -40}, "on the ground below the matrix");
  EXPECT_EQ(grown->m_fWalkBaseSpeed, 35.0f);
  EXPECT_EQ(grown->modules().m_LifeModule.m_iSecondLimit, 600);
  EXPECT_EQ(grown->modules().m_PhaseModule.getPhase(), 1);
  EXPECT_TRUE(grown->move().m_bGravity);

  Spider* last = create(3, passed);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->variant(), 3);
  expectNear(last->move().m_vPos, kArea, "the area's origin");
  EXPECT_EQ(last->so().getCurrentSequence(), BOSS_SPIDER_SEQ_APPEAR_STAGE5_LAST);
  // front() on an empty stack is undefined, so the test stops here if nothing is queued. The show
  // is the current sequence while the jump already waits behind it.
  ASSERT_FALSE(last->so().m_stack.empty());
  EXPECT_EQ(last->so().m_stack.front().first, BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5);
  EXPECT_EQ(last->modules().m_LifeModule.m_fLife, 50.0f);
  EXPECT_NE(last->m_Collision.m_CheckModule.m_iFlags & 0x1000, 0);
  EXPECT_TRUE(Spider::s_bEnableSightON);
  EXPECT_TRUE(last->m_bPhaseAdvance);
  EXPECT_EQ(last->modules().m_PhaseModule.getPhase(), 13);

  Spider* waiting = create(1, passed);
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->variant(), 1);
  // The arrangement's points lie in their area's frame.
  expectNear(waiting->move().m_vPos, kArea + kWaitPoint, "the arrangement point");
  // The waiting spider is scenery rather than an opponent: no camera priority, no life meter and
  // no legs, where the fighting variants have priority 3 and eight legs.
  EXPECT_EQ(waiting->modules().m_CameraModule.m_iPriority, 0);
  EXPECT_FALSE(waiting->modules().m_LifeMeterModule.m_bDisp);
  EXPECT_EQ(waiting->modules().m_PhaseModule.getPhase(), 16);
  EXPECT_EQ(waiting->m_iLegNum, 0);

  // Commands 1 and 2 set their flags; a type outside 0..3 is refused and
  // the last one stays; other numbers do nothing.
  Spider::s_bEnableSightON = Spider::s_bSpiderChildrenAppeared = false;
  // Both flags are static and the stage-5 spider above left the first one true. Without the reset
  // just before, this check would pass even if the command did nothing.
  command(1);
  EXPECT_TRUE(Spider::s_bEnableSightON);
  command(2);
  EXPECT_TRUE(Spider::s_bSpiderChildrenAppeared);
  for (int bad : {4, -1, 1000}) {
    // Clearing in each round makes the count of one message belong to this value alone.
    console.clear();
    command(3, bad);
    EXPECT_EQ(Spider::s_iType, 1) << bad;
    EXPECT_EQ(said("no spider boss type " + std::to_string(bad)), 1) << bad;
  }
  // The argument 2 is a valid type on purpose: a handler that overlooked the command number would
  // change the type from 1 to 2.
  command(9, 2);
  EXPECT_EQ(Spider::s_iType, 1);
}

TEST_F(SpiderBoss, EveryVariantSetsUpItsBodyChainsFootstepsAndCamera) {
  for (int type = 0; type < kBossSpiderVariants; ++type) {
    SCOPED_TRACE(type);
    // A leftover count is planted so that the zero expected below shows creation resets it.
    TFlyingObject::s_iNumber = 3;
    // Spiders from earlier rounds may still hold chains, so the count is compared with its value
    // just before this creation.
    const int chains = TObjChain::s_iCount;
    audiotest::RequestLogScope log;
    Spider* s = create(type, at(-50, 10, -50));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->modules().m_BodyModule.getRadius(), 40.0f);
    ASSERT_NE(s->m_pChainHandler, nullptr);
    EXPECT_EQ(s->m_pChainHandler->m_iChainNum, 2);
    EXPECT_EQ(TObjChain::s_iCount, chains + 2);
    const auto foot = log.of("vrbAudio_get3d_keep_with_cue_add_base");
    ASSERT_EQ(foot.size(), 1u) << "the footstep handle";
    EXPECT_EQ(foot[0].id, 0xFF3A0Cu);
    EXPECT_EQ(foot[0].args[0], 10.0f);
    EXPECT_EQ(s->m_fDefaultStandoff, 150.0f);
    EXPECT_EQ(s->m_fStandoff, 150.0f);
    EXPECT_EQ(s->m_fDistanceGain, 0.2f);
    EXPECT_EQ(s->m_fLifeFloor, 50.0f);
    EXPECT_EQ(s->m_iWalkSequence, 5);
    EXPECT_EQ(TFlyingObject::s_iNumber, 0);
    const VRBEnemyCameraModule& camera = s->modules().m_CameraModule;
    // The checks so far hold for the waiting spider too; it leaves here because its camera
    // priority is 0 and it has no legs.
    if (type == Spider::VARIANT_WAIT) continue;
    EXPECT_EQ(camera.m_iPriority, 3);
    EXPECT_TRUE(camera.m_bUseBone);
    EXPECT_EQ(camera.m_fRadius, 10.0f);
    EXPECT_EQ(s->m_iLegNum, 8);
    EXPECT_EQ(s->m_iLastLeg, 7);
    // The bone set at creation is kept, then the camera is moved to the pelvis as an attack might
    // leave it. Since camera refers to the same module, the last check sees what endAttackFunc
    // puts back.
    const u32 mouth = camera.m_ulBone;
    s->modules().m_CameraModule.setBoneIDByName("j_pelvis");
    s->endAttackFunc();
    EXPECT_EQ(camera.m_ulBone, mouth) << "the mouth again after an attack";
  }
  Spider* s = create(0, at(0, 0, 0));
  // Pairs of item number and expected code. Items 6 and 7 share a code, and items 3 and 12 answer
  // -1.
  const int items[][2] = {{0, 0x475100}, {3, -1},        {5, 0x412480F}, {6, 0x475107}, {7, 0x475107},
                          {9, 0x475108}, {10, 0x475109}, {11, 0x47510A}, {12, -1}};
  for (const auto& [item, code] : items) {
    EXPECT_EQ(s->getSoundCodeFunc(static_cast<VRBEnemySoundModule::ITEM_SE>(item)), code) << item;
  }
}

// --- the variants' frames --------------------------------------------------------

TEST_F(SpiderBoss, TheWaitingSpiderEndsOnTheFirstFrameAStoryScenePlays) {
  Spider* s = create(1, at(0, 0, 0));
  // The id is taken while the spider exists; once its task has ended the pointer must not be
  // followed, and the id still lets the end be checked.
  const u32 id = s->getTaskID();
  frames(30);
  EXPECT_TRUE(alive(static_cast<s32>(id))) << "no story scene yet";
  scene.m_bIdle = false;
  frame();
  // The scene's first frame sets just the request, so the spider can still be read here; the task
  // is gone within the two frames after.
  EXPECT_TRUE(s->getTerminate());
  frames(2);
  EXPECT_FALSE(alive(static_cast<s32>(id)));
}

TEST_F(SpiderBoss, TheFirstFightMakesItsLanternsOnceAndBreaksEachOnce) {
  Spider* s = create(0, at(0, 0, 0));
  frames(5);
  EXPECT_EQ(s->m_pLanterns, nullptr) << "not in the lanterns' area yet";
  areaNamed("parts09a_02");
  frame();
  TPlacedObject* lanterns = s->m_pLanterns;
  ASSERT_NE(lanterns, nullptr);
  frames(3);
  EXPECT_EQ(s->m_pLanterns, lanterns) << "made once";
  EXPECT_EQ(lanterns->getRemaining(), 22);

  // The boss walks into lantern 3 (the points lie in the area's frame).
  const _sVector3d p = where(*lanterns->getMatrix(3));
  expectNear(p, kArea + lanternAt(3), "lantern 3");
  // With x and y equal to the lantern's, the distance is the z offset: 59.9, just inside the reach
  // of 60. Lantern 3 breaks and 22 becomes 21.
  s->move().m_vPos = {p.x, p.y, p.z + 59.9f};
  frame();
  EXPECT_FALSE(lanterns->isAlive(3));
  EXPECT_TRUE(lanterns->isAlive(2) && lanterns->isAlive(4)) << "the neighbours lie beyond 60";
  EXPECT_EQ(lanterns->getRemaining(), 21);
  EXPECT_EQ(TFlyingObject::s_iNumber, 1) << "its debris attacks";
  // Further frames must not count the broken lantern a second time.
  frames(3);
  EXPECT_EQ(lanterns->getRemaining(), 21) << "broken once";

  // The debris is the boss's: it ends the frame after the boss.
  const u32 handle = s->getTaskID();
  // The cast picks the task's own terminate, which ends the boss directly instead of raising the
  // request flag through setTerminate.
  static_cast<ov::_sTask*>(s)->terminate();
  frame();
  EXPECT_FALSE(alive(static_cast<s32>(handle)));
  frame();
  EXPECT_EQ(TFlyingObject::s_iNumber, 0);
}

// The lanterns' task ends with the last lantern broken: the boss lets go of
// it and makes no new ones, though it is still in their area.
TEST_F(SpiderBoss, OnceItsLastLanternBrokeTheBossLeavesTheLanternsAndMakesNoMore) {
  Spider* s = create(0, at(0, 0, 0));
  areaNamed("parts09a_02");
  frame();
  TPlacedObject* lanterns = s->m_pLanterns;
  ASSERT_NE(lanterns, nullptr);
  // No frame runs inside the loop, so the lanterns' task outlives it. After the frames below, the
  // local pointer may be stale and is not used again.
  for (int i = 0; i < lanterns->getCount(); ++i) lanterns->breakLantern(i);
  frames(3);
  EXPECT_EQ(s->m_pLanterns, nullptr);
  EXPECT_EQ(TFlyingObject::s_iNumber, 0) << "nothing thrown by lanterns already gone";
  // The pointer is null both before the lanterns are made and after they are gone, so it cannot
  // decide alone whether to make them. These frames in the same area show that the boss remembers
  // having made them.
  frames(3);
  EXPECT_EQ(s->m_pLanterns, nullptr) << "made once";
}

TEST_F(SpiderBoss, TheStageFiveSpiderSnapsToTheGroundForItsFirstThreeHundredFrames) {
  Spider* s = create(2, at(-50, 0, -50));
  // n counts from 0, so n = 299 is the 300th frame and the last with the flag set; n = 300 and 301
  // show it cleared. ASSERT keeps a failure to one message rather than hundreds.
  for (int n = 0; n < 302; ++n) {
    frame();
    ASSERT_EQ(s->move().m_bStickOnce, n < 300) << "after frame " << n;
  }
}

// --- mushrooms and anchors -------------------------------------------------------

TEST_F(SpiderBoss, MushroomsSitOnTheChestAndAShotOffOneGrowsAgainTheNextFrame) {
  Spider* s = create(2, at(-50, 0, -50));
  frame();
  const _sMatrix34 chest = node(s, "j_chest");
  s32 ids[2];
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    ids[row] = s->m_Mushroom[row].id;
    TObjOsoMushroom* m = mushroom(ids[row]);
    ASSERT_NE(m, nullptr);
    const float* t = MushroomTransform[row];
    // The offset is multiplied on the right of the chest matrix, so it turns with the chest
    // instead of staying along the world's axes.
    expectNear(where(s->m_Mushroom[row].matrix), where(chest * at(t[0], t[1], t[2])),
               "the offset in the chest's frame");
    _sMatrix34 lift = _sMatrix34::unit;
    // The last column holds the translation, so this is a plain lift of 10 along y with no
    // rotation.
    lift.m[1][3] = 10;
    EXPECT_EQ(m->m_Core.m_matAttachOffset, lift);
  }
  // The fourth value of a row is an angle in radians: 98 degrees is about 1.7104. The tolerance
  // allows for float rounding in the conversion.
  EXPECT_NEAR(MushroomTransform[1][3], 98.0f * 3.14159265f / 180.0f, 1e-6f);

  mushroom(ids[1])->shotDead();
  frame();
  EXPECT_EQ(s->m_Mushroom[0].id, ids[0]) << "the other keeps its mushroom";
  // Regrowth makes a new object with a new id, so an id kept from before goes stale and has to be
  // read again from the row.
  EXPECT_NE(s->m_Mushroom[1].id, ids[1]) << "it grew again";
  ASSERT_NE(mushroom(s->m_Mushroom[1].id), nullptr);
  // The boss walks meanwhile: the place follows its chest.
  const float* t = MushroomTransform[1];
  // The chest matrix is read afresh, since the copy taken after the first frame no longer matches
  // once the boss has moved.
  expectNear(where(s->m_Mushroom[1].matrix), where(node(s, "j_chest") * at(t[0], t[1], t[2])), "at the same place");

  // The release is started first, so that the cleared flag below is the work of beginTerminateFunc
  // and not just the initial state.
  s->initSpiderMissile();
  s->beginTerminateFunc();
  EXPECT_FALSE(s->m_bSpiderRelease);
  EXPECT_EQ(s->m_pChainHandler, nullptr) << "its chains ended";
  // The row forgets its mushroom at once, while the mushroom's own task is given two frames to
  // end.
  const s32 grownId = s->m_Mushroom[1].id;
  EXPECT_EQ(grownId, 0);
  frames(2);
  EXPECT_FALSE(alive(ids[0]));
}

TEST_F(SpiderBoss, AnchorsLieOnTheLandBesideTheBodyOrThirtyAboveOverAHole) {
  Spider* s = create(2, at(-60, 0, -60));
  frame();
  EXPECT_EQ(s->getMinionAnchor(0), nullptr) << "none before the release";
  s->initSpiderMissile();
  // The anchors are computed during a frame, so one has to run after the release before they can
  // be read.
  frame();
  const _sMatrix34 offset = node(s, "offset");
  // Two mirrored pairs in the frame of the "offset" joint, the outer one 50 to each side. The
  // order matters, as minions ask for anchors by index.
  const _sVector3d expected[4] = {{10, 0, 30}, {-10, 0, 30}, {50, 0, 40}, {-50, 0, 40}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const _sVector3d joint = where(offset * at(expected[i].x, expected[i].y, expected[i].z));
    // Beyond the wall there is no land to stand on, so the height comes from the joint: one at y
    // 12 gives an anchor at 42 there, but at 0 over land.
    const bool overHole = joint.x < ArenaGround::kWallX;
    ASSERT_NE(s->getMinionAnchor(i), nullptr);
    expectNear(*s->getMinionAnchor(i), {joint.x, overHole ? joint.y + 30.0f : 0.0f, joint.z}, "the anchor");
  }
  // This guards the test itself: if the boss stood elsewhere, all four anchors could lie on land
  // and the hole case would pass unchecked.
  EXPECT_LT(where(offset).x - 50.0f, ArenaGround::kWallX) << "the fourth anchor lies over the hole";
  EXPECT_EQ(s->getMinionAnchor(4), nullptr);
  // The waiting minions find them through the manager's first boss of kind 22.
  const auto* offered = dynamic_cast<const SpiderBossAnchors*>(gEnemyManager_getEnemy(22));
  ASSERT_EQ(offered, static_cast<const SpiderBossAnchors*>(s));
  EXPECT_EQ(offered->getMinionAnchor(3), s->getMinionAnchor(3));

  // Cleared: the anchors keep their last places.
  s->terminateSpiderMissile();
  // A copy, because the pointer leads to the boss's own storage and would show any later change on
  // both sides of the comparison.
  const _sVector3d kept = *s->getMinionAnchor(0);
  s->move().m_vPos.x += 5;
  frames(2);
  EXPECT_EQ(*s->getMinionAnchor(0), kept);

  // The first fight's and the waiting spiders never compute any.
  for (int type : {0, 1}) {
    Spider* other = create(type, at(0, 0, 0));
    // The release is started here as well, so it is the variant, not an unopened release, that
    // leaves the anchors null.
    other->initSpiderMissile();
    frames(2);
    EXPECT_EQ(other->getMinionAnchor(0), nullptr) << type;
    EXPECT_EQ(other->m_Mushroom[0].id, 0) << type;
  }
}

// Without "j_chest" no mushroom is placed, frame after frame, and nothing
// breaks.
class SpiderBossNoChest : public SpiderBoss {
 protected:
  std::vector<std::string> missingJoints() const override { return {"j_chest"}; }
};

TEST_F(SpiderBossNoChest, NoMushroomGrowsWithoutItsJoint) {
  // The global count also catches a mushroom that was created but never entered in the boss's
  // rows.
  const int mushrooms = TObjOsoMushroom::s_iCount;
  Spider* s = create(2, at(-50, 0, -50));
  ASSERT_NE(s, nullptr);
  frames(3);
  EXPECT_EQ(s->m_Mushroom[0].id, 0);
  EXPECT_EQ(s->m_Mushroom[1].id, 0);
  EXPECT_EQ(TObjOsoMushroom::s_iCount, mushrooms);
}

// --- the end ---------------------------------------------------------------------

TEST_F(SpiderBoss, ItsEndTakesItsChainsAndMushroomsWithIt) {
  // Both ways out must free the same things: the request that the spider acts on itself, and its
  // task being ended directly.
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "a termination request" : "its task ended");
    const int chains = TObjChain::s_iCount;
    const int mushrooms = TObjOsoMushroom::s_iCount;
    Spider* s = create(2, at(-50, 0, -50));
    s->initSpiderMissile();
    frames(2);
    const u32 id = s->getTaskID();
    EXPECT_EQ(TObjChain::s_iCount, chains + 2);
    EXPECT_EQ(TObjOsoMushroom::s_iCount, mushrooms + 2);
    if (asked) {
      s->setTerminate(true);
    } else {
      static_cast<ov::_sTask*>(s)->terminate();
    }
    frames(3);
    EXPECT_EQ(ov::_sIdManager::get(id), nullptr);
    // No spider of kind 22 may remain, which also gives the second round a clean start.
    EXPECT_EQ(g_pEnemyManager->getEnemyNum(22, false, -1), 0);
    // Both counts must return to their values from before the creation, so neither a leaked object
    // nor one released twice goes unnoticed.
    EXPECT_EQ(TObjChain::s_iCount, chains);
    EXPECT_EQ(TObjOsoMushroom::s_iCount, mushrooms);
  }
}

}  // namespace
}  // namespace enemytest
