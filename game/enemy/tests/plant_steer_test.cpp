// The plant boss steering its parts in the enemy arena: birth waits,
// counted and random wakes, sights by pairs, at random and down a list,
// requests to awake parts and the group checks. The parts are real and
// registered; the boss's status records are set by hand between calls, as
// the boss's status read would leave them. A second generator seeded alike
// predicts the draws.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/math/Random.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/player/Vehicle.h"
#include "game/enemy/plant/EnemyPlantMath.h"
#include "platform/arcade/game/SeatManager.h"

namespace plant_steer_test {

using enemytest::at;
using enemytest::PlantRig;

constexpr u32 kSeed = 777;

class PlantSteer : public PlantRig {
 protected:
  void SetUp() override {
    PlantRig::SetUp();
    vehicle.m_mtxPlaced = at(10, 0, 40);
    g_pVehicle = &vehicle;
    g_pSeatManager->m_pCallLog = &seat;
    b = plantBoss();
    placeBoss(b, at(0, 0, -50));
  }
  void TearDown() override {
    g_pSeatManager->m_pCallLog = nullptr;
    g_pVehicle = nullptr;
    PlantRig::TearDown();
  }
  static std::mt19937 seeded() {
    ov::_sRandom::initRandMT(kSeed);
    return std::mt19937(kSeed);
  }
  // Six arms A and eight arms B registered, every record asleep.
  void populate() {
    for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) b->child_arm_a[i] = {0, armA(b, i), {-1, 0, 0}};
    for (int i = 0; i < TEnemyBossPlant::kArmBCount; ++i) b->child_arm_b[i] = {3, armB(b, i), {-1, 0, 0}};
  }
  // Records' states by slot (sight_on from a second list, 0 when short).
  static void states(ChildWork* r, const std::vector<int>& s, const std::vector<int>& on = {}) {
    for (size_t i = 0; i < s.size(); ++i) r[i].status = {s[i], 0, static_cast<u8>(i < on.size() ? on[i] : 0)};
  }
  TEnemyPlantPart* partA(int slot) { return static_cast<TEnemyPlantPart*>(b->child_arm_a[slot].part); }
  TEnemyPlantPart* partB(int slot) { return static_cast<TEnemyPlantPart*>(b->child_arm_b[slot].part); }
  std::vector<int> requestsB() {
    std::vector<int> out;
    for (int i = 0; i < TEnemyBossPlant::kArmBCount; ++i) {
      if (partB(i)->sight_request) out.push_back(i);
    }
    return out;
  }

  TEnemyBossPlant* b = nullptr;
  acpVehicle vehicle;
  vrbRideCallLog seat;
};

TEST_F(PlantSteer, BirthWaitsByPhase) {
  struct Row {
    int phase, groundIndex, step, want;
  };
  const int later = TEnemyBossPlant::Ground_wait_barth;
  TEnemyBossPlant::Ground_wait_barth = 12;  // apart from the first wait
  for (const Row& r : {Row{2, 1, 0, 0}, Row{2, 3, 20, 0}, Row{2, 0, 13, 10}, Row{2, 0, 14, 12}, Row{5, 0, 0, 10}}) {
    b->phase = r.phase;
    b->ground_index = r.groundIndex;
    b->step = r.step;
    EXPECT_EQ(b->get_barth_wait(), r.want) << r.phase << " " << r.groundIndex << " " << r.step;
  }
  TEnemyBossPlant::Ground_wait_barth = later;
  for (int phase : {0, 1, 3, 4, 6}) {
    b->phase = phase;
    std::mt19937 twin = seeded();
    EXPECT_EQ(b->get_barth_wait(), 3 + static_cast<int>(twin() % 5u)) << phase;
  }
}

