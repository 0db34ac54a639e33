// Particle billboards: the block's layout and sizing, the order of the
// initial random draws, the closed-form evaluation (delays, lives, circle
// births, ballistic and dragged offsets, spin fade, wind, colour legs,
// texture cells, end of birth), and the draw through the shared buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Random.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Primitive.h"
#include "layout/render/KfParticleBillboard.h"
#include "layout/tests/RenderFixtures.h"

namespace particle_test {

namespace {

using ov::_sSerial::_sColor8;

// A block over its own storage, aligned for the header's pointers.
struct Block {
  // The quotient is rounded up by one word, so a size that is not a multiple of 8 still fits. A
  // refused count sizes to 0 and leaves a single word, which Init does not touch.
  explicit Block(const KfParticleBillboardParam& p, u32 flags = 0)
      : storage(KfParticleBillboardCalcSize(&p) / sizeof(u64) + 1) {
    KfParticleBillboardInit(get(), &p, flags);
  }
  KfParticleBillboard* get() { return reinterpret_cast<KfParticleBillboard*>(storage.data()); }
  KfParticleBillboard* operator->() { return get(); }
  KfParticleBillboardSub& sub(int i) { return get()->pSub[i]; }
  // Indexes the packed live records, not the particles: draw(1) may belong to sub(2) when particle
  // 1 is not showing.
  const QvParticleVertex& draw(int i) { return get()->pDraw[i]; }
  void at(float t, const ZvMatrix* m = nullptr) { KfParticleBillboardCalculateOrbit(get(), t, m); }
  // Init points pSub and pDraw into this array, so resizing or copying it afterwards would leave
  // them aimed at the old memory.
  std::vector<u64> storage;
};

// One particle born at the origin, endless colours of 1, no randomness.
KfParticleBillboardParam plain(s32 n = 1) {
  // Zeroing everything first means no velocity, spin, drag, period or end of birth, so each test
  // sets just the fields it is about. With a period of 0 the delay is 0 and the time passed to
  // at() is the particle's age.
  KfParticleBillboardParam p{};
  p.count = n;
  p.lifeBase = 10;
  p.birthType = 2;
  for (float* c : {p.colorBirth, p.colorMiddle, p.colorDeath}) c[0] = c[1] = c[2] = c[3] = 1.0f;
  return p;
}

// The 148 bytes split into 100 for the particle's state and 48 for its draw record: with three
// particles pDraw lies 300 bytes after pSub.
TEST(ParticleBillboards, TheBlockIsTheHeaderAnd148BytesAParticle) {
  KfParticleBillboardParam p = plain(10);
  EXPECT_EQ(KfParticleBillboardCalcSize(&p), sizeof(KfParticleBillboard) + 1480u);
  EXPECT_EQ(KfParticleBillboardCalcSize(nullptr), 0u);
  p.count = -1;
  EXPECT_EQ(KfParticleBillboardCalcSize(&p), 0u);
  p.count = kKfParticleMaxCount;
  EXPECT_EQ(KfParticleBillboardCalcSize(&p), sizeof(KfParticleBillboard) + 148u * kKfParticleMaxCount);
  for (s32 hostile : {kKfParticleMaxCount + 1, 16'000'000, INT32_MAX}) {
    p.count = hostile;
    EXPECT_EQ(KfParticleBillboardCalcSize(&p), 0u) << hostile << " particles are refused, not allocated";
  }
  // The count is still INT32_MAX from the loop above, so Init must return before its first write
  // to this small buffer.
  std::vector<u64> untouched(8, 0x5A5A5A5A5A5A5A5Aull);
  KfParticleBillboardInit(reinterpret_cast<KfParticleBillboard*>(untouched.data()), &p, 0);
  EXPECT_EQ(untouched[0], 0x5A5A5A5A5A5A5A5Aull) << "Init of a count that does not size does nothing";

  Block b(plain(3));
  EXPECT_EQ(reinterpret_cast<u8*>(b->pSub), reinterpret_cast<u8*>(b.get()) + sizeof(KfParticleBillboard));
  EXPECT_EQ(reinterpret_cast<u8*>(b->pDraw), reinterpret_cast<u8*>(b->pSub) + 300);
  EXPECT_EQ(b->ratioY, 1.0f);
  EXPECT_EQ(b->birthEndFade, 1);
}

// The generator is seeded twice with the same value, once for Init and once to replay the draws by
// hand. A draw added, dropped or moved in Init shifts each later value and fails here.
TEST(ParticleBillboards, InitDrawsInItsOrder) {
  KfParticleBillboardParam p = plain(2);
  p.birthRadius = 8, p.spinBase = 10, p.spinRange = 4, p.lifeBase = 5, p.lifeRange = 2, p.period = 3;
  p.sizeBase = 6, p.sizeRange = 1, p.rotationRange = 30;
  ov::_sRandom::initRandMT(5489);
  Block b(p);
  ov::_sRandom::initRandMT(5489);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // A braced list is evaluated left to right, so r[0] to r[6] are sure to hold the draws in
    // sequence.
    const float r[7] = {ov::_sRandom::getRandMT_F32(), ov::_sRandom::getRandMT_F32(), ov::_sRandom::getRandMT_F32(),
                        ov::_sRandom::getRandMT_F32(), ov::_sRandom::getRandMT_F32(), ov::_sRandom::getRandMT_F32(),
                        ov::_sRandom::getRandMT_F32()};
    EXPECT_EQ(b.sub(i).ownRadius, 8 * r[0]);
    EXPECT_EQ(b.sub(i).ownAngle, static_cast<s32>(r[1] * 65536.0f));
    // A ranged value is base - range + 2 * range * r, here 6 to 14 degrees. Angles are kept in
    // 65536ths of a turn, 182.04445 to a degree, so r = 0.5 gives 10 degrees, stored as 1820.
    EXPECT_EQ(b.sub(i).spinSpeed, static_cast<s32>((10 - 4 + 2 * 4 * r[2]) * 182.04445f));
    EXPECT_EQ(b.sub(i).life, 5 - 2 + 2 * 2 * r[3]);
    EXPECT_EQ(b.sub(i).delay, r[4] * 3);
    EXPECT_EQ(b.sub(i).size, 6 - 1 + 2 * 1 * r[5]);
    EXPECT_EQ(b.sub(i).rotation, (2 * 30 * r[6] - 30) * 182.04445f);
  }

