// The mantis boss's sequence function: the frame-event rule over a looping
// sequence and a change of sequence, the attack-step cycle by phase (the
// attack requested or queued behind a damage, its follow-up, the steps and
// the hit frames, the close), the variants, the phase-1 jump chain, the
// kidnap slot by sequence, phase 4 without distance movement, and the
// seat rows the boss may and may not stop.
#include "game/enemy/tests/MantisFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {

namespace mantis_sequence_test {
namespace {

class MantisSequence : public MantisRig {
 protected:
  void SetUp() override {
    MantisRig::SetUp();
    areaAt({-50, 0, -50});
    m = mantis();
  }
  void TearDown() override {
    static_cast<ov::_sTask*>(m)->terminate();
    frame();
    MantisRig::TearDown();
  }
  // What plays after the current sequence, in order.
  std::vector<int> queue() const {
    std::vector<int> out;
    const auto& stack = m->so().m_stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) out.push_back(it->first);
    return out;
  }
  // One call as the frame makes it, sequence `seq` at frame `f` having come
  // from `prev` (-1: the sequence began this frame).
  void callAt(int seq, float prev, float f) {
    m->m_iSeqId = seq;
    m->m_fFramePrev = prev;
    m->m_fFrame = f;
    m->ebProcessSequenceFunc();
  }
  TEnemyBossMantis* m = nullptr;
};

TEST_F(MantisSequence, FrameZeroFiresOncePerSequenceAndLaterFramesOnEveryLoop) {
  m->m_iPhase = 7;  // no phase: the AI and the sequence function stand aside
  m->so().setSequenceForce(SEQ_WAIT01R, -1, 0);
  int zero = 0, twentyFive = 0;
  for (int f = 0; f < 2 * mantis::kAnimationFrames + 30; ++f) {
    step();
    zero += m->frameReached(0.0f) ? 1 : 0;
    twentyFive += m->frameReached(25.0f) ? 1 : 0;
  }
  EXPECT_EQ(zero, 1) << "frame 0 only on the sequence's first frame";
  EXPECT_EQ(twentyFive, 3) << "frame 25 on each of three loops";

  // A change of sequence fires frame 0 on its first frame, whatever frame
  // that is; the same id again does not.
  m->so().setSequenceForce(SEQ_WAIT02R, -1, 0);
  step();
  EXPECT_TRUE(m->frameReached(0.0f));
  m->so().setSequenceForce(SEQ_WAIT02R, -1, 0);
  step();
  EXPECT_FALSE(m->frameReached(0.0f));
}

TEST_F(MantisSequence, TheAttackStepCycleByPhase) {
  struct Case {
    const char* what;
    int phase, side, variant, variant1;
    bool damageRunning;
    int requested;           // -1: queued instead
    std::vector<int> queue;  // what follows
    int closeFrames;         // keep-distance frames once the step reaches 3 (-1 untouched)
  };
  const Case cases[] = {
      {"phase 2, variant right", 2, 0, 1, 0, false, SEQ_ATTACK04R, {SEQ_ATTACK02}, 20},
      {"phase 2 behind a damage", 2, 0, 2, 0, true, -1, {SEQ_ATTACK04L, SEQ_ATTACK02}, 20},
      {"phase 3, left side", 3, 1, 0, 0, false, SEQ_ATTACK5L, {SEQ_WALK01L}, 30},
      {"phase 3, right side, centre", 3, 0, 0, 1, false, SEQ_ATTACK5RC, {SEQ_WALK01R}, 30},
      {"flight", 5, 0, 0, 0, false, SEQ_ATTACK9C, {SEQ_ATTACK9B}, -1},
      {"flight behind a damage", 6, 0, 0, 0, true, -1, {SEQ_ATTACK9C, SEQ_ATTACK9B}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->m_iPhase = c.phase;
    m->m_iAction = c.phase == 3 ? 8 : 16;
    m->m_iSide = c.side;
    m->m_iAttackVariant = c.variant;
    m->m_iAttackVariant1 = c.variant1;
    m->so().clearStack();
    m->so().clearSequenceRequest();
    m->so().setSequenceForce(c.damageRunning ? SEQ_DAMAGE01 : SEQ_WAIT01R, -1, 0);
    m->m_iDistanceFrames = 0;
    m->m_iAttackStep = 1;
    m->m_bAttackStep = true;
    callAt(m->so().getCurrentSequence(), 3, 4);
    EXPECT_FALSE(m->m_bAttackStep);
    EXPECT_EQ(m->so().getRequestedSequence(), c.requested);
    EXPECT_EQ(queue(), c.queue);
    // The step closes: the attack ends, the neutral keep-distance returns.
    m->modules().m_AttackModule.beginAttack();
    m->m_iAttackStep = 3;
    m->m_bAttackStep = true;
    m->m_iDistanceFrames = 7;
    callAt(SEQ_WAIT01R, 3, 4);
    EXPECT_EQ(m->m_iAttackStep, 0);
    EXPECT_FALSE(m->modules().m_AttackModule.isAttack());
    if (c.closeFrames >= 0) {
      EXPECT_EQ(m->m_iDistanceFrames, c.closeFrames - 1) << "restored, then one frame of keep-distance";
    }
  }
}

TEST_F(MantisSequence, PhaseOneVariantsNeverRepeatAndPhaseThreeAlternates) {
  m->m_iPhase = 1;
  int last = m->m_iAttackVariant1;
  for (int n = 0; n < 12; ++n) {
    m->m_iAttackStep = 1;
    m->m_bAttackStep = true;
    callAt(SEQ_RUN01C, 3, 4);
    EXPECT_NE(m->m_iAttackVariant1, last);
    EXPECT_EQ(m->so().getRequestedSequence(), SEQ_ATTACK1C + m->m_iAttackVariant1);
    EXPECT_EQ(queue(), std::vector<int>{SEQ_RUN01C});
    last = m->m_iAttackVariant1;
  }
  m->m_iPhase = 3;
  m->m_iAttackVariant1 = 1;
  std::vector<int> seen;
  for (int n = 0; n < 4; ++n) {
    m->m_iAttackStep = 1;
    m->m_bAttackStep = true;
    callAt(SEQ_WALK01R, 3, 4);
    seen.push_back(m->m_iAttackVariant1);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1}));
}

