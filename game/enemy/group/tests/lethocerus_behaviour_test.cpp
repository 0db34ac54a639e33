// The giant water bug's behaviour: the actions' state machines, the attack
// condition, the jump and glide attacks, every frame event of its
// sequences, strikes and the group's successes, the group's air cue,
// damage, death and the camera interest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/enemy/group/tests/LethocerusFixture.h"
#include "game/player/Player.h"

namespace enemytest {

namespace lethocerus_behaviour_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using L = TEnemyLethocerus;

// Tests here write the bug's state, phase, position or tracked frame directly, make single calls
// to its AI, sequence or loop functions, and check what changed. Whole frames are run only to
// surface a bug, to let the manager's immunity pass, and in the last test.
class LethocerusBehaviour : public LethocerusFixture {
 protected:
  // The base set-up comes first. Both players are then put into play and published through the
  // global pointers, so a strike finds someone to hit. A test that wants nobody to hit changes
  // their status itself.
  void SetUp() override {
    LethocerusFixture::SetUp();
    acpPlayer::s_fLife = 100.0f;
    for (acpPlayer* p : {&one, &two}) {
      p->status = acpPlayer::STATUS_PLAY;
      p->sightOn = 1;
      p->hp = 100.0f;
    }
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
  }
  // The pointers are cleared because they refer to members of this fixture object, which is
  // destroyed after each test.
  void TearDown() override {
    g_pPlayer1 = g_pPlayer2 = nullptr;
    LethocerusFixture::TearDown();
  }
  // A surfaced bug of the group; its appearance made again with the action.
  L* bugOf(int group, int action) {
    L* bug = scripted(group);
    runUntilSurfaced(bug);
    // Surfacing may have begun an attack, and an attack held by one bug keeps the others waiting.
    // It is ended before reinit so that the chosen action starts without one.
    bug->m_Modules.m_AttackModule.endAttack();
    bug->reinit(action, 0);
    return bug;
  }
  // A second member of the group that stays as it is: registered, then
  // still.
  L* partner(int group) {
    // Used in the tests where the bug goes on from one appearance to the next. Detaching the
    // LEVEL_CALC step last matters, because the partner needs its frames in order to surface.
    L* bug = scripted(group);
    runUntilSurfaced(bug);
    bug->m_Modules.m_AttackModule.endAttack();
    bug->detachProc(_acpTaskManager::LEVEL_CALC);
    return bug;
  }
  // Puts the bug's model (and so its tracked position) at a point.
  static void putAt(L* bug, const _sVector3d& p) {
    // The rotation is the identity and the fourth column holds the point. The same point goes into
    // the model matrix, the move module and the bug itself, so that code reading any of the three
    // sees one position.
    const _sMatrix34 world = {{{1, 0, 0, p.x}, {0, 1, 0, p.y}, {0, 0, 1, p.z}}};
    bug->m_Modules.m_SOModule.setWorldMatrix(&world);
    bug->m_Modules.m_MoveModule.m_vPos = p;
    bug->m_vecPos = p;
  }
  // Plays the sequence and makes the tracking see its frame f crossed.
  static void crossing(L* bug, int sequence, float f) {
    // The tracked interval runs from f - 0.5 to f, so an event at f falls inside it, even at frame
    // 0, where the previous frame becomes -0.5. ebProcessSequenceFunc works on these tracked
    // values as set here. ebProcessAIFunc first reads the model's frame again, so tests that call
    // it set m_current.frame as well.
    bug->m_Modules.m_SOModule.setSequenceForce(sequence, -1, 0);
    bug->m_Track.m_iSeqNow = sequence;
    bug->m_Track.m_fFramePrev = f - 0.5f;
    bug->m_Track.m_fFrameNow = f;
  }
  static float speedOf(L* bug) { return bug->m_Modules.m_SOModule.getFrameSpeed(); }
  // The players' damage overlays started (each looks up the game HUD).
  size_t strikes() const { return lookups.count("ok_sp_game.fnr"); }
  void clearAir() {
    // The type and the channels are both emptied, so that a later check sees only air started
    // after this call.
    g_pAirManager->m_iType = 0;
    for (auto& channel : g_pAirManager->m_channel) channel = {};
  }

  acpPlayer one{0};
  acpPlayer two{1};
};

TEST_F(LethocerusBehaviour, SwimCloseThenDive) {
  L* bug = bugOf(1, 0);
  putAt(bug, {0, 0, -50});
  bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_iPhase, 0) << "still farther than 30";
  putAt(bug, {0, 0, -20});
  // Each pass takes one step. At depth 20 this one only moves the phase from 0 to 1; the next pass
  // requests the dive, enters state 3 and sets the phase back to 0.
  bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_iPhase, 1);
  bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_iState, 3);
  EXPECT_EQ(bug->m_iPhase, 0);
  EXPECT_EQ(bug->m_Modules.m_SOModule.getRequestedSequence(), L::RETURN01);
}

