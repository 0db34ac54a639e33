// Tentacle arm B on a plant boss in the enemy arena: its wake-up, its
// lash when a sight times out, its fading death when the sight is shot,
// its waits and its sight's hits and size.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/player/Player.h"
#include "game/player/SightBase.h"

namespace plant_arm_b_test {

using enemytest::at;
using enemytest::PlantRig;

constexpr u32 kSeed = 4242;

class PlantArmB : public PlantRig {
 protected:
  // The sequences waiting on the arm's stack, in the order they play.
  static std::vector<int> queued(TEnemyPlantArmB* a) {
    std::vector<int> out;
    const auto& stack = a->m_Modules.m_SOModule.m_stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) out.push_back(it->first);
    return out;
  }
  static VRBEnemySOModule& so(TEnemyPlantArmB* a) { return a->m_Modules.m_SOModule; }
  // The program's generator seeded, and its twin that predicts its draws.
  static std::mt19937 seeded() {
    ov::_sRandom::initRandMT(kSeed);
    return std::mt19937(kSeed);
  }
  // A boss in the phase with an awake arm B of slot 0 showing its sight.
  TEnemyPlantArmB* showing(TEnemyBossPlant* b, float scale = 1.0f) {
    TEnemyPlantArmB* a = armB(b, 0, scale);
    step();
    a->sight_time = 300;
    set_max_life_for_sight_arm_b(a, 10.0f);
    set_wakeup_child_arm_b(a, 0, 1, 0);
    a->ai_state = TEnemyPlantArmB::READY;
    a->sight_request = true;
    step();
    return a;
  }
  static int cues(const audiotest::RequestLogScope& log, const char* call, u32 id) {
    int n = 0;
    for (const auto& e : log.of(call)) n += e.id == id ? 1 : 0;
    return n;
  }
};

TEST_F(PlantArmB, AWakeUpRisesFirstUnlessWokenStraightIntoItsWait) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmB* a = armB(b, 0);
  step();
  std::mt19937 twin = seeded();
  a->alpha = 0.25f;
  ASSERT_TRUE(set_wakeup_child_arm_b(a, 0, 1, 0));
  const int index = static_cast<int>(twin() % 3u);
  EXPECT_EQ(a->wait_index, index);
  EXPECT_EQ(a->attack_variant, 1);
  EXPECT_EQ(so(a).getRequestedSequence(), 0) << "READY_01";
  EXPECT_EQ(queued(a), (std::vector<int>{1 + index}));
  EXPECT_EQ(a->timer, TEnemyPlantArmB::wait_appear);
  EXPECT_EQ(a->ai_state, TEnemyPlantArmB::APPEAR);
  EXPECT_EQ(a->alpha, 1.0f);
  EXPECT_FALSE(a->sleeping);

  // Type 2 without a subtype rises too; with one it waits at once.
  a->reinit(2, 0);
  EXPECT_EQ(so(a).getRequestedSequence(), 0);
  twin = seeded();
  a->reinit(2, 1);
  const int wait = 1 + static_cast<int>(twin() % 3u);
  EXPECT_EQ(so(a).getRequestedSequence(), wait);
  EXPECT_TRUE(queued(a).empty());
  EXPECT_EQ(a->timer, TEnemyPlantArmB::wait_appear_sub);
  // Its first frame of the wait plays at 1 to 120 frames in one, the next
  // at 1 again.
  const float jump = 1.0f + 119.0f * ov::_sRandom::toUnitFloat(static_cast<u32>(twin()));
  for (int i = 0; i < 3 && a->cur_seq != wait; ++i) step();
  ASSERT_EQ(a->cur_seq, wait);
  EXPECT_FLOAT_EQ(so(a).getFrameSpeed(), jump);
  step();
  EXPECT_FLOAT_EQ(so(a).getFrameSpeed(), 1.0f);
  for (int i = 0; i < 30 && a->ai_state == TEnemyPlantArmB::APPEAR; ++i) step();
  EXPECT_EQ(a->ai_state, TEnemyPlantArmB::READY);
}

