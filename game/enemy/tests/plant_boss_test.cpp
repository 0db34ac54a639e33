// The plant boss in the enemy arena, frame by frame: its one-of-a-kind
// creation, the one-part-a-frame build-up, its placement under the stage
// area, the pooled life with the phase floors, the guards of the parts'
// calls, the seed-shot sounds, the cue operations and its end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/task/IdManager.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/player/Vehicle.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace plant_boss_test {

using enemytest::at;
using enemytest::PlantRig;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;

// The translation sits in the last column, so these matrices act on column vectors: in a product
// such as T * Ry the right-hand factor is applied first. The copy of unit supplies the remaining
// elements.
_sMatrix34 T(float x, float y, float z) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}
_sMatrix34 Rx(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
// A positive angle turns +z towards +x, so a local point (0, 0, d) ends at (sin(a) * d, 0, cos(a)
// * d). The area test below relies on this sign.
_sMatrix34 Ry(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
_sMatrix34 Rz(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}

// Compares the three rows of four by element. EXPECT rather than ASSERT lets one failing matrix
// report each element that is off, with its row and column.
void expectMatrix(const _sMatrix34& got, const _sMatrix34& want, float tolerance = 1e-3f) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << r << ", " << c;
  }
}

class PlantBoss : public PlantRig {
 protected:
  // The rig's set-up runs first because the seat and air managers dereferenced here have to exist
  // by then. Both logs are members of this fixture, so the managers hold plain pointers into it
  // until TearDown detaches them.
  void SetUp() override {
    PlantRig::SetUp();
    stage = std::make_unique<VRBStageManager>();
    ratio = new VRBStageRatio;
    g_pVehicle = &vehicle;
    g_pSeatManager->m_pCallLog = &seat;
    g_pAirManager->m_pCallLog = &air;
  }
  // The reverse of SetUp: the logs and the vehicle are detached while the managers still exist,
  // then the rig goes down, and the stage is freed last so that it outlives whatever the rig ends.
  void TearDown() override {
    g_pSeatManager->m_pCallLog = nullptr;
    g_pAirManager->m_pCallLog = nullptr;
    g_pVehicle = nullptr;
    PlantRig::TearDown();
    stage.reset();
  }

  // The one live boss, through its factory.
  TEnemyBossPlant* make(const _sMatrix34& m = at(0, 0, -50)) {
    // A refused creation returns null, and the cast keeps null as null, so callers can test the
    // result directly.
    return static_cast<TEnemyBossPlant*>(new_EnemyBossPlant(m, nullptr));
  }
  // A boss whose sixteen parts all exist and are active.
  TEnemyBossPlant* builtUp() {
    TEnemyBossPlant* b = make();
    // Seventeen steps are the normal length: sixteen for the parts and one to start the fight. The
    // cap of 40 turns a stuck build-up into a failed check instead of an endless loop. The check
    // is an EXPECT because ASSERT cannot be used in a function that returns a value.
    for (int i = 0; i < 40 && !b->ready; ++i) step();
    EXPECT_TRUE(b->ready);
    return b;
  }
  // The list follows creation order: 0 to 5 are the arms A, 6 to 13 the arms B, 14 the large
  // flower and 15 the small one. Slots without a part stay in the list as null, so an index means
  // the same part at any point of the build-up.
  static std::vector<VRBEnemyBase*> parts(TEnemyBossPlant* b) {
    std::vector<VRBEnemyBase*> out;
    for (const ChildWork& r : b->child_arm_a) out.push_back(r.part);
    for (int i = 0; i < TEnemyBossPlant::kArmBCount; ++i) out.push_back(b->child_arm_b[i].part);
    out.push_back(b->child_flower_l[0].part);
    out.push_back(b->child_flower_s[0].part);
    return out;
  }
  static int created(TEnemyBossPlant* b) {
    int n = 0;
    for (VRBEnemyBase* p : parts(b)) n += p != nullptr ? 1 : 0;
    return n;
  }
  // Call this before make(): the placement test reads the boss's position straight after creation,
  // without a frame in between.
  void areaAt(const _sMatrix34& m) { stage->getStageAreaDataPtr(0)->mtxOffset = m; }

  std::unique_ptr<VRBStageManager> stage;
  VRBStageRatio* ratio = nullptr;  // a task of the arena's manager
  acpVehicle vehicle;
  vrbRideCallLog seat, air;
};

