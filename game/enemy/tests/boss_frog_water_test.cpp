// The frog boss against the water and its boat: the water level the boat's
// corners give the shaders (corner heights against the water, a table of
// frames), the edge point, the dive and surfacing cues, and the rocking
// boat's pushes and thrown props.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "game/enemy/tests/FrogFixture.h"
#include "game/object/ObjDecoration.h"
#include "game/shell/util/StandInLog.h"

namespace enemytest {
namespace frog_water_test {
namespace {

using ov::_sSerial::_sVector3d;
using F = TEnemyBossFrog;
namespace fb = frogboss;

// Counts the logged requests with this call name and id since the log was last cleared. The names
// are compared as text, so the log and the caller need not share a string.
int requests(const char* call, u32 id) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += std::string(e.call) == call && e.id == id ? 1 : 0;
  return n;
}

// The boat moved over the rig's water (its corners in the same order
// around a quadrilateral near the origin), the request log on.
class FrogWater : public FrogRig {
 protected:
  static constexpr float kBoatWaterY = kWaterY;
  // The rig comes up first and the log is cleared last, so a test starts with an empty log
  // whatever the set-up requested.
  void SetUp() override {
    FrogRig::SetUp();
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
  }
  // Logging stops before the rig goes down, so requests made while it is torn down are not
  // recorded.
  void TearDown() override {
    vrbRequestLog_enable(false);
    FrogRig::TearDown();
  }
  // The corners' heights for the next calcWaterLevel (the area matrix is
  // the identity without a stage manager).
  static void heights(F* f, const float (&y)[4]) {
    // Corners 0-1-2-3 run around the deck, so neighbouring numbers share an edge. Only the
    // translation column of each local matrix is written.
    const float xz[4][2] = {{-10, -10}, {-5, -30}, {20, -28}, {18, -8}};
    for (int k = 0; k < 4; ++k) {
      f->m_ShipCorner[k].local.m[0][3] = xz[k][0];
      f->m_ShipCorner[k].local.m[1][3] = y[k];
      f->m_ShipCorner[k].local.m[2][3] = xz[k][1];
    }
  }
};

// Each row is one calcWaterLevel call on the same frog, and "sinks" or "rises" is measured against
// the row before, so rows cannot be reordered or dropped alone. A corner exactly at the water
// counts as above. wet gains 3 per call under water and loses 1 per call above it, not going below
// 0: corner 0 runs 0, 3, 6, 9, 8, 11, 14. rise reads 5 for a corner that is under and still or
// rising, 0 for one that sinks, and drains by 1 above water, as corner 1 does from 5 to 4.
TEST_F(FrogWater, CornersAgainstTheWaterFrameByFrame) {
  const float h = kBoatWaterY;
  struct Frame {
    const char* what;
    float y[4];
    bool under[4];
    int wet[4], rise[4];
  };
  // Counters carry over from row to row.
  const Frame frames[] = {
      {"all above, one exactly at the water", {h + 1, h, h + 1, h + 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"corner 0 sinks under", {h - 1, h, h + 1, h + 1}, {1, 0, 0, 0}, {3, 0, 0, 0}, {0, 0, 0, 0}},
      {"corner 0 still, 1 sinks under", {h - 1, h - 1, h + 1, h + 1}, {1, 1, 0, 0}, {6, 3, 0, 0}, {5, 0, 0, 0}},
      {"corner 0 sinks, 1 rises", {h - 2, h - 0.5f, h + 1, h + 1}, {1, 1, 0, 0}, {9, 6, 0, 0}, {0, 5, 0, 0}},
      {"all above: the counters drain", {h + 1, h + 1, h + 1, h + 1}, {0, 0, 0, 0}, {8, 5, 0, 0}, {0, 4, 0, 0}},
      {"all sink under", {h - 1, h - 2, h - 3, h - 1}, {1, 1, 1, 1}, {11, 8, 3, 3}, {0, 0, 0, 0}},
      {"all stay under", {h - 1, h - 2, h - 3, h - 1}, {1, 1, 1, 1}, {14, 11, 6, 6}, {5, 5, 5, 5}},
  };
  F* f = frog();
  for (const Frame& row : frames) {
    SCOPED_TRACE(row.what);
    heights(f, row.y);
    f->calcWaterLevel();
    int riseSum = 0;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f->m_ShipCorner[k].under, row.under[k]) << k;
      EXPECT_EQ(f->m_ShipCorner[k].wet, row.wet[k]) << k;
      EXPECT_EQ(f->m_ShipCorner[k].rise, row.rise[k]) << k;
      riseSum += row.rise[k];
    }
    const auto& a = F::s_vecWaterLevel[0];
    const auto& b = F::s_vecWaterLevel[1];
    // The shader vector does not follow corner order: x, y, z, w take the wet counters of corners
    // 2, 1, 3, 0.
    EXPECT_EQ(a.x, row.wet[2]);
    EXPECT_EQ(a.y, row.wet[1]);
    EXPECT_EQ(a.z, row.wet[3]);
    EXPECT_EQ(a.w, row.wet[0]);
    EXPECT_EQ(b.x, h);
    // The second vector carries the sum of the four rise counters, so the last row gives 5 + 5 + 5
    // + 5 = 20.
    EXPECT_EQ(b.y, riseSum);
  }
  EXPECT_EQ(said("cannot get waterlevel"), 0);
  end(f);
}

TEST_F(FrogWater, TheBoatsNormalAndItsDegenerateCase) {
  F* f = frog();
  // A level deck: straight up.
  heights(f, {5, 5, 5, 5});
  f->calcWaterLevel();
  EXPECT_EQ(F::s_vecWaterLevel[1].z, 0.0f);
  EXPECT_EQ(F::s_vecWaterLevel[1].w, 0.0f);
  // Tilted about z: the normal leans along x.
  heights(f, {0, 0, 10, 10});
  f->calcWaterLevel();
  const _sVector3d w1 = f->m_ShipCorner[1].world, w2 = f->m_ShipCorner[2].world, w3 = f->m_ShipCorner[3].world;
  // The edges from corner 2 to corners 1 and 3 are (-25, -10, -2) and (-2, 0, 20). Their cross
  // product is (-200, 504, -20) with length about 542.6, so z holds about -0.369 and w about
  // -0.037. Swapping the operands would turn the normal downwards and flip both signs.
  const _sVector3d n = ov::_sSerial::cross(w1 - w2, w3 - w2);
  const float len = std::sqrt(ov::_sSerial::dot(n, n));
  EXPECT_NEAR(F::s_vecWaterLevel[1].z, n.x / len, 1e-6f);
  EXPECT_NEAR(F::s_vecWaterLevel[1].w, n.z / len, 1e-6f);
  EXPECT_NE(F::s_vecWaterLevel[1].z, 0.0f);
  // Every corner on one point: no normal to take, (0, 1, 0) instead.
  for (auto& c : f->m_ShipCorner) c.local = f->m_ShipCorner[0].local;
  f->calcWaterLevel();
  EXPECT_EQ(F::s_vecWaterLevel[1].z, 0.0f);
  EXPECT_EQ(F::s_vecWaterLevel[1].w, 0.0f);
  end(f);
}

TEST_F(FrogWater, WithoutWaterUnderTheFirstCornerTheHeightIsZero) {
  F* f = frog();
  heights(f, {0, 0, 0, 0});
  // The other three corners stay where they were, so the failed lookup comes from corner 0 alone.
  f->m_ShipCorner[0].local.m[0][3] = 150;  // beyond the water
  f->calcWaterLevel();
  EXPECT_EQ(said("cannot get waterlevel"), 1);
  EXPECT_EQ(F::s_vecWaterLevel[1].x, 0.0f);
  end(f);
}

TEST(FrogWaterLine, TheEdgePointAtTheWater) {
  struct Case {
    _sVector3d upper, lower;
    float h;
    _sVector3d want;
  };
  // In the first case the water at 5 is halfway between 10 and 0, which gives the middle of the
  // edge. In the last, 1e-8 is smaller than the float spacing near 10, so the lower height rounds
  // to 10 and the edge is level; dividing by the height difference would then divide by zero.
  const Case cases[] = {
      {{0, 10, 0}, {10, 0, 20}, 5, {5, 5, 10}},
      {{0, 10, 0}, {10, 0, 20}, 10, {0, 10, 0}},
      {{0, 10, 0}, {10, 10, 20}, 5, {0, 10, 0}},                // level edge: the upper corner
      {{0, 10, 0}, {10, 10 - 1e-8f, 20}, 5, {0, 10, 0}},        // within float precision
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so an output left unwritten fails the comparison.
    _sVector3d out{-1, -1, -1};
    F::calcWaterLevel_calcPoint(c.upper, c.lower, out, c.h);
    EXPECT_EQ(out, c.want);
  }
}

TEST(FrogWaterLine, TheSprayTakesThePointsWhoseSignedDrawIsDivisibleByTen) {
  const _sVector3d p0{0, 0, 0}, p1{20, 0, -40};
  for (u32 seed : {1u, 7u, 4711u, 90210u}) {
    SCOPED_TRACE(seed);
    ov::_sRandom::initRandMT(seed);
    std::vector<_sVector3d> want;
    for (int k = 0; k <= 20; ++k) {
      // The cast matters because 2^32 is not a multiple of 10: 4294967290 is divisible by 10
      // unsigned but becomes -6, while 4294967286 becomes -10 and is taken. Each of the 21 points
      // uses one draw, taken or not, which keeps the sequence in step with sprayPoints.
      const int draw = static_cast<int>(ov::_sRandom::getRandMT_U32());
      if (draw % 10 == 0) want.push_back(p0 + (p1 - p0) * (static_cast<float>(k) / 20.0f));
    }
    ov::_sRandom::initRandMT(seed);
    EXPECT_EQ(fb::sprayPoints(p0, p1), want);
  }
}

TEST_F(FrogWater, TheSprayDrawsOnlyAlongAWaterLine) {
  F* f = frog();
  for (bool line : {false, true}) {
    SCOPED_TRACE(line);
    // One corner under water gives a line; none under gives none.
    if (line) {
      heights(f, {-10, 10, 10, 10});
    } else {
      heights(f, {10, 10, 10, 10});
    }
    ov::_sRandom::initRandMT(33);
    f->calcWaterLevel();
    // The number of draws is read off the generator: the next value after the call must equal the
    // one a freshly seeded generator gives after skipping 21 or 0 values. Any additional draw
    // inside calcWaterLevel would shift it.
    const u32 next = ov::_sRandom::getRandMT_U32();
    ov::_sRandom::initRandMT(33);
    for (int k = 0; k < (line ? 21 : 0); ++k) ov::_sRandom::getRandMT_U32();
    EXPECT_EQ(next, ov::_sRandom::getRandMT_U32()) << "21 draws with a line, none without";
  }
  end(f);
}

TEST_F(FrogWater, SplashPointsSoundWhileTheFrogLives) {
  F* f = frog();
  heights(f, {10, 10, 10, 10});
  f->calcWaterLevel();
  EXPECT_EQ(requests("vrbAudio_request3d_add_base", 0x1f531c1b), 0);
  // Corners 1 and 2 dip: the two points on the edge 2-1 go under; the
  // middles of the edges 2-3 and 1-0 stay above.
  heights(f, {10, -10, -10, 10});
  f->calcWaterLevel();
  EXPECT_EQ(requests("vrbAudio_request3d_add_base", 0x1f531c1b), 2);
  EXPECT_TRUE(f->m_bSplash[0] && f->m_bSplash[1]);
  EXPECT_FALSE(f->m_bSplash[2] || f->m_bSplash[3]);
  f->calcWaterLevel();
  EXPECT_EQ(requests("vrbAudio_request3d_add_base", 0x1f531c1b), 2) << "only on a change";
  heights(f, {-10, -10, -10, 10});
  f->calcWaterLevel();
  EXPECT_EQ(requests("vrbAudio_request3d_add_base", 0x1f531c1b), 3) << "the middle of the edge 1-0";
  EXPECT_TRUE(f->m_bSplash[3]);
  // With no life left the flags still follow the water, but the change makes no request.
  f->m_Modules.m_LifeModule.m_fLife = 0;
  heights(f, {10, 10, 10, 10});
  f->calcWaterLevel();
  EXPECT_EQ(requests("vrbAudio_request3d_add_base", 0x1f531c1b), 3) << "the dead frog's splashes are silent";
  EXPECT_FALSE(f->m_bSplash[0]);
  end(f);
}

TEST_F(FrogWater, DivingAndSurfacing) {
  struct Case {
    const char* what;
    bool dive, jumping, dead;
    u32 cue;  // 0: none
  };
  const Case cases[] = {
      {"going under", true, false, false, 0x1f531c1c},
      {"coming up", false, false, false, 0x4142308},
      {"coming up from the jump", false, true, false, 0x4142301},
      {"dead: nothing", true, false, true, 0},
  };
  // A new frog for each case keeps a forced sequence or a zero life from reaching the next. The
  // log is cleared after the frog is made, so only what follows counts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F* f = frog();
    vrbRequestLog_clear();
    if (c.jumping) f->so().setSequenceForce(fb::SEQ_ATTACK_JUMP, -1, 0);
    if (c.dead) f->m_Modules.m_LifeModule.m_fLife = 0;
    f->shiftDiveFunc(c.dive);
    int cues = 0;
    for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) {
      if (std::string(e.call) == "vrbAudio_request_add_base") {
        ++cues;
        EXPECT_EQ(e.id, c.cue);
      }
    }
    EXPECT_EQ(cues, c.cue != 0 ? 1 : 0);
    end(f);
    frame();
  }
}

