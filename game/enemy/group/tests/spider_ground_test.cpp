// The ground spider on its own tables (the fixture model under its name):
// its factory, the action table with its rules (attack start by side and
// frame parity, the random damage reactions, the damage pose kept or
// restarted), the speeds and follow-ups of a chosen sequence and the gait
// at each walk loop.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderGround.h"
#include "game/enemy/group/tests/SpiderFixture.h"

namespace enemytest {

namespace spider_ground_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using S = TEnemySpiderBase;

class GroundSpider : public SpiderFight {
 protected:
  void addSpeciesFiles() override {
    SpiderFight::addSpeciesFiles();
    const SpeciesTables t = tables("tt_spider_a.efo", {"j_pelvis", "j_chest"});
    bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
  }
  TEnemySpider* make() {
    auto* s = static_cast<TEnemySpider*>(new_Spider(at(-50, 0, -50), nullptr));
    frame();
    return s;
  }
  static void end(TEnemySpider* s) {
    static_cast<ov::_sTask*>(static_cast<_acpTask<TEnemySpiderBase>*>(s))->terminate();
  }
  // The spider 50 from the camera: along the base direction, or square
  // to it with its X axis along (+1) or against (-1) the line from the
  // camera.
  static void place(TEnemySpider* s, bool front, float xSign) {
    const _sVector3d b = *gEnemyManager_getBaseDirection();
    const _sVector3d cam = *gEnemyManager_getCamPos();
    const _sVector3d across{-b.z, 0, b.x};
    const _sVector3d d = front ? b : across;
    s->m_Modules.m_MoveModule.m_vPos = cam + _sVector3d{d.x, 0, d.z} * 50;
    _sMatrix34& world = *s->m_Modules.m_SOModule.getWorldMatrix(0);
    const _sVector3d x = d * xSign;
    const _sVector3d z{-x.z, 0, x.x};
    world = {{{x.x, 0, z.x, world.m[0][3]}, {x.y, 1, z.y, world.m[1][3]}, {x.z, 0, z.z, world.m[2][3]}}};
    s->m_Modules.m_SOModule.calcFrontLeftUp();
  }
};

TEST_F(GroundSpider, ItsFactoryMakesTheGroundSpiderOnItsRow) {
  TEnemySpider* s = make();
  EXPECT_EQ(s->getKind(), 13);
  EXPECT_EQ(s->m_eType, S::TYPE_SPIDER);
  EXPECT_EQ(s->m_iWalkSeq, 1);
  EXPECT_EQ(s->m_Modules.m_BodyModule.m_fRadius, 12.0f);
  EXPECT_EQ(s->m_Modules.m_SOModule.m_ulSequenceNum, 66u);
  end(s);
}

TEST_F(GroundSpider, TheActionTable) {
  TEnemySpider* s = make();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  const struct {
    int action, sequence;
  } fixed[] = {{1, 0},   {3, 6},   {4, 8},   {5, 9},   {6, 7},   {9, 7},   {12, 40}, {13, 41},
               {14, 42}, {15, 43}, {16, 44}, {17, 47}, {18, 48}, {19, 49}, {20, 50}};
  for (const auto& f : fixed) EXPECT_EQ(s->Act2Seq(f.action), f.sequence) << f.action;
  s->m_iWalkSeq = 5;
  EXPECT_EQ(s->Act2Seq(2), 5);
  // Nothing asked: a walk goes on, anything else waits.
  for (int current : {1, 4, 5, 6, 0, 7, 34}) {
    so.setSequence(current, 0);
    const bool walk = current == 1 || current == 4 || current == 5 || current == 6;
    for (int action : {0, 7, 21}) EXPECT_EQ(s->Act2Seq(action), walk ? current : 0) << current << " " << action;
  }
  // The random reactions: 41 + n mod 12, 64 + n & 1.
  ov::_sRandom::initRandMT(7);
  std::mt19937 predict(7);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s->Act2Seq(10), 41 + static_cast<int>(predict() % 12u));
    EXPECT_EQ(s->Act2Seq(22), 64 + static_cast<int>(predict() & 1u));
  }
  end(s);
}