TEST_F(PlantBoss, OneBossAtATheHeadOfGroupZeroWithItsPartsRightAfterIt) {
  TEnemyBossPlant* b = make();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(enemy_boss_plant, b);
  EXPECT_EQ(b->getKind(), 24);
  auto* task = static_cast<ov::_sTask*>(b);
  // The task before the boss is the group's leader entry, which is what being first in the group
  // means here.
  EXPECT_NE(task->pPrev->ucFlags & ov::_sTask::FLAG_LEADER, 0) << "not at the head of its group";
  EXPECT_EQ(b->task_id, task->ulHandle);
  // A second one: null, the first untouched.
  const _sVector3d before = b->pos;
  EXPECT_EQ(new_EnemyBossPlant(at(10, 0, -80), nullptr), nullptr);
  EXPECT_EQ(enemy_boss_plant, b);
  EXPECT_EQ(b->pos, before);
  EXPECT_EQ(new_EnemyBossPlant(_sVector3d{1, 2, 3}, nullptr), nullptr);

  // Sixteen frames create the parts and the seventeenth sets ready.
  for (int i = 0; i < 17; ++i) step();
  ASSERT_TRUE(b->ready);
  // Every part's task follows the boss's, each linked right after it.
  std::vector<VRBEnemyBase*> all = parts(b);
  // The walk checks type and parent only, not which part stands where: a part linked right after
  // the boss pushes the earlier ones one place back.
  ov::_sTask* t = task->pNext;
  for (size_t i = 0; i < all.size(); ++i, t = t->pNext) {
    auto* part = dynamic_cast<TEnemyPlantPart*>(static_cast<_acpTaskBase*>(t));
    ASSERT_NE(part, nullptr) << "task " << i << " after the boss";
    EXPECT_EQ(part->parent_task_id, b->task_id);
  }
}

TEST_F(PlantBoss, TheBuildUpMakesOnePartAFrameAndStartsTheFightTheFrameAfterTheLast) {
  // Any value other than 0 would do. It makes the 0 read at the end proof that the start of the
  // fight wrote the ratio, not that it was never touched.
  ratio->setStageRatio(55.0f);
  TEnemyBossPlant* b = make();
  EXPECT_EQ(b->command_count, 0);
  EXPECT_FALSE(b->modules.m_LifeMeterModule.m_bDisp);
  // The kinds in creation order: six arms A, eight arms B, the flowers.
  const int kinds[16] = {0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2};
  for (int frame = 1; frame <= 16; ++frame) {
    SCOPED_TRACE(frame);
    step();
    EXPECT_EQ(created(b), frame);
    EXPECT_FALSE(b->ready);
    const std::vector<VRBEnemyBase*> all = parts(b);
    // Together with the count above, this proves the order: after frame n there are exactly n
    // parts, and entry n - 1 is one of them.
    ASSERT_NE(all[static_cast<size_t>(frame - 1)], nullptr);
    // Frames map to slots by kind: frame 6 is arm A slot 5, frame 7 is arm B slot 0, frame 14 is
    // arm B slot 7, and frames 15 and 16 are the two flowers.
    const int kind = frame <= 6 ? b->child_arm_a[frame - 1].kind
                     : frame <= 14 ? b->child_arm_b[frame - 7].kind
                     : frame == 15 ? b->child_flower_l[0].kind
                                   : b->child_flower_s[0].kind;
    EXPECT_EQ(kind, kinds[frame - 1]);
  }
  {
    // The log is opened after the sixteenth part, so it holds the requests of the seventeenth
    // frame alone.
    audiotest::RequestLogScope log;
    step();
    // The kept channel reserved without a cue.
    const auto kept = log.of("vrbAudio_request_keep_add_base");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, 0u);
  }
  ASSERT_TRUE(b->ready);
  EXPECT_EQ(b->command_count, 1);
  // Every arm took phase 0's sight time with the request off.
  for (const ChildWork& r : b->child_arm_a) {
    const auto* arm = static_cast<TEnemyPlantPart*>(r.part);
    EXPECT_EQ(arm->sight_time, 280);
    EXPECT_FALSE(arm->sight_request);
  }
  for (int i = 0; i < TEnemyBossPlant::kArmBCount; ++i) {
    EXPECT_EQ(static_cast<TEnemyPlantPart*>(b->child_arm_b[i].part)->sight_time, 280);
  }
  // reinit: the flowers awake, the kept handle reserved, "WAIT_01", the
  // wait and the stage ratio of phase 0, the meter shown.
  EXPECT_FALSE(static_cast<TEnemyPlantPart*>(b->child_flower_l[0].part)->sleeping);
  EXPECT_FALSE(static_cast<TEnemyPlantPart*>(b->child_flower_s[0].part)->sleeping);
  EXPECT_EQ(b->so().getRequestedSequence(), 0);
  EXPECT_EQ(b->wait_count, 120);
  EXPECT_EQ(b->phase, 0);
  EXPECT_EQ(b->step, 0);
  EXPECT_EQ(ratio->getStageRatio(), 0.0f);
  EXPECT_TRUE(b->modules.m_LifeMeterModule.m_bDisp);
  // The fight's frames count the wait down.
  step();
  EXPECT_EQ(b->wait_count, 119);
}

