// The damage flash and the line-particle explosion in a running task
// system, drawn into the main render layer's packets, the explosion set up
// from vertical queries that hit fixture floors of several materials.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionType.h"
#include "game/enemy/EnemyAxisRotation.h"
#include "game/enemy/EnemyExplosion.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/tests/LayerPacketTest.h"

namespace explosion_task_test {

namespace {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sVector3d;

// v turned by angle a about u with u's components as they are, written as
// v cos a + (u x v) sin a + u (u . v)(1 - cos a).
_sVector3d turned(const _sVector3d& u, float a, const _sVector3d& v) {
  // The axis is not normalised. With u of length k the cross term grows by k and the projection
  // term by k squared, so the result is a true rotation only for a unit u. The expected particle
  // speeds below depend on this.
  const float c = std::cos(a), s = std::sin(a);
  const float d = u.x * v.x + u.y * v.y + u.z * v.z;
  const _sVector3d x{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  return {v.x * c + x.x * s + u.x * d * (1 - c), v.y * c + x.y * s + u.y * d * (1 - c),
          v.z * c + x.z * s + u.z * d * (1 - c)};
}

// The tolerance holds for each component by itself, not for the distance between the points, so a
// failure shows which axis is off.
void expectNear(const _sVector3d& got, const _sVector3d& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// Both effects are tasks, so the fixture makes task system 0 current before they are created. It
// also holds a collision manager, because an explosion takes its origin, normal and material from
// the last vertical query and is handed only a direction.
class ExplosionTask : public vrtest::LayerPacketTest {
 protected:
  void SetUp() override {
    LayerPacketTest::SetUp();
    ov::_sIdManager::initialize();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    // The centre is static and outlives a test, so it is put at the origin before the manager is
    // made.
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    *g_dbgConsole.getDebugOutFlag() = true;
  }
  void TearDown() override {
    *g_dbgConsole.getDebugOutFlag() = false;
    // The floor was made after the collision manager and must go before it. Left to the fixture's
    // destructor, it would be destroyed after TearDown, when the manager is already gone.
    m_floor.reset();
    delete_CollisionManager();
    m_tasks.reset();
    LayerPacketTest::TearDown();
  }
  // A floor of the colour at y = 0 and a vertical query down onto it at
  // (5, _, 5); the query's answer.
  int hitFloor(u32 colour) {
    // The old floor is dropped first. With the assignment alone, the new floor would be built
    // while the old one still stood at the same height, since the right side is evaluated before
    // the old pointer is released.
    m_floor.reset();
    m_floor = std::make_unique<enemytest::LevelSurface>(colour, "floor");
    // The query starts 10 above the floor. Callers check that the answer is not 0, then create the
    // explosion before any other query can replace the hit.
    return vrbGetCollisionV(_sVector3d{5, 10, 5}, -1);
  }
  // A frame: the layers rewound, then the tasks' calc and draw.
  void frame() {
    newFrame();
    m_tasks->execute();
  }
  // The pointer is only compared, never followed, so this may be asked after the task has ended.
  // The handle has to be copied while the task still lives.
  static bool alive(const ov::_sTask* task, u32 handle) { return ov::_sIdManager::get(handle) == task; }

  std::unique_ptr<_acpTaskManager> m_tasks;
  std::unique_ptr<enemytest::LevelSurface> m_floor;
  vrtest::ConsoleCapture console;
};

// The blink rule is tested twice: first by calling draw with the counter set by hand, then through
// the task walk, where the counter advances by itself and the life runs out.
TEST_F(ExplosionTask, TheDamageFlashShowsTwoFramesInFourAndEndsAfterItsThirtyFirstCalc) {
  TDamage* flash = new_Damage();
  ASSERT_NE(flash, nullptr);
  const u32 handle = flash->ulHandle;
  EXPECT_EQ(flash->m_vPos2, (_sVector3d{640, 480, 0}));  // the game view's size, the window's
  // The draw alone, by the counter.
  for (u32 count = 0; count < 12; ++count) {
    newFrame();
    flash->ulFrameCount = count;
    flash->draw();
    const bool shown = count % 4 < 2;
    ASSERT_EQ(packets(), shown ? 1u : 0u) << count;
    if (shown) {
      EXPECT_EQ(attribute(0).ulColor, 0x00800000u) << count;  // red 128, alpha 0
    }
  }
  // The loop above left the counter at 11. Without this reset the first walked frame would count
  // 12 and the comparison with n would fail.
  flash->ulFrameCount = 0;
  // In the walk the calc counts first, so the first draw sees 1.
  std::vector<u32> drawnAt;
  for (u32 n = 1; n <= 30; ++n) {
    frame();
    ASSERT_TRUE(alive(flash, handle)) << n;
    EXPECT_EQ(flash->ulFrameCount, n);
    if (packets() > 0) drawnAt.push_back(n);
  }
  // Frame 1 stands alone because its partner, count 0, is never drawn in the walk. After it come
  // the pairs 4 and 5 up to 28 and 29; 30 % 4 is 2, so the last living frame is dark.
  EXPECT_EQ(drawnAt, (std::vector<u32>{1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29}));
  // The blink would hide count 31 as well, as 31 % 4 is 3, so the empty packet list does not prove
  // the end. The handle check does.
  frame();
  EXPECT_EQ(packets(), 0u);
  EXPECT_FALSE(alive(flash, handle));
}

TEST_F(ExplosionTask, AnExplosionOffAFloorTakesTheHitReflectionRingAndSeededParticles) {
  ASSERT_NE(hitFloor(vrbColliTools::kColourGround), 0);
  // The generator is seeded, 30 numbers are read ahead, and the same seed is set again, so the
  // explosion draws the very numbers kept here. Any other random draw between the second seeding
  // and new_Explosion would shift them all.
  ov::_sRandom::initRandMT(4321);
  std::vector<float> draws(30);
  for (float& d : draws) d = ov::_sRandom::getRandMT_F32();
  ov::_sRandom::initRandMT(4321);
  _sVector3d direction{1, -1, 0};
  TExplosion* burst = new_Explosion(direction);
  ASSERT_NE(burst, nullptr);

  expectNear(burst->m_vOrigin, {5, 0, 5});
  const float h = std::sqrt(0.5f);
  expectNear(burst->m_vReflect, {h, h, 0});
  // By columns: the reflection (h, h, 0), the floor's normal (0, 1, 0), their cross product (0, 0,
  // h) left at its length, and the centre (5, 1, 5), which is 1 above the hit point.
  const float ring[3][4] = {{h, 0, 0, 5}, {h, 1, 0, 1}, {0, 0, h, 5}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(burst->m_mtxRing.m[r][c], ring[r][c], 1e-6f) << r << "," << c;
  }
  ASSERT_EQ(burst->m_iParticleNum, 15);
  EXPECT_EQ(burst->m_fLineWidth, 0.5f);
  EXPECT_EQ(burst->m_iLifeTime, 30);
  // The base speed is half the unit reflection, about (0.354, 0.354, 0). The axis below is the
  // cross product of direction and v, with the term in v.z left out of its x component because v.z
  // is 0.
  const _sVector3d v{h * 0.5f, h * 0.5f, 0};
  const _sVector3d axis{-direction.z * v.y, direction.z * v.x - direction.x * v.z, direction.x * v.y - direction.y * v.x};
  const float pi = 3.14159265f;
  std::vector<_sVector3d> speeds;
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    // Each particle uses two draws in order, the first for a1 and the second for a2. A draw of 0
    // gives -54 degrees, 0.5 gives 0 and 1 would give 54. v is swung about the axis by a1, then
    // the result is turned about v itself, whose length is 0.5 and not 1.
    const float a1 = draws[2 * i] * 0.6f * pi - 0.3f * pi;
    const float a2 = draws[2 * i + 1] * 0.6f * pi - 0.3f * pi;
    speeds.push_back(turned(v, a2, turned(axis, a1, v)));
    expectNear(burst->m_pParticles[i].vPos, {5, 0, 5});
    expectNear(burst->m_pParticles[i].vSpd, speeds.back());
  }

  // One step moves the particle by its old speed first, and only then takes the fall off and damps
  // by 0.9. With a y speed of 0.35 the particle rises 0.35 and keeps (0.35 - 0.0816667) * 0.9 =
  // 0.2415.
  burst->calc();
  const float fall = 3.0f * 0.027222222f;
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    const _sVector3d& s = speeds[static_cast<size_t>(i)];
    expectNear(burst->m_pParticles[i].vPos, {5 + s.x, s.y, 5 + s.z});
    expectNear(burst->m_pParticles[i].vSpd, {s.x * 0.9f, (s.y - fall) * 0.9f, s.z * 0.9f});
  }
  EXPECT_EQ(burst->m_iFrame, 1);
}

TEST_F(ExplosionTask, TheExplosionDrawsItsLinesThenAGrowingRingAndEndsAfterThirtyOneSteps) {
  ASSERT_NE(hitFloor(vrbColliTools::kColourGround), 0);
  _sVector3d direction{0, -1, 1};
  TExplosion* burst = new_Explosion(direction);
  ASSERT_NE(burst, nullptr);
  const u32 handle = burst->ulHandle;
  ov::_sSerial::_sMatrix34 toRing;
  // The ring's x and y axes are not at right angles here, so a transpose would not undo the
  // matrix; it takes a full inverse. It is computed once, which also holds the ring's matrix fixed
  // over the life of the burst.
  toRing.setInverse34(burst->m_mtxRing);
  for (int n = 1; n <= 30; ++n) {
    frame();
    ASSERT_TRUE(alive(burst, handle)) << n;
    ASSERT_EQ(packets(), 16u) << n;  // 15 lines, then the ring
    for (u32 line = 0; line < 15; ++line) EXPECT_EQ(attribute(line).ulColor, 0xFF0FFF3Cu) << line;  // grass
    const std::vector<_sVector3d> circle = points(15);
    EXPECT_EQ(attribute(15).ulColor, _sColor8::white.argb());
    ASSERT_EQ(circle.size(), 11u);  // 10 segments, closed
    // In the ring matrix's own x-z plane (its x axis the reflection, which
    // leaves the surface here, so the ring leans with it).
    for (const _sVector3d& p : circle) {
      // vrbRotate applies the 3 x 3 part alone, so the translation column is added by hand. The
      // radius then grows by 0.1 a frame, from 0.1 at frame 1 to 3.0 at frame 30.
      const _sVector3d local = vrbRotate(toRing, p) + _sVector3d{toRing.m[0][3], toRing.m[1][3], toRing.m[2][3]};
      EXPECT_NEAR(local.y, 0, 1e-4f);
      EXPECT_NEAR(std::hypot(local.x, local.z), 0.1f * static_cast<float>(n), 1e-3f) << n;
    }
  }
  frame();
  EXPECT_EQ(packets(), 0u);
  EXPECT_FALSE(alive(burst, handle));
}

TEST_F(ExplosionTask, NothingIsDrawnWhileTheTaskIsBeingKilled) {
  ASSERT_NE(hitFloor(vrbColliTools::kColourGround), 0);
  _sVector3d direction{0, -1, 0};
  TExplosion* burst = new_Explosion(direction);
  ASSERT_NE(burst, nullptr);
  burst->ucFlags |= ov::_sTask::FLAG_KILL;
  burst->draw();
  EXPECT_EQ(packets(), 0u);
  // Clearing the flag and drawing again shows that the flag alone held the draw back, not a burst
  // with nothing to show. The cast is there because ~ widens the flag to int.
  burst->ucFlags &= static_cast<u8>(~ov::_sTask::FLAG_KILL);
  burst->draw();
  EXPECT_EQ(packets(), 16u);
}

TEST_F(ExplosionTask, TheColoursFollowTheLowByteOfTheSurfaceWord) {
  constexpr _sColor8 white{255, 255, 255, 255}, red{255, 0, 0, 255};
  struct Row {
    const char* name;
    u32 colour;  // of the floor
    s32 material;
    _sColor8 line, ring;
  };
  // Leaf, tree and sand have the same last byte, 0x64, in their colours and still give different
  // materials. The byte that matters is therefore in the query's answer under MAT_MASK, not in the
  // floor's colour.
  const Row rows[] = {
      {"grass", 0x80006400u, vrbColli::MAT_GRASS, {15, 255, 60, 255}, white},
      {"soil", 0x8000284Bu, vrbColli::MAT_SOIL, {0, 0, 0, 255}, white},
      {"leaf", 0x803C4664u, vrbColli::MAT_LEAF, {23, 148, 46, 255}, white},
      {"tree", 0x801E5564u, vrbColli::MAT_TREE, red, red},
      {"body", 0x80800080u, vrbColli::MAT_BODY, red, red},
      {"sand", 0x803C6464u, vrbColli::MAT_SAND, white, white},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(hitFloor(r.colour) & vrbColli::MAT_MASK, r.material);
    _sVector3d direction{0, -1, 0};
    TExplosion* burst = new_Explosion(direction);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->m_colLine, r.line);
    EXPECT_EQ(burst->m_colRing, r.ring);
    newFrame();
    burst->draw();
    ASSERT_EQ(packets(), 16u);
    EXPECT_EQ(attribute(0).ulColor, r.line.argb());
    EXPECT_EQ(attribute(15).ulColor, r.ring.argb());
    burst->terminate();
  }
}

// A zero incoming direction has no reflection: the burst goes along the
// normal instead of filling the particles with NaN.
TEST_F(ExplosionTask, AZeroDirectionReflectsAlongTheNormal) {
  ASSERT_NE(hitFloor(vrbColliTools::kColourGround), 0);
  _sVector3d direction{0, 0, 0};
  TExplosion* burst = new_Explosion(direction);
  ASSERT_NE(burst, nullptr);
  expectNear(burst->m_vReflect, {0, 1, 0});
  for (int i = 0; i < burst->m_iParticleNum; ++i) {
    const _sVector3d& s = burst->m_pParticles[i].vSpd;
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z)) << i;
  }
  // Three walked frames carry the speeds into the positions, so a NaN that came in with the first
  // step would show there too.
  for (int n = 0; n < 3; ++n) frame();
  for (int i = 0; i < burst->m_iParticleNum; ++i) EXPECT_TRUE(std::isfinite(burst->m_pParticles[i].vPos.y)) << i;
}

TEST_F(ExplosionTask, TheBombFactoryDoesNothingAndNoTaskManagerMakesNoTask) {
  frame();
  const u32 before = packets();
  new_BombDM(nullptr);
  frame();
  EXPECT_EQ(packets(), before);

  // Only system 0 was initialised with a manager. The current system is static state, so it is set
  // back at the end, before TearDown takes the manager down.
  _acpTaskManager::setCurrentSystem(1);  // a system without managers
  _sVector3d direction{0, -1, 0};
  console.clear();
  EXPECT_EQ(new_Damage(), nullptr);
  EXPECT_EQ(new_Explosion(direction), nullptr);
  EXPECT_TRUE(console.contains("new_Damage: no task manager"));
  EXPECT_TRUE(console.contains("new_Explosion: no task manager"));
  _acpTaskManager::setCurrentSystem(0);
}

}  // namespace

}  // namespace explosion_task_test
