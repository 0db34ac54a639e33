// The scene-object module with the species' model and animations loaded
// through the bank manager: building the model, whole and over several
// calls; the step start's blends, hard starts and speed compensation; the
// sequence and post steps as frames pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/State.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/enemy/tests/SpyEnemy.h"
#include "game/presentation/ShadowStates.h"

namespace enemytest {

namespace enemy_so_model_test {
namespace {

// Rows: 0 wait (60 frames), 1 damage (20), 2 dead (30), 3 walk (30, mirrored), 4 missing.
const VRBEnemySOModule::SAnimationTable kRows[] = {
    {"em_wait.ixo", {0}}, {"em_damage.ixo", {0}}, {"em_dead.ixo", {0}}, {"em_walk.ixo", {1}}, {"em_none.ixo", {0}}};
constexpr int kRowNum = 5;

// A step gives its row, then among other fields its blend frames (-1 for the default of ten, 0 for
// a hard start), its option set and, in the last braces, 1 to loop the row or 0 to play it once.
const SSequenceAnim kWaitSteps[] = {{0, 1.0f, -1, nullptr, {1}}};
const SSequenceAnim kDamageSteps[] = {{1, 1.0f, 0, nullptr, {0}}};
const SSequenceAnim kDeadSteps[] = {{2, 1.0f, 0, nullptr, {0}}};
// Both steps play row 3, so going from the first to the second restarts the very row that is
// playing.
const SSequenceAnim kAttackSteps[] = {{3, 1.0f, -1, nullptr, {0}}, {3, 1.0f, -1, nullptr, {0}}};
const SSequenceAnim kWalkSteps[] = {{3, 1.0f, -1, nullptr, {1}}};
// Category, priority, step count and steps; the count has to match the array. Death at 327680
// outranks damage at 262144, which outranks the attack at 196608; the two normal sequences stand
// at 0.
const SSequence kWait = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWaitSteps};
const SSequence kDamage = {VRB_SEQ_CATEGORY_DAMAGE, 262144, 1, kDamageSteps};
const SSequence kDead = {VRB_SEQ_CATEGORY_DEATH, 327680, 1, kDeadSteps};
const SSequence kAttack = {VRB_SEQ_CATEGORY_ATTACK, 196608, 2, kAttackSteps};
const SSequence kWalk = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWalkSteps};
// The names index kTable, so both have to keep the same order.
enum { WAIT, DAMAGE, DEAD, ATTACK, WALK };
const SSequence* const kTable[] = {&kWait, &kDamage, &kDead, &kAttack, &kWalk};

class EnemySOModelTest : public EnemyFixture {
 protected:
  // GoogleTest calls these on the test's own fixture class, so the bank's per-suite set-up has to
  // be forwarded here.
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  // The bank has to be open before a test loads a model. A failed ASSERT here makes GoogleTest
  // skip the test body, so no test runs with enemy still null. The console is cleared last, so
  // that said() counts nothing from the construction.
  void SetUp() override {
    EnemyFixture::SetUp();
    ASSERT_TRUE(bank.open());
    enemy = new TSpyEnemy(3, at(0, 0, 0));
    console.clear();
  }
  VRBEnemySOModule& so() { return enemy->m_Modules.m_SOModule; }
  // The model built and the table installed, at z scale `z`.
  void build(float z = 1.0f) {
    // The scale goes in first: initSequence already starts a sequence, and the speed of that step
    // depends on it. The log is cleared last so that this first start is not counted by the tests.
    so().m_vScale = {1, 1, z};
    so().initSceneObject("em_test.efo", kRowNum, kRows);
    so().initSequence(5, kTable);
    spyLog().clear();
  }
  // The module's share of a frame.
  void step() {
    // processSequence takes up a waiting request, so a sequence requested before step() can be
    // current when it returns.
    so().processAction();
    so().processSequence();
    so().processPost();
  }
  // Null for a row whose file was missing and for a number outside the rows.
  ixo::Animation* row(int n) { return so().getAnimation(n); }
  // Counts entries equal to the whole string, so an entry logged with arguments would need them
  // spelt out too.
  int logged(const std::string& hook) const { return static_cast<int>(std::count(spyLog().begin(), spyLog().end(), hook)); }

