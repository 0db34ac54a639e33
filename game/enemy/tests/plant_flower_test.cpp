// The large and the small flower on a built-up plant boss in the enemy
// arena: their actions, the catch's wake-up and states, and the large
// flower's timed sight with the hits it takes and passes to the boss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemy/boss/EnemySightModule.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/player/SightBase.h"
#include "game/screens/tests/GameParamFixture.h"

namespace plant_flower_test {

using enemytest::at;
using enemytest::PlantRig;
using FlowerL = TEnemyPlantFlowerL;
using FlowerS = TEnemyPlantFlowerS;
using Seq = FlowerL::Seq;

// The flowers' catch and release animations are 200 frames long (the
// release of a suite on ShortRelease 150), past the release frame 180.
class PlantFlower : public PlantRig {
 protected:
  static constexpr int kCatchFrames = 200;
  virtual int releaseFrames() const { return kCatchFrames; }

  void addSpeciesFiles() override {
    PlantRig::addSpeciesFiles();
    for (const VRBPlantPartTraits* t : {&FlowerL::kTraits, &FlowerS::kTraits}) {
      const bool large = t == &FlowerL::kTraits;
      // The catch animations follow the sequences' order from CATCH_01_RIK.
      const int first = large ? 7 : 6;
      for (int i = first; i < t->data->animationCount; ++i) {
        const int name = i - first + Seq::CATCH_01_RIK;
        const bool release = name == Seq::CATCH_03_RIK || name == Seq::CATCH_03_MIR || name == Seq::DAMAGE_02;
        const std::string file = t->data->animations[i].file;
        bank->add("system/anim/" + file,
                  enemytest::fixtureAnimationBytes({file, release ? releaseFrames() : kCatchFrames, "j_pelvis", 0.0f}));
      }
    }
  }

  // The sequences waiting on the part's stack, in the order they play.
  static std::vector<int> queued(TEnemyPlantPart* p) {
    std::vector<int> out;
    const auto& stack = p->m_pModules->m_SOModule.m_stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) out.push_back(it->first);
    return out;
  }
  static int current(TEnemyPlantPart* p) { return p->m_pModules->m_SOModule.getCurrentSequence(); }
  // Frames until the flower holds its catch in the held loop (a pulse
  // during the grab is lost with the grab's end).
  void untilHeld(FlowerL* l, Seq held) {
    for (int i = 0; i < 300 && l->cur_seq != FlowerL::seq(held); ++i) step();
    ASSERT_EQ(l->cur_seq, FlowerL::seq(held));
  }

  // An awake flower of kind 27 or 28 on the boss, idling.
  TEnemyPlantPart* awake(TEnemyBossPlant* b, int kind) {
    TEnemyPlantPart* p = part(kind, b);
    step();
    wake(p);
    step();
    return p;
  }
  // Frames until the flower's state is `state` (at most n); false when it
  // never was.
  bool until(TEnemyPlantPart* p, int state, int n) {
    for (int i = 0; i < n && p->ai_state != state; ++i) step();
    return p->ai_state == state;
  }
};

class ShortRelease : public PlantFlower {
 protected:
  int releaseFrames() const override { return 150; }
};

