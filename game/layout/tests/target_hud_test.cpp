// The HUD pieces of the game's targets: the boss life meter's three slots
// (placement by the life and the trailing value, the anchor of each screen
// mode, visibility under instructions and story scenes, freeing), and the
// target sights' reticle and time ring (HUD position and scale, the
// reticle's look by type and life, the ring run forward, hiding behind the
// camera, slots the table freed).
#include "game/layout/tests/EffectFixture.h"

#include <cmath>

#include "engine/runtime/System.h"
#include "game/enemy/boss/EnemyLifeMeter.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/player/SightBase.h"
#include "layout/kernel/FnkBranch.h"
#include "platform/arcade/game/System.h"

namespace target_hud_test {

namespace {

using effecttest::EffectSuite;

class LifeMeter : public EffectSuite {
 protected:
  void SetUp() override {
    EffectSuite::SetUp();
    boss = spawn(22);
    // A full life of 200 makes the expected bar widths easy to work out: a life of 100 is a scale
    // of 0.5.
    life().m_fLifeMax = 200.0f;
    life().m_fLife = 200.0f;
    meter = std::make_unique<VRBEnemyLifeMeterModule>(boss);
  }
  void TearDown() override {
    // The meter was built on the boss, so it is destroyed before the base fixture takes its own
    // things down.
    meter.reset();
    g_iScreenMode = 0;
    EffectSuite::TearDown();
  }
  VRBEnemyLifeModule& life() { return boss->m_pModules->m_LifeModule; }
  // Valid only while the meter holds real slot numbers, since the index is not checked here; tests
  // with bad numbers must not use it.
  const vrbFenwirth::SSlot& slot(int i) { return table->m_slot[meter->m_iSlot[i]]; }
  // Sixteen floats in row order: the translation is at 3, 7 and 11 and the scale on the diagonal.
  const float* placed(int i) { return slot(i).pTrunk->_status._coordinate.m; }

