// Target sights against a known camera (the ride camera at the origin
// looking down -z, tan(fov / 2) = 1, the window's aspect) in a 1360 x 768
// window,
// with the game layout's slots: the projections, the plain set's pop and
// blink, and the timed set's appearance, warning, colours, time-out, hits,
// breaks and kill reports.
#include "game/player/tests/ArmFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/enemy/EnemyBase.h"
#include "game/player/SightBase.h"

namespace target_sight_test {

namespace {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;
constexpr float kAspect = 1360.0f / 768.0f;  // the window's, the game view's

class TargetSight : public armtest::ArmRig {
 protected:
  void SetUp() override {
    ArmRig::SetUp();
    openArms();
    acpCameraManager& cameras = *m_main.m_pCameraManager;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, 0, 0};
    c->vTarget = {0, 0, -50};
    c->setPerspective(kPi / 2, kAspect, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
    owner = _sMatrix34::unit;
    place({0, 0, -100});
  }
  void place(const _sVector3d& p) {
    owner.m[0][3] = p.x;
    owner.m[1][3] = p.y;
    owner.m[2][3] = p.z;
  }
  // The appearance and warning sound requests of one step.
  static int appearSounds(const audiotest::RequestLogScope& log) {
    int n = 0;
    for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) n += e.id == VRBSightBase::kSoundAppear;
    return n;
  }
  static std::vector<u32> sounds(const audiotest::RequestLogScope& log) {
    std::vector<u32> out;
    for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) out.push_back(e.id);
    return out;
  }
  static bool visible(s32 slot) { return slot >= 0 && g_pFenwirth->m_slot[slot].bVisible; }
  static u32 argb(const _sColor8& c) {
    return static_cast<u32>(c.a) << 24 | static_cast<u32>(c.r) << 16 | static_cast<u32>(c.g) << 8 | c.b;
  }

  _sMatrix34 owner;
};

