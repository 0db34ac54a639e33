// The butterfly boss's phase flow on the swarm rig, the boss driven by hand
// (no model; its phase module stepped once a frame, the flight not run):
// the course of the phases with their lengths and the swarm's attacks, the
// ends of attacks by life, the finale's swarm attack, the swing's release
// and a phase held by an event.
#include "game/enemy/boss/tests/SwarmFixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/stage/EventModule.h"

namespace enemytest {

namespace btfly_phase_test {
namespace {

class Phases : public SwarmRig {
 protected:
  TEnemyBossBtfly* boss(int phase, int timer) {
    makeBoss();
    b->m_Modules.m_LifeModule.m_fLifeMax = b->m_Modules.m_LifeModule.m_fLife = 1100;
    b->m_Modules.m_CameraModule.m_iDefaultPriority = 3;
    b->m_Modules.m_CameraModule.setPriority(0);
    b->m_Modules.m_PhaseModule.setPhase(phase);
    b->phaseTimer = timer;
    return b;
  }
  // One frame of the phase machine; the phase afterwards.
  int step() {
    b->m_Modules.m_PhaseModule.calc();
    return b->phase();
  }
  struct Stay {
    int phase, frames;
  };
  // The phases entered and how long each lasted, up to `frames` frames.
  std::vector<Stay> walk(int frames) {
    std::vector<Stay> out{{b->phase(), 0}};
    for (int i = 0; i < frames; ++i) {
      ++out.back().frames;
      const int ph = step();
      if (ph != out.back().phase) out.push_back({ph, 0});
    }
    return out;
  }
};

TEST_F(Phases, TheCourseOfAFight) {
  boss(0, 500);
  std::vector<int> patterns;
  int homeFrame = -1;
  std::vector<Stay> stays = {{0, 0}};
  for (int f = 1; f <= 6000 && stays.size() < 20; ++f) {
    ++stays.back().frames;
    const int ph = step();
    if (homeFrame < 0 && b->m_Modules.m_CameraModule.m_iPriority == 3) homeFrame = f;
    if (ph != stays.back().phase) {
      stays.push_back({ph, 0});
      if (ph == 9) patterns.push_back(mgr().attackPattern);
    }
  }
  // phase: frames
  const std::vector<std::pair<int, int>> expect = {
      {0, 500}, {3, 60}, {8, 840}, {6, 90}, {12, 420}, {13, 180}, {2, 120}, {5, 60}, {9, 840}, {7, 90},
      {18, 420}, {19, 180}, {2, 120}, {5, 60}, {9, 840}, {7, 90}, {14, 420}, {15, 180}, {2, 120}};
  ASSERT_GE(stays.size(), expect.size());
  for (size_t i = 0; i < expect.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stays[i].phase, expect[i].first);
    EXPECT_EQ(stays[i].frames, expect[i].second);
  }
  EXPECT_EQ(homeFrame, 410) << "camera interest on at timer 90 of phase 0";
  EXPECT_EQ(patterns, (std::vector<int>{0, 1}));
  EXPECT_EQ(b->flyAttackCount, 2);
}

// The frame events of the calls and wind-ups, by the frame of the phase
// (its timer counting down from its length), and the swarm's attack each
// call starts on leaving.
TEST_F(Phases, TheCallsAndWindUpsEventsByFrame) {
  struct Row {
    int phase, length;
    int count;          // flyAttackCount as the phase runs
    u32 cueAt30;        // a cue on the frame the timer reaches 30 (0: none)
    bool windUp;        // cues at 80 and 10, camera interest off at 40
    int type, frames, pattern;  // the swarm's attack started on leaving
    float offsetY;      // the camera interest's offset y afterwards
  } rows[] = {
      {3, 60, 0, 0x705506, false, BtflyMiniManager::ATTACK_AL, 540, 0, 0},
      {4, 60, 0, 0x705506, false, BtflyMiniManager::ATTACK_B, 780, 0, 0},
      {5, 60, 0, 0x705506, false, BtflyMiniManager::ATTACK_AR, 540, 0, -120},
      {5, 60, 1, 0x705506, false, BtflyMiniManager::ATTACK_AR, 540, 1, 80},
      {5, 60, 2, 0x705506, false, BtflyMiniManager::ATTACK_AR, 540, 2, 0},
      {6, 90, 0, 0, true, -1, 0, 0, 0},
      {7, 90, 1, 0, true, -1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.phase * 10 + r.count);
    boss(r.phase, r.length);
    b->flyAttackCount = r.count;
    b->m_Modules.m_CameraModule.resetPriority();
    audiotest::RequestLogScope log;
    std::vector<std::pair<int, u32>> cues;  // frame of the phase, cue
    int cameraOff = -1;
    for (int f = 1; f <= r.length; ++f) {
      vrbRequestLog_clear();
      step();
      for (const vrbRequestLogEntry& e : log.of("vrbAudio_request3d_add_base")) cues.push_back({f, e.id});
      if (cameraOff < 0 && b->m_Modules.m_CameraModule.m_iPriority == 0) cameraOff = f;
    }
    if (r.windUp) {
      const std::vector<std::pair<int, u32>> expect = {{10, 0x46f1f08u}, {80, 0x70550cu}};
      EXPECT_EQ(cues, expect);
      EXPECT_EQ(cameraOff, 50) << "timer 40";
      EXPECT_EQ(b->m_Modules.m_CameraModule.m_iPriority, 3) << "on again as the loop starts";
    } else {
      EXPECT_EQ(cues, (std::vector<std::pair<int, u32>>{{r.length - 30, r.cueAt30}}));
      EXPECT_EQ(mgr().attackType, r.type);
      EXPECT_EQ(mgr().attackFrames, r.frames);
      EXPECT_EQ(mgr().attackPattern, r.pattern);
      if (r.phase == 5) {
        EXPECT_EQ(b->m_Modules.m_CameraModule.m_vOffset.y, r.offsetY);
      }
    }
    killAll();
  }
}

TEST_F(Phases, TheFirstLoopsAndPatternsByCount) {
  boss(5, 1);
  // flyAttackCount 0 to 3 before phase 7 is left: patterns 0, 1, 2, 0 and
  // loops 18, 14, 18, 14.
  struct Row {
    int count, pattern, loop;
  } rows[] = {{0, 0, 18}, {1, 1, 14}, {2, 2, 18}, {3, 0, 14}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.count);
    b->m_Modules.m_PhaseModule.setPhase(5);
    b->flyAttackCount = r.count;
    b->phaseTimer = 1;
    EXPECT_EQ(step(), 9);
    EXPECT_EQ(mgr().attackType, BtflyMiniManager::ATTACK_AR);
    EXPECT_EQ(mgr().attackPattern, r.pattern);
    b->m_Modules.m_PhaseModule.setPhase(7);
    b->phaseTimer = 1;
    EXPECT_EQ(step(), r.loop);
    EXPECT_EQ(b->flyAttackCount, r.count + 1);
    EXPECT_FALSE(b->steerToTarget);
  }
}

TEST_F(Phases, EndsOfAttacksByLife) {
  struct Row {
    const char* name;
    int phase;
    float life;  // of 1100
    int next;
  } rows[] = {
      {"13 at 19 %", 13, 209, 2}, {"20 at 19 %", 20, 209, 2}, {"19 at 19 %", 19, 209, 1},
      {"19 at 21 %", 19, 231, 2}, {"15 at 19 %", 15, 209, 1}, {"21 at 19 %", 21, 209, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    boss(r.phase, 1);
    b->m_Modules.m_LifeModule.m_fLife = r.life;
    b->maxSpeed = 1;
    EXPECT_EQ(step(), r.next);
    EXPECT_EQ(b->phaseTimer, 120);
    EXPECT_TRUE(b->snapToTarget);
    EXPECT_TRUE(b->steerToTarget);
    EXPECT_FLOAT_EQ(b->maxSpeed, 5.5555553f);
    EXPECT_TRUE(mgr().syncToBoss);
    EXPECT_EQ(b->rotateMode, r.next == 1 ? 1 : 0);
    EXPECT_EQ(mgr().formationB, r.next == 1);
    killAll();
  }
}

TEST_F(Phases, TheFinaleSwarmAttackEndsWithTheSwarm) {
  // Still attacking: the whole 1080 frames.
  boss(4, 1);
  EXPECT_EQ(step(), 10);
  EXPECT_FALSE(mgr().refillUnlimited);
  EXPECT_EQ(mgr().attackType, BtflyMiniManager::ATTACK_B);
  mgr().attackingCount = 1;
  mgr().attackFrames = 100000;  // the swarm never ends its attack here
  std::vector<Stay> stays = walk(1100);
  ASSERT_GE(stays.size(), 2u);
  EXPECT_EQ(stays[0].frames, 1080);
  EXPECT_EQ(stays[1].phase, 22);
  EXPECT_EQ(mgr().attackState, BtflyMiniManager::STATE_RECALL);
  EXPECT_FALSE(b->steerToTarget);
  killAll();
  // The swarm done at once: the phase ends when its timer reaches 300.
  boss(10, 1080);
  mgr().attackState = BtflyMiniManager::STATE_IDLE;
  stays = walk(900);
  EXPECT_EQ(stays[0].frames, 780);
}

TEST_F(Phases, TheSwingReleasesTheStage) {
  boss(23, 315);
  b->eventModule = new VRBEventModule();
  int released = -1;
  for (int f = 1; f <= 315; ++f) {
    step();
    if (released < 0 && b->eventModule->reply == VRBEventModule::REPLY_RELEASE) released = f;
  }
  EXPECT_EQ(released, 115);
  EXPECT_EQ(b->phase(), 24);
  EXPECT_TRUE(b->snapToTarget);
  const int timer = b->phaseTimer;
  for (int f = 0; f < 100; ++f) EXPECT_EQ(step(), 24);
  EXPECT_EQ(b->phaseTimer, timer) << "phase 24 stays";
}

TEST_F(Phases, TheRidersSeatPoseOnLeaving) {
  struct Row {
    int phase, next, pose;
  };
  // -1: left as it was.
  for (const Row& row : {Row{0, 3, 2}, Row{1, 4, 2}, Row{2, 5, 1}, Row{22, 23, 1}, Row{23, 24, 3}, Row{3, 8, -1}}) {
    SCOPED_TRACE(row.phase);
    boss(row.phase, 1);
    vehicle->m_iSubMode = -1;
    EXPECT_EQ(step(), row.next);
    EXPECT_EQ(vehicle->m_iSubMode, row.pose);
    killAll();
  }
}

TEST_F(Phases, AnEventHoldsThePhase) {
  boss(2, 3);
  b->m_Modules.m_PhaseModule.beginEvent(1);
  for (int f = 0; f < 10; ++f) EXPECT_EQ(step(), 2);
  EXPECT_LE(b->phaseTimer, 0);
  b->m_Modules.m_PhaseModule.endEvent();
  EXPECT_EQ(step(), 5) << "asked again each frame";
}

}  // namespace
}  // namespace btfly_phase_test

}  // namespace enemytest
