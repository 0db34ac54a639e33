// Tentacle arm A on a built-up plant boss in the enemy arena: its wake-up
// modes, the frame tests of its events, its sights and its sound codes.
#include "game/enemy/tests/LayoutLookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/runtime/scene/Model.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/player/Player.h"
#include "game/player/SightBase.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraManager.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace plant_arm_a_test {

using enemytest::at;
using enemytest::PlantRig;

class PlantArmA : public PlantRig {
 protected:
  void SetUp() override {
    PlantRig::SetUp();
    g_pSeatManager->m_pCallLog = &seat;
    g_pAirManager->m_pCallLog = &air;
  }
  void TearDown() override {
    g_pSeatManager->m_pCallLog = nullptr;
    g_pAirManager->m_pCallLog = nullptr;
    VRBEnemyAttackModule::s_iInAttackNum = 0;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    PlantRig::TearDown();
  }
  // An awake arm of the slot on b in state READY with a sight request: its
  // set shows in the next frame.
  TEnemyPlantArmA* sighted(TEnemyBossPlant* b, int slot, float life = 10.0f) {
    TEnemyPlantArmA* a = armA(b, slot);
    step();
    a->sight_time = 300;
    set_max_life_for_sight_arm_a(a, life);
    set_wakeup_child_arm_a(a, -1);
    a->ai_state = TEnemyPlantArmA::READY;
    a->sight_request = true;
    step();
    EXPECT_NE(a->sight, nullptr);
    return a;
  }
  // The frames an arm plays until its sequence seq passes frame f (at most
  // n); the seat and air calls of that frame.
  bool playTo(TEnemyPlantArmA* a, int seq, float f, int n = 400) {
    for (int i = 0; i < n; ++i) {
      seat.clear();
      air.clear();
      step();
      if (a->cur_seq == seq && a->passes(f)) return true;
    }
    return false;
  }
  static int cueCount(const audiotest::RequestLogScope& log, u32 id) {
    int n = 0;
    for (const auto& e : log.all()) n += e.id == id ? 1 : 0;
    return n;
  }
  static u32 tint(TEnemyPlantArmA* a) {
    return a->m_Modules.m_SOModule.getTree(0)->mapModelNode.begin()->second->getModel()->getFilterColor().argb();
  }

  vrbRideCallLog seat, air;
  // The sequences waiting on the arm's stack, in the order they play.
  static std::vector<int> queued(TEnemyPlantArmA* a) {
    std::vector<int> out;
    const auto& stack = a->m_Modules.m_SOModule.m_stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) out.push_back(it->first);
    return out;
  }
};

TEST_F(PlantArmA, WakeUpModesSetTimerSequencesStateAndSightRow) {
  struct Row {
    int type;
    int timer;
    std::vector<int> after;  // queued after the birth of slot 0, the wait last
    int state;
    int sights;
  };
  const std::vector<Row> rows = {
      {-1, 0, {}, 0, 2},           {0, 120, {}, 0, 2},          {1, 120, {}, 0, 1},
      {2, 120, {20, 26, 32}, 5, 2}, {3, 150, {50, 56, 62}, 8, 1}, {4, 0, {}, 12, 2},
      {5, 120, {}, 0, 1},          {6, 120, {}, 0, 2},          {7, 120, {}, 0, 2},
  };
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    TEnemyPlantArmA* a = armA(b, 0);
    step();
    a->reinit(row.type);
    EXPECT_EQ(a->timer, row.timer);
    EXPECT_EQ(a->ai_state, row.state);
    EXPECT_EQ(a->sight_row->count, row.sights);
    EXPECT_EQ(a->cur_seq, -1);
    EXPECT_EQ(a->prev_frame, -1.0f);
    const VRBEnemySOModule& so = a->m_Modules.m_SOModule;
    std::vector<int> after = row.after;
    after.push_back(a->waitSequence());
    if (row.type == -1) {
      EXPECT_EQ(so.getRequestedSequence(), 6) << "no birth";
      EXPECT_TRUE(queued(a).empty());
    } else {
      EXPECT_EQ(so.getRequestedSequence(), 0) << "birth first while asleep";
      EXPECT_EQ(queued(a), after);
    }
    if (row.type == 6) {
      EXPECT_EQ(a->wait_variant, 0);
    }
    a->TerminateNow();
    step();
  }
}