TEST_F(PlantFlower, ActionsByStateAndKind) {
  struct Row {
    int kind;
    int closedFirst;  // action 4 before the tested one
    int action;
    int state;     // after it
    int sequence;  // as a large flower's name; -1: the wait goes on
    std::vector<int> after;
  };
  const std::vector<Row> rows = {
      {27, 0, 0, 15, Seq::BARTH_01, {}},
      {28, 0, 0, 15, Seq::BARTH_01, {}},
      {27, 0, 1, 16, -1, {}},
      {27, 0, 2, 17, Seq::ATTACK_01, {}},
      {28, 0, 2, 16, -1, {}},
      {27, 0, 3, 18, Seq::DAMAGE_01, {Seq::WAIT_01}},
      {28, 0, 3, 18, Seq::DAMAGE_01, {Seq::WAIT_01}},
      {27, 0, 4, 19, Seq::CLOSE_NOW, {Seq::CLOSE_WAIT}},
      {28, 0, 5, 16, -1, {}},
      {27, 1, 4, 19, -1, {Seq::CLOSE_WAIT}},
      {28, 1, 5, 1, Seq::OPEN_NOW, {Seq::WAIT_01}},
      {27, 0, 7, 16, -1, {}},
  };
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kind << " action " << r.action);
    TEnemyPlantPart* p = awake(b, r.kind);
    auto seq = [&](int name) { return r.kind == 27 ? FlowerL::seq(Seq(name)) : FlowerS::seq(Seq(name)); };
    if (r.closedFirst != 0) {
      p->action_request = 4;
      step();
      ASSERT_EQ(p->ai_state, 19);
    }
    for (int i = 0; i < 5; ++i) step();
    const int before = current(p);
    const float frame = r.kind == 27 ? static_cast<FlowerL*>(p)->cur_frame : static_cast<FlowerS*>(p)->cur_frame;
    p->action_request = r.action;
    step();
    EXPECT_EQ(p->action_request, -1) << "consumed";
    EXPECT_EQ(p->ai_state, r.state);
    std::vector<int> after;
    for (int name : r.after) after.push_back(seq(name));
    EXPECT_EQ(queued(p), after);
    step();
    if (r.sequence >= 0) {
      EXPECT_EQ(current(p), seq(r.sequence));
    } else {
      EXPECT_EQ(current(p), before);
      const float now = r.kind == 27 ? static_cast<FlowerL*>(p)->cur_frame : static_cast<FlowerS*>(p)->cur_frame;
      EXPECT_GT(now, frame) << "not restarted";
    }
    static_cast<TEnemyPlantPart*>(p)->m_pModules->m_SOModule.clearStack();
    if (r.kind == 27) static_cast<FlowerL*>(p)->TerminateNow();
    if (r.kind == 28) static_cast<FlowerS*>(p)->TerminateNow();
    step();
  }
}

TEST_F(PlantFlower, AHurtFlowerIdlesAgainWhenItsDamageHasRunOut) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  TEnemyPlantPart* l = awake(b, 27);
  TEnemyPlantPart* s = awake(b, 28);
  set_action_child_flower_l(l, 3);
  set_action_child_flower_s(s, 3);
  step();
  ASSERT_EQ(l->ai_state, 18);
  ASSERT_EQ(s->ai_state, 18);
  for (int i = 0; i < 200 && (l->ai_state == 18 || s->ai_state == 18); ++i) step();
  EXPECT_EQ(l->ai_state, 16);
  EXPECT_EQ(s->ai_state, 1) << "the small flower goes to ready";
}

// In one frame an action and a next pulse: the action is applied and the
// pulse is lost.
TEST_F(PlantFlower, AnActionWinsOverANextPulseOfTheSameFrame) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->battle2p_result = 1;
  auto* l = static_cast<FlowerL*>(awake(b, 27));
  l->ai_state = FlowerL::CATCH_HOLD;
  set_action_child_flower_l(l, 3);
  set_next_child_flower_l(l, 0);
  step();
  EXPECT_EQ(l->ai_state, 18);
  EXPECT_FALSE(l->next_request);
  l->ai_state = FlowerL::CATCH_HOLD;
  step();
  EXPECT_EQ(l->ai_state, FlowerL::CATCH_HOLD) << "no pulse left";
}

TEST_F(PlantFlower, TheCatchWaitsForTheBossesSideOrTakesTheSecondPlayerWithoutABoss) {
  struct Row {
    int kind;
    bool withBoss;
    int side;
    int timer;
    bool rik;
    bool sightRequest;
  };
  const Row rows[] = {
      {27, false, 0, 240, false, true},  {27, true, 0, 150, true, true},  {27, true, 1, 150, false, true},
      {28, false, 0, 240, false, false}, {28, true, 0, 150, true, false}, {28, true, 1, 150, false, false},
  };
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kind << (r.withBoss ? " side " : " no boss ") << r.side);
    b->attack_side = r.side;
    TEnemyPlantPart* p = part(r.kind, r.withBoss ? b : nullptr);
    auto seq = [&](Seq name) { return r.kind == 27 ? FlowerL::seq(name) : FlowerS::seq(name); };
    // Any other mode idles.
    if (r.kind == 27) static_cast<FlowerL*>(p)->reinit(1);
    if (r.kind == 28) static_cast<FlowerS*>(p)->reinit(1);
    EXPECT_EQ(p->ai_state, 16);
    const VRBEnemySOModule& so = p->m_pModules->m_SOModule;
    EXPECT_EQ(so.getRequestedSequence(), seq(Seq::WAIT_01));
    EXPECT_TRUE(queued(p).empty());
    p->action_request = 2;
    if (r.kind == 27) static_cast<FlowerL*>(p)->reinit(3);
    if (r.kind == 28) static_cast<FlowerS*>(p)->reinit(3);
    EXPECT_EQ(p->ai_state, 8);
    EXPECT_EQ(p->sight_request, r.sightRequest);
    EXPECT_EQ(p->action_request, -1);
    const int timer = r.kind == 27 ? static_cast<FlowerL*>(p)->timer : static_cast<FlowerS*>(p)->timer;
    EXPECT_EQ(timer, r.timer);
    EXPECT_EQ(so.getRequestedSequence(), seq(r.rik ? Seq::CATCH_01_RIK : Seq::CATCH_01_MIR));
    EXPECT_EQ(queued(p), (std::vector<int>{seq(r.rik ? Seq::CATCH_02_RIK : Seq::CATCH_02_MIR),
                                           seq(r.rik ? Seq::CATCH_03_RIK : Seq::CATCH_03_MIR), seq(Seq::WAIT_01)}));
    const u32 handle = p->getTaskID();
    step();
    if (!r.withBoss) {
      EXPECT_FALSE(alive(handle)) << "no boss: it ends itself";
    } else {
      if (r.kind == 27) static_cast<FlowerL*>(p)->TerminateNow();
      if (r.kind == 28) static_cast<FlowerS*>(p)->TerminateNow();
      step();
    }
  }
}