  KfParticleBillboardParam even = plain(10);
  even.period = 5;
  // Flag 1 replaces the random delays with even steps of period / count, here 0, 0.5, 1 and so on
  // up to 4.5.
  Block e(even, 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e.sub(i).delay, static_cast<float>(i) * 5.0f / 10.0f) << i;
}

TEST(ParticleBillboards, WaitingAndLifelessParticlesWriteNothingAndTheRestStayPacked) {
  KfParticleBillboardParam p = plain(3);
  p.period = 3;
  p.birthType = 0;
  p.birthRadius = 10;
  Block b(p, 1);  // delays 0, 1, 2
  // At 2.5 this particle's delay of 1 has passed, so its zero life alone keeps it out; at 0.5
  // particles 1 and 2 are both still waiting.
  b.sub(1).life = 0;
  b.at(0.5f);
  EXPECT_EQ(b->liveCount, 1);
  b.at(2.5f);
  ASSERT_EQ(b->liveCount, 2);
  EXPECT_EQ(b.draw(0).x, b.sub(0).birth[0]);
  EXPECT_EQ(b.draw(1).x, b.sub(2).birth[0]) << "particle 2 right after particle 0";
}

TEST(ParticleBillboards, ALaterLifeOnTheCircleStartsFurtherRound) {
  KfParticleBillboardParam p = plain();
  p.birthType = 0;
  p.birthRadius = 1;
  p.lifeBase = 1;
  Block b(p);
  // Set after Init to replace the drawn values, so that the position can be computed by hand.
  b.sub(0).ownAngle = 4096;
  b.sub(0).ownRadius = 10;
  b.sub(0).delay = 0;
  // With a life of 1, time 2.5 falls in the third life, index 2. The birth angle is ownAngle times
  // index + 1, so 3 * 4096 = 12288 of 65536, which is 67.5 degrees.
  b.at(2.5f);
  EXPECT_EQ(b.sub(0).lifeIndex, 2);
  const float theta = 3 * 4096 * 9.58738e-5f;  // 67.5 degrees
  EXPECT_NEAR(b.draw(0).x, 10 * std::cos(theta), 1e-4f);
  EXPECT_NEAR(b.draw(0).z, 10 * std::sin(theta), 1e-4f);
  EXPECT_EQ(b.draw(0).y, 0.0f);
}

TEST(ParticleBillboards, BallisticAndDraggedOffsets) {
  KfParticleBillboardParam p = plain();
  p.v0Base[1] = 10;
  p.acceleration[1] = -10;
  Block b(p);
  b.at(1);
  EXPECT_EQ(b.draw(0).x, 0.0f);
  // y = 10 * 1 - 10 * 1 / 2 = 5.
  EXPECT_EQ(b.draw(0).y, 5.0f);
  EXPECT_EQ(b.draw(0).z, 0.0f);

  // x'' = g - k x' from rest at the origin with start velocity v.
  p.v0Base[0] = 3;
  p.drag = 0.5f;
  Block d(p);
  for (float F : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(F);
    d.at(F);
    const double k = 0.5, e = std::exp(-k * F);
    const double x = 3 * (1 - e) / k;
    // For F = 1, e is about 0.607 and y = -20 + 60 * 0.393, about 3.61, against 5 without drag.
    // The last check in the loop relies on that gap being wider than the tolerance.
    const double y = -10 * F / k + (10 * k + 10) * (1 - e) / (k * k);
    // The series stops at x^5: exp(-kF) is off by about e * (kF)^6 / 720.
    const double de = 2 * e * std::pow(k * F, 6) / 720 + 1e-6;
    EXPECT_NEAR(d.draw(0).x, x, 3 / (k * k) * k * de + 1e-4);
    EXPECT_NEAR(d.draw(0).y, y, (10 * k + 10) / (k * k) * de + 1e-4);
    EXPECT_GT(std::fabs(d.draw(0).y - (10 * F - 5 * F * F)), 0.1) << "the drag shows";
  }
}

TEST(ParticleBillboards, SpinFadeShrinksTheOffsetTowardTheAxis) {
  KfParticleBillboardParam p = plain();
  p.v0Base[0] = 10;
  p.lifeBase = 4;
  p.spinBase = 90;
  Block spin(p);
  spin.at(2);
  // The offset is 10 * 2 = 20 and turns in the x-z plane. Comparing lengths keeps the check
  // independent of the angle reached.
  EXPECT_NEAR(std::hypot(spin.draw(0).x, spin.draw(0).z), 20.0f, 1e-3f) << "a turn keeps the length";
  p.spinFade = 1;
  Block fade(p);
  fade.at(2);
  EXPECT_NEAR(std::hypot(fade.draw(0).x, fade.draw(0).z), 10.0f, 1e-3f) << "(L - F) / L = 0.5";
  fade.at(3.5f);
  // At 3.5 of 4 the factor is 0.5 / 4 = 0.125 on an offset of 35, so 4.375 remains.
  EXPECT_NEAR(std::hypot(fade.draw(0).x, fade.draw(0).z), 35.0f * 0.125f, 1e-3f);
}

TEST(ParticleBillboards, WindMovesOnlyTheBirthPosition) {
  KfParticleBillboardParam p = plain();
  p.v0Base[0] = 2;
  Block b(p);
  const KfVector wind = {1, 0, 0.5f, 0};
  // The time stays at 1 in all the calls, so the flight offset stays 2 and any further movement is
  // wind. Wind adds up per call rather than following from the time, so an extra call in a frame
  // would push the particle twice.
  KfParticleBillboardCalculateOrbit_WithWind(b.get(), 1, &wind, nullptr);  // rolls the life: no wind yet
  EXPECT_EQ(b.draw(0).x, 2.0f);
  for (int k = 1; k <= 3; ++k) {
    KfParticleBillboardCalculateOrbit_WithWind(b.get(), 1, &wind, nullptr);
    EXPECT_EQ(b.draw(0).x, 2.0f + k) << k;
    EXPECT_EQ(b.draw(0).z, 0.5f * k);
    EXPECT_EQ(b.sub(0).velocity[0], 2.0f);
  }
}

TEST(ParticleBillboards, ColourLegsCellsAndEndOfBirth) {
  KfParticleBillboardParam p = plain();
  p.lifeBase = 4;
  p.fadeIn = 1;
  p.fadeOut = 1;
  for (int c = 0; c < 4; ++c) p.colorBirth[c] = 0, p.colorMiddle[c] = 0.8f, p.colorDeath[c] = 0;
  Block b(p);
  const float middle2[4] = {0.4f, 0.4f, 0.4f, 0.4f};
  // Sets the colour reached when the fade-out begins, giving three legs: birth to middle, middle
  // to this one, and this one to death.
  KfParticleBillboard_SetColorMiddle2(b.get(), middle2);
  struct Row {
    float F;
    u8 channel;
  };
  // Halfway through each leg of the life of 4: 0 to 0.8 gives 0.4 (102), 0.8 to 0.4 over times 1
  // to 3 gives 0.6 (153), and 0.4 to 0 gives 0.2 (51).
  for (Row r : {Row{0.5f, 102}, Row{2.0f, 153}, Row{3.5f, 51}}) {
    SCOPED_TRACE(r.F);
    b.at(r.F);
    const _sColor8 expect(r.channel, r.channel, r.channel, r.channel);
    EXPECT_NEAR(b.draw(0).color.r, expect.r, 1);
    EXPECT_EQ(b.draw(0).color.r, b.draw(0).color.a);
  }

  struct Cells {
    u32 division, cells;
    float period;
    float uLeft, vTop, uRight, vBottom;
    s32 count;  // after the clamp
  };
  // All rows are read at 1.6 of a life of 4. A period of 0.5 gives cell 3, the last column of a 4
  // by 4 grid; -1 spreads the cells over the life, so 0.4 * 16 gives cell 6; 0 holds cell 0.
  // Division 2 has 8 columns and 4 rows, so 40 is cut to 32 and 0.4 * 32 gives cell 12. Division 7
  // falls back to the whole texture.
  for (Cells c : {Cells{1, 16, 0.5f, 0.75f, 0, 1, 0.25f, 16}, Cells{1, 16, -1, 0.5f, 0.25f, 0.75f, 0.5f, 16},
                  Cells{1, 16, 0, 0, 0, 0.25f, 0.25f, 16}, Cells{2, 40, -1, 0.5f, 0.25f, 0.625f, 0.5f, 32},
                  Cells{7, 16, -1, 0, 0, 1, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.division) + " " + std::to_string(c.period));
    KfParticleBillboardParam q = plain();
    q.lifeBase = 4;
    q.division = c.division;
    q.cellCount = c.cells;
    q.cellPeriod = c.period;
    Block cell(q);
    EXPECT_EQ(cell->cellCount, c.count);
    cell.at(1.6f);
    EXPECT_EQ(cell.draw(0).uLeft, c.uLeft);
    EXPECT_EQ(cell.draw(0).vTop, c.vTop);
    EXPECT_EQ(cell.draw(0).uRight, c.uRight);
    EXPECT_EQ(cell.draw(0).vBottom, c.vBottom);
  }

  KfParticleBillboardParam e = plain();
  e.lifeBase = 1;
  e.endBirth = 3;
  Block end(e);
  end.sub(0).delay = 0;
  // Lives start at 0, 1 and 2. The one due at exactly 3 is no longer born, so the count is already
  // 0 at 3.0.
  for (float t : {0.5f, 1.5f, 2.5f, 3.0f, 3.5f, 9.0f}) {
    end.at(t);
    EXPECT_EQ(end->liveCount, t < 3 ? 1 : 0) << t;
    if (t < 3) {
      EXPECT_EQ(end.sub(0).lifeIndex, static_cast<s32>(t)) << t;
    }
  }
}

class ParticleDraw : public rendertest::RenderSuite {
 protected:
  void SetUp() override {
    RenderSuite::SetUp();
    ov::_sPrimitive::initializeWorkBuffer(1 << 20, 1024);
    ov::_sScene::initializePacket();
    main = manager(8);
    main->createPacketList(1024);
    env = QvEnv::createQvEnv(main, true, 0);
    main->beginPacketList();
  }
  void TearDown() override {
    // A particle draw leaves the static primitive type on QV_PRIMITIVE_PARTICLE, which would
    // otherwise carry over into the next test.
    QvPrimitiveSetType(QV_PRIMITIVE_LIST, 1);
    ov::_sPrimitive::terminateWorkBuffer();
    RenderSuite::TearDown();
  }
  ov::_sSceneManager* main = nullptr;
  QvEnv* env = nullptr;
};

TEST_F(ParticleDraw, LiveRecordsGoThroughTheSharedBufferAndTheBlendModeIsRestored) {
  KfParticleBillboardParam p = plain(3);
  p.v0Base[0] = 1;
  Block b(p, 1);
  b.at(1);
  ASSERT_EQ(b->liveCount, 3);
  env->GetAttribute()->blendMode = 4;
  // The queue length before the draw is also the index of the packet the draw adds.
  const u32 before = main->getQueuedPacketNumber();
  QvParticleBillboardDraw(b.get());
  EXPECT_EQ(b->blendMode, 4);
  EXPECT_EQ(env->GetAttribute()->blendMode, 4);
  EXPECT_EQ(QvPrimitive::uCurrentPrimitiveType, static_cast<u32>(QV_PRIMITIVE_PARTICLE));
  ASSERT_EQ(main->getQueuedPacketNumber(), before + 1);
  // Each particle takes six vertices, two triangles to a quad.
  EXPECT_EQ(main->getPacket(before)->primitive.count, 3u * 6u);
  EXPECT_EQ(QvEnv::_pParticleVertexBuffer[2].x, b.draw(2).x);
  EXPECT_EQ(QvParticleBillboardTakeDropped(), 0u);

  // The size counts records, not bytes: two of the three live particles are drawn and the
  // remaining one is counted as dropped.
  QvEnv::_particleVtxBufSize = 2;
  QvParticleBillboardDraw(b.get());
  EXPECT_EQ(main->getPacket(main->getQueuedPacketNumber() - 1)->primitive.count, 2u * 6u);
  EXPECT_EQ(QvParticleBillboardTakeDropped(), 1u) << "the third did not fit";

  // A time before the delay of 0 leaves all three particles waiting, so the block has no live
  // record.
  b.at(-1);
  const u32 queued = main->getQueuedPacketNumber();
  QvParticleBillboardDraw(b.get());
  EXPECT_EQ(main->getQueuedPacketNumber(), queued) << "nothing live, nothing drawn";
  // A null block must simply return; reaching the end of the test is the check.
  QvParticleBillboardDraw(nullptr);
}

}  // namespace

}  // namespace particle_test