TEST_F(FrogWater, TheRockingBoatIsPushedDownSixtyFramesOfEveryHundredAndTwenty) {
  F* f = frog();
  f->m_bShipRocking = true;
  std::vector<std::string> pushes;
  // The push falls on frames 1 to 59 and 120, then on 121 to 179 and 240. Frame 120 still has the
  // force of -0.4, and 240 has -0.2.
  for (int frameNo = 1; frameNo <= 240; ++frameNo) {
    g_standInLog.clear();
    f->calcShip();
    const SStandInCall* push = g_standInLog.find("TObjStage::s_addForceWorld");
    const bool pushed = frameNo % 120 < 60;
    // ASSERT rather than EXPECT, because push is dereferenced below whenever a push is due.
    ASSERT_EQ(push != nullptr, pushed) << frameNo;
    if (pushed) {
      const std::string force = frameNo <= 120 ? ", 0, -0.4, 0)" : ", 0, -0.2, 0)";
      EXPECT_NE(push->text.find(force), std::string::npos) << frameNo << " " << push->text;
    }
  }
  // The request log is not cleared inside the loop, so this covers all 240 frames.
  EXPECT_EQ(requests("test_request_osq", 0), 1) << "the furniture breaks once";
  // Not rocking: nothing.
  f->m_bShipRocking = false;
  g_standInLog.clear();
  f->calcShip();
  EXPECT_TRUE(g_standInLog.calls().empty());
  end(f);
}

