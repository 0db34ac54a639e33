// The plant parts and their control functions in the enemy arena, on a
// built-up plant boss whose "offset" node they take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <functional>
#include <string>
#include <vector>

#include "game/enemy/EnemyManager.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/player/SightBase.h"
#include "game/shell/util/StandInLog.h"

namespace plant_parts_test {

using enemytest::at;
using enemytest::PlantRig;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// A matrix turned about Y by a at t.
_sMatrix34 turned(float a, const _sVector3d& t) {
  // The result maps column vectors, with the translation in the fourth column. A turn of 0 gives a
  // plain shift by t, and a quarter turn sends +x to -z.
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, t.x}, {0, 1, 0, t.y}, {-s, 0, c, t.z}}};
}

// Takes p as a point, not a direction, so the translation in column 3 is added after the turn. The
// tests use it to work out by hand where a joint's child point must lie in the world.
_sVector3d apply(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// Uses EXPECT, so one mismatch does not stop the rest and each wrong element is listed by its row
// and column. The tolerance of 1e-4 is absolute, which suits the small coordinates used here.
void expectMatrix(const _sMatrix34& got, const _sMatrix34& want) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-4f) << r << ", " << c;
  }
}

// What a control function may change in a part.
struct Snapshot {
  // The fields are filled by position in of(), so their order here must match the initialiser list
  // there. A new field also has to be added to operator==, or a change in it goes unnoticed.
  bool sleeping, sightRequest, nextRequest;
  int sightTime, actionRequest, flowerSightTime;
  _sMatrix34 placement;
  float life, lifeMax;

  // The placement is recorded for arm B alone; other parts get the unit matrix, which compares
  // equal before and after. The flower sight time belongs to the class and not to p, so a write to
  // it shows up in a snapshot of a part of any kind.
  static Snapshot of(TEnemyPlantPart* p) {
    const auto* b = dynamic_cast<TEnemyPlantArmB*>(p);
    const VRBEnemyLifeModule& life = p->m_pModules->m_LifeModule;
    return {p->sleeping,       p->sight_request,
            p->next_request,   p->sight_time,
            p->action_request, TEnemyPlantFlowerL::sight_time,
            b != nullptr ? b->placement_matrix : _sMatrix34::unit,
            life.m_fLife,      life.m_fLifeMax};
  }
  // Floats and the matrix are compared exactly, without a tolerance. A refused call must not write
  // at all, so even a tiny difference counts as a change.
  bool operator==(const Snapshot& o) const {
    return sleeping == o.sleeping && sightRequest == o.sightRequest && nextRequest == o.nextRequest &&
           sightTime == o.sightTime && actionRequest == o.actionRequest && flowerSightTime == o.flowerSightTime &&
           std::memcmp(&placement, &o.placement, sizeof placement) == 0 && life == o.life && lifeMax == o.lifeMax;
  }
};

class PlantParts : public PlantRig {
 protected:
  // The large flowers' sight time is a static that outlives the test, and one test here sets it to
  // 321. Putting back 480 here, and not at the end of that test, also covers a test that an ASSERT
  // has cut short.
  void TearDown() override {
    TEnemyPlantFlowerL::sight_time = 480;
    PlantRig::TearDown();
  }
};