// The attack's start: in front 13; at the side L or R by the X axis and
// the frame parity, 13 after all when the draw is below 0.3.
TEST_F(GroundSpider, TheAttackStartsBySideParityAndDraw) {
  TEnemySpider* s = make();
  struct Case {
    bool front;
    float xSign;
    u32 count;
    int side;  // the start at the side
  };
  const Case cases[] = {{true, 1, 3, 13}, {true, -1, 4, 13}, {false, -1, 3, 15}, {false, -1, 4, 16},
                        {false, 1, 3, 17}, {false, 1, 4, 18}};
  for (const Case& c : cases) {
    for (u32 seed = 1; seed < 12; ++seed) {
      SCOPED_TRACE(std::to_string(c.side) + " seed " + std::to_string(seed));
      place(s, c.front, c.xSign);
      ov::_sSystem::ulCount = c.count;
      ov::_sRandom::initRandMT(seed);
      std::mt19937 predict(seed);
      const bool frontAfterAll = !c.front && ov::_sRandom::toUnitFloat(predict()) < 0.3f;
      EXPECT_EQ(s->Act2Seq(8), frontAfterAll ? 13 : c.side);
    }
  }
  end(s);
}

// A second hit during a damage pose keeps it before frame 8 and restarts
// it from there on; outside the poses a random one.
TEST_F(GroundSpider, TheDamagePoseIsKeptOrRestarted) {
  TEnemySpider* s = make();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  for (float frame : {5.0f, 7.9f, 8.0f, 20.0f}) {
    so.setSequence(36, 0);
    so.m_current.frame = frame;
    so.m_bRestartSequence = false;
    EXPECT_EQ(s->Act2Seq(11), 36);
    EXPECT_EQ(so.m_bRestartSequence || so.m_current.frame != frame, frame >= 8) << frame;
  }
  so.setSequence(0, 0);
  ov::_sRandom::initRandMT(3);
  std::mt19937 predict(3);
  EXPECT_EQ(s->Act2Seq(11), 34 + static_cast<int>(predict() % 6u));
  end(s);
}

// A chosen walk or turn follows the forward speed or the yaw rate; an
// attack start queues catch, hit and thrown release of one draw.
TEST_F(GroundSpider, AChosenSequencesSpeedAndFollowUps) {
  TEnemySpider* s = make();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  s->m_fMotSpeed = 2;
  s->m_vecMove = {0, 0, 0.75f};
  s->m_vecRot = {0, -0.5f, 0};
  for (int walk : {1, 4, 5, 6}) {
    so.m_bFrameSpeedRequest = false;
    s->esbProcessSequenceFunc(walk);
    EXPECT_TRUE(so.m_bFrameSpeedRequest);
    EXPECT_EQ(so.m_fRequestedSpeed, 1.5f);
    EXPECT_EQ(so.m_iSpeedSequence, walk);
  }
  s->esbProcessSequenceFunc(8);
  EXPECT_EQ(so.m_fRequestedSpeed, -1.0f) << "a negative turn plays backwards";
  for (int start = 13; start <= 18; ++start) {
    so.clearStack();
    ov::_sRandom::initRandMT(static_cast<u32>(start));
    std::mt19937 predict(static_cast<u32>(start));
    const int r = static_cast<int>(predict() % 3u);
    s->esbProcessSequenceFunc(start);
    EXPECT_EQ(so.popSequence().first, 19 + r);
    EXPECT_EQ(so.popSequence().first, 23 + r);
    EXPECT_EQ(so.popSequence().first, 30 + r);
    EXPECT_EQ(so.popSequence().first, -1);
  }
  end(s);
}

// At each loop of a walk the gait follows the side; the category-0 damage
// poses go back to the straight walk.
TEST_F(GroundSpider, TheGaitFollowsTheSideAtEachLoop) {
  TEnemySpider* s = make();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  const struct {
    int current;
    bool front;
    float xSign;
    int walk;
  } cases[] = {{1, true, 1, 1}, {4, false, -1, 4}, {5, false, 1, 5}, {6, false, -1, 4},
               {2, false, -1, 1}, {3, false, 1, 1}, {0, false, -1, 9}, {34, false, 1, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    so.setSequence(c.current, 0);
    place(s, c.front, c.xSign);
    s->m_iWalkSeq = 9;
    s->esbAnimLoopFunc();
    EXPECT_EQ(s->m_iWalkSeq, c.walk);
  }
  end(s);
}

}  // namespace
}  // namespace spider_ground_test

}  // namespace enemytest