// A large flower caught on side 0: its sight at the end of the wait, its
// report, and the release the bout's result decides.
TEST_F(PlantFlower, TheLargeFlowersCatchReportsItsSightAndReleasesByTheResult) {
  struct Row {
    const char* name;
    bool timeOut;      // else shot down
    int otherReports;  // shot-free reports before the flower's
    int result;        // the boss's result after the flower's report
    Seq release;
  };
  const Row rows[] = {
      {"timed out", true, 0, 1, Seq::CATCH_03_RIK},
      {"shot, the arm not yet", false, 0, 0, Seq::CATCH_03_RIK},
      {"shot after the arm", false, 1, -1, Seq::DAMAGE_02},
  };
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->attack_side = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    b->battle2p_result = 0;
    b->battle2p_first_fail = r.otherReports;
    auto* l = static_cast<FlowerL*>(awake(b, 27));
    set_wakeup_child_flower_l(l, 3);
    ASSERT_TRUE(until(l, FlowerL::CATCH_HOLD, 200));
    EXPECT_EQ(l->cur_seq, FlowerL::seq(Seq::CATCH_01_RIK));
    EXPECT_EQ(l->timer, 0);
    ASSERT_NE(l->sight, nullptr);
    step();
    if (r.timeOut) {
      l->sight->timeUpCount = l->sight->counter;
    } else {
      l->sight->decLife(1000.0f, 0);
    }
    step();
    EXPECT_EQ(l->sight, nullptr);
    EXPECT_EQ(b->battle2p_result, r.result);
    EXPECT_FALSE(l->sight_request);
    untilHeld(l, Seq::CATCH_02_RIK);
    set_next_child_flower_l(l, 0);
    step();
    EXPECT_EQ(l->ai_state, FlowerL::CATCH_RELEASE);
    int entered = -1;
    for (int i = 0; i < 600 && l->ai_state == FlowerL::CATCH_RELEASE; ++i) {
      step();
      if (entered < 0 && l->cur_seq == FlowerL::seq(r.release)) entered = i;
    }
    EXPECT_GE(entered, 0) << "the release played";
    EXPECT_EQ(l->ai_state, FlowerL::CATCH_OVER);
    EXPECT_EQ(l->cur_seq, FlowerL::seq(r.release));
    EXPECT_GE(l->cur_frame, 180.0f);
    EXPECT_LT(l->prev_frame, 180.0f) << "left at the release frame";
    step();
    EXPECT_EQ(l->ai_state, FlowerL::READY);
    l->TerminateNow();
    step();
  }
}