  enemytest::TTestEnemy* boss = nullptr;
  std::unique_ptr<VRBEnemyLifeMeterModule> meter;
};

TEST_F(LifeMeter, ItsThreeSlotsStartFromTheHudLayout) {
  table->initEnemyLifeMeter(meter.get());
  const int hud = data("ok_sp_game");
  struct Want {
    int trunk;
    vrbFenwirth::MOVE_TYPE move;
  };
  // The two bars are placed by calcEnemyLifeMeter, hence MOVE_OWNER; the third slot, the frame, is
  // left to the table.
  const Want want[] = {{9, vrbFenwirth::MOVE_OWNER}, {21, vrbFenwirth::MOVE_OWNER}, {10, vrbFenwirth::MOVE_NONE}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_GE(meter->m_iSlot[i], 0);
    EXPECT_EQ(slot(i).iDataNo, hud);
    EXPECT_EQ(slot(i).iTrunkNo, want[i].trunk);
    EXPECT_EQ(slot(i).eMoveType, want[i].move);
    EXPECT_TRUE(slot(i).bVisible);
    EXPECT_EQ(slot(i).fScale, 1.0f);
  }
  table->delEnemyLifeMeter(meter.get());
  EXPECT_TRUE(running().empty());
  for (const s32 s : meter->m_iSlot) EXPECT_EQ(s, -1);
}

TEST_F(LifeMeter, TheBarsScaleByLifeAndTrailingValueFromTheScreensAnchor) {
  table->initEnemyLifeMeter(meter.get());
  struct Row {
    float life;
    float trailing;
    int screenMode;
    float x0;
  };
  // Row two gives scales of 0.5 and 0.75. Row three has the trailing value below the life, and it
  // is still used as it is, 0.25. Modes 1 and 3 share the anchor x of -323 while mode 0 has -407;
  // y stays 313.
  const Row rows[] = {{200, 200, 0, -407}, {100, 150, 0, -407}, {100, 50, 1, -323}, {0, 100, 3, -323}};
  for (const Row& row : rows) {
    life().m_fLife = row.life;
    meter->m_fShown = row.trailing;
    g_iScreenMode = row.screenMode;
    // Zeroed first, so the 1 checked below can only come from calcEnemyLifeMeter.
    for (int i = 0; i < 2; ++i) slot(i).pTrunk->_status._frameStep = 0.0f;
    table->calcEnemyLifeMeter(meter.get());
    const float bar[16] = {row.life / 200, 0, 0, row.x0, 0, 1, 0, 313, 0, 0, 1, 0, 0, 0, 0, 1};
    const float trail[16] = {row.trailing / 200, 0, 0, row.x0, 0, 1, 0, 313, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 16; ++k) {
      EXPECT_FLOAT_EQ(placed(0)[k], bar[k]) << row.life << " " << k;
      EXPECT_FLOAT_EQ(placed(1)[k], trail[k]) << row.trailing << " " << k;
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(slot(i).pTrunk->_status._frameStep, 1.0f) << "stepped by 1";
  }
  // The frame is neither placed nor stepped here; the table's frame steps it.
  const float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(placed(2)[k], frame[k]);
  EXPECT_EQ(table->getNowTime(meter->m_iSlot[2]), 0);
  // One exec and draw of the table takes the frame's time from 0 to 1, which shows that its slot
  // runs on the table's own step.
  table->exec();
  table->draw();
  EXPECT_EQ(table->getNowTime(meter->m_iSlot[2]), 1);
}

TEST_F(LifeMeter, ItHidesUnderInstructionsAndStoryScenesWhateverTheSwitch) {
  table->initEnemyLifeMeter(meter.get());
  vrbActionSequence actions;
  g_pActionSequence = &actions;
  struct Row {
    bool instruction;
    bool sceneIdle;
    bool on;
  };
  // Only the first row leaves the meter visible; each of the others breaks exactly one of the
  // three conditions.
  const Row rows[] = {{false, true, true}, {true, true, true}, {false, false, true}, {false, true, false}};
  for (const Row& row : rows) {
    actions.m_bInstruction = row.instruction;
    g_pFNScene->m_bIdle = row.sceneIdle;
    meter->m_bDisp = row.on;
    table->calcEnemyLifeMeter(meter.get());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(slot(i).bVisible, !row.instruction && row.sceneIdle && row.on) << i;
    }
  }
  // The switch shows the meter at once, for the rest of that frame.
  actions.m_bInstruction = true;
  meter->m_bDisp = true;
  // switchEnemyLifeMeter goes by m_bDisp without the instruction check, so the slots show although
  // an instruction is up.
  table->switchEnemyLifeMeter(meter.get());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(slot(i).bVisible);
  // The sequence is a local, so the global pointer must be cleared before it goes out of scope.
  g_pActionSequence = nullptr;
  g_pFNScene->m_bIdle = true;
}

TEST_F(LifeMeter, AMeterWithoutSlotsIsLeftAlone) {
  // Both sides of the valid range are tried: negative numbers and numbers past the end of the
  // table. None may start a slot, and delEnemyLifeMeter still resets each number to -1.
  for (const s32 bad : {-1, -7, 255, 4000}) {
    for (s32& s : meter->m_iSlot) s = bad;
    table->calcEnemyLifeMeter(meter.get());
    table->switchEnemyLifeMeter(meter.get());
    EXPECT_TRUE(running().empty());
  }
  table->delEnemyLifeMeter(meter.get());
  for (const s32 s : meter->m_iSlot) EXPECT_EQ(s, -1);
  // Without the HUD layout the meter holds the negative data number.
  vrbBankManager* banksNow = g_pBankManager;
  // The null bank manager makes the layout lookup fail; the pointer is put back right after the
  // call, before the checks.
  g_pBankManager = nullptr;
  table->initEnemyLifeMeter(meter.get());
  g_pBankManager = banksNow;
  for (const s32 s : meter->m_iSlot) EXPECT_EQ(s, -1);
  EXPECT_TRUE(running().empty());
}

class Sights : public EffectSuite {
 protected:
  void SetUp() override {
    EffectSuite::SetUp();
    savedX = ov::_sSystem::ulWindowSizeX;
    savedY = ov::_sSystem::ulWindowSizeY;
    // A window of 1024 by 768 has its centre at (512, 384), so a sight there lands on the HUD
    // origin. The size is global, so the old one is restored in TearDown.
    ov::_sSystem::ulWindowSizeX = 1024;
    ov::_sSystem::ulWindowSizeY = 768;
    table->initSight(&sight);
    sight.on = true;
    sight.screenPos = {512, 384, 10};
    sight.type = 2;
    sight.lifeMax = 100;
    sight.life = 100;
  }
  void TearDown() override {
    ov::_sSystem::ulWindowSizeX = savedX;
    ov::_sSystem::ulWindowSizeY = savedY;
    EffectSuite::TearDown();
  }
  // Looked up at each call, so it follows the sight's current slot number; it must not be called
  // once that slot is freed or its number is bad.
  FnkTrunk& reticle() { return *table->m_slot[sight.reticleSlot].pTrunk; }
  FnkTrunk& ring() { return *table->m_slot[sight.timerSlot].pTrunk; }
  // The reticle's branches (ids 1 to 5) that exist and are awake.
  std::vector<int> looks() {
    std::vector<int> out;
    for (u32 b = 0; b < 5; ++b) {
      const _fnkBranch* branch = reticle().getBranch(b);
      if (branch != nullptr && (branch->flags & _fnkBase::FLAG_ASLEEP) == 0) out.push_back(static_cast<int>(b) + 1);
    }
    return out;
  }
  // Runs the ring to an elapsed time.
  void ringAt(float elapsed) {
    // Restart returns the ring to 0, then each exec and post-exec pair adds one frame. The time
    // asked for must be whole and not negative: 30.5 would run 30 steps and fail the assertion.
    ring().Restart();
    for (int i = 0; i < static_cast<int>(elapsed); ++i) {
      ring().ServerExec(1.0f);
      ring().ServerPostExec();
    }
    ASSERT_EQ(ring().getElapsedTime(), elapsed);
  }

