// The score sights of a breakable piece through the game camera of the
// game's 2048 x 768 window: shots wearing a sight down (cues through the
// request log), shots outside every circle or after the ride reached the
// piece, the appearance chimes, the dormant distance, the vanishing on
// contact and the blink colours.
#include <gtest/gtest.h>

#include <memory>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Vertex.h"
#include "engine/runtime/System.h"
#include "game/object/breakable/Oso.h"
#include "game/object/breakable/OsoSightModule.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/tests/PresentationStack.h"

namespace oso_sight_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// One piece and one sight module, wired by pointers: the sight reads m_oso's world matrix in
// place, so place() moves a sight without another initSight.
class OsoSight : public testing::Test {
 protected:
  void SetUp() override {
    // The circles are judged in window pixels, so the size is set before the stack and its camera
    // exist. At depth 100 one unit is 384 / 100 = 3.84 pixels.
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    m_stack = std::make_unique<vrtest::PresentationStack>();
    camera({0, 0, 0});
    m_oso.m_iType = VRBOso::TYPE_SHOUNYU;
    place({0, 0, -100});
    m_sight.m_pOwner = &m_oso;
    m_sight.matrix = &m_oso.m_mtxWorld;
  }
  void TearDown() override {
    // The sights end while the stack they were made under still stands.
    m_sight.terminateSight();
    m_stack.reset();
    ov::_sSystem::ulWindowSizeX = m_windowX;
    ov::_sSystem::ulWindowSizeY = m_windowY;
  }
  // The game camera at `eye` looking down -z, tan(fov / 2) = 1, aspect 4 / 3.
  void camera(const _sVector3d& eye) {
    acpCamera* c = m_stack->cameras().getCamera(acpCameraManager::CAMERA_GAME);
    c->vPosition = eye;
    c->vTarget = {eye.x, eye.y, eye.z - 50};
    c->setPerspective(3.14159265f / 2, 1.3333334f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    m_stack->cameras().exec();
  }
  void place(const _sVector3d& at) {
    m_oso.m_mtxWorld = _sMatrix34::unit;
    m_oso.m_mtxWorld.m[0][3] = at.x;
    m_oso.m_mtxWorld.m[1][3] = at.y;
    m_oso.m_mtxWorld.m[2][3] = at.z;
  }
  // Puts the hit point straight into the piece and lets the sight judge it. No collision check
  // runs, so the tests cover the sight module alone.
  void shoot(const _sVector3d& at) {
    m_oso.hitPosition() = at;
    m_sight.setHitData();
  }
  static int cues(const audiotest::RequestLogScope& log, u32 id) {
    int n = 0;
    for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) n += e.id == id ? 1 : 0;
    return n;
  }

  // These initialisers run as the fixture is constructed, before SetUp overwrites the statics, so
  // TearDown can give the old size back.
  u32 m_windowX = ov::_sSystem::ulWindowSizeX, m_windowY = ov::_sSystem::ulWindowSizeY;
  std::unique_ptr<vrtest::PresentationStack> m_stack;
  VRBOso m_oso;
  VRBOsoSightModule m_sight;
};

TEST_F(OsoSight, ShotsInsideTheCircleWearTheSightDownTenAtATime) {
  struct Row {
    int type;
    float life;
    int breakingHit;
    u32 cue;
  };
  // Life is not clamped at zero: 55 is down to 5 after five hits, and the sixth leaves -5 and
  // breaks the sight.
  const Row rows[] = {{VRBOso::TYPE_SHOUNYU, 30, 3, 0xFF4E01},
                      {VRBOso::TYPE_DAINYU, 55, 6, 0xFF4E01},
                      {VRBOso::TYPE_KANBAN, 30, 3, 0xFF4D02}};
  for (const Row& r : rows) {
    m_oso.m_iType = r.type;
    m_sight.initSight(1, 1200, true);
    // The row's life replaces the one initSight gave.
    m_sight.sights[0].life = r.life;
    m_sight.calc();
    ASSERT_EQ(m_sight.getValidNumber(), 1);
    // A fresh scope for each row: the first two rows share a cue, and the second must count 6, not
    // 9.
    audiotest::RequestLogScope log;
    for (int hit = 1; hit <= r.breakingHit; ++hit) {
      shoot({1, 1, -100});
      EXPECT_FLOAT_EQ(m_sight.sights[0].life, r.life - 10.0f * static_cast<float>(hit));
      EXPECT_EQ(m_sight.sights[0].on, hit < r.breakingHit) << "hit " << hit;
    }
    EXPECT_EQ(m_sight.liveNum, 0);
    EXPECT_EQ(m_sight.m_iLastHitSight, 0);
    EXPECT_EQ(cues(log, r.cue), r.breakingHit);
    // The last hit only turns the sight off; the set itself is freed by the next calc.
    m_sight.calc();
    EXPECT_EQ(m_sight.sightNum, 0) << "a set with no live sight is freed";
    EXPECT_FALSE(m_sight.isValid());
  }
}

