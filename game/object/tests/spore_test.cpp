// Spores frame by frame under a game camera at the origin looking down -z:
// placement near the camera, replacement and its limits, the off-screen
// end, the fade in and out of the drawn pose, the push of a shot recorded
// on the collision sphere, the keep-away from the camera, the alternation
// of the normal and rest modes, and the all-death flag.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <cmath>

#include "game/object/ObjSpore.h"
#include "game/presentation/CameraManager.h"

namespace spore_test {

namespace {

using namespace proptest;

constexpr int kGraceCalcs = 13;  // the life module ignores hits this long
constexpr float kFrame = 1.0f / 60.0f;

class Spores : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    pose(acpCameraManager::CAMERA_GAME, {0, 0, 0}, {0, 0, -100}, kPi / 2, 4.0f / 3.0f, 1, 1001);
    latch(acpCameraManager::CAMERA_GAME);
  }
  void TearDown() override {
    PropSuite::TearDown();
    // The flag is static and outlives the fixture; left set, it would stop replacements in the
    // next test.
    TObjSpore::s_bAllDeath = false;
  }
  // A spore at a point with a long life, its modes held in `mode` (3: the
  // body is not stepped).
  static TObjSpore* at(const V& p, int mode = TObjSpore::AIMODE_NORMAL) {
    auto* s = new TObjSpore(TObjSpore::kModel);
    s->m_core.m_matWorld = objtest::at(p.x, p.y, p.z);
    s->m_fAliveTime = 1000.0f;
    if (mode != TObjSpore::AIMODE_NORMAL) s->m_iAiMode = s->m_iAiModeOld = mode;
    return s;
  }
  // Length of a column of the drawn pose's rotation: its scale.
  static float drawScale(const TObjSpore* s) {
    const M& m = s->m_matDraw;
    return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]);
  }
};

TEST_F(Spores, ASporeMadeNearerThan20ToTheCameraMoves10AwayAndAFartherOneStays) {
  // The placement draws come after the three of the spore's own set-up:
  // replay them to know where each seed puts it.
  bool seenNear = false, seenFar = false;
  for (u32 seed = 1; seed < 2000 && !(seenNear && seenFar); ++seed) {
    ov::_sRandom::initRandMT(seed);
    // These three results are dropped, but the calls must match the set-up's in number and order,
    // or x, y and z below would come from the wrong place in the sequence.
    ov::_sRandom::getRandMT_F32();
    ov::_sRandom::getRandMT_U32();
    ov::_sRandom::getRandMT_F32();
    // One statement per axis fixes the order x, y, z. Three draws of 0.5 would give (0, 5, 0),
    // which is 5 from the camera and therefore near.
    const float x = ov::_sRandom::getRandMT_F32() * 140.0f - 70.0f;
    const float y = ov::_sRandom::getRandMT_F32() * 30.0f - 10.0f;
    const float z = ov::_sRandom::getRandMT_F32() * 140.0f - 70.0f;
    const V drawn{x, y, z};
    const float d = std::sqrt(x * x + y * y + z * z);
    const bool near = d < 20.0f;
    if ((near && seenNear) || (!near && seenFar)) continue;
    (near ? seenNear : seenFar) = true;
    SCOPED_TRACE(near ? "near" : "far");
    ov::_sRandom::initRandMT(seed);
    TObjSpore* s = new_ObjSporeCamera();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_iRebirth, 1);
    const V placed = positionOf(s->m_core.m_matWorld);
    // The camera is at the origin, so scaling by (d + 10) / d moves the point along the line of
    // sight: (0, 5, 0) is scaled by 3 to (0, 15, 0).
    const V expected = near ? drawn * ((d + 10.0f) / d) : drawn;
    EXPECT_NEAR(placed.x, expected.x, 1e-3f);
    EXPECT_NEAR(placed.y, expected.y, 1e-3f);
    EXPECT_NEAR(placed.z, expected.z, 1e-3f);
    s->m_iRebirth = 0;
    s->setTerminate(true);
    step();
  }
  EXPECT_TRUE(seenNear && seenFar);
  EXPECT_EQ(g_standInLog.count("new_ObjSporeCamera"), 2);
}