TEST_F(LethocerusBehaviour, SwimPushesInTheFirstTenFramesOfALoop) {
  L* bug = bugOf(1, 4);
  putAt(bug, {0, 0, -2000});
  struct Row {
    float frame;
    bool push;
  };
  for (const Row& r : {Row{0, true}, Row{9.5f, true}, Row{10, false}, Row{30, false}}) {
    // Cleared for each row, so the value checked is the push of a single pass and not a sum. The
    // rows at 9.5 and 10 fix the upper edge: 9.5 still pushes, 10 no longer does.
    bug->m_fSwimSpeed = 0;
    bug->m_Track.m_iSeqNow = bug->m_Modules.m_SOModule.getCurrentSequence();
    bug->m_Track.m_fFrameNow = r.frame - 1;  // the tracking reads the module's frame
    bug->m_Modules.m_SOModule.m_current.frame = r.frame;
    bug->ebProcessAIFunc();
    EXPECT_FLOAT_EQ(bug->m_fSwimSpeed, r.push ? 0.03f : 0.0f) << r.frame;
  }
}

TEST_F(LethocerusBehaviour, ShowThenDiveMakesTheNextAppearance) {
  ov::_sRandom::initRandMT(1234);  // the surfacing's draws from this seed leave the bug in state 3
  L* bug = bugOf(1, 2);
  partner(1);
  putAt(bug, {0, 0, -60});
  EXPECT_EQ(bug->m_iState, 3);
  // Action 4 is the one that surfaces with SHOW02, so the sequence checked below shows that the
  // queued action was really taken up.
  bug->m_iActionNext = 4;
  // A state-3 loop end in the dive makes the next appearance.
  bug->m_Modules.m_SOModule.setSequenceForce(L::RETURN01, -1, 0);
  bug->ebAnimLoopFunc();
  EXPECT_EQ(bug->m_iState, 1);
  EXPECT_EQ(bug->m_Modules.m_SOModule.getCurrentSequence(), L::SHOW02);
  // In any other sequence it ends the bug; damage sequences wait.
  bug->m_iState = 3;
  bug->m_Modules.m_SOModule.setSequenceForce(L::DAMAGE02, -1, 0);
  bug->ebAnimLoopFunc();
  EXPECT_FALSE(bug->getTerminate());
  EXPECT_TRUE(bug->m_Modules.m_SOModule.m_bAdvanceNow) << "the damage animation ends after this loop";
  bug->m_Modules.m_SOModule.setSequenceForce(L::SHOW01, -1, 0);
  bug->ebAnimLoopFunc();
  EXPECT_TRUE(bug->getTerminate());
}

TEST_F(LethocerusBehaviour, TheCloseStrikeWaitsForItsTurn) {
  // A second full member of the group, far away, whose only part is to hold and release the attack
  // turn.
  L* other = bugOf(1, 0);
  putAt(other, {0, 0, -2000});
  L* bug = bugOf(1, 1);
  putAt(bug, {0, 10, -20});
  VRBEnemySOModule& so = bug->m_Modules.m_SOModule;
  bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_iState, 2);
  EXPECT_EQ(so.getRequestedSequence(), L::WAIT02R);
  // The strike is not considered while the turn into waiting plays. Only with WAIT02B running does
  // a pass move the phase to 1.
  so.setSequenceForce(L::WAIT02B, -1, 0);
  bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_iPhase, 1);
  // Another bug attacks: this one waits.
  other->m_Modules.m_AttackModule.beginAttack();
  for (int i = 0; i < 3; ++i) bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_iState, 2);
  other->m_Modules.m_AttackModule.endAttack();
  // Off the screen it waits too.
  putAt(bug, {0, 0, 25});
  bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_iState, 2);
  putAt(bug, {0, 10, -20});
  bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_iState, 4);
  EXPECT_TRUE(bug->m_Modules.m_AttackModule.isAttack());
  // The strike itself is requested and its closing part, ATTACK01_D, is queued on the stack, to
  // follow once ATTACK01_C is done.
  EXPECT_EQ(so.getRequestedSequence(), L::ATTACK01_C);
  ASSERT_EQ(so.m_stack.size(), 1u);
  EXPECT_EQ(so.m_stack.back().first, L::ATTACK01_D);
}