// The attack's two step frames and its hit, by sequence; a hit only while
// a player plays.
TEST_F(MantisSequence, AttackStepsAndHitsComeAtTheirFrames) {
  struct Case {
    int phase, seq;
    float step1, step2, hit;
  };
  const Case cases[] = {
      {1, SEQ_ATTACK1C, 25, 40, 23}, {1, SEQ_ATTACK1R, 25, 40, 24}, {2, SEQ_ATTACK04C, 25, 40, 16},
      {2, SEQ_ATTACK04L, 25, 40, 15}, {3, SEQ_ATTACK5R, 25, 40, 38}, {3, SEQ_ATTACK5LC, 25, 40, 39},
      {5, SEQ_ATTACK9C, 10, 20, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Sequence_BossMantis_NameTbl[c.seq]);
    for (bool playing : {true, false}) {
      one.status = two.status = playing ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
      m->m_iPhase = c.phase;
      m->m_iAction = 0;
      m->m_iAttackStep = 1;
      m->m_bAttackStep = false;
      std::vector<float> steps;
      int hits = 0;
      float hitAt = -1;
      for (int f = 0; f <= 45; ++f) {
        m->modules().m_AttackModule.beginAttack();
        const bool before = m->modules().m_AttackModule.m_bHitDone;
        const int stepBefore = m->m_iAttackStep;
        m->m_bAttackStep = false;
        callAt(c.seq, f == 0 ? -1.0f : static_cast<float>(f - 1), static_cast<float>(f));
        if (m->m_iAttackStep != stepBefore) steps.push_back(static_cast<float>(f));
        if (!before && m->modules().m_AttackModule.m_bHitDone) {
          ++hits;
          hitAt = static_cast<float>(f);
        }
        m->modules().m_AttackModule.endAttack();
        m->m_iAttackStep = stepBefore + (m->m_iAttackStep != stepBefore ? 1 : 0);
      }
      EXPECT_EQ(steps, (std::vector<float>{c.step1, c.step2}));
      EXPECT_EQ(hits, playing ? 1 : 0);
      if (playing) {
        EXPECT_EQ(hitAt, c.hit);
      }
    }
  }
  one.status = two.status = acpPlayer::STATUS_PLAY;
}