  VRBSightEntry sight;
  u32 savedX = 0, savedY = 0;
};

TEST_F(Sights, ASightStartsHiddenReticleAndRingSlots) {
  const int hud = data("ok_sp_game");
  ASSERT_GE(sight.reticleSlot, 0);
  ASSERT_GE(sight.timerSlot, 0);
  for (const auto& [slot, trunk] : {std::pair{sight.reticleSlot, 17}, std::pair{sight.timerSlot, 16}}) {
    const vrbFenwirth::SSlot& s = table->m_slot[slot];
    EXPECT_EQ(s.iDataNo, hud);
    EXPECT_EQ(s.iTrunkNo, trunk);
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_OWNER);
    EXPECT_FALSE(s.bVisible);
  }
  // The scale stays 0 until calcSight works it out from a size.
  EXPECT_EQ(sight.reticleScale, 0.0f);
  // Without the HUD layout both slots hold the negative data number.
  VRBSightEntry none;
  g_pBankManager = nullptr;
  table->initSight(&none);
  g_pBankManager = banks.get();
  EXPECT_EQ(none.reticleSlot, -1);
  EXPECT_EQ(none.timerSlot, -1);
}

TEST_F(Sights, AtTheWindowCentreASightSitsAtTheHudOriginAtItsSize) {
  sight.color = ov::_sSerial::_sColor8(255, 128, 0, 51);
  // A size of 88.32 gives a scale of 1, so the 44.16 further down gives 0.5.
  table->calcSight(&sight, 88.32f, 0.0f);
  EXPECT_EQ(sight.layoutPos, (ov::_sSerial::_sVector3d{0, 0, 0}));
  EXPECT_FLOAT_EQ(sight.reticleScale, 1.0f);
  EXPECT_TRUE(table->m_slot[sight.reticleSlot].bVisible);
  EXPECT_TRUE(table->m_slot[sight.timerSlot].bVisible);
  const _fnkTrunkStatus& status = reticle()._status;
  EXPECT_EQ(status._colorOverride, 1);
  EXPECT_FLOAT_EQ(status._colorR, 1.0f);
  EXPECT_FLOAT_EQ(status._colorG, 128 / 255.0f);
  EXPECT_FLOAT_EQ(status._colorB, 0.0f);
  EXPECT_FLOAT_EQ(status._colorA, 51 / 255.0f);
  // Off the centre, y up, scaled.
  sight.screenPos = {612, 284, 0};  // a depth of exactly 0 is in front
  table->calcSight(&sight, 44.16f, 0.0f);
  // 612 - 512 gives x = 100, and 384 - 284 gives y = 100, since the screen's y runs down and the
  // HUD's runs up.
  EXPECT_EQ(sight.layoutPos, (ov::_sSerial::_sVector3d{100, 100, 0}));
  const float want[16] = {0.5f, 0, 0, 100, 0, 0.5f, 0, 100, 0, 0, 0.5f, 0, 0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) {
    EXPECT_FLOAT_EQ(reticle()._status._coordinate.m[k], want[k]) << k;
    EXPECT_FLOAT_EQ(ring()._status._coordinate.m[k], want[k]) << k;
  }
}

TEST_F(Sights, TheReticlesLookFollowsTypeAndLife) {
  struct Row {
    int type;
    float life;
    std::vector<int> shown;
  };
  // For type 2 with a full life of 100 the branch follows the life: 20 gives 1, 21 gives 2, 45
  // gives 3, 61 gives 4 and 100 gives 5. Zero, negative, NaN or above full shows none. Types 0, 1
  // and 4 show branch 1 whatever the life. The lives go up and down between rows, so a branch left
  // awake from the row before would be seen.
  const Row rows[] = {
      {2, 45, {3}}, {2, 20, {1}}, {2, 0, {}},   {2, 100, {5}}, {2, 61, {4}},  {2, 21, {2}},
      {2, 101, {}}, {2, -5, {}},  {2, NAN, {}}, {1, 45, {1}},  {1, 0, {1}},   {1, 300, {1}},
      {0, 90, {1}}, {4, 20, {1}},
  };
  for (const Row& row : rows) {
    sight.type = row.type;
    sight.life = row.life;
    table->calcSight(&sight, 88.32f, 0.0f);
    EXPECT_EQ(looks(), row.shown) << row.type << " " << row.life;
  }
}

TEST_F(Sights, TheRingRunsForwardToItsTimeAndNeverBack) {
  struct Row {
    float elapsed;
    float time;
    float after;  // elapsed time afterwards
  };
  // The ring stops one frame short of the whole part of the time, with times over 100 counted as
  // 100: 35.5 gives 35 and then 34, and 150 gives 99. When that is not ahead of the ring, the ring
  // stays: 30.5 gives 29, which is behind 30.
  const Row rows[] = {{30, 35.5f, 34}, {30, 30.5f, 30}, {30, 150, 99}, {30, 100, 99}, {40, 10, 40}, {0, 3, 2}};
  for (const Row& row : rows) {
    ringAt(row.elapsed);
    table->calcSight(&sight, 88.32f, row.time);
    EXPECT_EQ(ring().getElapsedTime(), row.after) << row.elapsed << " to " << row.time;
    EXPECT_EQ(ring()._status._frameStep, 0.0f) << "placed without advancing last";
  }
  // resetSight starts it again at a time.
  table->resetSight(&sight, 12.0f);
  // Unlike calcSight, resetSight lands on the time itself, 12 and not 11.
  EXPECT_EQ(ring().getElapsedTime(), 12.0f);
}

TEST_F(Sights, ASightOffOrBehindTheCameraIsHiddenAndItsRingStands) {
  // Shows both slots first, so that the hiding below is a real change.
  table->calcSight(&sight, 88.32f, 0.0f);
  ringAt(10);
  for (const bool behind : {true, false}) {
    sight.on = !behind;
    sight.screenPos.z = behind ? -0.5f : 5.0f;
    if (!behind) sight.on = false;
    // A time of 50 would take a running ring from 10 to 49; staying at 10 shows that calcSight
    // left it alone.
    table->calcSight(&sight, 88.32f, 50.0f);
    EXPECT_FALSE(table->m_slot[sight.reticleSlot].bVisible);
    EXPECT_FALSE(table->m_slot[sight.timerSlot].bVisible);
    EXPECT_EQ(ring().getElapsedTime(), 10.0f);
  }
  // A NaN depth counts as in front.
  sight.on = true;
  sight.screenPos.z = NAN;
  table->calcSight(&sight, 88.32f, 0.0f);
  EXPECT_TRUE(table->m_slot[sight.reticleSlot].bVisible);
}

TEST_F(Sights, AReticleSlotTheTableFreedIsReportedAndLeft) {
  ringAt(10);
  const int reticleSlot = sight.reticleSlot;
  // The table frees the slot without telling the sight, which goes on holding the old number.
  table->del(reticleSlot);
  table->calcSight(&sight, 88.32f, 50.0f);
  EXPECT_EQ(count("sight type=0"), 1);
  EXPECT_EQ(ring().getElapsedTime(), 10.0f) << "the ring is not stepped that frame";
  EXPECT_EQ(table->m_slot[reticleSlot].iState, vrbFenwirth::STATE_FREE) << "no trunk built on a freed slot";

  console.clear();
  const int ringSlot = sight.timerSlot;
  // The two slots are handled separately: the freed reticle slot is reported and its number kept,
  // while the ring's slot, still the sight's, is freed and its number set to -1.
  table->delSight(&sight);
  EXPECT_EQ(count("sight type=0"), 1);
  EXPECT_EQ(sight.reticleSlot, reticleSlot) << "kept";
  EXPECT_EQ(sight.timerSlot, -1);
  EXPECT_EQ(table->m_slot[ringSlot].iState, vrbFenwirth::STATE_FREE);
  console.clear();
  // Now neither number is the sight's to free, so both are reported, the ring's -1 included.
  table->delSight(&sight);
  EXPECT_EQ(count("sight type=0"), 1);
  EXPECT_EQ(count("sight timer type=0"), 1);
  // Negative and out-of-table slot numbers are left alone by every call.
  for (const s32 bad : {-1, 255, 9999}) {
    sight.reticleSlot = sight.timerSlot = bad;
    table->calcSight(&sight, 88.32f, 50.0f);
    table->resetSight(&sight, 3.0f);
    table->delSight(&sight);
    EXPECT_EQ(sight.reticleSlot, bad);
  }
  EXPECT_TRUE(running().empty());
}

// The table freed the sight's slots and another layout took their numbers
// (the stage result's title after the stage's layouts went): the sight's
// last calls leave that layout running, hidden and where it was.
TEST_F(Sights, SlotsAnotherLayoutTookSinceAreLeftToIt) {
  const int reticleSlot = sight.reticleSlot, ringSlot = sight.timerSlot;
  table->del(reticleSlot);
  table->del(ringSlot);
  const int other = data("ok_sp_game");
  // These slots carry the same data number as the sight's did, so a matching layout alone does not
  // make a slot the sight's.
  const int taken[] = {table->set(other, vrbFenwirth::MOVE_NONE, 0), table->set(other, vrbFenwirth::MOVE_NONE, 0)};
  // The same two numbers must come back, but in either order, hence the comparison by minimum and
  // maximum.
  ASSERT_EQ(std::min(taken[0], taken[1]), std::min(reticleSlot, ringSlot));
  ASSERT_EQ(std::max(taken[0], taken[1]), std::max(reticleSlot, ringSlot));
  // Hidden, so that a call which still showed the sight's slots would be seen.
  for (const int slot : taken) table->m_slot[slot].bVisible = false;
  // Running to 50 or resetting to 3 would change this time if either call touched the slot.
  const float before = table->m_slot[ringSlot].pTrunk->getElapsedTime();
  table->calcSight(&sight, 88.32f, 50.0f);
  table->resetSight(&sight, 3.0f);
  EXPECT_EQ(table->m_slot[ringSlot].pTrunk->getElapsedTime(), before);
  for (const int slot : taken) EXPECT_FALSE(table->m_slot[slot].bVisible) << slot;
  table->delSight(&sight);
  for (const int slot : taken) EXPECT_EQ(table->m_slot[slot].iState, vrbFenwirth::STATE_RUNNING) << slot;
  // calcSight and delSight each report the reticle; the ring is reported once, by delSight.
  EXPECT_EQ(count("sight type=0"), 2);
  EXPECT_EQ(count("sight timer type=0"), 1);
  for (const int slot : taken) table->del(slot);
}

}  // namespace

}  // namespace target_hud_test