TEST_F(FrogWater, PropsAreKeptInPlayWhileTheFrogIsStrong) {
  struct Case {
    int spheres, uprights;
    float life;
    bool sphere, upright;  // thrown
  };
  // The first two rows sit on either side of the count limits, 30 spheres and 3 uprights, with
  // plenty of life. The last two have no props at all, so life alone decides: 50.5 still throws,
  // exactly 50 does not.
  const Case cases[] = {
      {29, 2, 1000, true, true}, {30, 3, 1000, false, false}, {0, 0, 50.5f, true, true}, {0, 0, 50, false, false},
  };
  F* f = frog();
  // The counts are static and outlive this test, so they are saved here and put back at the end.
  // The checks in the loop are EXPECTs, so a failed one still reaches the restore.
  const int spheres = TObjSphere::s_iCount, uprights = TObjUpright::s_iCount;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    TObjSphere::s_iCount = c.spheres;
    TObjUpright::s_iCount = c.uprights;
    f->m_Modules.m_LifeModule.m_fLife = c.life;
    g_standInLog.clear();
    f->createOSO();
    EXPECT_EQ(g_standInLog.count("new_ObjOsoSphere_BossFrog"), c.sphere ? 1 : 0);
    EXPECT_EQ(g_standInLog.count("new_ObjOsoUpright_BossFrog"), c.upright ? 1 : 0);
  }
  TObjSphere::s_iCount = spheres;
  TObjUpright::s_iCount = uprights;
  end(f);
}

}  // namespace
}  // namespace frog_water_test
}  // namespace enemytest