// Runs a table of control functions against null, an enemy that is no plant part, and plant parts
// of the wrong kinds. Each call has to answer false, and a snapshot taken before it has to equal
// one taken after it.
TEST_F(PlantParts, EveryFunctionRefusesANullPartOrAPartOfAnotherKindAndChangesNothing) {
  struct Call {
    const char* name;
    int kind;  // the kind it belongs to
    std::function<bool(VRBEnemyBase*)> call;
  };
  // The lambdas in the table capture st, v and m by reference, so these three have to outlive the
  // table and serve as the output arguments of the calls.
  __child_status st = {5, 1, 1};
  _sVector3d v{1, 2, 3};
  _sMatrix34 m = turned(0.5f, {1, 2, 3});
  // clang-format off
  const Call calls[] = {
      {"get_child_status_arm_a", 25, [&](VRBEnemyBase* p) { return get_child_status_arm_a(p, &st); }},
      {"get_child_status_arm_b", 26, [&](VRBEnemyBase* p) { return get_child_status_arm_b(p, &st); }},
      {"get_child_status_flower_l", 27, [&](VRBEnemyBase* p) { return get_child_status_flower_l(p, &st); }},
      {"get_child_status_flower_s", 28, [&](VRBEnemyBase* p) { return get_child_status_flower_s(p, &st); }},
      {"set_child_sight_arm_a", 25, [](VRBEnemyBase* p) { return set_child_sight_arm_a(p, 30, true); }},
      {"set_child_sight_arm_b", 26, [](VRBEnemyBase* p) { return set_child_sight_arm_b(p, 30, true); }},
      {"set_child_sight_flower_l", 27, [](VRBEnemyBase* p) { return set_child_sight_flower_l(p, true); }},
      {"set_child_sight_flower_s", 28, [](VRBEnemyBase* p) { return set_child_sight_flower_s(p, true); }},
      {"set_child_sight_time_arm_a", 25, [](VRBEnemyBase* p) { return set_child_sight_time_arm_a(p, 30); }},
      {"set_child_sight_time_flower_l", 27, [](VRBEnemyBase* p) { return set_child_sight_time_flower_l(p, 30); }},
      {"debug_set_child_sight_arm_a", 25, [](VRBEnemyBase* p) { return debug_set_child_sight_arm_a(p, 30); }},
      {"debug_set_child_sight_arm_b", 26, [](VRBEnemyBase* p) { return debug_set_child_sight_arm_b(p, 30); }},
      {"get_child_active_arm_a", 25, [](VRBEnemyBase* p) { return get_child_active_arm_a(p); }},
      {"get_child_active_arm_b", 26, [](VRBEnemyBase* p) { return get_child_active_arm_b(p); }},
      {"get_child_active_flower_l", 27, [](VRBEnemyBase* p) { return get_child_active_flower_l(p); }},
      {"get_child_active_flower_s", 28, [](VRBEnemyBase* p) { return get_child_active_flower_s(p); }},
      {"set_wakeup_child_arm_a", 25, [](VRBEnemyBase* p) { return set_wakeup_child_arm_a(p, 1); }},
      {"set_wakeup_child_arm_b", 26, [](VRBEnemyBase* p) { return set_wakeup_child_arm_b(p, 1, 1, 0); }},
      {"set_wakeup_child_flower_l", 27, [](VRBEnemyBase* p) { return set_wakeup_child_flower_l(p, 1); }},
      {"set_wakeup_child_flower_s", 28, [](VRBEnemyBase* p) { return set_wakeup_child_flower_s(p, 1); }},
      {"set_next_child_arm_a", 25, [](VRBEnemyBase* p) { return set_next_child_arm_a(p, 0); }},
      {"set_next_child_flower_l", 27, [](VRBEnemyBase* p) { return set_next_child_flower_l(p, 0); }},
      {"set_next_child_flower_s", 28, [](VRBEnemyBase* p) { return set_next_child_flower_s(p, 0); }},
      {"set_action_child_flower_l", 27, [](VRBEnemyBase* p) { return set_action_child_flower_l(p, 4); }},
      {"set_action_child_flower_s", 28, [](VRBEnemyBase* p) { return set_action_child_flower_s(p, 4); }},
      {"set_max_life_for_sight_arm_a", 25, [](VRBEnemyBase* p) { return set_max_life_for_sight_arm_a(p, 77); }},
      {"set_max_life_for_sight_arm_b", 26, [](VRBEnemyBase* p) { return set_max_life_for_sight_arm_b(p, 77); }},
      {"set_max_life_for_sight_flower_l", 27, [](VRBEnemyBase* p) { return set_max_life_for_sight_flower_l(p, 77); }},
      {"get_child_pos_for_seed", 25, [&](VRBEnemyBase* p) { return get_child_pos_for_seed(p, v); }},
      {"get_child_pelvis_arm_a", 25, [&](VRBEnemyBase* p) { return get_child_pelvis_arm_a(p, m); }},
      {"set_child_offset_matrix_arm_b", 26, [&](VRBEnemyBase* p) { return set_child_offset_matrix_arm_b(p, m); }},
      {"debug_get_child_sight_pos_arm_a", 25, [&](VRBEnemyBase* p) { return debug_get_child_sight_pos_arm_a(p, v); }},
      {"debug_get_child_sight_pos_arm_b", 26, [&](VRBEnemyBase* p) { return debug_get_child_sight_pos_arm_b(p, v); }},
      {"debug_get_child_sight_pos_flower_l", 27,
       [&](VRBEnemyBase* p) { return debug_get_child_sight_pos_flower_l(p, v); }},
  };
  // clang-format on
  TEnemyBossPlant* b = plantBoss();
  // One part of each kind, in the order 25 to 28. The null status checks at the end rely on this
  // order: index 0 is arm A and index 3 the small flower.
  TEnemyPlantPart* parts[] = {armA(b, 0), armB(b, 0), flowerL(b), flowerS(b)};
  auto* other = new enemytest::TTestEnemy(3, at(0, 0, -50));
  // The sleeping round comes first because the parts are never put back to sleep. The awake round
  // is needed as well: a function that refuses just because the part sleeps would pass the first
  // one without looking at the kind.
  for (bool awake : {false, true}) {
    if (awake) {
      for (TEnemyPlantPart* p : parts) ASSERT_TRUE(wake(p));
    }
    for (const Call& c : calls) {
      SCOPED_TRACE(testing::Message() << c.name << (awake ? " awake" : " asleep"));
      // Both outputs are refilled before each row, so that a zero or unit value left by an earlier
      // function cannot satisfy the reset checks further down.
      v = {1, 2, 3};
      m = turned(0.5f, {1, 2, 3});
      EXPECT_FALSE(c.call(nullptr));
      EXPECT_FALSE(c.call(other));
      for (TEnemyPlantPart* p : parts) {
        // The function's own kind is left out, since there the call may succeed and change the
        // part. Each row is therefore tried on the three other kinds.
        if (p->getKind() == c.kind) continue;
        const Snapshot before = Snapshot::of(p);
        EXPECT_FALSE(c.call(p)) << "kind " << p->getKind();
        EXPECT_TRUE(Snapshot::of(p) == before) << "kind " << p->getKind();
      }
      // The seed point and the pelvis are reset whatever the part.
      if (std::string(c.name) == "get_child_pos_for_seed") {
        // The point went in as (1, 2, 3), whose sum is 6, so a function that left it alone would
        // fail here.
        EXPECT_EQ(v.x + v.y + v.z, 0.0f);
      }
      if (std::string(c.name) == "get_child_pelvis_arm_a") {
        // The matrix went in turned by 0.5 and moved, so a unit matrix here shows that the refused
        // call wrote it.
        expectMatrix(m, _sMatrix34::unit);
      }
    }
  }
  // A null status pointer: false for the right kind too.
  EXPECT_FALSE(get_child_status_arm_a(parts[0], nullptr));
  EXPECT_FALSE(get_child_status_flower_s(parts[3], nullptr));
}