// Every frame event of the sequences, one row each.
TEST_F(LethocerusBehaviour, FrameEventsSetTheirSpeeds) {
  L* bug = bugOf(1, 0);
  putAt(bug, {0, 0, -40});
  struct Row {
    int sequence;
    float frame;
    float speed;
  };
  // These rows hold the speeds set at frame 0. The strikes and other events at later frames have
  // their own tests below.
  const Row rows[] = {
      {L::ATTACK01_C, 0, 0.75f}, {L::ATTACK09_B, 0, 0.75f}, {L::ATTACK02_C, 0, 0.75f}, {L::ATTACK09_A, 0, 0.75f},
      {L::ATTACK03_A, 0, 0.7f},  {L::ATTACK03_B, 0, 0.7f},  {L::RETURN01, 0, 2.0f},    {L::RETURN02, 0, 2.0f},
  };
  for (const Row& r : rows) {
    crossing(bug, r.sequence, r.frame);
    bug->ebProcessSequenceFunc();
    EXPECT_FLOAT_EQ(speedOf(bug), r.speed) << L::ATTACK01_C << " row " << r.sequence;
  }
  // Frames not crossed set nothing.
  crossing(bug, L::RETURN01, 5);
  // A speed of 1 differs from the 2 that RETURN01 sets at frame 0, so an event fired wrongly by
  // the interval from 4.5 to 5 would show.
  bug->m_Modules.m_SOModule.setFrameSpeed(1.0f);
  bug->ebProcessSequenceFunc();
  EXPECT_FLOAT_EQ(speedOf(bug), 1.0f);
}

TEST_F(LethocerusBehaviour, StrikesTakeLifeAndCountForTheGroup) {
  // The tests that expect a strike to land let the manager's immunity frames go by first, before
  // they make their bug.
  for (int i = 0; i < TEnemyManager::kImmunityFrames; ++i) frames(1);
  L* bug = bugOf(2, 1);
  putAt(bug, {0, 0, -20});
  struct Row {
    int sequence;
    float frame;
  };
  int successes = 0;
  for (const Row& r : {Row{L::ATTACK01_C, 68}, Row{L::ATTACK09_B, 68}, Row{L::ATTACK03_B, 20}}) {
    // The flag is cleared and the attack begun afresh, with the phase back at 0, so each row
    // counts as a separate attack with its own hit.
    bug->m_Modules.m_AttackModule.m_bAttack = false;
    bug->m_Modules.m_AttackModule.beginAttack();
    const float life = bug->m_Modules.m_LifeModule.m_fLife;
    lookups.clear();
    bug->m_iPhase = 0;
    crossing(bug, r.sequence, r.frame);
    bug->ebProcessSequenceFunc();
    EXPECT_EQ(bug->m_iPhase, 2) << r.sequence;
    EXPECT_TRUE(bug->m_Modules.m_AttackModule.m_bHitDone) << r.sequence;
    // The players' damage pause lets the first strike through to them.
    if (successes == 0) {
      ASSERT_EQ(strikes(), 1u) << r.sequence;
    }
    // A strike that lands costs the bug itself 30 percent of the life it has at that moment. The
    // loss compounds: after the three rows 0.7 x 0.7 x 0.7 = 0.343 of the starting life is left.
    EXPECT_FLOAT_EQ(bug->m_Modules.m_LifeModule.m_fLife, life * 0.7f);
    EXPECT_EQ(group_root->get_attack_success_count(2, 9), ++successes);
    bug->m_Modules.m_AttackModule.endAttack();
  }
  // Nobody plays: no strike, no success.
  one.status = two.status = acpPlayer::STATUS_OUT;
  bug->m_Modules.m_AttackModule.beginAttack();
  const float life = bug->m_Modules.m_LifeModule.m_fLife;
  lookups.clear();
  crossing(bug, L::ATTACK03_B, 20);
  bug->ebProcessSequenceFunc();
  EXPECT_EQ(strikes(), 0u);
  EXPECT_FALSE(bug->m_Modules.m_AttackModule.m_bHitDone);
  EXPECT_EQ(bug->m_Modules.m_LifeModule.m_fLife, life);
  EXPECT_EQ(group_root->get_attack_success_count(2, 9), successes);
  EXPECT_EQ(bug->m_iPhase, 2);
}

