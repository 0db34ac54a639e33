// The scene-object module's sequence bookkeeping without a model: the
// defaults a table gives, requests and their priorities, switching with
// the owner's rewrite, the stack, actions, what follows a sequence, the
// damage and death requests and the option entries of the current step.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpyEnemy.h"

namespace enemytest {

namespace enemy_so_module_test {
namespace {

// The second field is the command that the option test reads back.
const SAnimOptionData kAttackOptions[] = {{0, 1, {5}}, {80, 2, {6}}, {80, 3, {7}}};
const SAnimOptionDataSet kAttackOptionSet = {3, kAttackOptions};
const SSequenceAnim kWaitSteps[] = {{0, 1.0f, -1, nullptr, {1}}};
const SSequenceAnim kRunSteps[] = {{1, 1.0f, -1, nullptr, {1}}};
const SSequenceAnim kDamageSteps[] = {{2, 1.0f, 0, nullptr, {0}}};
const SSequenceAnim kDeadSteps[] = {{3, 1.0f, 0, nullptr, {0}}};
// The steps differ in options, three entries against none, and in blend, -1 against 8, so a test
// can tell which one is current.
const SSequenceAnim kAttackSteps[] = {{4, 1.0f, -1, &kAttackOptionSet, {0}}, {0, 1.0f, 8, nullptr, {1}}};
const SSequence kWait = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWaitSteps};
const SSequence kRun = {VRB_SEQ_CATEGORY_NORMAL, 1, 1, kRunSteps};
const SSequence kDamage = {VRB_SEQ_CATEGORY_DAMAGE, 262144, 1, kDamageSteps};
const SSequence kDead = {VRB_SEQ_CATEGORY_DEATH, 327680, 1, kDeadSteps};
const SSequence kAttack = {VRB_SEQ_CATEGORY_ATTACK, 196608, 2, kAttackSteps};
// 0 wait, 1 run, 2 damage, 3 dead, 4 attack.
const SSequence* const kTable[] = {&kWait, &kRun, &kDamage, &kDead, &kAttack};
// The first normal sequence is number 1 here, and there is no damage or death sequence to be
// found.
const SSequence* const kNoDamageTable[] = {&kAttack, &kRun, &kWait};

// A spy that may turn one sequence into another as it starts.
class TRewritingSpy : public TSpyEnemy {
 public:
  using TSpyEnemy::TSpyEnemy;
  // Both arguments are references, so what is written here is what the module starts. The base
  // call comes first, so the log has its entry whether or not the sequence is rewritten.
  void ebSetSequenceFunc(int& sequence, int& step) override {
    TSpyEnemy::ebSetSequenceFunc(sequence, step);
    if (sequence == m_iFrom) sequence = m_iTo;
  }
  // -2 is neither a sequence number nor the -1 used elsewhere as a special value, so nothing is
  // rewritten until a test sets m_iFrom.
  int m_iFrom = -2;
  int m_iTo = -2;
};

class EnemySOModuleTest : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    enemy = new TRewritingSpy(3, at(0, 0, 0));
    // Cleared before the table is installed, so the log still holds the start of the first
    // sequence.
    spyLog().clear();
    so().initSequence(5, kTable);
  }
  VRBEnemySOModule& so() { return enemy->m_Modules.m_SOModule; }

  TRewritingSpy* enemy = nullptr;
};

