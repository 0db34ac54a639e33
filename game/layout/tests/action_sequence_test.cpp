// The action sequences frame by frame: the controller's starts, caution
// blink, merge and grade; the trials' data sets, steps, layouts and life
// penalty; the button and aim trials with scripted start buttons and gun
// positions, writer-made action layouts in the bank, a seeded generator and
// the game's score manager, whose recorded results the tests read.
#include "game/layout/tests/ActionSequenceFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "game/screens/tests/GameParamFixture.h"

namespace action_sequence_test {

namespace {

using actiontest::ActionSequences;

// ---- data sets

TEST_F(ActionSequences, TheDataSetsFollowTheTimeAllowance) {
  // Typed from the table. Columns: set, lead-in at R 0, its R factor,
  // window at R 0, result, penalty, delay, caution start and end at R 0
  // (set 3's move with the lead-in), instruction, player values, needle
  // lead, speed-up (0 none), scenes, action index (-1 unchanged).
  struct Row {
    // The lead-in is expected as lead + leadR x R and the window as window + R. With a factor of
    // -1 the two move against each other, so their sum stays put: set 1 gives 33 and 55 at R 0, 30
    // and 58 at R 3, 39 and 49 at R -6, 88 frames each time. Set 17 has factor 0, so there the
    // longer window is not paid for by the lead-in.
    int set, lead, leadR, window, result, penalty, delay, cStart, cEnd;
    bool instruction;
    int p1, p2, needle;
    float speed;
    int scene[5];
    // An index of -1 is checked as "left alone": the loop writes kUnset before setData and expects
    // to find it again afterwards.
    int index;
  };
  const Row rows[] = {
      {0, 445, -1, 55, 99, 5, 35, 0, 0, true, 1, 0, 0, 0, {5, -1, 6, 7, 8}, 0},
      {1, 33, -1, 55, 99, 5, 30, 0, 0, false, 0, 2, 0, 0, {-1, -1, 9, 10, 11}, 1},
      {2, 33, -1, 55, 99, 15, 35, 0, 0, false, 1, 2, 0, 0, {-1, -1, 12, 13, -1}, 2},
      {3, 905, -1, 225, 240, 15, 100, 385, 515, true, 4, 4, 0, 0, {14, 15, 16, 17, -1}, 3},
      {4, 729, -1, 110, 615, 20, 243, 180, 290, true, 4, 4, 2, 0, {18, 19, 20, 21, 22}, 4},
      {7, 58, -1, 120, 539, 20, 130, 0, 0, false, 4, 4, 2, 6.0f, {-1, -1, 34, 35, 36}, 2},
      {8, 1336, -1, 240, 239, 30, 35, 1159, 1338, false, 3, 3, 0, 0, {-1, -1, -1, -1, -1}, -1},
      {9, 189, -1, 90, 818, 20, 35, 60, 150, false, 3, 3, 2, 0, {41, -1, 42, 43, 44}, 0},
      {13, 240, -1, 120, 100, 25, 35, 5, 115, false, 3, 3, 2, 9.0f, {-1, -1, -1, -1, -1}, -1},
      {14, 29, -1, 120, 100, 30, 35, 0, 0, false, 3, 3, 2, 9.0f, {-1, -1, -1, -1, -1}, -1},
      {15, 59, -1, 60, 180, 30, 35, 0, 0, false, 3, 3, 2, 0, {-1, -1, -1, -1, -1}, -1},
      {16, 720, -1, 240, 990, 20, 35, 600, 710, false, 3, 3, 0, 0, {49, 50, 51, 52, 53}, 0},
      {17, 1594, 0, 180, 120, 5, 240, 1470, 1591, false, 3, 3, 2, 2.0f, {63, -1, -1, -1, -1}, -1},
      {18, 35, -1, 55, 100, 5, 35, 0, 0, false, 1, 1, 0, 0, {-1, -1, -1, -1, -1}, -1},
      {19, 35, -1, 55, 100, 5, 35, 0, 0, false, 1, 1, 0, 0, {-1, -1, -1, -1, -1}, -1},
      {20, 1670, -1, 180, 330, 5, 430, 1365, 1486, false, 3, 3, 2, 2.0f, {83, 84, 85, 86, -1}, 0},
      {21, 120, 0, 0, 0, 0, 0, 5, 105, false, 1, 1, 0, 0, {-1, -1, -1, -1, -1}, -1},
  };
  constexpr int kUnset = 77;  // an action number no set writes
  // The allowance's integer part R: 0, the longest (3) and the shortest
  // (-6) the difficulty gives.
  const struct {
    paramtest::Difficulty state;
    int r;
  } allowances[] = {{paramtest::kActionPlain, 0}, {paramtest::kActionLongest, 3}, {paramtest::kActionShortest, -6}};
  for (const auto& allowance : allowances) {
    const int r = allowance.r;
    paramtest::putDifficulty(allowance.state);
    // The cast drops the fraction toward zero, so R is the integer part for the negative allowance
    // too. It is an assertion because the expectations below are computed from R and would mean
    // nothing with another difficulty.
    ASSERT_EQ(static_cast<int>(g_GameParam.getActionTimeRate()), r);
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "set " << row.set << " R " << r);
      // Written anew for each row. Without it a set that must not touch the action number would be
      // compared with the index left by the row before it.
      scores.m_iActionNo = kUnset;
      vrbActionSqBase trial;
      trial.setData(row.set);
      const vrbActionSqBase::Data& d = trial.m_data;
      EXPECT_EQ(d.set, row.set);
      EXPECT_EQ(d.leadIn, row.lead + row.leadR * r);
      // Set 21 has no input window at all, so its 0 must stay 0 whatever the allowance; the other
      // sets add R in full.
      EXPECT_EQ(d.window, row.window + (row.set == 21 ? 0 : r));
      EXPECT_EQ(d.result, row.result);
      EXPECT_EQ(d.penalty, row.penalty);
      EXPECT_EQ(d.delay, row.delay);
      // Set 3 carries its caution along with the lead-in: 385 to 515 becomes 382 to 512 at R 3 and
      // 391 to 521 at R -6. The other sets keep their caution frames fixed even where their
      // lead-in moves.
      EXPECT_EQ(d.cautionStart, row.cStart - (row.set == 3 ? r : 0));
      EXPECT_EQ(d.cautionEnd, row.cEnd - (row.set == 3 ? r : 0));
      EXPECT_EQ(d.instruction, row.instruction);
      EXPECT_EQ(d.player[0], row.p1);
      EXPECT_EQ(d.player[1], row.p2);
      EXPECT_EQ(d.needleLead, row.needle);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(d.scene[i], row.scene[i]) << i;
      EXPECT_EQ(gSpeedChange, row.speed != 0.0f);
      // A table speed of 0 stands for no speed-up, which the game expresses as a multiplier of 1,
      // so that multiplying by it changes nothing. The exact comparison is fine because the
      // table's speeds are whole numbers.
      EXPECT_EQ(gTimingMulSpeed, row.speed != 0.0f ? row.speed : 1.0f);
      EXPECT_EQ(scores.m_iActionNo, row.index < 0 ? kUnset : row.index);
    }
  }
  // A set past the table keeps the values and says so.
  paramtest::putDifficulty(paramtest::kActionPlain);
  vrbActionSqBase trial;
  // Set 7 comes first because it turns the speed-up on. The unknown set 22 must then leave m_data
  // as set 7 filled it but still clear gSpeedChange, so a refused call is not entirely without
  // effect.
  trial.setData(7);
  trial.setData(22);
  EXPECT_EQ(count("vrbActionSqBase setData No Error\n"), 1);
  EXPECT_EQ(trial.m_data.set, 7);
  EXPECT_EQ(trial.m_data.result, 539);
  EXPECT_FALSE(gSpeedChange) << "reset before the refusal";
}