void expectNear(const _sVector3d& got, const _sVector3d& want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(TargetSight, ProjectionsAgainstHandValues) {
  VRBSightBase set;
  struct Row {
    _sVector3d point;
    _sVector3d project, sprite;
    float length6;  // the screen size of 6 world units
  };
  // x / (aspect d) and y / d give the clip ratios; the game view is the
  // whole window, half its width either side of 680, and the sprite screen
  // (768 x aspect = 1360 wide, centred on 680) the same pixels; both 384
  // either side of 384 high.
  const float a = 10 / (kAspect * 20), b = 40 / (kAspect * 60);
  const Row rows[] = {
      {{0, 0, -100}, {680, 384, 100 / 16777215.0f}, {680, 384, 100 / 16777215.0f}, 384 * 6 / 100.0f},
      {{10, 5, -20},
       {680 + 680 * a, 384 - 384 * 0.25f, 20 / 16777215.0f},
       {680 + 680 * a, 384 - 384 * 0.25f, 20 / 16777215.0f},
       384 * 6 / 20.0f},
      {{-40, -30, -60},
       {680 - 680 * b, 384 + 384 * 0.5f, 60 / 16777215.0f},
       {680 - 680 * b, 384 + 384 * 0.5f, 60 / 16777215.0f},
       384 * 6 / 60.0f},
  };
  for (const Row& r : rows) {
    _sVector3d out;
    set.getProject(&out, &r.point, nullptr);
    expectNear(out, r.project, 1e-2f, "getProject");
    set.getProjectSprite(&out, &r.point, nullptr);
    expectNear(out, r.sprite, 1e-2f, "getProjectSprite");
    EXPECT_NEAR(set.getProjectLength(&r.point, 6, nullptr), r.length6, 1e-3f);
  }
  // Through a matrix: the point moved 50 further away.
  _sMatrix34 m = _sMatrix34::unit;
  m.m[2][3] = -50;
  const _sVector3d p{0, 0, -50};
  EXPECT_NEAR(set.getProjectLength(&p, 6, &m), 384 * 6 / 100.0f, 1e-3f);
  // In the camera plane and behind it a sight has no size; the clip w of a
  // point in the camera plane is held away from 0.
  for (const _sVector3d& q : {_sVector3d{1, 0, 0}, _sVector3d{0, 0, 10}, _sVector3d{3, 2, 0.5f}}) {
    EXPECT_EQ(set.getProjectLength(&q, 6, nullptr), 0.0f);
  }
  _sVector3d out;
  const _sVector3d plane{1, 0, 0};
  set.getProject(&out, &plane, nullptr);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
  EXPECT_NEAR(out.z, 1.1920929e-7f / 16777215.0f, 1e-20f);
}

TEST_F(TargetSight, ThePlainSetPopsInAndBlinks) {
  VRBSightBase set;
  set.init(&owner);
  ASSERT_EQ(set.getSightNum(), 1);
  VRBSightBase::SSight& s = set.sights[0];
  EXPECT_GE(s.reticleSlot, 0);
  EXPECT_GE(s.timerSlot, 0);
  EXPECT_FALSE(visible(s.reticleSlot));
  set.setRadius(6);
  set.setSightType(3);
  set.setSightType(5);
  EXPECT_EQ(s.type, 3);
  set.initLife(40);
  set.initLife(-1);
  set.setLife(-1);
  EXPECT_EQ(s.life, 40);
  EXPECT_EQ(s.lifeMax, 40);

  // Off: nothing happens and the counter stays 0.
  {
    audiotest::RequestLogScope log;
    set.calc();
    EXPECT_EQ(appearSounds(log), 0);
    EXPECT_EQ(set.getCounter(), 0);
  }
  set.setON();
  EXPECT_TRUE(set.isValid());
  EXPECT_TRUE(visible(s.reticleSlot) && visible(s.timerSlot));
  const float radius = 384 * 6 / 100.0f;
  for (int frame = 0; frame < 14; ++frame) {
    audiotest::RequestLogScope log;
    set.calc();
    EXPECT_EQ(appearSounds(log), frame == 0 ? 1 : 0) << frame;
    const float pop = frame <= 10 ? (10 - frame) * 0.9f + 1 : 1;
    EXPECT_NEAR(s.reticleScale * 88.32f, radius * pop, 1e-3f) << frame;
    const bool yellow = frame % 7 < 3;
    EXPECT_EQ(argb(s.color), yellow ? 0xFFFFFF00u : 0xFFFF0000u) << frame;
  }
  EXPECT_NEAR(s.screenRadius, radius, 1e-3f);
  expectNear(s.screenPos, {680, 384, 100 / 16777215.0f}, 1e-2f, "screen");
  // The reticle is placed relative to the window's centre.
  expectNear(s.layoutPos, {0, 0, 0}, 1e-3f, "layout");
  // An offset turns with the owner: a quarter turn about y moves +x to -z.
  _sMatrix34 turned = {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, -100}}};
  set.matrix = &turned;
  set.setOffset({10, 0, 0});
  set.calc();
  expectNear(s.pos, {0, 0, -110}, 1e-4f, "offset");
  // A sight switched off resets the counter; the next one sounds again.
  set.setOFF();
  set.calc();
  EXPECT_EQ(set.getCounter(), 0);
  set.del();
  EXPECT_EQ(set.getSightNum(), 0);
  EXPECT_FALSE(set.isValid());
}

class TimedSight : public TargetSight {
 protected:
  void start(int timeUp, int warn, int n, int type = 0) {
    set.init(&owner, timeUp, warn, n, true, type);
    set.setRadius(6);
    set.setON();
  }
  VRBSightTimeModule set;
};