// The status is read twice per kind, asleep and then awake, with the fields set by hand to
// opposite values, so that each reported number can be traced to the field it comes from.
TEST_F(PlantParts, StatusReportsSleepStateSightAndTheArmsRequest) {
  TEnemyBossPlant* b = plantBoss();
  struct Case {
    int kind;
    bool (*status)(VRBEnemyBase*, __child_status*);
    // True when the function writes sight_on from the part's request. The flowers' functions leave
    // that member as the caller set it.
    bool reportsSightOn;
  };
  const Case cases[] = {{25, get_child_status_arm_a, true},
                        {26, get_child_status_arm_b, true},
                        {27, get_child_status_flower_l, false},
                        {28, get_child_status_flower_s, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TEnemyPlantPart* p = part(c.kind, b);
    // A state other than -1 is set on the sleeping part, which shows that the -1 reported below
    // stands for sleep and is not the stored state.
    p->ai_state = 9;
    p->sight_request = true;
    // The 7 is a marker that is neither 0 nor 1: if it is still there after the call, the function
    // did not touch sight_on.
    __child_status s = {0, 0, 7};
    ASSERT_TRUE(c.status(p, &s));
    EXPECT_EQ(s.state, -1) << "asleep";
    EXPECT_EQ(s.has_sight, 0);
    EXPECT_EQ(s.sight_on, c.reportsSightOn ? 1 : 7);
    ASSERT_TRUE(wake(p));
    // Set again after waking, so that the expected 9 does not depend on the state that waking
    // leaves behind.
    p->ai_state = 9;
    p->sight_request = false;
    // The sight is present while the request is off, the reverse of the sleeping case. So
    // has_sight must follow the pointer and sight_on the request, not one another.
    p->sight = new VRBSightTimeModule;
    s = {0, 0, 7};
    ASSERT_TRUE(c.status(p, &s));
    EXPECT_EQ(s.state, 9);
    EXPECT_EQ(s.has_sight, 1);
    EXPECT_EQ(s.sight_on, c.reportsSightOn ? 0 : 7);
  }
}

// For the arms, true means that the request or the time passed in differs from the stored one. The
// time -1 takes part in that comparison but is never stored. Traced on arm A: 100 stays at -1,
// becomes 50, a repeated 50 answers false, and a further -1 answers true with 50 kept.
TEST_F(PlantParts, SightRequestsChangeOnlyWhatDiffers) {
  TEnemyBossPlant* b = plantBoss();
  TEnemyPlantArmA* a = armA(b, 0);
  a->sight_time = 100;
  EXPECT_TRUE(set_child_sight_arm_a(a, -1, true)) << "a new request";
  EXPECT_TRUE(a->sight_request);
  EXPECT_EQ(a->sight_time, 100) << "-1 keeps the time";
  EXPECT_TRUE(set_child_sight_arm_a(a, 50, true)) << "the same request, another time";
  EXPECT_EQ(a->sight_time, 50);
  EXPECT_FALSE(set_child_sight_arm_a(a, 50, true)) << "both the same";
  EXPECT_TRUE(set_child_sight_arm_a(a, -1, true)) << "-1 differs from 50 but leaves it";
  EXPECT_EQ(a->sight_time, 50);
  TEnemyPlantArmB* armb = armB(b, 0);
  // The time 20 is new to the arm, so this answers true even with the request off. The same call
  // repeated finds nothing different and answers false.
  EXPECT_TRUE(set_child_sight_arm_b(armb, 20, false));
  EXPECT_EQ(armb->sight_time, 20);
  EXPECT_FALSE(set_child_sight_arm_b(armb, 20, false));
  // The debug variant takes no request flag. It accepts -1 with true and, like the normal one,
  // keeps the stored 20.
  EXPECT_TRUE(debug_set_child_sight_arm_b(armb, -1));
  EXPECT_EQ(armb->sight_time, 20);
  EXPECT_TRUE(set_child_sight_time_arm_a(a, 7));
  EXPECT_EQ(a->sight_time, 7);

  // The flowers: the flag only.
  TEnemyPlantFlowerL* l = flowerL(b);
  TEnemyPlantFlowerS* s = flowerS(b);
  // A new flower has no request raised, so lowering it is no change and answers false.
  EXPECT_FALSE(set_child_sight_flower_l(l, false));
  EXPECT_TRUE(set_child_sight_flower_l(l, true));
  EXPECT_FALSE(set_child_sight_flower_l(l, true));
  EXPECT_TRUE(set_child_sight_flower_s(s, true));
  EXPECT_FALSE(set_child_sight_flower_s(s, true));
  // The large flowers share one time.
  TEnemyPlantFlowerL* l2 = flowerL(b, 1);
  // Set through the second flower and read from the class, then offered -1 through the first: the
  // value is shared, and -1 leaves it at 321 although the call answers true.
  EXPECT_TRUE(set_child_sight_time_flower_l(l2, 321));
  EXPECT_EQ(TEnemyPlantFlowerL::sight_time, 321);
  EXPECT_TRUE(set_child_sight_time_flower_l(l, -1));
  EXPECT_EQ(TEnemyPlantFlowerL::sight_time, 321);
}

// The number of grid links the part's body collision holds.
int links(TEnemyPlantPart* p) {
  // Adds up the link counts of the collision entries until getData gives null. A part without a
  // collision module counts as 0, so a result above 0 means that the body is linked into the grid.
  VRBEnemyCollisionModule* c = p->m_pModules->m_pCollisionModule;
  int n = 0;
  for (int i = 0; c != nullptr && c->getData(i) != nullptr; ++i) n += c->getData(i)->m_iLinkNum;
  return n;
}

// Checks what a wake-up call returns against what it does. The result tells whether the part was
// woken by this call; an awake part is still re-initialised in some cases although the answer is
// false.
TEST_F(PlantParts, WakeUpsByKind) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmA* a = armA(b, 0);
  TEnemyPlantArmB* armb = armB(b, 0);
  TEnemyPlantFlowerL* l = flowerL(b);
  TEnemyPlantFlowerS* s = flowerS(b);
  step();
  // The parts are unlinked by hand to start from a known 0. No step follows in this test, so a
  // count above 0 later on can come only from the wake-up functions.
  for (TEnemyPlantPart* p : std::initializer_list<TEnemyPlantPart*>{a, armb, l, s}) {
    p->m_pModules->m_pCollisionModule->unlink();
    ASSERT_EQ(links(p), 0);
  }

  // Arm A: woken, relinked; woken again while awake, re-initialised, false.
  EXPECT_FALSE(set_next_child_arm_a(a, 0)) << "asleep";
  EXPECT_FALSE(a->next_request);
  EXPECT_TRUE(set_wakeup_child_arm_a(a, 1));
  EXPECT_FALSE(a->sleeping);
  EXPECT_GT(links(a), 0) << "relinked";
  // The wake-up type picks the row of the sight table. Types from 0 to 7 are valid, and the calls
  // below with -1 and 8 both end on row 0.
  EXPECT_EQ(a->sight_row, &SightData_PlantArmA_HeaderTable[1]);
  // 5 is a marker. Re-initialising sets prev_seq back to -1, which proves that it ran even though
  // the call answers false.
  a->prev_seq = 5;
  EXPECT_FALSE(set_wakeup_child_arm_a(a, 2));
  EXPECT_EQ(a->prev_seq, -1) << "reinit ran";
  EXPECT_EQ(a->sight_row, &SightData_PlantArmA_HeaderTable[2]);
  EXPECT_FALSE(set_wakeup_child_arm_a(a, -1));
  EXPECT_EQ(a->sight_row, &SightData_PlantArmA_HeaderTable[0]);
  EXPECT_FALSE(set_wakeup_child_arm_a(a, 8)) << "past the eight rows";
  EXPECT_EQ(a->sight_row, &SightData_PlantArmA_HeaderTable[0]);
  // The arm is awake now, so the request that was refused above is accepted. The second argument
  // does not matter to the flag: 99 raises it just as well.
  EXPECT_TRUE(set_next_child_arm_a(a, 99));
  EXPECT_TRUE(a->next_request);

  // Arm B keeps the attack variant, also when already awake.
  EXPECT_TRUE(set_wakeup_child_arm_b(armb, 2, 1, 1));
  EXPECT_EQ(armb->attack_variant, 1);
  EXPECT_GT(links(armb), 0);
  // Marker for the second call, which changes the variant from 1 to 0 and re-initialises the arm
  // while answering false, because it was awake already.
  armb->prev_seq = 3;
  EXPECT_FALSE(set_wakeup_child_arm_b(armb, 0, 0, 0));
  EXPECT_EQ(armb->attack_variant, 0);
  EXPECT_EQ(armb->prev_seq, -1);

  // The flowers: type 3 re-initialises without waking; another type wakes
  // once; no relink.
  for (TEnemyPlantPart* p : std::initializer_list<TEnemyPlantPart*>{l, s}) {
    // Picks the three functions that belong to the flower's kind, so that both flowers go through
    // the same checks. With the other kind's functions the calls would be refused.
    auto wakeup = p == l ? set_wakeup_child_flower_l : set_wakeup_child_flower_s;
    auto act = p == l ? set_action_child_flower_l : set_action_child_flower_s;
    auto nxt = p == l ? set_next_child_flower_l : set_next_child_flower_s;
    SCOPED_TRACE(p->getKind());
    EXPECT_FALSE(act(p, 2)) << "asleep";
    EXPECT_FALSE(nxt(p, 0)) << "asleep";
    EXPECT_EQ(p->action_request, -1);
    EXPECT_FALSE(p->next_request);
    // Marker written directly, since the action function refuses a sleeping flower. Type 3 clears
    // it to -1 and still leaves the flower asleep.
    p->action_request = 4;
    EXPECT_FALSE(wakeup(p, 3));
    EXPECT_TRUE(p->sleeping);
    EXPECT_EQ(p->action_request, -1) << "reinit(3) ran";
    EXPECT_TRUE(wakeup(p, 0));
    EXPECT_FALSE(p->sleeping);
    EXPECT_FALSE(wakeup(p, 0)) << "already awake";
    EXPECT_EQ(links(p), 0) << "no relink for a flower";
    EXPECT_TRUE(act(p, 2));
    EXPECT_EQ(p->action_request, 2);
    EXPECT_TRUE(nxt(p, 0));
    EXPECT_TRUE(p->next_request);
  }

  // The sights' life.
  EXPECT_TRUE(set_max_life_for_sight_arm_a(a, 40.0f));
  EXPECT_TRUE(set_max_life_for_sight_arm_b(armb, 20.0f));
  EXPECT_TRUE(set_max_life_for_sight_flower_l(l, 60.0f));
  // Three different lives tie each reading to its own part. Both the maximum and the current life
  // have to take the new value, so setting the maximum also refills the part.
  for (auto [p, life] : {std::pair<TEnemyPlantPart*, float>{a, 40.0f}, {armb, 20.0f}, {l, 60.0f}}) {
    EXPECT_EQ(p->m_pModules->m_LifeModule.m_fLifeMax, life);
    EXPECT_EQ(p->m_pModules->m_LifeModule.m_fLife, life);
  }
}