TEST_F(LethocerusBehaviour, TheStrikesEndTheirAttack) {
  L* bug = bugOf(1, 1);
  partner(1);
  putAt(bug, {0, 0, -20});
  for (int sequence : {L::ATTACK01_D, L::ATTACK03_C, L::ATTACK09_C, L::ATTACK02_D}) {
    // Each closing sequence ends the attack at its frame 3, so the attack, phase and state are set
    // up again for every row.
    bug->m_Modules.m_AttackModule.beginAttack();
    bug->m_iActionNext = 3;
    bug->m_iPhase = 2;
    bug->m_iState = 4;
    crossing(bug, sequence, 3);
    bug->ebProcessSequenceFunc();
    EXPECT_EQ(bug->m_iPhase, 3);
    EXPECT_EQ(bug->m_iState, 3);
    EXPECT_FALSE(bug->m_Modules.m_AttackModule.isAttack()) << sequence;
  }
  // The next immediate strike keeps the attack going.
  bug->m_Modules.m_AttackModule.beginAttack();
  // Action 5 strikes at once. The attack is therefore kept across the change of appearance, and no
  // other bug of the group can take the turn in between.
  bug->m_iActionNext = 5;
  bug->m_iPhase = 2;
  crossing(bug, L::ATTACK03_C, 3);
  bug->ebProcessSequenceFunc();
  EXPECT_TRUE(bug->m_Modules.m_AttackModule.isAttack());
  // Its loop end in state 3 makes the next appearance: the immediate strike.
  bug->ebAnimLoopFunc();
  EXPECT_EQ(bug->m_iAction, 5);
  EXPECT_EQ(bug->m_iState, 4);
  EXPECT_EQ(bug->m_Modules.m_SOModule.getCurrentSequence(), L::ATTACK03_A);
}

TEST_F(LethocerusBehaviour, SuccessesSlowTheGroupsAttacks) {
  L* bug = bugOf(3, 5);
  group_root->add_attack_success_count(3, 9);
  group_root->add_attack_success_count(3, 9);
  // Two successes give a factor of 2. With true the value is multiplied by it, with false it is
  // divided.
  EXPECT_FLOAT_EQ(bug->get_hosei(1.0f, true, L::hosei_frame_limit), 2.0f);
  crossing(bug, L::ATTACK03_B, 0);
  bug->ebProcessSequenceFunc();
  // The usual 0.7 of ATTACK03_B divided by the factor 2 gives 0.35.
  EXPECT_FLOAT_EQ(speedOf(bug), 0.35f);
  // The factor stops at its limit.
  for (int i = 0; i < 5; ++i) group_root->add_attack_success_count(3, 9);
  // Seven successes are counted by now, yet 3.0 / 2 = 1.5, so the factor is still 2.
  EXPECT_FLOAT_EQ(bug->get_hosei(3.0f, false, L::hosei_frame_limit), 1.5f);
  // A member number of -1 means that the bug belongs to no group, and then the value comes back
  // unchanged. The number is put back afterwards.
  bug->m_iGroupMemberNo = -1;
  EXPECT_FLOAT_EQ(bug->get_hosei(3.0f, true, L::hosei_frame_limit), 3.0f) << "without a group: 1";
  bug->m_iGroupMemberNo = 1;
}

TEST_F(LethocerusBehaviour, TheJumpLastsByDistanceAndSuccesses) {
  L* bug = bugOf(4, 3);
  group_root->add_attack_success_count(4, 9);
  group_root->add_attack_success_count(4, 9);
  struct Row {
    float distance;
    int frames;
  };
  // n = distance - 30 + 1, held to 32..48; 1.5 x f x n with f = 2.
  for (const Row& r : {Row{60, 96}, Row{75, 138}, Row{100, 144}, Row{5, 96}}) {
    putAt(bug, {0, 20, -r.distance});
    // The attack is cleared and the body enabled before each call, so the checks below show that
    // the call itself begins the attack and switches the body off.
    bug->m_Modules.m_AttackModule.m_bAttack = false;
    bug->m_Modules.m_BodyModule.setEnable(true);
    bug->set_attack_sequence_AIFunc02_FAR();
    EXPECT_EQ(bug->m_iJumpFrames, r.frames) << r.distance;
    EXPECT_EQ(bug->m_iFramesLeft, r.frames);
    EXPECT_EQ(bug->m_iState, 5);
    EXPECT_FALSE(bug->m_Modules.m_BodyModule.m_bEnable);
    EXPECT_TRUE(bug->m_Modules.m_AttackModule.isAttack());
  }
  VRBEnemySOModule& so = bug->m_Modules.m_SOModule;
  EXPECT_EQ(so.getRequestedSequence(), L::ATTACK02_A);
  ASSERT_EQ(so.m_stack.size(), 2u);

  // ATTACK02_B's first frame: the attack point, hold, free flight, speed.
  putAt(bug, {0, 0, -60});
  // These are set by hand because the loop above ended with the row for distance 5, while the bug
  // now stands at 60.
  bug->m_iJumpFrames = bug->m_iFramesLeft = 96;
  bug->m_iAction = 3;
  lookups.clear();
  so.setSequenceForce(L::ATTACK02_B, -1, 0);
  // With the tracking reset, the next pass treats frame 0 of the forced sequence as newly reached
  // and runs its first-frame events.
  bug->m_Track.reset();
  bug->ebProcessAIFunc();
  EXPECT_GE(bug->m_vecAttackPoint.x, -10.0f);
  EXPECT_LE(bug->m_vecAttackPoint.x, 10.0f);
  EXPECT_EQ(bug->m_vecAttackPoint.z, -30.0f);
  EXPECT_TRUE(so.m_bHoldAtEnd);
  EXPECT_TRUE(bug->m_Modules.m_MoveModule.m_bFree);
  // The sequence speed is 30 divided by the jump's frames, so 30 frames of animation are spread
  // over all 96 frames of the flight.
  EXPECT_FLOAT_EQ(speedOf(bug), 30.0f / 96.0f);
  EXPECT_EQ(bug->m_iFramesLeft, 95) << "the jump moved a frame";
  EXPECT_EQ(lookups.count("mn_splash_L.fnr"), 1u);
  // Out of frames: the hold is let go and the bug no longer moves itself.
  bug->m_iFramesLeft = 0;
  bug->m_vecVelocity = {0, 0, 0};
  bug->ebProcessAIFunc();
  EXPECT_FALSE(so.m_bHoldAtEnd);
  EXPECT_EQ(bug->m_vecVelocity, (_sVector3d{0, 0, 0}));
}