TEST_F(TimedSight, SightsAppearOneAfterAnotherWarnAndTimeOut) {
  start(300, 200, 3);
  std::vector<int> appear, beeps;
  for (int frame = 0; frame < 320 && set.getSightNum() > 0; ++frame) {
    const int c = set.getCounter();
    audiotest::RequestLogScope log;
    set.calc();
    const int n = appearSounds(log);
    if (c <= 10 && n > 0) appear.push_back(c);
    if (c > 10 && n > 0) beeps.push_back(300 - c);
    if (c == 2 || c == 7) {
      // Sight c / 5 + 1 has not appeared yet.
      const VRBSightBase::SSight& next = set.sights[c / 5 + 1];
      EXPECT_FALSE(visible(next.reticleSlot)) << c;
      EXPECT_TRUE(visible(set.sights[c / 5].reticleSlot)) << c;
    }
    if (c == 305) {
      EXPECT_NEAR(set.sights[0].reticleScale * 88.32f, 384 * 6 / 100.0f * 0.4f, 1e-3f);
    }
  }
  EXPECT_EQ(appear, (std::vector<int>{0, 5, 10}));
  ASSERT_FALSE(beeps.empty());
  EXPECT_EQ(beeps.front(), 192);  // the first multiple of 32 below 200
  // Every 32, 16 and 8 frames further out, every 4 in the last minute.
  std::vector<int> lastMinute;
  for (int r : beeps) {
    if (r >= 180) {
      EXPECT_EQ(r % 32, 0) << r;
    }
    if (r < 180 && r >= 120) {
      EXPECT_EQ(r % 16, 0) << r;
    }
    if (r < 60 && r >= 0) lastMinute.push_back(r);
  }
  EXPECT_EQ(lastMinute.size(), 15u);
  // The time-out ends the set on its 11th frame.
  EXPECT_EQ(set.getSightNum(), 0);
  EXPECT_EQ(set.timeUpFrames, 10);
  EXPECT_EQ(set.getCounter(), 310);
  EXPECT_FALSE(set.isValid());
}

TEST_F(TimedSight, TheColourRunsFromLightBlueToOrangeThenBlinks) {
  start(300, 0, 1);
  struct Row {
    int counter;
    u32 argb;
  };
  // t = c / 210: light blue at 0, green at half time, near orange at the
  // end; the last 90 frames blink yellow 5 and red 6 frames of 11.
  const Row rows[] = {{0, 0xE5007FFFu},  {105, 0xE500FF7Fu}, {209, 0xE5FCB333u},
                      {210, 0xFFFFFF00u}, {213, 0xFFFFFF00u}, {214, 0xFFFF0000u}};
  for (const Row& r : rows) {
    set.counter = r.counter - 1;
    set.calc();
    EXPECT_EQ(argb(set.sights[0].color), r.argb) << r.counter;
  }
}

TEST_F(TimedSight, LifeBreaksSightsAndTheLastSwitchesTheSetOff) {
  start(300, 0, 2);
  set.initLife(10);
  EXPECT_FALSE(set.decLife(4, 0));
  EXPECT_EQ(set.sights[0].life, 6);
  EXPECT_TRUE(set.decLife(6, 0));
  EXPECT_FALSE(set.sights[0].on);
  EXPECT_FALSE(set.sights[0].colli.m_bLinkEnable);
  EXPECT_EQ(set.liveNum, 1);
  // Broken before: true, nothing changes.
  EXPECT_TRUE(set.decLife(6, 0));
  EXPECT_EQ(set.liveNum, 1);
  EXPECT_TRUE(set.isValid());
  // Outside the sights, or with collision off: nothing.
  EXPECT_FALSE(set.decLife(100, 2));
  EXPECT_FALSE(set.decLife(100, -1));
  EXPECT_EQ(set.get_sight_type(2), -1);
  EXPECT_EQ(set.get_colli_nomodel_mod(-1), nullptr);
  EXPECT_TRUE(set.decLife(100, 1));
  EXPECT_FALSE(set.isValid());
  const int counter = set.getCounter();
  set.calc();
  EXPECT_EQ(set.getCounter(), counter);  // off: calc does nothing

  VRBSightTimeModule plain;
  plain.init(&owner, 300, 0, 1, false, 0);
  EXPECT_FALSE(plain.decLife(100, 0));
  EXPECT_EQ(plain.sights[0].life, 1);
}