TEST_F(Spores, ADyingSporeIsReplacedInFrontOfTheCameraUnlessStoppedOrFull) {
  struct Row {
    const char* name;
    bool allDeath;
    bool terminateAll;
    int others;  // long-lived spores beside it
    bool replaced;
  };
  // The limit counts the dying spore too: 126 others and itself make 127 and still allow a
  // replacement, 127 others and itself make 128 and do not.
  const Row rows[] = {
      {"replaced", false, false, 0, true},
      {"127 beside it", false, false, 126, true},
      {"all death", true, false, 0, false},
      {"terminate all", false, true, 0, false},
      {"128 alive", false, false, 127, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int i = 0; i < row.others; ++i) at({0, 0, -60});
    TObjSpore* s = new_ObjSporeCamera();
    s->m_core.m_matWorld = objtest::at(0, 0, -50);
    s->m_fAliveTime = 0.001f;
    TObjSpore::s_bAllDeath = row.allDeath;
    TObjBase::s_bTerminateAll = row.terminateAll;
    // Read after the row's own creations, so the difference counts what the step itself created.
    // Unlike s_iCount, the total does not fall when a spore ends.
    const int before = TObjSpore::s_iCountTotal;
    step();
    TObjBase::s_bTerminateAll = false;
    EXPECT_EQ(TObjSpore::s_iCountTotal - before, row.replaced ? 1 : 0);
    if (row.replaced) {
      EXPECT_EQ(TObjSpore::s_iCount, row.others + 1);
    }
    if (TObjSpore::s_iCount > 0) {
      // Survivors are ended here so that the next row starts from zero. Setting all-death as well
      // lets the check after the block cover a flag raised while spores were still alive.
      TObjSpore::s_bAllDeath = true;
      TObjBase::s_bTerminateAll = true;
      step();
      TObjBase::s_bTerminateAll = false;
    }
    ASSERT_EQ(TObjSpore::s_iCount, 0);
    EXPECT_FALSE(TObjSpore::s_bAllDeath) << "cleared with the last spore";
  }
}

TEST_F(Spores, OffScreenASporeLoses10SecondsAndIsReplacedTheNextFrame) {
  TObjSpore* s = new_ObjSporeCamera();
  s->m_core.m_matWorld = objtest::at(0, 0, 50);  // behind the camera
  s->m_core.m_vGravity = V::zero;
  s->m_fAliveTime = 5.0f;  // the longest a spore is given
  const int id = s->m_iID;
  const int total = TObjSpore::s_iCountTotal;
  step();
  ASSERT_TRUE(alive(id));
  // The step takes off a frame and the loss: 5 - 0.0167 - 10 = -5.0167. The negative life takes
  // effect in the following step, which is why the spore is still alive here.
  EXPECT_NEAR(s->m_fAliveTime, 5.0f - kFrame - 10.0f, 1e-5f);
  step();
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(TObjSpore::s_iCountTotal, total + 1);
  EXPECT_EQ(TObjSpore::s_iCount, 1);
}

TEST_F(Spores, TheDrawnPoseGrowsOverTheFirstSecondAndShrinksOverTheLast) {
  TObjSpore* s = at({0, 0, -50});
  // The first step draws at time 0 and so at scale 0; k = 6 draws a tenth of the spore's scale
  // times the pulse. Eight frames stay inside the normal mode, which lasts at least 8 periods of
  // 0.2 s.
  for (int k = 0; k < 8; ++k) {
    step();
    const float t = static_cast<float>(k) * kFrame;
    const float pulse = 1.0f + s->m_fPulse * std::sin(2.0f * kPi * t / s->m_fPeriod);
    EXPECT_NEAR(drawScale(s), static_cast<float>(k) * kFrame * s->m_fScale * pulse, 1e-4f) << "frame " << k;
  }
  steps(60);
  // Held at rest, the drawn scale is the spore's own until the last 0.2 s.
  s->m_iAiMode = s->m_iAiModeOld = TObjSpore::AIMODE_REST;
  // In the rest mode the period is the length of the mode, so 100 s keeps it from handing back to
  // normal, whose pulse would disturb the scale.
  s->m_fPeriod = 100.0f;
  step();
  EXPECT_NEAR(drawScale(s), s->m_fScale, 1e-4f);
  s->m_fAliveTime = 0.15f;
  step();
  // The frame is taken off before the drawing: 0.15 - 0.0167 = 0.1333 s are left, and times 5 that
  // is two thirds of the scale.
  EXPECT_NEAR(drawScale(s), s->m_fScale * (0.15f - kFrame) * 5.0f, 1e-4f);
  // After the step 0.2333 s are left; times 5 that is 1.17, which is capped at the full scale.
  s->m_fAliveTime = 0.25f;
  step();
  EXPECT_NEAR(drawScale(s), s->m_fScale, 1e-4f);
}