// The small flower shows no sight: with the plant's or an open result it
// leaves the catch at the pulse; when the players won it plays the hurt
// release like the large flower.
TEST_F(PlantFlower, TheSmallFlowerLeavesTheCatchAtOnceUnlessThePlayersWon) {
  struct Row {
    int result;
    bool hurt;
  };
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->attack_side = 1;
  for (const Row& r : {Row{0, false}, Row{1, false}, Row{-1, true}}) {
    SCOPED_TRACE(r.result);
    b->battle2p_result = r.result;
    auto* s = static_cast<FlowerS*>(awake(b, 28));
    set_wakeup_child_flower_s(s, 3);
    ASSERT_TRUE(until(s, FlowerS::CATCH_HOLD, 200));
    EXPECT_EQ(s->sight, nullptr);
    EXPECT_EQ(s->cur_seq, FlowerS::seq(Seq::CATCH_01_MIR));
    set_next_child_flower_s(s, 0);
    step();
    if (!r.hurt) {
      EXPECT_EQ(s->ai_state, FlowerS::CATCH_OVER);
      step();
      EXPECT_EQ(s->ai_state, FlowerS::READY);
    } else {
      EXPECT_EQ(s->ai_state, FlowerS::CATCH_RELEASE);
      ASSERT_TRUE(until(s, FlowerS::CATCH_OVER, 300));
      EXPECT_EQ(s->cur_seq, FlowerS::seq(Seq::DAMAGE_02));
      EXPECT_GE(s->cur_frame, 180.0f);
    }
    s->TerminateNow();
    step();
  }
}

TEST_F(ShortRelease, AReleaseShorterThanTheFinishFrameKeepsTheFlowerReleasing) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->attack_side = 0;
  b->battle2p_result = 1;
  auto* l = static_cast<FlowerL*>(awake(b, 27));
  set_wakeup_child_flower_l(l, 3);
  ASSERT_TRUE(until(l, FlowerL::CATCH_HOLD, 200));
  untilHeld(l, Seq::CATCH_02_RIK);
  set_next_child_flower_l(l, 0);
  step();
  ASSERT_EQ(l->ai_state, FlowerL::CATCH_RELEASE);
  bool released = false;
  for (int i = 0; i < 600; ++i) {
    step();
    released = released || l->cur_seq == FlowerL::seq(Seq::CATCH_03_RIK);
  }
  EXPECT_TRUE(released);
  EXPECT_EQ(l->cur_seq, FlowerL::seq(Seq::WAIT_01)) << "the wait follows the release";
  EXPECT_EQ(l->ai_state, FlowerL::CATCH_RELEASE) << "until another action";
  set_action_child_flower_l(l, 1);
  step();
  EXPECT_EQ(l->ai_state, 16);
}

// A large flower idling with its sight request raised: state 1 shows the
// sight, whose end state 2 reads.
class FlowerSight : public PlantFlower {
 protected:
  FlowerL* shown(TEnemyBossPlant* b, float life = 10.0f) {
    auto* l = static_cast<FlowerL*>(awake(b, 27));
    set_max_life_for_sight_flower_l(l, life);
    l->ai_state = FlowerL::READY;
    l->sight_request = true;
    step();
    EXPECT_EQ(l->ai_state, FlowerL::SIGHT);
    step();  // the sight has a screen place
    return l;
  }
  // Where the sight is.
  static ov::_sSerial::_sVector3d sightAt(FlowerL* l) {
    const ov::_sSerial::_sMatrix34& m = l->sight_matrices[0];
    return {m.m[0][3], m.m[1][3], m.m[2][3]};
  }
  // A shot on the flower's body at p for the next frame.
  static void bodyShot(FlowerL* l, const ov::_sSerial::_sVector3d& p, float power, int player = 0) {
    VRBEnemyCollisionModule* c = l->m_Modules.m_pCollisionModule;
    c->m_bHit = true;
    c->m_fPower = power;
    c->m_iPlayer = player;
    c->m_HitResult.pos = {p.x, p.y, p.z};
  }
  static void sphereShot(FlowerL* l, float power, int player = 0) {
    VRBCollisionNoModelModule* m = l->sight->get_colli_nomodel_mod(0);
    m->m_bHit = true;
    m->m_fPower = power;
    m->m_iPlayer = player;
  }
};

TEST_F(FlowerSight, TheSightTakesTheClassTimeAdjustedByTheBossRateAndItsRadius) {
  paramtest::putDifficulty({0, 4.0f, 0.0f, true});  // rate 0.9
  FlowerL::sight_time = 401;
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  FlowerL* l = shown(b, 60.0f);
  ASSERT_NE(l->sight, nullptr);
  EXPECT_EQ(l->sight->timeUpCount, 360);
  EXPECT_FLOAT_EQ(l->sight->sights[0].radius, 25.0f);
  EXPECT_FLOAT_EQ(l->sight->sights[0].life, 60.0f);
  const ov::_sSerial::_sMatrix34* pelvis = l->m_Modules.m_SOModule.getNodeWorldMatrix("j_pelvis");
  ASSERT_NE(pelvis, nullptr);
  EXPECT_NEAR(sightAt(l).x, pelvis->m[0][3] + 16.0f * pelvis->m[0][0], 1e-4f) << "16 along the joint's first axis";
  ov::_sSerial::_sVector3d where;
  EXPECT_TRUE(debug_get_child_sight_pos_flower_l(l, where));
  FlowerL::sight_time = 480;
}