TEST_F(PlantParts, TheSeedPointIsSixAlongTheTipOfAnAwakeArmA) {
  TEnemyBossPlant* b = plantBoss();
  // The turn makes the offset of 6 show up in both x and z. With cos 0.6 = 0.825 and sin 0.6 =
  // 0.565, the point (6, h, 0) lands at about (14.95, 4 + h, -63.39).
  const _sMatrix34 joint = turned(0.6f, {10, 4, -60});
  placeBoss(b, joint);
  TEnemyPlantArmA* a = armA(b, 3);
  step();
  // Starts away from zero, so that the zeros checked below prove that the refused call reset the
  // point.
  _sVector3d p{1, 1, 1};
  EXPECT_FALSE(get_child_pos_for_seed(a, p)) << "asleep";
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  _sMatrix34 pelvis;
  EXPECT_FALSE(get_child_pelvis_arm_a(a, pelvis));
  ASSERT_TRUE(set_wakeup_child_arm_a(a, 0));
  step();
  step();
  // The fixture's tip hangs straight above "offset": the point is the joint
  // matrix applied to (6, h, 0).
  const float h = jointHeight(TEnemyPlantArmA::kTraits, "j_syokusyututa_a1");
  // A tip at height 0 would coincide with the boss's joint, and the test could not tell the two
  // apart.
  ASSERT_GT(h, 0.0f);
  const _sVector3d want = apply(joint, {6, h, 0});
  ASSERT_TRUE(get_child_pos_for_seed(a, p));
  EXPECT_NEAR(p.x, want.x, 1e-3f);
  EXPECT_NEAR(p.y, want.y, 1e-3f);
  EXPECT_NEAR(p.z, want.z, 1e-3f);
  ASSERT_TRUE(get_child_pelvis_arm_a(a, pelvis));
  const float hp = jointHeight(TEnemyPlantArmA::kTraits, "j_pelvis");
  const _sVector3d pelvisAt = apply(joint, {0, hp, 0});
  // A turn about Y leaves heights alone, so the expected value is the joint's 4 plus hp.
  EXPECT_NEAR(pelvis.m[1][3], pelvisAt.y, 1e-3f);
}