  SpeciesBank bank;
  TSpyEnemy* enemy = nullptr;
};

TEST_F(EnemySOModelTest, BuildsTheModelAndItsRows) {
  build();
  ASSERT_NE(so().m_pSceneObject, nullptr);
  EXPECT_TRUE(enemy->m_bModel);
  EXPECT_EQ(so().getTreeNum(), 2);
  // Zeroed by hand so that the 2 below can only come from setTreeNumber.
  so().m_ulTreeNum = 0;
  so().setTreeNumber();
  EXPECT_EQ(so().getTreeNum(), 2) << "taken again from the scene object";
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(row(i), nullptr) << i;
    EXPECT_EQ(row(i), so().m_pSceneObject->_pAnimationArray[i]) << "row " << i << " is id " << i + 1;
  }
  // The missing file costs one message and leaves row 4 null; the model still counts as built.
  EXPECT_EQ(row(4), nullptr);
  EXPECT_EQ(said("cannot find em_none.ixo(em_test.efo)"), 1);
  // One number on either side of the valid range 0 to 4.
  EXPECT_EQ(row(-1), nullptr);
  EXPECT_EQ(row(5), nullptr);

  ov::_sTree* body = so().getTree(0);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(so().getTree(2), nullptr);
  // The centre bone is held as a node index, here that of the pelvis in the body's tree.
  EXPECT_EQ(so().getCenterBone(), body->getNodeByName("j_pelvis")->ulNodeIndex);
  EXPECT_TRUE(so().m_bPelvis);
  ASSERT_FALSE(body->mapModelNode.empty());
  ov::_sModel* model = body->mapModelNode.begin()->second->getModel();
  // Set once the model is built; the same flag is looked at again after beginDeath.
  EXPECT_NE(model->ulFlags & ov::_sModel::FLAG_FILTER_COLOR, 0u);
  const ov::_sSerial::_sShape* shape = model->getShapeHeader()->getShape(0);
  // The ASSERTs end the test before a null state or role would be dereferenced.
  ASSERT_NE(shape->state, nullptr);
  const ShadowUserData* role = shadowUserData(shape->state->pUserData);
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(role->ucCaster, 1) << "the body casts a shadow";

  // Rows of a missing file are ignored by every row operation.
  so().startAnimation(4, ixo::Animation::PLAY_LOOP, 3.0f);
  so().stopAnimation(4);
  // startAnimation acts on the row at once: its state and frame 3 can be read without a step.
  so().startAnimation(1, ixo::Animation::PLAY_LOOP, 3.0f);
  EXPECT_EQ(row(1)->_state, ixo::Animation::STATE_PLAY);
  EXPECT_FLOAT_EQ(row(1)->_currentFrame, 3.0f);
  so().stopAnimation(1);
  EXPECT_EQ(row(1)->_state, ixo::Animation::STATE_STOP);

  // Death switches the filter colour off.
  so().beginDeath();
  EXPECT_EQ(model->ulFlags & ov::_sModel::FLAG_FILTER_COLOR, 0u);
}

// Without a pelvis the model still counts as built and the centre bone falls back to node 0.
// Without a model file there is no scene object, and the later calls have to cope with the null
// pointer.
TEST_F(EnemySOModelTest, WithoutPelvisOrWithoutModel) {
  so().initSceneObject("em_nopelvis.efo", kRowNum, kRows);
  EXPECT_TRUE(enemy->m_bModel);
  EXPECT_FALSE(so().m_bPelvis);
  EXPECT_EQ(so().getCenterBone(), 0u);

  auto* bodiless = new TSpyEnemy(3, at(0, 0, 0));
  VRBEnemySOModule& m = bodiless->m_Modules.m_SOModule;
  m.initSceneObject("em_nothing.efo", kRowNum, kRows);
  EXPECT_EQ(m.m_pSceneObject, nullptr);
  EXPECT_FALSE(bodiless->m_bModel);
  EXPECT_EQ(m.getTreeNum(), 0);
  m.setTreeNumber();
  EXPECT_EQ(m.getTreeNum(), 0) << "no scene object";
  m.initSequence(5, kTable);
  // The attack's 196608 would beat the wait's 0, yet without a scene object processSequence leaves
  // the wait current.
  m.requestSequence(ATTACK, -1);
  m.processSequence();
  m.processPost();
  EXPECT_EQ(m.getCurrentSequence(), WAIT);
}