TEST_F(ActionSequences, TheRandomSetsDrawTheirRolesAndSet11TakesThePairSet10Left) {
  // The bit a seed gives the next draw.
  const auto bitOf = [](u32 seed) {
    // Seeding and drawing once shows the bit that the first draw after this seed will give. It
    // also moves the shared generator on, so a caller has to seed again before relying on it.
    ov::_sRandom::initRandMT(seed);
    return (ov::_sRandom::getRandMT_U32() & 1u) != 0;
  };
  u32 seeds[2] = {0, 0};  // a seed of bit 0 and one of bit 1
  bool found[2] = {false, false};
  // The search stops once both bits have a seed and keeps the lowest one for each. The comma
  // expression below puts both assignments under the one if.
  for (u32 seed = 1; !(found[0] && found[1]); ++seed) {
    const int b = bitOf(seed) ? 1 : 0;
    if (!found[b]) seeds[b] = seed, found[b] = true;
  }
  struct Row {
    int set;
    int bit;
    int p1, p2;
    int success, failure;  // scenes
  };
  const Row rows[] = {
      {5, 1, 1, 0, 26, 27},  {5, 0, 0, 2, 26, 27},  {6, 1, 0, 2, 29, 30},  {6, 0, 1, 0, 31, 32},
      {10, 0, 3, 3, -1, -1}, {10, 1, 1, 1, -1, -1}, {12, 0, 4, 4, -1, -1}, {12, 1, 3, 1, -1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "set " << r.set << " bit " << r.bit);
    // Seeding again here makes the bit the first thing setData draws. A further draw placed before
    // the role draw in setData would shift these expectations.
    ov::_sRandom::initRandMT(seeds[r.bit]);
    vrbActionSqBase trial;
    trial.setData(r.set);
    EXPECT_EQ(trial.m_data.player[0], r.p1);
    EXPECT_EQ(trial.m_data.player[1], r.p2);
    EXPECT_EQ(trial.m_data.scene[vrbActionSqBase::SCENE_SUCCESS], r.success);
    EXPECT_EQ(trial.m_data.scene[vrbActionSqBase::SCENE_FAILURE], r.failure);
    // The rest of the loop concerns the pair that set 10 leaves behind for set 11; sets 5, 6 and
    // 12 end here.
    if (r.set != 10) continue;
    EXPECT_EQ(controller->m_iAlternation, r.bit);
    // Set 11 draws nothing and takes the other pair.
    const u32 next = ov::_sRandom::getRandMT_U32();
    // The value in next was the generator's second draw. Seeding again and discarding one draw
    // returns the generator to where set 10 left it, so if set 11 drew a number, the comparison at
    // the end would meet the third draw instead.
    ov::_sRandom::initRandMT(seeds[r.bit]);
    ov::_sRandom::getRandMT_U32();
    vrbActionSqBase second;
    second.setData(11);
    // The pairs swap: after set 10 gave 3 and 3, set 11 gives 1 and 1, and the other way round.
    // The choice travels through the controller's m_iAlternation, not through the trial, which is
    // why a second trial object can pick it up.
    EXPECT_EQ(second.m_data.player[0], r.p1 == 3 ? 1 : 3);
    EXPECT_EQ(second.m_data.player[1], r.p1 == 3 ? 1 : 3);
    EXPECT_EQ(ov::_sRandom::getRandMT_U32(), next) << "no draw";
  }
}

// ---- the controller

TEST_F(ActionSequences, StartIsRefusedWhileRunningPastElevenOrTwiceInAFrame) {
  EXPECT_EQ(controller->start(12), 0);
  EXPECT_TRUE(controller->m_bReady);
  // Both fields get values a start has to wipe. The start of -1 returns 0, yet it still records
  // its number and clears the rate and the instruction flag; it differs from an accepted start in
  // leaving the controller ready.
  controller->m_iRate = 50;
  controller->m_bInstruction = true;
  EXPECT_EQ(controller->start(-1), 0);
  EXPECT_EQ(count("vrbActionSequence start no error\n"), 1);
  EXPECT_TRUE(controller->m_bReady) << "nothing would end it";
  EXPECT_EQ(controller->m_iSequenceNo, -1);
  EXPECT_EQ(controller->m_iRate, 0);
  EXPECT_FALSE(controller->m_bInstruction);
  controller->m_iRate = 50;
  // No exec runs between the calls, so this also shows that the two refused starts do not use up
  // the frame's one start.
  EXPECT_EQ(controller->start(3), 1);
  EXPECT_FALSE(controller->m_bReady);
  EXPECT_EQ(controller->m_iRunState, 1);
  EXPECT_EQ(controller->m_iSequenceNo, 3);
  EXPECT_EQ(controller->m_iRate, 0) << "cleared";
  EXPECT_EQ(controller->start(4), 0) << "the same frame";
  EXPECT_EQ(controller->m_iSequenceNo, 3);
  // Its scene task runs it, not the controller's frame; the scene's end
  // ends it.
  controller->exec();
  EXPECT_FALSE(controller->m_bReady);
  // The scene's end is what makes the controller ready again. The event below could not start
  // sequence 5 while sequence 3 was still running.
  controller->setend(true);
  EXPECT_TRUE(controller->m_bReady);
  EXPECT_EQ(controller->m_iRunState, 0);
  // The receiver's command 1 starts the sequence of its parameter 0.
  ASSERT_NE(controller->m_pEvent, nullptr);
  EXPECT_STREQ(controller->m_pEvent->name, "vrbActionSequence");
  // The command is written straight into the event module and exec picks it up. It must go back to
  // IDLE when taken, or the next exec would try to start the same sequence again.
  controller->m_pEvent->command = VRBEventModule::COMMAND_FIRE;
  controller->m_pEvent->p[0] = 5;
  controller->exec();
  EXPECT_EQ(controller->m_pEvent->command, VRBEventModule::IDLE);
  EXPECT_EQ(controller->m_iSequenceNo, 5);
  // new_Action starts the int it points to.
  const int seven = 7;
  // Sequence 5 is still running from the event, so it has to be ended before new_Action can be
  // accepted.
  controller->setend(true);
  new_Action(const_cast<int*>(&seven));
  EXPECT_EQ(controller->m_iSequenceNo, 7);
}

TEST_F(ActionSequences, TheCautionOfElevenBlinksUntilSequenceZeroStarts) {
  audiotest::RequestLogScope log;
  EXPECT_EQ(controller->start(11), 1);
  EXPECT_TRUE(controller->m_bReady) << "the caution alone runs no sequence";
  const int slot = controller->m_iCautionSlot;
  ASSERT_GE(slot, 0);
  EXPECT_EQ(trunkNo(slot), vrbActionSequence::kCautionTrunk);
  std::vector<int> sounds;
  for (int frame = 0; frame <= 130; ++frame) {
    SCOPED_TRACE(frame);
    // Clearing before each exec makes the cue count belong to this one frame, so the vector
    // collects the exact frames that sound.
    vrbRequestLog_clear();
    controller->exec();
    // The cue comes every 40 frames. The layout is dark for the second half of a cycle, 61 to 79
    // and 101 to 119, but the first cycle is the exception: 21 to 39 stays visible.
    const bool dark = (frame >= 61 && frame <= 79) || (frame >= 101 && frame <= 119);
    EXPECT_EQ(g_pFenwirth->m_slot[slot].bVisible, !dark);
    if (cues(log, vrbActionSqBase::kSoundCaution) != 0) sounds.push_back(frame);
  }
  EXPECT_EQ(sounds, (std::vector<int>{0, 40, 80, 120}));
  // Starting a real sequence has to release the caution's layout slot as well as forget its
  // number. The local copy of the slot is needed for the second check, since the controller's own
  // field is -1 by then.
  controller->start(0);
  EXPECT_EQ(controller->m_iCautionSlot, -1);
  EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
}

