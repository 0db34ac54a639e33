// The extended billboard particle kind (101) on the module test kit: its
// pool and bursts, emission timing, the particle's motion and vertices
// under each facing, colours, patterns, size keys, the pre-roll, what
// disables it and the store's batches; and the family's shared pieces
// (pattern walker, screen angle, quaternion) on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "layout/modules/FnmParticleEx.h"
#include "layout/modules/FnmParticleFamily.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvPrimLow.h"
#include "layout/tests/ParticleFixtures.h"

namespace particle_ex_test {

namespace {

using modtest::Mom;
using Particle = _fnmParticleBillboardEx::_stParticle;
using Vertex = rendertest::EngineVertex;

// Kind 101's block with the settings of a still, single, white particle: a
// box area of size 0 at the origin, quads 1 × 1, a pool of 8, one particle
// every frame that lives 100, one white key.
struct Block : particletest::Block {
  Block() : particletest::Block(101, _fnmParticleBillboardEx::kWords, 53, 22) {
    for (u32 w : {17u, 18u, 19u, 20u}) f(w, 1.0f);  // width, height
    i(7, 2).i(26, 3).i(27, 8).f(28, 1.0f).i(29, 1).f(51, 100.0f).f(58, 1.0f).i(60, 1);
    colours({{0, 1, 1, 1, 1}});
  }
  Block& f(u32 w, float v) { return particletest::Block::f(w, v), *this; }
  Block& i(u32 w, s64 v) { return particletest::Block::i(w, v), *this; }
  Block& velocity(float x, float y, float z) { return vector(36, x, y, z), *this; }
  Block& acceleration(float x, float y, float z) { return vector(44, x, y, z), *this; }
  Block& colours(const std::vector<std::vector<float>>& keys) { return particletest::Block::colours(keys), *this; }
  Block& sizes(const std::vector<std::vector<float>>& keys) { return particletest::Block::sizes(keys), *this; }
};

class ParticleEx : public particletest::ParticleSuite {
 protected:
  using ParticleSuite::playOn;
  FnkTrunk& playOn(const Block& b) { return playOn(std::vector<Mom>{b.mom()}); }
  _fnmParticleBillboardEx& ex(const FnkTrunk& t, u32 i = 0) const {
    return *moduleOf<_fnmParticleBillboardEx>(leafOf(t), i);
  }
  // The vertices of the last upload queued (through the leaf's matrix, the
  // identity here).
  std::vector<Vertex> stored() const {
    if (queued() == 0) return {};
    const ov::scenePacket& p = packet(queued() - 1);
    const auto* v = static_cast<const Vertex*>(p.primitive.vertices);
    return {v, v + p.primitive.count};
  }
};

TEST_F(ParticleEx, AFullPoolEmitsNothingUntilAParticleDiesSoACountLimitComesLater) {
  // A pool of 8, one a frame, living 100 frames: the ninth and later
  // emissions create nothing and the emitted count stalls.
  FnkTrunk& full = playOn(Block{});
  std::vector<u32> live, emitted;
  for (int f = 0; f < 12; ++f) {
    frame(full);
    live.push_back(ex(full).liveCount());
    emitted.push_back(ex(full).emittedCount());
  }
  EXPECT_EQ(live, (std::vector<u32>{1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8}));
  EXPECT_EQ(emitted, live);

  // A pool of 2 with a life of 2: a count limit of 4 is met only on frame
  // 5, not frame 4, as the full pool skips frame 3's emission.
  trunks.clear();
  FnkTrunk& limited = playOn(Block{}.i(27, 2).f(51, 2.0f).i(30, 1).f(31, 4.0f));
  emitted.clear();
  for (int f = 0; f < 8; ++f) {
    frame(limited);
    emitted.push_back(ex(limited).emittedCount());
  }
  EXPECT_EQ(emitted, (std::vector<u32>{1, 2, 2, 3, 4, 4, 4, 4}));
}

TEST_F(ParticleEx, TheFirstFrameEmitsAndMovesItsParticleAndTheDeadAreDrawnOnceMoreTransparent) {
  // One burst only (interval 100), life 2, moving along x at 1 a time unit.
  FnkTrunk& t = playOn(Block{}.f(28, 100.0f).f(51, 2.0f).velocity(1, 0, 0).colours({{0, 1, 0, 0, 1}}));
  frame(t, 0.5f);
  ASSERT_EQ(ex(t).liveCount(), 1u);
  EXPECT_FLOAT_EQ(ex(t).liveParticles()->position.x, 0.5f) << "moved by the frame's own step";
  ASSERT_EQ(stored().size(), 4u);
  EXPECT_EQ(stored()[0].color.r, 255);
  EXPECT_EQ(stored()[0].color.a, 255);
  frame(t, 1.0f);
  EXPECT_EQ(stored()[0].color.a, 255);
  frame(t, 1.0f);  // life 2 − 0.5 − 1 − 1: dead, drawn transparent
  ASSERT_EQ(ex(t).liveCount(), 1u);
  EXPECT_EQ(ex(t).liveParticles()->dead, 1);
  ASSERT_EQ(stored().size(), 4u);
  EXPECT_EQ(stored()[0].color.a, 0);
  EXPECT_EQ(stored()[0].color.r, 0);
  frame(t, 1.0f);
  EXPECT_EQ(ex(t).liveCount(), 0u) << "back in the pool";
}

TEST_F(ParticleEx, OneParticlesVerticesFollowHandComputedMotionUnderEachFacing) {
  // v += a·dt, p += v·dt; the quad's corners (−½, ½), (−½, −½), (½, ½),
  // (½, −½) through the particle matrix.
  struct Row {
    const char* name;
    int facing;
    // The view rotation of the camera (rows) and the eye.
    ov::_sSerial::_sMatrix34 view;
    ov::_sSerial::_sVector3d eye;
    // Expected corner 0 offset from the particle's position.
    float c0[3];
  };
  const ov::_sSerial::_sMatrix34 turned = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}};  // looks along −X
  const std::vector<Row> rows = {
      {"facing 0 with the unit view", 0, ov::_sSerial::_sMatrix34::unit, {0, 0, 10}, {-0.5f, 0.5f, 0}},
      {"facing 0 turned with the view", 0, turned, {0, 0, 10}, {0, 0.5f, 0.5f}},
      // Eye on +X looking to the origin: the side is D × Y = (−1, 0, 0) × Y
      // = (0, 0, −1), corner 0 at −½ along it.
      {"facing 1 stands upright about Y", 1, ov::_sSerial::_sMatrix34::unit, {10, 0, 0}, {0, 0.5f, 0.5f}},
      {"a facing outside 0 to 2 draws as facing 0", 7, turned, {0, 0, 10}, {0, 0.5f, 0.5f}},
  };
  const float dt = 0.25f;
  for (const Row& r : rows) {
    trunks.clear();
    camera()->mtxView = r.view;
    camera()->vPosition = r.eye;
    FnkTrunk& t = playOn(Block{}.i(0, r.facing).f(28, 1000.0f).velocity(1, 2, 0).acceleration(0, -1, 0.5f));
    float p[3] = {0, 0, 0}, v[3] = {1, 2, 0};
    const float a[3] = {0, -1, 0.5f};
    for (int f = 0; f < 10; ++f) {
      frame(t, dt);
      for (int k = 0; k < 3; ++k) {
        v[k] += a[k] * dt;
        p[k] += v[k] * dt;
      }
      const std::vector<Vertex> q = stored();
      ASSERT_EQ(q.size(), 4u) << r.name;
      EXPECT_NEAR(q[0].x, p[0] + r.c0[0], 1e-4f) << r.name << " frame " << f;
      EXPECT_NEAR(q[0].y, p[1] + r.c0[1], 1e-4f) << r.name << " frame " << f;
      EXPECT_NEAR(q[0].z, p[2] + r.c0[2], 1e-4f) << r.name << " frame " << f;
      // The quad's UVs: (0, 0), (0, 1), (1, 0), (1, 1).
      EXPECT_EQ(q[3].u, 1.0f);
      EXPECT_EQ(q[1].v, 1.0f);
    }
  }
  // Upright: the vertical edge stays along world Y whatever the eye's height.
  trunks.clear();
  camera()->vPosition = {10, 7, 3};
  FnkTrunk& t = playOn(Block{}.i(0, 1));
  frame(t);
  const std::vector<Vertex> q = stored();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_FLOAT_EQ(q[0].x, q[1].x);
  EXPECT_FLOAT_EQ(q[0].z, q[1].z);
  EXPECT_FLOAT_EQ(q[0].y - q[1].y, 1.0f);
}