TEST_F(PlantArmA, TheCatchOfTheAttackSideTakesItsOwnSequencesAndAsksForSights) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  struct Case {
    int side, slot;
    std::vector<int> after;
    bool sightRequest;
  };
  for (const Case& c : std::vector<Case>{{0, 2, {68, 69, 70}, true},
                                         {1, 5, {72, 73, 74}, true},
                                         {1, 2, {52, 58, 64}, false},
                                         {0, 5, {55, 61, 67}, false}}) {
    SCOPED_TRACE(c.slot);
    b->attack_side = c.side;
    TEnemyPlantArmA* a = armA(b, c.slot);
    step();
    a->sight_request = true;
    a->reinit(3);
    EXPECT_EQ(a->sight_request, c.sightRequest);
    std::vector<int> after = c.after;
    after.push_back(a->waitSequence());
    EXPECT_EQ(queued(a), after);
    // Awake, the catch starts at once.
    a->sleeping = false;
    a->reinit(3);
    EXPECT_EQ(a->m_Modules.m_SOModule.getRequestedSequence(), c.after[0]);
    a->TerminateNow();
    step();
  }
}

TEST_F(PlantArmA, FrameTestsAndWaitSequences) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmA* a = armA(b, 2);
  a->cur_seq = 14;
  a->prev_frame = -1.0f;
  a->cur_frame = 0.0f;
  EXPECT_TRUE(a->check_frame_step_over(14, 0.0f)) << "a new sequence's first frame";
  EXPECT_FALSE(a->check_frame_step_over(15, 0.0f));
  a->prev_frame = 39.0f;
  a->cur_frame = 40.0f;
  EXPECT_TRUE(a->passes(40.0f));
  EXPECT_FALSE(a->passes(39.0f)) << "the previous frame is excluded";
  // A loop that wrapped from 118 to 2 passes 0 and 1 again, only with the
  // wrap rule.
  a->prev_frame = 118.0f;
  a->cur_frame = 2.0f;
  EXPECT_TRUE(a->passesWrapped(0.0f));
  EXPECT_FALSE(a->passes(0.0f));
  EXPECT_FALSE(a->passesWrapped(3.0f));

  a->wait_variant = 0;
  EXPECT_EQ(a->waitSequence(), 8);
  a->wait_variant = 1;
  EXPECT_EQ(a->waitSequence(), 12);
  TEnemyPlantArmA* l3 = armA(b, 5);
  l3->wait_variant = 1;
  EXPECT_EQ(l3->waitSequence(), 13);
  TEnemyPlantArmA* r1 = armA(b, 0);
  r1->wait_variant = 1;
  EXPECT_EQ(r1->waitSequence(), 6);
}

TEST_F(PlantArmA, SightsAreLargerInPhaseOneAndABodyHitLastsOneFrame) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->phase = 1;
  TEnemyPlantArmA* a = armA(b, 0);
  step();
  a->sight_time = 300;
  a->reinit(0);
  a->sleeping = false;
  a->ai_state = TEnemyPlantArmA::READY;
  a->sight_request = true;
  step();
  ASSERT_NE(a->sight, nullptr);
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::SIGHTS);
  EXPECT_EQ(a->sight->getSightNum(), 2);
  EXPECT_FLOAT_EQ(a->sight->sights[0].radius, 21.0f);

  // A body hit with damage sets the flag for this frame only.
  VRBEnemyLifeModule& life = a->m_Modules.m_LifeModule;
  life.m_fDamage = 5.0f;
  life.m_fDamageOutside = 3.0f;
  a->append_damage_func();
  EXPECT_TRUE(a->damaged);
  EXPECT_EQ(life.m_fDamage, 0.0f);
  EXPECT_EQ(life.m_fDamageOutside, 0.0f);
  a->calc_sight();
  EXPECT_FALSE(a->damaged) << "not carried to later frames";
  EXPECT_EQ(a->sight_result, TEnemyPlantArmA::SIGHT_RUNNING);
}