TEST_F(ActionSequences, ResultsMergeIntoTheRateAndTeamworkAndGradeTheSequence) {
  struct Row {
    const char* name;
    bool one, two;
    ActionResult result;
    // The rate is the sum of the points over one player's maximum, not over both: in the first row
    // 30 + 10 of 50 gives 80, where 40 of 70 would give 57. This fits trials that halve a pair's
    // points but report the maximum whole. An absent player's numbers are left out, so player 2
    // alone has 9 of 10, or 90.
    int rate, compatibility;  // after the merge, from 0
    // Grade 0 asks a pair for teamwork of 80 as well as the rate: 75 drops the first row to grade
    // 1. A player alone is not held to it, as the 79 in the third row shows. Rank 4 forces grade 2
    // even with a rate of 200, while the -1 of an absent player does not count as a failure.
    int grade;
  };
  const Row rows[] = {
      {"both", true, true, {{0, 1}, {30, 10}, {50, 20}, 0.75f}, 80, 75, 1},
      {"both, teamwork 80", true, true, {{0, 1}, {30, 10}, {50, 20}, 0.8f}, 80, 80, 0},
      {"player 1", true, false, {{0, -1}, {40, 0}, {50, 0}, 0.79f}, 80, 79, 0},
      {"player 2", false, true, {{-1, 1}, {0, 9}, {50, 10}, 0.0f}, 90, 0, 0},
      {"a failure", true, true, {{4, 0}, {50, 50}, {50, 50}, 1.0f}, 200, 100, 2},
      {"no maximum", true, false, {{0, -1}, {10, 0}, {0, 0}, 0.0f}, 0, 0, 1},
      {"nobody", false, false, {{-1, -1}, {10, 10}, {10, 10}, 1.0f}, 0, 0, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    play(r.one, r.two);
    // The merge adds to what the controller already holds, so each row has to start from an empty
    // result.
    controller->initResult();
    scores.m_ActionResult = r.result;
    controller->setResult();
    EXPECT_EQ(controller->m_iRate, r.rate);
    EXPECT_EQ(controller->m_iCompatibility, r.compatibility);
    // With nobody in play nothing is merged, not even as a zero. A maximum of 0 is merged, but
    // must give a rate of 0 and not a division by zero.
    EXPECT_EQ(controller->m_iMergeCount, r.one || r.two ? 1 : 0);
    EXPECT_EQ(controller->getResult(), r.grade);
  }
  // A second merge averages.
  play(true, false);
  controller->initResult();
  scores.m_ActionResult = {{0, -1}, {40, 0}, {50, 0}, 0.5f};
  controller->setResult();
  scores.m_ActionResult = {{0, -1}, {25, 0}, {50, 0}, 0.25f};
  controller->setResult();
  // The averages are integers: the rates give 65, and the teamwork values 50 and 25 give 37, the
  // half being dropped.
  EXPECT_EQ(controller->m_iRate, (80 + 50) / 2);
  EXPECT_EQ(controller->m_iCompatibility, (50 + 25) / 2);
  EXPECT_EQ(controller->m_iMergeCount, 2);
}

// ---- the trial base

// A trial that records its steps.
struct CountingTrial : vrbActionSqBase {
  // The base class calls this once per step, and a single calc may run several steps. Counting
  // m_bFirstStep apart shows that one step of a frame is marked as its first; trials use that to
  // tell real frames from catch-up steps.
  void action_calc() override {
    ++steps;
    firstSteps += m_bFirstStep ? 1 : 0;
  }
  int steps = 0;
  int firstSteps = 0;
};

TEST_F(ActionSequences, ALateSceneAddsStepsAndTheCautionWindowBlinks) {
  CountingTrial trial;
  trial.setData(10);  // caution from frame 1 to 170
  // A catch-up of 2 comes on top of the normal step, so the single calc covers frames 0, 1 and 2.
  // The caution due at frame 1 is therefore reached in the middle of a call and must not be
  // missed.
  scene().m_iCatchUp = 2;
  trial.calc();
  EXPECT_EQ(trial.steps, 3);
  EXPECT_EQ(trial.firstSteps, 1);
  EXPECT_EQ(trial.m_iFrame, 3);
  const int slot = trial.m_iCautionSlot;
  ASSERT_GE(slot, 0) << "placed at frame 1";
  EXPECT_EQ(trunkNo(slot), vrbActionSequence::kCautionTrunk);
  // Back to one step per call. With the catch-up left at 2 the frame would run 3, 6 and so on to
  // 168 and 171, stepping past the 170 that the loop and the next check depend on.
  scene().m_iCatchUp = 0;
  bool darkSeen = false;
  while (trial.m_iFrame < 170) {
    trial.calc();
    darkSeen = darkSeen || !g_pFenwirth->m_slot[slot].bVisible;
  }
  EXPECT_TRUE(darkSeen);
  // Frame 170 is still to be processed here: calc works on the current m_iFrame and then advances
  // it. So the caution must still be placed now and be gone after one more call.
  ASSERT_NE(trial.m_iCautionSlot, -1);
  trial.calc();  // frame 170
  EXPECT_EQ(trial.m_iCautionSlot, -1);
  EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
}

TEST_F(ActionSequences, RankAndResultLayoutsByPlayerRankAndGrade) {
  vrbActionSqBase trial;
  for (int rank = 0; rank <= 4; ++rank) {
    SCOPED_TRACE(rank);
    trial.putRank2D(vrbActionSqBase::PLAYER_1, rank);
    trial.putRank2D(vrbActionSqBase::PLAYER_2, rank);
    // The rank layouts lie in pairs, player 1 on the even number and player 2 on the odd one: rank
    // 0 uses 24 and 25, rank 4 uses 32 and 33.
    EXPECT_EQ(trunkNo(trial.m_iRankSlot[0]), 24 + 2 * rank);
    EXPECT_EQ(trunkNo(trial.m_iRankSlot[1]), 25 + 2 * rank);
    trial.delRank2D();
    EXPECT_EQ(trial.m_iRankSlot[0], -1);
  }
  trial.putRank2D(vrbActionSqBase::PLAYER_1, -1);
  EXPECT_EQ(trial.m_iRankSlot[0], -1);
  controller->m_iSequenceNo = 10;
  trial.putRank2D(vrbActionSqBase::PLAYER_1, 0);
  EXPECT_EQ(trial.m_iRankSlot[0], -1) << "sequence 10 shows none";
  // Sequence 10 suppresses the rank display, so the number is put back before the result layouts
  // are tested.
  controller->m_iSequenceNo = 0;

  struct Row {
    int grade;
    bool show;
    int r1, r2;
    int trunk;   // of the result layout, -1 none
    int branch;  // of the teamwork layout
  };
  // The teamwork branch runs opposite to the grade: 2 for grade 0, 1 for grade 1 and 0 for grade
  // 2. The last row turns the result layout off and still expects the teamwork layout, so the show
  // flag governs the former alone.
  const Row rows[] = {{0, true, 0, 1, 34, 2}, {1, true, 1, 1, 19, 1}, {2, true, 4, 0, 20, 0}, {1, false, 2, 3, -1, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.grade);
    trial.m_iRank[0] = r.r1;
    trial.m_iRank[1] = r.r2;
    trial.putResult2D(r.grade, r.show);
    EXPECT_EQ(trunkNo(trial.m_iResultSlot), r.trunk);
    ASSERT_EQ(trunkNo(trial.m_iCompatSlot), 35);
    // The three branches exclude one another, so the two that should be still are checked along
    // with the one that should run.
    for (int b = 0; b < 3; ++b) EXPECT_EQ(runs(trial.m_iCompatSlot, b), b == r.branch) << b;
    trial.delResult2D();
  }
  play(true, false);
  trial.putResult2D(0, true);
  EXPECT_EQ(trial.m_iCompatSlot, -1) << "teamwork only with both players";
  trial.delResult2D();
}

TEST_F(ActionSequences, AStateOutsideTheCycleSaysSoAndStillCountsDown) {
  vrbActionSq_Btn trial;
  trial.initialize(1);
  // The state is forced after initialize, which would otherwise set a valid one. The timer has to
  // go on falling, from 5 to 4, with the message as the sole sign of the bad state.
  trial.m_iState = 7;
  trial.m_iTimer = 5;
  trial.calc();
  EXPECT_EQ(count("vrbActionSequence MODE_ERROR\n"), 1);
  EXPECT_EQ(trial.m_iTimer, 4);
}

TEST_F(ActionSequences, ThePenaltyIsHalvedForTwoAndLeavesOnePointExceptInSet4) {
  struct Row {
    const char* name;
    bool two;
    int set;
    float life, after;
  };
  // The halving is done in integers: set 0's penalty of 5 becomes 2 for each of two players, and
  // both halves leave the one shared life, so 100 drops to 96 and not to 95. Set 2 would take 15
  // from 10 and stops at 1; set 4 would take 20 and may reach 0.
  const Row rows[] = {{"one player", false, 0, 100, 95},
                      {"two players: 2 each", true, 0, 100, 96},
                      {"one point left", false, 2, 10, 1},
                      {"set 4 takes the last", false, 4, 10, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    play(true, r.two);
    acpPlayer::s_fLife = r.life;
    vrbActionSqBase trial;
    trial.setData(r.set);
    trial.decLife();
    EXPECT_FLOAT_EQ(acpPlayer::s_fLife, r.after);
  }
}

// ---- the button trial

TEST_F(ActionSequences, ButtonTrialAPlayerWithoutAButtonTakesThePartnersSuccess) {
  // Set 0: player 1 has the button; R 0: lead-in 445, window 55.
  audiotest::RequestLogScope log;
  vrbActionSq_Btn trial;
  trial.initialize(0);
  EXPECT_EQ(trial.m_iTimer, 445);
  trial.calc();
  EXPECT_EQ(scene().m_iQueue[0], 5) << "the lead-in scene";
  EXPECT_EQ(controller->m_iRunState, vrbActionSqBase::STATE_LEAD_IN);
  // What the auto-player reads: the kind and the players' roles.
  EXPECT_EQ(controller->m_iActionKind, 0);
  // These are set 0's player values handed on unchanged: 1 for the player with the button and 0
  // for the one without.
  EXPECT_EQ(controller->m_iRequest[0], 1);
  EXPECT_EQ(controller->m_iRequest[1], 0);
  // The instruction at lead-in - 40 slows the plants; - 320 ends it.
  while (trial.m_iTimer > 445 - 40) trial.calc();
  // A step acts on the timer as it stands and then lowers it. The loop above stops with 405
  // reached but not yet processed, so this extra call is the one that brings up the instruction.
  // The same pairing of loop and call is used for the later marks.
  trial.calc();
  EXPECT_NE(trial.m_iInstSlot, -1);
  EXPECT_TRUE(controller->m_bInstruction);
  EXPECT_FLOAT_EQ(VRBArrangeObject_getFrameSpeedTimes(), 0.33333334f);
  EXPECT_NE(player1.hpGaugeHidden, 0);
  while (trial.m_iTimer > 445 - 320) trial.calc();
  trial.calc();
  EXPECT_EQ(trial.m_iInstSlot, -1);
  EXPECT_FALSE(controller->m_bInstruction);
  // The slowdown is global to the arranged objects and not part of the trial, so it has to be back
  // at 1 when the instruction leaves or play would go on at a third of its speed.
  EXPECT_FLOAT_EQ(VRBArrangeObject_getFrameSpeedTimes(), 1.0f);
  while (trial.m_iTimer > 30) trial.calc();
  trial.calc();
  ASSERT_NE(trial.m_iPromptSlot, -1);
  for (int b : {12, 22, 13, 23}) EXPECT_FALSE(runs(trial.m_iPromptSlot, b)) << b;
  vrbRequestLog_clear();
  while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) trial.calc();
  EXPECT_EQ(cues(log, vrbActionSqBase::kSoundStart), 1);
  // The step that leaves the lead-in loads the window of 55 and already counts one frame of it, so
  // the first input step after this loop sees 54.
  EXPECT_EQ(trial.m_iTimer, 55 - 1);
  EXPECT_TRUE(runs(trial.m_iPromptSlot, 12)) << "player 1's button";
  EXPECT_FALSE(runs(trial.m_iPromptSlot, 10));
  EXPECT_FALSE(g_pFenwirth->m_slot[trial.m_iMarkerSlot[1]].bVisible) << "player 2 has none";
  EXPECT_TRUE(getJvsOutputOn(0x80));
  EXPECT_FALSE(getJvsOutputOn(0x10));

  // Player 1 presses ten frames into the window.
  while (trial.m_iTimer > 55 - 10) trial.calc();
  hold(player1, true);
  trial.calc();
  hold(player1, false);
  EXPECT_EQ(trial.m_iPlayerState[0], 1);
  // The input time is the window less the timer of the step that read the press: the loop stopped
  // at 45, and 55 - 45 = 10.
  EXPECT_EQ(trial.m_iInputTime[0], 10);
  EXPECT_EQ(cues(log, vrbActionSqBase::kSoundSuccess), 1);
  EXPECT_TRUE(runs(trial.m_iPromptSlot, 13));
  // The score manager adds teamwork up across trials, so the checks below compare differences and
  // not totals.
  const float teamworkBefore = scores.m_fCompatibility;
  const int teamworkMaxBefore = scores.m_iCompatibilityMax;
  while (trial.m_iState == vrbActionSqBase::STATE_INPUT) trial.calc();
  EXPECT_EQ(trial.m_iPlayerState[1], 1) << "inherited";
  EXPECT_EQ(trial.m_iInputTime[1], 10);
  // Both pressed 10 frames into the 55: rank 0, the 20 points halved for
  // the pair.
  const ActionResult& result = scores.m_ActionResult;
  EXPECT_EQ(trial.m_iRank[0], 0);
  EXPECT_EQ(trial.m_iRank[1], 0);
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(result.rank[p], 0) << p;
    EXPECT_EQ(result.point[p], 10) << p;
    EXPECT_EQ(result.pointMax[p], 20) << p;
  }
  EXPECT_EQ(player1.actionPoints, 10);
  EXPECT_EQ(player2.actionPoints, 10);
  // The pair's teamwork over the window, set 0's weight 50: together (b
  // 1.5) and early (a).
  const float a = 1.0f - 0.5f * (10.0f + 10.0f) / (2.0f * 55.0f);
  // Here a is 1 - 10 / 110, about 0.909. The result keeps that plain factor, while the running
  // total also takes the 1.5 for acting together: about 68.2 points are added while the maximum
  // grows by 50, so the sum may exceed its maximum.
  EXPECT_FLOAT_EQ(result.compatibility, a);
  EXPECT_FLOAT_EQ(scores.m_fCompatibility - teamworkBefore, a * 1.5f * 50.0f);
  EXPECT_EQ(scores.m_iCompatibilityMax - teamworkMaxBefore, 50);
  EXPECT_EQ(cues(log, vrbActionSqBase::kSoundFailure), 0);
  EXPECT_EQ(trunkNo(trial.m_iRankSlot[0]), 24);
  EXPECT_EQ(trial.m_iRankSlot[1], -1) << "no button and no press: no rank shown";
  EXPECT_FALSE(getJvsOutputOn(0x80 | 0x10)) << "lamps off";
  EXPECT_EQ(controller->m_iRate, 100) << "merged";
  EXPECT_EQ(controller->m_iCompatibility, static_cast<int>(100.0f * a));
  // Set 0 has -1 as its second scene and that one is not queued, so the success scene directly
  // follows the lead-in scene at index 1.
  EXPECT_EQ(scene().m_iQueue[1], 6) << "the success scene";
  EXPECT_EQ(scene().m_iQueue[2], 8) << "the closing scene";
  while (trial.m_iState == vrbActionSqBase::STATE_RESULT) trial.calc();
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100.0f) << "no penalty after a success";
  EXPECT_EQ(trial.m_iMarkerSlot[0], -1);
  EXPECT_EQ(trial.m_iRankSlot[0], -1);
  trial.calc();
  EXPECT_EQ(controller->m_iRunState, vrbActionSqBase::STATE_DONE);
  scene().del();
  TDirection::AllClear();
}