TEST_F(LethocerusBehaviour, TheJumpStrikesFallsWaitsAndComesBack) {
  for (int i = 0; i < TEnemyManager::kImmunityFrames; ++i) frames(1);
  L* bug = bugOf(4, 3);
  partner(4);
  putAt(bug, {0, 15, -30});
  bug->set_attack_sequence_AIFunc02_FAR();
  VRBEnemySOModule& so = bug->m_Modules.m_SOModule;
  // The jump's own request and queue are dropped, so that they cannot replace the forced
  // ATTACK02_C.
  so.clearSequenceRequest();
  so.clearStack();
  so.setSequenceForce(L::ATTACK02_C, -1, 0);
  bug->m_Track.reset();
  // Velocity and swim speed start off zero, so the zeros checked below must come from the first
  // frame of ATTACK02_C.
  bug->m_vecVelocity = {1, 1, 1};
  bug->m_fSwimSpeed = 2;
  bug->ebProcessAIFunc();
  EXPECT_TRUE(bug->m_bGravity);
  EXPECT_EQ(bug->m_vecVelocity, (_sVector3d{0, 0, 0}));
  EXPECT_TRUE(so.m_bHoldAtEnd);
  EXPECT_EQ(bug->m_fSwimSpeed, 0.0f);
  EXPECT_EQ(bug->m_fFallSpeed, -0.5f);

  lookups.clear();
  crossing(bug, L::ATTACK02_C, 6);
  so.m_bHoldAtEnd = true;
  bug->ebProcessSequenceFunc();
  ASSERT_EQ(strikes(), 1u);
  EXPECT_EQ(bug->m_iPhase, 2);
  // The strike takes bit 0x1000 out of the collision type for the rest of this appearance. The
  // last check of this test finds it set again once the next one has begun.
  EXPECT_EQ(bug->m_Collision.m_CheckModule.m_iType & 0x1000, 0);
  EXPECT_TRUE(bug->m_bWait);
  EXPECT_EQ(bug->m_fWaitLimit, so.getLastFrame() + 10.0f);
  EXPECT_EQ(lookups.count("mn_splash_L.fnr"), 1u);

  // The wait runs out: the attack ends and the next appearance follows.
  bug->m_iActionNext = 0;
  // The count starts one short of the limit. The first calc still waits and the second ends the
  // wait, so reaching the limit is not enough; it has to be passed.
  bug->m_fWaitCount = bug->m_fWaitLimit - 1;
  bug->calc();
  EXPECT_TRUE(bug->m_bWait) << "one more frame to wait";
  bug->calc();
  EXPECT_EQ(bug->m_iState, 1);
  EXPECT_FALSE(bug->m_bWait);
  EXPECT_FALSE(bug->m_Modules.m_AttackModule.isAttack());
  EXPECT_FALSE(bug->m_Modules.m_MoveModule.m_bFree);
  EXPECT_NE(bug->m_Collision.m_CheckModule.m_iType & 0x1000, 0);
}