TEST_F(EnemySOModuleTest, DefaultsAndTheFirstSequence) {
  // The first sequence of a category is its default: the wait, 0, and not the run, 1. The attack
  // category reads 0 although the attack is sequence 4.
  EXPECT_EQ(so().getDefaultSequence(VRB_SEQ_CATEGORY_NORMAL), 0);
  EXPECT_EQ(so().getDefaultSequence(VRB_SEQ_CATEGORY_DAMAGE), 2);
  EXPECT_EQ(so().getDefaultSequence(VRB_SEQ_CATEGORY_DEATH), 3);
  EXPECT_EQ(so().getDefaultSequence(VRB_SEQ_CATEGORY_ATTACK), 0);
  EXPECT_EQ(so().getCurrentSequence(), 0);
  EXPECT_EQ(so().getCurrentSequenceAnimation(), 0);
  EXPECT_EQ(spyLog(), std::vector<std::string>{"ebSetSequenceFunc"});

  auto* other = new TSpyEnemy(3, at(0, 0, 0));
  VRBEnemySOModule& m = other->m_Modules.m_SOModule;
  m.initSequence(3, kNoDamageTable);
  EXPECT_EQ(m.getDefaultSequence(VRB_SEQ_CATEGORY_NORMAL), 1);
  // With no sequence of the category the default is 0, which in this table is the attack.
  EXPECT_EQ(m.getDefaultSequence(VRB_SEQ_CATEGORY_DAMAGE), 0);
  EXPECT_EQ(m.getDefaultSequence(VRB_SEQ_CATEGORY_DEATH), 0);
  // The module starts with the normal default and not simply with sequence 0.
  EXPECT_EQ(m.getCurrentSequence(), 1);
  EXPECT_EQ(m.getCurrentSequenceCategory(), 0);
}

TEST_F(EnemySOModuleTest, RequestsByPriority) {
  // -1 takes the priority from the table, and the call returns it.
  EXPECT_EQ(so().requestSequence(4, -1), 196608);
  so().requestSequence(3, -1);
  EXPECT_EQ(so().getRequestedSequence(), 3);
  so().requestSequence(4, -1);  // lower: dropped
  EXPECT_EQ(so().getRequestedSequence(), 3);
  // The damage's own 262144 would lose to the waiting death, so the priority is given by hand to
  // make a tie.
  so().requestSequence(2, 327680);  // equal: replaces
  EXPECT_EQ(so().getRequestedSequence(), 2);
  // Sequence 2 is waiting, so an action for 4 is refused with a message and the waiting action
  // stays -1.
  so().requestSequenceAction(4, 7, 1);
  EXPECT_EQ(said("illegal sequenceID(4 <> 2) (requestSequenceAction:7)"), 1);
  EXPECT_EQ(so().getRequestedSequenceAction(), -1);
  so().requestSequenceAction(2, 7, 1);
  EXPECT_EQ(so().getRequestedSequenceAction(), 7);
  EXPECT_EQ(so().getRequestedSequenceActionPriority(), -1);

  // With -1 the action gets priority 3, as the return value shows, so the next request at 3 is a
  // tie. The last argument decides ties: false keeps the waiting action, true replaces it.
  EXPECT_EQ(so().requestAction(3, -1, false), 3);
  so().requestAction(4, 3, false);  // equal: kept
  EXPECT_EQ(so().getRequestedAction(), 3);
  so().requestAction(4, 3, true);
  EXPECT_EQ(so().getRequestedAction(), 4);
  so().processAction();
  EXPECT_EQ(so().getActionForSequence(), 4);
  EXPECT_FALSE(so().hasActionRequest());
  // With an action current the request needs at least its priority.
  so().setAction(9, 5);
  // 4 is below the current action's 5, so action 1 is dropped; further down 5 against 5 is enough
  // for action 2.
  so().requestAction(1, 4, false);
  so().processAction();
  EXPECT_EQ(so().getActionForSequence(), 4);
  so().requestAction(2, 5, false);
  so().processAction();
  EXPECT_EQ(so().getActionForSequence(), 2);
  EXPECT_EQ(so().getActionForSequencePriority(), 5);
}