TEST_F(TimedSight, HitsOnATypeTwoSightSoundByFifthsOfItsLife) {
  struct Row {
    float from, to;
    std::vector<u32> sounds;
    int trunk;  // of the effect started, -1 none
  };
  const Row rows[] = {
      {95, 90, {VRBSightBase::kSoundSameFifth}, -1},
      {82, 78, {VRBSightBase::kSoundHit}, 20},
      {21, 19, {}, 19},
  };
  for (const Row& r : rows) {
    start(300, 0, 1, 2);
    set.initLife(100);
    set.sights[0].life = set.sights[0].lifeShown = r.from;
    set.counter = 20;  // past the appearance
    set.decLife(r.from - r.to, 0);
    int before = 0;
    for (const vrbFenwirth::SSlot& slot : g_pFenwirth->m_slot) before += slot.iState == vrbFenwirth::STATE_RUNNING;
    audiotest::RequestLogScope log;
    set.calc();
    EXPECT_EQ(sounds(log), r.sounds) << r.from;
    int trunk = -1, after = 0;
    for (const vrbFenwirth::SSlot& slot : g_pFenwirth->m_slot) {
      if (slot.iState != vrbFenwirth::STATE_RUNNING) continue;
      ++after;
      if (slot.eMoveType == vrbFenwirth::MOVE_EULER) trunk = slot.iTrunkNo;
    }
    EXPECT_EQ(trunk, r.trunk) << r.from;
    EXPECT_EQ(after - before, r.trunk == -1 ? 0 : 1) << r.from;
    EXPECT_EQ(set.sights[0].colli.m_iHitFlags, 2) << r.from;
    EXPECT_EQ(set.sights[0].lifeShown, r.to);
    set.del();
    releaseLayouts();
  }
}

TEST_F(TimedSight, ABreakFlagsAndReportsOnceWithTheShareAndScreenX) {
  start(300, 0, 2);
  VRBSightBase::SSight& s = set.sights[0];
  s.score.damage[0] = 30;
  s.score.damage[1] = 10;
  s.score.lastPlayer = 0;
  // The hit position is read from the module: a point a quarter of the
  // game view right of its centre (x / (aspect d) = 0.5).
  s.colli.m_HitResult.pos = {0.5f * kAspect * 60, 0, -60};
  s.colli.m_iPlayer = 1;
  s.colli.m_fPower = 20;
  joinPlaying(-1);
  s.life = 0;  // as an owner lowers it
  set.calc();
  EXPECT_EQ(s.colli.m_iHitFlags, 0x12);
  EXPECT_EQ(s.score.hitCount, 1);
  EXPECT_EQ(s.score.damage[1], 30);
  // Flags 1, score 10, one hit, player 1's share 0.5, x 0.5, booked for
  // player 2.
  const enemyDeathParam p = s.score.makeParam();
  EXPECT_EQ(p.flags, 1);
  EXPECT_EQ(p.score, 10);
  EXPECT_EQ(p.hitCount, 1);
  EXPECT_FLOAT_EQ(p.share1P, 0.5f);
  EXPECT_FLOAT_EQ(p.screenX, 0.5f);
  EXPECT_FLOAT_EQ(p.depth, 60.0f);
  EXPECT_EQ(g_pPlayer2->score, 10);
  EXPECT_EQ(g_pPlayer1->score, 0);

  // report_for_aisyo reports once, until the flags are cleared; nobody hit
  // this one, which the score manager only says.
  VRBSightBase::SSight& t = set.sights[1];
  console.clear();
  EXPECT_TRUE(set.report_for_aisyo(1));
  EXPECT_FALSE(set.report_for_aisyo(1));
  EXPECT_EQ(count("  SCORE: KILL BY NOT PLAYER"), 1);
  EXPECT_EQ(g_pPlayer1->score + g_pPlayer2->score, 10);
  EXPECT_EQ(t.colli.m_iHitFlags, 0x10);
}