TEST_F(LethocerusBehaviour, TheGlidePausesItsStrikeAtFrameTwentyFour) {
  for (int i = 0; i < TEnemyManager::kImmunityFrames; ++i) frames(1);
  L* bug = bugOf(5, 4);
  putAt(bug, {0, 0, -100});
  bug->set_attack_sequence_AIFunc02_TEST();
  EXPECT_EQ(bug->m_iState, 7);
  // With no successes s is 0.7, and 60 / 0.7 = 85.7 is cut to 85. With two successes s is 0.35,
  // and 60 / 0.35 = 171.4 is cut to 171.
  EXPECT_EQ(bug->m_iFramesLeft, static_cast<int>(60.0f / 0.7f));
  VRBEnemySOModule& so = bug->m_Modules.m_SOModule;
  EXPECT_EQ(so.getRequestedSequence(), L::ATTACK09_B);
  // Two successes: s = 0.35 and twice the frames.
  group_root->add_attack_success_count(5, 9);
  group_root->add_attack_success_count(5, 9);
  bug->m_Modules.m_AttackModule.endAttack();
  bug->set_attack_sequence_AIFunc02_TEST();
  EXPECT_EQ(bug->m_iFramesLeft, static_cast<int>(60.0f / 0.35f));
  // The count goes back to 0 so that s is 0.7 again, which the pause limit of 24 / 0.7, cut to 34,
  // depends on below.
  group_root->set_attack_success_count(5, 9, 0);

  // The strike stops at frame 24 while the glide is long ...
  bug->m_iFramesLeft = 60;
  so.setSequenceForce(L::ATTACK09_B, -1, 0);
  so.setFrameSpeed(0.75f);
  bug->m_Track.m_iSeqNow = L::ATTACK09_B;
  bug->m_Track.m_fFrameNow = 23.5f;
  so.m_current.frame = 24.0f;
  bug->ebProcessAIFunc();
  EXPECT_EQ(speedOf(bug), 0.0f);
  EXPECT_FLOAT_EQ(bug->m_fSavedFrameSpeed, 0.75f);
  // The glide goes on counting down while the animation stands still, which is how the strike
  // comes to wait for the end of the glide.
  EXPECT_EQ(bug->m_iFramesLeft, 59);
  // ... and goes on near its end.
  bug->m_iFramesLeft = 34;
  // The tracking already stands at frame 24, so this pass does not reach the frame anew. The limit
  // is compared before the countdown: 34 is not below 34, the pass leaves 33, and the next pass
  // restores the saved speed.
  bug->m_Track.m_fFrameNow = 24.0f;
  bug->ebProcessAIFunc();
  EXPECT_EQ(speedOf(bug), 0.0f) << "34 is not below (int)(24 / 0.7)";
  bug->ebProcessAIFunc();
  EXPECT_FLOAT_EQ(speedOf(bug), 0.75f);
  EXPECT_EQ(bug->m_fSavedFrameSpeed, 0.0f);
  // The strike at frame 68.
  lookups.clear();
  crossing(bug, L::ATTACK09_B, 68);
  bug->ebProcessSequenceFunc();
  EXPECT_EQ(strikes(), 1u);
}

TEST_F(LethocerusBehaviour, TheGroupAirFiresOncePerGroup) {
  struct Row {
    int airID;
    int type;
  };
  int group = 20;
  for (const Row& r : {Row{1, 4}, Row{2, 4}, Row{0, 0}, Row{3, 0}, Row{200, 0}}) {
    // Every row uses a new group, 21 to 25, because a group remembers that its air has been fired.
    // Air IDs 1 and 2 give type 4; 0, 3 and 200 give none.
    ++group;
    L* first = bugOf(group, 0);
    L* second = bugOf(group, 0);
    group_root->set_air_id(group, 9, r.airID);
    clearAir();
    crossing(first, L::SHOW01, 30);
    first->ebProcessSequenceFunc();
    EXPECT_EQ(g_pAirManager->m_iType, r.type) << r.airID;
    if (r.type != 0) {
      EXPECT_GE(g_pAirManager->m_channel[0].time, 60) << r.airID;
    }
    clearAir();
    // The second member passes two more cue frames, in ATTACK03_A and SHOW02. Both stay silent,
    // since the mark belongs to the group and not to the bug.
    crossing(second, L::ATTACK03_A, 10);
    second->ebProcessSequenceFunc();
    crossing(second, L::SHOW02, 30);
    second->ebProcessSequenceFunc();
    EXPECT_EQ(g_pAirManager->m_iType, 0) << "once per group";
  }
}