TEST_F(PlantParts, FactoriesLinkAfterTheBossStartAsleepAndEndWithoutABoss) {
  TEnemyBossPlant* b = plantBoss();
  const _sMatrix34 placement = turned(1.0f, {3, 4, 5});
  for (int kind = 25; kind <= 28; ++kind) {
    SCOPED_TRACE(kind);
    TEnemyPlantPart* p = kind == 25 ? armA(b, 1, &placement) : part(kind, b, 0);
    // Holds for each new part in turn: it goes directly behind the boss and pushes the parts made
    // earlier one place back.
    EXPECT_EQ(static_cast<ov::_sTask*>(b)->pNext, dynamic_cast<ov::_sTask*>(p)) << "right after the boss";
    EXPECT_EQ(p->getKind(), kind);
    EXPECT_TRUE(p->active);
    EXPECT_TRUE(p->sleeping);
    EXPECT_EQ(p->parent_task_id, b->ulHandle);
    EXPECT_EQ(p->getTaskID(), dynamic_cast<ov::_sTask*>(p)->ulHandle);
  }
  // The placement is stored (identity for null); the creation matrix is not
  // used.
  TEnemyPlantArmA* placed = armA(b, 2, &placement);
  expectMatrix(placed->placement_matrix, placement);
  // The placement does not reach the world matrix at creation. That stays at unit until a
  // calculation takes over the boss's joint.
  expectMatrix(placed->world_matrix, _sMatrix34::unit);
  expectMatrix(armA(b, 3)->placement_matrix, _sMatrix34::unit);

  // Asleep: nothing drawn or run, the next request still cleared each frame.
  placed->next_request = true;
  // Despite the name, this holds a sequence number and not a frame.
  const int frameBefore = placed->m_pModules->m_SOModule.getCurrentSequence();
  step();
  EXPECT_FALSE(placed->next_request);
  EXPECT_EQ(placed->m_pModules->m_SOModule.getCurrentSequence(), frameBefore);

  // The manager's kinds 25 to 28: no boss, the tail of group 0, gone after
  // their first calculation.
  std::vector<u32> orphans;
  for (int kind = 25; kind <= 28; ++kind) {
    VRBEnemyBase* e = gEnemyManager_createEnemy(kind, at(1, 2, 3), nullptr);
    ASSERT_NE(e, nullptr) << kind;
    auto* task = dynamic_cast<ov::_sTask*>(e);
    // A following task with the leader flag opens the next group, so either no next task or such a
    // leader means that the new enemy is the last of its own group.
    EXPECT_TRUE(task->pNext == nullptr || (task->pNext->ucFlags & ov::_sTask::FLAG_LEADER) != 0)
        << kind << " is not at the tail";
    // Handles are kept instead of pointers, because the enemies are expected to be gone after the
    // next step and their pointers could no longer be used.
    orphans.push_back(task->ulHandle);
  }
  const u32 partHandle = dynamic_cast<ov::_sTask*>(placed)->ulHandle;
  step();
  for (u32 h : orphans) EXPECT_FALSE(alive(h));
  // The counterpart to the orphans: the same step must not end a part whose boss is still there.
  EXPECT_TRUE(alive(partHandle)) << "its boss lives";

  // The boss gone: every part ends on its next calculation.
  static_cast<ov::_sTask*>(b)->terminate();
  // Ending the boss does not end its parts at that moment. They are still alive here, and the step
  // below is what removes them.
  EXPECT_TRUE(alive(partHandle));
  step();
  EXPECT_FALSE(alive(partHandle));
}