// An awake arm of slot 1 showing its sights in phase 0.
TEST_F(PlantArmA, ATimedOutSetStrikesAndHoldsAtFortyADestroyedOneDies) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmA* a = armA(b, 1);
  step();
  a->sight_time = 300;
  set_max_life_for_sight_arm_a(a, 10.0f);
  set_wakeup_child_arm_a(a, -1);
  a->ai_state = TEnemyPlantArmA::READY;
  a->sight_request = true;
  step();
  ASSERT_NE(a->sight, nullptr);

  // Timed out: no death, one strike, the strike held 30 frames at 40.
  a->sight->timeUpCount = a->sight->counter;
  step();
  EXPECT_EQ(a->sight, nullptr);
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::ATTACKING);
  EXPECT_EQ(a->m_Modules.m_SOModule.getCurrentSequence(), 15);
  int held = 0;
  for (int i = 0; i < 200 && a->ai_state == TEnemyPlantArmA::ATTACKING; ++i) {
    step();
    if (a->cur_seq == 15 && a->cur_frame == 40.0f && a->prev_frame == 40.0f) ++held;
  }
  EXPECT_EQ(held, TEnemyPlantArmA::wait_attack) << "frames whose frame stayed at 40";
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::READY) << "back once the wait plays";

  // Destroyed: both sights of the row must break.
  a->sight_request = true;
  step();
  ASSERT_NE(a->sight, nullptr);
  ASSERT_EQ(a->sight->getSightNum(), 2);
  a->sight->decLife(100.0f, 0);
  step();
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::SIGHTS) << "one sight left";
  a->sight->decLife(100.0f, 1);
  audiotest::RequestLogScope log;
  step();
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::DEAD);
  EXPECT_FALSE(a->sight_request);
  EXPECT_EQ(a->hold_counter, 0xFFFF);
  EXPECT_EQ(a->m_Modules.m_SOModule.getCurrentSequence(), 39);
  int deathCues = 0;
  for (const auto& e : log.of("vrbAudio_request3d_add_base")) deathCues += e.id == 0x00FF5410u ? 1 : 0;
  EXPECT_EQ(deathCues, 1);
  for (int i = 0; i < 400 && !a->sleeping; ++i) step();
  EXPECT_TRUE(a->sleeping) << "asleep after the dead loop";
  EXPECT_FALSE(a->sight_request);
}

// A 3D cue an arm played, with the sequence and frame it was heard at.
struct Heard {
  u32 cue;
  int seq;
  float frame;
};

TEST_F(PlantArmA, SequenceCuesFireAtTheirFramesAndAWrappedWaitPlaysAgain) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  // What the arm plays over n frames in sequence seq.
  auto listen = [&](TEnemyPlantArmA* a, int frames, int seq) {
    std::vector<Heard> heard;
    for (int i = 0; i < frames; ++i) {
      audiotest::RequestLogScope log;
      step();
      for (const auto& e : log.of("vrbAudio_request3d_add_base")) {
        if (a->cur_seq == seq) heard.push_back({e.id, a->cur_seq, a->cur_frame});
      }
    }
    return heard;
  };

  // Slot L1 slams the ground: its sway at 35, its slam at 103, once each.
  TEnemyPlantArmA* l1 = armA(b, 3);
  step();
  l1->sleeping = false;
  l1->reinit(2);
  std::vector<Heard> heard = listen(l1, 110, 23);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].cue, 0x00FF1E03u);
  EXPECT_GE(heard[0].frame, 35.0f);
  EXPECT_LT(heard[0].frame, 36.0f);
  EXPECT_EQ(heard[1].cue, 0x1F721E0Eu);
  EXPECT_GE(heard[1].frame, 103.0f);
  EXPECT_LT(heard[1].frame, 104.0f);

  // Slot R3 waiting with sequence 12 sways at frame 0 (the table's first
  // entry), and again after the loop wraps.
  TEnemyPlantArmA* r3 = armA(b, 2);
  step();
  r3->sleeping = false;
  do r3->reinit(-1);
  while (r3->wait_variant != 1);
  heard = listen(r3, 200, 12);
  ASSERT_EQ(r3->cur_seq, 12);
  ASSERT_EQ(heard.size(), 2u) << "the first frame and the wrapped loop";
  for (const Heard& h : heard) {
    EXPECT_EQ(h.cue, 0x00FF1E03u);
    EXPECT_LE(h.frame, 1.0f) << "the range that crossed frame 0";
  }
}