TEST_F(PlantArmB, AWaitingLoopEndsInARandomWait) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmB* a = armB(b, 0);
  step();
  set_wakeup_child_arm_b(a, 2, 0, 1);
  for (int i = 0; i < 3; ++i) step();
  std::mt19937 twin = seeded();
  a->ebAnimLoopFunc();
  EXPECT_EQ(so(a).getRequestedSequence(), 1 + static_cast<int>(twin() % 3u));
}

TEST_F(PlantArmB, TheSightGrowsWithTheModelScaleAndItsCollisionShrinksBack) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    TEnemyPlantArmB* a = showing(b, scale);
    ASSERT_NE(a->sight, nullptr);
    EXPECT_EQ(a->ai_state, TEnemyPlantArmB::SIGHTS);
    EXPECT_EQ(a->sight->getSightNum(), 1);
    EXPECT_EQ(a->sight->get_sight_type(0), 2);
    EXPECT_FLOAT_EQ(a->sight->sights[0].radius, 6.0f * scale);
    EXPECT_FLOAT_EQ(a->sight->sights[0].colli.m_Sphere.m_fRadius, 6.0f) << "radius x scale x 1 / scale";
    // The camera looks at the tip while the sight shows.
    const VRBEnemyCameraModule& camera = a->m_Modules.m_CameraModule;
    EXPECT_EQ(camera.m_iPriority, 3);
    EXPECT_EQ(camera.m_fDistanceLimit, 300.0f);
    EXPECT_EQ(camera.m_vOffset.x, 7.0f);
    a->TerminateNow();
    step();
  }
}

// A timed-out sight: one lash, held 30 frames at frame 37, hitting there
// only while a player's sight is on, then ready again; phase 2 drops the
// request.
TEST_F(PlantArmB, ATimedOutSightLashesOnceAndHoldsAtThirtySeven) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->phase = 2;
  acpPlayer one{0};
  one.status = acpPlayer::STATUS_PLAY;
  g_pPlayer1 = &one;
  for (int sightOn : {1, 0}) {
    SCOPED_TRACE(sightOn);
    one.sightOn = sightOn;
    TEnemyPlantArmB* a = showing(b);
    ASSERT_NE(a->sight, nullptr);
    a->sight->timeUpCount = a->sight->counter;
    step();
    EXPECT_EQ(a->sight, nullptr);
    EXPECT_EQ(a->ai_state, TEnemyPlantArmB::ATTACKING);
    EXPECT_FALSE(a->sight_request) << "phase 2";
    EXPECT_EQ(so(a).getCurrentSequence(), 5) << "ATTACK_01 + variant 1";
    int held = 0, lashCues = 0;
    std::vector<float> hits;
    for (int i = 0; i < 200 && a->ai_state == TEnemyPlantArmB::ATTACKING; ++i) {
      audiotest::RequestLogScope log;
      step();
      lashCues += cues(log, "vrbAudio_request3d_add_base", 0x00FF5412u);
      for (const auto& e : log.all()) {
        if (e.id == 0x04131808u) hits.push_back(a->cur_frame);
      }
      if (a->cur_seq == 5 && a->cur_frame == 37.0f && a->prev_frame == 37.0f) ++held;
    }
    EXPECT_EQ(lashCues, 1);
    EXPECT_EQ(held, TEnemyPlantArmB::wait_attack) << "frames whose frame stayed at 37";
    EXPECT_EQ(hits, sightOn != 0 ? std::vector<float>{37.0f} : std::vector<float>{}) << "the hit's sound";
    EXPECT_EQ(a->ai_state, TEnemyPlantArmB::READY);
    EXPECT_EQ(a->sight, nullptr) << "no new sight without a request";
    a->TerminateNow();
    step();
  }
  g_pPlayer1 = nullptr;
}