TEST_F(MantisSequence, TheJumpChainAndItsSounds) {
  m->m_iPhase = 1;
  m->m_bJumpRequest = true;
  callAt(SEQ_RUN01C, 3, 4);
  EXPECT_FALSE(m->m_bJumpRequest);
  EXPECT_EQ(m->so().getRequestedSequence(), SEQ_JUMP01A);
  EXPECT_EQ(queue(), (std::vector<int>{SEQ_JUMP01B, SEQ_JUMP01B, SEQ_JUMP01B, SEQ_JUMP01C, SEQ_ATTACK02}));
  callAt(SEQ_JUMP01A, -1, 0);
  EXPECT_EQ(m->m_iDistanceFrames, 120 - 1);
  EXPECT_EQ(m->m_fDistanceTarget, TEnemyBossMantis::fDistanceNeutralPhase2);
  m->m_hJumpSound0 = m->m_hJumpSound1 = 0;
  callAt(SEQ_JUMP01C, -1, 0);
  EXPECT_EQ(m->m_hJumpSound0, 0);
  EXPECT_EQ(m->m_hJumpSound1, 0);
  // The landings: the cue at the boss, the first a seat row, the second
  // its row as the base vibration, after its jump sounds went at frame 10.
  vrbRideCallLog seat;
  g_pSeatManager->m_pCallLog = &seat;
  {
    audiotest::RequestLogScope log;
    callAt(SEQ_JUMP01C, 17, 18);
    const auto cue = log.of("vrbAudio_request3d_add_base");
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_EQ(cue[0].id, 0x563b01u);
    EXPECT_EQ(cue[0].position, m->m_vPos);
    EXPECT_EQ(seat, std::vector<std::string>{"setVib0(0, 1, 70, 2)"});
  }
  m->m_iPhase = 2;
  m->m_iAction = 0;
  m->m_hJumpSound0 = m->m_hJumpSound1 = 7;
  callAt(SEQ_JUMP02, 9, 10);
  EXPECT_EQ(m->m_hJumpSound0, 0);
  EXPECT_EQ(m->m_hJumpSound1, 0);
  seat.clear();
  {
    audiotest::RequestLogScope log;
    callAt(SEQ_JUMP02, 27, 28);
    ASSERT_EQ(log.of("vrbAudio_request3d_add_base").size(), 1u);
    EXPECT_TRUE(seat.empty()) << "not a plain seat vibration";
    EXPECT_EQ(g_pSeatManager->m_iBaseVibFrames, 90) << "the base vibration of row 1";
  }
  g_pSeatManager->m_pCallLog = nullptr;
  m->m_iPhase = 1;
  // ATTACK02 to ATTACK03L play at 1.25 from their first frame.
  for (int seq = SEQ_ATTACK02; seq <= SEQ_ATTACK03L; ++seq) {
    m->so().setFrameSpeed(1.0f);
    callAt(seq, -1, 0);
    EXPECT_EQ(m->so().getFrameSpeed(), 1.25f) << seq;
  }
  m->so().setFrameSpeed(1.0f);
  callAt(SEQ_ATTACK02, 3, 4);
  EXPECT_EQ(m->so().getFrameSpeed(), 1.0f) << "only on the first frame";
}