TEST_F(ParticleEx, KeyColoursWrapAndTheLeafColourClamps) {
  // A channel of 1.5: 382 wrapped to 126 on the key path, 255 from the leaf.
  FnkTrunk& keys = playOn(Block{}.colours({{0, 1.5f, 0.5f, 0, 1}}));
  frame(keys);
  EXPECT_EQ(stored()[0].color.r, 126);
  EXPECT_EQ(stored()[0].color.g, 127);

  trunks.clear();
  FnkTrunk& leaf = playOn(Block{}.i(25, 1));
  frame(leaf);
  leafOf(leaf)->_status._color2R = 1.5f;
  leafOf(leaf)->_status._color2A = 1.0f;
  frame(leaf);
  EXPECT_EQ(stored()[0].color.r, 255);

  // Two keys blend over key 1's duration; past the end the last holds, or
  // with the loop the cycle (0 + 4) repeats.
  for (int loop : {0, 1}) {
    trunks.clear();
    FnkTrunk& t = playOn(Block{}.f(28, 1000.0f).i(54, loop).colours({{0, 0, 0, 0, 1}, {4, 1, 0, 0, 1}}));
    std::vector<int> red;
    for (int f = 0; f < 6; ++f) {
      frame(t);
      red.push_back(stored()[0].color.r);
    }
    EXPECT_EQ(
        red, loop != 0 ? (std::vector<int>{63, 127, 191, 0, 63, 127}) : (std::vector<int>{63, 127, 191, 255, 255, 255}))
        << "loop " << loop;
  }
}