TEST_F(PlantBoss, APartHeldInactiveStopsTheBuildUpAtItsSlot) {
  TEnemyBossPlant* b = make();
  for (int i = 0; i < 3; ++i) step();
  ASSERT_EQ(created(b), 3);
  auto* held = static_cast<TEnemyPlantPart*>(b->child_arm_a[2].part);
  // Slot 2 is the newest part. While it is inactive, five frames create nothing, where an
  // undisturbed build-up would have reached eight. Once it is active again the next frame makes
  // slot 3 alone, so the lost frames are not caught up.
  held->active = false;
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(created(b), 3);
  held->active = true;
  step();
  EXPECT_EQ(created(b), 4);
  EXPECT_NE(b->child_arm_a[3].part, nullptr);
}

TEST_F(PlantBoss, ItStandsAtItsSpotOfTheAreaFacingTheCameraWithTheBulbsOnItsJoints) {
  // The area turned and moved; the creation matrix is not used.
  const _sMatrix34 area = T(40, 0, -100) * Ry(0.5f);
  areaAt(area);
  TEnemyBossPlant* b = make(at(500, 500, 500));
  // The boss's spot in the area's own space is (0, 9, -346), carried through the area matrix. With
  // a turn of 0.5 that gives x = 40 - 165.9 = -125.9 and z = -100 - 303.6 = -403.6. Height stays
  // 9, because the area is turned about y and not raised.
  const _sVector3d want = {40 + std::cos(0.5f) * 0 + std::sin(0.5f) * -346.0f, 9,
                           -100 + -std::sin(0.5f) * 0 + std::cos(0.5f) * -346.0f};
  EXPECT_NEAR(b->pos.x, want.x, 1e-3f);
  EXPECT_NEAR(b->pos.y, want.y, 1e-3f);
  EXPECT_NEAR(b->pos.z, want.z, 1e-3f);
  const float yaw = get_to_camera_angleY(b->pos, 0);
  EXPECT_EQ(b->rot.y, yaw);
  // The heading comes from the camera angle alone. The area's turn of 0.5 moves the spot but does
  // not enter the boss's rotation.
  _sMatrix34 base = Ry(yaw);
  base.m[0][3] = want.x;
  base.m[1][3] = want.y;
  base.m[2][3] = want.z;
  expectMatrix(b->base_matrix, base);
  expectMatrix(*b->so().getWorldMatrix(0), base);

  for (int i = 0; i < 18; ++i) step();
  ASSERT_TRUE(b->ready);
  // Held still whatever movement the frame gathered.
  b->modules.m_MoveModule.m_vMove = {5, 5, 5};
  step();
  EXPECT_NEAR(b->pos.x, want.x, 1e-3f);
  EXPECT_NEAR(b->pos.z, want.z, 1e-3f);
  expectMatrix(*b->so().getWorldMatrix(0), base);

  // Bulb i: its joint's world matrix x T(p) Ry Rx Rz(z - pi/2) T(0, -6, 0).
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const __plant_arm_a_data& r = ArmA_PosRot_Table[i];
    const _sMatrix34* joint = b->so().getNodeWorldMatrix(r.joint);
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(b->arm_base[i].tree.getRoot(), nullptr);
    // Read from right to left: the bulb is first pushed 6 down its own y axis, then turned, then
    // put at the table's position on the joint. With a table rotation of all zeros, Rz(-pi/2)
    // takes (0, -6, 0) to (-6, 0, 0), so the bulb would sit 6 along the joint's negative x from
    // that position.
    const _sMatrix34 offset = T(r.position[0], r.position[1], r.position[2]) * Ry(r.rotation[1]) *
                              Rx(r.rotation[0]) * Rz(r.rotation[2] - kPi / 2) * T(0, -6, 0);
    expectMatrix(b->arm_base[i].tree.mtxBase, *joint * offset);
  }
  // The parts read the "offset" node.
  _sMatrix34 got = _sMatrix34::zero;
  b->get_joint_matrix_world(&got, 3, 7);
  expectMatrix(got, base);
}