TEST_F(OsoSight, MissesAndShotsAfterContactChangeNothing) {
  m_sight.initSight(1, 1200, true);
  m_sight.calc();
  audiotest::RequestLogScope log;
  shoot({50, 0, -100});  // 192 pixels aside of a 23-pixel circle
  EXPECT_FLOAT_EQ(m_sight.sights[0].life, 30);
  EXPECT_TRUE(log.of("vrbAudio_request_add_base").empty());

  camera({0, 0, -65});  // 35 away: within the collide distance
  m_sight.calc();
  // Aimed at the very centre of the circle, so nothing but the distance can reject it.
  shoot({0, 0, -100});
  EXPECT_FLOAT_EQ(m_sight.sights[0].life, 30);
  EXPECT_TRUE(log.of("vrbAudio_request_add_base").empty());
}

TEST_F(OsoSight, ThreeSightsChimeAsTheyAppearAndOnlyWithinTheStartDistance) {
  // 170 from the camera, just beyond the start distance. The count must not run there, or the
  // chimes would begin late in their rhythm.
  place({0, 0, -170});
  m_sight.initSight(3, 1200, false);
  audiotest::RequestLogScope log;
  for (int i = 0; i < 5; ++i) m_sight.calc();
  EXPECT_EQ(m_sight.getCounter(), 0) << "dormant beyond 160";
  EXPECT_EQ(m_sight.getValidNumber(), 0);
  EXPECT_EQ(cues(log, 0x31000), 0);

  place({0, 0, -150});
  for (int frame = 0; frame < 15; ++frame) {
    m_sight.calc();
    // One chime on the first frame and on every fifth after it: frames 0 to 4 expect 1, 5 to 9
    // expect 2, 10 to 14 expect 3.
    EXPECT_EQ(cues(log, 0x31000), frame / 5 + 1) << frame;
  }
  EXPECT_EQ(m_sight.getValidNumber(), 3);
  EXPECT_EQ(m_sight.getDist(), 150);
}

TEST_F(OsoSight, SightsBlinkByTheCountAndVanishTenFramesAfterContact) {
  m_sight.initSight(1, 1200, false);
  for (int frame = 0; frame < 14; ++frame) {
    m_sight.calc();
    // Remainders 0 to 2 give at most 2 / 6 and are cyan; 3 gives exactly 0.5 and is already blue,
    // as are 4 to 6. Fourteen frames cover the cycle twice.
    const bool cyan = static_cast<float>(m_sight.getCounter() % 7) / 6.0f < 0.5f;
    EXPECT_EQ(m_sight.sights[0].color.g, cyan ? 255 : 0) << frame;
    EXPECT_EQ(m_sight.sights[0].color.b, 255) << frame;
  }
  // The set outlives contact by ten calls of calc and goes on the eleventh.
  place({0, 0, -30});
  for (int frame = 0; frame < 10; ++frame) {
    m_sight.calc();
    ASSERT_EQ(m_sight.sightNum, 1) << frame;
  }
  EXPECT_TRUE(m_sight.isCollide());
  m_sight.calc();
  EXPECT_EQ(m_sight.sightNum, 0);
  EXPECT_FALSE(m_sight.isValid());
}

}  // namespace

}  // namespace oso_sight_test