TEST_F(PlantSteer, CountedWakesTakeTheBudgetOneArmAtATimeAndSkipSlotsOneAndFour) {
  populate();
  b->phase = 5;
  b->arms_to_create = 4;
  std::vector<int> woken;
  for (int round = 0; round < 4; ++round) {
    std::vector<int> sleeping;
    for (int slot : {0, 2, 3, 5}) {
      if (b->child_arm_a[slot].status.state == -1) sleeping.push_back(slot);
    }
    b->birth_wait = 0;
    std::mt19937 twin = seeded();
    ASSERT_TRUE(b->reset_child_arm_a_random());
    const int want = sleeping[twin() % sleeping.size()];
    EXPECT_NE(b->child_arm_a[want].status.state, -1) << "the record holds the woken arm's status";
    EXPECT_FALSE(partA(want)->sleeping);
    EXPECT_EQ(b->birth_wait, TEnemyBossPlant::NormalB_wait_barth);
    woken.push_back(want);
  }
  EXPECT_EQ(b->arms_to_create, 0);
  EXPECT_TRUE(partA(1)->sleeping);
  EXPECT_TRUE(partA(4)->sleeping);
  // No budget, or a birth wait: nothing.
  b->birth_wait = 0;
  b->all_six = true;
  EXPECT_FALSE(b->reset_child_arm_a_random());
  EXPECT_FALSE(b->reset_child_arm_a(true, false, true));
  b->arms_to_create = 2;
  b->birth_wait = 3;
  EXPECT_FALSE(b->reset_child_arm_a(true, false, true));
  EXPECT_TRUE(partA(1)->sleeping);
  // A counted plain wake takes the first sleeping allowed slot.
  b->birth_wait = 0;
  EXPECT_TRUE(b->reset_child_arm_a(true, false, true));
  EXPECT_FALSE(partA(1)->sleeping);
  EXPECT_TRUE(partA(4)->sleeping);
  EXPECT_EQ(b->arms_to_create, 1);
}

TEST_F(PlantSteer, AnUncountedWakeInAnyStateReachesEveryAllowedArm) {
  populate();
  b->phase = 0;
  states(b->child_arm_a, {1, -1, 2, 1, -1, -1});
  for (int i = 0; i < 6; ++i) partA(i)->ai_state = 9;
  b->arms_to_create = 0;
  EXPECT_TRUE(b->reset_child_arm_a(false, true, false));
  for (int slot : {0, 2, 3, 5}) {
    EXPECT_EQ(partA(slot)->ai_state, TEnemyPlantArmA::APPEAR) << slot;
    EXPECT_EQ(b->child_arm_a[slot].status.state, TEnemyPlantArmA::APPEAR) << slot;
  }
  for (int slot : {1, 4}) {
    EXPECT_EQ(partA(slot)->ai_state, 9) << slot;
    EXPECT_TRUE(partA(slot)->sleeping);
  }
}

TEST_F(PlantSteer, ArmBWakesSkipAtRandomInTheFirstSubStageAndFollowTheListLater) {
  populate();
  b->phase = 2;
  b->arms_to_create = 1;
  // Sub-stage 0, eight asleep: 1 + random mod 6 arms skipped.
  std::mt19937 twin = seeded();
  b->reset_child_arm_b2(true);
  const int slot = 1 + static_cast<int>(twin() % 6u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(partB(i)->sleeping, i != slot) << i;
  auto* arm = static_cast<TEnemyPlantArmB*>(partB(slot));
  Mat34 want = Mat34::unit;
  b->calc_offset_matrix_arm_b(&ArmB_PosRotScaleData.table[slot], want);
  EXPECT_EQ(arm->placement_matrix.m[0][3], want.m[0][3]) << "placed before the vehicle";
  EXPECT_EQ(arm->placement_matrix.m[2][3], want.m[2][3]);
  EXPECT_EQ(arm->attack_variant, ArmB_PosRotScale_Table[slot].flag);
  EXPECT_EQ(b->child_arm_b[slot].status.state, TEnemyPlantArmB::APPEAR);
  EXPECT_EQ(b->arms_to_create, 0);
  EXPECT_EQ(b->birth_wait, TEnemyBossPlant::Ground_wait_barth_start);

  // Two asleep: nothing skipped (no draw modulo 0), the first wakes.
  for (int i = 0; i < 8; ++i) partB(i)->sleeping = true;
  states(b->child_arm_b.get(), {1, 1, 1, -1, 1, 1, -1, 1});
  b->arms_to_create = 1;
  b->birth_wait = 0;
  b->reset_child_arm_b(true);
  EXPECT_FALSE(partB(3)->sleeping);
  EXPECT_TRUE(partB(6)->sleeping);

  // Sub-stage 2 (slots 1, 2, 5, 6): a skip below the budget, only listed
  // arms, the status in the woken slot's own record.
  for (int i = 0; i < 8; ++i) partB(i)->sleeping = true;
  states(b->child_arm_b.get(), {-1, -1, -1, -1, -1, -1, -1, -1});
  b->ground_index = 2;
  b->arms_to_create = 3;
  b->birth_wait = 0;
  twin = seeded();
  b->reset_child_arm_b2(true);
  const int listed = std::vector<int>{1, 2, 5, 6}[twin() % 3u];
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(partB(i)->sleeping, i != listed) << i;
    EXPECT_EQ(b->child_arm_b[i].status.state, i == listed ? 0 : -1) << i;
  }
  EXPECT_EQ(b->birth_wait, 0) << "no birth wait after sub-stage 0";
  // No budget: a counted wake does nothing, an uncounted one wakes the
  // whole list and no other arm.
  EXPECT_EQ(b->arms_to_create, 2);
  b->arms_to_create = 0;
  b->reset_child_arm_b2(true);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(partB(i)->sleeping, i != listed) << i;
  b->reset_child_arm_b2(false);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(partB(i)->sleeping, i == 0 || i == 3 || i == 4 || i == 7) << i;
}