TEST_F(ActionSequences, ButtonTrialAWrongPressFailsBothAndTakesLifeAtItsFrame) {
  // Set 1: only player 2 has a button; player 1 presses anyway. Only
  // player 1 is in play, but player 2's button is still read.
  play(true, false);
  audiotest::RequestLogScope log;
  vrbActionSq_Btn trial;
  trial.initialize(1);
  while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) trial.calc();
  hold(player1, true);
  hold(player2, true);
  trial.calc();
  hold(player1, false);
  hold(player2, false);
  // The value 0 also stands for a player who is still undecided, so it proves little at this
  // point. The certain signs of failure come after the window: player 2's 1 has been turned back
  // to 0 and the failure cue has sounded.
  EXPECT_EQ(trial.m_iPlayerState[0], 0) << "no button: failed";
  EXPECT_EQ(trial.m_iPlayerState[1], 1) << "the absent player's press counts";
  while (trial.m_iState == vrbActionSqBase::STATE_INPUT) trial.calc();
  EXPECT_EQ(trial.m_iPlayerState[0], 0);
  EXPECT_EQ(trial.m_iPlayerState[1], 0) << "a failure fails both";
  EXPECT_EQ(cues(log, vrbActionSqBase::kSoundFailure), 1);
  // Set 1 has no lead-in scene, so the failure scene is the first entry in the queue.
  EXPECT_EQ(scene().m_iQueue[0], 10) << "the failure scene";
  // The penalty (5, one player) comes result - delay - 1 = 68 frames
  // before the result's end.
  while (trial.m_iTimer > 99 - 30 - 1) {
    // Checked before every step of the loop, so a penalty taken even one frame early fails here.
    // The next call handles timer 68 and must take the 5 points.
    EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100.0f);
    trial.calc();
  }
  trial.calc();
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 95.0f);
  while (trial.m_iState == vrbActionSqBase::STATE_RESULT) trial.calc();
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 95.0f) << "once";
  scene().del();
  TDirection::AllClear();
}

