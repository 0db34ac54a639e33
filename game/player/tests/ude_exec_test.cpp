// The arm state machine frame by frame: every request from phase 0 back to
// phase 0 with motions of known lengths, the reactions that interrupt, the
// requests that wait, the poses that lower the gun first and the cues.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "anim/SceneObject.h"
#include "audio/frontend/tests/RequestLog.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/State.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Tree.h"
#include "game/player/tests/ArmFixtures.h"

namespace armtest {

namespace ude_exec_test {
namespace {

// Motion lengths of player 1's files that the rows play (frames); every
// other once-motion lasts kOnce, every loop kLoop.
ArmSet lengths() {
  ArmSet set;
  set.lengths = {
      {"kw_arm_r_dmg_s01l.ixo", 4},  {"kw_arm_r_dmg_s02l.ixo", 6}, {"kw_arm_r_dmg_l01l.ixo", 7},
      {"kw_arm_r_dmg_l02l.ixo", 3},  {"kw_arm_r_oar03l.ixo", 6},   {"kw_arm_r_sling03l.ixo", 4},
      {"kw_arm_r_sling01l.ixo", 20}, {"kw_arm_r_draw01l.ixo", 30}, {"kw_arm_m_draw01l.ixo", 40},
      {"kw_arm_r_st1_01l.ixo", 5},   {"kw_arm_r_st1_02l.ixo", 4},  {"kw_arm_r_dmg03l.ixo", 4},
  };
  return set;
}

class UdeExec : public ArmRig {
 protected:
  void SetUp() override {
    ArmRig::SetUp();
    openArms(lengths());
    joinPlaying(0);
    acpPlayer& p = *g_pPlayer1;
    ASSERT_EQ(p.status, acpPlayer::STATUS_PLAY);
    frames(20);  // the gun is up, the wait motions loop
    ASSERT_EQ(p.raiseCount, 0);
    ASSERT_EQ(p.udeMods[0].motion, 1);
  }

  // The arm state: phase, mode, the three motions, sightOn, armed,
  // poseCtrl; then raiseCount.
  static std::string state(const acpPlayer& p) {
    std::ostringstream s;
    s << "ph" << p.udePhase << " md" << p.udeMode << " " << p.udeMods[0].motion << "/" << p.udeMods[1].motion << "/"
      << p.udeMods[2].motion << " s" << int{p.sightOn} << "a" << int{p.armed} << "p" << int{p.poseCtrl};
    return s.str();
  }
  // Frames until the machine is back in phase 0 with no request (at most
  // `limit`): one line for each frame whose arm state changed or that sent a
  // cue, "f<frame> <state> r<raiseCount>[ cue<id>]".
  std::string run(acpPlayer& p, int limit = 120) {
    std::string trace, last;
    for (int f = 0; f < limit; ++f) {
      const size_t cues = log.of("vrbAudio_request_add_base").size();
      frame();
      const auto sent = log.of("vrbAudio_request_add_base");
      const std::string now = state(p);
      std::string cue;
      if (sent.size() > cues) cue = " cue" + std::to_string(sent.back().id);
      if (now != last || !cue.empty()) trace += "f" + std::to_string(f) + " " + now + " r" + std::to_string(p.raiseCount) + cue + "\n";
      last = now;
      if (p.udePhase == 0 && p.udeMode == 0 && p.udeModeReq == 0) break;
    }
    return trace;
  }
  static void request(acpPlayer& p, int req, int p0 = 0, int p1 = 0, int p2 = 0) {
    p.udeReqParam[0] = p0;
    p.udeReqParam[1] = p1;
    p.udeReqParam[2] = p2;
    p.udeModeReq = req;
  }