TEST_F(LethocerusBehaviour, DamageByActionAndNoMoreUntilTheNextAppearance) {
  struct Row {
    int action;
    bool mayAttack;
    std::vector<int> requested;  // the requested sequence, then the queued one
    int state;
  };
  // A first entry of -3 stands for any sequence from DAMAGE01 to DAMAGE03. Actions 0 to 2 flinch
  // and then return, 3 and 4 return at once, and 5 requests nothing but still enters state 3. If
  // an attack is possible, 3 answers with the jump and 4 with the glide.
  const std::vector<Row> rows = {
      {0, false, {-3, L::RETURN02}, 3}, {1, false, {-3, L::RETURN02}, 3}, {2, false, {-3, L::RETURN01}, 3},
      {3, false, {L::RETURN02}, 3},     {4, false, {L::RETURN02}, 3},     {5, false, {}, 3},
      {3, true, {L::ATTACK02_A}, 5},    {4, true, {L::ATTACK09_B}, 7},
  };
  for (const Row& r : rows) {
    // Making a bug with action 5 would start its strike at once, so it is made with action 0 and
    // the number is changed afterwards.
    L* bug = bugOf(6, r.action == 5 ? 0 : r.action);
    bug->m_iAction = r.action;
    bug->m_iState = 1;
    // In front of the view the bug may attack, behind it not. Only the position differs between
    // the two kinds of row.
    putAt(bug, {0, 0, r.mayAttack ? -50.0f : 50.0f});
    VRBEnemySOModule& so = bug->m_Modules.m_SOModule;
    so.clearSequenceRequest();
    bug->beginDamageFunc();
    SCOPED_TRACE(std::to_string(r.action) + (r.mayAttack ? " may attack" : ""));
    EXPECT_EQ(bug->m_iState, r.state);
    if (r.requested.empty()) {
      EXPECT_FALSE(so.hasSequenceRequest());
    } else if (r.requested[0] == -3) {
      EXPECT_GE(so.getRequestedSequence(), L::DAMAGE01);
      EXPECT_LE(so.getRequestedSequence(), L::DAMAGE03);
      ASSERT_EQ(so.m_stack.size(), 1u);
      EXPECT_EQ(so.m_stack.back().first, r.requested[1]);
    } else {
      EXPECT_EQ(so.getRequestedSequence(), r.requested[0]);
    }
    EXPECT_EQ(bug->isNoDamageMode(), !r.mayAttack);
    // The attack is ended and the bug terminated, so that it does not hold the turn against the
    // next row's bug, which joins the same group.
    bug->m_Modules.m_AttackModule.endAttack();
    bug->setTerminate(true);
  }
  // Nothing in states 3 to 7; the damage halved, at least 1, outside 4 to 7.
  L* bug = bugOf(6, 0);
  for (int state : {3, 4, 5, 6, 7}) {
    bug->m_iState = state;
    bug->setNoDamageMode(false);
    bug->beginDamageFunc();
    EXPECT_FALSE(bug->isNoDamageMode()) << state;
  }
  struct Dec {
    int state;
    float in, out;
  };
  // In state 1, 10 becomes 5, while 1 would become 0.5 and is raised to 1; in state 3, 1.5 gives
  // 0.75 and is raised too. States 4 and 7 leave the value alone, even below 1. decLifeFunc
  // changes its argument in place.
  for (const Dec& d : {Dec{1, 10, 5}, Dec{1, 1, 1}, Dec{3, 1.5f, 1}, Dec{4, 10, 10}, Dec{7, 0.5f, 0.5f}, Dec{8, 4, 2}}) {
    bug->m_iState = d.state;
    float damage = d.in;
    bug->decLifeFunc(damage);
    EXPECT_FLOAT_EQ(damage, d.out) << d.state << " " << d.in;
  }
  // A later appearance takes damage again.
  bug->setNoDamageMode(true);
  bug->reinit(0, 0);
  EXPECT_FALSE(bug->isNoDamageMode());
}