// The rows of arms B rise about the vehicle where it stands, turned with
// it: on its -z side in sub-stage 0, a quarter turn on in sub-stages
// 1 and 2, half a turn in sub-stage 3; its bare orientation, which has no
// place, is not what they are placed by.
TEST_F(PlantSteer, ArmBRowsRiseAboutTheVehicleWhereItStandsTurnedBySubStage) {
  constexpr float kPi = 3.14159265f;
  Mat34 placed = plant_boss::rotY(kPi);  // the vehicle faces back along z
  placed.m[0][3] = 200.0f;
  placed.m[2][3] = -300.0f;
  vehicle.m_mtxPlaced = placed;
  vehicle.m_mtxWorld = plant_boss::rotY(kPi);
  const __pos_rot_scale& rec = ArmB_PosRotScale_Table[2];  // (-6, -2, -17.76) before the vehicle
  struct Case {
    int ground;
    float x, z;  // the arm's root about the vehicle's place
  } const cases[] = {
      {0, -(rec.position[0] + 3.0f), -rec.position[2]},
      {1, -rec.position[2], rec.position[0] + 3.0f},
      {2, -rec.position[2], rec.position[0] + 3.0f},
      {3, rec.position[0] + 3.0f, rec.position[2]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground);
    b->ground_index = c.ground;
    Mat34 m = Mat34::unit;
    b->calc_offset_matrix_arm_b(&rec, m);
    EXPECT_NEAR(m.m[0][3], 200.0f + c.x, 1e-3f);
    EXPECT_NEAR(m.m[1][3], rec.position[1] - 5.0f, 1e-3f);
    EXPECT_NEAR(m.m[2][3], -300.0f + c.z, 1e-3f);
  }
}

TEST_F(PlantSteer, ArmASightsGoByPairsInTurnOrToAnyIdleArm) {
  populate();
  b->phase = 0;
  // {0, 1} busy, {3, 4} free: one step to the next pair, a seeded pick in
  // it, the seat turned to position 0.
  states(b->child_arm_a, {3, 3, 3, 1, 1, 3});
  b->group_index = 0;
  std::mt19937 twin = seeded();
  ASSERT_TRUE(b->set_child_sight_arm_a_num(1, true, 1));
  EXPECT_EQ(b->group_index, 1);
  const int picked = (twin() & 1u) != 0 ? 4 : 3;
  EXPECT_TRUE(partA(picked)->sight_request);
  EXPECT_FALSE(partA(7 - picked)->sight_request);
  EXPECT_EQ(partA(picked)->sight_time, TEnemyBossPlant::NormalA_sight_time);
  ASSERT_EQ(seat.size(), 1u);
  EXPECT_EQ(seat[0].rfind("set(0, 0,", 0), 0u) << seat[0];

  // One of the pair free: that one, no draw needed.
  partA(picked)->sight_request = false;
  states(b->child_arm_a, {3, 3, 3, 3, 1, 3});
  EXPECT_TRUE(b->set_child_sight_arm_a_num(1, true, 1));
  EXPECT_TRUE(partA(4)->sight_request);

  // Mode 0: any free arm.
  partA(4)->sight_request = false;
  states(b->child_arm_a, {3, 3, 1, 3, 1, 1});
  twin = seeded();
  EXPECT_TRUE(b->set_child_sight_arm_a_num(2, true, 0));
  EXPECT_TRUE(partA(std::vector<int>{2, 4, 5}[twin() % 3u])->sight_request);

  // As many shown as max: none given.
  states(b->child_arm_a, {2, 1, 1, 1, 1, 1}, {1});
  for (int i = 0; i < 6; ++i) partA(i)->sight_request = false;
  EXPECT_FALSE(b->set_child_sight_arm_a_num(1, true, 0));
  EXPECT_FALSE(b->set_child_sight_arm_a_num(1, true, 1));
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(partA(i)->sight_request) << i;
}