TEST_F(MantisSequence, TheCarriedCharacterFollowsTheKidnapSequencesAndPhaseFourStandsStill) {
  struct Case {
    int seq;
    int target;
    int row;  // the slot's row; -1 the slot inactive
  };
  const Case cases[] = {
      {SEQ_ATTACK6A_RIK, 0, 0},   {SEQ_ATTACK6B_RIK, 0, 1}, {SEQ_ATTACK6CL_RIK, 0, 6},
      {SEQ_ATTACK6AL_MIR, 1, 4},  {SEQ_DAMAGE13B_MIR, 1, 3}, {SEQ_ATTACK9A, 1, -1},
  };
  m->m_iPhase = 4;
  m->m_iAction = 10;
  m->m_iKidnapCount = 1;
  m->m_mtxWorld.m[0][3] = 77.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(Sequence_BossMantis_NameTbl[c.seq]);
    m->m_iKidnapTarget = c.target;
    m->m_iDistanceFrames = 5;
    m->m_fDistance = 500.0f;
    callAt(c.seq, -1, 0);
    const auto& slot = m->m_Kidnap.m_Slot[c.target];
    EXPECT_EQ(slot.visible, c.row >= 0);
    EXPECT_FALSE(m->m_Kidnap.m_Slot[1 - c.target].visible);
    if (c.row >= 0) {
      EXPECT_EQ(slot.model.getAnimationTableIndex(), c.row);
      EXPECT_EQ(m->m_mtxKidnap.m[0][3], 77.0f) << "taken from the boss when the slot showed";
    }
    EXPECT_EQ(m->m_vMove, ov::_sSerial::_sVector3d::zero) << "no distance movement";
    EXPECT_EQ(m->m_iDistanceFrames, 4) << "only the countdown";
  }
}

// The grab and the finish by their frames: the grab makes the pelvis the
// camera's bone at 0 (after the first catch turning to the other
// character), catches its character at 60 (a refusal is said and the grab
// plays on) and looks from the right foreleg at 110; the finish frees its
// character at 0 and, with one player, queues the carry-off at 170.
TEST_F(MantisSequence, TheGrabAndTheFinishAnswerTheirFrames) {
  VRBEnemyCameraModule& camera = m->modules().m_CameraModule;
  const auto boneOf = [&](const char* name) {
    const u32 was = camera.m_ulBone;
    camera.setBoneIDByName(name);
    const u32 id = camera.m_ulBone;
    camera.m_ulBone = was;
    return id;
  };
  m->m_iPhase = 4;
  m->m_iAction = 10;
  m->m_iKidnapCount = 1;
  m->m_iKidnapTarget = 0;
  callAt(vrbMantisKidnapSeq(0, 0, 0), -1, 0);
  EXPECT_EQ(camera.m_ulBone, boneOf("j_pelvis"));
  EXPECT_EQ(m->m_iKidnapTarget, 0) << "the first catch keeps its target";
  callAt(vrbMantisKidnapSeq(0, 0, 0), 59, 60);
  EXPECT_TRUE(one.isKidnap());
  callAt(vrbMantisKidnapSeq(0, 0, 0), 109, 110);
  EXPECT_EQ(camera.m_ulBone, boneOf("j_leg_a1_R"));
  EXPECT_FALSE(console.contains("startKidnap refused"));

  // The second catch turns to the other character, whose player is out:
  // refused, and nothing else changes.
  m->m_iKidnapCount = 2;
  two.status = acpPlayer::STATUS_OUT;
  callAt(vrbMantisKidnapSeq(0, 1, 0), -1, 0);
  EXPECT_EQ(m->m_iKidnapTarget, 1);
  const int playing = m->so().getCurrentSequence();
  const std::vector<int> queued = queue();
  callAt(vrbMantisKidnapSeq(0, 1, 0), 59, 60);
  EXPECT_TRUE(console.contains("startKidnap refused"));
  EXPECT_EQ(m->so().getCurrentSequence(), playing);
  EXPECT_EQ(queue(), queued);

  m->m_iKidnapTarget = 0;
  m->m_iSide = 1;
  callAt(vrbMantisKidnapSeq(0, 0, 2), -1, 0);
  EXPECT_FALSE(one.isKidnap()) << "freed";
  callAt(vrbMantisKidnapSeq(0, 0, 2), 169, 170);
  EXPECT_EQ(queue(), (std::vector<int>{SEQ_ATTACK9A + 1, SEQ_ATTACK9B}));
  EXPECT_EQ(camera.m_ulBone, boneOf("j_body_1"));
  two.status = acpPlayer::STATUS_PLAY;
}