// A shot sight: a random death, the boss's birth wait, the kill cue, a
// fade over 30 frames to sleep; reinit brings the arm back opaque.
TEST_F(PlantArmB, AShotSightDiesFadesAndSleeps) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->phase = 2;
  TEnemyPlantArmB* a = showing(b);
  b->child_arm_b[0].part = a;
  ASSERT_NE(a->sight, nullptr);
  a->sight->decLife(100.0f, 0);
  std::mt19937 twin = seeded();
  audiotest::RequestLogScope log;
  step();
  EXPECT_EQ(a->ai_state, TEnemyPlantArmB::DEAD);
  EXPECT_EQ(so(a).getCurrentSequence(), 6 + static_cast<int>(twin() % 2u));
  EXPECT_EQ(cues(log, "vrbAudio_request3d_add_base", 0x00FF5411u), 1);
  EXPECT_EQ(b->birth_wait, TEnemyBossPlant::Ground_wait_barth_start) << "sleep_child_b";
  float last = a->alpha;
  int frames = 0;
  for (; frames < 60 && !a->sleeping; ++frames) {
    step();
    EXPECT_LE(a->alpha, last);
    last = a->alpha;
  }
  EXPECT_TRUE(a->sleeping);
  EXPECT_EQ(frames, TEnemyPlantArmB::wait_dead);
  EXPECT_EQ(a->alpha, 0.0f);
  EXPECT_FALSE(a->sight_request);
  set_wakeup_child_arm_b(a, 0, 0, 0);
  EXPECT_EQ(a->alpha, 1.0f);
  b->child_arm_b[0].part = nullptr;
}

TEST_F(PlantArmB, SightHitsCueByPlayerBreaksByTypeAndReachTheBoss) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmB* a = showing(b);
  ASSERT_NE(a->sight, nullptr);
  auto shot = [&](float power, int player) {
    VRBCollisionNoModelModule* m = a->sight->get_colli_nomodel_mod(0);
    m->m_bHit = true;
    m->m_fPower = power;
    m->m_iPlayer = player;
    audiotest::RequestLogScope log;
    step();
    std::vector<u32> out;
    for (const auto& e : log.of("vrbAudio_request_add_base")) out.push_back(e.id);
    return out;
  };
  EXPECT_EQ(shot(3.0f, 0), (std::vector<u32>{0x04061A01u}));
  EXPECT_FLOAT_EQ(b->damage_pool, 3.0f);
  EXPECT_EQ(a->m_Modules.m_ScoreModule.m_iLastPlayer, 0);
  EXPECT_EQ(shot(20.0f, 1), (std::vector<u32>{0x04081B00u})) << "broken: the cue of sight type 2";
  EXPECT_FLOAT_EQ(b->damage_pool, 20.0f);
  EXPECT_EQ(a->ai_state, TEnemyPlantArmB::DEAD);
}

// Put to sleep by hand, or killed through its life: the boss's registry
// loses a killed arm.
TEST_F(PlantArmB, SleepAndDeathHooks) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmB* a = armB(b, 4);
  b->child_arm_b[4].part = a;
  step();
  EXPECT_FALSE(a->set_sleep()) << "already asleep";
  set_wakeup_child_arm_b(a, 0, 0, 0);
  a->sight_request = true;
  EXPECT_TRUE(a->set_sleep());
  EXPECT_TRUE(a->sleeping);
  EXPECT_FALSE(a->sight_request);
  std::mt19937 twin = seeded();
  a->beginDeathFunc();
  EXPECT_EQ(so(a).getRequestedSequence(), 6 + static_cast<int>(twin() % 2u));
  EXPECT_EQ(b->child_arm_b[4].part, nullptr);
}

TEST_F(PlantArmB, SoundCodesByItem) {
  TEnemyPlantArmB* a = armB(plantBoss(), 0);
  for (int item = 0; item < 10; ++item) {
    const int want = item == 3 ? 0x04131808 : (item >= 5 && item <= 7 ? 0x00FF4806 : -1);
    EXPECT_EQ(a->getSoundCodeFunc(static_cast<VRBEnemySoundModule::ITEM_SE>(item)), want) << item;
  }
}

}  // namespace plant_arm_b_test