TEST_F(PlantBoss, OnlyThePartsDamageCountsAndNeverBelowThePhaseFloor) {
  TEnemyBossPlant* b = builtUp();
  VRBEnemyLifeModule& life = b->modules.m_LifeModule;
  // A maximum of 1000 makes the fractions easy to read: a floor of 0.75 is 750 points.
  life.setLifeMax(1000.0f, true);
  b->add_damage(250.0f);
  b->add_damage(150.0f);
  // The two amounts are pooled and applied together in the frame: 1000 - 400 would be 600, which
  // is held at 750. The 150 points cut off are dropped, since the pool is empty afterwards.
  step();
  EXPECT_EQ(life.m_fLife, 750.0f) << "phase 0's floor is 0.75";
  EXPECT_EQ(b->damage_pool, 0.0f);
  // A hit on the body itself takes nothing.
  b->collision.m_bHit = true;
  b->collision.m_fPower = 90.0f;
  step();
  EXPECT_EQ(life.m_fLife, 750.0f);
  // Phase 1's floor lets 200 of 300 through.
  b->phase = 1;
  b->add_damage(100.0f);
  step();
  EXPECT_EQ(life.m_fLife, 650.0f);
  b->add_damage(300.0f);
  // 650 - 300 would be 350, so the floor of 0.55 stops it at 550.
  step();
  EXPECT_EQ(life.m_fLife, 550.0f);
  // A life already under the floor (set from outside) takes nothing and
  // gains nothing.
  life.m_fLife = 500.0f;
  b->add_damage(10.0f);
  step();
  EXPECT_EQ(life.m_fLife, 500.0f);

  // check_life against each phase's threshold.
  const float thresholds[8] = {0.8f, 0.6f, 0.4f, 0.4f, 0.4f, 0.1f, 0.06f, 0.06f};
  for (int phase = 0; phase < 8; ++phase) {
    SCOPED_TRACE(phase);
    b->phase = phase;
    life.m_fLife = thresholds[phase] * 1000.0f;
    EXPECT_TRUE(b->check_life());
    life.m_fLife = thresholds[phase] * 1000.0f + 1.0f;
    EXPECT_FALSE(b->check_life());
  }
  // No life left: the script's last step.
  b->step = 5;
  b->timer = 9;
  life.m_fLife = 0.0f;
  b->ebProcessSequenceFunc();
  EXPECT_EQ(b->step, 39);
  EXPECT_EQ(b->timer, 0);
}