// Slot R3 on side 0 catches player 1 at frame 60 of sequence 68; with no
// player to take, the hold starts all the same.
TEST_F(PlantArmA, TheCatchStartsTheKidnapAtSixtyAndHoldsThirtyFrames) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->attack_side = 0;
  acpPlayer one{0};
  one.status = acpPlayer::STATUS_PLAY;
  for (acpPlayer* taken : {&one, static_cast<acpPlayer*>(nullptr)}) {
    SCOPED_TRACE(taken != nullptr ? "player 1" : "no player");
    g_pPlayer1 = taken;
    console.clear();
    TEnemyPlantArmA* a = armA(b, 2);
    step();
    a->sleeping = false;
    a->reinit(3);
    int held = 0;
    bool shownWhileHeld = false, shownAfter = false;
    for (int i = 0; i < 140; ++i) {
      step();
      if (a->cur_seq != 68) continue;
      if (a->hold_counter != 0) {
        ++held;
        shownWhileHeld = shownWhileHeld || b->kidnap_model.m_Slot[0].visible;
      } else if (a->cur_frame > 60.0f) {
        shownAfter = shownAfter || b->kidnap_model.m_Slot[0].visible;
      }
    }
    EXPECT_EQ(a->ai_state, TEnemyPlantArmA::CATCHING) << "the timer has not run out";
    EXPECT_EQ(held, TEnemyPlantArmA::wait_catch - 1) << "frames the hold was still counting";
    EXPECT_FALSE(shownWhileHeld);
    EXPECT_TRUE(shownAfter);
    EXPECT_FALSE(b->kidnap_model.m_Slot[1].visible);
    EXPECT_EQ(b->kidnap_model.m_Slot[0].model.getAnimationTableIndex(), 0);
    if (taken != nullptr) {
      EXPECT_TRUE(taken->isKidnap());
    }
    EXPECT_EQ(said("(0)startKidnap refused"), taken != nullptr ? 0 : 1);
    a->TerminateNow();
    step();
  }
  g_pPlayer1 = nullptr;
}

// Every animation of arm A 120 frames long: the releases give way to the
// wait before frame 180.
class PlantArmAShortRelease : public PlantArmA {
 protected:
  int (*armAFrames() const)(int) override {
    return [](int) { return enemytest::plant::kAnimationFrames; };
  }
};

// The next pulse in state 9 frees the kidnapped and plays the release by
// the bout's result; a release of 120 frames gives way to the wait before
// frame 180, which still ends the bout.
TEST_F(PlantArmAShortRelease, AReleaseFreesThePlayerAndEndsTheBoutEvenWhenShort) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->attack_side = 0;
  acpPlayer one{0};
  one.status = acpPlayer::STATUS_PLAY;
  g_pPlayer1 = &one;
  struct Case {
    int result;
    int release;
  };
  for (const Case& c : {Case{0, 70}, Case{1, 70}, Case{-1, 71}}) {
    SCOPED_TRACE(c.result);
    b->battle2p_result = c.result;
    TEnemyPlantArmA* a = armA(b, 2);
    step();
    a->sleeping = false;
    a->reinit(3);
    for (int i = 0; i < 3 && a->cur_seq != 68; ++i) step();
    ASSERT_EQ(a->cur_seq, 68);
    one.startKidnap();
    a->ai_state = TEnemyPlantArmA::CATCH_SIGHTS;
    a->next_request = true;
    step();
    EXPECT_EQ(a->ai_state, TEnemyPlantArmA::RELEASING);
    EXPECT_EQ(a->m_Modules.m_SOModule.getCurrentSequence(), c.release);
    for (int i = 0; i < 400 && a->ai_state == TEnemyPlantArmA::RELEASING; ++i) step();
    EXPECT_EQ(a->ai_state, TEnemyPlantArmA::RELEASED);
    a->TerminateNow();
    step();
  }
  g_pPlayer1 = nullptr;
}