TEST_F(ParticleEx, SizeKeysScaleTheQuadAndTheLoopRestartsOrKeepsItsRemainder) {
  // Keys (0, 1, 1) and (2, 3, 5): the scale grows 1 and 2 a time unit over
  // a cycle of 2.
  FnkTrunk& t = playOn(Block{}.f(28, 1000.0f).i(24, 1).sizes({{0, 1, 1}, {2, 3, 5}}));
  std::vector<float> width;
  for (int f = 0; f < 4; ++f) {
    frame(t);
    width.push_back(stored()[2].x - stored()[0].x);
  }
  EXPECT_EQ(width, (std::vector<float>{2, 3, 1, 2})) << "past the cycle the main step restarts at 0";

  // The pre-roll step keeps the remainder past the cycle.
  Particle p{};
  p.life = 100.0f;
  p.sizeTime = 1.5f;
  ex(t)._ParticlePreExec(&p, 1.0f);
  EXPECT_FLOAT_EQ(p.sizeTime, 0.5f);

  // Three keys follow the spline through the key times 1, 2 and 3.
  trunks.clear();
  FnkTrunk& spline = playOn(Block{}.f(28, 1000.0f).sizes({{1, 1, 1}, {1, 2, 2}, {1, 4, 4}}));
  frame(spline);
  EXPECT_NEAR(stored()[2].x - stored()[0].x, 1.0f, 1e-4f);
  frame(spline);
  EXPECT_NEAR(stored()[2].x - stored()[0].x, 2.0f, 1e-4f);
}