TEST_F(PlantSteer, ArmBSightsGoDownTheListThenToRandomIdleArms) {
  populate();
  b->phase = 2;
  b->ground_index = 3;
  states(b->child_arm_b.get(), {1, 1, 1, 1, 1, 1, 1, 1});
  b->set_child_sight_arm_b_num2(1, true);
  EXPECT_EQ(requestsB(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "max not applied";
  EXPECT_EQ(b->arm_b_sight_count, 8);
  EXPECT_EQ(partB(0)->sight_time, TEnemyBossPlant::Ground_sight_time[3]);

  // The list served: one random idle arm at a time, at most max shown.
  for (int i = 0; i < 8; ++i) partB(i)->sight_request = false;
  std::mt19937 twin = seeded();
  b->set_child_sight_arm_b_num2(1, true);
  EXPECT_EQ(requestsB(), (std::vector<int>{static_cast<int>(twin() % 8u)}));
  partB(requestsB()[0])->sight_request = false;
  states(b->child_arm_b.get(), {1, 2, 1, 1, 1, 1, 1, 1}, {0, 1});
  EXPECT_FALSE(b->set_child_sight_arm_b_num(1, true));
  b->set_child_sight_arm_b_num2(1, true);
  EXPECT_TRUE(requestsB().empty());

  // Sub-stage 1 takes the list the phase drew: 3, 4, 5, 6 for list 1.
  b->ground_index = 1;
  b->arm_b_sight_list = 1;
  b->arm_b_sight_count = 0;
  states(b->child_arm_b.get(), {1, 1, 1, 1, 1, 1, 1, 1});
  b->set_child_sight_arm_b_num2(1, true);
  EXPECT_EQ(requestsB(), (std::vector<int>{3, 4, 5, 6}));
}

TEST_F(PlantSteer, GroupChecksCountTheirStateAndNeedTheRegistry) {
  EXPECT_TRUE(b->check_child_status_arm_a(2, -1)) << "no arm A at all";
  EXPECT_TRUE(b->check_child_status_arm_b(0, 0));
  populate();
  struct Row {
    std::vector<int> arms;
    int type, min;
    bool want;
  };
  const std::vector<Row> armA = {
      {{1, 1, 1, -1, -1, -1}, 0, 4, false}, {{1, 1, 1, 1, -1, -1}, 0, 4, true},
      {{1, 1, 1, 1, 2, -1}, 0, 0, false},   {{1, 1, 1, 1, 2, -1}, 0, -1, false},
      {{1, -1, 4, 1, 1, 1}, 1, 0, true},    {{1, -1, 4, 1, 1, 1}, 1, 1, false},
      {{4, -1, 4, -1, -1, -1}, 2, -1, true}, {{6, 6, 6, 7, 6, 6}, 3, 5, false},
      {{6, 6, 6, 6, 6, 6}, 3, 6, true},     {{7, 7, 7, 7, 7, 7}, 4, 0, true},
      {{11, 11, 11, 11, 11, 1}, 5, 0, false}, {{13, -1, 13, 13, 13, -1}, 6, 0, true},
      {{2, 3, 4, 5, 6, 7}, 9, 0, true},     {{2, 3, 4, 5, 6, 7}, 9, 1, false},
  };
  for (const Row& r : armA) {
    states(b->child_arm_a, r.arms);
    EXPECT_EQ(b->check_child_status_arm_a(r.type, r.min), r.want) << r.type << " " << r.min << " " << r.arms[0];
  }
  const std::vector<Row> armB = {
      {{1, 1, -1, -1, -1, -1, -1, -1}, 0, 2, true}, {{1, 1, -1, -1, -1, -1, -1, -1}, 0, 3, false},
      {{1, 1, 2, -1, -1, -1, -1, -1}, 0, -1, false}, {{-1, -1, -1, -1, -1, -1, -1, -1}, 2, 5, true},
      {{-1, -1, -1, 4, -1, -1, -1, -1}, 2, 0, false}, {{2, 3, 4, 2, 3, 4, 2, 3}, 5, 8, true},
  };
  for (const Row& r : armB) {
    states(b->child_arm_b.get(), r.arms);
    EXPECT_EQ(b->check_child_status_arm_b(r.type, r.min), r.want) << r.type << " " << r.min;
  }
}

TEST_F(PlantSteer, RequestsReachOnlyAwakePartsInAllowedSlots) {
  populate();
  b->child_flower_l[0] = {1, flowerL(b), {-1, 0, 0}};
  b->child_flower_s[0] = {2, flowerS(b), {-1, 0, 0}};
  states(b->child_arm_a, {1, 1, -1, 1, 1, 1});
  for (int i = 0; i < 6; ++i) partA(i)->sleeping = b->child_arm_a[i].status.state == -1;
  b->set_next_child_arm_a_all();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(partA(i)->next_request, i == 0 || i == 3 || i == 5) << i;

  auto* l = static_cast<TEnemyPlantPart*>(b->child_flower_l[0].part);
  auto* s = static_cast<TEnemyPlantPart*>(b->child_flower_s[0].part);
  b->set_action_child_flowers(2);
  EXPECT_EQ(l->action_request, -1) << "asleep";
  b->reset_child_flower_l(false);
  b->reset_child_flower_s(false);
  EXPECT_FALSE(l->sleeping);
  EXPECT_NE(b->child_flower_s[0].status.state, -1);
  b->set_action_child_flowers(2);
  EXPECT_EQ(l->action_request, 2);
  EXPECT_EQ(s->action_request, 2);
  b->set_next_child_flower_l_all();
  EXPECT_TRUE(l->next_request);

  // The group's own setters.
  b->phase = 5;
  b->set_max_life_for_sight_arm_b_all(33.0f);
  EXPECT_EQ(static_cast<TEnemyPlantArmB*>(partB(7))->m_Modules.m_LifeModule.m_fLifeMax, 33.0f);
  b->set_child_sight_time_arm_a_all();
  EXPECT_EQ(partA(2)->sight_time, TEnemyBossPlant::NormalB_sight_time);
  b->set_child_sight_arm_a_all(true);
  EXPECT_TRUE(partA(4)->sight_request);
  b->phase = 4;
  b->debug_set_child_sight_arm_b_all();
  EXPECT_NE(partB(0)->sight_time, -1) << "phase 4 leaves the sight times";
}

// Without arm-B or flower registries every operation over them does
// nothing.
TEST_F(PlantSteer, MissingRegistriesMakeTheirOperationsDoNothing) {
  b->child_arm_b.reset();
  b->child_flower_l.reset();
  b->child_flower_s.reset();
  b->arms_to_create = 3;
  b->ground_index = 2;
  b->reset_child_arm_b(true);
  b->reset_child_arm_b2(true);
  b->reset_child_flower_l(true);
  b->reset_child_flower_s(true);
  EXPECT_FALSE(b->set_child_sight_arm_b_num(1, true));
  b->set_child_sight_arm_b_num2(1, true);
  b->set_child_sight_arm_b_all();
  b->set_action_child_flowers(1);
  b->set_next_child_flower_s_all();
  b->set_max_life_for_sight_flower_l_all(5.0f);
  EXPECT_FALSE(b->check_child_status_arm_b(1, 0));
  EXPECT_EQ(b->arms_to_create, 3);
}

}  // namespace plant_steer_test