TEST_F(PlantParts, ThePositionFactoriesMakeNothing) {
  const _sVector3d where{1, 2, 3};
  struct Case {
    VRBEnemyBase* (*make)(const _sVector3d&, const VRBEnemyOptionData*);
    const char* line;
  };
  const Case cases[] = {{new_EnemyPlantArmA, "Can't Create. Sorry (EnemyPlantArmA)"},
                        {new_EnemyPlantArmB, "Can't Create. Sorry (EnemyPlantArmB)"},
                        {new_EnemyPlantFlowerL, "Can't Create. Sorry (EnemyPlantFlowerL)"},
                        {new_EnemyPlantFlowerS, "Can't Create. Sorry (EnemyPlantFlowerS)"}};
  for (const Case& c : cases) {
    // The log is emptied for each factory, so that the count of 1 below covers this call alone.
    console.clear();
    EXPECT_EQ(c.make(where, nullptr), nullptr) << c.line;
    EXPECT_EQ(said(c.line), 1) << c.line;
  }
}

TEST_F(PlantParts, EveryFramePartsTakeTheBossJointOfTheirKind) {
  TEnemyBossPlant* b = plantBoss();
  const _sMatrix34 placement = turned(-0.4f, {-5, 2, -40});
  TEnemyPlantArmA* a = armA(b, 5);
  TEnemyPlantArmB* armb = armB(b, 7, 0.5f, &placement);
  TEnemyPlantFlowerL* l = flowerL(b);
  TEnemyPlantFlowerS* s = flowerS(b);
  TEnemyPlantPart* all[] = {a, armb, l, s};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    // The joint turns and moves in each round: 0 at x = 0, then 0.3 at x = 1, then 0.6 at x = 2. A
    // part that took the joint just once would fail in the second round.
    const _sMatrix34 joint = turned(0.3f * static_cast<float>(frame), {1.0f * frame, 2, -50});
    placeBoss(b, joint);
    step();
    // In round 0 the parts are still asleep, so these four checks also show that a sleeping part
    // follows the joint.
    expectMatrix(a->world_matrix, joint);
    expectMatrix(armb->world_matrix, joint);
    expectMatrix(l->world_matrix, joint);
    expectMatrix(s->world_matrix, joint);
    if (frame == 0) {
      // Waking comes after the first checks. The model checks in the other branch therefore start
      // in round 1, after a step taken awake.
      for (TEnemyPlantPart* p : all) ASSERT_TRUE(wake(p));
    } else {
      // Awake, the models stand where the transform put them: arm B at its
      // placement, the others at the joint.
      expectMatrix(*a->m_Modules.m_SOModule.getWorldMatrix(0), joint);
      expectMatrix(*l->m_Modules.m_SOModule.getWorldMatrix(0), joint);
      expectMatrix(*s->m_Modules.m_SOModule.getWorldMatrix(0), joint);
      // Arm B stays at x = -5 and z = -40 from its own placement while the joint moves at z = -50,
      // so the two sources cannot be confused.
      EXPECT_NEAR(armb->position.x, placement.m[0][3], 1e-4f);
      EXPECT_NEAR(armb->position.z, placement.m[2][3], 1e-4f);
      EXPECT_NEAR(a->m_Modules.m_MoveModule.m_vPos.x, joint.m[0][3], 1e-4f);
    }
  }
  const VRBEnemySOModule& so = armb->m_Modules.m_SOModule;
  EXPECT_EQ(so.getScaleVector().x, 0.5f);
  EXPECT_EQ(so.getScaleVector().y, 0.5f);
  EXPECT_EQ(so.getScaleVector().z, 0.5f);
  // The expected centre bone is looked up by its name, so the check does not depend on the order
  // of the nodes in the model.
  EXPECT_EQ(so.getCenterBone(), so.getNodeID("j_syokusyututa_b1", 0));
}