// An owner that breaks a sight through decLife and reports it at once (as
// the plant's parts do) credits the shot that broke it, whether that was
// the first shot or the last of several; the frame after adds nothing.
TEST_F(TimedSight, ABreakByDecLifeCreditsTheBreakingShot) {
  struct Shot {
    int player;
    float power;
    bool frameAfter;  // a frame passes before the next shot
  };
  struct Row {
    const char* name;
    std::vector<Shot> shots;
    int hitCount;
    float share1P;
  };
  const Row rows[] = {
      {"one exact shot by player 2", {{1, 10, false}}, 1, 0.0f},
      {"one overkill shot by player 1", {{0, 200, false}}, 1, 1.0f},
      {"player 1 then player 2 breaks", {{0, 4, true}, {1, 6, false}}, 2, 0.4f},
  };
  joinPlaying(-1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    start(300, 0, 1);
    set.initLife(10);
    set.counter = 20;  // past the appearance
    VRBSightBase::SSight& s = set.sights[0];
    s.colli.m_HitResult.pos = {0.5f * kAspect * 60, 0, -60};
    const int before[2] = {g_pPlayer1->score, g_pPlayer2->score};
    bool broke = false;
    for (const Shot& shot : r.shots) {
      s.colli.m_iPlayer = shot.player;
      s.colli.m_fPower = shot.power;
      broke = set.decLife(shot.power, 0);
      if (shot.frameAfter) set.calc();
    }
    ASSERT_TRUE(broke);
    console.clear();
    EXPECT_TRUE(set.report_for_aisyo(0));
    set.calc();
    const int breaker = r.shots.back().player;
    EXPECT_EQ(s.score.lastPlayer, breaker);
    EXPECT_EQ(count("  SCORE: KILL BY NOT PLAYER"), 0);
    const int gained[2] = {g_pPlayer1->score - before[0], g_pPlayer2->score - before[1]};
    EXPECT_EQ(gained[breaker], 10);
    EXPECT_EQ(gained[1 - breaker], 0);
    const enemyDeathParam p = s.score.makeParam();
    EXPECT_EQ(p.hitCount, r.hitCount);
    EXPECT_FLOAT_EQ(p.share1P, r.share1P);
    EXPECT_FLOAT_EQ(p.screenX, 0.5f);
    EXPECT_EQ(s.lifeShown, 0);
    set.del();
    releaseLayouts();
  }
}

TEST_F(TimedSight, TheHitTestUsesTheScreenRadius) {
  place({30, -10, -100});  // off the view's centre
  start(300, 0, 1);
  set.counter = 20;
  set.calc();
  const VRBSightBase::SSight& s = set.sights[0];
  const float r = s.screenRadius;
  ASSERT_GT(r, 0);
  // Points in game-view pixels, as the enemies' projection gives them: the
  // sight's own point projects onto its centre.
  _sVector3d centre;
  VRBEnemyBase::getProject(&centre, &s.pos, VRBSightBase::kGameCamera, nullptr);
  centre.z = 0;
  EXPECT_NEAR(centre.x, s.screenPos.x, 1e-2f);
  EXPECT_NEAR(centre.y, s.screenPos.y, 1e-2f);
  EXPECT_TRUE(set.check_hit_in_sight(0, centre));
  EXPECT_TRUE(set.check_hit_in_sight(0, {centre.x + r * 0.99f, centre.y, 0}));
  EXPECT_FALSE(set.check_hit_in_sight(0, {centre.x, centre.y + r, 0}));
  // Behind the camera the sight takes no shot.
  place({0, 0, 50});
  set.calc();
  EXPECT_EQ(s.screenRadius, 0);
  EXPECT_FALSE(set.check_hit_in_sight(0, {s.screenPos.x, s.screenPos.y, 0}));
}

TEST_F(TimedSight, KidnapScalingGrowsWithPressesAndShrinksWithTime) {
  start(300, 0, 1);
  set.setRadius(10);
  set.set_scale_up_down(0);
  EXPECT_EQ(set.sights[0].radius, 10);  // nobody held: unchanged
  g_pPlayer1->kidnapped = 1;
  struct Row {
    int steps, counter;
    float radius;
  };
  const Row rows[] = {{0, 1, 3}, {3, 1, 11}, {3, 10, 10}, {20, 1, 20}, {1, 10, 3}};
  for (const Row& r : rows) {
    set.scaleStep = r.steps;
    set.counter = r.counter;
    set.set_scale_up_down(0);
    EXPECT_NEAR(set.sights[0].radius, r.radius, 1e-4f) << r.steps << " " << r.counter;
    EXPECT_NEAR(set.sights[0].colli.m_Sphere.m_fRadius, r.radius, 1e-4f);
  }
  g_pPlayer1->kidnapped = 0;
}

}  // namespace

}  // namespace target_sight_test