// Sphere hits on a sight use their own power and player; every point of
// damage reaches the boss; a two-sight row lives on with one broken.
TEST_F(PlantArmA, SightHitsCueByPlayerBreaksCueByTypeAndDamageGoesToTheBoss) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmA* a = armA(b, 0);
  step();
  a->sight_time = 300;
  set_max_life_for_sight_arm_a(a, 10.0f);
  set_wakeup_child_arm_a(a, -1);
  a->ai_state = TEnemyPlantArmA::READY;
  a->sight_request = true;
  step();
  ASSERT_NE(a->sight, nullptr);
  auto shot = [&](int i, float power, int player) {
    VRBCollisionNoModelModule* m = a->sight->get_colli_nomodel_mod(i);
    m->m_bHit = true;
    m->m_fPower = power;
    m->m_iPlayer = player;
    audiotest::RequestLogScope log;
    step();
    std::vector<u32> cues;
    for (const auto& e : log.of("vrbAudio_request_add_base")) cues.push_back(e.id);
    return cues;
  };
  // The boss takes its pool at the start of its frame, before its arms.
  EXPECT_EQ(shot(0, 3.0f, 1), (std::vector<u32>{0x04051A00u})) << "player 2's hit";
  EXPECT_FLOAT_EQ(b->damage_pool, 3.0f);
  EXPECT_FALSE(a->sight->get_colli_nomodel_mod(0)->m_bHit) << "the hit is cleared";
  EXPECT_EQ(a->m_Modules.m_ScoreModule.m_iLastPlayer, 1);
  EXPECT_EQ(shot(1, 4.0f, 0), (std::vector<u32>{0x04061A01u})) << "player 1's hit";
  EXPECT_FLOAT_EQ(b->damage_pool, 4.0f);
  EXPECT_EQ(shot(0, 20.0f, 0), (std::vector<u32>{0x04071B01u})) << "broken: the cue of sight type 1";
  EXPECT_FLOAT_EQ(b->damage_pool, 20.0f);
  ASSERT_NE(a->sight, nullptr) << "one sight of two left";
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::SIGHTS);
}

// Ground mode: the slam, its loop until the next pulse, the rise after it.
TEST_F(PlantArmA, TheGroundLoopEndsAtTheNextPulse) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmA* a = armA(b, 1);
  step();
  a->sleeping = false;
  a->reinit(2);
  for (int i = 0; i < 300 && a->ai_state == TEnemyPlantArmA::GROUND; ++i) step();
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::GROUND_LOOP);
  EXPECT_EQ(a->cur_seq, 27);
  for (int i = 0; i < 300; ++i) step();
  EXPECT_EQ(a->cur_seq, 27) << "loops without a pulse";
  set_next_child_arm_a(a, 0);  // one frame's pulse
  for (int i = 0; i < 400 && a->ai_state == TEnemyPlantArmA::GROUND_LOOP; ++i) step();
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::GROUND_AFTER);
  EXPECT_EQ(a->cur_seq, 33);
  EXPECT_GT(a->cur_frame, 60.0f);
}

TEST_F(PlantArmA, SoundCodesByItem) {
  TEnemyBossPlant* b = plantBoss();
  TEnemyPlantArmA* a = armA(b, 0);
  for (int item = 0; item < 10; ++item) {
    const int want = item == 3 ? 0x04131801 : (item >= 5 && item <= 7 ? 0x00FF4806 : -1);
    EXPECT_EQ(a->getSoundCodeFunc(static_cast<VRBEnemySoundModule::ITEM_SE>(item)), want) << item;
  }
}

