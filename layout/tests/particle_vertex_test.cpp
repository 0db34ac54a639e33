// The particle-vertex kinds on the module test kit: 103's whole bursts,
// angles, pre-roll, random start and its recorded vertex; 105's counts,
// pause, clamped colours, path placement and emitter position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "layout/modules/FnmParticleVertex.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvPrimLow.h"
#include "layout/tests/ParticleFixtures.h"

namespace particle_vertex_test {

namespace {

using modtest::Mom;
using particletest::Block;
using Particle = _fnmParticleVertexBase::_stParticlePV;

// 103: a still white sprite 1 × 1 at the origin each frame, living 100, in
// a pool of 64.
Block pv() {
  Block b(103, _fnmParticleBillboardPV::kWords, 46, 15);
  b.i(0, 2).range(10, 1, 1).range(12, 1, 1).i(19, 3).i(20, 64).f(21, 1).i(22, 1).f(44, 100).f(51, 1).i(53, 1);
  return b.colours({{0, 1, 1, 1, 1}});
}
// 105: one white spark a frame on a line behind the leaf, living 100, in a
// pool of 64.
Block tail(int path = 0) {
  Block b(105, _fnmSparklingTail::kWords, 41, 13);
  b.i(0, path).i(2, 1).i(3, 1).i(4, -1).range(8, 1, 1).range(10, 1, 1).i(17, 3).i(18, 64).f(40, 100).f(46, 1).i(48, 1);
  return b.colours({{0, 1, 1, 1, 1}});
}
// Moves the leaf by (x, y, 0) a frame.
Mom mover(float x, float y = 0.0f) { return Mom{1}.f(x).f(y).f(0).i(0).i(1).i(0).keepCalling(); }

class ParticleVertex : public particletest::ParticleSuite {
 protected:
  _fnmParticleBillboardPV& pvOf(const FnkTrunk& t, u32 i = 0) const { return kind<_fnmParticleBillboardPV>(t, i); }
  _fnmSparklingTail& tailOf(const FnkTrunk& t, u32 i = 0) const { return kind<_fnmSparklingTail>(t, i); }
  // The first particle vertex of the frame's last batch.
  QvParticleVertex first() const {
    QvParticleVertex v;
    std::memcpy(&v, env->_primitiveStore, sizeof v);
    return v;
  }
  static std::vector<KfVector> positions(const _fnmParticleVertexBase& m) {
    std::vector<KfVector> out;
    for (const Particle* p = m.liveParticles(); p != nullptr; p = p->next) out.push_back(p->position);
    return out;
  }
};

TEST_F(ParticleVertex, ACountLimitIsTestedPerBurstAndTheTimerRunsOnOnceItIsMet) {
  FnkTrunk& t = playOn(pv().i(22, 4).i(23, 1).f(24, 10));
  std::vector<u32> emitted;
  std::vector<float> timer;
  for (int f = 0; f < 6; ++f) {
    frame(t);
    emitted.push_back(pvOf(t).emittedCount());
    timer.push_back(pvOf(t).burstTimer());
  }
  EXPECT_EQ(emitted, (std::vector<u32>{4, 8, 12, 12, 12, 12}));
  EXPECT_EQ(timer, (std::vector<float>{0, 0, 0, 1, 2, 3}));
}

TEST_F(ParticleVertex, RotationModeZeroKeepsTheBirthAngleAndOneTurnsWithTheVelocity) {
  struct Row {
    const char* name;
    int mode;
    float vx, vy;
    s32 angle;
  };
  // The camera looks down −Z: U = +X, V = +Y.
  const std::vector<Row> rows = {
      {"mode 0 keeps 90°", 0, 1, 0, 16384},
      {"mode 1 rising", 1, 0, 1, 0},
      {"mode 1 along +X", 1, 1, 0, 16384},
      {"mode 2 falling", 2, 0, -1, 32768},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(pv().range(25, 90, 90).i(27, r.mode).vector(29, r.vx, r.vy, 0));
    frame(t);
    EXPECT_EQ(pvOf(t).liveParticles()->angle, r.angle) << r.name;
    EXPECT_EQ(first().rotation, r.angle) << r.name;
  }
}

TEST_F(ParticleVertex, PrerollParticlesCarryNoLeafOrigin) {
  FnkTrunk& t =
      playOn({Mom{0}.f(5).f(0).f(0).i(1).i(0).keepCalling(), pv().i(1, 1).f(45, 3).vector(29, 0, 1, 0).mom()});
  frame(t);
  const std::vector<KfVector> at = positions(pvOf(t, 1));
  ASSERT_EQ(at.size(), 4u);
  std::vector<float> x;
  for (const KfVector& p : at) x.push_back(p.x);
  EXPECT_EQ(x, (std::vector<float>{5, 0, 0, 0}));
}

TEST_F(ParticleVertex, AWorldRadialBurstFliesOutFromTheLeafNotFromTheWorldsOrigin) {
  // Eight sparks on a unit sphere's surface about a leaf at (100, 50, 0),
  // flying out at 1 a frame: each moves along its own offset from the leaf.
  FnkTrunk& t = playOn({Mom{0}.f(100).f(50).f(0).i(1).i(0).keepCalling(),
                        pv().i(0, 1).i(1, 1).f(6, 1).i(22, 8).i(28, 1).range(35, 1, 1).mom()});
  frame(t);
  ASSERT_EQ(pvOf(t, 1).liveCount(), 8u);
  for (const Particle* p = pvOf(t, 1).liveParticles(); p != nullptr; p = p->next) {
    // Born one from the leaf and moved one further along the same line.
    EXPECT_NEAR(p->position.x - 100, 2 * p->velocity.x, 1e-4f);
    EXPECT_NEAR(p->position.y - 50, 2 * p->velocity.y, 1e-4f);
    EXPECT_NEAR(p->position.z, 2 * p->velocity.z, 1e-4f);
  }
}

TEST_F(ParticleVertex, ARandomStartWithoutPatternsShowsTheWholeTextureAndStillDrawsTheTimer) {
  FnkTrunk& t = playOn(pv().i(57, 1).f(51, 8).f(21, 100));
  frame(t);
  const Particle& p = *pvOf(t).liveParticles();
  EXPECT_EQ(p.pattern, 0);
  EXPECT_GE(p.patternTimer, 0.0f);
  EXPECT_LT(p.patternTimer, 8.0f);
  EXPECT_NE(p.patternTimer, 8.0f) << "drawn, not the frame time";
  const QvParticleVertex v = first();
  EXPECT_EQ(v.uLeft, 0.0f);
  EXPECT_EQ(v.vTop, 0.0f);
  EXPECT_EQ(v.uRight, 1.0f);
  EXPECT_EQ(v.vBottom, 1.0f);
}

TEST_F(ParticleVertex, OneParticlesVertexFollowsHandComputedValuesOverTenFrames) {
  // Width 2, height 3; size keys (0, 1, 1), (10, 2, 1.5); colour keys from
  // black to white over 10; texture index 1; velocity (1, 2, 0),
  // acceleration (0, −1, 0.5); one burst only.
  FnkTrunk& t = playOn(pv().range(10, 2, 2)
                           .range(12, 3, 3)
                           .f(21, 1000)
                           .vector(29, 1, 2, 0)
                           .vector(37, 0, -1, 0.5f)
                           .i(50, 1)
                           .sizes({{0, 1, 1}, {10, 2, 1.5f}})
                           .colours({{0, 0, 0, 0, 1}, {10, 1, 1, 1, 1}}));
  const float dt = 0.5f;
  float p[3] = {0, 0, 0}, v[3] = {1, 2, 0}, age = 0;
  const float a[3] = {0, -1, 0.5f};
  for (int f = 0; f < 10; ++f) {
    frame(t, dt);
    age += dt;
    for (int k = 0; k < 3; ++k) {
      v[k] += a[k] * dt;
      p[k] += v[k] * dt;
    }
    const QvParticleVertex r = first();
    EXPECT_NEAR(r.x, p[0], 1e-4f) << f;
    EXPECT_NEAR(r.y, p[1], 1e-4f) << f;
    EXPECT_NEAR(r.z, p[2], 1e-4f) << f;
    EXPECT_NEAR(r.width, 2 * (1 + age / 10), 1e-4f) << f;
    EXPECT_NEAR(r.height, 3 * (1 + 0.5f * age / 10), 1e-4f) << f;
    EXPECT_EQ(r.color.r, static_cast<int>(age / 10 * 255)) << f;
    EXPECT_EQ(r.color.a, 255) << f;
    EXPECT_EQ(r.textureIndex, 1);
    EXPECT_EQ(r.rotation, 0);
  }
}

TEST_F(ParticleVertex, TheTailsCountLiesBetweenItsBoundsAndAStandingEmitterStaysOnOneSpot) {
  struct Row {
    const char* name;
    int min, max;
    u32 low, high;
  };
  const std::vector<Row> rows = {
      {"3 to 3", 3, 3, 3, 3},
      {"3 to 2: the span is 0", 3, 2, 3, 3},
      {"2 to 5", 2, 5, 2, 5},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(tail().i(2, r.min).i(3, r.max).i(18, 4096));
    u32 before = 0;
    for (int f = 0; f < 20; ++f) {
      frame(t);
      const u32 now = tailOf(t).emittedCount(), made = now - before;
      before = now;
      if (f == 0) {
        EXPECT_EQ(made, 1u) << r.name << ": the first frame has one position";
        continue;
      }
      EXPECT_GE(made, r.low) << r.name;
      EXPECT_LE(made, r.high) << r.name;
    }
    for (const KfVector& p : positions(tailOf(t))) {
      EXPECT_EQ(p.x, 0.0f) << r.name;
      EXPECT_EQ(p.y, 0.0f) << r.name;
    }
  }
  // A maximum far below the minimum: the count is bounded by the pool.
  trunks.clear();
  FnkTrunk& huge = playOn(tail().i(2, 5).i(3, -100).i(18, 50));
  frames(huge, 3);
  EXPECT_EQ(tailOf(huge).liveCount(), 50u);
}

TEST_F(ParticleVertex, AZeroStepEmitsOneSparkAtTheNewestPositionThenWaits) {
  FnkTrunk& t = playOn({mover(1), tail().i(2, 4).i(3, 4).mom()});
  frames(t, 3);
  const u32 before = tailOf(t, 1).emittedCount();
  frame(t, 0.0f);
  EXPECT_EQ(tailOf(t, 1).emittedCount(), before + 1);
  EXPECT_EQ(tailOf(t, 1).liveParticles()->position.x, tailOf(t, 1).history()[0].x);
  frame(t, 0.0f);
  frame(t, 0.0f);
  EXPECT_EQ(tailOf(t, 1).emittedCount(), before + 1);
  frame(t, 1.0f);
  EXPECT_EQ(tailOf(t, 1).emittedCount(), before + 5);
}

TEST_F(ParticleVertex, TheTailClampsKeyColoursWhereTheBillboardsWrap) {
  FnkTrunk& sparks = playOn(tail().colours({{0, 1.5f, 0.5f, 0, 1}}));
  frame(sparks);
  EXPECT_EQ(first().color.r, 255);
  EXPECT_EQ(first().color.g, 127);
  trunks.clear();
  FnkTrunk& sprites = playOn(pv().colours({{0, 1.5f, 0.5f, 0, 1}}));
  frame(sprites);
  EXPECT_EQ(first().color.r, 126);
}

TEST_F(ParticleVertex, ThePathsPlacementFollowsTheHistory) {
  struct Row {
    const char* name;
    int path;
    std::vector<s32> placement;  // frames 1 to 6
  };
  const std::vector<Row> rows = {
      {"a line", 0, {1, 1, 1, 1, 1, 1}},
      {"a Bezier curve once three positions are kept", 1, {1, 1, 2, 2, 2, 2}},
      {"a spline on the fifth frame", 2, {1, 1, 1, 1, 3, 3}},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn({mover(1, 0.5f), tail(r.path).i(2, 4).i(3, 4).mom()});
    std::vector<s32> placement;
    for (int f = 0; f < 6; ++f) {
      frame(t);
      placement.push_back(tailOf(t, 1).lastPlacement());
    }
    EXPECT_EQ(placement, r.placement) << r.name;
    // The sparks lie between the newest and the previous positions.
    const KfVector* h = tailOf(t, 1).history();
    const Particle* p = tailOf(t, 1).liveParticles();
    for (int k = 0; k < 4 && p != nullptr; ++k, p = p->next) {
      EXPECT_LE(p->position.x, h[0].x + 1e-4f) << r.name;
      EXPECT_GE(p->position.x, h[1].x - 1e-4f) << r.name;
    }
  }
}

TEST_F(ParticleVertex, NodeZeroWithoutACoordinateObjectKeepsTheLeafsPosition) {
  FnkTrunk& t = playOn({mover(2), tail().i(4, 0).f(5, 0.5f).mom()});
  // The mover's counter starts at 0: the leaf stands at x = 4 in the third
  // frame, and the emitter 0.5 beyond it.
  frames(t, 3);
  EXPECT_FLOAT_EQ(tailOf(t, 1).history()[0].x, 4.5f);
}

TEST_F(ParticleVertex, UnusableBlocksDisable) {
  struct Row {
    const char* name;
    Block block;
  };
  const std::vector<Row> rows = {
      {"103 one size key", pv().sizes({{1, 1, 1}})},
      {"103 a pool of 0", pv().i(20, 0)},
      {"105 path type 3", tail(3)},
      {"105 a negative key duration", tail().colours({{0, 1, 1, 1, 1}, {-2, 1, 1, 1, 1}})},
      {"105 patterns outside the texture", tail().i(43, 1).i(48, 2).i(50, 4)},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(r.block);
    frames(t, 2);
    EXPECT_TRUE(kind<_fnmParticleVertexBase>(t).isDisabled()) << r.name;
  }
}

}  // namespace

}  // namespace particle_vertex_test
