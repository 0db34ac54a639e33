// A boss's weak-point sights on the test boss, shot by real gun queries
// through the live collision manager: appearance, the hit test (one sight a
// frame, the lower index first), effects, breaks with air, seat, score and
// cues, time-up and the end of a set, colours and reticles, the kidnap
// scaling and the sight time; the body shot's sight step before the hit
// reaction.
#include "game/enemy/tests/LayoutLookups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/enemy/tests/BossFixture.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {

namespace boss_sight_test {
namespace {

using ov::_sSerial::_sColor8;

constexpr float kChest = 1.5f;   // in the chest's circle only
constexpr float kBoth = 1.25f;   // in the chest's and the pelvis's circles
constexpr float kPelvis = 0.9f;  // in the pelvis's circle only
constexpr float kRoot = 0.0f;    // in the root's circle only
constexpr float kBody = 4.0f;    // on the chest box, off every sight

// A sphere's hit handed over in a frame step stays in the boss's
// shot-collision module until the boss's next frame and adds to a shot of
// that frame, so shots that must count alone come two frames apart.
class BossSight : public BossRig {
 protected:
  // A boss with the three sights up (all shown and linked) after `wait`
  // frames.
  TTestBoss* withSights(int timeUp = 600, int wait = 25) {
    TTestBoss* b = boss();
    frame();
    b->sights().initSight(3, kRows, timeUp);
    frames(wait);
    g_standInLog.clear();
    b->m_log.clear();
    return b;
  }
  static std::vector<u32> cues(const audiotest::RequestLogScope& log) {
    std::vector<u32> out;
    for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) out.push_back(e.id);
    return out;
  }
  static int count(const std::vector<std::string>& log, const std::string& what) {
    int n = 0;
    for (const std::string& s : log) n += s == what ? 1 : 0;
    return n;
  }
  static bool shown(const VRBSightBase::SSight& s) {
    return s.reticleSlot >= 0 && g_pFenwirth->m_slot[s.reticleSlot].bVisible;
  }
};

TEST_F(BossSight, SightsAppearTwelveFramesApartWithABeepEach) {
  TTestBoss* b = boss();
  frame();
  b->sights().initSight(3, kRows, 600);
  EXPECT_TRUE(b->sights().isValid());
  EXPECT_EQ(b->sights().getValidNumber(), 3);
  audiotest::RequestLogScope log;
  std::vector<int> beepFrames;
  for (int k = 1; k <= 36; ++k) {
    const size_t before = cues(log).size();
    frame();
    for (size_t i = before; i < cues(log).size(); ++i) {
      EXPECT_EQ(cues(log)[i], VRBEnemySightModule::kSoundBeep);
      beepFrames.push_back(k);
    }
    int visible = 0;
    for (int i = 0; i < 3; ++i) visible += shown(*b->sights().getSight(i)) ? 1 : 0;
    EXPECT_EQ(visible, k < 12 ? 1 : k < 24 ? 2 : 3) << k;
  }
  // One appearance beep each (counters 0, 12, 24), and the countdown's
  // beep 576 frames before time-up.
  EXPECT_EQ(beepFrames, (std::vector<int>{1, 13, 25, 25}));
  const VRBEnemySightModule::SSight& s = *b->sights().getSight(0);
  EXPECT_EQ(s.life, 30.0f);
  EXPECT_EQ(b->sights().getSight(1)->type, 2);
  EXPECT_EQ(b->sights().getSight(1)->life, 120.0f);
  EXPECT_EQ(b->sights().getSight(2)->life, 15.0f);
  // The offset in the joint's axes.
  const ov::_sSerial::_sMatrix34& j = *b->sights().m_pJoint[0].joint;
  EXPECT_FLOAT_EQ(s.pos.x, j.m[0][3] + j.m[0][1] * 1.5f + j.m[0][2]);
  EXPECT_FLOAT_EQ(s.pos.y, j.m[1][3] + j.m[1][1] * 1.5f + j.m[1][2]);
  EXPECT_FLOAT_EQ(s.pos.z, j.m[2][3] + j.m[2][1] * 1.5f + j.m[2][2]);
  EXPECT_EQ(b->sights().m_pJoint[0].matrix.m[1][3], s.pos.y) << "the sphere's matrix";
}

TEST_F(BossSight, OneSightADamagedFrameTheLowerIndexFirst) {
  TTestBoss* b = withSights();
  VRBEnemySightModule& sights = b->sights();
  EXPECT_NE(shoot(kBoth, 10), 0);
  EXPECT_NE(shoot(kBoth, 10), 0);
  frame();  // the spheres' hits of the same frame change nothing either
  EXPECT_EQ(sights.getSight(0)->life, 20.0f);
  EXPECT_EQ(sights.getSight(1)->life, 120.0f);
  EXPECT_EQ(sights.getHitSightID(), 0);
  EXPECT_EQ(count(b->m_log, "hitSightFunc"), 1);
  EXPECT_TRUE(sights.isLastDamageInSight());
  frame();  // the spheres' power handed over stays in the boss's module for a frame
  EXPECT_NE(shoot(kPelvis, 10), 0);
  frame();
  EXPECT_EQ(sights.getSight(1)->life, 110.0f);
  EXPECT_EQ(sights.getHitSightData(), sights.getSight(1));
  EXPECT_EQ(sights.getHitEnemySightData()->row, &kRows[1]);
  frame();
  EXPECT_FALSE(sights.isLastDamageInSight());
}

TEST_F(BossSight, StepEffectsEveryThirtyPoints) {
  struct Row {
    const char* what;
    float y;
    float first, second;
    float lifeAfter;
    int effectsFirst, effectsSecond;
  };
  const Row rows[] = {
      {"normal 30 -> 20 -> 15", kChest, 10, 5, 15, 1, 0},
      {"large 120 -> 100 -> 95", kPelvis, 20, 5, 95, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TTestBoss* b = withSights();
    const int before = slotsOnTrunk(20);
    EXPECT_NE(shoot(r.y, r.first), 0);
    EXPECT_EQ(slotsOnTrunk(20) - before, r.effectsFirst);
    frames(2);
    EXPECT_NE(shoot(r.y, r.second), 0);
    EXPECT_EQ(slotsOnTrunk(20) - before, r.effectsFirst + r.effectsSecond);
    frame();
    const VRBEnemySightModule::SSight& s = *b->sights().getHitSightData();
    EXPECT_EQ(s.life, r.lifeAfter);
    // The effect slot: placed by value at the reticle, in its colour and
    // scale, not kept.
    for (const vrbFenwirth::SSlot& slot : g_pFenwirth->m_slot) {
      if (slot.iState != vrbFenwirth::STATE_RUNNING || slot.iTrunkNo != 20) continue;
      EXPECT_EQ(slot.eMoveType, vrbFenwirth::MOVE_EULER);
      EXPECT_FALSE(slot.bKeep);
      EXPECT_GT(slot.fScale, 0.0f);
      EXPECT_EQ(slot.color[3], 229);
    }
    b->end();
    frame();
  }
}

TEST_F(BossSight, BreaksBlowAirReportScoreAndSound) {
  TTestBoss* b = withSights();
  VRBEnemySightModule& sights = b->sights();
  sights.setSightScore(50);
  sights.setSightScoreEach(70, 2);
  sights.setSightScoreEach(90, 3);  // no such sight
  audiotest::RequestLogScope log;
  const s32 oneBefore = one.score, twoBefore = two.score;

  // The normal sight broken by player 1.
  EXPECT_NE(shoot(kChest, 30, 0), 0);
  EXPECT_EQ(b->m_iHitBits, 0x0A);
  EXPECT_EQ(b->m_iSetHitBits, 0x0A) << "the sight step comes before the hit reaction";
  EXPECT_EQ(g_pAirManager->m_iType, 12);
  EXPECT_EQ(g_pAirManager->m_channel[0].time, 10);
  EXPECT_EQ(cues(log), (std::vector<u32>{VRBEnemySightModule::kSoundBreakNormal}));
  EXPECT_EQ(slotsOnTrunk(19), 1);
  EXPECT_FALSE(sights.getSight(0)->on);
  EXPECT_FALSE(sights.getHitEnemySightData()->sphere.m_bLinkEnable);
  EXPECT_EQ(sights.liveNum, 2);
  EXPECT_EQ(one.score, oneBefore + 50) << "the sight's score for its breaker";
  EXPECT_EQ(two.score, twoBefore);
  EXPECT_EQ(one.combo, 1);
  EXPECT_EQ(two.combo, 0);
  frame();

  // The small one by player 2, with the user word that lets the hit cue
  // follow: no break cue for a small sight.
  vrbRequestLog_clear();
  EXPECT_NE(shoot(kRoot, 20, 1, VRBEnemySightModule::kUserWordHitCue), 0);
  EXPECT_EQ(g_pAirManager->m_iType, 13);
  EXPECT_EQ(g_pAirManager->m_channel[1].time, 10);
  EXPECT_EQ(cues(log), (std::vector<u32>{VRBEnemySightModule::kSoundHit[1]}));
  EXPECT_EQ(two.score, twoBefore + 70);
  EXPECT_EQ(one.score, oneBefore + 50);
  EXPECT_EQ(two.combo, 1);
  frame();

  // The last, large one: all bits, the long blast and the seat swing.
  vrbRequestLog_clear();
  EXPECT_NE(shoot(kPelvis, 120, 0), 0);
  EXPECT_EQ(b->m_iHitBits, 0x1E);
  EXPECT_EQ(g_pAirManager->m_iType, 12);
  EXPECT_EQ(g_pAirManager->m_channel[0].time, 30);
  EXPECT_EQ(g_pSeatManager->m_iVibState, vrbSeatManager::VIB_2);
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, 120);
  EXPECT_EQ(cues(log), (std::vector<u32>{VRBEnemySightModule::kSoundBreakLarge}));
  EXPECT_EQ(sights.liveNum, 0);
  EXPECT_EQ(count(b->m_log, "hitSightFunc"), 3);
}

TEST_F(BossSight, HitCuesByPlayerAndNoneOffTheSights) {
  TTestBoss* b = withSights();
  audiotest::RequestLogScope log;
  EXPECT_NE(shoot(kPelvis, 5, 0), 0);
  frames(2);
  EXPECT_NE(shoot(kPelvis, 5, 1), 0);
  frames(2);
  EXPECT_EQ(cues(log), (std::vector<u32>{VRBEnemySightModule::kSoundHit[0], VRBEnemySightModule::kSoundHit[1]}));
  // A body shot off every sight: no sight, no bits, the plain hit effect
  // (the butterfly boss's own, near or far).
  LayoutLookups lookups;
  vrbRequestLog_clear();
  const int combo = one.combo;
  EXPECT_NE(shoot(kBody, 5, 0), 0);
  EXPECT_TRUE(cues(log).empty());
  EXPECT_EQ(b->m_iSetHitBits, 0);
  EXPECT_EQ(lookups.count("mn_hit_butterfly01.fnr") + lookups.count("mn_hit_butterflyn01.fnr"), 1u);
  EXPECT_EQ(lookups.count("ny_hit_bigspider02.fnr"), 0u) << "no sight effect";
  EXPECT_EQ(one.combo, combo);
  EXPECT_EQ(b->sights().getSight(1)->life, 110.0f);
}

TEST_F(BossSight, AShotThroughASphereAloneReachesTheSightInTheFrameStep) {
  TTestBoss* b = withSights();
  b->m_Collision.m_bLinkEnable = false;
  frame();  // the body leaves the grid
  const float life = b->life();
  LayoutLookups lookups;
  shoot(kChest, 10, 0);
  EXPECT_EQ(b->sights().getSight(0)->life, 30.0f) << "nothing yet";
  frame();
  EXPECT_EQ(b->sights().getSight(0)->life, 20.0f);
  EXPECT_EQ(b->m_iSetHitBits, 0x02);
  EXPECT_EQ(lookups.count("ny_hit_bigspider02.fnr"), 1u) << "the sight's hit effect";
  EXPECT_FALSE(b->sights().getHitEnemySightData()->sphere.m_bHit);
  frame();
  EXPECT_EQ(b->life(), life - 10) << "the sphere's power becomes the boss's damage";
}

// A shot that crosses a sight's sphere and goes on into the body is one
// shot: the boss loses its power once and one sight takes it once, with one
// hit reaction (the sight's), whether the body's hit lies in the sight's
// circle or beside it (then the point where the shot crossed the sphere
// counts).
TEST_F(BossSight, AShotThroughASphereIntoTheBodyCountsOnce) {
  struct Row {
    const char* what;
    float fromX;  // the shot starts this far beside the sight, level with it
  };
  const Row rows[] = {
      {"straight, the body's hit in the circle", 0.0f},
      {"slanted, the body's hit beside the circle", 40.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TTestBoss* b = withSights();
    VRBEnemySightModule& sights = b->sights();
    const ov::_sSerial::_sVector3d c = sights.getSight(0)->pos;
    const float life = b->life();
    // From beside the camera through the chest sight's centre, on through
    // the chest box at z = -50.
    const ov::_sSerial::_sVector3d from = {c.x + r.fromX, c.y, 0};
    const ov::_sSerial::_sVector3d to = {from.x + (c.x - from.x) * 100 / -c.z, c.y, -100};
    VRBCollisionCheckModule shot;
    shot.m_iFlags = VRBCollisionCheckModule::FLAG_REPORT | VRBCollisionCheckModule::FLAG_PLAYER1;
    shot.m_fPower = 10;
    shot.m_iShotID = 5000;
    EXPECT_NE(shot.getCollisionL(to, from), 0);
    EXPECT_TRUE(b->m_Collision.m_bHit) << "the shot went on into the body";
    EXPECT_EQ(sights.getSight(0)->life, 20.0f);
    EXPECT_EQ(b->m_iSetHitBits, 0x02) << "the sight's hit reaction";
    frames(3);
    EXPECT_EQ(sights.getSight(0)->life, 20.0f);
    EXPECT_EQ(sights.getSight(1)->life, 120.0f);
    EXPECT_EQ(count(b->m_log, "hitSightFunc"), 1);
    EXPECT_EQ(count(b->m_log, "setHitFunc"), 1);
    EXPECT_EQ(b->life(), life - 10) << "the boss takes the shot's power once";
    b->end();
    frame();
  }
}

TEST_F(BossSight, TimeUpCallsItsHookOnceAndEndsTheSightsNextFrame) {
  TTestBoss* b = withSights(30, 0);
  frames(30);
  EXPECT_EQ(count(b->m_log, "beginSightTimeUpFunc"), 0);
  EXPECT_EQ(b->sights().getCounterToTimeUp(), 0);
  frame();
  EXPECT_EQ(count(b->m_log, "beginSightTimeUpFunc"), 1);
  EXPECT_EQ(b->sights().getNumber(), 3);
  EXPECT_NE(shoot(kChest, 10), 0);
  EXPECT_EQ(b->sights().getSight(0)->life, 30.0f) << "hits after time-up are ignored";
  const int slots = runningSlots();
  frame();
  EXPECT_EQ(b->sights().getNumber(), 0);
  EXPECT_FALSE(b->sights().isValid());
  EXPECT_EQ(runningSlots(), slots - 6);
  EXPECT_EQ(count(b->m_log, "beginSightTimeUpFunc"), 1);
  frames(3);
  EXPECT_EQ(b->sights().getNoSightCounter(), 3);
}

TEST_F(BossSight, AllBrokenEndsThemTwentyOneFramesLater) {
  TTestBoss* b = withSights();
  // Each just enough: the boss itself must live on.
  for (const auto& [y, power] : {std::pair{kChest, 30.0f}, std::pair{kPelvis, 120.0f}, std::pair{kRoot, 15.0f}}) {
    shoot(y, power);
    frame();
  }
  EXPECT_EQ(b->sights().liveNum, 0);
  frames(20);
  EXPECT_EQ(b->sights().getNumber(), 3);
  frame();
  EXPECT_EQ(b->sights().getNumber(), 0);
  EXPECT_EQ(count(b->m_log, "beginSightTimeUpFunc"), 0);
}

TEST_F(BossSight, TheBossDyingEndsTheSights) {
  TTestBoss* b = withSights();
  b->life() = 0;
  frame();
  EXPECT_EQ(b->sights().getNumber(), 0);
}

TEST_F(BossSight, CountdownBeepsByTheFramesLeft) {
  TTestBoss* b = withSights(300, 0);
  audiotest::RequestLogScope log;
  std::vector<int> beepLeft;
  for (int k = 0; k < 300; ++k) {
    const int left = b->sights().getCounterToTimeUp();
    const size_t before = cues(log).size();
    frame();
    const bool appear = k % 12 == 0 && k / 12 < 3;
    if (cues(log).size() - before > (appear ? 1u : 0u)) beepLeft.push_back(left);
  }
  struct Row {
    int left;
    bool beep;
  };
  for (const Row& r : {Row{4, true}, Row{6, false}, Row{56, true}, Row{64, true}, Row{68, false}, Row{112, true},
                       Row{128, true}, Row{136, false}, Row{176, true}, Row{184, false}, Row{192, true},
                       Row{208, false}, Row{224, true}}) {
    const bool got = std::find(beepLeft.begin(), beepLeft.end(), r.left) != beepLeft.end();
    EXPECT_EQ(got, r.beep) << r.left;
  }
}

TEST_F(BossSight, ColoursRunOutAndBlinkTheLastNinetyFrames) {
  TTestBoss* b = withSights(290, 0);
  struct Row {
    const char* what;
    int counter;  // after the frame
    _sColor8 want;
  };
  const Row rows[] = {
      {"start", 0, _sColor8(0, 127, 255, 229)},
      {"half way", 100, _sColor8(0, 255, 127, 229)},
      {"three quarters", 150, _sColor8(127, 216, 89, 229)},
      {"red blink", 200, _sColor8(255, 0, 0, 255)},
      {"yellow blink", 203, _sColor8(255, 255, 0, 255)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    b->sights().setCounter(r.counter - 1);
    frame();
    const _sColor8 c = b->sights().getSight(0)->color;
    EXPECT_EQ(c.r, r.want.r);
    EXPECT_EQ(c.g, r.want.g);
    EXPECT_EQ(c.b, r.want.b);
    EXPECT_EQ(c.a, r.want.a);
  }
}

TEST_F(BossSight, TheReticleShrinksFromTenTimesToOnce) {
  TTestBoss* b = withSights(600, 0);
  const VRBEnemySightModule::SSight& s = *b->sights().getSight(0);
  const auto factor = [&s] { return s.reticleScale * 88.32f / s.screenRadius; };
  b->sights().setCounter(-1);
  frame();
  EXPECT_NEAR(factor(), 10.0f, 1e-3);
  frames(5);
  EXPECT_NEAR(factor(), 5.5f, 1e-3);
  frames(5);
  EXPECT_NEAR(factor(), 1.0f, 1e-3);
  frames(5);
  EXPECT_NEAR(factor(), 1.0f, 1e-3);
  // The last five frames before time-up shrink it away.
  b->sights().setCounterToTimeUp(5);
  frame();
  EXPECT_NEAR(factor(), 0.8f, 1e-3);
}

TEST_F(BossSight, AHeldPlayerShrinksTheSightsAndPressesGrowThem) {
  TTestBoss* b = withSights();
  VRBEnemySightModule& sights = b->sights();
  const VRBEnemySightModule::SSight& s = *sights.getSight(0);
  frame();
  EXPECT_EQ(s.radius, s.baseRadius) << "nobody held";
  two.kidnapped = 1;
  frame();
  EXPECT_FLOAT_EQ(s.radius, s.baseRadius * 0.3f);
  EXPECT_FLOAT_EQ(sights.m_pJoint[0].sphere.m_Sphere.m_fRadius, s.radius);
  sights.scaleStep = 30;
  frame();
  EXPECT_FLOAT_EQ(s.radius, s.baseRadius * 2.0f);
  sights.scaleStep = 3;
  frame();
  EXPECT_FLOAT_EQ(s.radius, s.baseRadius * (0.8f + 0.1f * static_cast<float>(sights.scaleStep)));

  // A step goes every 10 x (events ended in the phase + 1) frames.
  for (int i = 0; i < 2; ++i) {
    b->phases().beginEvent(i);
    b->phases().endEvent();
  }
  sights.scaleStep = 5;
  std::vector<int> removedAt;
  for (int i = 0; i < 100; ++i) {
    const int steps = sights.scaleStep;
    const int counter = sights.getCounter();
    frame();
    if (sights.scaleStep < steps) removedAt.push_back(counter);
  }
  EXPECT_GE(removedAt.size(), 3u);
  for (int c : removedAt) EXPECT_EQ(c % 30, 0) << c;
  two.kidnapped = 0;
}

TEST_F(BossSight, SightTimeFollowsTheGameRateUpTo720) {
  // The rate: the setting's base x the play mode's factor at the level
  // index (level - saver x the setting's reduction + 4).
  struct Row {
    int frames;
    paramtest::Difficulty state;
    float rate;
    int want;
  };
  const Row rows[] = {
      {600, paramtest::kSightLongest, 2.6f, 720},  // 1.04 x 2.5, capped
      {300, {0, -4.0f, 0.0f, true}, 2.0f, 600},
      {100, paramtest::kSightPlain, 1.0f, 100},
      {401, {0, 4.0f, 0.0f, true}, 0.9f, 360},
      {100, {4, 4.0f, 0.0f, false}, 1.248f, 124},  // 0.96 x 1.3
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.frames);
    paramtest::putDifficulty(r.state);
    EXPECT_FLOAT_EQ(g_GameParam.getBossSightTimeRate(), r.rate);
    EXPECT_EQ(VRBEnemySightModule::getAdjustSightTime(r.frames), r.want);
  }
}

TEST_F(BossSight, ANewSetEndsTheOldOneFirst) {
  TTestBoss* b = withSights();
  const int slots = runningSlots();
  b->sights().initSight(2, kRows, 100);
  EXPECT_EQ(runningSlots(), slots - 2);
  EXPECT_EQ(b->sights().getNumber(), 2);
  EXPECT_EQ(b->sights().getCounter(), 0);
  EXPECT_EQ(said("sight type=0"), 0);
}

TEST_F(BossSight, AJointTheModelLacksIsSaidAndItsSphereStaysOut) {
  TTestBoss* b = boss();
  frame();
  static const VRBEnemySightModule::SSightData rows[] = {{"j_none", {0, 0, 0}, 0.4f, 0, 3, 1}};
  b->sights().initSight(1, rows, 100);
  EXPECT_EQ(said("cannot find node[j_none]"), 1);
  frames(3);
  EXPECT_FALSE(b->sights().m_pJoint[0].sphere.m_bLinkEnable);
  EXPECT_EQ(b->sights().getNumber(), 1);
}

}  // namespace

}  // namespace boss_sight_test
}  // namespace enemytest