// A body hit (the frame's own hit point on the arm's body) is handed to
// each sight whose screen circle holds its projection, with sight 0's
// power, and that damage reaches the boss; outside every circle it is lost.
TEST_F(PlantArmA, ABodyHitGoesToTheSightItLandsInWithSightZerosPower) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  struct Row {
    const char* name;
    int inside;  // the sight the hit lands in; -1 beside every sight
    float life0, life1, pool;
  };
  const Row rows[] = {
      // The fixture's two sights lie a joint apart: their circles overlap.
      {"inside both circles", 1, 3, 3, 14},
      {"beside both", -1, 10, 10, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TEnemyPlantArmA* a = sighted(b, 0);
    for (int i = 0; i < 6; ++i) step();  // the sights' screen circles are placed
    ASSERT_NE(a->sight, nullptr);
    ASSERT_EQ(a->sight->getSightNum(), 2);
    a->sight->get_colli_nomodel_mod(0)->m_fPower = 7.0f;
    b->damage_pool = 0;
    VRBEnemyCollisionModule* body = a->m_Modules.m_pCollisionModule;
    ASSERT_NE(body, nullptr);
    const ov::_sSerial::_sVector3d p =
        r.inside >= 0 ? a->sight->sights[r.inside].pos : ov::_sSerial::_sVector3d{30, 20, -50};
    body->m_HitResult.pos = {p.x, p.y, p.z};
    a->m_Modules.m_LifeModule.m_fDamage = 5.0f;
    a->append_damage_func();
    a->calc_sight();
    EXPECT_FLOAT_EQ(a->sight->sights[0].life, r.life0);
    EXPECT_FLOAT_EQ(a->sight->sights[1].life, r.life1);
    EXPECT_FLOAT_EQ(b->damage_pool, r.pool);
    a->TerminateNow();
    step();
  }
}

// A timed-out set strikes, except in phase 5 while another enemy attacks;
// the strike hits at frame 40 only while a player's sight is on.
TEST_F(PlantArmA, TheStrikeOfATimedOutSetAndItsHit) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  struct Row {
    const char* name;
    int phase, attacking, sightOn;
    bool strikes, hits, keepsRequest;
  };
  const Row rows[] = {
      {"phase 0", 0, 1, 1, true, true, true},
      {"phase 0, no sight on", 0, 0, 0, true, false, true},
      {"phase 5, nobody attacking", 5, 0, 1, true, true, false},
      {"phase 5, another enemy attacking", 5, 1, 1, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    b->phase = r.phase;
    one.sightOn = two.sightOn = 0;
    one.sightOn = r.sightOn;
    TEnemyPlantArmA* a = sighted(b, 1);
    VRBEnemyAttackModule::s_iInAttackNum = r.attacking;
    a->sight->timeUpCount = a->sight->counter;
    audiotest::RequestLogScope log;
    step();
    EXPECT_EQ(a->ai_state, TEnemyPlantArmA::ATTACKING);
    EXPECT_EQ(a->sight_request, r.keepsRequest);
    VRBEnemyAttackModule::s_iInAttackNum = 0;
    bool struck = false;
    for (int i = 0; i < 200 && a->ai_state == TEnemyPlantArmA::ATTACKING; ++i) {
      step();
      struck = struck || a->cur_seq == PLANT_A_ATTACK + 1;
    }
    EXPECT_EQ(struck, r.strikes);
    EXPECT_EQ(cueCount(log, 0x04131801u), r.hits ? 1 : 0) << "the attack-hit sound of hitAttack";
    a->TerminateNow();
    step();
  }
  one.sightOn = two.sightOn = 0;
}