TEST_F(EnemySOModuleTest, SwitchingAndTheStack) {
  spyLog().clear();
  so().setSequence(0, 0);
  EXPECT_TRUE(spyLog().empty()) << "already there";
  // Unlike setSequence, this starts the same sequence again, hook included.
  so().resetCurrentSequence();
  EXPECT_EQ(spyLog(), std::vector<std::string>{"ebSetSequenceFunc"});
  enemy->m_iFrom = 1;
  enemy->m_iTo = 4;
  so().setSequenceForce(1, 0, 0);
  EXPECT_EQ(so().getCurrentSequence(), 4) << "rewritten by the owner";
  EXPECT_EQ(so().getCurrentSequencePriority(), 1) << "the priority of the sequence asked for";
  so().setSequenceNormal(0, -1, 0);
  EXPECT_EQ(so().getCurrentSequence(), 4) << "a lower priority";
  // The table ends at 4. An unknown number is reported and the current sequence goes on.
  so().setSequence(9, 0);
  EXPECT_EQ(said("no sequence 9"), 1);
  EXPECT_EQ(so().getCurrentSequence(), 4);

  // An empty stack answers {-1, -1}, so a caller has to check before using the pair as a sequence
  // and a step.
  EXPECT_EQ(so().popSequence(), (std::pair<int, int>{-1, -1}));
  // Step 1 and not 0, so that the entries show the step being saved too.
  so().setSequenceAnimation(1);
  so().pushSequence();
  so().enqueueSequence(2);
  // -1 stands for what is current, sequence 4 at step 1, while the 2 above enters at step 0.
  so().enqueueSequence(-1);
  EXPECT_EQ(so().m_stack, (std::vector<std::pair<int, int>>{{4, 1}, {2, 0}, {4, 1}}));
  EXPECT_EQ(so().popSequence(), (std::pair<int, int>{4, 1}));
}

TEST_F(EnemySOModuleTest, WhatFollowsASequence) {
  so().setSequenceForce(4, 0, 0);
  so().setAction(6, 1);
  spyLog().clear();
  // With nothing stacked the normal default follows, and action 6 ends along with its sequence.
  so().setNextSequence();
  EXPECT_EQ(so().getCurrentSequence(), 0);
  EXPECT_EQ(so().getCurrentAction(), -1);
  EXPECT_EQ(spyLog(),
            (std::vector<std::string>{"ebSetSequenceFunc", "ebSetActionFunc", "ebSetDefaultSequenceFunc"}));
  // No action is current any more, so the message carries both numbers, -1 and 3.
  so().endAction(3);
  EXPECT_EQ(said("endAction:-1 3"), 1);

  // Dead with nothing stacked: the fade starts once and the pose holds.
  enemy->setLife(0);
  so().setSequenceForce(3, 0, 0);
  // With life left the same call went to sequence 0 above; at life 0 it stays at 3.
  so().setNextSequence();
  EXPECT_EQ(so().getCurrentSequence(), 3);
  EXPECT_TRUE(enemy->m_Modules.m_LifeModule.m_bSecondCount);

  // Damage and death requests.
  enemy->setLife(10);
  so().setSequenceForce(0, 0, 0);
  // Puts something on the stack, so that beginDeath can be seen to empty it and a dead enemy has
  // no saved sequence to return to.
  so().pushSequence();
  so().beginDamage();
  EXPECT_EQ(so().m_iDamageFlash, 20);
  EXPECT_EQ(so().getRequestedSequence(), 2);
  so().beginDeath();
  EXPECT_TRUE(so().m_stack.empty());
  // The death's 327680 beats the damage request of 262144 that was still waiting.
  EXPECT_EQ(so().getRequestedSequence(), 3);
}

TEST_F(EnemySOModuleTest, OptionDataAndOptionEntries) {
  VRBEnemyOptionData option;
  option.setSequenceSetType(VRBEnemyOptionData::SEQSET_SEQ);
  option.setSequenceParam(4);
  enemy->parseOptionData(&option);
  EXPECT_EQ(so().getCurrentSequence(), 4);
  // An ASSERT, because the lines below dereference entries that a shorter set would not have.
  // Valid numbers are 0 to 2, and 3 gives null.
  ASSERT_EQ(so().getAnimOptionDataNum(), 3);
  EXPECT_EQ(so().getAnimOptionData(0)->command, 1);
  EXPECT_EQ(so().getAnimOptionData(2)->command, 3);
  EXPECT_EQ(so().getAnimOptionData(3), nullptr);
  // Step 1 has no option set, which counts as no entries, and brings its own blend of 8 frames.
  so().setNextSequenceAnimation();
  EXPECT_EQ(so().getAnimOptionDataNum(), 0);
  EXPECT_EQ(so().m_iBlendFrames, 8);
  // Step 1 was the last of two, so going on from it marks the sequence as finished.
  so().setNextSequenceAnimation();
  EXPECT_TRUE(so().m_bSequenceFinished);
}

}  // namespace

}  // namespace enemy_so_module_test
}  // namespace enemytest