// A scale of 0 or below is replaced by 1 and reported in one log line, while a valid 0.3 is kept
// without a line. The log is emptied before each creation so that the lines can be counted singly.
TEST_F(PlantParts, ArmBTakesAScaleOfOneForNoneOrANegativeOne) {
  TEnemyBossPlant* b = plantBoss();
  for (float bad : {0.0f, -2.0f}) {
    console.clear();
    EXPECT_EQ(armB(b, 0, bad)->model_scale, 1.0f) << bad;
    EXPECT_EQ(said("model scale"), 1) << bad;
  }
  console.clear();
  EXPECT_EQ(armB(b, 0, 0.3f)->model_scale, 0.3f);
  EXPECT_EQ(said("model scale"), 0);
}

TEST_F(PlantParts, TheTablesOfTheFourKinds) {
  struct SeqCase {
    const char* what;
    const SSequence* const* table;
    const char* const* names;
    // Index into both the sequence table and the name table, which run in parallel. It is not the
    // animation's index: arm A's sequence 14 plays animation 17.
    int seq;
    const char* name;
    int animation, category, blend;
    bool loop;
  };
  // clang-format off
  const SeqCase cases[] = {
      {"arm A attack R1", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 14, "ATTACK_R1", 17, 3, -1, false},
      {"arm A dead L3", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 43, "DEAD_L3", 22, 1, 0, true},
      {"arm A catch 4 R3", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 68, "CATCH_04_R3", 71, 1, -1, false},
      {"arm A birth R1", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 0, "BIRTH_R1", 3, 1, 0, false},
      {"arm A wait L2", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 10, "WAIT_L2", 7, 0, 20, true},
      {"arm A variant wait R3", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 12, "WAIT_R3_", 13, 0, 20, true},
      {"arm A variant wait L3", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 13, "WAIT_L3_", 9, 0, 20, true},
      {"arm A ground 2 L1", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 29, "GROUND_02_L1", 32, 2, 0, true},
      {"arm A damage L3", Sequence_PlantArmA.data(), Sequence_PlantArmA_NameTbl.data(), 75, "DAMAGE_L3", 74, 1, 0, false},
      {"arm B ready", Sequence_PlantArmB.data(), Sequence_PlantArmB_NameTbl.data(), 0, "READY_01", 0, 0, 0, false},
      {"arm B attack 2", Sequence_PlantArmB.data(), Sequence_PlantArmB_NameTbl.data(), 5, "ATTACK_02", 5, 3, -1, false},
      {"arm B dead 2", Sequence_PlantArmB.data(), Sequence_PlantArmB_NameTbl.data(), 7, "DEAD_02", 7, 0, 0, true},
      {"flower L wait", Sequence_PlantFlowerL.data(), Sequence_PlantFlowerL_NameTbl.data(), 0, "WAIT_01", 3, 0, -1, true},
      {"flower L close wait", Sequence_PlantFlowerL.data(), Sequence_PlantFlowerL_NameTbl.data(), 5, "CLOSE_WAIT", 1, 1, 0, true},
      {"flower L damage 2", Sequence_PlantFlowerL.data(), Sequence_PlantFlowerL_NameTbl.data(), 13, "DAMAGE_02", 13, 1, -1, false},
      {"flower S damage 1", Sequence_PlantFlowerS.data(), Sequence_PlantFlowerS_NameTbl.data(), 1, "DAMAGE_01", 1, 4, -1, false},
      {"flower S catch 3 MIR", Sequence_PlantFlowerS.data(), Sequence_PlantFlowerS_NameTbl.data(), 11, "CATCH_03_MIR", 11, 1, -1, false},
  };
  // clang-format on
  for (const SeqCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SSequence& s = *c.table[c.seq];
    EXPECT_STREQ(c.names[c.seq], c.name);
    EXPECT_EQ(s.steps[0].animation, c.animation);
    EXPECT_EQ(s.category, c.category);
    // The priority is the category shifted up by 16 bits, so category 3 gives 196608 and category
    // 0 gives 0.
    EXPECT_EQ(s.priority, c.category * 65536);
    EXPECT_EQ(s.steps[0].blend, c.blend);
    EXPECT_EQ(s.steps[0].loop.get(), c.loop);
    EXPECT_EQ(s.stepNum, 1);
    EXPECT_EQ(s.steps[0].speed, 1.0f);
  }
  struct Species {
    const VRBEnemySpeciesData<VRBEnemyCollisionModelModule>& data;
    int kind, sequences, collisions;
    const char* model;
    const char* firstCollision;
    const char* firstAnimation;
  };
  const Species species[] = {
      {EnemyPlantArmAData, 25, 76, 12, "su_plant_syokusyu_a.efo",
       "su_plant_syokusyu_a_col/col_colli_j_syokusyututa_a1.pvo", "kw_plant_a_reb_l01.ixo"},
      {EnemyPlantArmBData, 26, 8, 11, "su_plant_syokusyu_b.efo", "su_plant_syokusyu_b_col/col_colli_j_pelvis.pvo",
       "tt_plant_b_start01.ixo"},
      {EnemyPlantFlowerLData, 27, 14, 9, "su_plant_flower_l.efo", "su_plant_flower_l_col/col_colli_j_pelvis.pvo",
       "kw_plant_c_at1a.ixo"},
      {EnemyPlantFlowerSData, 28, 13, 16, "su_plant_flower_s.efo", "su_plant_flower_s_col/col_colli_j_pelvis.pvo",
       "kw_plant_d_at2a.ixo"},
  };
  for (const Species& s : species) {
    SCOPED_TRACE(s.kind);
    EXPECT_EQ(s.data.kind, s.kind);
    EXPECT_STREQ(s.data.model, s.model);
    EXPECT_EQ(s.data.sequenceCount, s.sequences);
    // Each kind has as many animations as sequences, so a sequence added to a table without its
    // animation, or the reverse, fails here.
    EXPECT_EQ(s.data.animationCount, s.sequences);
    EXPECT_EQ(s.data.collisionCount, s.collisions);
    EXPECT_STREQ(s.data.collisions[0].m_pFileName, s.firstCollision);
    EXPECT_STREQ(s.data.animations[0].file, s.firstAnimation);
  }
  // Arm A's sight rows: two sights for the even types and 7.
  for (int type = 0; type < kPlantArmASightRows; ++type) {
    // The condition groups as (even or 7) ? 2 : 1. Types 0, 2, 4, 6 and 7 have two sights, and 1,
    // 3 and 5 have one.
    EXPECT_EQ(SightData_PlantArmA_HeaderTable[type].count, type % 2 == 0 || type == 7 ? 2 : 1) << type;
  }
  EXPECT_EQ(SightData_PlantFlowerL_Header.sights[0].x, 16.0f);
  EXPECT_EQ(SightData_PlantArmB_Header.sights[0].x, 7.0f);
}

// A model without the tip joint: no seed point and no sight matrix for it,
// and no read through a missing node.
class PlantPartsWithoutTip : public PlantRig {
 protected:
  // Names the joint that the fixture leaves out of the models. It is the one whose height the seed
  // point test above uses.
  std::vector<std::string> missingJoints() const override { return {"j_syokusyututa_a1"}; }
};

TEST_F(PlantPartsWithoutTip, TheSeedPointAnswersFalse) {
  TEnemyBossPlant* b = plantBoss();
  TEnemyPlantArmA* a = armA(b, 0);
  // The arm has to be awake: a sleeping one is refused anyway, and the answer would then say
  // nothing about the missing joint.
  ASSERT_TRUE(set_wakeup_child_arm_a(a, 0));
  step();
  _sVector3d p{1, 1, 1};
  EXPECT_FALSE(get_child_pos_for_seed(a, p));
  // The point started with a sum of 3, so it is reset here as well, and a caller does not get its
  // old value back.
  EXPECT_EQ(p.x + p.y + p.z, 0.0f);
}

}  // namespace plant_parts_test