// The frames that shake, blow and swing: the slam of L1 at 107, the catch
// of R3 and L3 at 60 and 120, the damage of a lost bout at 0.
TEST_F(PlantArmA, KeyFramesShakeTheCameraBlowAirAndSwingTheSeat) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  acpCameraGame* camera =
      static_cast<acpCameraGame*>(acpCameraManager::getMain()->getCamera(acpCameraManager::CAMERA_GAME));
  ASSERT_NE(camera, nullptr);

  TEnemyPlantArmA* l1 = armA(b, 3);
  step();
  l1->sleeping = false;
  l1->reinit(2);
  ASSERT_TRUE(playTo(l1, PLANT_A_GROUND_01 + 3, 107.0f));
  EXPECT_EQ(air, (vrbRideCallLog{"set(4, 30)"}));
  EXPECT_EQ(seat, (vrbRideCallLog{"setVib1(1, 1, 1, 2)"}));
  EXPECT_EQ(camera->m_shakeWave.m_iTotal, 30);
  EXPECT_EQ(camera->m_shakeWave.m_vAmplitude.y, 4.0f);
  l1->TerminateNow();
  step();

  struct Catch {
    int side, slot, seq;
    const char* grabAir;
    const char* blowAir;
  };
  for (const Catch& c : {Catch{0, 2, PLANT_A_CATCH_04_R3, "set(6, 15)", "set(15, 15)"},
                         Catch{1, 5, PLANT_A_CATCH_04_L3, "set(7, 15)", "set(16, 15)"}}) {
    SCOPED_TRACE(c.slot);
    b->attack_side = c.side;
    TEnemyPlantArmA* a = armA(b, c.slot);
    step();
    a->sleeping = false;
    a->reinit(3);
    ASSERT_TRUE(playTo(a, c.seq, 60.0f));
    EXPECT_EQ(air, (vrbRideCallLog{c.grabAir}));
    EXPECT_EQ(seat, (vrbRideCallLog{"setVib2(3, 60, 2)"}));
    ASSERT_TRUE(playTo(a, c.seq, 120.0f));
    EXPECT_EQ(seat, (vrbRideCallLog{"setVib1(1, 3, 1, 2)"}));
    // From frame 120 of the catch and through the held loop: air 7 every
    // 64 frames.
    std::vector<int> blows;
    for (int i = 0; i < 300; ++i) {
      air.clear();
      step();
      if (air == vrbRideCallLog{c.blowAir}) blows.push_back(a->frame_counter);
      if (a->cur_seq == c.seq) {
        EXPECT_TRUE(air.empty() || a->cur_frame >= 120.0f) << a->cur_frame;
      }
    }
    ASSERT_GE(blows.size(), 3u);
    for (size_t i = 1; i < blows.size(); ++i) EXPECT_EQ(blows[i] - blows[i - 1], 64);

    // A lost bout's damage blows and swings at its first frame.
    b->battle2p_result = -1;
    a->ai_state = TEnemyPlantArmA::CATCH_SIGHTS;
    a->next_request = true;
    ASSERT_TRUE(playTo(a, c.seq + 3, 0.0f, 3));
    EXPECT_EQ(air, (vrbRideCallLog{"set(11, 30)"}));
    EXPECT_EQ(seat, (vrbRideCallLog{"setVib1(1, 3, 0, 2)"}));
    b->battle2p_result = 0;
    a->TerminateNow();
    step();
  }
}

