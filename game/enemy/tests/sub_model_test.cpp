// The carried sub-model on the species' fixture model ("em_test.efo") and
// animations: rows played once and chained, looping rows, pushed rows and
// their return, forced and unforced switches, the hidden end, a missing
// animation, and the matrix the owner gives.
#include <gtest/gtest.h>

// The species' bank first: its scene database headers must come before the
// window system's, which define names they use.
#include "game/enemy/tests/SpeciesModels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "anim/SceneObject.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemySubModel.h"
#include "game/enemy/tests/ModelQueue.h"
#include "game/shell/debug/Console.h"

namespace enemytest {

namespace sub_model_test {
namespace {

using ov::_sSerial::_sMatrix34;

// Animations: 0 damage (20 frames), 1 walk (30), 2 dead (30), 3 missing.
const VRBEnemyAnimationTable kAnimations[] = {
    {"em_damage.ixo", {0}}, {"em_walk.ixo", {0}}, {"em_dead.ixo", {0}}, {"em_none.ixo", {0}}};
// Rows: the two of the example, a third played once, one of the missing
// animation.
const VRBSOModule::SSimpleAnimationTable kRows[] = {
    // animation  speed  mode  chain
    {0, 1.0f, 1, 1},
    {1, 0.7f, 2, 0},
    {2, 1.0f, 1, 0},
    {3, 1.0f, 2, 0},
};
constexpr int kRowNum = 4;

class SubModel : public testing::Test {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  void SetUp() override {
    ASSERT_TRUE(bank.open());
    g_pAcpMain = &main;
    *g_dbgConsole.getDebugOutFlag() = true;
    console.clear();
    sub.initAnimation("em_test.efo", kAnimations, 4);
    sub.initAnimationTable(kRows, kRowNum);
    queue.clear();
  }
  void TearDown() override {
    *g_dbgConsole.getDebugOutFlag() = false;
    g_pAcpMain = nullptr;
  }
  // A frame of the owner: calc at the joint's matrix, then draw; whether
  // the sub-model was queued.
  bool frame() {
    queue.clear();
    sub.calc(&joint);
    sub.draw();
    return !queue.models().empty();
  }
  // Frames until the current row is no longer `row` or the model hides (at
  // most `limit`); the model is drawn in each while it plays.
  int framesWhileRow(int row, int limit = 200) {
    int n = 0;
    while (sub.getAnimationTableIndex() == row && sub.isPlaying() && n < limit) {
      const bool shown = frame();
      EXPECT_EQ(shown, sub.isPlaying()) << n;
      ++n;
    }
    return n;
  }
  // Frames a once row of the animation takes at the speed: from the first
  // frame to the last playable one.
  int onceFrames(int animation, float speed) const {
    const ixo::Animation* a = sub.getAnimation(animation);
    return static_cast<int>(std::ceil((a->_endFrame - 1.0f - a->_startFrame) / speed));
  }