TEST_F(PlantBoss, ThePartsCallsOutsideTheirRangesChangeNothing) {
  TEnemyBossPlant* b = builtUp();
  struct State {
    int birth;
    bool event, timedOut;
    std::vector<VRBEnemyBase*> parts;
    // The defaulted comparison goes member by member, and the part lists compare by pointer, so a
    // cleared or replaced record in any slot counts as a change.
    bool operator==(const State&) const = default;
  };
  auto state = [&] { return State{b->birth_wait, b->drumcan_event, b->drumcan_timed_out, parts(b)}; };
  struct Case {
    const char* what;
    int phase, groundIndex, birthWait;
    std::function<void()> call;
  };
  _sMatrix34 untouched = T(1, 2, 3);
  // The phase, ground index and birth wait of a row are chosen so that the call fails on the
  // condition its text names. Slot limits depend on the call as well as the kind: a flower has one
  // slot for dead_child, but the joint lookup is tried with slot 6.
  const Case cases[] = {
      {"dead_child slot 6", 0, 0, 0, [&] { b->dead_child(6, 0); }},
      {"dead_child slot -1", 0, 0, 0, [&] { b->dead_child(-1, 0); }},
      {"dead_child of arm B slot 8", 0, 0, 0, [&] { b->dead_child(8, 3); }},
      {"dead_child of a flower slot 1", 0, 0, 0, [&] { b->dead_child(1, 1); }},
      {"dead_child of kind 4", 0, 0, 0, [&] { b->dead_child(0, 4); }},
      {"sleep_child_a outside phase 5", 4, 0, 0, [&] { b->sleep_child_a(0); }},
      {"sleep_child_a during a birth wait", 5, 0, 3, [&] { b->sleep_child_a(0); }},
      {"sleep_child_a slot 6", 5, 0, 0, [&] { b->sleep_child_a(6); }},
      {"sleep_child_b after ground sub-stage 0", 2, 1, 0, [&] { b->sleep_child_b(0); }},
      {"sleep_child_b outside phase 2", 1, 0, 0, [&] { b->sleep_child_b(0); }},
      {"sleep_child_b slot 8", 2, 0, 0, [&] { b->sleep_child_b(8); }},
      {"send_boss_plant to another task", 0, 0, 0,
       [&] { send_boss_plant(static_cast<int>(b->child_arm_a[0].part->getTaskID()), true); }},
      {"send_boss_plant to no task", 0, 0, 0, [&] { send_boss_plant(-1, false); }},
      {"get_joint_matrix_world into null", 0, 0, 0, [&] { b->get_joint_matrix_world(nullptr, 0, 0); }},
      {"get_joint_matrix_world arm A slot 6", 0, 0, 0, [&] { b->get_joint_matrix_world(&untouched, 0, 6); }},
      {"get_joint_matrix_world flower slot 6", 0, 0, 0, [&] { b->get_joint_matrix_world(&untouched, 2, 6); }},
      {"get_joint_matrix_world arm B slot 8", 0, 0, 0, [&] { b->get_joint_matrix_world(&untouched, 3, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b->phase = c.phase;
    b->ground_index = c.groundIndex;
    b->birth_wait = c.birthWait;
    // The snapshot comes after the row's values are written, because birth_wait is itself part of
    // the compared state.
    const State before = state();
    c.call();
    EXPECT_TRUE(state() == before);
    expectMatrix(untouched, T(1, 2, 3));
  }
  // And within them: the records cleared by kind, the birth waits, the
  // drum can's report.
  b->birth_wait = 0;
  b->phase = 5;
  b->sleep_child_a(4);
  EXPECT_EQ(b->birth_wait, 10);
  b->birth_wait = 0;
  b->phase = 2;
  b->ground_index = 0;
  b->step = 13;
  b->sleep_child_b(7);
  EXPECT_EQ(b->birth_wait, 10);
  VRBEnemyBase* armA2 = b->child_arm_a[2].part;
  b->dead_child(7, 3);
  EXPECT_EQ(b->child_arm_b[7].part, nullptr);
  EXPECT_EQ(b->child_arm_a[2].part, armA2) << "another kind's record";
  // Slot 0 exists for every kind, so arm A's slot 0 surviving shows that the kind, not just the
  // slot, selects the record.
  b->dead_child(0, 2);
  EXPECT_EQ(b->child_flower_s[0].part, nullptr);
  EXPECT_NE(b->child_arm_a[0].part, nullptr);
  send_boss_plant(static_cast<int>(b->task_id), true);
  EXPECT_TRUE(b->drumcan_event);
  EXPECT_TRUE(b->drumcan_timed_out);
}

TEST_F(PlantBoss, SeedShotSoundsWalkTheArmTipsFromSlotFiveEveryTenFrames) {
  TEnemyBossPlant* b = builtUp();
  for (const ChildWork& r : b->child_arm_a) ASSERT_TRUE(set_wakeup_child_arm_a(r.part, 0));
  step();
  // The counter runs down one a frame and sounds at each tenth: 60 gives six pairs, from slot 5 in
  // frame 10 to slot 0 in frame 60. The loop runs to 70 to catch any sound after the last pair.
  b->seed_sound_count = 60;
  struct Heard {
    int frame;
    u32 cue;
    _sVector3d at;
  };
  std::vector<Heard> heard;
  for (int frame = 1; frame <= 70; ++frame) {
    // A fresh log for each frame ties what is heard to that frame's number.
    audiotest::RequestLogScope log;
    step();
    for (const auto& e : log.of("vrbAudio_request3d_add_base")) {
      if (e.id == TEnemyBossPlant::kSeedShotCue[0] || e.id == TEnemyBossPlant::kSeedShotCue[1]) {
        heard.push_back({frame, e.id, e.position});
      }
    }
  }
  ASSERT_EQ(heard.size(), 12u);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const int slot = 5 - k;
    _sVector3d tip;
    // The tips are read after all seventy frames, so the comparison counts on the arms keeping
    // still from the sound until now.
    ASSERT_TRUE(get_child_pos_for_seed(b->child_arm_a[slot].part, tip));
    for (int j = 0; j < 2; ++j) {
      // Two cues are stored per tip, in table order. For k = 2 and j = 1 this is entry 5: the
      // second cue of slot 3, heard in frame 30.
      const Heard& h = heard[static_cast<size_t>(2 * k + j)];
      EXPECT_EQ(h.frame, 10 + 10 * k);
      EXPECT_EQ(h.cue, TEnemyBossPlant::kSeedShotCue[j]);
      EXPECT_NEAR(h.at.x, tip.x, 1e-3f);
      EXPECT_NEAR(h.at.y, tip.y, 1e-3f);
      EXPECT_NEAR(h.at.z, tip.z, 1e-3f);
    }
  }
  EXPECT_EQ(b->seed_sound_count, 0);
}

TEST_F(PlantBoss, TheSeatSwingsAndTheAirBlowsByRow) {
  TEnemyBossPlant* b = make();
  // An endless swing keeps its handle; the stop ends it.
  vrbSeatManager& manager = *g_pSeatManager;
  b->set_seat_vibration(1, false);
  EXPECT_EQ(seat, (vrbRideCallLog{"setVib0(1, 3, -1, 2)"}));
  EXPECT_GE(b->swing_handle, 0);
  EXPECT_EQ(manager.m_iVibState, vrbSeatManager::VIB_0);
  const int handle = b->swing_handle;
  b->set_seat_vibration(-1, false);
  EXPECT_EQ(manager.m_iVibState, vrbSeatManager::VIB_NONE);
  // A handle of 0 or more therefore does not mean that a swing is running; the manager's state
  // tells that.
  EXPECT_EQ(b->swing_handle, handle) << "the handle keeps its value";
  seat.clear();
  // Rows above 11 and rows without a swing call nothing.
  for (int row : {12, 40, 0, 2, 9}) b->set_seat_vibration(row, false);
  EXPECT_TRUE(seat.empty());
  // The base form: the base calls and the base handle; the plain swing is
  // left alone.
  manager.m_iBaseVibState = vrbSeatManager::VIB_NONE;
  b->set_seat_vibration(5, true);
  EXPECT_TRUE(seat.empty()) << "not a plain swing";
  EXPECT_GE(b->swing_base_handle, 0);
  EXPECT_EQ(manager.m_iBaseVibState, vrbSeatManager::VIB_0);
  b->set_seat_vibration(-1, true);
  EXPECT_EQ(manager.m_iBaseVibState, vrbSeatManager::VIB_NONE);
  // Timed swings keep nothing; type 9 passes (p2, p3, 100), type 8 its
  // three parameters.
  b->swing_handle = -1;
  b->set_seat_vibration(10, false);
  b->set_seat_vibration(3, false);
  b->set_seat_vibration(7, false);
  EXPECT_EQ(b->swing_handle, -1);
  EXPECT_EQ(seat, (vrbRideCallLog{"setVib0(1, 3, 240, 2)", "setVib2(3, 120, 2)", "setVib1(1, 3, 1, 2)"}));

  struct Blow {
    int row, type;
    const char* want;  // the air manager's call, or "" for none
  };
  // In rows 6 and 7 the type picks the first number for types 0 to 2. Type 3 in row 6 gives 4, the
  // same as EnemyBossPlantAir(6) below, which passes no type. Rows 1, 12 and -1 blow nothing.
  const Blow blows[] = {
      {6, 0, "set(6, 15)"},  {6, 1, "set(7, 15)"},   {6, 2, "set(5, 15)"},   {7, 0, "set(15, 15)"},
      {7, 1, "set(16, 15)"}, {7, 2, "set(14, 15)"},  {6, 3, "set(4, 15)"},   {7, -1, "set(11, 15)"},
      {11, 0, "set(0, 60)"}, {3, 5, "set(11, 30)"},  {1, 0, ""},             {12, 0, ""},
      {-1, 0, ""},
  };
  for (const Blow& c : blows) {
    SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.type));
    air.clear();
    b->set_air(c.row, c.type);
    if (c.want[0] == '\0') {
      EXPECT_TRUE(air.empty());
    } else {
      ASSERT_EQ(air.size(), 1u);
      EXPECT_EQ(air[0], c.want);
    }
  }
  // The seed manager's blows: the row's own id.
  air.clear();
  EnemyBossPlantAir(6);
  EnemyBossPlantAir(1);
  EnemyBossPlantAir(12);
  EXPECT_EQ(air, (vrbRideCallLog{"set(4, 15)"}));
}