TEST_F(Spores, AShotAddsAVelocityOf10FromTheHitThroughTheCentreAndNeverEndsIt) {
  struct Row {
    const char* name;
    V hitOffset;
    V added;
  };
  // The added velocity is the offset reversed and brought to length 10, however far from the
  // centre the hit lies: (0, 3, 4) has length 5 and gives (0, -6, -8).
  const Row rows[] = {
      {"from +x", {1, 0, 0}, {-10, 0, 0}},
      {"from below", {0, -2, 0}, {0, 10, 0}},
      {"from the camera's side", {0, 3, 4}, {0, -6, -8}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const V centre{5, 0, -50};
    TObjSpore* s = at(centre, 3);
    steps(kGraceCalcs);
    // A start velocity other than zero tells adding from replacing.
    s->m_core.m_vVelocity = {1, 2, 3};
    s->m_core.m_vAccelWorld = {7, 7, 7};
    s->m_colli.m_bHit = true;
    s->m_colli.m_fPower = 1000.0f;
    s->m_colli.m_HitResult.pos = centre + row.hitOffset;
    step();
    EXPECT_NEAR(s->m_core.m_vVelocity.x, 1 + row.added.x, 1e-4f);
    EXPECT_NEAR(s->m_core.m_vVelocity.y, 2 + row.added.y, 1e-4f);
    EXPECT_NEAR(s->m_core.m_vVelocity.z, 3 + row.added.z, 1e-4f);
    EXPECT_EQ(s->m_core.m_vAccelWorld, V::zero) << "the hit clears the frame's acceleration";
    const int id = s->m_iID;
    steps(2);
    EXPECT_TRUE(alive(id));
    s->setTerminate(true);
    step();
  }
}

TEST_F(Spores, Within20OfTheCameraASporeIsPushedAwayAt30) {
  struct Row {
    const char* name;
    V p;
    V accel;
  };
  // The push is as strong at 19 as at 10: (0, 11.4, -15.2) has length 19 and direction (0, 0.6,
  // -0.8), and times 30 that is (0, 18, -24). At 30 away nothing is added.
  const Row rows[] = {
      {"10 ahead", {0, 0, -10}, {0, 0, -30}},
      {"19 ahead and up", {0, 11.4f, -15.2f}, {0, 18, -24}},
      {"30 ahead", {0, 0, -30}, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TObjSpore* s = at(row.p, 3);
    step();
    EXPECT_NEAR(s->m_core.m_vAccelWorld.x, row.accel.x, 1e-4f);
    EXPECT_NEAR(s->m_core.m_vAccelWorld.y, row.accel.y, 1e-4f);
    EXPECT_NEAR(s->m_core.m_vAccelWorld.z, row.accel.z, 1e-4f);
    s->setTerminate(true);
    step();
  }
}

TEST_F(Spores, NormalModeHandsOverToRestAfterItsPeriodsAndRestBack) {
  TObjSpore* s = at({0, 0, -60});
  s->m_fAliveTime = 1e6f;  // off-screen losses do not matter here
  step();
  ASSERT_TRUE(s->m_bAiModeJustChanged);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(s->m_iAiModeOld, TObjSpore::AIMODE_NORMAL);
    const float cycles = s->m_fCycles, period = s->m_fPeriod;
    EXPECT_GE(cycles, 8.0f);
    EXPECT_LE(cycles, 15.0f);
    EXPECT_GE(period, 0.2f);
    EXPECT_LE(period, 1.0f);
    // Starts at 1 because the step that entered the mode was already its first frame. The loop
    // also counts the first rest frame, so the last normal one ran at time (frames - 2) / 60.
    int frames = 1;
    while (s->m_iAiModeOld == TObjSpore::AIMODE_NORMAL) {
      step();
      ++frames;
    }
    // The last normal frame is the first whose time reached the length.
    const float last = static_cast<float>(frames - 2) * kFrame;
    // With 8 cycles of 0.2 s the length is 1.6 s or 96 frames: the frame at 96/60 is the last
    // normal one, and the one before it is still short. The 1e-4 covers rounding.
    EXPECT_GE(last + 1e-4f, cycles * period);
    EXPECT_LT(last - kFrame, cycles * period + 1e-4f);
    const float rest = s->m_fPeriod;
    EXPECT_GE(rest, 0.2f);
    EXPECT_LE(rest, 1.0f);
    int restFrames = 1;
    while (s->m_iAiModeOld == TObjSpore::AIMODE_REST) {
      step();
      ++restFrames;
    }
    EXPECT_NEAR(static_cast<float>(restFrames - 2) * kFrame, rest, kFrame + 1e-4f);
  }
}

TEST_F(Spores, AllDeathLetsTheCloudDieOutAndClearsWithTheLastSpore) {
  for (int i = 0; i < 12; ++i) new_ObjSporeCamera();
  steps(10);
  EXPECT_EQ(TObjSpore::s_iCount, 12);
  TObjSpore::s_bAllDeath = true;
  int frames = 0;
  // Six seconds are longer than the 5 s a spore is given at most, so the bound matters only if the
  // cloud fails to die out.
  while (TObjSpore::s_iCount > 0 && frames < 6 * 60) {
    step();
    ++frames;
    // Not checked in the frame that ends the last spore, since the flag is cleared in that same
    // step.
    if (TObjSpore::s_iCount > 0) {
      EXPECT_TRUE(TObjSpore::s_bAllDeath);
    }
  }
  EXPECT_EQ(TObjSpore::s_iCount, 0);
  EXPECT_FALSE(TObjSpore::s_bAllDeath);
}

TEST_F(Spores, TheModelIsTintedAdditiveAndHalfSeenOrMissingAndSaid) {
  objtest::ModelBank bank;
  bank.add("system/model/mn_houshi_model.efo", objtest::skeletonModel("mn_houshi_model", {{"root"}}));
  ASSERT_TRUE(bank.open());
  TObjSpore* s = at({0, 0, -50});
  step();
  const auto& c = s->m_model.getFilterColor();
  EXPECT_EQ((V{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)}),
            (V{static_cast<float>(s->m_iColorR), static_cast<float>(s->m_iColorG), static_cast<float>(s->m_iColorB)}));
  EXPECT_EQ(c.a, 204);
  EXPECT_EQ(s->m_model.getBlendMode(), ov::_sScene::BLEND_ADD);
  EXPECT_FALSE(console.contains("TObjSpore: no model"));
  // The four tints appear among a few spores.
  int seen[4] = {};
  const int tints[4][3] = {{255, 255, 255}, {255, 200, 128}, {200, 255, 128}, {255, 255, 0}};
  // No step runs before the colours are compared, so the tint is already chosen in the
  // constructor.
  for (int i = 0; i < 40; ++i) {
    TObjSpore* t = at({0, 0, -50});
    for (int k = 0; k < 4; ++k) {
      if (t->m_iColorR == tints[k][0] && t->m_iColorG == tints[k][1] && t->m_iColorB == tints[k][2]) ++seen[k];
    }
  }
  for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 0) << k;

  auto* none = new TObjSpore("none.efo");
  none->m_core.m_matWorld = objtest::at(0, 0, -50);
  step();
  EXPECT_TRUE(console.contains("TObjSpore: no model none.efo"));
}

}  // namespace

}  // namespace spore_test
