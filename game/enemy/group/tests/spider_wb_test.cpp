// Water spider B on its own tables (the fixture model under its name): it
// stands on water; its action table; its attack starts' follow-ups; the
// gait at each walk loop with its jump and zig-zag; one push a pass of
// frame 6 that glides out by the friction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderWB.h"
#include "game/enemy/group/tests/SpiderFixture.h"

namespace enemytest {

namespace spider_wb_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using S = TEnemySpiderBase;
using WB = TEnemySpiderWB;

class WaterSpiderB : public SpiderFight {
 protected:
  void addSpeciesFiles() override {
    SpiderFight::addSpeciesFiles();
    const SpeciesTables t = tables("tt_water_spider_b.efo", {"j_pelvis", "j_chest"});
    bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
  }
  WB* make() {
    auto* s = static_cast<WB*>(new_SpiderWaterB(at(-50, 0, -50), nullptr));
    frame();
    return s;
  }
  static void end(WB* s) { static_cast<ov::_sTask*>(static_cast<_acpTask<TEnemySpiderBase>*>(s))->terminate(); }
};

TEST_F(WaterSpiderB, ItStandsOnWaterAndItsActionTable) {
  WB* s = make();
  EXPECT_EQ(s->getKind(), 19);
  EXPECT_EQ(s->m_iWalkSeq, 1);
  const VRBEnemyCollisionCheckModule* check = s->m_Modules.m_pCheckModule;
  ASSERT_NE(check, nullptr);
  EXPECT_NE(check->m_iType & WB::kWaterSurface, 0);
  s->m_iWalkSeq = 3;
  EXPECT_EQ(s->Act2Seq(2), 3);
  for (int action : {6, 9}) EXPECT_EQ(s->Act2Seq(action), 4);
  for (int action : {0, 1, 3, 4, 5, 7, 10, 21}) EXPECT_EQ(s->Act2Seq(action), 0) << action;
  ov::_sRandom::initRandMT(5);
  std::mt19937 predict(5);
  s->m_Modules.m_SOModule.setSequence(0, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s->Act2Seq(12), 32 + static_cast<int>(predict() & 7u));
    EXPECT_EQ(s->Act2Seq(22), 40 + static_cast<int>(predict() & 3u));
    EXPECT_EQ(s->Act2Seq(11), 32 + static_cast<int>(predict() & 7u));
  }
  // An attack start queues its catch-and-hit and its release.
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  for (int start = 11; start <= 17; ++start) {
    so.clearStack();
    s->esbProcessSequenceFunc(start);
    EXPECT_EQ(so.popSequence().first, start + 7);
    EXPECT_EQ(so.popSequence().first, start + 14);
    EXPECT_EQ(so.popSequence().first, -1);
  }
  end(s);
}

// With every draw below 0.02 it jumps on each loop of its straight walk and
// walks straight after a jump; side steps zig-zag until the 20 % return.
TEST_F(WaterSpiderB, TheGaitJumpsAndZigZags) {
  WB* s = make();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  const float ratioJump = WB::s_fRatioJump;
  WB::s_fRatioJump = 2.0f;  // every draw below it
  for (int loop = 0; loop < 4; ++loop) {
    so.setSequence(1, 0);
    s->esbAnimLoopFunc();
    EXPECT_EQ(s->m_iWalkSeq, 4);
    so.setSequence(4, 0);
    s->esbAnimLoopFunc();
    EXPECT_EQ(s->m_iWalkSeq, 1);
  }
  WB::s_fRatioJump = ratioJump;
  const struct {
    int current;
    u32 count;
    int next;  // when the draw is low (below 0.5 straight, 0.8 side)
    int high;  // when it is not
  } cases[] = {{1, 2, 2, 1}, {1, 3, 3, 1}, {2, 0, 3, 1}, {3, 0, 2, 1}};
  for (const auto& c : cases) {
    for (u32 seed = 1; seed < 30; ++seed) {
      SCOPED_TRACE(std::to_string(c.current) + " seed " + std::to_string(seed));
      ov::_sRandom::initRandMT(seed);
      std::mt19937 predict(seed);
      const float u = ov::_sRandom::toUnitFloat(predict());
      so.setSequence(c.current, 0);
      ov::_sSystem::ulCount = c.count;
      s->m_iWalkSeq = 1;
      s->esbAnimLoopFunc();
      if (c.current == 1 && u < 0.02f) {
        EXPECT_EQ(s->m_iWalkSeq, 4);
      } else {
        EXPECT_EQ(s->m_iWalkSeq, u < (c.current == 1 ? 0.5f : 0.8f) ? c.next : c.high);
      }
    }
  }
  end(s);
}

// One push a pass of frame 6 (3 ahead, or 1.8 ahead and 5 to the side),
// gliding out by 0.95 a frame; a push of 5 falls below 0.05 after 90 frames.
TEST_F(WaterSpiderB, AStepPushesOnceAndGlidesOut) {
  WB* s = make();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  const _sVector3d front = so.getVecFront(), left = so.getVecLeft();
  const struct {
    int sequence;
    _sVector3d push;
  } cases[] = {{1, front * 3}, {4, front * 3}, {2, front * 1.8f + left * 5}, {3, front * 1.8f - left * 5}, {0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    so.setSequence(c.sequence, 0);
    s->m_vecStepVel = _sVector3d::zero;
    for (float f : {4.0f, 5.0f, 6.0f, 7.0f, 8.0f}) {
      so.m_previous.frame = f;
      so.m_current.frame = f + 1;
      s->processWalkTranslation();
    }
    EXPECT_LT(length(s->m_vecStepVel - c.push), 1e-5f) << "once, passing 6";
  }
  s->m_vecStepVel = {5, 2, 0};
  int frames = 0;
  while (length(s->m_vecStepVel) > 0 && frames < 200) {
    move.m_vMove = _sVector3d::zero;
    const _sVector3d before{s->m_vecStepVel.x, 0, s->m_vecStepVel.z};
    s->esbProcessMotionFunc();
    EXPECT_EQ(move.m_vMove, before);
    ++frames;
  }
  // 5 x 0.95^n <= 0.05 from n = 90; the next frame stops it.
  EXPECT_EQ(frames, 91);
  end(s);
}

// Legs played five times their speed, forwards or backwards, pass frame 6
// every few frames: each pass still pushes, but the glide never runs
// faster than one push, so the spider does not slide away.
TEST_F(WaterSpiderB, FastLegsDoNotPileUpTheGlide) {
  WB* s = make();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  const _sVector3d front = so.getVecFront();
  for (float speed : {5.0f, -5.0f}) {
    SCOPED_TRACE(speed);
    so.setSequence(1, 0);
    so.setFrameSpeed(speed);
    s->m_vecStepVel = _sVector3d::zero;
    float fastest = 0;
    for (int n = 0; n < 200; ++n) {
      // Every fourth frame the legs pass frame 6 (one way or the other).
      const bool pass = n % 4 == 0;
      so.m_previous.frame = speed > 0 ? (pass ? 5.0f : 1.0f) : (pass ? 7.0f : 1.0f);
      so.m_current.frame = speed > 0 ? (pass ? 7.0f : 2.0f) : (pass ? 5.0f : 2.0f);
      s->processWalkTranslation();
      fastest = std::max(fastest, length(s->m_vecStepVel));
      s->esbProcessMotionFunc();
    }
    EXPECT_LE(fastest, 3.0f + 1e-4f);
    EXPECT_GT(dot(s->m_vecStepVel, front) * speed, 2.0f) << "still stepping its way";
  }
  end(s);
}

}  // namespace
}  // namespace spider_wb_test

}  // namespace enemytest
