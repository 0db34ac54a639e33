// The butterfly boss's option commands, the sights of its loops, its
// reactions to sight hits and the cutter hit of its dives, on the fixture
// body (BtflyFixture.h).
#include "game/enemy/boss/tests/BtflyFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Player.h"
#include "game/screens/GameParam.h"

namespace enemytest {

namespace btfly_sights_test {
namespace {

using ov::_sSerial::_sVector3d;

// Each test puts the boss straight into a phase with a chosen timer, rides it forward frame by
// frame, and reads back its sights, animation, cues and the players' life. The boss must be made
// before its phase and timer are set, since making it starts the opening hover. Players and level
// are set before the boss enters a loop, because the loop picks its sights from them some frames
// in. The level, the window size and the players' life are globals, so they are put back after
// use.
class BtflySights : public BtflyBody {
 protected:
  void TearDown() override {
    g_GameParam.m_fDynamicLevel = 0;
    BtflyBody::TearDown();
  }
  // The players in play: both, or player 1 alone.
  void players(bool both) {
    two.status = both ? acpPlayer::STATUS_PLAY : 0;
    // The both-in-play state is worked out again after the status changes. Without this call the
    // rows would run with the previous row's answer.
    setIsBothPlayerInPlay();
  }
  // The boss made, then put into `phase` with `timer` frames left.
  TEnemyBossBtfly* in(int phase, int timer) {
    make();
    b->m_Modules.m_PhaseModule.setPhase(phase);
    b->phaseTimer = timer;
    return b;
  }
  VRBEnemySOModule& so() { return b->m_Modules.m_SOModule; }
};

TEST_F(BtflySights, OptionsActOnceAsTheAnimationPassesTheirFrame) {
  make();
  audiotest::RequestLogScope log;
  // An entry at frame 80 acts when the last update crossed it: 79.5 to 80.5 does, while 78.5 to
  // 79.5 stops short and 80.5 to 81.5 began beyond it. This is what keeps a command from repeating
  // on the following frame.
  struct Row {
    const char* name;
    s32 command;
    float from, to;  // the animation's frames of the last update
    const char* call;  // null: nothing requested
  } rows[] = {
      {"1: a cue", BTFLY_OPT_CUE, 79.5f, 80.5f, "vrbAudio_request_add_base"},
      {"2: a cue at the boss", BTFLY_OPT_CUE_AT_BOSS, 79.5f, 80.5f, "vrbAudio_request3d_add_base"},
      {"3: a stream", BTFLY_OPT_OMQ, 79.5f, 80.5f, "test_request_omq"},
      {"the frame not reached", BTFLY_OPT_CUE, 78.5f, 79.5f, nullptr},
      {"the frame already passed", BTFLY_OPT_CUE_AT_BOSS, 80.5f, 81.5f, nullptr},
      {"an unknown command", 9, 79.5f, 80.5f, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    vrbRequestLog_clear();
    so().m_previous.frame = r.from;
    so().m_current.frame = r.to;
    // The one argument is read by command: a stream number for the stream row, a cue id for the
    // others.
    const SAnimOptionData entry = {80.0f, r.command, {r.command == BTFLY_OPT_OMQ ? 10 : 0x70550c}};
    b->ebProcessAnimOptionDataFunc(&entry);
    if (r.call == nullptr) {
      EXPECT_TRUE(log.all().empty());
      continue;
    }
    ASSERT_EQ(log.all().size(), 1u);
    const vrbRequestLogEntry& e = log.all()[0];
    EXPECT_STREQ(e.call, r.call);
    if (r.command == BTFLY_OPT_OMQ) {
      EXPECT_EQ(e.file, vrbSoundGetOMQFileName(10));
    } else {
      EXPECT_EQ(e.id, 0x70550cu);
      EXPECT_EQ(e.positional, r.command == BTFLY_OPT_CUE_AT_BOSS);
      if (e.positional) {
        EXPECT_EQ(e.position, b->m_Modules.m_MoveModule.m_vPos);
      }
    }
  }
}

TEST_F(BtflySights, TheSetAndTheHeadsLifeByPlayersAndLevel) {
  // A set's index is twice the number in its name, plus one for b: left1a is 2, right1b is 3 and
  // the level 3 b set is 7.
  struct Row {
    const char* name;
    bool both;
    float level, extra;
    int phase, count;
    const BtflySightSet* set;
    float headLife, headMax;
  } rows[] = {
      {"one player, level 0, the opening loop: left1a", false, 0, 0, 12, 0, &Sight_BossBtfly_L[2], 360, 360},
      {"one player, level 0, the first alternating loop: right1b", false, 0, 0, 18, 1, &Sight_BossBtfly_R[3], 360,
       360},
      {"two players, level 4: the level 3 b sets", true, 4, 0, 14, 0, &Sight_BossBtfly_R[7], 540, 540},
      {"the module's extra sight life", false, 0, 25, 12, 0, &Sight_BossBtfly_L[2], 385, 360},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    players(r.both);
    g_GameParam.m_fDynamicLevel = r.level;
    in(r.phase, TEnemyBossBtfly::s_iFlyAttackTime);
    b->flyAttackCount = r.count;
    sights().m_fExtraSightLife = r.extra;
    // 40 frames into the loop, on the frame its timer reaches 380.
    ride(39);
    EXPECT_FALSE(sights().isValid());
    ride(1);
    EXPECT_EQ(b->phaseTimer, TEnemyBossBtfly::s_iFlyAttackSightTime);
    ASSERT_TRUE(sights().isValid());
    ASSERT_EQ(sights().getNumber(), r.set->count);
    // Rows are compared by address, so a different set holding equal values would still fail.
    for (int i = 0; i < r.set->count; ++i) EXPECT_EQ(sights().m_pJoint[i].row, &r.set->rows[i]) << i;
    EXPECT_EQ(sights().getTimeUpCount(), 380) << "they time out as the loop ends";
    // The head is the last sight of its set. Extra life raises its current and shown life but not
    // its maximum: 360 + 25 gives 385 of 360.
    const VRBSightBase::SSight* head = sights().getSight(r.set->count - 1);
    EXPECT_EQ(head->life, r.headLife);
    EXPECT_EQ(head->lifeMax, r.headMax);
    EXPECT_EQ(head->lifeShown, r.headLife);
    EXPECT_EQ(sights().getSight(0)->life, 30.0f + r.extra) << "a wing sight keeps its type's life";
    killAll();
  }
  EXPECT_EQ(said("cannot find node"), 0);
}

TEST_F(BtflySights, HitsInALoopReactAndTheLastEndsIt) {
  struct Row {
    int phase;
    int reaction, next;
  } rows[] = {{12, BTFLY_SEQ_DAMAGE01_R, 20}, {14, BTFLY_SEQ_DAMAGE01_L, 21}, {18, BTFLY_SEQ_DAMAGE01_L, 21}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.phase);
    in(r.phase, TEnemyBossBtfly::s_iFlyAttackTime);
    // Entering the loop directly skips the wind-up, which normally turns steering off. It is
    // cleared here so that the last hit can be seen turning it on.
    b->steerToTarget = false;
    // The timer is now 420 - 45 = 375, just past the 380 at which the sights appear.
    ride(45);
    so().setSequenceForce(BTFLY_SEQ_WING02, -1, 0);
    ride(1);
    ASSERT_TRUE(sights().isValid());
    const int n = sights().getNumber();
    // One sight of several: the reaction over the flap, which resumes.
    sights().getSight(0)->on = false;
    b->hitSightFunc();
    EXPECT_EQ(so().getCurrentSequence(), r.reaction);
    ASSERT_EQ(so().m_stack.size(), 1u);
    ride(10);
    sights().getSight(1)->on = false;
    b->hitSightFunc();
    EXPECT_EQ(so().getCurrentSequence(), r.reaction) << "restarted";
    EXPECT_EQ(so().m_stack.size(), 1u) << "not pushed again";
    ride(kBtflyMotionFrames[4] + 2);
    EXPECT_EQ(so().getCurrentSequence(), BTFLY_SEQ_WING02) << "the flap resumes";
    EXPECT_EQ(b->phase(), r.phase);
    // The last one: the boss drops out of the loop, no dive.
    for (int i = 0; i < n; ++i) sights().getSight(i)->on = false;
    // Shown blurs and a low speed are set up first, so the checks below prove that the last hit
    // resets both.
    for (EffectBlur& blur : b->cutterBlur) blur.dispON();
    b->maxSpeed = 1;
    b->hitSightFunc();
    EXPECT_EQ(so().getCurrentSequence(), BTFLY_SEQ_DAMAGE02);
    EXPECT_EQ(b->phaseTimer, 180);
    EXPECT_TRUE(b->steerToTarget);
    EXPECT_FLOAT_EQ(b->maxSpeed, 5.5555553f);
    for (const EffectBlur& blur : b->cutterBlur) EXPECT_FALSE(blur.m_bShown);
    ride(1);
    // Phases 12, 14 and 18 would otherwise run out into the dives 13, 15 and 19.
    EXPECT_EQ(b->phase(), r.next);
    killAll();
  }
  // Outside the loops a hit changes nothing.
  in(2, 100);
  const int sequence = so().getCurrentSequence();
  b->hitSightFunc();
  EXPECT_EQ(so().getCurrentSequence(), sequence);
  EXPECT_EQ(b->phaseTimer, 100);
}

TEST_F(BtflySights, TheCuttersPointAndAngleByDive) {
  // The expected points hold for a 640 by 480 window. Each lies 100 pixels from the centre (320,
  // 240) on both axes, so phase 13 gives (220, 340). The angles are radians: 110, 250 and 290
  // degrees.
  const u32 w = ov::_sSystem::ulWindowSizeX, h = ov::_sSystem::ulWindowSizeY;
  ov::_sSystem::ulWindowSizeX = 640;
  ov::_sSystem::ulWindowSizeY = 480;
  struct Row {
    int phase;
    _sVector3d point;
    float angle;
  } rows[] = {{13, {220, 340, 0}, 1.9198622f}, {15, {420, 340, 0}, 4.363323f}, {19, {420, 140, 0}, 5.061455f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.phase);
    const TEnemyBossBtfly::CutterHit cut = TEnemyBossBtfly::cutterHitOf(r.phase);
    EXPECT_EQ(cut.point, r.point);
    EXPECT_EQ(cut.angle, r.angle);
  }
  ov::_sSystem::ulWindowSizeX = w;
  ov::_sSystem::ulWindowSizeY = h;
}

TEST_F(BtflySights, TheCutterHitsThePlayersFiftyFramesIntoADive) {
  in(15, TEnemyBossBtfly::s_iFlyAttackCutterTime);
  EXPECT_EQ(b->m_Modules.m_AttackModule.m_fAttackDamage, 37.0f) << "the kind's attack damage";
  manager().m_iDamageWindow = TEnemyManager::kImmunityFrames;
  // Both players can be hit, yet the life they share must drop by 37 once, not by 74.
  one.sightOn = two.sightOn = 1;  // in play: the players take hits
  const float shared = acpPlayer::s_fLife;
  acpPlayer::s_fLife = 1000.0f;
  // The camera interest is raised first, so the 0 read after the hit shows that the dive dropped
  // it.
  b->m_Modules.m_CameraModule.resetPriority();
  audiotest::RequestLogScope log;
  // After 49 frames the timer is at 131, one frame before the hit at 180 - 50 = 130.
  ride(49);
  EXPECT_EQ(acpPlayer::s_fLife, 1000.0f);
  ride(1);
  EXPECT_EQ(b->phaseTimer, 130);
  EXPECT_NEAR(acpPlayer::s_fLife, 1000.0f - 37.0f, 1e-3f);
  std::vector<u32> cues;
  for (const vrbRequestLogEntry& e : log.of("vrbAudio_request3d_add_base")) cues.push_back(e.id);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), 0x46f1f03u), 1);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), 0x9553b00u), 1);
  EXPECT_EQ(b->m_Modules.m_CameraModule.m_iPriority, 0);
  EXPECT_FALSE(b->m_Modules.m_AttackModule.isAttack()) << "the attack ended";
  ride(50);
  EXPECT_NEAR(acpPlayer::s_fLife, 1000.0f - 37.0f, 1e-3f) << "one hit a dive";
  acpPlayer::s_fLife = shared;
}

}  // namespace
}  // namespace btfly_sights_test

}  // namespace enemytest