TEST_F(PlantBoss, SeatTurnsCameraSettingsAndPhases) {
  TEnemyBossPlant* b = make();
  const int turns[10][2] = {{1, 0}, {5, 0}, {3, 0}, {1, 0}, {3, 0}, {1, 0}, {2, 0}, {0, 0}, {1, 0}, {1, 4}};
  // The range goes one past the table at both ends, so -1 and 10 check that a turn outside 0 to 9
  // makes no call.
  for (int n = -1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    seat.clear();
    b->setSeatTurn(n);
    if (n < 0 || n > 9) {
      EXPECT_TRUE(seat.empty());
      continue;
    }
    ASSERT_EQ(seat.size(), 1u);
    // rfind with position 0 returns 0 only if the text starts with the prefix, so the call's third
    // argument is left open. Turn 9, for example, has to start with "set(1, 4,".
    EXPECT_EQ(seat[0].rfind("set(" + std::to_string(turns[n][0]) + ", " + std::to_string(turns[n][1]) + ",", 0), 0u)
        << seat[0];
  }

  struct Camera {
    int n, groundIndex;
    _sVector3d offset;
    int priority;
    float weight;
    const char* seatTurn;  // the seat call's start, or "" for none
  };
  // Setting 4 is the one that depends on the ground index, for its offset and for the seat turn it
  // also gives. The other rows must leave the seat alone.
  const Camera cameras[] = {
      {0, 0, {0, 60, 0}, 2, 50, ""},       {1, 0, {0, 60, 0}, 2, 50, ""},       {2, 0, {0, -10, 0}, 2, 50, ""},
      {3, 0, {0, 60, 0}, 2, 50, ""},       {4, 0, {0, 50, 280}, 2, 50, "set(5, 0,"},
      {4, 2, {100, 50, 180}, 2, 50, "set(3, 0,"}, {4, 3, {0, 50, 80}, 2, 50, "set(1, 0,"},
      {5, 0, {0, 120, 0}, 2, 50, ""},      {7, 0, {0, 120, 0}, 2, 50, ""},      {8, 0, {19, 110, 0}, 5, 1, ""},
  };
  VRBEnemyCameraModule& camera = b->modules.m_CameraModule;
  for (const Camera& c : cameras) {
    SCOPED_TRACE(std::to_string(c.n) + " at ground " + std::to_string(c.groundIndex));
    seat.clear();
    b->ground_index = c.groundIndex;
    b->set_camera(c.n);
    EXPECT_EQ(camera.m_vOffset, c.offset);
    EXPECT_EQ(camera.m_iPriority, c.priority);
    EXPECT_EQ(camera.m_fRadius, c.weight);
    EXPECT_EQ(camera.m_fDistanceLimit, 300.0f);
    EXPECT_EQ(camera.m_iExtra, 1);
    EXPECT_TRUE(camera.m_bUseBone);
    if (c.seatTurn[0] == '\0') {
      EXPECT_TRUE(seat.empty());
    } else {
      ASSERT_EQ(seat.size(), 1u);
      EXPECT_EQ(seat[0].rfind(c.seatTurn, 0), 0u) << seat[0];
    }
  }

  // setPhase: 0 to 6 with their ratios; 7 said and ignored.
  for (int p = 0; p <= 6; ++p) {
    b->setPhase(p);
    EXPECT_EQ(b->phase, p);
    EXPECT_EQ(ratio->getStageRatio(), 10.0f * static_cast<float>(p));
  }
  b->setPhase(2);
  // Cleared so that the count below covers this one call. Phase 2 is set beforehand because the
  // line names both the refused phase and the one that stays.
  console.clear();
  b->setPhase(7);
  EXPECT_EQ(b->phase, 2);
  EXPECT_EQ(ratio->getStageRatio(), 20.0f);
  EXPECT_EQ(said(" BossPlant no match set phase( 7 <- 2 )"), 1);

  // The sight time of each phase.
  const int times[7] = {280, 135, 230, 300, -1, 110, 480};
  for (int p = 0; p <= 6; ++p) {
    // Written directly instead of through setPhase, which would also change the stage ratio. Phase
    // 2 depends on the ground index too: 230 at index 0 and 290 at index 3.
    b->phase = p;
    b->ground_index = 0;
    EXPECT_EQ(b->get_sight_time(), times[p]) << p;
  }
  b->phase = 2;
  b->ground_index = 3;
  EXPECT_EQ(b->get_sight_time(), 290);
}