// ---- the aim trial

TEST_F(ActionSequences, AimDirectionsAndPowerLevels) {
  vrbActionSq_Dir trial;
  struct Row {
    int direction;
    float x, y;
    int code;
    float power;
  };
  // The power is the part of the gun position that points in the wanted direction, and a position
  // on the opposite side gives 0 instead of a negative value. Directions 0 to 3 are +Y, +X, -Y and
  // -X, with codes 6, 4, 2 and 0. Direction 4 does not exist and gives code 0 and power 0.
  const Row rows[] = {{0, 0.2f, 0.5f, 6, 0.5f},  {0, 0.2f, -0.5f, 6, 0.0f}, {1, 0.7f, 0.0f, 4, 0.7f},
                      {1, -0.7f, 0.0f, 4, 0.0f}, {2, 0.0f, -0.9f, 2, 0.9f}, {3, -0.3f, 0.0f, 0, 0.3f},
                      {3, 0.3f, 0.0f, 0, 0.0f},  {4, 1.0f, 1.0f, 0, 0.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "direction " << r.direction << " at " << r.x << ", " << r.y);
    trial.m_iDirection[0] = r.direction;
    // Neither -1 is a value the rows expect, so an output that getDirection failed to write would
    // show up.
    int code = -1;
    float power = -1.0f;
    trial.getDirection(vrbActionSqBase::PLAYER_1, r.x, r.y, &code, &power);
    EXPECT_EQ(code, r.code);
    EXPECT_FLOAT_EQ(power, r.power);
  }
  struct Level {
    float power;
    int level;
  };
  // The values sit close on both sides of each limit, near 0.267, 0.533 and 0.8. A limit itself
  // belongs to the lower level: 0.8 is still level 2, and level 3 needs strictly more.
  for (const Level& l : {Level{0.0f, 0}, Level{0.26666665f, 0}, Level{0.26666668f, 1}, Level{0.53333330f, 1},
                         Level{0.53333336f, 2}, Level{0.8f, 2}, Level{0.80000007f, 3}, Level{1.0f, 3}}) {
    EXPECT_EQ(vrbActionSq_Dir::checkPower(l.power), l.level) << l.power;
  }
}

TEST_F(ActionSequences, AimTrialAnAimMustHoldThreeFrames) {
  // Set 18: both aim toward -X (set 10's first pair, drawn below).
  vrbActionSq_Dir trial;
  trial.initialize(18);
  // initialize takes the directions from the set's player values, so they are replaced afterwards.
  // Both players now have to aim toward -X, which means a negative gunX.
  trial.m_iDirection[0] = trial.m_iDirection[1] = 3;
  while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) trial.calc();
  ASSERT_NE(trial.m_iArrowSlot[0], -1);
  EXPECT_EQ(controller->m_iActionKind, 3);
  EXPECT_EQ(trunkNo(trial.m_iArrowSlot[0]), 6);
  EXPECT_EQ(trunkNo(trial.m_iGaugeSlot[1]), 9);
  player1.gunX = -0.81f;
  trial.calc();
  trial.calc();
  EXPECT_EQ(trial.m_iPlayerState[0], 0);
  // In this trial m_iWork counts the frames still to be held. It starts at 3, and two frames at
  // level 3 leave 1. The next aim of -0.79 is just level 2 and puts the full 3 back, so the hold
  // has to be unbroken.
  EXPECT_EQ(trial.m_iWork[0], 1);
  EXPECT_EQ(trial.m_iShownLevel[0], 3);
  EXPECT_TRUE(runs(trial.m_iArrowSlot[0], 5));
  EXPECT_FALSE(runs(trial.m_iArrowSlot[0], 0));
  player1.gunX = -0.79f;
  trial.calc();
  EXPECT_EQ(trial.m_iPlayerState[0], 0) << "still pending";
  EXPECT_EQ(trial.m_iWork[0], 3) << "the hold starts again";
  EXPECT_EQ(trial.m_iShownLevel[0], 2);
  player1.gunX = -0.9f;
  const int before = trial.m_iTimer;
  for (int i = 0; i < 3; ++i) trial.calc();
  EXPECT_EQ(trial.m_iPlayerState[0], 1) << "three frames above the mark";
  // The three steps see before, before - 1 and before - 2, and the time is taken at the last of
  // them, when the hold is complete, not when the aim first passed the mark.
  EXPECT_EQ(trial.m_iInputTime[0], trial.m_data.window - (before - 2));
  EXPECT_TRUE(trial.m_bSuccess[0]);
  // A catch-up step does not count toward the hold.
  player2.gunX = -0.9f;
  scene().m_iCatchUp = 2;
  trial.calc();
  // If the hold counted steps instead of frames, this one late frame would have used up all three
  // and decided the player at once.
  EXPECT_EQ(trial.m_iWork[1], 2) << "one frame of three steps";
  scene().m_iCatchUp = 0;
}

TEST_F(ActionSequences, AimTrialAnAbsentPlayerIsDecidedByThePartnersMirroredAim) {
  play(false, true);
  const float teamworkBefore = scores.m_fCompatibility;
  const int teamworkMaxBefore = scores.m_iCompatibilityMax;
  vrbActionSq_Dir trial;
  trial.initialize(18);
  // The directions are made opposite on purpose. Player 2's gun at -0.95 counts as +0.95 when
  // mirrored, which is what the absent player 1 needs; with equal directions the mirrored aim
  // would point the wrong way.
  trial.m_iDirection[0] = 1;  // +X
  trial.m_iDirection[1] = 3;  // -X
  while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) trial.calc();
  EXPECT_FALSE(g_pFenwirth->m_slot[trial.m_iMarkerSlot[0]].bVisible);
  EXPECT_FALSE(g_pFenwirth->m_slot[trial.m_iArrowSlot[0]].bVisible);
  EXPECT_FLOAT_EQ(trial.m_vOffset[1][0], -320.0f) << "player 2's display to the centre";
  player2.gunX = -0.95f;
  for (int i = 0; i < 3; ++i) trial.calc();
  EXPECT_EQ(trial.m_iPlayerState[1], 1);
  EXPECT_EQ(trial.m_iPlayerState[0], 1) << "player 2's aim mirrored toward +X";
  EXPECT_FALSE(trial.m_bSuccess[0]) << "an absent player takes no part";
  while (trial.m_iState == vrbActionSqBase::STATE_INPUT) trial.calc();
  // Decided on the third input step: 3 frames into the window, 52 left:
  // rank 0, the 20 points whole for a player alone. The absent player ranks
  // -1.
  EXPECT_EQ(trial.m_iInputTime[0], 3);
  // Both players are decided by the same hold, so their times agree. The steps see the timer at
  // 54, 53 and 52, and 55 - 52 = 3.
  EXPECT_EQ(trial.m_iInputTime[1], 3);
  const ActionResult& result = scores.m_ActionResult;
  EXPECT_EQ(result.rank[0], -1);
  EXPECT_EQ(result.point[0], 0);
  EXPECT_EQ(result.rank[1], 0);
  EXPECT_EQ(result.point[1], 20);
  EXPECT_EQ(result.pointMax[1], 20);
  EXPECT_EQ(player2.actionPoints, 20);
  // Set 18 has no teamwork weight of its own (said), and one player earns
  // no teamwork.
  EXPECT_EQ(count("cannot find actionID 18\n"), 1);
  EXPECT_FLOAT_EQ(scores.m_fCompatibility, teamworkBefore);
  EXPECT_EQ(scores.m_iCompatibilityMax, teamworkMaxBefore);
  scene().del();
  TDirection::AllClear();
}