  SpeciesBank bank;
  acpMain main;
  ModelQueue queue{main};
  vrtest::ConsoleCapture console;
  VRBSOModule sub;
  _sMatrix34 joint{{{1, 0, 0, 3}, {0, 1, 0, 4}, {0, 0, 1, 5}}};
};

TEST_F(SubModel, AChainedOnceRowIsFollowedByALoopingRowAndTheModelShowsThroughout) {
  EXPECT_FALSE(frame());  // not playing before a row is set
  sub.setAnimationTableIndex(0, false);
  EXPECT_EQ(sub.getAnimationTableIndex(), 0);
  EXPECT_EQ(sub.getCurrentAnimation(), sub.getAnimation(0));
  EXPECT_EQ(framesWhileRow(0), onceFrames(0, 1.0f));
  EXPECT_EQ(sub.getAnimationTableIndex(), 1);
  ixo::Animation* loop = sub.getAnimation(1);
  EXPECT_EQ(sub.getCurrentAnimation(), loop);
  EXPECT_EQ(loop->_speed, 0.7f);
  EXPECT_EQ(loop->_playMode, ixo::Animation::PLAY_LOOP);
  // Looping rows never end by themselves.
  EXPECT_EQ(framesWhileRow(1, 150), 150);
  EXPECT_EQ(sub.getAnimation(0)->_state, ixo::Animation::STATE_STOP);
}

TEST_F(SubModel, APushedOnceRowReturnsToTheRowBeforeFromItsFirstFrame) {
  sub.setAnimationTableIndex(1, false);
  for (int i = 0; i < 10; ++i) frame();
  ixo::Animation* loop = sub.getAnimation(1);
  EXPECT_GT(loop->_currentFrame, loop->_startFrame);
  sub.pushSetAnimationTableIndex(2, false);
  EXPECT_EQ(sub.getAnimationTableIndex(), 2);
  EXPECT_EQ(sub.getPushedAnimationTableIndex(-1), 1);
  EXPECT_EQ(sub.getPushedAnimationTableIndex(0), 1);
  EXPECT_EQ(sub.getPushedAnimationTableIndex(1), -1);
  EXPECT_EQ(framesWhileRow(2), onceFrames(2, 1.0f));
  EXPECT_EQ(sub.getAnimationTableIndex(), 1);
  EXPECT_EQ(sub.getPushedNum(), 0);
  EXPECT_EQ(loop->_currentFrame, loop->_startFrame);
  EXPECT_EQ(loop->_state, ixo::Animation::STATE_PLAY);
  EXPECT_TRUE(frame());
  EXPECT_FLOAT_EQ(loop->_currentFrame, loop->_startFrame + 0.7f);
}

TEST_F(SubModel, TheCurrentRowAgainChangesNothingUnlessForced) {
  sub.setAnimationTableIndex(1, false);
  for (int i = 0; i < 10; ++i) frame();
  ixo::Animation* loop = sub.getAnimation(1);
  const float at = loop->_currentFrame;
  sub.setAnimationTableIndex(1, false);
  sub.pushSetAnimationTableIndex(1, false);
  EXPECT_EQ(loop->_currentFrame, at);
  EXPECT_EQ(sub.getPushedNum(), 0);
  sub.setAnimationTableIndex(1, true);
  EXPECT_EQ(loop->_currentFrame, loop->_startFrame);
  EXPECT_TRUE(frame());
  EXPECT_FLOAT_EQ(loop->_currentFrame, loop->_startFrame + 0.7f);
  EXPECT_EQ(sub.getAnimationTableIndex(), 1);
}

TEST_F(SubModel, AnUnchainedOnceRowWithNothingPushedHidesTheModel) {
  sub.setAnimationTableIndex(2, false);
  EXPECT_EQ(framesWhileRow(2), onceFrames(2, 1.0f));
  EXPECT_FALSE(sub.isPlaying());
  EXPECT_EQ(sub.getCurrentAnimation(), nullptr);
  EXPECT_FALSE(frame());
  // The next setter shows it again.
  sub.setAnimationTableIndex(1, false);
  EXPECT_TRUE(frame());
}

TEST_F(SubModel, TheStackReadsMinusOneWhenEmptyAndAPushedNothingEndsThePlay) {
  EXPECT_EQ(sub.getPushedAnimationTableIndex(-1), -1);
  EXPECT_EQ(sub.getPushedAnimationTableIndex(0), -1);
  EXPECT_EQ(sub.popAnimationTableIndex(), -1);
  EXPECT_EQ(sub.getNextAnimation(), -1);
  // Pushed from no row: the -1 comes back when the row ends, before its chain.
  sub.pushSetAnimationTableIndex(0, false);
  EXPECT_EQ(sub.getPushedAnimationTableIndex(-1), -1);
  EXPECT_EQ(sub.getPushedNum(), 1);
  framesWhileRow(0);
  EXPECT_FALSE(sub.isPlaying());
  // Without pushed rows, the next of a chained row is the row after it.
  sub.setAnimationTableIndex(0, false);
  EXPECT_EQ(sub.getNextAnimation(), 1);
  EXPECT_TRUE(sub.nextAnimation());
  EXPECT_EQ(sub.getAnimationTableIndex(), 1);
  EXPECT_FALSE(sub.nextAnimation());
  EXPECT_FALSE(sub.isPlaying());
}

TEST_F(SubModel, AMissingAnimationIsSaidAndItsRowShowsTheModelWithoutPlaying) {
  VRBSOModule fresh;
  console.clear();
  fresh.initAnimation("em_test.efo", kAnimations, 4);
  const std::vector<std::string> lines = console.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "cannot find em_none.ixo\n"), 1);
  EXPECT_EQ(fresh.getAnimation(3), nullptr);

  sub.setAnimationTableIndex(1, false);
  frame();
  sub.setAnimationTableIndex(3, false);
  EXPECT_TRUE(sub.isPlaying());
  EXPECT_EQ(sub.getCurrentAnimation(), nullptr);
  // Nothing to start again at the switch's next frame; the old row stays stopped.
  EXPECT_TRUE(frame());
  EXPECT_EQ(sub.getAnimation(1)->_state, ixo::Animation::STATE_STOP);
  EXPECT_TRUE(frame());
  // The direct operations do nothing on it.
  sub.startAnimation(3, ixo::Animation::PLAY_LOOP);
  sub.stopAnimation(3);
  sub.setAnimationFrameSpeed(3, 2.0f);
  EXPECT_EQ(sub.getCurrentAnimation(), nullptr);
}

TEST_F(SubModel, ANullMatrixKeepsTheLastOne) {
  sub.setAnimationTableIndex(1, false);
  frame();
  ASSERT_NE(sub.getWorldMatrix(), nullptr);
  EXPECT_EQ(*sub.getWorldMatrix(), joint);
  EXPECT_EQ(sub.getWorldMatrix(), &sub.getSceneObject()->_pTreeArray[0]->mtxBase);
  sub.calc(nullptr);
  EXPECT_EQ(*sub.getWorldMatrix(), joint);
}

TEST_F(SubModel, TheDirectOperationsActOnTheListedAnimation) {
  ixo::Animation* a = sub.getAnimation(2);
  sub.startAnimation(2, ixo::Animation::PLAY_LOOP);
  EXPECT_EQ(sub.getCurrentAnimation(), a);
  EXPECT_EQ(a->_state, ixo::Animation::STATE_PLAY);
  sub.setAnimationFrameSpeed(2, 2.5f);
  EXPECT_EQ(a->_speed, 2.5f);
  sub.calc(nullptr);
  sub.stopAnimation(2);
  EXPECT_EQ(a->_state, ixo::Animation::STATE_STOP);
  EXPECT_EQ(a->_currentFrame, 0.0f);
  EXPECT_EQ(sub.getCurrentAnimation(), nullptr);
}

TEST_F(SubModel, RowsOutsideTheTableAreRefused) {
  for (int row : {-1, kRowNum}) {
    console.clear();
    sub.setAnimationTableIndex(row, true);
    sub.pushSetAnimationTableIndex(row, true);
    EXPECT_TRUE(console.contains("illegal row " + std::to_string(row))) << row;
    EXPECT_EQ(sub.getAnimationTableIndex(), -1);
    EXPECT_FALSE(sub.isPlaying());
  }
}

}  // namespace

}  // namespace sub_model_test
}  // namespace enemytest