// The build returns 0 while work is left and 1 when it is done. The list of four results fails
// both when the build ends early and when it needs longer.
TEST_F(EnemySOModelTest, BuildsOverSeveralCalls) {
  so().initSceneObjectPocoInit(2);
  std::vector<int> results;
  for (int call = 0; call < 4; ++call) results.push_back(so().initSceneObjectPoco("em_test.efo", kRowNum, kRows));
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_TRUE(enemy->m_bModel);
  EXPECT_EQ(so().getTreeNum(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_NE(row(i), nullptr) << i;
  EXPECT_EQ(row(4), nullptr);
  EXPECT_EQ(said("cannot find em_none.ixo(em_test.efo)"), 1);
}

// Rows past the model's rows: said when their step starts, not when the
// table is installed (the spider boss's variants share a table whose
// stage-5 sequences only the stage-5 model has rows for); the step plays
// nothing.
const SSequenceAnim kStraySteps[] = {{9, 1.0f, -1, nullptr, {1}}};
const SSequence kStray = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kStraySteps};
const SSequence* const kStrayTable[] = {&kWait, &kStray};

TEST_F(EnemySOModelTest, AStepOutsideTheRowsStartsNothing) {
  so().initSceneObject("em_test.efo", kRowNum, kRows);
  so().initSequence(2, kStrayTable);
  // Installing the table starts sequence 0 and does not look at the rows of the others.
  EXPECT_EQ(said("no animation row"), 0);
  so().setSequenceForce(1, -1, 0);
  EXPECT_EQ(said("sequence 1 step 0: no animation row 9"), 1);
  // The switch itself goes through and only the animation is missing, so code reading
  // m_current.anim has to expect null while a sequence is current.
  EXPECT_EQ(so().getCurrentSequence(), 1);
  EXPECT_EQ(so().m_current.anim, nullptr);
  step();
  EXPECT_FLOAT_EQ(so().getFrameSpeed(), 0.0f);
}

TEST_F(EnemySOModelTest, RequestsWithActionsAndPriorityOne) {
  build();
  // Two normal sequences: the one of priority 1 interrupts the other, not the reverse.
  static const SSequence kRun = {VRB_SEQ_CATEGORY_NORMAL, 1, 1, kWalkSteps};
  static const SSequence* const table[] = {&kWait, &kRun};
  auto* runner = new TSpyEnemy(3, at(0, 0, 0));
  VRBEnemySOModule& m = runner->m_Modules.m_SOModule;
  m.initSceneObject("em_test.efo", kRowNum, kRows);
  m.initSequence(2, table);
  m.requestSequence(1, -1);
  // The request waits until processSequence compares it with the current sequence: 1 against 0
  // gets through, while 0 against 1 further down does not.
  m.processSequence();
  EXPECT_EQ(m.getCurrentSequence(), 1);
  m.requestSequence(0, -1);
  m.processSequence();
  EXPECT_EQ(m.getCurrentSequence(), 1);

  // An action attached to a request becomes current with the sequence.
  so().requestSequence(ATTACK, -1);
  // The sequence has to be requested first, because an action is accepted only for the sequence
  // that is waiting.
  so().requestSequenceAction(ATTACK, 7, 70);
  spyLog().clear();
  step();
  EXPECT_EQ(so().getCurrentSequence(), ATTACK);
  EXPECT_EQ(so().getCurrentAction(), 7);
  EXPECT_EQ(logged("ebSetActionFunc"), 1);
}

TEST_F(EnemySOModelTest, KindScaleAndRadius) {
  TTestEnemy* big = spawn(13);
  ASSERT_NE(big, nullptr);
  // Written before initCharacter, which multiplies it into the kind's own 1.6: 1.6 * 2 = 3.2 in z,
  // while x stays 1.6. The cull radius comes from the table unscaled.
  gEnemyManager_getScale()->z = 2.0f;
  VRBEnemySOModule& m = big->m_Modules.m_SOModule;
  m.initCharacter();
  EXPECT_FLOAT_EQ(m.m_vScale.x, 1.6f);
  EXPECT_FLOAT_EQ(m.m_vScale.z, 3.2f);
  EXPECT_FLOAT_EQ(m.m_fCullRadius, VRBEnemyParamTbl[13].fRadius);
}

TEST_F(EnemySOModelTest, StepStartsBlendOrStartHard) {
  build();
  EXPECT_EQ(row(0)->_state, ixo::Animation::STATE_PLAY);
  EXPECT_EQ(row(0)->_playMode, ixo::Animation::PLAY_LOOP);
  for (int i = 0; i < 5; ++i) step();

  // Blend -1: ten frames from the waiting pose, which stands still.
  so().setSequenceForce(ATTACK, -1, 0);
  EXPECT_EQ(so().m_iBlendFrames, 10);
  // The old row stays in m_previous as the source of the blend while the new one already plays.
  EXPECT_EQ(so().m_previous.anim, row(0));
  EXPECT_FLOAT_EQ(row(0)->_speed, 0.0f);
  EXPECT_EQ(row(3)->_state, ixo::Animation::STATE_PLAY);
  EXPECT_EQ(row(3)->_playMode, ixo::Animation::PLAY_ONCE);

  // Two steps on one row: a restart from 0 without a blend.
  for (int i = 0; i < 3; ++i) step();
  // Ends the step early, so processSequence moves on from step 0 to 1. A row has a single
  // _currentFrame and cannot hold the old pose while it starts again, hence no source to blend
  // from.
  so().m_bAdvanceNow = true;
  so().processSequence();
  EXPECT_EQ(so().getCurrentSequenceAnimation(), 1);
  EXPECT_EQ(so().m_previous.anim, nullptr);
  EXPECT_FLOAT_EQ(so().getCurrentFrame(), 0.0f);

  // An override of 8 holds for the next step only; blend 0 starts hard.
  so().m_iBlendOverride = 8;
  so().m_bBlendOverride = true;
  so().setSequenceForce(WAIT, -1, 0);
  // 8 in place of the 10 that the wait's own -1 would give.
  EXPECT_EQ(so().m_iBlendFrames, 8);
  so().setSequenceForce(DAMAGE, -1, 0);
  EXPECT_EQ(so().m_iBlendFrames, 0);
  EXPECT_EQ(so().m_previous.anim, nullptr);
  // After a hard start the old row is stopped, not held as a source.
  EXPECT_EQ(row(0)->_state, ixo::Animation::STATE_STOP);
  EXPECT_FLOAT_EQ(row(1)->_currentFrame, 0.0f);
}

TEST_F(EnemySOModelTest, NormalSpeedsFollowTheZScale) {
  build(1.6f);
  // Normal sequences divide their speed by the z scale: 1 / 1.6 = 0.625. The attack below is of
  // another category and keeps 1.
  EXPECT_FLOAT_EQ(so().getFrameSpeed(), 0.625f);
  so().setSequenceForce(ATTACK, -1, 0);
  EXPECT_FLOAT_EQ(so().getFrameSpeed(), 1.0f);
  so().setFrameSpeed(2.0f);
  EXPECT_FLOAT_EQ(so().getFrameSpeed(), 2.0f);
  so().setSequenceForce(WAIT, -1, 0);
  // The second argument names the sequence the speed is meant for. The wait is current, not the
  // attack, so nothing changes. With -1 below it holds for the current one, and 2 * 0.625 = 1.25
  // shows that the scale still counts.
  so().requestFrameSpeed(2.0f, ATTACK);
  step();
  EXPECT_FLOAT_EQ(so().getFrameSpeed(), 0.625f);
  so().requestFrameSpeed(2.0f, -1);
  step();
  EXPECT_FLOAT_EQ(so().getFrameSpeed(), 1.25f);
}

TEST_F(EnemySOModelTest, PlayOnceEndsHoldAtEndWaits) {
  build();
  so().requestSequence(DAMAGE, -1);
  int frames = 0;
  // The request is taken up only inside the first step, so the condition is tested after it; a
  // plain while would find the wait current and not run at all. The limit of 100 ends the loop if
  // the sequence does not.
  do {
    step();
    ++frames;
  } while (so().getCurrentSequence() == DAMAGE && frames < 100);
  EXPECT_EQ(so().getCurrentSequence(), WAIT);
  // The damage row has 20 frames; the range leaves room for the frames that start and leave it.
  EXPECT_GE(frames, 19);
  EXPECT_LE(frames, 22);
  EXPECT_EQ(logged("ebSetDefaultSequenceFunc"), 1);

  so().requestSequence(DAMAGE, -1);
  step();
  so().m_bHoldAtEnd = true;
  // Sixty steps are three times the row's length, so it is the hold that keeps the sequence here.
  // m_bAdvanceNow then overrides the hold.
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(so().getCurrentSequence(), DAMAGE);
  so().m_bAdvanceNow = true;
  step();
  EXPECT_EQ(so().getCurrentSequence(), WAIT);
}

TEST_F(EnemySOModelTest, LoopsFramesAndAdvanceAtEnd) {
  build();
  int crossings = 0;
  // The wait loops over 60 frames, so 130 steps pass its end twice, near 60 and 120, and frame 5
  // three times, near 5, 65 and 125.
  for (int i = 0; i < 130; ++i) {
    step();
    crossings += so().isCurrentFrame(5.0f) ? 1 : 0;
  }
  EXPECT_EQ(crossings, 3) << "once in each of the passes over frame 5";
  EXPECT_EQ(so().getCurrentAnimLoopCount(), 2);
  EXPECT_EQ(logged("ebAnimLoopFunc"), 2);
  // A loop does not reset these counts; they run on from the start of the step and of the
  // sequence.
  EXPECT_EQ(so().getFramesInStep(), 130);
  EXPECT_EQ(so().getFramesInSequence(), 130);

  so().setSequenceForce(WALK, -1, 0);
  // The walk would loop on; the flag makes the end of its 30 frames the end of the sequence.
  // setSequenceForce has switched at once, so this loop can test its condition before the first
  // step.
  so().m_bAdvanceAtEnd = true;
  int frames = 0;
  while (so().getCurrentSequence() == WALK && frames < 100) {
    step();
    ++frames;
  }
  EXPECT_EQ(so().getCurrentSequence(), WAIT);
  EXPECT_GE(frames, 29);
  EXPECT_LE(frames, 32);
}

TEST_F(EnemySOModelTest, DeathDropsAttacksAndFadesOnce) {
  build();
  enemy->m_Modules.m_LifeModule.m_fLife = 0;
  so().beginDeath();
  step();
  EXPECT_EQ(so().getCurrentSequence(), DEAD);
  // 196608 against the death's 327680: the request is refused and also cleared, so it cannot come
  // up later.
  so().requestSequence(ATTACK, -1);
  step();
  EXPECT_EQ(so().getCurrentSequence(), DEAD);
  EXPECT_FALSE(so().hasSequenceRequest());
  // Forty steps outlast the 30-frame death row. Its end starts the life module's second count and
  // keeps the death sequence, with no default sequence taken.
  for (int i = 0; i < 40; ++i) step();
  EXPECT_TRUE(enemy->m_Modules.m_LifeModule.m_bSecondCount);
  EXPECT_EQ(so().getCurrentSequence(), DEAD);
  EXPECT_EQ(logged("ebSetDefaultSequenceFunc"), 0);
}

}  // namespace

}  // namespace enemy_so_model_test
}  // namespace enemytest