TEST_F(ActionSequences, TheMarkerGaugeStepsWholeFramesInShortWindowsAndFractionsInLongOnes) {
  struct Row {
    int window;
    int steps;          // input steps run
    float elapsed;      // the marker's time after them
  };
  // 56 frames: 100 / 55 a frame, in whole layout frames (step s stands at
  // (s - 1) x 100 / 55); 201 frames: 0.5 a frame.
  const Row rows[] = {{56, 11, 18.0f}, {201, 10, 5.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.window);
    vrbActionSq_Btn trial;
    trial.initialize(1);
    // Changed after initialize but before the lead-in ends, because the timer is loaded from the
    // window when the input opens. Set 1 gives player 2 the button, so marker 1 is the one to
    // measure.
    trial.m_data.window = r.window;
    while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) trial.calc();
    FnkTrunk* marker = g_pFenwirth->m_slot[trial.m_iMarkerSlot[1]].pTrunk;
    for (int i = 0; i < r.steps; ++i) {
      trial.calc();
      // The test drives the trial without the engine's frame, so it has to advance the layout
      // itself. Eleven steps at a window of 56 give 10 x 100 / 55 = 18.18, cut to 18; ten steps at
      // 201 give 10 x 0.5 = 5 with the fraction kept along the way.
      marker->ServerPostExec();  // the layout table's post-step of the frame
    }
    EXPECT_FLOAT_EQ(marker->getElapsedTime(), r.elapsed);
  }
  TDirection::AllClear();
}

}  // namespace

// ---- the rapid-fire trial

// Set 3 at R 0: lead-in 905 with the instruction, window 225.
constexpr int kRapidSet = 3;
constexpr int kRapidLead = 905;
constexpr int kRapidWindow = 225;

TEST_F(ActionSequences, RapidFireTheLeadInBlinksTheLampsAndShowsTheInstruction) {
  vrbActionSq_Ren trial;
  trial.initialize(kRapidSet);
  EXPECT_EQ(trial.m_iTimer, kRapidLead);
  trial.calc();
  EXPECT_EQ(controller->m_iActionKind, 1);
  while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) {
    // Read before calc, since the lamps and the instruction are decided from the timer as it stood
    // before the step lowered it.
    const int timer = trial.m_iTimer;
    trial.calc();
    // The step that leaves the lead-in lights the lamps steadily, so the blink rule no longer
    // applies to it.
    if (trial.m_iState != vrbActionSqBase::STATE_LEAD_IN) break;
    // Bit 4 of the timer makes both lamps change together every 16 frames: off from 911 down to
    // 896, on from 895 down to 880.
    ASSERT_EQ(getJvsOutputOn(0x80), ((timer >> 4) & 1) != 0) << timer;
    ASSERT_EQ(getJvsOutputOn(0x10), ((timer >> 4) & 1) != 0) << timer;
    // With a lead-in of 905 the instruction stands for timers 335 down to 86, that is 250 frames.
    ASSERT_EQ(trial.m_iInstSlot != -1, timer <= kRapidLead - 570 && timer > kRapidLead - 820) << timer;
  }
  EXPECT_TRUE(getJvsOutputOn(0x80 | 0x10)) << "lit for the input";
  EXPECT_EQ(trunkNo(trial.m_iFrameSlot), 10);
  EXPECT_EQ(trunkNo(trial.m_iTimeGaugeSlot), 15);
  EXPECT_EQ(trunkNo(trial.m_iBarSlot[0]), 11);
  EXPECT_EQ(trunkNo(trial.m_iBarSlot[1]), 12);
  scene().del();
  TDirection::AllClear();
}

TEST_F(ActionSequences, RapidFireFillsTheSharedGaugeToExactlyTheTarget) {
  // Every player in play presses on every frame: 2 x 17 = 34 presses for
  // two (33 x 3 = 99 < 100), 17 for one (16 x 6 = 96).
  struct Row {
    const char* name;
    bool two;
    int presser;  // whose press fills the gauge
    // The shares are what counted toward the target. After 16 frames a pair stands at 48 each;
    // player 1's 17th press makes 51 and a total of 99, so player 2's press is cut to the 1 still
    // missing and ends at 49. Alone, a press is worth 6 and the 17th, from 96, is cut to 4.
    float share1, share2;
    int rank1, rank2;
    int points1, points2;
  };
  // Filled in 17 frames, some 60 presses a second: rank 0. A pair's shares
  // count double against the target of 100 and the points are halved:
  // 50 x 102 / 100 / 2 and 50 x 98 / 100 / 2.
  const Row rows[] = {{"two players", true, 1, 51.0f, 49.0f, 0, 0, 25, 24},
                      {"alone", false, 0, 100.0f, 0.0f, 0, -1, 50, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    play(true, r.two);
    audiotest::RequestLogScope log;
    // The rows share one score manager and the same players, so the points and the last result are
    // wiped to keep the first row out of the second.
    scores.m_ActionResult = ActionResult();
    scores.m_iActionNo = 0;
    player1.actionPoints = player2.actionPoints = 0;
    const float teamworkBefore = scores.m_fCompatibility;
    const int teamworkMaxBefore = scores.m_iCompatibilityMax;
    vrbActionSq_Ren trial;
    trial.initialize(kRapidSet);
    while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) trial.calc();
    hold(player1, true);
    hold(player2, r.two);
    // The input stays held throughout, and each calc counts it as one press per player. This makes
    // 15 frames; the late frame below is the 16th and leaves the gauge at 96 in both rows.
    for (int frame = 1; frame < 16; ++frame) trial.calc();
    EXPECT_EQ(trial.m_iPlayerState[0], 0);
    // A late frame: its catch-up steps press nothing.
    scene().m_iCatchUp = 2;
    // If the catch-up steps pressed too, this call would add three presses per player, bring the
    // count to 18 and fill the gauge a frame early.
    trial.calc();
    scene().m_iCatchUp = 0;
    EXPECT_EQ(trial.m_iPlayerState[0], 0) << "one press per player, not three";
    const int timer = trial.m_iTimer;
    vrbRequestLog_clear();
    trial.calc();
    hold(player1, false);
    hold(player2, false);
    ASSERT_EQ(trial.m_iPlayerState[0], 1);
    ASSERT_EQ(trial.m_iPlayerState[1], 1);
    EXPECT_FLOAT_EQ(trial.m_fGauge[0], r.share1);
    EXPECT_FLOAT_EQ(trial.m_fGauge[1], r.share2);
    EXPECT_FLOAT_EQ(trial.m_fGauge[0] + trial.m_fGauge[1], 100.0f);
    // Here m_iWork holds the timer at which the gauge was filled, unlike the aim trial's use of it
    // as a hold counter. Both players get the same value, since they share one gauge.
    EXPECT_EQ(trial.m_iWork[0], timer);
    EXPECT_EQ(trial.m_iWork[1], timer) << "one completion time";
    EXPECT_EQ(cues(log, vrbActionSqBase::kSoundSuccess), 1) << "the presser only";
    // The bars grow toward each other.
    const ZvMatrix& bar1 = g_pFenwirth->m_slot[trial.m_iBarSlot[0]].pTrunk->_status._coordinate;
    const ZvMatrix& bar2 = g_pFenwirth->m_slot[trial.m_iBarSlot[1]].pTrunk->_status._coordinate;
    // The bar's length is its horizontal scale, 0.51 for a share of 51. Player 2's scale is
    // negative, which flips the bar so that it grows leftward from its anchor at 364 while player
    // 1's grows rightward from -364.
    EXPECT_FLOAT_EQ(bar1.m[0], r.share1 * 0.01f);
    EXPECT_FLOAT_EQ(bar1.m[3], -364.0f);
    EXPECT_FLOAT_EQ(bar2.m[0], -0.01f * r.share2);
    EXPECT_FLOAT_EQ(bar2.m[3], 364.0f);
    EXPECT_FLOAT_EQ(bar2.m[7], -9.0f);
    while (trial.m_iState == vrbActionSqBase::STATE_INPUT) trial.calc();
    EXPECT_EQ(scores.m_iActionNo, 3) << "set 3's statistics column";
    const ActionResult& result = scores.m_ActionResult;
    EXPECT_EQ(trial.m_iRank[0], r.rank1);
    EXPECT_EQ(trial.m_iRank[1], r.rank2);
    EXPECT_EQ(result.rank[0], r.rank1);
    EXPECT_EQ(result.rank[1], r.rank2);
    EXPECT_EQ(result.point[0], r.points1);
    EXPECT_EQ(result.point[1], r.points2);
    EXPECT_EQ(result.pointMax[0], 50);
    EXPECT_EQ(player1.actionPoints, r.points1);
    EXPECT_EQ(player2.actionPoints, r.points2);
    if (r.two) {
      // In presses of 3: 33 required, 17 and 16 pressed; set 3's weight 300.
      const float a = (33.0f - 1.0f) / 33.0f + 0.2f;
      // The factor is 32 / 33 + 0.2, about 1.17, so some 351 points are added while the maximum
      // grows by 300. The stored result is cut to 1, but the running total takes the factor uncut.
      EXPECT_FLOAT_EQ(scores.m_fCompatibility - teamworkBefore, 300.0f * a);
      EXPECT_EQ(scores.m_iCompatibilityMax - teamworkMaxBefore, 300);
      EXPECT_FLOAT_EQ(result.compatibility, 1.0f) << "the factor stops at 1";
    } else {
      EXPECT_FLOAT_EQ(scores.m_fCompatibility, teamworkBefore) << "no teamwork alone";
      EXPECT_EQ(scores.m_iCompatibilityMax, teamworkMaxBefore);
    }
    EXPECT_EQ(cues(log, vrbActionSqBase::kSoundFailure), 0);
    EXPECT_FALSE(getJvsOutputOn(0x80 | 0x10)) << "lamps off";
    EXPECT_EQ(trial.m_iBarSlot[0], -1) << "the input layouts go at the evaluation";
    EXPECT_EQ(trial.m_iFrameSlot, -1);
    scene().del();
    TDirection::AllClear();
  }
}