TEST_F(PlantBoss, TheHurtReactionQueuesTheWaitShakesTheFlowersAndSoundsAtTheBoss) {
  TEnemyBossPlant* b = builtUp();
  auto* l = static_cast<TEnemyPlantPart*>(b->child_flower_l[0].part);
  auto* s = static_cast<TEnemyPlantPart*>(b->child_flower_s[0].part);
  // Cleared first, so the 3 read below must come from the hurt reaction.
  l->action_request = s->action_request = -1;
  audiotest::RequestLogScope log;
  b->set_damage_motion();
  EXPECT_EQ(b->so().getRequestedSequence(), 2);
  EXPECT_EQ(l->action_request, 3);
  EXPECT_EQ(s->action_request, 3);
  const auto cue = log.of("vrbAudio_request3d_add_base");
  ASSERT_EQ(cue.size(), 1u);
  EXPECT_EQ(cue[0].id, TEnemyBossPlant::kHurtCue);
  EXPECT_EQ(cue[0].position, b->pos);
  // "DAMAGE_01" plays out, then "WAIT_01" from the queue.
  int frames = 0;
  // Sequence 2 is "DAMAGE_01" and 0 is "WAIT_01". Both loops have a frame limit, so a motion that
  // never starts or never ends fails the check after it instead of hanging the test.
  while (b->so().getCurrentSequence() != 2 && frames < 5) {
    step();
    ++frames;
  }
  EXPECT_EQ(b->so().getCurrentSequence(), 2);
  for (frames = 0; b->so().getCurrentSequence() == 2 && frames < 200; ++frames) step();
  EXPECT_EQ(b->so().getCurrentSequence(), 0);
}