  audiotest::RequestLogScope log;
};

// Lengths: small reaction 4 + 6, gesture (stage motions 20, 21) 5 + 4,
// oar stroke 6, slingshot shot 4 then its return 20, large reaction 7 + 3,
// draw 30, kidnapped 4; poses play stage motion 20 (5 frames). An animation
// of N frames ends after N - 1 frames; the phase moves on in the next.
TEST_F(UdeExec, EveryRequestFromPhaseZeroBackToPhaseZero) {
  struct Row {
    const char* name;
    int req, p0, p1, p2;
    const char* trace;
  };
  const Row rows[] = {
      {"1 small reaction", 1, 0, 0, 0,
       "f0 ph1 md1 2/1/1 s1a1p1 r0\n"
       "f3 ph2 md1 3/1/1 s1a1p1 r0\n"
       "f8 ph0 md0 1/1/1 s1a1p1 r0\n"},
      {"2 gesture", 2, 20, 0, 0,
       "f0 ph5 md2 20/1/1 s1a1p1 r0\n"
       "f4 ph6 md2 21/1/1 s1a1p1 r0\n"
       "f7 ph0 md0 1/1/1 s1a1p1 r0\n"},
      {"3 oar stroke", 3, 0, 0, 0,
       "f0 ph7 md3 11/9/9 s1a1p1 r0\n"
       "f4 ph7 md3 11/0/0 s1a1p1 r0\n"
       "f5 ph0 md0 1/1/1 s1a1p1 r0\n"},
      // The return waits for the right arm's and weapon's shot to end; the
      // cue on the 16th frame of phase 9.
      {"4 slingshot shot", 4, 0, 0, 0,
       "f0 ph8 md4 17/15/15 s1a1p1 r0\n"
       "f3 ph9 md4 15/15/15 s1a1p1 r0\n"
       "f4 ph9 md4 15/13/13 s1a1p1 r0\n"
       "f8 ph9 md4 15/0/0 s1a1p1 r0\n"
       "f19 ph9 md4 15/0/0 s1a1p1 r0 cue152635395\n"
       "f22 ph0 md0 1/1/1 s1a1p1 r0\n"},
      {"5 large reaction", 5, 0, 0, 0,
       "f0 ph3 md5 4/2/2 s0a0p1 r0\n"
       "f4 ph3 md5 4/0/0 s0a0p1 r0\n"
       "f6 ph4 md5 5/3/3 s0a0p1 r0\n"
       "f8 ph0 md0 1/1/1 s1a1p1 r0\n"},
      // Poses lower the raised gun first and start at raiseCount 3.
      {"6 pose", 6, 20, 0, 0,
       "f0 ph0 md0 1/1/1 s0a0p0 r20\n"
       "f17 ph12 md6 20/5/5 s0a0p1 r3\n"
       "f21 ph0 md0 1/1/1 s1a1p1 r20\n"},
      {"7 pose in the oar mode", 7, 20, 2, 18,
       "f0 ph0 md0 1/1/1 s0a0p0 r20\n"
       "f17 ph13 md0 20/5/18 s0a0p1 r0\n"
       "f21 ph0 md0 1/1/1 s1a1p1 r20\n"},
      {"8 pose, weapon out", 8, 20, 18, 0,
       "f0 ph0 md0 1/1/1 s0a0p0 r20\n"
       "f17 ph10 md8 20/18/5 s0a0p1 r3\n"
       "f21 ph0 md0 1/1/1 s1a1p1 r20\n"},
      {"9 pose, raised after", 9, 20, 18, 18,
       "f0 ph0 md0 1/1/1 s0a0p0 r20\n"
       "f17 ph11 md9 20/18/18 s0a0p1 r3\n"
       "f21 ph0 md0 1/1/1 s1a1p1 r20\n"},
      {"10 pose, armed after", 10, 20, 18, 18,
       "f0 ph0 md0 1/1/1 s0a0p0 r20\n"
       "f17 ph11 md10 20/18/18 s0a0p1 r3\n"
       "f21 ph0 md0 1/1/1 s1a1p1 r0\n"},
      {"11 guide map", 11, 20, 18, 18,
       "f0 ph0 md0 1/1/1 s0a0p0 r20\n"
       "f17 ph14 md0 20/18/18 s0a0p1 r0\n"
       "f21 ph0 md0 1/1/1 s1a1p1 r20\n"},
      // The machine gun's draw: its cue on the 27th frame of phase 15.
      {"12 stage-start draw", 12, 0, 0, 0,
       "f0 ph15 md12 8/6/6 s0a0p1 r0\n"
       "f4 ph15 md12 8/0/0 s0a0p1 r0\n"
       "f27 ph15 md12 8/0/0 s0a0p1 r0 cue6555392\n"
       "f29 ph0 md0 1/1/1 s1a1p1 r0\n"},
      {"13 kidnapped", 13, 6, 4, 4,
       "f0 ph16 md13 6/4/4 s0a0p1 r0\n"
       "f3 ph0 md0 7/5/5 s0a0p0 r0\n"},
  };
  acpPlayer& p = *g_pPlayer1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    request(p, r.req, r.p0, r.p1, r.p2);
    EXPECT_EQ(run(p), r.trace);
    EXPECT_TRUE(p.getUdeMotEnd());
    EXPECT_EQ(p.gunMode, 1);
    // Back to the machine gun's raised wait pose for the next row.
    p.setKamae();
    p.OnSight();
    frames(20);
  }
  // The draw cleared the stage-start flags.
  EXPECT_EQ(g_GameParam.m_ucFirstEntry[0], 0);
}

TEST_F(UdeExec, ReactionsInterruptStrokesAndOtherRequestsWaitOrAreDropped) {
  acpPlayer& p = *g_pPlayer1;
  struct Row {
    const char* name;
    int first, p0;   // the request playing
    int second;      // pending from its second frame on
    int mode;        // udeMode a frame later
    int pending;     // udeModeReq a frame later
  };
  const Row rows[] = {
      {"small during the oar stroke", 3, 0, 1, 1, 0},
      {"large during the slingshot", 4, 0, 5, 5, 0},
      {"pose during the oar stroke: dropped", 3, 0, 8, 3, 0},
      {"small during the gesture", 2, 20, 1, 1, 0},
      {"pose during the gesture: pending", 2, 20, 8, 2, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    request(p, r.first, r.p0);
    frame();
    p.udeModeReq = r.second;
    frame();
    EXPECT_EQ(p.udeMode, r.mode);
    EXPECT_EQ(p.udeModeReq, r.pending);
    p.udeModeReq = 0;
    run(p);
    p.setKamae();
    p.OnSight();
    frames(20);
  }

  // The gesture waits while the player is not armed.
  p.armed = 0;
  request(p, 2, 20);
  frames(3);
  EXPECT_EQ(p.udeModeReq, 2);
  EXPECT_EQ(p.udePhase, 0);
  p.armed = 1;
  frame();
  EXPECT_EQ(p.udePhase, 5);
  run(p);

  // Bit 16 waits for game status 0, then is taken as its low 16 bits.
  g_GameStatus = 4;
  request(p, 0x10001);
  frames(3);
  EXPECT_EQ(p.udeModeReq, 0x10001);
  g_GameStatus = 0;
  frame();
  EXPECT_EQ(p.udeMode, 1);
  EXPECT_EQ(p.udePhase, 1);
  run(p);
  // A request past 13 stays; a bare bit 16 is cleared.
  p.udeModeReq = 14;
  frame();
  EXPECT_EQ(p.udeModeReq, 14);
  p.udeModeReq = 0x10000;
  frame();
  EXPECT_EQ(p.udeModeReq, 0);
}

TEST_F(UdeExec, DuringPosesSevenAndElevenAnyRequestIsTakenAndWaitsForTheirEnd) {
  acpPlayer& p = *g_pPlayer1;
  request(p, 11, 20, 18, 18);
  frames(18);
  ASSERT_EQ(p.udePhase, 14);
  EXPECT_EQ(p.gunMode, 5);
  EXPECT_EQ(p.udeMode, 0);
  EXPECT_FALSE(p.getUdeMotEnd());
  EXPECT_TRUE(p.setUdeModeReq(1, 0, 0, 0));
  frames(4);
  EXPECT_EQ(p.udePhase, 0);
  EXPECT_EQ(p.gunMode, 1);
  EXPECT_EQ(p.udeModeReq, 1);  // raised again: waits for raiseCount 3
  while (p.raiseCount > 3) frame();
  EXPECT_EQ(p.udeMode, 1);
}

TEST_F(UdeExec, SetUdeModeReqAcceptsWhatTheModePlayingAllows) {
  acpPlayer& p = *g_pPlayer1;
  struct Row {
    int mode, req;
    bool result, stored;
  };
  const Row rows[] = {
      {0, 6, true, true},   {1, 1, true, false},  {1, 2, true, false},  {5, 5, true, false}, {1, 12, true, true},
      {5, 13, true, true},  {1, 3, false, false}, {3, 1, true, true},   {4, 5, true, true},  {2, 12, true, true},
      {3, 6, false, false}, {6, 12, true, true},  {6, 1, false, false}, {13, 5, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " req " << r.req);
    console.clear();
    p.udeMode = r.mode;
    p.udeModeReq = 0;
    EXPECT_EQ(p.setUdeModeReq(r.req, 7, 8, 9), r.result);
    EXPECT_EQ(p.udeModeReq, r.stored ? r.req : 0);
    EXPECT_EQ(console.contains("illegal Ude Request   now : " + std::to_string(r.mode) +
                               "     req : " + std::to_string(r.req) + " "),
              !r.result);
  }
  p.udeMode = 0;
  p.status = acpPlayer::STATUS_JOINING;
  console.clear();
  EXPECT_FALSE(p.setUdeModeReq(1, 0, 0, 0));
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(UdeExec, TheDepthBiasWaitsForTheArms) {
  acpPlayer& p = *g_pPlayer2;
  const auto bias = [&] {
    const auto* tree = p.udeMods[0].sceneObject->_pTreeArray[0];
    return tree->mapModelNode.begin()->second->getModel()->getShapeHeader()->shape[0]->state->depthBias;
  };
  p.udeReady = 0;
  p.setUdeDepthBias(0);
  EXPECT_EQ(bias(), 127);
  p.udeReady = 1;
  p.setUdeDepthBias(0);
  EXPECT_EQ(bias(), 0);
}

TEST_F(UdeExec, PlayerTwosDrawCuesOnItsThirtySecondFrame) {
  acpPlayer& p = *g_pPlayer2;
  p.setStartReq();
  frames(22);
  ASSERT_EQ(p.status, acpPlayer::STATUS_PLAY);
  request(p, 12);
  const std::string trace = run(p);
  EXPECT_NE(trace.find("f32 ph15 md12 8/0/0 s0a0p1 r0 cue6624000\n"), std::string::npos) << trace;
  // A draw that ends before its cue frame sends none.
  ArmSet set = lengths();
  set.lengths["kw_arm_m_draw01l.ixo"] = 20;
  for (acpPlayer** q : PlayerAddr) {
    for (acpUdeAnimMod& m : (*q)->udeMods) m.finish();
  }
  openArms(set);
  p.initStage();
  frames(20);
  request(p, 12);
  EXPECT_EQ(run(p).find("cue"), std::string::npos);
}

}  // namespace

}  // namespace ude_exec_test
}  // namespace armtest