TEST_F(FlowerSight, ATimeOutWinsOverABreakingShotOfTheSameFrame) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  FlowerL* l = shown(b);
  ASSERT_NE(l->sight, nullptr);
  l->sight->timeUpCount = l->sight->counter;
  sphereShot(l, 100.0f);
  step();
  EXPECT_EQ(l->sight, nullptr);
  EXPECT_EQ(l->ai_state, FlowerL::TIMED_OUT);
  EXPECT_EQ(b->damage_pool, 0.0f) << "the shot is not counted";
  // Shot down instead: state 4, and the damage reaches the boss.
  for (int i = 0; i < 200 && l->ai_state != FlowerL::READY; ++i) step();
  ASSERT_EQ(l->ai_state, FlowerL::READY);
  l->sight_request = true;
  step();
  step();
  ASSERT_NE(l->sight, nullptr);
  sphereShot(l, 100.0f);
  step();
  EXPECT_EQ(l->sight, nullptr);
  EXPECT_EQ(l->ai_state, FlowerL::SHOT_DOWN);
  EXPECT_FLOAT_EQ(b->damage_pool, 100.0f);
}

// Which of one frame's hits count, and the flower's own life never falls.
TEST_F(FlowerSight, ABodyHitCountsOnlyInsideAShownSightAndASphereHitGoesFirst) {
  struct Row {
    const char* name;
    bool sphere;
    bool body;
    float bodyAway;  // distance of the body hit from the sight
    float pool;
  };
  const Row rows[] = {
      {"sphere", true, false, 0, 3.0f},
      {"body inside", false, true, 0, 5.0f},
      {"both", true, true, 0, 3.0f},
      {"body outside", false, true, 300.0f, 0.0f},
  };
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FlowerL* l = shown(b, 50.0f);
    ASSERT_NE(l->sight, nullptr);
    if (r.sphere) sphereShot(l, 3.0f, 1);
    if (r.body) bodyShot(l, {sightAt(l).x + r.bodyAway, sightAt(l).y, sightAt(l).z}, 5.0f, 1);
    step();
    EXPECT_FLOAT_EQ(b->damage_pool, r.pool);
    ASSERT_NE(l->sight, nullptr);
    EXPECT_FLOAT_EQ(l->sight->sights[0].life, 50.0f - r.pool);
    EXPECT_EQ(l->m_Modules.m_LifeModule.m_fLife, l->m_Modules.m_LifeModule.m_fLifeMax);
    if (r.pool > 0.0f) {
      EXPECT_EQ(l->m_Modules.m_ScoreModule.m_iLastPlayer, 1);
    }
    l->TerminateNow();
    step();
  }
  // No sight: a body hit is lost.
  auto* l = static_cast<FlowerL*>(awake(b, 27));
  bodyShot(l, {0, 0, -50}, 5.0f);
  step();
  EXPECT_EQ(b->damage_pool, 0.0f);
  EXPECT_EQ(l->m_Modules.m_LifeModule.m_fLife, l->m_Modules.m_LifeModule.m_fLifeMax);
}

TEST_F(PlantFlower, SoundCodesAndTheDeathReport) {
  TEnemyBossPlant* b = plantBoss();
  placeBoss(b, at(0, 0, -50));
  b->child_flower_l[0].part = flowerL(b);
  b->child_flower_s[0].part = flowerS(b);
  for (VRBEnemyBase* p : {b->child_flower_l[0].part, b->child_flower_s[0].part}) {
    for (int item = 0; item < 10; ++item) {
      const int want = item == 3 ? 0x0413180A : (item >= 5 && item <= 7 ? 0x00FF4806 : -1);
      EXPECT_EQ(p->getSoundCodeFunc(static_cast<VRBEnemySoundModule::ITEM_SE>(item)), want) << item;
    }
    p->beginDeathFunc();
  }
  EXPECT_EQ(b->child_flower_l[0].part, nullptr);
  EXPECT_EQ(b->child_flower_s[0].part, nullptr);
}

}  // namespace plant_flower_test