TEST_F(ActionSequences, RapidFireShortOfTheTargetFailsAndTakesLife) {
  play(true, false);
  audiotest::RequestLogScope log;
  vrbActionSq_Ren trial;
  trial.initialize(kRapidSet);
  while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) trial.calc();
  hold(player1, true);
  // Sixteen presses at 6 each make 96, one press short of the target, so the window runs out with
  // the trial undecided.
  for (int frame = 0; frame < 16; ++frame) trial.calc();
  hold(player1, false);
  while (trial.m_iState == vrbActionSqBase::STATE_INPUT) trial.calc();
  EXPECT_FLOAT_EQ(trial.m_fGauge[0], 96.0f);
  EXPECT_EQ(trial.m_iPlayerState[0], 0);
  EXPECT_EQ(cues(log, vrbActionSqBase::kSoundFailure), 1);
  while (trial.m_iState == vrbActionSqBase::STATE_RESULT) trial.calc();
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100.0f - 15.0f);
  EXPECT_EQ(trial.m_iRankSlot[0], -1);
  scene().del();
  TDirection::AllClear();
}

// ---- the timing trial

// Runs a timing trial of a set, as sequence `sequence`, to its input.
void toNeedleInput(vrbActionSq_Tim& trial, int sequence, int set) {
  // The number is written directly and no start is made, because the trial reads it to pick its
  // needle behaviour. It has to be in place before initialize and the opening of the input.
  g_pActionSequence->m_iSequenceNo = sequence;
  trial.initialize(set);
  while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) trial.calc();
}

TEST_F(ActionSequences, TimingTheAccelerationBySequence) {
  // Columns: sequence, set, acceleration. Set 7 has a window of 120 and
  // speeds the needle up; set 15 has 60 and does not.
  struct Row {
    int sequence, set;
    // Speed grows by the acceleration each frame, so a window of n frames covers a x n x (n - 1) /
    // 2 degrees. The 360 thus carries the needle 180 degrees, from -180 to 0, within the window.
    // The 320 would cover 160 and stop short, but belongs to sets that also speed up; the 440
    // would cover 220 and run past. Sequences 9 and 10 start from a fixed value, whatever the
    // window.
    float acceleration;
  };
  const Row rows[] = {{3, 7, 360.0f / (120 * 119)},
                      {9, 15, 0.0060301507f},
                      {10, 15, 0.0060301507f},
                      {5, 7, 320.0f / (120 * 119)},
                      {5, 15, 440.0f / (60 * 59)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sequence * 100 + r.set);
    vrbActionSq_Tim trial;
    toNeedleInput(trial, r.sequence, r.set);
    EXPECT_EQ(controller->m_iActionKind, 2);
    EXPECT_FLOAT_EQ(trial.m_fAngle[0], -180.0f);
    EXPECT_FLOAT_EQ(trial.m_fAcceleration, r.acceleration);
  }
}

TEST_F(ActionSequences, TimingTheStopAngleIsAnIntegerAndTheWindowIs21Degrees) {
  // Columns: angle, speed, acceleration before the step; the stop angle;
  // success. The press lands 2 speed + 3 acceleration back.
  struct Row {
    float angle, speed, acceleration;
    // The first two rows bracket the limit: -19 - 2 = -21 succeeds and -22 fails. Fractions are
    // dropped, so 7.5 - 4 = 3.5 stops at 3. The third row computes 5 - 4 = 1 and yet expects 0. In
    // the last, -50.5 - 2 - 1.5 gives -54.
    float stop;
    bool success;
  };
  const Row rows[] = {{-19.0f, 1.0f, 0.0f, -21.0f, true},  {-20.0f, 1.0f, 0.0f, -22.0f, false},
                      {5.0f, 2.0f, 0.0f, 0.0f, true},       {7.5f, 2.0f, 0.0f, 3.0f, true},
                      {-50.5f, 1.0f, 0.5f, -54.0f, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.angle);
    play(true, true);
    vrbActionSq_Tim trial;
    toNeedleInput(trial, 5, 15);
    // The needle's state is overwritten after the input has opened, since opening it sets the
    // angle to -180 and the acceleration by sequence. The next step then works from exactly these
    // values.
    trial.m_fAngle[0] = r.angle;
    trial.m_fSpeed = r.speed;
    trial.m_fAcceleration = r.acceleration;
    hold(player1, true);
    trial.calc();
    hold(player1, false);
    EXPECT_FALSE(trial.m_bMoving[0]);
    EXPECT_FLOAT_EQ(trial.m_fAngle[0], r.stop);
    EXPECT_EQ(trial.m_iPlayerState[0], r.success ? 1 : 0);
    EXPECT_EQ(trial.isSuccess(vrbActionSqBase::PLAYER_1), r.success ? 1 : 0);
    EXPECT_TRUE(trial.m_bMoving[1]) << "player 2 did not press";
    EXPECT_EQ(trunkNo(trial.m_iStopMarkSlot[0]), 39);
  }
  vrbActionSq_Tim trial;
  toNeedleInput(trial, 5, 15);
  trial.m_fAngle[0] = -61.0f;
  hold(player1, true);
  trial.calc();
  hold(player1, false);
  EXPECT_TRUE(trial.m_bMoving[0]) << "no press counts below -60";
  // A player index outside the pair must be answered with 0 and a message and not used to read the
  // arrays. Each of the two functions reports under its own name.
  EXPECT_EQ(trial.isSuccess(static_cast<vrbActionSqBase::PLAYER>(2)), 0);
  EXPECT_EQ(trial.getBetweenSuccess(static_cast<vrbActionSqBase::PLAYER>(2)), 0);
  EXPECT_EQ(count("vrbActionSe_Tim isSuccess\n"), 1);
  EXPECT_EQ(count("vrbActionSe_Tim getBetweenSuccess\n"), 1);
}