TEST_F(PlantBoss, ItsEndLeavesNoBossNoKeptSoundNoDrumCanAndNoParts) {
  TEnemyBossPlant* b = builtUp();
  int ip[3] = {0, 0, 0};
  float fp[4] = {0, 0, 0, 0};
  EXPECT_TRUE(EnemyBossPlantCommand(ip, fp));
  // The start of the fight already counted one command, so this first outside one makes two.
  EXPECT_EQ(b->command_count, 2);
  // A stand-in drum can: any task whose ID the boss keeps.
  auto* can = new enemytest::TTestEnemy(3, at(0, 0, -60));
  const u32 canId = static_cast<ov::_sTask*>(can)->ulHandle;
  b->drumcan_id = canId;
  // The IDs are collected while the boss lives. After terminate() the test no longer touches the
  // boss or its parts through pointers and asks only whether an ID is still alive.
  std::vector<u32> partIds;
  for (VRBEnemyBase* p : parts(b)) partIds.push_back(p->getTaskID());
  static_cast<ov::_sTask*>(b)->terminate();
  EXPECT_EQ(enemy_boss_plant, nullptr);
  EXPECT_FALSE(alive(canId));
  EXPECT_FALSE(EnemyBossPlantCommand(ip, fp));
  // The drum can goes within terminate() itself, while the parts are still there and end only in
  // the next frame.
  for (u32 id : partIds) EXPECT_TRUE(alive(id));
  step();
  for (u32 id : partIds) EXPECT_FALSE(alive(id)) << "a part outlived its boss";
  // A new boss can be made.
  EXPECT_NE(make(), nullptr);
}

}  // namespace plant_boss_test