TEST_F(LethocerusBehaviour, DeathThrowsSplashesAndTheLastMemberBlows) {
  L* first = bugOf(7, 3);
  L* last = bugOf(7, 3);
  putAt(first, {0, 0, -40});
  // Free flight is what selects DEAD04 to DEAD06. The other bug dies without it and gets one of
  // DEAD01 to DEAD03.
  first->m_Modules.m_MoveModule.m_bFree = true;  // died in a jump
  first->m_Modules.m_AttackModule.beginAttack();
  first->beginDeathFunc();
  VRBEnemySOModule& so = first->m_Modules.m_SOModule;
  EXPECT_EQ(first->m_iState, 8);
  EXPECT_GE(so.getRequestedSequence(), L::DEAD04);
  EXPECT_LE(so.getRequestedSequence(), L::DEAD06);
  EXPECT_NEAR(first->m_vecVelocity.z, -0.75f, 1e-6f) << "along the view";
  EXPECT_NEAR(first->m_vecVelocity.x, 0.0f, 1e-6f);
  EXPECT_FALSE(first->m_Modules.m_AttackModule.isAttack());
  EXPECT_FALSE(first->m_Modules.m_MoveModule.m_bFree);
  EXPECT_EQ(first->m_Modules.m_LifeModule.m_iSecondLimit, 0);
  EXPECT_FALSE(first->m_bLastMember);
  // Dying takes the bug out of the group, so when the second one dies next it finds itself the
  // last member.
  EXPECT_EQ(first->m_iGroupMemberNo, -1);

  last->beginDeathFunc();
  EXPECT_GE(last->m_Modules.m_SOModule.getRequestedSequence(), L::DEAD01);
  EXPECT_LE(last->m_Modules.m_SOModule.getRequestedSequence(), L::DEAD03);
  EXPECT_TRUE(last->m_bLastMember);

  // The splash at frame 40 at the pelvis, the blow at 50.
  clearAir();
  crossing(first, L::DEAD05, 40);
  // The tracked frame is set back because ebProcessAIFunc advances the tracking itself. Left at
  // 40, frame 40 would not count as newly reached and no splash would appear.
  first->m_Track.m_fFrameNow = 39.5f;  // the tracking reads frame 40 from the model
  first->m_Modules.m_SOModule.m_current.frame = 40;
  lookups.clear();
  first->ebProcessAIFunc();
  EXPECT_EQ(lookups.count("mn_splash_L.fnr"), 1u);
  crossing(first, L::DEAD05, 50);
  first->ebProcessSequenceFunc();
  EXPECT_EQ(g_pAirManager->m_iType, 0) << "not the last";
  crossing(last, L::DEAD02, 50);
  last->ebProcessSequenceFunc();
  EXPECT_EQ(g_pAirManager->m_iType, 4);
  EXPECT_GE(g_pAirManager->m_channel[0].time, 60);

  // A bug that never registered blows nothing; one whose registry is gone does.
  L* loner = bugOf(8, 0);
  loner->m_iGroupMemberNo = -1;
  loner->beginDeathFunc();
  EXPECT_FALSE(loner->m_bLastMember);
  L* orphan = bugOf(8, 0);
  TEnemyGroupRoot* registry = group_root;
  group_root = nullptr;
  orphan->beginDeathFunc();
  // The registry is put back before the check, since the rest of the test and the tear-down run
  // with the same global pointer.
  group_root = registry;
  EXPECT_TRUE(orphan->m_bLastMember);
}

TEST_F(LethocerusBehaviour, TheCameraInterestFollowsTheAttack) {
  L* bug = bugOf(9, 0);
  putAt(bug, {0, 0, -2000});
  bug->ebProcessAIFunc();
  EXPECT_EQ(bug->m_Modules.m_CameraModule.m_iPriority, 2);
  bug->m_Modules.m_AttackModule.beginAttack();
  bug->m_Modules.m_CameraModule.m_iExtra = 3;
  bug->ebProcessAIFunc();
  // The priority rises from 2 to 5 while the attack is held, and the same pass sets the extra
  // value back to 0.
  EXPECT_EQ(bug->m_Modules.m_CameraModule.m_iPriority, 5);
  EXPECT_EQ(bug->m_Modules.m_CameraModule.m_iExtra, 0);
}

// A whole appearance in frames: the immediate strike surfaces ahead, strikes
// at frame 20 of ATTACK03_B, and its loop end in state 3 makes the next one.
TEST_F(LethocerusBehaviour, AnImmediateStrikeRunsThrough) {
  for (int i = 0; i < TEnemyManager::kImmunityFrames; ++i) frames(1);
  L* bug = scripted(10);
  runUntilSurfaced(bug);
  partner(10);
  putAt(bug, {0, 0, -40});
  bug->m_Modules.m_AttackModule.endAttack();
  bug->reinit(5, 0);
  bug->m_iActionNext = 0;
  ASSERT_EQ(bug->m_iState, 4);
  lookups.clear();
  int struckAt = -1, backAt = -1;
  // The limit of 400 frames stops a run that never comes back. Both marks start at -1, so a strike
  // or a return that did not happen fails the checks below.
  for (int frame = 1; frame <= 400 && backAt < 0; ++frame) {
    frames(1);
    if (struckAt < 0 && strikes() > 0) struckAt = frame;
    // State 1 marks the next appearance, because the queued action 0 surfaces in that state while
    // the immediate strike began in state 4.
    if (bug->m_iState == 1) backAt = frame;
  }
  EXPECT_GT(struckAt, 0);
  EXPECT_GT(backAt, struckAt);
  EXPECT_EQ(bug->m_iAction, 0);
  EXPECT_FALSE(bug->m_Modules.m_AttackModule.isAttack());
}

}  // namespace

}  // namespace lethocerus_behaviour_test
}  // namespace enemytest