TEST_F(MantisSequence, SeatRowsAndTheStopOfTheBossesOwnVibration) {
  m->m_iSeatSwing = -1;
  g_pSeatManager->m_iVibFrames = 5;
  m->set_seat_vibration(-1, false);
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, 5) << "a stored -1 stops nothing";
  m->set_seat_vibration(10, false);
  m->set_seat_vibration(7, false);  // air only: no seat
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, 5);
  m->set_seat_vibration(0, false);
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, 70);
}

// The frame's feedback by sequence: the front legs' steps with their cue
// at the foot, the leg trails of the attacks, the kidnap's cues, seat rows
// and blows (set A at the grab, set B after it; the carry-off blows its
// row's own kind), calls as the seat and air managers log them.
TEST_F(MantisSequence, TheFrameFeedbackBySequence) {
  struct Case {
    const char* what;
    int seq;
    float prev, frame;
    int frameCount;
    std::vector<std::string> air, seat;
    std::vector<u32> cues;  // non-positional
    int footCue;            // 1 right, 2 left, 0 none
    bool trailRight, trailLeft;
    float trailEnd;
  };
  const Case cases[] = {
      {"run, right step", SEQ_RUN01C, 22, 23, 1, {}, {}, {}, 1, false, false, 0},
      {"run, left step", SEQ_RUN01R, 85, 86.5f, 1, {}, {}, {}, 2, false, false, 0},
      {"run, no step", SEQ_RUN01L, 30, 31, 1, {}, {}, {}, 0, false, false, 0},
      {"ATTACK1C", SEQ_ATTACK1C, -1, 0.5f, 1, {}, {}, {}, 0, true, true, 40},
      {"ATTACK04R", SEQ_ATTACK04R, -1, 0, 1, {}, {}, {}, 0, true, false, 36},
      {"ATTACK5L", SEQ_ATTACK5L, -1, 0, 1, {}, {}, {}, 0, false, true, 46},
      {"ATTACK9C", SEQ_ATTACK9C, -1, 0, 1, {}, {}, {}, 0, true, true, 44},
      {"first grab at 60", SEQ_ATTACK6A_RIK, 59, 60, 1, {"set(6, 15)"}, {"setVib2(3, 60, 2)"}, {0xe0901}, 0, false,
       false, 0},
      {"second grab at 60", SEQ_ATTACK6AL_MIR, 59, 60, 1, {"set(7, 15)"}, {"setVib2(3, 60, 2)"}, {0xf1500}, 0, false,
       false, 0},
      {"first grab at 148", SEQ_ATTACK6AL_RIK, 147, 148, 1, {}, {}, {0xff0802}, 0, false, false, 0},
      {"second grab at 148", SEQ_ATTACK6A_MIR, 147, 148, 1, {}, {}, {0xff1502}, 0, false, false, 0},
      {"grab at 120: the hold's seat row", SEQ_ATTACK6A_RIK, 119, 120, 1, {}, {"setVib1(1, 3, 0, 2)"}, {}, 0, false,
       false, 0},
      {"grab before 120 on a beat", SEQ_ATTACK6A_RIK, 100, 101, 128, {}, {}, {}, 0, false, false, 0},
      {"grab after 120 on a beat", SEQ_ATTACK6A_MIR, 130, 131, 128, {"set(16, 15)"}, {}, {}, 0, false, false, 0},
      {"grab after 120 off the beat", SEQ_ATTACK6A_RIK, 130, 131, 129, {}, {}, {}, 0, false, false, 0},
      {"first hold on a beat", SEQ_ATTACK6BL_RIK, 5, 6, 64, {"set(15, 15)"}, {}, {}, 0, false, false, 0},
      {"second hold on a beat", SEQ_ATTACK6B_MIR, 5, 6, 192, {"set(16, 15)"}, {}, {}, 0, false, false, 0},
      {"hold off the beat", SEQ_ATTACK6B_MIR, 5, 6, 65, {}, {}, {}, 0, false, false, 0},
      {"hit holding the first", SEQ_DAMAGE13B_RIK, -1, 0, 1, {"set(18, 30)"}, {"setVib1(1, 1, 1, 2)"}, {}, 0, false,
       false, 0},
      {"hit holding the second", SEQ_DAMAGE13BL_MIR, -1, 0, 1, {"set(19, 30)"}, {"setVib1(1, 1, 1, 2)"}, {}, 0, false,
       false, 0},
      {"the carry-off", SEQ_ATTACK9A_, 9, 10, 1, {"set(4, 30)"}, {}, {}, 0, false, false, 0},
  };
  vrbRideCallLog air, seat;
  g_pAirManager->m_pCallLog = &air;
  g_pSeatManager->m_pCallLog = &seat;
  step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    air.clear();
    seat.clear();
    for (EffectBlur& b : m->m_aBlur) b.dispOFF();
    audiotest::RequestLogScope log;
    m->m_iSeqId = c.seq;
    m->m_fFramePrev = c.prev;
    m->m_fFrame = c.frame;
    m->m_iFrameCount = c.frameCount;
    m->frameFeedback();
    EXPECT_EQ(air, c.air);
    EXPECT_EQ(seat, c.seat);
    std::vector<u32> cues;
    for (const auto& e : log.of("vrbAudio_request_add_base")) cues.push_back(e.id);
    EXPECT_EQ(cues, c.cues);
    const auto foot = log.of("vrbAudio_request3d_add_base");
    ASSERT_EQ(foot.size(), c.footCue != 0 ? 1u : 0u);
    if (c.footCue != 0) {
      EXPECT_EQ(foot[0].id, 0xff3b0bu);
      const auto* leg = m->so().getNodeWorldMatrix(c.footCue == 1 ? "j_leg_a1_R" : "j_leg_a1_L");
      ASSERT_NE(leg, nullptr);
      EXPECT_NEAR(foot[0].position.x, leg->m[0][0] * 21 - leg->m[0][1] * 10 + leg->m[0][3], 1e-3f);
      EXPECT_NEAR(foot[0].position.y, leg->m[1][0] * 21 - leg->m[1][1] * 10 + leg->m[1][3], 1e-3f);
      EXPECT_NEAR(foot[0].position.z, leg->m[2][0] * 21 - leg->m[2][1] * 10 + leg->m[2][3], 1e-3f);
    }
    EXPECT_EQ(m->m_aBlur[0].m_bShown, c.trailRight) << "the right leg's trail";
    EXPECT_EQ(m->m_aBlur[1].m_bShown, c.trailLeft) << "the left leg's trail";
    for (const EffectBlur& b : m->m_aBlur) {
      if (b.m_bShown) {
        EXPECT_EQ(b.m_fEndFrame, c.trailEnd);
      }
    }
  }
  g_pAirManager->m_pCallLog = nullptr;
  g_pSeatManager->m_pCallLog = nullptr;
}