TEST_F(ActionSequences, TimingAloneInSequence9BothNeedlesStopTogetherAndEndTheInput) {
  play(true, false);
  audiotest::RequestLogScope log;
  vrbActionSq_Tim trial;
  toNeedleInput(trial, 9, 15);
  // With a speed of 1 the press lands at -7, well inside the 21 degrees, so both needles stop on a
  // success and the trial has nothing left to wait for.
  trial.m_fAngle[0] = trial.m_fAngle[1] = -5.0f;
  trial.m_fSpeed = 1.0f;
  trial.m_fAcceleration = 0.0f;
  vrbRequestLog_clear();
  hold(player1, true);
  trial.calc();
  hold(player1, false);
  EXPECT_FALSE(trial.m_bMoving[1]) << "stopped by the partner's press";
  EXPECT_EQ(trial.m_iPlayerState[1], 1);
  EXPECT_FALSE(trial.m_bSuccess[1]) << "an absent player's success does not count";
  EXPECT_EQ(trial.m_iState, vrbActionSqBase::STATE_RESULT) << "the input ends in the frame both stop";
  EXPECT_EQ(cues(log, vrbActionSqBase::kSoundFailure), 0);
  EXPECT_EQ(cues(log, vrbActionSqBase::kSoundSuccess), 1);
  EXPECT_EQ(trial.m_iNeedleSlot[0], -1);
  scene().del();
  TDirection::AllClear();
}

TEST_F(ActionSequences, TimingAStopMarkShowsFor45Frames) {
  vrbActionSq_Tim trial;
  // The long window is needed because the test counts 46 frames after the press. In a window of 60
  // too little would be left to keep clear of the end of the input, which removes the trial's
  // layouts.
  toNeedleInput(trial, 5, 17);  // a window of 180
  trial.m_fAngle[0] = -30.0f;
  hold(player1, true);
  trial.calc();
  hold(player1, false);
  const int slot = trial.m_iStopMarkSlot[0];
  ASSERT_NE(slot, -1);
  for (int frame = 1; frame <= 45; ++frame) {
    trial.calc();
    ASSERT_TRUE(g_pFenwirth->m_slot[slot].bVisible) << frame;
  }
  // The 46th frame after the press hides the mark. Its slot is still held by the trial, so the
  // check reads the visible flag and not a freed slot.
  trial.calc();
  EXPECT_FALSE(g_pFenwirth->m_slot[slot].bVisible);
}

// The needles turn as mirror images about the screen axis: needle 1 by
// -angle 1 degrees, needle 2 by +angle 2; a stop mark takes its needle's
// matrix.
TEST_F(ActionSequences, TimingTheNeedlesTurnAsMirrorImagesAndAStopMarkTakesItsNeedlesTurn) {
  vrbActionSq_Tim trial;
  toNeedleInput(trial, 5, 17);
  trial.m_fAngle[0] = -20.0f;
  trial.m_fAngle[1] = -150.0f;
  // With no speed and no acceleration the press is not moved back, so the stop angle is exactly
  // -20, and needle 2 stays at -150 through the step.
  trial.m_fSpeed = trial.m_fAcceleration = 0.0f;  // the needles stand
  hold(player1, true);
  trial.calc();
  hold(player1, false);
  ASSERT_FALSE(trial.m_bMoving[0]);
  ASSERT_FLOAT_EQ(trial.m_fAngle[0], -20.0f);
  constexpr float kRad = 3.14159265f / 180.0f;
  struct Row {
    const char* what;
    int slot;
    float turn;  // degrees
  };
  const Row rows[] = {{"needle 1", trial.m_iNeedleSlot[0], 20.0f},
                      {"needle 2", trial.m_iNeedleSlot[1], -150.0f},
                      {"player 1's stop mark", trial.m_iStopMarkSlot[0], 20.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NE(r.slot, -1);
    const ZvMatrix& m = g_pFenwirth->m_slot[r.slot].pTrunk->_status._coordinate;
    // These four elements form a plain rotation in the screen plane, stored by rows with the
    // horizontal shift in m[3]. The signs of m[1] and m[4] are what tell a turn of 20 degrees from
    // its mirror image of -20, as the cosines are equal.
    EXPECT_NEAR(m.m[0], std::cos(r.turn * kRad), 1e-5f);
    EXPECT_NEAR(m.m[1], -std::sin(r.turn * kRad), 1e-5f);
    EXPECT_NEAR(m.m[4], std::sin(r.turn * kRad), 1e-5f);
    EXPECT_NEAR(m.m[5], std::cos(r.turn * kRad), 1e-5f);
    EXPECT_FLOAT_EQ(m.m[3], 0.0f);
  }
  EXPECT_EQ(trial.m_iStopMarkSlot[1], -1) << "player 2 has not pressed";
}

// Once player 1's needle passes -90 the acceleration takes the set's
// speed-up, once. Sequences 9 and 10 also grow it while player 1's needle is
// above -150 and cap the speed at 6; the others neither grow nor cap.
TEST_F(ActionSequences, TimingTheSpeedUpIsTakenOnceAndOnlyTheFastSequencesGrowAndCap) {
  struct Row {
    int sequence, set, window;
    float acceleration;  // at the input's start
    float speedUp;       // 1: none
    bool fast;
  };
  const Row rows[] = {{3, 7, 120, 360.0f / (120 * 119), 6.0f, false},
                      {7, 13, 120, 320.0f / (120 * 119), 9.0f, false},
                      {5, 15, 60, 440.0f / (60 * 59), 1.0f, false},
                      {9, 15, 60, 0.0060301507f, 1.0f, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sequence * 100 + r.set);
    vrbActionSq_Tim trial;
    toNeedleInput(trial, r.sequence, r.set);
    const float a = r.acceleration;
    ASSERT_FLOAT_EQ(trial.m_fAcceleration, a);
    // Below -150: neither rule; the speed stops at 6 in the fast ones.
    trial.m_fAngle[0] = trial.m_fAngle[1] = -155.0f;
    trial.m_fSpeed = 7.0f;
    trial.calc();
    EXPECT_FLOAT_EQ(trial.m_fAcceleration, a);
    // The cap is applied before the acceleration is added, so a fast sequence ends the step at 6 +
    // a, slightly above 6, and the others at 7 + a.
    EXPECT_FLOAT_EQ(trial.m_fSpeed, (r.fast ? 6.0f : 7.0f) + a);
    // Between -150 and -90: the fast ones grow by the window's frames used.
    trial.m_fAngle[0] = trial.m_fAngle[1] = -95.0f;
    trial.m_fSpeed = 0.0f;
    // Read before the step, as the growth uses the timer the step sees. For set 15 this is the
    // second input step, with 58 of 60 left: the acceleration grows by 2 x 0.00003.
    const int used = r.window - trial.m_iTimer;
    trial.calc();
    const float grown = r.fast ? a + static_cast<float>(used) * 0.00003f : a;
    EXPECT_FLOAT_EQ(trial.m_fAcceleration, grown);
    // A fast sequence goes on growing its acceleration above -150, so the fixed products expected
    // below hold just for the slow ones.
    if (r.fast) continue;
    // Past -90: the speed-up, and only once.
    trial.m_fAngle[0] = trial.m_fAngle[1] = -85.0f;
    trial.calc();
    // Set 7 multiplies by 6 and set 13 by 9; set 15 has no speed-up and stays as it was. Taking
    // the speed-up clears gSpeedChange, and that is what keeps the next step, at -80, from
    // multiplying again.
    EXPECT_FLOAT_EQ(trial.m_fAcceleration, a * r.speedUp);
    EXPECT_FALSE(gSpeedChange);
    trial.m_fAngle[0] = trial.m_fAngle[1] = -80.0f;
    trial.calc();
    EXPECT_FLOAT_EQ(trial.m_fAcceleration, a * r.speedUp);
  }
}

// Set 4 (lead-in 729) shows the timing instruction from lead-in - 290 to
// lead-in - 540.
TEST_F(ActionSequences, TimingTheInstructionShowsThroughItsPartOfTheLeadIn) {
  constexpr int kLead = 729;
  g_pActionSequence->m_iSequenceNo = 2;
  vrbActionSq_Tim trial;
  trial.initialize(4);
  ASSERT_EQ(trial.m_iTimer, kLead);
  while (trial.m_iState == vrbActionSqBase::STATE_LEAD_IN) {
    const int timer = trial.m_iTimer;
    trial.calc();
    if (trial.m_iState != vrbActionSqBase::STATE_LEAD_IN) break;
    // With a lead-in of 729 the instruction stands for timers 439 down to 190, again 250 frames as
    // in the rapid-fire trial.
    ASSERT_EQ(trial.m_iInstSlot != -1, timer <= kLead - 290 && timer > kLead - 540) << timer;
  }
  EXPECT_EQ(trial.m_iInstSlot, -1);
  scene().del();
  TDirection::AllClear();
}

}  // namespace action_sequence_test
