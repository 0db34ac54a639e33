// A dango wave on a course ground of the stage writer with a rise and a
// fall (vrbStageTools::GroundShape ramps), linked into the collision manager
// as the course's ground is: placed ahead of a stopped vehicle as the
// course's wave places it, the dangos land on the slopes and crawl on them
// with their bodies and masses on the ground, never below it.
#include "game/enemy/ai/tests/DangoFixture.h"

#include <cmath>
#include <vector>

#include "game/player/Vehicle.h"
#include "game/stage/tools/StageWriter.h"

namespace enemytest {

namespace dango_slope_test {
namespace {

constexpr float kPi = 3.14159265358979f;

class DangoSlope : public DangoFixture {
 protected:
  static vrbStageTools::GroundShape course() {
    vrbStageTools::GroundShape s;
    s.length = 600.0f;
    s.ramps = {{150.0f, 210.0f, 10.0f}, {230.0f, 280.0f, -10.0f}};
    return s;
  }
  void TearDown() override {
    g_pVehicle = nullptr;
    DangoFixture::TearDown();
  }
};

TEST_F(DangoSlope, AWaveLandsOnTheRampsAndCrawlsOnThemWithoutFallingThrough) {
  const vrbStageTools::GroundShape shape = course();
  ground = std::make_unique<FixtureGround>(vrbStageTools::groundRows(shape), "slope");
  // The vehicle stopped before the rise, turned a half turn as the course
  // turns it; the wave 60 ahead and 30 across, as the course's dango row.
  acpVehicle vehicle;
  vehicle.m_vPos = {0, 0, 120};
  vehicle.m_mtxPlaced = M::unit;
  vrbAiTurnLocal(vehicle.m_mtxPlaced, 1, kPi);
  vrbAiSetPos(vehicle.m_mtxPlaced, vehicle.m_vPos);
  g_pVehicle = &vehicle;
  T::s_vCreateOffset = {30, 0, 60};
  auto view = [&] { rig->pose({0, 16, 100}, {0, 5, 200}); };  // the riders' eye, posed again each frame
  view();
  T::s_iAttackNum = 6;  // no attack slot: the wave keeps crawling
  ov::_sRandom::initRandMT(7);
  std::vector<T*> wave;
  for (int i = 0; i < 6; ++i) {
    wave.push_back(create(0));  // the members that land and gather (a first of variety 1 is flung in)
    ASSERT_NE(wave.back(), nullptr);
  }
  auto above = [&](const V& p) { return p.y - vrbStageTools::groundHeight(shape, p.z); };
  auto onRamp = [&](const V& p) { return (p.z > 150 && p.z < 210) || (p.z > 230 && p.z < 280); };
  // Landed from above one radius over the ground (a little more along the
  // slope's own up direction), across the rise and the fall.
  int landedOnRamps = 0;
  for (T* d : wave) {
    if (d->m_iAIMode != T::AIMODE_GATHER) continue;
    EXPECT_GE(above(pos(d)), 2.0f - 0.01f) << pos(d).z;
    EXPECT_LE(above(pos(d)), 2.0f / std::cos(std::atan(10.0f / 50.0f)) + 0.01f) << pos(d).z;
    landedOnRamps += onRamp(pos(d));
  }
  EXPECT_GE(landedOnRamps, 2);
  // Frame by frame while the wave gathers (its first second, before the
  // nearest go for the riders): nothing of any dango sinks into the
  // ground, every body stays a radius over it, and those on the ramps
  // crawl along them.
  float lowestMass = 1e9f, lowest = 1e9f, highest = -1e9f, crawledOnRamps = 0.0f;
  int frames = 0, onRamps = 0;
  std::vector<V> last;
  for (T* d : wave) last.push_back(pos(d));
  for (; frames < 90; ++frames) {
    view();
    frame();
    // None lost its ground and ended (before its pointer is read).
    ASSERT_EQ(gEnemyManager_getEnemyNumAll(1, -1), 6) << frames;
    bool gathering = true;
    for (T* d : wave) gathering = gathering && d->m_iAIMode == T::AIMODE_GATHER;
    if (!gathering) break;
    for (size_t i = 0; i < wave.size(); ++i) {
      const T* d = wave[i];
      const V p = pos(d);
      lowest = std::fmin(lowest, above(p));
      highest = std::fmax(highest, above(p));
      for (int m = 0; m < d->m_Msd.m_iMassNum; ++m) {
        lowestMass = std::fmin(lowestMass, above(d->m_Msd.m_pMass[m]->m_vPos));
      }
      if (onRamp(p)) {
        ++onRamps;
        crawledOnRamps += std::hypot(p.x - last[i].x, p.z - last[i].z);
      }
      last[i] = p;
    }
  }
  EXPECT_GE(frames, 50);
  EXPECT_GE(lowest, 2.0f - 0.05f);
  EXPECT_LE(highest, 2.0f / std::cos(std::atan(10.0f / 50.0f)) + 0.05f);
  EXPECT_GE(lowestMass, 2.0f - 0.05f);  // a mass is as round as the body
  EXPECT_GT(onRamps, 100);
  EXPECT_GT(crawledOnRamps, 30.0f);
  T::s_iAttackNum = 0;
}

}  // namespace

}  // namespace dango_slope_test
}  // namespace enemytest