// set_air takes its row unsigned; a row without air blows nothing; the
// last sight's row blows its own kind for its air-time row's 60 frames.
TEST_F(MantisSequence, AirRowsAndTheBossesEndlessVibrationEndingWithIt) {
  vrbRideCallLog air;
  g_pAirManager->m_pCallLog = &air;
  for (int row : {-1, 10, 0, 1, 8}) m->set_air(row, 0);
  EXPECT_TRUE(air.empty()) << "rows outside 0 to 9 and rows without air";
  m->set_air(9, -1);
  m->set_air(4, 2);
  m->set_air(5, 7);
  EXPECT_EQ(air, (std::vector<std::string>{"set(11, 60)", "set(5, 15)", "set(11, 15)"}));
  g_pAirManager->m_pCallLog = nullptr;

  // A vibration that runs until stopped is the boss's to stop, at its end
  // at the latest; a timed one replaces it and leaves nothing to stop.
  m->set_seat_vibration(8, false);
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, -1);
  EXPECT_GE(m->m_iSeatSwing, 0);
  m->set_seat_vibration(0, false);
  EXPECT_EQ(m->m_iSeatSwing, -1);
  m->set_seat_vibration(5, false);
  static_cast<ov::_sTask*>(m)->terminate();
  frame();
  EXPECT_NE(g_pSeatManager->m_iVibFrames, -1) << "the endless vibration ended with the boss";
  m = mantis();
}

}  // namespace
}  // namespace mantis_sequence_test

}  // namespace enemytest