// A bout the plant won ends with the catch's last strike at frame 48 of
// catch 6, on the held player's half of the view: a quarter of the draw
// width for side 0, three quarters for side 1.
TEST_F(PlantArmA, TheCatchsLastStrikeHitsTheHeldPlayersHalf) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->battle2p_result = 1;
  one.sightOn = 1;
  float x[2] = {0, 0};
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    b->attack_side = side;
    // Past the players' immunity after a hit.
    for (int i = 0; i < TEnemyManager::kImmunityFrames; ++i) step();
    TEnemyPlantArmA* a = armA(b, side == 0 ? 2 : 5);
    step();
    a->sleeping = false;
    a->reinit(3);
    const int catch4 = side == 0 ? PLANT_A_CATCH_04_R3 : PLANT_A_CATCH_04_L3;
    for (int i = 0; i < 3 && a->cur_seq != catch4; ++i) step();
    a->ai_state = TEnemyPlantArmA::CATCH_SIGHTS;
    a->next_request = true;
    std::vector<bool> before(vrbFenwirth::kSlotNum);
    audiotest::RequestLogScope log;
    bool struck = false;
    for (int i = 0; i < 80 && !struck; ++i) {
      for (int k = 0; k < vrbFenwirth::kSlotNum; ++k) {
        before[k] = g_pFenwirth->m_slot[k].iState == vrbFenwirth::STATE_RUNNING;
      }
      step();
      struck = a->cur_seq == catch4 + 2 && a->passes(48.0f);
    }
    ASSERT_TRUE(struck);
    EXPECT_EQ(a->ai_state, TEnemyPlantArmA::RELEASING);
    EXPECT_EQ(cueCount(log, 0x04131801u), 1) << "the attack hit";
    int effect = -1;
    for (int k = 0; k < vrbFenwirth::kSlotNum; ++k) {
      if (!before[k] && g_pFenwirth->m_slot[k].iState == vrbFenwirth::STATE_RUNNING) effect = k;
    }
    ASSERT_GE(effect, 0) << "the player's damage effect";
    x[side] = g_pFenwirth->m_slot[effect].vPos.x;
    a->TerminateNow();
    step();
  }
  one.sightOn = 0;
  // The effect stands in layout coordinates, 0 at the view's middle.
  const float w = VRBEnemyBase::getDrawSizeX();
  EXPECT_FLOAT_EQ(x[0], w * 0.25f - w * 0.5f);
  EXPECT_FLOAT_EQ(x[1], w * 0.75f - w * 0.5f);
}

// Shot down: the death effect of the layout table, the tint while the dead
// sequence plays, asleep after its loop, untinted again at the next wake.
TEST_F(PlantArmA, ADeadArmIsTintedAndStartsTheDeathEffect) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantArmA* a = sighted(b, 4);
  a->sight->decLife(100.0f, 0);
  a->sight->decLife(100.0f, 1);
  {
    enemytest::LayoutLookups lookups;
    step();
    EXPECT_EQ(a->ai_state, TEnemyPlantArmA::DEAD);
    EXPECT_EQ(lookups.files(), std::vector<std::string>{"mn_dead_plantmanu01.fnr"}) << "the death effect's layout";
  }
  int tinted = 0, frames = 0;
  while (!a->sleeping && frames < 100) {
    step();
    ++frames;
    if (a->cur_seq == PLANT_A_DEAD + 4) tinted += tint(a) == 0xFFFF7F7Fu ? 1 : 0;
  }
  EXPECT_TRUE(a->sleeping);
  EXPECT_GE(tinted, 15) << "every frame of the dead loop";
  EXPECT_LE(frames, 30) << "the dead loop of 20 frames";
  set_wakeup_child_arm_a(a, 0);
  EXPECT_EQ(tint(a), 0xFFFFFFFFu);
}

// A release long enough (the fixture's 200 frames) ends the bout at frame
// 180, without the short release's line.
TEST_F(PlantArmA, AFullLengthReleaseEndsTheBoutAtFrame180) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->attack_side = 0;
  b->battle2p_result = 1;
  TEnemyPlantArmA* a = armA(b, 2);
  step();
  a->sleeping = false;
  a->reinit(3);
  for (int i = 0; i < 3 && a->cur_seq != PLANT_A_CATCH_04_R3; ++i) step();
  a->ai_state = TEnemyPlantArmA::CATCH_SIGHTS;
  a->next_request = true;
  console.clear();
  float last = 0;
  for (int i = 0; i < 400 && a->ai_state != TEnemyPlantArmA::RELEASED; ++i) {
    step();
    if (a->cur_seq == PLANT_A_CATCH_06_R3) last = a->cur_frame;
  }
  EXPECT_EQ(a->ai_state, TEnemyPlantArmA::RELEASED);
  EXPECT_GE(last, 180.0f);
  EXPECT_LT(last, 181.0f);
  EXPECT_EQ(said("release ended before frame"), 0);
}

}  // namespace plant_arm_a_test