TEST_F(ParticleEx, ThePrerollRunsAheadWithoutTheLeafsOrigin) {
  // World emission on a leaf moved to x = 5: the three pre-roll particles
  // (interval 1, pre-roll 3) stay about the base point, moved by their
  // velocity; the first frame's particle is born at the leaf's origin.
  const Mom moved = Mom{0}.f(5).f(0).f(0).i(1).i(0).keepCalling();
  FnkTrunk& t = playOn({moved, Block{}.i(8, 1).f(52, 3.0f).velocity(0, 1, 0).mom()});
  frame(t);
  ASSERT_EQ(ex(t, 1).liveCount(), 4u);
  std::vector<float> x, y;
  for (const Particle* p = ex(t, 1).liveParticles(); p != nullptr; p = p->next) {
    x.push_back(p->position.x);
    y.push_back(p->position.y);
  }
  EXPECT_EQ(x, (std::vector<float>{5, 0, 0, 0}));
  EXPECT_EQ(y, (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(ParticleEx, AWorldRadialBurstFliesOutFromTheLeafNotFromTheWorldsOrigin) {
  // Six particles on a unit sphere's surface about a leaf at (100, 50, 0),
  // flying out at 1 a frame: each moves along its own offset from the leaf.
  const Mom moved = Mom{0}.f(100).f(50).f(0).i(1).i(0).keepCalling();
  FnkTrunk& t = playOn({moved, Block{}.i(7, 1).i(8, 1).f(13, 1).i(29, 6).i(35, 1).range(42, 1, 1).mom()});
  frame(t);
  ASSERT_EQ(ex(t, 1).liveCount(), 6u);
  for (const Particle* p = ex(t, 1).liveParticles(); p != nullptr; p = p->next) {
    // Born one from the leaf and moved one further along the same line.
    EXPECT_NEAR(p->position.x - 100, 2 * p->velocity.x, 1e-4f);
    EXPECT_NEAR(p->position.y - 50, 2 * p->velocity.y, 1e-4f);
    EXPECT_NEAR(p->position.z, 2 * p->velocity.z, 1e-4f);
  }
}

TEST_F(ParticleEx, UnusableSettingsDisableTheModule) {
  struct Row {
    const char* name;
    Block block;
  };
  const std::vector<Row> rows = {
      {"size animation with one key", Block{}.sizes({{1, 1, 1}})},
      {"patterns outside the texture", Block{}.i(55, 1).i(60, 2).i(61, 0).i(62, 4)},
      {"a resource bound the leaf does not pass", Block{}.i(55, 1).i(60, 2).i(56, 2)},
      {"a negative colour-key duration", Block{}.colours({{0, 1, 1, 1, 1}, {-1, 1, 1, 1, 1}})},
      {"no colour keys", Block{}.colours({})},
      {"a pool of 0", Block{}.i(27, 0)},
      {"a pool whose bytes overflow", Block{}.i(27, 0x7FFFFFFF / 120 + 1)},
      {"a pool past the particle cap", Block{}.i(27, kKfParticleMaxCount + 1)},
  };
  for (const Row& r : rows) {
    trunks.clear();
    FnkTrunk& t = playOn(r.block);
    frames(t, 2);
    EXPECT_TRUE(ex(t).isDisabled()) << r.name;
    EXPECT_EQ(ex(t).liveCount(), 0u) << r.name;
  }
  // No texture: a leaf without one.
  trunks.clear();
  Mom m = Block{}.mom();
  FnkTrunk& bare = play({{m}});
  frames(bare, 2);
  EXPECT_TRUE(moduleOf<_fnmParticleBillboardEx>(leafOf(bare))->isDisabled());
}

TEST_F(ParticleEx, PatternsWalkTheTextureCellsFromARandomStartOrTheFirst) {
  // n = 2, patterns 0 to 3 forwards with the loop, a frame each: the UVs of
  // cells 1, 2, 3, 0.
  FnkTrunk& t = playOn(Block{}.f(28, 1000.0f).i(55, 1).i(60, 2).i(62, 3).i(59, 1));
  const float want[4][2] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}};
  for (const auto& w : want) {
    frame(t);
    EXPECT_EQ(stored()[0].u, w[0]);
    EXPECT_EQ(stored()[0].v, w[1]);
    EXPECT_EQ(stored()[3].u, w[0] + 0.5f);
  }
  // A random start stays inside the range.
  trunks.clear();
  FnkTrunk& r = playOn(Block{}.i(27, 64).i(55, 1).i(60, 4).i(61, 5).i(62, 9).i(64, 1).f(58, 100.0f));
  frames(r, 40);
  for (const Particle* p = ex(r).liveParticles(); p != nullptr; p = p->next) {
    EXPECT_GE(p->pattern, 5);
    EXPECT_LE(p->pattern, 9);
  }
}

TEST_F(ParticleEx, ThePatternWalkerRestartsOrStaysAtTheEnd) {
  struct Row {
    const char* name;
    s32 first, last, direction;
    bool loop;
    std::vector<s32> shown;
  };
  const std::vector<Row> rows = {
      {"walk 1 wraps past the end, loop", 14, 2, 0, true, {14, 15, 0, 1, 2, 14, 15}},
      {"walk 1 without the loop stays", 14, 2, 0, false, {14, 15, 0, 1, 2, 2, 2}},
      {"walk 0", 3, 5, 0, true, {3, 4, 5, 3, 4, 5, 3}},
      {"walk 2 wraps below 0", 1, 14, 1, true, {1, 0, 15, 14, 1, 0, 15}},
      {"walk 3", 6, 4, 1, false, {6, 5, 4, 4, 4, 4, 4}},
  };
  for (const Row& r : rows) {
    FnmPatternWalk walk;
    ASSERT_TRUE(walk.setUp(4, r.first, r.last, r.direction, 1.0f, r.loop)) << r.name;
    s32 pattern = r.first;
    f32 timer = 0.0f;
    std::vector<s32> shown{pattern};
    while (shown.size() < r.shown.size()) {
      walk.advance(&pattern, &timer, 1.0f);
      shown.push_back(pattern);
    }
    EXPECT_EQ(shown, r.shown) << r.name;
  }
  FnmPatternWalk outside;
  EXPECT_FALSE(outside.setUp(4, 0, 16, 0, 1.0f, false));
  EXPECT_FALSE(outside.setUp(0, 0, 0, 0, 1.0f, false));
}

TEST_F(ParticleEx, TheScreenAngleFollowsTheVelocityOnTheCameraPlane) {
  const KfVector u{1, 0, 0, 0}, v{0, 1, 0, 0};
  struct Row {
    const char* name;
    KfVector velocity;
    s32 approximated, exact;
  };
  const std::vector<Row> rows = {
      {"along V", {0, 3, 0, 0}, 0, 0},         {"against V", {0, -3, 0, 0}, 32768, 32767},
      {"along U", {2, 0, 0, 0}, 16384, 16383}, {"against U", {-2, 0, 0, 0}, 16384, 16383},
      {"still", {0, 0, 0, 0}, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(_fnmVector2Angle(r.velocity, u, v, 3), r.approximated) << r.name;
    EXPECT_NEAR(_fnmVector2Angle(r.velocity, u, v, 2), r.exact, 1) << r.name;
  }
  // Through the module: rotation mode 3 with the camera looking down −Z
  // (U = −X... as D × Y) turns a quad rising straight up by 0.
  FnkTrunk& t = playOn(Block{}.i(34, 3).velocity(0, 1, 0));
  frame(t);
  EXPECT_EQ(ex(t).liveParticles()->angle, 0);
  // Without a camera the particle keeps its stored angle.
  withoutCamera();
  frame(t);
  EXPECT_EQ(ex(t).liveParticles()->angle, 0);
}

TEST_F(ParticleEx, TheOrientationTurnsZOntoTheDirectionAndOppositeVectorsHalfATurn) {
  const KfVector z{0, 0, 1, 0};
  for (const KfVector& to : {KfVector{1, 0, 0, 0}, KfVector{0, 1, 0, 0}, KfVector{0, 0, -1, 0}, KfVector{0, 0, 1, 0}}) {
    ZvQuaternion q;
    _fnmCreateQuaternion(&q, z, to);
    ZvMatrix m;
    _fnmQuaternionMatrix(&m, q);
    KfVector out;
    ZvMatrixCalcVector(&out, &m, &z);
    EXPECT_NEAR(out.x, to.x, 1e-3f);
    EXPECT_NEAR(out.y, to.y, 1e-3f);
    EXPECT_NEAR(out.z, to.z, 1e-3f);
    EXPECT_TRUE(std::isfinite(q.w));
  }
  // Facing 2 with a direction along +X: the quad's plane holds Y and Z.
  FnkTrunk& t = playOn(Block{}.i(0, 2).f(1, 1).f(2, 1));
  frame(t);
  const std::vector<Vertex> q = stored();
  ASSERT_EQ(q.size(), 4u);
  for (const Vertex& v : q) EXPECT_NEAR(v.x, 0.0f, 1e-3f);
}

TEST_F(ParticleEx, ManyParticlesAreDrawnInBatchesThatFitTheStore) {
  // 4096 live particles need 16384 vertices: the store holds 8533, so the
  // draw submits as it fills and every quad is queued.
  FnkTrunk& t = playOn(Block{}.i(27, 4096).i(29, 4096));
  const u32 before = queued();
  frame(t);
  EXPECT_EQ(ex(t).liveCount(), 4096u);
  u32 vertices = 0, uploads = 0;
  for (u32 i = before; i < queued(); ++i) {
    vertices += packet(i).primitive.count;
    uploads += packet(i).primitive.count != 0 ? 1 : 0;
  }
  EXPECT_EQ(uploads, 2u);
  // A strip of quads joins each pair with two repeated vertices.
  EXPECT_EQ(vertices, 4096u * 4u + 2u * (4096u - 2u));
}

TEST_F(ParticleEx, WithoutACameraTheCameraStepsAreSkipped) {
  withoutCamera();
  // A camera-relative base is taken as given; the billboard is the identity.
  FnkTrunk& t = playOn(Block{}.i(12, 1).f(9, 2).f(10, 3).f(11, 4));
  frame(t);
  ASSERT_EQ(stored().size(), 4u);
  EXPECT_FLOAT_EQ(stored()[0].x, 1.5f);
  EXPECT_FLOAT_EQ(stored()[0].y, 3.5f);
  EXPECT_FLOAT_EQ(stored()[0].z, 4.0f);
}

TEST_F(ParticleEx, ASecondStartReusesThePoolAndUnknownModesStayInert) {
  // The window opens again (a second start): the pool is kept, not leaked
  // (the sanitiser would tell), and emission starts over.
  FnkTrunk& t = playOn(Block{}.i(35, 7).velocity(3, 3, 3));
  frames(t, 3);
  ex(t).ExecCalling1st(nullptr, 0.0f);
  EXPECT_EQ(ex(t).liveCount(), 0u);
  frame(t);
  ASSERT_EQ(ex(t).liveCount(), 1u);
  // Velocity mode 7: the particle does not move.
  EXPECT_EQ(ex(t).liveParticles()->position.x, 0.0f);
  EXPECT_EQ(ex(t).liveParticles()->velocity.y, 0.0f);
  // A pre-roll far longer than its interval ends: it is bounded.
  trunks.clear();
  FnkTrunk& long_ = playOn(Block{}.f(52, 1e9f));
  frame(long_);
  EXPECT_EQ(ex(long_).liveCount(), 8u);
  // An emission count of 2^31 − 1 with a pool of 8 stops at the first
  // attempt that finds no record.
  trunks.clear();
  FnkTrunk& many = playOn(Block{}.i(29, 0x7FFFFFFF));
  frame(many);
  EXPECT_EQ(ex(many).liveCount(), 8u);
}

}  // namespace

}  // namespace particle_ex_test
